// The six commands that write the whole working database or compact it,
// each killed at random moments of its write (the program in a process of
// its own, killed as a crash ends it): the next open finds the project as it
// was before the command or as the command made it, whole, never anything
// between.
#include "common/Probe.h"
#include "common/ReportProject.h"
#include "common/TestEnv.h"
#include "database/RawSqlite.h"
#include "database/WorkingFiles.h"
#include "platform/Database.h"
#include "platform/lzh/LzhArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <poll.h>
#include <random>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

using testenv::ProbeSession;

namespace {

enum class Command { Save, ReportClose, Open, Clear, Cancel, StartRestore };

std::string TestNameOf(const ::testing::TestParamInfo<Command>& info)
{
    const char* const names[] = {"Save", "ReportClose", "Open", "Clear", "Cancel", "StartRestore"};
    return names[int(info.param)];
}

using Contents = std::map<QString, QString>;

// The database `path` as a fresh connection reads it: a journal a killed
// write left is rolled back first, as at the next start.
Contents Read(const QString& path, QString* integrity)
{
    rawdb::File file(path, true);
    const auto check = file.Query(QStringLiteral("PRAGMA integrity_check"));
    *integrity = check.empty() ? QString() : check.front().front().mid(5);   // "text:ok"
    return file.Dump();
}

// Events of the working database's journal in the folder `dir`: its making,
// the first step of each write of the engine in the rollback journal's mode.
class JournalWatch {
public:
    explicit JournalWatch(const QString& dir) : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        if (fd_ >= 0) ::inotify_add_watch(fd_, QFile::encodeName(dir).constData(), IN_CREATE | IN_DELETE);
    }
    ~JournalWatch()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    JournalWatch(const JournalWatch&) = delete;
    JournalWatch& operator=(const JournalWatch&) = delete;

    // Drops every event so far.
    void Forget()
    {
        Take();
        pending_.clear();
    }
    // Waits (a minute at most in all) for the journal to be made (IN_CREATE)
    // or removed (IN_DELETE); true when it was. Events read past the one
    // awaited stay for the next wait: a busy machine may find the journal
    // made and removed in one read.
    bool Await(uint32_t event)
    {
        const QDeadlineTimer until(60000);
        for (;;) {
            while (!pending_.empty()) {
                const uint32_t next = pending_.front();
                pending_.pop_front();
                if (next & event) return true;
            }
            if (until.hasExpired()) return false;
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, int(until.remainingTime())) == 1) Take();
        }
    }

private:
    // Reads what the kernel holds, keeping the journal's events in order.
    void Take()
    {
        const QByteArray journal = QFile::encodeName(kWorkingDatabase + QStringLiteral("-journal"));
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len && journal == e->name) pending_.push_back(e->mask);
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
    }

    int fd_;
    std::deque<uint32_t> pending_;
};

