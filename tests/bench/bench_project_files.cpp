// The commands that write a whole database into the working one, or compact
// it, on four projects: the largest model (300 nodes, ten load cases, every
// model table filled, analysed) and the same project grown by a table of
// another tool to about 5.9, 21 and 55 MB. Each project file holds about 1 MB
// of free pages (a table dropped), as one does after the report's work
// tables were emptied, so that a compaction has work to do.
//  - 保管 to a new archive (the compaction and the archive);
//  - the compaction the report's close runs;
//  - 呼出 of the project's archive (extracted, checked, written in, the menu
//    read);
//  - an input screen's キャンセル after one edit (what the screen wrote put
//    back);
//  - クリア (a new empty database written in).
// Each command runs on a fresh copy of the project in a process of its own
// (this program again), the commands taking turns, so that its figures are
// its own: the syncs of files and folders it makes (the fsync and fdatasync
// calls of the process, counted here as they go to the system; of them, the
// settings' own are shown apart as well), its wall time, its CPU time (all
// threads), and its peak resident memory (and how far that lies above the
// memory before the command). The settings a command stores are written
// before its figures are taken. Medians of the runs (ZELKOVA_BENCH_RUNS, 7
// by default).
// What to expect: a write syncs the same few times at every size shown (the
// pages it changes stay in memory until its commit, up to 64 MiB), so its
// memory above the start grows with the file up to that bound and no
// further; the compaction's rebuilt copy goes to a scratch file of the
// working folder, not to memory; 呼出 reads the archive a block at a time;
// a cancel writes the settings once, and checks only the tables it writes
// back, so that its CPU time grows little with the file.
// Run by hand: bench_project_files; TMPDIR names the disk the projects are
// on.
#include "app/MainMenuCommands.h"
#include "app/ProjectFiles.h"
#include "app/WindowRegistry.h"
#include "app/frmMainmenu.h"
#include "common/BuildingProject.h"
#include "common/SyncCount.h"
#include "common/TestEnv.h"
#include "core/ProgramState.h"
#include "core/WindowHelpers.h"
#include "database/WorkingFiles.h"
#include "input/InputScreen.h"
#include "input/InputStart.h"
#include "platform/Database.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "platform/lzh/LzhArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

const char* const kCommands[] = {"保管", "compaction", "呼出", "キャンセル", "クリア"};

struct Project {
    const char* name;
    qint64 grownBy;
};
const Project kProjects[] = {{"1.8 MB", 0}, {"5.9 MB", 4'100'000}, {"21 MB", 19'300'000}, {"55 MB", 53'200'000}};

