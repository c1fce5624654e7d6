// Windows under a real window manager: the program on the xcb platform, on a
// desktop of its own (Xvfb with openbox, which gives each window a frame 1
// pixel wide at the left and 20 high at the top, and takes it away while the
// window is hidden). What a user sees is read from the X server, not from the
// program: every window placed from a stored place shows its frame there, on
// its first showing and on every later one, and the place stored is where its
// frame stood.
#include "common/Desktop.h"
#include "common/NewProject.h"
#include "common/Probe.h"
#include "common/TestEnv.h"
#include "platform/Forms.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The probe's commands for one showing of an input screen: it stops the
// probe, so that the test can look at the frame (and move it) while the
// program goes on, and is then closed after `ms` milliseconds (a user's
// moment), and the place it stored printed.
QStringList Showing(int screenCode, int ms = 0)
{
    QStringList commands{QStringLiteral("dispatch:%1").arg(screenCode), QStringLiteral("pause")};
    if (ms > 0) commands << QStringLiteral("wait:%1").arg(ms);
    return commands << QStringLiteral("press:cmdCancel") << QStringLiteral("setting:Input/InputLeft")
                    << QStringLiteral("setting:Input/InputTop");
}

// The places printed as lines "setting=LEFT=twips" and "setting=TOP=twips",
// in pixels, in the order printed.
QList<QPoint> StoredPlaces(const QStringList& lines, const QString& left, const QString& top)
{
    const QStringList lefts = testenv::After(lines, QStringLiteral("setting=") + left + QLatin1Char('='));
    const QStringList tops = testenv::After(lines, QStringLiteral("setting=") + top + QLatin1Char('='));
    QList<QPoint> places;
    for (qsizetype i = 0; i < std::min(lefts.size(), tops.size()); ++i)
        places << QPoint(forms::Px(lefts[i].toDouble()), forms::Px(tops[i].toDouble()));
    return places;
}

bool Near(const QPoint& a, const QPoint& b) { return std::abs(a.x() - b.x()) <= 2 && std::abs(a.y() - b.y()) <= 2; }

std::string Text(const std::optional<QRect>& r)
{
    return r ? QStringLiteral("%1,%2").arg(r->x()).arg(r->y()).toStdString() : std::string("none");
}

