/*
 * Starts the probe program named by ZELKOVA_PROBE as a child process and turns what it prints into
 * lines. RunProbe runs it once to the end and reads everything afterwards. ProbeSession keeps one
 * copy running: each command is written to its input as a line, and output gathers in buffer_
 * until a line "ready" closes the answer. Once ended_ is set, whether by exit, timeout, Finish or
 * Kill, the session sends nothing more. The free functions then pick lines out of an answer by
 * prefix.
 */
#include "common/Probe.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace testenv {

namespace {

// Every blocking wait in this file gives up after 60000 ms.
constexpr int kProbeMs = 60000;

// The probe's windows open offscreen, or on the X display given.
QProcessEnvironment ProbeEnvironment(const QString& display = QString())
{
    // Built from the test's environment at call time, so the per-test XDG_CONFIG_HOME reaches the
    // probe too.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (display.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
    }
    return env;
}

}  // namespace

QStringList RunProbe(const QString& dir, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessEnvironment(ProbeEnvironment());
    p.start(QStringLiteral(ZELKOVA_PROBE), args);
    EXPECT_TRUE(p.waitForFinished(kProbeMs));
    // Blank lines are dropped, so a trailing newline adds no empty entry.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

ProbeSession::ProbeSession(const QString& dir, const QStringList& startArgs, const QString& display)
    : process_(std::make_unique<QProcess>())
{
    process_->setWorkingDirectory(dir);
    process_->setProcessEnvironment(ProbeEnvironment(display));
    // What the platform says goes to the test's own output.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // "stdin" comes after the start-up answers, so the probe reads further commands line by line.
    process_->start(QStringLiteral(ZELKOVA_PROBE), startArgs + QStringList{QStringLiteral("stdin")});
    EXPECT_TRUE(process_->waitForStarted(kProbeMs));
    // When the copy ends during start-up, this holds everything it printed and ended_ is already
    // true.
    started_ = ReadUntilReady();
}

ProbeSession::~ProbeSession()
{
    // Closing the input lets the probe end on its own before the QProcess is destroyed.
    if (!ended_) Finish();
}

QStringList ProbeSession::ReadUntilReady()
{
    QStringList lines;
    for (;;) {
        // Whole lines already buffered are used first: with "a\nready\nb", this returns ["a"] and
        // keeps "b" for the next call.
        const qsizetype end = buffer_.indexOf('\n');
        if (end >= 0) {
            const QString line = QString::fromUtf8(buffer_.left(end));
            buffer_.remove(0, end + 1);
            if (line == QLatin1String("ready")) return lines;
            lines << line;
            continue;
        }
        if (ended_) {
            // A last line with no newline is still returned once the process has ended.
            if (!buffer_.isEmpty()) lines << QString::fromUtf8(buffer_);
            buffer_.clear();
            return lines;
        }
        // False once the copy has ended and all it printed is read.
        if (!process_->waitForReadyRead(kProbeMs)) {
            // A timeout with the process still running fails the test and kills it, so the loop
            // cannot wait forever.
            if (process_->state() != QProcess::NotRunning) {
                ADD_FAILURE() << "the copy answers nothing";
                process_->kill();
            }
            process_->waitForFinished(kProbeMs);
            ended_ = true;
        }
        // Read after the end too, so output that came just before exit is not lost.
        buffer_ += process_->readAllStandardOutput();
    }
}

QStringList ProbeSession::Run(const QString& command)
{
    if (ended_) {
        ADD_FAILURE() << "the copy has ended: " << command.toStdString();
        return {};
    }
    process_->write(command.toUtf8() + '\n');
    return ReadUntilReady();
}

void ProbeSession::Send(const QString& command)
{
    if (ended_) return;
    process_->write(command.toUtf8() + '\n');
    // No answer is read here, so the wait makes sure the command has left before returning.
    process_->waitForBytesWritten(kProbeMs);
}

QStringList ProbeSession::Finish()
{
    if (ended_) return {};
    // End of input; the probe finishes as after its last command.
    process_->closeWriteChannel();
    return ReadUntilReady();
}

void ProbeSession::Kill()
{
    if (ended_) return;
    process_->kill();
    // Output still buffered is left unread; ended_ is set only after the wait.
    process_->waitForFinished(kProbeMs);
    ended_ = true;
}

QStringList Matching(const QStringList& lines, const QString& prefix)
{
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(prefix)) out << l;
    return out;
}

QStringList After(const QStringList& lines, const QString& prefix)
{
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(prefix)) out << l.mid(prefix.size());
    return out;
}

QString Value(const QStringList& lines, const QString& key)
{
    for (const QString& l : lines)
        if (l.startsWith(key + QLatin1Char('='))) return l.mid(key.size() + 1);
    return QStringLiteral("<none>");
}

QStringList PageOutput(const QStringList& lines, int page)
{
    int start = 0;
    while (start < lines.size() && !lines[start].startsWith(QStringLiteral("page=%1|").arg(page))) ++start;
    if (start == lines.size()) return {};
    int end = start + 1;
    // Stops at the first line that is not line=, header= or footer=, normally the next page's
    // line.
    while (end < lines.size() && (lines[end].startsWith(QStringLiteral("line=")) || lines[end].startsWith(QStringLiteral("header="))
                                  || lines[end].startsWith(QStringLiteral("footer="))))
        ++end;
    return lines.mid(start, end - start);
}

}  // namespace testenv
