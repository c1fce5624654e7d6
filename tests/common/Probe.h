// Running zelkova-probe from a test and reading what it prints.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testenv {

// Runs the probe in `dir` with the given commands; its output lines.
QStringList RunProbe(const QString& dir, const QStringList& args);
// The probe run with its windows on an X display (its "pause" commands stop
// it until the test lets it go on), read as it prints.
class ProbeSession {
public:
    ProbeSession(const QString& dir, const QString& display, const QStringList& args);
    ~ProbeSession();
    ProbeSession(const ProbeSession&) = delete;
    ProbeSession& operator=(const ProbeSession&) = delete;

    // The lines printed up to the next stop (its "paused" line left out), or
    // up to the end; says which.
    QStringList UntilPaused(bool* paused = nullptr);
    // Lets the stopped probe go on.
    void GoOn();

private:
    QProcess process_;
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