int Runs()
{
    const int runs = qEnvironmentVariableIntValue("ZELKOVA_BENCH_RUNS");
    return runs > 0 ? runs : 7;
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

// ---- one command, in a process of its own --------------------------------

qint64 StatusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

double CpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

InputScreen* Screen() { return qobject_cast<InputScreen*>(Program().CurrentInputForm.data()); }

TEST(ProjectFilesBench, OneCommand)
{
    const QString command = qEnvironmentVariable("ZELKOVA_BENCH_COMMAND");
    const QString project = qEnvironmentVariable("ZELKOVA_BENCH_PROJECT");
    if (command.isEmpty()) GTEST_SKIP() << "run by ProjectFilesBench.Commands";
    RegisterProgramWindows();
    SetShowMainMenuHandler([] {});
    Program().WarnOnCancel = false;
    ASSERT_TRUE(QFile::copy(project + QStringLiteral("/pristine.mdb"), kWorkingDatabase));
    ui::ScriptedServices& script = testenv::ResetScript();
    if (command == QStringLiteral("キャンセル")) {
        Program().ScreenCode = ScreenNodeCoordinates;
        StartInputForm();
        ASSERT_NE(Screen(), nullptr);
        Screen()->ScreenDatabase->Execute(QStringLiteral("DELETE FROM \"節点座標1\" WHERE \"No_\" = 1"));
    }
    reg::Sync();

    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    ASSERT_TRUE(reset.open(QIODevice::WriteOnly) && reset.write("5") == 1);
    reset.close();
    const qint64 before = StatusKiB("VmRSS:");
    const testenv::Syncs syncsBefore = testenv::SyncsSoFar();
    const double cpuBefore = CpuMs();
    QElapsedTimer wall;
    wall.start();
    if (command == QStringLiteral("保管")) {
        script.saveFiles.push_back(QDir::current().absoluteFilePath(QStringLiteral("saved.lzh")));
        SaveProject();
    } else if (command == QStringLiteral("compaction")) {
        CompactWorkingDatabase();
    } else if (command == QStringLiteral("呼出")) {
        script.openFiles.push_back(project + QStringLiteral("/project.lzh"));
        OpenProject();
    } else if (command == QStringLiteral("キャンセル")) {
        Screen()->CancelInput();
    } else if (command == QStringLiteral("クリア")) {
        script.answers.push_back(ui::Answer::Yes);
        MainMenuForm().cmdClear_Click();
    }
    reg::Sync();
    const double wallMs = double(wall.nsecsElapsed()) / 1e6;
    const double cpuMs = CpuMs() - cpuBefore;
    const testenv::Syncs syncsAfter = testenv::SyncsSoFar();
    const int syncs = syncsAfter.all - syncsBefore.all, settingsSyncs = syncsAfter.settings - syncsBefore.settings;
    const qint64 peak = StatusKiB("VmHWM:");
    for (const QString& message : script.messages)
        if (!message.startsWith(QStringLiteral("message=question|クリア")))
            std::fprintf(stderr, "message: %s\n", message.toUtf8().constData());
    std::printf("figures %d %d %.3f %.3f %lld %lld\n", syncs, settingsSyncs, wallMs, cpuMs, static_cast<long long>(peak),
                static_cast<long long>(peak - before));
}

// ---- the runs --------------------------------------------------------------

struct Figures {
    std::vector<double> syncs, settingsSyncs, wall, cpu, peak, above;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

TEST(ProjectFilesBench, Commands)
{
    if (!qEnvironmentVariableIsEmpty("ZELKOVA_BENCH_COMMAND")) GTEST_SKIP();
    std::map<std::pair<int, int>, Figures> figures;
    std::vector<QString> folders;
    for (const Project& p : kProjects) {
        const QString dir = testenv::MakeDir(QString::fromUtf8(p.name).remove(QLatin1Char(' ')));
        QDir::setCurrent(dir);
        ASSERT_TRUE(testenv::WriteAnalysedBuilding(testenv::LargestBuilding()));
        GrowAndFree(p.grownBy);
        ASSERT_TRUE(QFile::rename(kWorkingDatabase, QStringLiteral("pristine.mdb")));
        ASSERT_EQ(lzh::AddMember(QStringLiteral("project.lzh"), QStringLiteral("pristine.mdb")), lzh::Status::Ok);
        std::printf("%s project: %lld bytes\n", p.name,
                    static_cast<long long>(QFileInfo(QStringLiteral("pristine.mdb")).size()));
        folders.push_back(dir);
    }
    QDir::setCurrent(testenv::WorkDir());
    std::fflush(stdout);

    for (int run = 0; run < Runs(); ++run)
        for (int p = 0; p < int(std::size(kProjects)); ++p)
            for (int c = 0; c < int(std::size(kCommands)); ++c) {
                QProcess child;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("ZELKOVA_BENCH_COMMAND"), QString::fromUtf8(kCommands[c]));
                env.insert(QStringLiteral("ZELKOVA_BENCH_PROJECT"), folders[size_t(p)]);
                env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
                child.setProcessEnvironment(env);
                child.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--gtest_filter=ProjectFilesBench.OneCommand")});
                ASSERT_TRUE(child.waitForFinished(300000));
                const QString err = QString::fromUtf8(child.readAllStandardError());
                for (const QString& line : err.split(QLatin1Char('\n')))
                    if (line.startsWith(QLatin1String("message:")))
                        std::printf("%s %s: %s\n", kProjects[p].name, kCommands[c], line.toUtf8().constData());
                const QStringList out = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
                const auto line = std::find_if(out.begin(), out.end(),
                                               [](const QString& l) { return l.startsWith(QLatin1String("figures ")); });
                ASSERT_NE(line, out.end()) << out.join(QLatin1Char('\n')).toStdString() << err.toStdString();
                const QStringList v = line->split(QLatin1Char(' '));
                Figures& f = figures[{p, c}];
                f.syncs.push_back(v[1].toDouble());
                f.settingsSyncs.push_back(v[2].toDouble());
                f.wall.push_back(v[3].toDouble());
                f.cpu.push_back(v[4].toDouble());
                f.peak.push_back(v[5].toDouble() / 1024);
                f.above.push_back(v[6].toDouble() / 1024);
            }

    std::printf("%-8s %7s %9s %10s %10s %10s %10s  %s\n", "project", "syncs", "settings", "wall ms", "CPU ms",
                "peak MB", "above MB", "command");
    for (int p = 0; p < int(std::size(kProjects)); ++p)
        for (int c = 0; c < int(std::size(kCommands)); ++c) {
            const Figures& f = figures[{p, c}];
            // A count that differs between runs is marked.
            const auto [fewest, most] = std::minmax_element(f.syncs.begin(), f.syncs.end());
            std::printf("%-8s %3.0f%s %9.0f %10.1f %10.1f %10.1f %10.1f  %s\n", kProjects[p].name, Median(f.syncs),
                        *fewest == *most ? "    " : " (!)", Median(f.settingsSyncs), Median(f.wall), Median(f.cpu),
                        Median(f.peak), Median(f.above), kCommands[c]);
        }
}

}  // namespace