class KilledWrite : public ::testing::TestWithParam<Command> {
protected:
    // A project with current results, a table of another tool of about 1 MB
    // (so that each write lasts a while), and free pages for a compaction.
    static void WriteProject(const QString& dir, const QString& name, int nodes)
    {
        testenv::ReportProjectSetup setup;
        setup.name = name;
        setup.nodes = nodes;
        testenv::WriteReportProject(setup, dir);
        auto db = dao::Database::Open(dir + QLatin1Char('/') + kWorkingDatabase);
        db->Execute(QStringLiteral("CREATE TABLE \"another tool's\" (x TEXT)"));
        db->Execute(QStringLiteral("CREATE TABLE junk (x TEXT)"));
        // The same rows in every run.
        db->Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                                   "INSERT INTO \"another tool's\" SELECT i || replace(hex(zeroblob(500)), '00', char(65 + i % 26)) FROM n"));
        db->Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                   "INSERT INTO junk SELECT hex(zeroblob(1000)) FROM n"));
        db->Execute(QStringLiteral("DROP TABLE junk"));
        db->Close();
    }

    // One run in a fresh folder: the command given, then killed `delay`
    // after its write made the journal (none: not killed). The contents
    // before and after the command, as a fresh connection reads them.
    struct Run {
        Contents before, result;
        QString integrity;
        bool cutShort = false;   // a journal was left to roll back
    };
    Run RunOnce(std::optional<std::chrono::microseconds> delay, std::chrono::microseconds* lasted = nullptr)
    {
        const Command command = GetParam();
        const QString dir = testenv::MakeDir(QStringLiteral("w%1").arg(++runs_));
        const QString db = dir + QLatin1Char('/') + kWorkingDatabase;
        WriteProject(dir, QStringLiteral("元の工事"), 30);
        Run run;
        QString unused;
        QStringList startArgs, setUp;
        QString last;
        switch (command) {
        case Command::Save: last = QStringLiteral("save:") + dir + QStringLiteral("/../saved%1.lzh").arg(runs_); break;
        case Command::ReportClose:
            setUp << QStringLiteral("preview:10401");
            last = QStringLiteral("press:cmdClose");
            break;
        case Command::Open: last = QStringLiteral("open:") + archive_; break;
        case Command::Clear: last = QStringLiteral("clear:yes"); break;
        case Command::Cancel:
            setUp << QStringLiteral("dispatch:10202") << QStringLiteral("type:txtNo=31") << QStringLiteral("type:txtX=2.5")
                  << QStringLiteral("press:cmd追加");
            last = QStringLiteral("press:cmdCancel");
            break;
        case Command::StartRestore: {
            // The backup a crash left, and the edit made after it.
            EXPECT_TRUE(QFile::copy(db, dir + QLatin1Char('/') + kBackupDatabase));
            auto edit = dao::Database::Open(db);
            edit->Execute(QStringLiteral("DELETE FROM \"節点座標1\" WHERE \"No_\" > 20"));
            edit->Close();
            run.before = Read(db, &unused);
            startArgs << QStringLiteral("answer:yes");
            break;
        }
        }

        JournalWatch watch(dir);
        std::optional<ProbeSession> probe;
        std::optional<QProcess> starting;
        if (command == Command::StartRestore) {
            // The write is the start's own: the program is not waited for.
            starting.emplace();
            starting->setWorkingDirectory(dir);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            starting->setProcessEnvironment(env);
            starting->start(QStringLiteral(ZELKOVA_PROBE), startArgs + QStringList{QStringLiteral("dump")});
        } else {
            probe.emplace(dir, startArgs);
            QStringList printed = probe->Started();
            for (const QString& step : setUp) printed << probe->Run(step);
            run.before = Read(db, &unused);
            // The steps before the command show nothing but the preview.
            EXPECT_TRUE(testenv::Matching(printed, QStringLiteral("message=")).isEmpty() &&
                        testenv::Matching(printed, QStringLiteral("error=")).isEmpty())
                << printed.join('\n').toStdString();
            watch.Forget();
            probe->Send(last);
        }
        const auto made = std::chrono::steady_clock::now();
        if (!watch.Await(IN_CREATE)) {
            ADD_FAILURE() << "the write made no journal";
            delay = std::chrono::microseconds(0);
        }
        if (delay) {
            std::this_thread::sleep_for(*delay);
            if (probe) probe->Kill();
            else starting->kill();
        } else {
            EXPECT_TRUE(watch.Await(IN_DELETE));
            if (lasted) *lasted = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - made);
            if (probe) probe->Finish();
        }
        if (starting) starting->waitForFinished(60000);
        probe.reset();
        run.cutShort = QFileInfo::exists(db + QStringLiteral("-journal"));
        run.result = Read(db, &run.integrity);
        return run;
    }

    void SetUp() override
    {
        const QString other = testenv::MakeDir(QStringLiteral("other"));
        WriteProject(other, QStringLiteral("呼出した工事"), 12);
        archive_ = testenv::WorkDir() + QStringLiteral("/opened.lzh");
        ASSERT_EQ(lzh::AddMember(archive_, other + QLatin1Char('/') + kWorkingDatabase), lzh::Status::Ok);
    }

    QString archive_;
    int runs_ = 0;
};

}  // namespace

// One run to its end gives what the command makes and how long its write
// keeps its journal; then each kill, at a moment drawn at random within
// (and a little beyond) that time, leaves either what was there before or
// that, whole.
TEST_P(KilledWrite, LeavesTheOldProjectOrTheNewWhole)
{
    std::chrono::microseconds lasted{};
    const Run whole = RunOnce(std::nullopt, &lasted);
    ASSERT_EQ(whole.integrity, QStringLiteral("ok"));
    ASSERT_FALSE(whole.cutShort);
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> moment(0, long(lasted.count() * 5 / 4) + 1);
    int cutShort = 0;
    constexpr int kKills = 8;
    for (int k = 0; k < kKills; ++k) {
        const std::chrono::microseconds delay(moment(random));
        SCOPED_TRACE(QStringLiteral("seed %1, kill %2 µs after the journal was made").arg(seed).arg(delay.count()).toStdString());
        const Run run = RunOnce(delay);
        EXPECT_EQ(run.integrity, QStringLiteral("ok"));
        // The project before, or what the command made of the same project.
        EXPECT_TRUE(run.result == run.before || run.result == whole.result);
        cutShort += run.cutShort;
    }
    std::printf("the write kept its journal %lld µs; %d of %d kills cut it short (seed %u)\n",
                static_cast<long long>(lasted.count()), cutShort, kKills, seed);
}

INSTANTIATE_TEST_SUITE_P(Commands, KilledWrite,
                         ::testing::Values(Command::Save, Command::ReportClose, Command::Open, Command::Clear,
                                           Command::Cancel, Command::StartRestore),
                         TestNameOf);
