// A print system of the test's own: a CUPS scheduler (cupsd) started from a
// configuration in a temporary folder, with its socket, spool, cache, state
// and logs there too. Nothing of the machine's own scheduler or its settings
// is read or changed, and no network port is opened, so that test processes
// running at once each have their own. Its queues print into files in its
// folder, as PDF. While it lives, this process and the programs it starts print
// through it; the print system in force before comes back at its end.
#pragma once

#include "common/Environment.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace testenv {

class PrintScheduler {
public:
    struct Settings {
        // The largest request it takes, document included (0: any).
        qint64 maxRequestBytes = 0;
    };
    explicit PrintScheduler(Settings settings);
    PrintScheduler() : PrintScheduler(Settings{}) {}
    ~PrintScheduler();
    PrintScheduler(const PrintScheduler&) = delete;
    PrintScheduler& operator=(const PrintScheduler&) = delete;

    // False, with the reason in Why(), when this machine cannot run one.
    bool Running() const { return running_; }
    QString Why() const { return why_; }

    // Adds the queue `name` of a printer that takes PDF on A4 or letter
    // sheets (letter unless a job asks for A4), printing into the file
    // Output(name), and accepting jobs or rejecting them. False with the
    // reason in `error`.
    bool AddQueue(const QString& name, bool accepting, QString* error = nullptr);
    // Makes `name` the system's default printer.
    bool SetDefault(const QString& name, QString* error = nullptr);
    // The file the queue `name` prints into (the output of its last job).
    QString Output(const QString& name) const;

    struct Job {
        int id;
        QString queue, title;
        int state;   // ipp_jstate_t: 9 completed
    };
    // Every job the scheduler knows of, finished ones too, oldest first.
    std::vector<Job> Jobs() const;
    // Waits until no job is waiting or printing; false when one still is
    // after `ms` milliseconds.
    bool WaitUntilIdle(int ms = 60000) const;
    // The scheduler's log, for a failure's message.
    QString Log() const;
    // Whether it has released the job `job` to print, as its log says: it
    // carried out a release it got whole.
    bool Released(int job) const;

    // Stops the scheduler as a hung or paused one is (SIGSTOP): it takes
    // connections and answers nothing until it is let go (SIGCONT). It may
    // be stopped from any thread.
    void Stop();
    // Lets it go, reachable again.
    void LetGo();
    // Lets it go from any thread, as SetRightAfter does.
    void Continue() const;
    // Moves its socket aside until it is let go: a new connection fails at
    // once, the ones it has stay. It may be called from any thread.
    void MoveSocketAside();

    // Where it listens.
    QString Socket() const { return socket_; }
    // A folder of its own for the test's files beside it.
    QString Folder() const { return dir_.path(); }

private:
    bool Run(const QString& program, const QStringList& arguments, QString* error) const;

    QTemporaryDir dir_;
    QString socket_;
    std::unique_ptr<QProcess> cupsd_;
    bool running_ = false;
    QString why_;
    std::optional<VariableSet> server_;   // CUPS_SERVER, while it runs
    qint64 pid_ = 0;
    std::atomic<bool> stopped_{false};
    std::atomic<bool> socketAside_{false};
};

// A print server that takes what its clients send slowly, at `bytesPerSecond`
// at most, as one behind a slow link or slow to read does: a socket of the
// test's own that passes each connection on to the scheduler, the client's
// bytes at that pace, the scheduler's as they come. Reached as a print
// system on this machine is (a local socket beside the scheduler's, whose
// buffers hold little) or as one across the network is (127.0.0.1, whose
// buffers may hold megabytes). While it lives, this process, the thread that
// made it included, and the programs it starts ask it (CUPS_SERVER); the
// print system in force before comes back at its end.
class SlowPrintServer {
public:
    enum class Reached { Locally, OverTheNetwork };
    SlowPrintServer(const PrintScheduler& scheduler, qint64 bytesPerSecond, Reached reached);
    ~SlowPrintServer();
    SlowPrintServer(const SlowPrintServer&) = delete;
    SlowPrintServer& operator=(const SlowPrintServer&) = delete;

    bool Listening() const { return listening_ >= 0; }

    // Takes nothing more from its clients until let go, as a server that
    // has stopped reading: what they send waits in their connections. Once
    // let go, it passes on what they sent, and where a client has closed its
    // connection meanwhile, it still passes on all the client sent before,
    // and takes the scheduler's answer. Either may be called from any thread.
    void Hold() { held_ = true; }
    void LetGo();
    // The connections in which, when it was last let go, bytes of a client
    // waited that the hold had kept back.
    int HeldBack();
    // Waits until each of those connections has ended: all its client sent
    // passed on, the scheduler's answer taken, and both sides closed. False
    // when one has not after `ms` milliseconds.
    bool WaitUntilHeldBackPassedOn(int ms);

private:
    // A connection it passes on: the client's side, while it is open,
    // whether the hold kept bytes of it back at the last let-go, and whether
    // it has ended.
    struct Link {
        int client = -1;
        bool heldBack = false;
        bool ended = false;
    };
    void Accept();
    void Pass(Link& link, int server);

    QString scheduler_;
    QByteArray address_;   // as CUPS_SERVER names it
    QString socket_;       // a local socket's path
    qint64 bytesPerSecond_;
    int listening_ = -1;
    int end_ = -1;   // written to when it ends
    std::atomic<bool> held_{false};
    std::thread accepting_;
    std::mutex mutex_;
    std::condition_variable linkEnded_;
    std::list<Link> links_;
    std::vector<std::thread> passing_;
    std::optional<VariableSet> server_;
    QByteArray threadServerBefore_;
};

// Calls `setRight` from a thread of its own after `ms` milliseconds, unless
// it ends first: it sets the print system right for a program that waits for
// it without end, so that such a wait ends in failed checks, not in a test
// that never ends.
class SetRightAfter {
public:
    SetRightAfter(int ms, std::function<void()> setRight);
    ~SetRightAfter();
    SetRightAfter(const SetRightAfter&) = delete;
    SetRightAfter& operator=(const SetRightAfter&) = delete;

    // True once `setRight` has been called.
    bool Called() const { return called_; }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool ending_ = false;
    std::atomic<bool> called_{false};
    std::thread thread_;
};

// A print server that takes connections and never answers, as one that is
// overloaded or behind a link that drops its answers: a socket of the test's
// own on 127.0.0.1 that is listened on and never read. While it lives, this
// process, the thread that made it included, and the programs it starts ask
// it (CUPS_SERVER); the print system in force before comes back at its end.
class SilentPrintServer {
public:
    SilentPrintServer();
    ~SilentPrintServer();
    SilentPrintServer(const SilentPrintServer&) = delete;
    SilentPrintServer& operator=(const SilentPrintServer&) = delete;

    bool Listening() const { return !address_.isEmpty(); }
    // "127.0.0.1:<port>"
    QString Address() const { return address_; }
    // The server goes away: the connections it took are reset. It may be
    // called from any thread.
    void Close();

private:
    std::atomic<int> fd_{-1};
    QString address_;
    std::optional<VariableSet> server_;   // CUPS_SERVER, while it listens
    QByteArray threadServerBefore_;
};

}  // namespace testenv
