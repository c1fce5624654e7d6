#include "common/Probe.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <gtest/gtest.h>

namespace testenv {

namespace {

constexpr int kProbeMs = 60000;

// The probe's windows open offscreen, or on the X display given.
QProcessEnvironment ProbeEnvironment(const QString& display = QString())
{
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
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

ProbeSession::ProbeSession(const QString& dir, const QString& display, const QStringList& args)
{
    process_.setWorkingDirectory(dir);
    process_.setProcessEnvironment(ProbeEnvironment(display));
    // What the platform says goes to the test's own output.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(ZELKOVA_PROBE), args);
    EXPECT_TRUE(process_.waitForStarted(kProbeMs));
}

ProbeSession::~ProbeSession()
{
    process_.closeWriteChannel();
    if (!process_.waitForFinished(kProbeMs)) {
        process_.kill();
        process_.waitForFinished();
    }
}

QStringList ProbeSession::UntilPaused(bool* paused)
{
    QStringList lines;
    const QDeadlineTimer deadline(kProbeMs);
    for (;;) {
        while (process_.canReadLine()) {
            const QString line = QString::fromUtf8(process_.readLine()).chopped(1);
            if (line == QLatin1String("paused")) {
                if (paused) *paused = true;
                return lines;
            }
            lines << line;
        }
        if (process_.state() == QProcess::NotRunning || deadline.hasExpired()) break;
        process_.waitForReadyRead(100);
    }
    EXPECT_FALSE(deadline.hasExpired()) << "the probe neither stopped nor ended";
    if (paused) *paused = false;
    return lines;
}

void ProbeSession::GoOn()
{
    process_.write("\n");
    process_.waitForBytesWritten();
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
    while (end < lines.size() && (lines[end].startsWith(QStringLiteral("line=")) || lines[end].startsWith(QStringLiteral("header="))
                                  || lines[end].startsWith(QStringLiteral("footer="))))
        ++end;
    return lines.mid(start, end - start);
}

}  // namespace testenv
