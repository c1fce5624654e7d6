/*
 * These tests cover reg::text, which reads and edits settings text in INI form. WithChanges
 * applies Change entries to a byte text; each entry is a "/"-separated name with an optional
 * value, and nullopt removes the name. Values reads the name/value pairs back, and EscapedValue
 * and UnescapedValue turn one value into its written form and back. Each test checks both the
 * exact bytes an edit produces and what a fresh reading of them finds. The last test compares a
 * ParsedText, parsed once, with the free WithChanges on seeded random changes, so any failure
 * repeats on every run.
 */
#include "platform/SettingsText.h"
#include "common/QtPrint.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

using reg::text::Change;

namespace {

// Compares names without regard to case and keeps overwriting, so when a name appears on several
// lines the last matching pair is returned.
QString ValueIn(const QByteArray& text, const QString& name)
{
    // Marks a missing name; ExpectEdits maps a removal (nullopt) to this same marker, so "absent"
    // can be compared like any value.
    QString found = QStringLiteral("<absent>");
    for (const auto& [n, v] : reg::text::Values(text))
        if (n.compare(name, Qt::CaseInsensitive) == 0) found = v;
    return found;
}

}  // namespace

// The program's own values change where they stand, new ones go to the end
// of their section or into a new section at the end; every other line stays
// byte for byte in its place.
TEST(SettingsText, AnEditChangesOnlyTheLinesOfItsValues)
{
    // Mixes what a hand-kept file holds: comments, spaces around "=", a trailing "; comment", a
    // line with no "=", a header missing its "]", one name in three cases, and a backslash
    // sub-key.
    const QByteArray before =
        "; ZELKOVA, kept by hand\n"
        "[Public]\n"
        "AnalyzeFinish=True\n"
        "ChkCancel = False ; asked by the office\n"
        "Tags=draft, @home\n"
        "X%9Y9]a=%,@Z/\n"
        "a line without an equals sign\n"
        "\n"
        "[MainMenu]\n"
        "DataName=old\n"
        "datapass=one\n"
        "DATAPASS=two\n"
        "\n"
        "[half a section\n"
        "who=me\n"
        "\n"
        "[Input]\n"
        "Ramen\\Zoom=1.5\n"
        "; end of input\n"
        "\n";
    // Names are given in other cases than the file's. DataPass has two lines in the file, DataName
    // is removed, and "Preview/Absent" removes a name found nowhere, so it must add nothing.
    const QList<Change> changes{
        {"Public/AnalyzeFinish", QStringLiteral("False")},
        {"public/chkcancel", QStringLiteral("True")},
        {"Mainmenu/DataPass", QStringLiteral("C:\\保存データ\\a, b.lzh")},
        {"MainMenu/DataName", std::nullopt},
        {"Input/Ramen/Zoom", QStringLiteral("2")},
        {"Input/InputLeft", QStringLiteral("1200")},
        {"Preview/Note", QStringLiteral("@x")},
        {"Preview/Absent", std::nullopt},
    };
    // DataPass is written at its first line with that line's spelling ("datapass"), and the later
    // DATAPASS line is dropped. The comma and backslashes force quotes with doubled backslashes,
    // and "@x" is written "@@x". InputLeft goes after "; end of input" but before the section's
    // closing blank line, and [Preview] starts after a blank line.
    const QByteArray after =
        "; ZELKOVA, kept by hand\n"
        "[Public]\n"
        "AnalyzeFinish=False\n"
        "ChkCancel = True ; asked by the office\n"
        "Tags=draft, @home\n"
        "X%9Y9]a=%,@Z/\n"
        "a line without an equals sign\n"
        "\n"
        "[MainMenu]\n"
        "datapass=\"C:\\\\保存データ\\\\a, b.lzh\"\n"
        "\n"
        "[half a section\n"
        "who=me\n"
        "\n"
        "[Input]\n"
        "Ramen\\Zoom=2\n"
        "; end of input\n"
        "InputLeft=1200\n"
        "\n"
        "[Preview]\n"
        "Note=@@x\n";
    EXPECT_EQ(reg::text::WithChanges(before, changes), after);

    // Spaces around "=" and the "; asked by the office" tail are not part of the value.
    EXPECT_EQ(ValueIn(before, "Public/ChkCancel"), "False");
    EXPECT_EQ(ValueIn(before, "Public/Tags"), "draft, @home");
    EXPECT_EQ(ValueIn(before, "MainMenu/DataPass"), "two");   // the last line of a name holds
    // A header without its "]" still names a section, up to the line's end.
    EXPECT_EQ(ValueIn(before, "half a section/who"), "me");
    // The quoted, escaped form written above decodes back to the plain path.
    EXPECT_EQ(ValueIn(after, "MainMenu/DataPass"), "C:\\保存データ\\a, b.lzh");
    EXPECT_EQ(ValueIn(after, "Preview/Note"), "@x");
    EXPECT_EQ(ValueIn(after, "MainMenu/DataName"), "<absent>");
}