TEST(WindowsOnADesktop, FramesStandWhereTheyWereLeft)
{
    const testenv::Desktop desktop;
    if (!desktop.WhyNot().isEmpty()) GTEST_SKIP() << desktop.WhyNot().toStdString();

    // The main menu was left at 100,100; a project is open.
    reg::SaveSetting(QStringLiteral("Mainmenu"), QStringLiteral("MainMenuLeft"), QStringLiteral("1500"));
    reg::SaveSetting(QStringLiteral("Mainmenu"), QStringLiteral("MainMenuTop"), QStringLiteral("1500"));
    ASSERT_TRUE(reg::Sync());
    testenv::NewProject({.name = QStringLiteral("工事")});

    // Three input screens shown once each; the first shown again and moved
    // by the user; five showings of screens shown before; then the main
    // menu's stored place changes while an input screen is open (as another
    // running copy of the program changes it), and the menu returns twice.
    QStringList script{QStringLiteral("pause")};
    for (int code : {10202, 10203, 10204}) script << Showing(code);
    script << Showing(10202, 500);
    for (int code : {10203, 10204, 10202, 10203, 10204}) script << Showing(code);
    script << QStringLiteral("pause") << QStringLiteral("dispatch:10202") << QStringLiteral("store:Mainmenu/MainMenuLeft=4500")
           << QStringLiteral("store:Mainmenu/MainMenuTop=3000") << QStringLiteral("press:cmdCancel") << QStringLiteral("pause")
           << QStringLiteral("dispatch:10203") << QStringLiteral("press:cmdCancel") << QStringLiteral("pause")
           << QStringLiteral("setting:Mainmenu/MainMenuLeft") << QStringLiteral("setting:Mainmenu/MainMenuTop");

    testenv::ProbeSession probe(testenv::WorkDir(), desktop.Display(), script);
    QStringList printed;
    // The frame of the one window shown at the next stop, with its X window.
    auto nextShown = [&](const QString& name) -> std::pair<std::optional<QRect>, quint64> {
        bool paused = false;
        const QStringList lines = probe.UntilPaused(&paused);
        printed << lines;
        EXPECT_TRUE(paused) << lines.join(QLatin1Char('\n')).toStdString();
        const QStringList shown = testenv::After(lines, QStringLiteral("native="));
        EXPECT_EQ(shown.size(), 1) << shown.join(QLatin1Char(' ')).toStdString();
        if (shown.size() != 1 || shown[0].section(QLatin1Char('|'), 0, 0) != name) {
            ADD_FAILURE() << "shown: " << shown.join(QLatin1Char(' ')).toStdString() << ", not " << name.toStdString();
            return {std::nullopt, 0};
        }
        const quint64 window = shown[0].section(QLatin1Char('|'), 1).toULongLong();
        return {desktop.FrameOf(window), window};
    };
    auto expectFrameAt = [&](const QString& name, const QPoint& place, const char* when) {
        const std::optional<QRect> frame = nextShown(name).first;
        EXPECT_TRUE(frame && Near(frame->topLeft(), place))
            << when << ": " << name.toStdString() << " at " << Text(frame) << ", not " << place.x() << "," << place.y();
        probe.GoOn();
    };

    expectFrameAt(QStringLiteral("frmMainmenu"), {100, 100}, "first showing");
    // The first screen opens centred, the others where it was left.
    const QString names[] = {QStringLiteral("frm節点座標1"), QStringLiteral("frm材料定数1"), QStringLiteral("frm材料定数2")};
    const std::optional<QRect> centred = nextShown(names[0]).first;
    ASSERT_TRUE(centred) << "no frame";
    probe.GoOn();
    expectFrameAt(names[1], centred->topLeft(), "first showing");
    expectFrameAt(names[2], centred->topLeft(), "first showing");

    // The user moves the first screen; where its frame then stands is its
    // place.
    const auto [before, moved] = nextShown(names[0]);
    ASSERT_TRUE(before);
    desktop.Move(moved, {200, 300});
    const std::optional<QRect> left = desktop.FrameOf(moved);
    ASSERT_TRUE(left && left != before) << "the move did not move it: " << Text(left);
    const QPoint place = left->topLeft();
    probe.GoOn();

    int showing = 0;
    for (int index : {1, 2, 0, 1, 2})
        expectFrameAt(names[index], place, ("showing " + std::to_string(++showing) + " after the move").c_str());
    expectFrameAt(QStringLiteral("frmMainmenu"), {100, 100}, "return");
    expectFrameAt(QStringLiteral("frmMainmenu"), {300, 200}, "return after its place changed while hidden");
    expectFrameAt(QStringLiteral("frmMainmenu"), {300, 200}, "second return");
    printed << probe.UntilPaused();

    // What each closing stored is where the frame stood.
    const QList<QPoint> stored = StoredPlaces(printed, QStringLiteral("Input/InputLeft"), QStringLiteral("Input/InputTop"));
    ASSERT_EQ(stored.size(), 9);
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QPoint wanted = i < 3 ? centred->topLeft() : place;
        EXPECT_TRUE(Near(stored[i], wanted)) << "closing " << i + 1 << " stored " << stored[i].x() << "," << stored[i].y();
    }
    const QList<QPoint> menu =
        StoredPlaces(printed, QStringLiteral("Mainmenu/MainMenuLeft"), QStringLiteral("Mainmenu/MainMenuTop"));
    ASSERT_EQ(menu.size(), 1);
    EXPECT_TRUE(Near(menu[0], {300, 200})) << "stored " << menu[0].x() << "," << menu[0].y();
}

}  // namespace
