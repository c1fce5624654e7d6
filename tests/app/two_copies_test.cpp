// Copies of the program side by side: one copy per working folder, and an
// analysis flag that speaks for the project of one folder, with copies in two
// folders sharing one settings file. Each copy is a real process driven line
// by line.
#include "common/BuildingProject.h"
#include "common/FullDisk.h"
#include "common/NewProject.h"
#include "common/Probe.h"
#include "common/TestEnv.h"
#include "common/Values.h"
#include "database/WorkingFiles.h"
#include "platform/Database.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/mount.h>
#include <unistd.h>

using testenv::After;
using testenv::ProbeSession;
using testenv::Value;

namespace {

const QString kCrashQuestion = QStringLiteral(
    "message=question|前回、入力画面の編集中にプログラムが終了しました。\\n編集前のデータに戻しますか？\\n"
    "[いいえ]を選択すると、編集途中のデータをそのまま使います。");
const QString kNoResults = QStringLiteral(
    "message=information|現在工事データが選択されていないか、または選択されている最新の工事データに対して\\n"
    "計算処理が実行されていないので計算結果が表示できません。[解析]を実行して下さい。");

QString FolderTakenMessage(const QString& dir)
{
    return QStringLiteral("message=exclamation|作業フォルダ %1 では、別に起動している ZELKOVA が作業中です。\\n"
                          "一つのフォルダで二つの ZELKOVA を同時に使うことはできません。\\n"
                          "もう一方の ZELKOVA を終了してから起動するか、別のフォルダで起動して下さい。")
        .arg(dir);
}

// A project of three nodes in a folder of its own.
QString NodeProject(const QString& name)
{
    const QString dir = testenv::MakeDir(name);
    const testenv::InFolder in(dir);
    dao::DatabasePtr db = testenv::NewProject({.name = QStringLiteral("並走工事")});
    db->AppendRows(QStringLiteral("節点座標1"), {"No_", "X", "Y", "Z", "順"},
                   {{testenv::I(1), testenv::S(0), testenv::S(0), testenv::S(0), testenv::I(1)},
                    {testenv::I(2), testenv::S(3), testenv::S(0), testenv::S(0), testenv::I(2)},
                    {testenv::I(3), testenv::S(6), testenv::S(0), testenv::S(0), testenv::I(3)}});
    db->Close();
    return dir;
}

// A small frame that analyses, in a folder of its own.
QString FrameProject(const QString& name)
{
    const QString dir = testenv::MakeDir(name);
    const testenv::InFolder in(dir);
    testenv::BuildingSetup setup;
    setup.columnsX = 2;
    setup.columnsY = 2;
    setup.levels = 2;
    setup.cases = 1;
    EXPECT_TRUE(testenv::WriteAnalysedBuilding(setup));
    return dir;
}

bool HasNode(const QString& dir, int no)
{
    dao::DatabasePtr db = dao::Database::Open(dir + QStringLiteral("/Zelkova.mdb"));
    dao::RecordsetPtr rs = db->OpenRecordset(QStringLiteral("節点座標1"));
    rs->FindFirst(QStringLiteral("No_ = %1").arg(no));
    const bool found = !rs->NoMatch();
    rs->Close();
    db->Close();
    return found;
}

// Node 99 added on the open node screen.
void AddNode99(ProbeSession& copy)
{
    copy.Run(QStringLiteral("dispatch:10202"));
    copy.Run(QStringLiteral("type:txtNo=99"));
    copy.Run(QStringLiteral("type:txtX=9"));
    const QStringList out = copy.Run(QStringLiteral("press:cmd追加"));
    EXPECT_TRUE(After(out, QStringLiteral("message=")).isEmpty()) << out.join('\n').toStdString();
}

// Every file of a folder with its bytes' hash.
QStringList FolderState(const QString& dir)
{
    QStringList state;
    for (const QString& name : testenv::FilesIn(dir)) state << name + QLatin1Char(' ') + testenv::FileHash(dir + QLatin1Char('/') + name);
    return state;
}

// The results report of the copy opens (pages shown, no message), or is
// refused with the message that no current results exist.
bool ReportOpens(ProbeSession& copy)
{
    const QStringList out = copy.Run(QStringLiteral("preview:10402"));
    const QStringList messages = testenv::Matching(out, QStringLiteral("message="));
    if (Value(out, QStringLiteral("preview")) == QStringLiteral("loaded")) {
        EXPECT_TRUE(messages.isEmpty()) << out.join('\n').toStdString();
        copy.Run(QStringLiteral("press:cmdClose"));
        return true;
    }
    EXPECT_EQ(messages, QStringList{kNoResults});
    return false;
}

}  // namespace