namespace {

// An edit of a text, and the text it should give.
struct Edit {
    // Label shown by SCOPED_TRACE when a check of this edit fails.
    const char* what;
    QByteArray before;
    QList<Change> changes;
    QByteArray after;
};

// Each edit gives its text, in which every change reads back.
void ExpectEdits(std::initializer_list<Edit> edits)
{
    // Checks the exact bytes first and then that every change reads back from the expected text,
    // so each expected text is itself verified to parse as intended.
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        EXPECT_EQ(reg::text::WithChanges(e.before, e.changes), e.after);
        // value_or turns a removal into "<absent>", the marker ValueIn returns for a missing name.
        for (const Change& change : e.changes)
            EXPECT_EQ(ValueIn(e.after, change.name), change.value.value_or(QStringLiteral("<absent>")));
    }
}

}  // namespace

TEST(SettingsText, TheFilesOwnFormIsKept)
{
    // An empty text gets its section with no leading blank line, while a new section after
    // existing text gets one. A text without a final break gets one before appended lines.
    // "[Input\Ramen]" is a section of its own, and a section split into blocks ("[A]", "[a]")
    // takes new values in its last block. Names with spaces or non-ASCII letters are written as
    // %20 and %UXXXX, and a change to the same value leaves the bytes as they were.
    ExpectEdits({
        {"an empty file", "", {{"Public/AnalyzeFinish", QStringLiteral("False")}}, "[Public]\nAnalyzeFinish=False\n"},
        {"CR LF line breaks",
         "[Public]\r\nAnalyzeFinish=True\r\n",
         {{"Public/ChkCancel", QStringLiteral("False")}, {"Input/InputTop", QStringLiteral("5")}},
         "[Public]\r\nAnalyzeFinish=True\r\nChkCancel=False\r\n\r\n[Input]\r\nInputTop=5\r\n"},
        {"no line break at the end",
         "[Public]\nAnalyzeFinish=True",
         {{"Public/X", QStringLiteral("1")}, {"Input/Y", QStringLiteral("2")}},
         "[Public]\nAnalyzeFinish=True\nX=1\n\n[Input]\nY=2\n"},
        {"a byte order mark", "\xEF\xBB\xBF[Public]\nA=1\n", {{"Public/A", QStringLiteral("2")}}, "\xEF\xBB\xBF[Public]\nA=2\n"},
        {"a sub-section of its own",
         "[Input\\Ramen]\nZoom=1\n[Input]\nInputLeft=3\n",
         {{"Input/Ramen/Zoom", QStringLiteral("2")}, {"Input/Ramen/Mode", QStringLiteral("4")},
          {"Input/InputTop", QStringLiteral("5")}},
         "[Input\\Ramen]\nZoom=2\nMode=4\n[Input]\nInputLeft=3\nInputTop=5\n"},
        {"a section in two blocks", "[A]\nx=1\n\n[B]\ny=2\n\n[a]\nz=3\n", {{"A/w", QStringLiteral("4")}},
         "[A]\nx=1\n\n[B]\ny=2\n\n[a]\nz=3\nw=4\n"},
        {"removing the last value of a section keeps the section",
         "[Public]\nAnalyzeFinish=True\n; mine\n",
         {{"Public/AnalyzeFinish", std::nullopt}, {"Public/ChkCancel", QStringLiteral("False")}},
         "[Public]\n; mine\nChkCancel=False\n"},
        {"names that need escapes", "", {{"Preview/My Key", QStringLiteral("1")}, {"表示/値", QStringLiteral("2")}},
         "[Preview]\nMy%20Key=1\n\n[%U8868%U793A]\n%U5024=2\n"},
        {"unchanged value", "[Public]\nA=1\n", {{"Public/a", QStringLiteral("1")}}, "[Public]\nA=1\n"},
    });
}

