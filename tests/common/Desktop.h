// A desktop of its own for a test that must see real frames: an X server in
// memory (Xvfb) on a free display, with the openbox window manager, which
// frames, moves and hides the windows as a user's desktop does. Both go when
// the desktop goes.
#pragma once

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

namespace testenv {

class Desktop {
public:
    // Starts the server and the window manager and waits until the window
    // manager is in charge.
    Desktop();
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Empty once running; else why it is not (a program missing, a start
    // that failed).
    QString WhyNot() const { return whyNot_; }
    // ":N", for DISPLAY.
    QString Display() const { return display_; }

    // The frame the window manager put around an X window, on the screen;
    // none while it has none. Read from the server, as it stands once it has
    // stayed put for a moment (at most a few seconds).
    std::optional<QRect> FrameOf(quint64 window) const;
    // Moves an X window as a user's tool does (xdotool windowmove): the
    // window manager takes the request as it takes a user's.
    void Move(quint64 window, const QPoint& topLeft) const;

private:
    QString Run(const QString& program, const QStringList& args) const;
    std::optional<QRect> FrameNow(quint64 window) const;

    QString whyNot_;
    QString display_;
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> windowManager_;
};

}  // namespace testenv