// A second copy started in a folder where a copy edits a screen tells the
// user and ends, touching nothing: the first copy's commit or cancel then
// does what it says, whatever the second was answered.
TEST(TwoCopies, ASecondCopyInTheSameFolderEndsAndTheFirstKeepsItsWork)
{
    struct Case {
        const char* answer;   // what the second copy would answer a question
        const char* press;    // how the first copy leaves its screen
        bool nodeKept;
    };
    for (const Case& c : {Case{"yes", "Cmd登録", true}, Case{"yes", "cmdCancel", false}, Case{"no", "Cmd登録", true},
                          Case{"no", "cmdCancel", false}}) {
        SCOPED_TRACE(std::string(c.answer) + " " + c.press);
        const QString dir = NodeProject(QStringLiteral("same-%1-%2").arg(c.answer, c.press));
        ProbeSession first(dir);
        AddNode99(first);
        const QStringList before = FolderState(dir);
        const QByteArray settingsBefore = testenv::ReadFile(testenv::SettingsFilePath());

        ProbeSession second(dir, {QStringLiteral("answer:") + c.answer});
        EXPECT_EQ(testenv::Matching(second.Started(), QStringLiteral("message=")),
                  QStringList{FolderTakenMessage(QDir(dir).canonicalPath())});
        EXPECT_TRUE(second.Started().contains(QStringLiteral("ended")));
        EXPECT_TRUE(second.Ended());
        EXPECT_EQ(FolderState(dir), before);
        EXPECT_EQ(testenv::ReadFile(testenv::SettingsFilePath()), settingsBefore);

        const QStringList out = first.Run(QStringLiteral("press:") + c.press);
        EXPECT_TRUE(After(out, QStringLiteral("message=")).isEmpty()) << out.join('\n').toStdString();
        first.Finish();
        EXPECT_EQ(HasNode(dir, 99), c.nodeKept);
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/") + kBackupDatabase));
    }
}

// The same folder reached through a link is the same folder, named as it is.
TEST(TwoCopies, AFolderReachedThroughALinkIsTheSameFolder)
{
    const QString dir = NodeProject(QStringLiteral("real"));
    const QString link = testenv::WorkDir() + QStringLiteral("/linked");
    ASSERT_TRUE(QFile::link(dir, link));
    ProbeSession first(dir);
    AddNode99(first);
    ProbeSession second(link);
    EXPECT_EQ(testenv::Matching(second.Started(), QStringLiteral("message=")),
              QStringList{FolderTakenMessage(QDir(dir).canonicalPath())});
    EXPECT_TRUE(second.Ended());
    first.Run(QStringLiteral("press:Cmd登録"));
    first.Finish();
    EXPECT_TRUE(HasNode(dir, 99));
}