// Every line keeps its own line break, whatever the others use; a new line
// takes that of the line before it.
TEST(SettingsText, EveryLineKeepsItsLineBreak)
{
    // In the last case, B's CR LF goes with B, so C and D copy A's LF. Where the text ends without
    // a break, the appended line takes the break of the line before it, and the new last line
    // again ends without one.
    ExpectEdits({
        {"after a line in LF, the first in CR LF", "[Public]\r\nA=1\n", {{"Public/B", QStringLiteral("2")}},
         "[Public]\r\nA=1\nB=2\n"},
        {"after a header in LF, the first line in CR LF", "; mine\r\n[Public]\n", {{"Public/A", QStringLiteral("1")}},
         "; mine\r\n[Public]\nA=1\n"},
        {"after a line in CR LF, the first in LF", "[Public]\nA=1\r\n[Input]\nX=1\n", {{"Public/B", QStringLiteral("2")}},
         "[Public]\nA=1\r\nB=2\r\n[Input]\nX=1\n"},
        {"CR alone", "[Public]\rA=1\r", {{"Public/B", QStringLiteral("2")}, {"Input/X", QStringLiteral("3")}},
         "[Public]\rA=1\rB=2\r\r[Input]\rX=3\r"},
        {"a new section after a last line in LF", "[Public]\r\nA=1\n", {{"Input/X", QStringLiteral("1")}},
         "[Public]\r\nA=1\n\n[Input]\nX=1\n"},
        {"no break at the end, the line before in CR LF", "[Public]\nA=1\r\nB=2", {{"Public/C", QStringLiteral("3")}},
         "[Public]\nA=1\r\nB=2\r\nC=3"},
        {"a changed value keeps its break", "[Public]\r\nA=1\nB=2\r\n",
         {{"Public/A", QStringLiteral("5")}, {"Public/B", QStringLiteral("6")}}, "[Public]\r\nA=5\nB=6\r\n"},
        {"after a line whose next goes", "[Public]\r\nA=1\nB=2\r\n[Input]\r\n",
         {{"Public/B", std::nullopt}, {"Public/C", QStringLiteral("3")}, {"Public/D", QStringLiteral("4")}},
         "[Public]\r\nA=1\nC=3\nD=4\n[Input]\r\n"},
    });
}

// Whatever a value holds, the form written reads back as the same text.
TEST(SettingsText, EveryTextReadsBackAsWritten)
{
    // Each value hits a hazard of the written form: a null string, a leading BOM, commas that
    // could read as a list, a leading "@", quotes, backslashes, "%" escapes, edge spaces, tabs,
    // line breaks, ";" and "[", NUL and control characters, unpaired surrogates, a character
    // outside the BMP, and a 5000-character value.
    const QString values[] = {
        QString(),
        QStringLiteral("\uFEFFproject.lzh"),
        QStringLiteral("a, b"),
        QStringLiteral("a,b,"),
        QStringLiteral("@home"),
        QStringLiteral("@@x"),
        QStringLiteral("@String(x)"),
        QStringLiteral("@Invalid()"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("say \"hi\""),
        QStringLiteral("C:\\保存データ\\x.lzh"),
        QStringLiteral("ends with \\"),
        QStringLiteral("100%"),
        QStringLiteral("%U8868%41"),
        QStringLiteral("  lead and trail  "),
        QStringLiteral(" "),
        QStringLiteral("\ttab\tinside\t"),
        QStringLiteral("line 1\r\nline 2\nline 3\r"),
        QStringLiteral("構造 設計"),
        QStringLiteral("a;b=c # d"),
        QStringLiteral("; not a comment"),
        QStringLiteral("[not a section]"),
        QString(QChar(0)) + QStringLiteral("12"),
        QStringLiteral("\x01" "abc\x1f" "f\x7f" "0"),
        QStringLiteral("\u2028\u00a0\uFFFE"),
        QString(QChar(0xD800)) + QStringLiteral("half") + QString(QChar(0xDC00)),
        QStringLiteral("\U0001F3D7 crane"),
        QString(5000, u'長') + QStringLiteral(", x"),
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.left(40).toStdString());
        const QByteArray form = reg::text::EscapedValue(value);
        // A CR or LF in the form would split the line, so every break inside a value must be
        // escaped.
        EXPECT_FALSE(form.contains('\n') || form.contains('\r'));
        EXPECT_EQ(reg::text::UnescapedValue(form), value);
        // Writing the value between two others shows it neither swallows nor disturbs its
        // neighbours: "before" and "after" must still read 1 and 2.
        const QByteArray file = reg::text::WithChanges("[S]\nbefore=1\n", {{"S/K", value}, {"S/after", QStringLiteral("2")}});
        EXPECT_EQ(ValueIn(file, "S/K"), value);
        EXPECT_EQ(ValueIn(file, "S/before"), "1");
        EXPECT_EQ(ValueIn(file, "S/after"), "2");
    }
}

