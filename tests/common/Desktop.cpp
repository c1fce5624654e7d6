/*
 * Runs a private X desktop for tests and reads window frames back from it. The constructor checks
 * for the helper tools, starts Xvfb, and takes the display number it prints. It then starts
 * openbox on that display and polls until openbox has registered itself; each failure stores a
 * reason in whyNot_ and returns early. Every helper tool runs through Run with DISPLAY set to
 * display_. FrameOf repeats FrameNow until the frame stays put, and FrameNow parses xwininfo
 * reports with Field.
 */
#include "common/Desktop.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

namespace testenv {

namespace {

// Generous: on a machine busy with the whole suite and more, a desktop that
// is slow to come up would otherwise skip the tests that need it.
constexpr int kStartMs = 60000;

// Sends SIGTERM, then SIGKILL after five seconds; a null or already finished process is skipped,
// so the destructor can call this after any early return of the constructor.
void Stop(QProcess* process)
{
    if (!process || process->state() == QProcess::NotRunning) return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
}

// The number after "`label`:" in xwininfo's report (hexadecimal ones too).
std::optional<qint64> Field(const QString& report, const QString& label)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QRegularExpression::escape(label) + QStringLiteral(":\\s*(-?(?:0x[0-9a-fA-F]+|\\d+))"))
            .match(report);
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    // Base 0 takes the 0x prefix as hexadecimal: "Root window id: 0x1f" gives 31 and "Width: 1280"
    // gives 1280; no match, or no number, gives none.
    const qint64 value = m.captured(1).toLongLong(&ok, 0);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

Desktop::Desktop()
{
    for (const char* program : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            whyNot_ = QStringLiteral("%1 is not installed (scripts/packages.sh installs it)").arg(QLatin1String(program));
            return;
        }
    }
    // The server picks a free display and writes its number when it is ready.
    server_ = std::make_unique<QProcess>();
    server_->setStandardErrorFile(QProcess::nullDevice());
    // With -displayfd 1 the server writes the display number it chose to its standard output,
    // which is read below as one line.
    server_->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // This one deadline also bounds the wait for openbox below, so the constructor waits 60
    // seconds at most in all.
    const QDeadlineTimer deadline(kStartMs);
    while (!server_->canReadLine() && server_->state() != QProcess::NotRunning && !deadline.hasExpired())
        server_->waitForReadyRead(100);
    const QString number = QString::fromLatin1(server_->readLine()).trimmed();
    // A server that exited or timed out leaves no line, so the number comes out empty.
    if (number.isEmpty()) {
        whyNot_ = QStringLiteral("Xvfb did not start");
        return;
    }
    display_ = QLatin1Char(':') + number;

    windowManager_ = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    windowManager_->setProcessEnvironment(env);
    windowManager_->setStandardOutputFile(QProcess::nullDevice());
    windowManager_->setStandardErrorFile(QProcess::nullDevice());
    windowManager_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // In charge once it has named itself on the root window.
    while (!deadline.hasExpired() && windowManager_->state() != QProcess::NotRunning) {
        // The property names a window only once a window manager has set it; until then xprop
        // prints no "window id".
        if (Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QLatin1String("window id")))
            return;
        QThread::msleep(100);
    }
    whyNot_ = QStringLiteral("openbox did not start on %1").arg(display_);
}

Desktop::~Desktop()
{
    // The window manager goes first, while the display it uses still exists.
    Stop(windowManager_.get());
    Stop(server_.get());
}

QString Desktop::Run(const QString& program, const QStringList& args) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    p.setProcessEnvironment(env);
    p.start(program, args);
    // A tool that hangs past ten seconds is killed, and whatever it wrote so far is returned.
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

std::optional<QRect> Desktop::FrameNow(quint64 window) const
{
    // The window manager framed the window by making the frame its parent.
    const QString tree = Run(QStringLiteral("xwininfo"), {QStringLiteral("-children"), QStringLiteral("-id"), QString::number(window)});
    const std::optional<qint64> root = Field(tree, QStringLiteral("Root window id"));
    const std::optional<qint64> parent = Field(tree, QStringLiteral("Parent window id"));
    // A parent equal to the root means the window manager has not framed the window yet.
    if (!root || !parent || *root == *parent) return std::nullopt;
    const QString frame = Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(*parent)});
    // An unmapped frame, as for a hidden window, counts as none.
    if (!frame.contains(QLatin1String("IsViewable"))) return std::nullopt;
    const std::optional<qint64> x = Field(frame, QStringLiteral("Absolute upper-left X"));
    const std::optional<qint64> y = Field(frame, QStringLiteral("Absolute upper-left Y"));
    const std::optional<qint64> width = Field(frame, QStringLiteral("Width"));
    const std::optional<qint64> height = Field(frame, QStringLiteral("Height"));
    if (!x || !y || !width || !height) return std::nullopt;
    return QRect(int(*x), int(*y), int(*width), int(*height));
}

std::optional<QRect> Desktop::FrameOf(quint64 window) const
{
    constexpr int kStillReadings = 4;
    std::optional<QRect> last;
    int still = 0;
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        const std::optional<QRect> now = FrameNow(window);
        // Four equal readings in a row end the wait: for A, A, A, A, still goes 0, 1, 2, 3 and the
        // loop breaks with last at A; a changed or absent reading resets still to 0. When five
        // seconds pass first, the latest reading is returned, possibly none.
        still = now && now == last ? still + 1 : 0;
        if (still + 1 >= kStillReadings) break;
        last = now;
        QThread::msleep(100);
    }
    return last;
}

void Desktop::Move(quint64 window, const QPoint& topLeft) const
{
    // Output is ignored and nothing waits for the move; FrameOf is what waits for the frame to
    // settle.
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("windowmove"), QString::number(window), QString::number(topLeft.x()), QString::number(topLeft.y())});
}

}  // namespace testenv
