// The text of the settings file, read and edited line by line.
//
// The file is in the INI form it has always had: a section "[Input]" and
// under it values "InputLeft=1200" or "Ramen\Zoom=1.5" (a sub-section's
// value); names escaped as %XX and %UXXXX; values with C escapes ("\n",
// "\x1f"), in quotes when they hold ";", "," or "=" or begin or end with a
// blank, a leading "@" doubled; ";" begins a comment. A text of several
// items separated by commas (a list, as a hand edit may hold) reads as the
// items joined by ", ".
//
// An edit replaces the value of a line it changes where the line stands,
// adds a new value at the end of its section (a new section at the end of
// the text), and removes a value's line whole. Every other line (other
// values, comments, blank lines, lines that are not values) stays byte for
// byte in its place.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace reg::text {

// A value's full name: its section's levels and its key joined by "/"
// ("Input/Ramen/Zoom").
struct Change {
    QString name;
    std::optional<QString> value;  // none: the value is removed
};

// A text read into its lines once: its values, and an edit of it, come from
// that one reading.
class ParsedText {
public:
    explicit ParsedText(QByteArray text);
    ParsedText(ParsedText&&) noexcept;
    ParsedText& operator=(ParsedText&&) noexcept;
    ~ParsedText();

    // Every value in the order of its lines, by full name as spelt there.
    // Names are matched without regard to case: where a name has several
    // lines, the last one holds.
    QList<std::pair<QString, QString>> Values() const;

    // The text with `changes` applied, in their order; at most one change per
    // name (without regard to case). A changed value's line takes the first
    // place where the name stands; its other lines go. The edit shows the
    // changes when every line it wrote, read where it stands in the new text,
    // is its change's name and value (a new section's header reading as that
    // section), and a removed value has no line left. Other lines are kept as
    // they are, so the new text then holds the values of this one with the
    // changes made.
    struct Edited {
        QByteArray text;
        bool showsChanges = false;
    };
    Edited WithChanges(const QList<Change>& changes) const;

    struct Line;  // one line of the text, as read

private:
    QByteArray text_;
    std::vector<Line> lines_;
};

// ParsedText(text).Values().
QList<std::pair<QString, QString>> Values(const QByteArray& text);

// ParsedText(text).WithChanges(changes).text.
QByteArray WithChanges(const QByteArray& text, const QList<Change>& changes);

// The form of a value after "=", and the value such a form reads as.
QByteArray EscapedValue(const QString& value);
QString UnescapedValue(QByteArrayView form);

}  // namespace reg::text