// Forms written by the settings library of earlier versions read as they did.
TEST(SettingsText, FormsOfEarlierVersionsRead)
{
    // A QChar is used because a NUL inside a string literal would end the literal.
    const QChar nul(0);
    // Unquoted edge spaces are trimmed and a "; comment" is dropped unless it sits inside quotes.
    // Backslash escapes (\\, \", \n, \t, \xNN, \0) are decoded, and "@@" reads as one "@".
    const struct {
        QByteArray form;
        QString value;
    } cases[] = {
        {"plain", QStringLiteral("plain")},
        {"@@home", QStringLiteral("@home")},
        {"\"a, b\"", QStringLiteral("a, b")},
        {"a, b", QStringLiteral("a, b")},
        {"draft, @@home", QStringLiteral("draft, @home")},
        {"\" lead\"", QStringLiteral(" lead")},
        {"C:\\\\data\\\\x.lzh", QStringLiteral("C:\\data\\x.lzh")},
        {"\\\"q\\\"", QStringLiteral("\"q\"")},
        {"line\\nnext\\ttab", QStringLiteral("line\nnext\ttab")},
        {"\\x1f\\x31", QStringLiteral("\x1f" "1")},
        {"\\0\\x31", nul + QStringLiteral("1")},
        {"@String(a\\0b)", QStringLiteral("a") + nul + QStringLiteral("b")},
        {"  spaced out   ", QStringLiteral("spaced out")},
        {"value ; comment", QStringLiteral("value")},
        {"\"x;y\" ; comment", QStringLiteral("x;y")},
        {"構造", QStringLiteral("構造")},
        {"\xEF\xBB\xBFwith mark", QStringLiteral("\uFEFFwith mark")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form.toStdString());
        EXPECT_EQ(ValueIn("[S]\nK=" + c.form + "\n", "S/K"), c.value);
    }
    // Names: "\" a level of sections, %XX and %UXXXX.
    const QByteArray names = "[Input]\nRamen\\Zoom=1\nMy%20Key=2\n[%U8868%U793A]\n%U5024=3\n[General]\ntop=4\n";
    EXPECT_EQ(ValueIn(names, "Input/Ramen/Zoom"), "1");
    EXPECT_EQ(ValueIn(names, "Input/My Key"), "2");
    EXPECT_EQ(ValueIn(names, "表示/値"), "3");
    EXPECT_EQ(ValueIn(names, "top"), "4");
}

namespace {

// Values by name in lower case, the last line of a name holding.
std::map<std::string, QString> ByName(const QList<std::pair<QString, QString>>& values)
{
    // Keys are lower-cased so the maps compare without regard to case; later pairs overwrite
    // earlier ones.
    std::map<std::string, QString> byName;
    for (const auto& [name, value] : values) byName[name.toLower().toStdString()] = value;
    return byName;
}

// Lists each change as "name = [value]; " or "name removed; " for the failure trace.
std::string Described(const QList<Change>& changes)
{
    std::string out;
    for (const Change& c : changes)
        out += c.name.toStdString() + (c.value ? " = [" + c.value->toStdString() + "]; " : " removed; ");
    return out;
}

}  // namespace

