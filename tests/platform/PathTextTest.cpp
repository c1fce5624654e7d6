// Which path bytes are text, and how a path that is not shows in a message.
#include "platform/PathText.h"
#include "common/QtPrint.h"

#include <gtest/gtest.h>

// Each case pairs path bytes with whether files::IsText takes them as text and how
// files::ShownName writes them. Bytes that are not valid UTF-8, such as overlong slashes,
// surrogates, code points above U+10FFFF and characters cut short, show each byte as \xHH. Valid
// text with a backslash or line break still counts as text but shows those bytes escaped.
TEST(PathText, OnlyValidUtf8IsTextAndTheRestShowsAsItsBytes)
{
    // The `what` field only labels the case; an empty byte array counts as text and shows as an
    // empty QString.
    const struct {
        const char* what;
        QByteArray bytes;
        bool text;
        QString shown;
    } cases[] = {
        {"a byte 0xFF", "/home/w\xff", false, QStringLiteral("/home/w\\xFF")},
        {"構造 in Shift-JIS, its second byte a backslash", "/mnt/\x8d\x5c\x91\xa2", false,
         QStringLiteral("/mnt/\\x8D\\x5C\\x91\\xA2")},
        {"a slash written in two bytes", "a\xc0\xaf" "b", false, QStringLiteral("a\\xC0\\xAFb")},
        {"a slash written in three bytes", "a\xe0\x80\xaf", false, QStringLiteral("a\\xE0\\x80\\xAF")},
        {"a surrogate", "a\xed\xa0\x80", false, QStringLiteral("a\\xED\\xA0\\x80")},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false, QStringLiteral("\\xF4\\x90\\x80\\x80")},
        {"a character cut short", "\xe6\x97/x", false, QStringLiteral("\\xE6\\x97/x")},
        {"a stray continuation byte", "\x80", false, QStringLiteral("\\x80")},
        {"構造 in UTF-8", "/home/工事/構造", true, QStringLiteral("/home/工事/構造")},
        {"a character of four bytes", "\xf0\x9f\x8f\x97", true, QString::fromUtf8("\xf0\x9f\x8f\x97")},
        {"a name holding U+FFFD itself", "a\xef\xbf\xbd.lzh", true, QStringLiteral("a\uFFFD.lzh")},
        {"a backslash and a line break, text hard to show", "a\\b\nc", true, QStringLiteral("a\\x5Cb\\x0Ac")},
        {"nothing", "", true, QString()},
    };
    for (const auto& c : cases) {
        // Puts the case's label on both expectations, so a failure names its case.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(files::IsText(c.bytes), c.text);
        EXPECT_EQ(files::ShownName(c.bytes), c.shown);
    }
}