// A copy refused by the claim writes nothing, the settings file included,
// whether the first copy has a screen open or not.
TEST(TwoCopies, ARefusedCopyLeavesTheSettingsByteForByte)
{
    const struct {
        const char* what;
        QStringList first;  // what the first copy does before the second starts
    } cases[] = {
        {"no screen open", {"analyse"}},
        {"a screen open", {"analyse", "dispatch:10202"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = FrameProject(QStringLiteral("refused%1").arg(n++));
        ProbeSession first(dir);
        for (const QString& command : c.first) first.Run(command);
        const QStringList before = FolderState(dir);
        const QByteArray settingsBefore = testenv::ReadFile(testenv::SettingsFilePath());
        ASSERT_FALSE(settingsBefore.isEmpty());
        ProbeSession second(dir, {QStringLiteral("answer:no")});
        EXPECT_EQ(testenv::Matching(second.Started(), QStringLiteral("message=")),
                  QStringList{FolderTakenMessage(QDir(dir).canonicalPath())});
        EXPECT_TRUE(second.Ended());
        EXPECT_EQ(testenv::ReadFile(testenv::SettingsFilePath()), settingsBefore);
        EXPECT_EQ(FolderState(dir), before);
        EXPECT_EQ(Value(first.Run(QStringLiteral("results")), QStringLiteral("results")),
                  c.first.size() == 1 ? QStringLiteral("current") : QStringLiteral("stale"));
    }
}

// A copy killed with a screen open leaves its backup: the next copy asks
// whether to go back to it, and does as answered.
TEST(TwoCopies, ACopyKilledWithAScreenOpenLeavesTheQuestion)
{
    for (const bool back : {true, false}) {
        SCOPED_TRACE(back);
        const QString dir = NodeProject(back ? QStringLiteral("killed-back") : QStringLiteral("killed-keep"));
        {
            ProbeSession first(dir);
            AddNode99(first);
            first.Kill();
        }
        ASSERT_TRUE(QFileInfo::exists(dir + QStringLiteral("/") + kBackupDatabase));
        ProbeSession next(dir, {back ? QStringLiteral("answer:yes") : QStringLiteral("answer:no")});
        EXPECT_EQ(testenv::Matching(next.Started(), QStringLiteral("message=")), QStringList{kCrashQuestion});
        EXPECT_FALSE(next.Ended());
        next.Finish();
        EXPECT_EQ(HasNode(dir, 99), !back);
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/") + kBackupDatabase));
    }
}

// Two projects in two folders, one settings file: what one copy does never
// makes the other's old results read as current, nor takes the other's
// current results away, in the running copies or once they start again.
TEST(TwoCopies, EachCopysResultsFlagSpeaksForItsOwnProject)
{
    struct Step {
        char copy;             // 'A' or 'B'
        const char* command;   // a probe command; "kill": the copy is killed; "restart[ ANSWER]":
                               // the copy ends and starts again, its start's question answered
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool aCurrent, bCurrent;
    };
    const Case cases[] = {
        {"B commits after its analysis, then A analyses",
         {{'B', "analyse"}, {'B', "dispatch:10202"}, {'B', "press:Cmd登録"}, {'A', "analyse"}}, true, false},
        {"B opens a screen before A's analysis and cancels it after",
         {{'B', "dispatch:10202"}, {'A', "analyse"}, {'B', "press:cmdCancel"}}, true, false},
        {"A analyses, B starts and opens a screen, A commits an edit, B cancels",
         {{'A', "analyse"}, {'B', "restart"}, {'B', "dispatch:10202"}, {'A', "dispatch:10202"}, {'A', "press:Cmd登録"},
          {'B', "press:cmdCancel"}},
         false, false},
        {"B commits an edit after A's analysis",
         {{'A', "analyse"}, {'B', "dispatch:10202"}, {'B', "press:Cmd登録"}}, true, false},
        {"B cancels a screen after A's analysis", {{'A', "analyse"}, {'B', "dispatch:10202"}, {'B', "press:cmdCancel"}}, true,
         false},
        {"B clears its project after A's analysis", {{'A', "analyse"}, {'B', "clear:yes"}}, true, false},
        {"B is killed with a screen open after A's analysis, and its next start answered いいえ",
         {{'A', "analyse"}, {'B', "dispatch:10202"}, {'B', "kill"}, {'B', "restart answer:no"}}, true, false},
        {"B is killed with a screen open after A's analysis, and its next start answered はい",
         {{'A', "analyse"}, {'B', "dispatch:10202"}, {'B', "kill"}, {'B', "restart answer:yes"}}, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString a = FrameProject(QStringLiteral("a%1").arg(n));
        const QString b = FrameProject(QStringLiteral("b%1").arg(n++));
        // Neither project's results are current at the start.
        reg::DeleteSetting(QStringLiteral("Public"), QStringLiteral("AnalyzeFinish"));
        ASSERT_TRUE(reg::Sync());
        auto copyA = std::make_unique<ProbeSession>(a), copyB = std::make_unique<ProbeSession>(b);
        for (const Step& step : c.steps) {
            std::unique_ptr<ProbeSession>& copy = step.copy == 'A' ? copyA : copyB;
            const QString command = QString::fromUtf8(step.command);
            if (command == QLatin1String("kill")) {
                copy->Kill();
                continue;
            }
            if (command.startsWith(QLatin1String("restart"))) {
                copy.reset();
                const QStringList answers = command.split(u' ').mid(1);
                copy = std::make_unique<ProbeSession>(step.copy == 'A' ? a : b, answers);
                EXPECT_FALSE(copy->Ended()) << step.command;
                // An answer is given to the question a killed screen leaves.
                if (!answers.isEmpty()) {
                    EXPECT_EQ(testenv::Matching(copy->Started(), QStringLiteral("message=")), QStringList{kCrashQuestion});
                }
                continue;
            }
            const QStringList out = copy->Run(command);
            EXPECT_TRUE(testenv::Matching(out, QStringLiteral("error=")).isEmpty()) << step.command;
        }
        EXPECT_EQ(ReportOpens(*copyA), c.aCurrent);
        EXPECT_EQ(ReportOpens(*copyB), c.bCurrent);
        // And the same once both copies start again, reading the file afresh.
        copyA.reset();
        copyB.reset();
        copyA = std::make_unique<ProbeSession>(a);
        copyB = std::make_unique<ProbeSession>(b);
        EXPECT_EQ(ReportOpens(*copyA), c.aCurrent);
        EXPECT_EQ(ReportOpens(*copyB), c.bCurrent);
    }
}

// An edit committed in the folder reached by another name makes its results
// stale: the flag knows the folder by what it is as well as by its name. The
// folder is renamed under the copy that analyses and edits (and named back),
// reached through a link, or through a bind mount (as root only).
TEST(TwoCopies, AnEditUnderAnotherNameOfTheFolderMakesItsResultsStale)
{
    enum class Way { Renamed, Link, BindMount };
    const struct {
        const char* what;
        Way way;
    } cases[] = {{"renamed under the running copy", Way::Renamed}, {"a link", Way::Link}, {"a bind mount", Way::BindMount}};
    QStringList skipped;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = FrameProject(QStringLiteral("p%1").arg(n));
        const QString other = testenv::WorkDir() + QStringLiteral("/other%1").arg(n++);
        std::optional<testenv::Mount> mount;
        if (c.way == Way::Link) {
            ASSERT_TRUE(QFile::link(dir, other));
        }
        if (c.way == Way::BindMount) {
            if (::geteuid() != 0) {
                skipped << QStringLiteral("a bind mount needs root (the tests run as uid %1)").arg(::geteuid());
                continue;
            }
            ASSERT_TRUE(QDir().mkdir(other));
            mount.emplace(QFile::encodeName(dir), other, nullptr, MS_BIND);
            if (!mount->Mounted()) {
                skipped << QStringLiteral("the system refused a bind mount: ") + mount->Why();
                continue;
            }
        }
        if (c.way == Way::Renamed) {
            ProbeSession copy(dir);
            copy.Run(QStringLiteral("analyse"));
            ASSERT_TRUE(QDir().rename(dir, other));
            AddNode99(copy);
            copy.Run(QStringLiteral("press:Cmd登録"));
            ASSERT_TRUE(QDir().rename(other, dir));
            EXPECT_EQ(Value(copy.Run(QStringLiteral("results")), QStringLiteral("results")), QStringLiteral("stale"));
        } else {
            {
                ProbeSession copy(dir);
                copy.Run(QStringLiteral("analyse"));
                EXPECT_TRUE(ReportOpens(copy));
            }
            ProbeSession copy(other);
            AddNode99(copy);
            copy.Run(QStringLiteral("press:Cmd登録"));
        }
        ProbeSession next(dir);
        EXPECT_EQ(Value(next.Run(QStringLiteral("results")), QStringLiteral("results")), QStringLiteral("stale"));
        EXPECT_FALSE(ReportOpens(next));
        EXPECT_TRUE(HasNode(dir, 99));
    }
    if (!skipped.isEmpty()) GTEST_SKIP() << skipped.join(QStringLiteral("; ")).toStdString();
}

// While a copy in another folder has a screen open, the results of a project
// analysed meanwhile stay current: the screen's opening leaves alone a flag
// that speaks for another folder.
TEST(TwoCopies, AnotherCopysOpenScreenLeavesTheResultsCurrent)
{
    const QString a = FrameProject(QStringLiteral("a"));
    const QString b = FrameProject(QStringLiteral("b"));
    ProbeSession copyA(a), copyB(b);
    copyA.Run(QStringLiteral("analyse"));
    copyB.Run(QStringLiteral("dispatch:10202"));
    EXPECT_TRUE(ReportOpens(copyA));
    copyB.Run(QStringLiteral("press:cmdCancel"));
    EXPECT_TRUE(ReportOpens(copyA));
    // A copy started in a new folder makes a new project there.
    ProbeSession fresh(testenv::MakeDir(QStringLiteral("new")));
    EXPECT_TRUE(testenv::Matching(fresh.Started(), QStringLiteral("message=")).isEmpty());
    EXPECT_TRUE(ReportOpens(copyA));
}

// A flag written before it named the folder by identity (or before it named
// a folder at all) reads as not current: one more analysis, never old
// numbers.
TEST(TwoCopies, AFlagThatNamesNoFolderIsNotCurrent)
{
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named by its path alone" : "naming no folder");
        const QString dir = FrameProject(named ? QStringLiteral("old-named") : QStringLiteral("old"));
        if (named) reg::SaveSetting(QStringLiteral("Public"), QStringLiteral("AnalyzeFolder"), QDir(dir).canonicalPath());
        else reg::DeleteSetting(QStringLiteral("Public"), QStringLiteral("AnalyzeFolder"));
        reg::DeleteSetting(QStringLiteral("Public"), QStringLiteral("AnalyzeFolderID"));
        reg::SaveSetting(QStringLiteral("Public"), QStringLiteral("AnalyzeFinish"), QStringLiteral("True"));
        ASSERT_TRUE(reg::Sync());
        ProbeSession copy(dir);
        EXPECT_FALSE(ReportOpens(copy));
        copy.Run(QStringLiteral("analyse"));
        EXPECT_TRUE(ReportOpens(copy));
    }
}

// What one copy alone does to its own results: an analysis makes them
// current; whatever may change the model or the results marks them stale,
// on disk from the moment it may; a cancel puts back what the screen found.
TEST(TwoCopies, OneCopysRulesStandAsTheyWere)
{
    struct Case {
        const char* what;
        QStringList commands;
        bool current;
    };
    const Case cases[] = {
        {"an analysis", {"analyse"}, true},
        {"a screen open", {"analyse", "dispatch:10202"}, false},
        {"a commit", {"analyse", "dispatch:10202", "press:Cmd登録"}, false},
        {"a cancel", {"analyse", "dispatch:10202", "press:cmdCancel"}, true},
        {"a cancel after a unit conversion",
         {"analyse", "dispatch:10201", "type:txtGravity=10", "answer:yes", "press:cmdDataTrans", "press:cmdCancel"},
         false},
        {"a clear", {"analyse", "clear:yes"}, false},
        {"a project opened", {"analyse", "save:saved.lzh", "open:saved.lzh"}, false},
        {"a new analysis after a commit", {"analyse", "dispatch:10202", "press:Cmd登録", "analyse"}, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = FrameProject(QStringLiteral("alone%1").arg(n++));
        ProbeSession copy(dir);
        for (QString command : c.commands) {
            // The archive lies beside the working folder.
            command.replace(QStringLiteral("saved.lzh"), dir + QStringLiteral("-saved.lzh"));
            const QStringList out = copy.Run(command);
            EXPECT_TRUE(testenv::Matching(out, QStringLiteral("error=")).isEmpty()) << command.toStdString();
        }
        EXPECT_EQ(Value(copy.Run(QStringLiteral("results")), QStringLiteral("results")),
                  c.current ? QStringLiteral("current") : QStringLiteral("stale"));
    }
    // A copy killed with a screen open leaves the results stale, whichever
    // the answer at the next start.
    for (const char* answer : {"answer:yes", "answer:no"}) {
        SCOPED_TRACE(answer);
        const QString dir = FrameProject(QStringLiteral("crash-%1").arg(answer + 7));
        {
            ProbeSession copy(dir);
            copy.Run(QStringLiteral("analyse"));
            copy.Run(QStringLiteral("dispatch:10202"));
            copy.Kill();
        }
        ProbeSession next(dir, {QString::fromUtf8(answer)});
        EXPECT_EQ(testenv::Matching(next.Started(), QStringLiteral("message=")), QStringList{kCrashQuestion});
        EXPECT_EQ(Value(next.Run(QStringLiteral("results")), QStringLiteral("results")), QStringLiteral("stale"));
    }
}