// An edit made on the one reading of a text gives the bytes WithChanges
// gives, and says it shows its changes exactly where a reading of the new
// bytes finds them; the values found then are the old ones with the changes
// made. Random changes, from a fixed seed, of the texts the tests above use,
// with names that are there (in another case), new ones, and ones whose line
// reads as no value ("Public/", "Public/x/").
TEST(SettingsText, AnEditOnOneReadingShowsWhatAReadingOfItsTextFinds)
{
    // Texts cover an empty text, a lone BOM, one section in several cases, CR-only breaks, a
    // missing final break, top-level names beside [General], and quoted or escaped values.
    const QByteArray texts[] = {
        "",
        "\xEF\xBB\xBF",
        "; ZELKOVA, kept by hand\n[Public]\nAnalyzeFinish=True\nChkCancel = False ; asked by the office\n"
        "Tags=draft, @home\nX%9Y9]a=%,@Z/\na line without an equals sign\n\n[MainMenu]\nDataName=old\n"
        "datapass=one\nDATAPASS=two\n\n[half a section\nwho=me\n\n[Input]\nRamen\\Zoom=1.5\n; end of input\n\n",
        "[Public]\r\nAnalyzeFinish=True\r\n",
        "[Public]\nAnalyzeFinish=True",
        "\xEF\xBB\xBF[Public]\nA=1\n",
        "[Input\\Ramen]\nZoom=1\n[Input]\nInputLeft=3\n[mainmenu]\nDataPass=x\n[MAINMENU]\ndatapass=y",
        "[A]\nx=1\n\n[B]\ny=2\n\n[a]\nz=3\n",
        "[Public]\rA=1\rB=2\n\nC=3\r",
        "; mine\r\n[Public]\nA=1\r\nB=2\n[Input]\r\nX=1\nY=2",
        "top=1\nTOP=2\n[Preview]\nMy%20Key=1\n\n[%U8868%U793A]\n%U5024=2\n[General]\ntop=4\n[%General]\nx=5\n",
        "[S]\nK=\"a, b\"\nL=C:\\\\data\\\\x.lzh ; c\nM=\\\"q\\\" \nN=@@home\nO=\\x1f\\x31\nP=  spaced   \n",
    };
    // "a/b/c" has two section levels, and "General/x" can clash with the [%General] section in one
    // of the texts.
    const QString newNames[] = {
        "Public/AnalyzeFinish", "Public/New", "Input/Ramen/Zoom", "Input/Ramen/Mode", "Input/InputTop",
        "Preview/My Key",       "表示/値",    "top",              "General/x",        "a/b/c",
        "Mainmenu/DataPass",    "S/K",        "Public/",          "Public/x/",
    };
    // Two of the thirteen entries are removals, and QString() tests an empty value.
    const std::optional<QString> newValues[] = {
        std::nullopt, std::nullopt, QString(), "1", "a, b", "@home", "C:\\保存データ\\x.lzh", "  lead and trail  ",
        "line 1\r\nline 2", "a;b=c # d", "[not a section]", QString(QChar(0)) + "12", "\U0001F3D7 crane",
    };
    // The fixed seed makes every run draw the same changes.
    std::mt19937 random(38);
    // Returns an index below size, used for names, values and the coin tosses.
    const auto pick = [&random](auto size) { return static_cast<qsizetype>(random() % static_cast<unsigned>(size)); };
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const reg::text::ParsedText parsed(text);
        // The pool adds every name the parse found, so existing lines are edited as well as new
        // ones added.
        QStringList names(std::begin(newNames), std::end(newNames));
        for (const auto& value : parsed.Values()) names << value.first;
        for (int round = 0; round < 150; ++round) {
            QList<Change> changes;
            // One to five attempts; each letter of a picked name flips case with chance one in
            // four.
            for (qsizetype n = 1 + pick(5); n > 0; --n) {
                QString name = names[pick(names.size())];
                for (QChar& c : name)
                    if (pick(4) == 0) c = c.isUpper() ? c.toLower() : c.toUpper();
                // A name already changed, in any case, is skipped, so no setting gets two changes
                // and the expected outcome stays unambiguous.
                if (std::none_of(changes.begin(), changes.end(),
                                 [&name](const Change& c) { return c.name.compare(name, Qt::CaseInsensitive) == 0; }))
                    changes.append({name, newValues[pick(std::size(newValues))]});
            }
            SCOPED_TRACE(Described(changes));
            // parsed is const and reused for all 150 rounds, so each edit must start from the same
            // reading.
            const reg::text::ParsedText::Edited edited = parsed.WithChanges(changes);
            EXPECT_EQ(edited.text, reg::text::WithChanges(text, changes));
            const std::map<std::string, QString> found = ByName(reg::text::Values(edited.text));
            // The expected result: the old values with each change applied, a removal erasing the
            // name.
            std::map<std::string, QString> decided = ByName(parsed.Values());
            bool foundShows = true;
            for (const Change& change : changes) {
                const std::string name = change.name.toLower().toStdString();
                const auto it = found.find(name);
                // True only if every set value reads back equal and every removed name reads as
                // missing.
                foundShows = foundShows && (change.value ? it != found.end() && it->second == *change.value : it == found.end());
                if (change.value) decided[name] = *change.value;
                else decided.erase(name);
            }
            EXPECT_EQ(edited.showsChanges, foundShows);
            // When a change does not show, as with names like "Public/", the full map is not
            // compared, since the reading cannot hold what was asked.
            if (edited.showsChanges) {
                EXPECT_EQ(found, decided);
            }
        }
    }
}
