// A wait that lets only one window take what the user does: a click on its
// button goes through, while a click on another window's button and a close
// from another window's frame, coming in during the same wait, are dropped.
// Once the wait is over, the other window takes them again.
#include "platform/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A window with one button that counts its clicks.
struct Window {
    QWidget widget;
    QPushButton* button = new QPushButton(QStringLiteral("button"), &widget);
    int clicks = 0;
    Window()
    {
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        widget.show();
    }
    // What the user does to it, as the window system brings it in.
    void Click() { QTest::mouseClick(button, Qt::LeftButton); }
    void CloseFromFrame()
    {
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        QApplication::instance()->notify(widget.windowHandle(), &close);
    }
};

}  // namespace

TEST(DoEventsFor, OnlyTheOneWindowTakesTheUsersInput)
{
    Window waiting, other;
    bool userActed = false;
    QTimer::singleShot(0, [&] {
        waiting.Click();
        other.Click();
        other.CloseFromFrame();
        userActed = true;
    });
    for (int pass = 0; pass < 1000 && !userActed; ++pass) forms::DoEventsFor(&waiting.widget);
    ASSERT_TRUE(userActed);
    EXPECT_EQ(waiting.clicks, 1);
    EXPECT_EQ(other.clicks, 0);
    EXPECT_TRUE(other.widget.isVisible());

    other.Click();
    other.CloseFromFrame();
    EXPECT_EQ(other.clicks, 1);
    EXPECT_FALSE(other.widget.isVisible());
}
