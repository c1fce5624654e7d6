// Running zelkova-probe from a test and reading what it prints.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace testenv {

// Runs the probe in `dir` with the given commands; its output lines.
QStringList RunProbe(const QString& dir, const QStringList& args);
// A running copy of the program, driven line by line through the probe's
// "stdin" command, so that a test can interleave the steps of two copies, or
// look at the windows between two steps while window events pass. A copy
// that ended at its start (another copy holds its folder) reads as ended at
// once.
class ProbeSession {
public:
    // Starts the probe in `dir`: the start-up with `startArgs` (answers to
    // its questions), then the line-by-line commands. Its windows open
    // offscreen, or on the X display `display` (":N").
    explicit ProbeSession(const QString& dir, const QStringList& startArgs = {}, const QString& display = QString());
    ~ProbeSession();
    ProbeSession(const ProbeSession&) = delete;
    ProbeSession& operator=(const ProbeSession&) = delete;

    // What the start-up printed.
    const QStringList& Started() const { return started_; }
    // Runs one command; what it printed.
    QStringList Run(const QString& command);
    // Gives the copy one command and returns at once, without its answer.
    void Send(const QString& command);
    // Ends the input: the probe finishes as after its last command; all it
    // printed since.
    QStringList Finish();
    // Ends the copy at once, as a crash does (SIGKILL).
    void Kill();
    bool Ended() const { return ended_; }
    // The copy's process id.
    qint64 ProcessId() const { return process_->processId(); }

private:
    // The lines up to the next "ready", or up to the end of the process.
    QStringList ReadUntilReady();

    std::unique_ptr<QProcess> process_;
    QStringList started_;
    QByteArray buffer_;
    bool ended_ = false;
};

// The lines that begin with `prefix`.
QStringList Matching(const QStringList& lines, const QString& prefix);
// The rest of each line that begins with `prefix`.
QStringList After(const QStringList& lines, const QString& prefix);
// The value of the first "key=value" line, or "<none>".
QString Value(const QStringList& lines, const QString& key);
// The output of one page of a "dump": its "page=<page>|..." line and the
// header, footer and printed lines after it, up to the next page.
QStringList PageOutput(const QStringList& lines, int page);

}  // namespace testenv
