// The commands that write a whole database into the working one, or compact
// it, on two projects: the largest model (300 nodes, ten load cases, every
// model table filled, analysed) and the same project grown to about 5 MB by
// a table of another tool. Each project file holds about 1 MB of free pages
// (a table dropped), as one does after the report's work tables were
// emptied, so that a compaction has work to do.
// Figures (median and best of the runs, in milliseconds), each command run
// on a fresh copy of the project:
//  - 保管 to an archive (the compaction and the archive);
//  - the compaction the report's close runs;
//  - 呼出 of that archive (extracted, checked, written in, the menu read);
//  - an input screen's キャンセル after one edit (its backup written back);
//  - クリア (a new empty database written in).
// Run by hand: bench_project_files [runs]; prints one figure per line.
#include "app/MainMenuCommands.h"
#include "app/ProjectFiles.h"
#include "app/WindowRegistry.h"
#include "app/frmMainmenu.h"
#include "bench/BenchTiming.h"
#include "common/BuildingProject.h"
#include "common/TestEnv.h"
#include "core/ProgramState.h"
#include "core/WindowHelpers.h"
#include "database/WorkingFiles.h"
#include "input/InputScreen.h"
#include "input/InputStart.h"
#include "platform/Database.h"
#include "platform/Ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

int Runs()
{
    const int runs = qEnvironmentVariableIntValue("ZELKOVA_BENCH_RUNS");
    return runs > 0 ? runs : 15;
}

// Fills a table of another tool with `bytes` of text, and drops a table of
// about 1 MB, leaving its pages free.
void GrowAndFree(qint64 bytes)
{
    dao::DatabasePtr db = dao::Database::Open(kWorkingDatabase);
    db->BeginTrans();
    db->Execute(QStringLiteral("CREATE TABLE \"another tool's\" (x TEXT)"));
    if (bytes > 0)
        db->Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                   "INSERT INTO \"another tool's\" SELECT hex(randomblob(500)) FROM n")
                        .arg(bytes / 1000));
    db->Execute(QStringLiteral("CREATE TABLE \"dropped\" (x TEXT)"));
    db->Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                               "INSERT INTO \"dropped\" SELECT hex(randomblob(500)) FROM n"));
    db->Execute(QStringLiteral("DROP TABLE \"dropped\""));
    db->CommitTrans();
    db->Close();
}

// The pristine project, put back before each run as a plain file copy: the
// bench's own set-up, not a step of a command.
void PutBack(const QString& pristine)
{
    for (const char* side : {"", "-journal", "-wal", "-shm"}) QFile::remove(kWorkingDatabase + side);
    QFile::remove(kBackupDatabase);
    ASSERT_TRUE(QFile::copy(pristine, kWorkingDatabase));
}

void ReportRuns(const QString& what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-58s %9.2f ms median, %8.2f ms best\n", what.toUtf8().constData(), ms[ms.size() / 2], ms.front());
}

// Times `command` on a fresh copy of the project, `prepare` run untimed
// after the copy.
void Time(const QString& what, const QString& pristine, const std::function<void()>& prepare,
          const std::function<void()>& command)
{
    std::vector<double> ms;
    for (int r = 0; r < Runs(); ++r) {
        PutBack(pristine);
        if (prepare) prepare();
        QElapsedTimer t;
        t.start();
        command();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    ReportRuns(what, ms);
}

void BenchProject(const QString& name, qint64 grownBy)
{
    const QString dir = testenv::MakeDir(name);
    QDir::setCurrent(dir);
    ASSERT_TRUE(testenv::WriteAnalysedBuilding(testenv::LargestBuilding()));
    GrowAndFree(grownBy);
    const QString pristine = dir + QStringLiteral("/pristine.mdb");
    ASSERT_TRUE(QFile::copy(kWorkingDatabase, pristine));
    std::printf("%s: %lld bytes\n", name.toUtf8().constData(), static_cast<long long>(QFileInfo(pristine).size()));
    const QString archive = dir + QStringLiteral("/project.lzh");

    ui::ScriptedServices& script = testenv::ResetScript();
    Time(name + QStringLiteral(": 保管"), pristine, [&] { QFile::remove(archive); },
         [&] {
             script.saveFiles.push_back(archive);
             SaveProject();
         });
    Time(name + QStringLiteral(": compaction at the report's close"), pristine, nullptr, [] { CompactWorkingDatabase(); });
    Time(name + QStringLiteral(": 呼出"), pristine, nullptr,
         [&] {
             script.openFiles.push_back(archive);
             OpenProject();
         });
    Time(name + QStringLiteral(": キャンセル of the node screen"), pristine,
         [] {
             Program().ScreenCode = ScreenNodeCoordinates;
             StartInputForm();
             auto* screen = qobject_cast<InputScreen*>(Program().CurrentInputForm.data());
             screen->ScreenDatabase->Execute(QStringLiteral("DELETE FROM \"節点座標1\" WHERE \"No_\" = 1"));
         },
         [] { qobject_cast<InputScreen*>(Program().CurrentInputForm.data())->CancelInput(); });
    Time(name + QStringLiteral(": クリア"), pristine, nullptr,
         [&] {
             script.answers.push_back(ui::Answer::Yes);
             MainMenuForm().cmdClear_Click();
         });
    // Only クリア's question is expected.
    for (const QString& message : script.messages)
        if (!message.startsWith(QStringLiteral("message=question|クリア")))
            std::printf("message: %s\n", message.toUtf8().constData());
    QDir::setCurrent(testenv::WorkDir());
}

TEST(ProjectFilesBench, LargestModelAndAFiveMegabyteProject)
{
    RegisterProgramWindows();
    SetShowMainMenuHandler([] {});
    Program().WarnOnCancel = false;
    BenchProject(QStringLiteral("300-node project"), 0);
    BenchProject(QStringLiteral("5 MB project"), 4'000'000);
}

}  // namespace
