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

    testenv::ProbeSession probe(testenv::WorkDir(), {}, desktop.Display());
    ASSERT_FALSE(probe.Ended());
    QStringList printed;
    // The frame of the one window shown now, with its X window; the program
    // lets window events pass while the test looks.
    auto shownNow = [&](const QString& name) -> std::pair<std::optional<QRect>, quint64> {
        const QStringList shown = testenv::After(probe.Run(QStringLiteral("native")), QStringLiteral("native="));
        if (shown.size() != 1 || shown[0].section(QLatin1Char('|'), 0, 0) != name) {
            ADD_FAILURE() << "shown: " << shown.join(QLatin1Char(' ')).toStdString() << ", not " << name.toStdString();
            return {std::nullopt, 0};
        }
        const quint64 window = shown[0].section(QLatin1Char('|'), 1).toULongLong();
        return {desktop.FrameOf(window), window};
    };
    auto expectFrameAt = [&](const QString& name, const QPoint& place, const char* when) {
        const std::optional<QRect> frame = shownNow(name).first;
        EXPECT_TRUE(frame && Near(frame->topLeft(), place))
            << when << ": " << name.toStdString() << " at " << Text(frame) << ", not " << place.x() << "," << place.y();
    };
    // An input screen closed after `ms` milliseconds (a user's moment); the
    // place it stored is printed.
    auto close = [&](int ms = 0) {
        if (ms > 0) probe.Run(QStringLiteral("wait:%1").arg(ms));
        probe.Run(QStringLiteral("press:cmdCancel"));
        printed << probe.Run(QStringLiteral("setting:Input/InputLeft")) << probe.Run(QStringLiteral("setting:Input/InputTop"));
    };
    auto open = [&](int code) { probe.Run(QStringLiteral("dispatch:%1").arg(code)); };

    expectFrameAt(QStringLiteral("frmMainmenu"), {100, 100}, "first showing");
    // Three input screens shown once each: the first opens centred, the
    // others where it was left.
    const int codes[] = {10202, 10203, 10204};
    const QString names[] = {QStringLiteral("frm節点座標1"), QStringLiteral("frm材料定数1"), QStringLiteral("frm材料定数2")};
    open(codes[0]);
    const std::optional<QRect> centred = shownNow(names[0]).first;
    ASSERT_TRUE(centred) << "no frame";
    close();
    for (int index : {1, 2}) {
        open(codes[index]);
        expectFrameAt(names[index], centred->topLeft(), "first showing");
        close();
    }

    // The first screen shown again and moved by the user; where its frame
    // then stands is its place.
    open(codes[0]);
    const auto [before, moved] = shownNow(names[0]);
    ASSERT_TRUE(before);
    desktop.Move(moved, {200, 300});
    const std::optional<QRect> left = desktop.FrameOf(moved);
    ASSERT_TRUE(left && left != before) << "the move did not move it: " << Text(left);
    const QPoint place = left->topLeft();
    close(500);

    // Five showings of screens shown before.
    int showing = 0;
    for (int index : {1, 2, 0, 1, 2}) {
        open(codes[index]);
        expectFrameAt(names[index], place, ("showing " + std::to_string(++showing) + " after the move").c_str());
        close();
    }
    expectFrameAt(QStringLiteral("frmMainmenu"), {100, 100}, "return");

    // The main menu's stored place changes while an input screen is open (as
    // another running copy of the program changes it); the menu returns
    // twice.
    open(codes[0]);
    probe.Run(QStringLiteral("store:Mainmenu/MainMenuLeft=4500"));
    probe.Run(QStringLiteral("store:Mainmenu/MainMenuTop=3000"));
    probe.Run(QStringLiteral("press:cmdCancel"));
    expectFrameAt(QStringLiteral("frmMainmenu"), {300, 200}, "return after its place changed while hidden");
    open(codes[1]);
    probe.Run(QStringLiteral("press:cmdCancel"));
    expectFrameAt(QStringLiteral("frmMainmenu"), {300, 200}, "second return");
    printed << probe.Run(QStringLiteral("setting:Mainmenu/MainMenuLeft")) << probe.Run(QStringLiteral("setting:Mainmenu/MainMenuTop"));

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
