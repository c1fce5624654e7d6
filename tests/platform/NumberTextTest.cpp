// How stored numbers are shown in entry boxes and grid cells: the shortest
// decimal that reads back as the stored value, with at least the decimals of
// the format.
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

TEST(NumberText, SingleShowsTheShortestTextWithTheFormatsDecimals)
{
    struct Case { float value; const char* format; const char* text; };
    const Case cases[] = {
        // Typed values held as a Single show as typed, never their widened digits.
        {157.2f, "0.0", "157.2"}, {157.2f, "0.000", "157.200"}, {157.2f, "0", "157.2"},
        {187.2f, "0.0", "187.2"}, {40.8f, "0.0", "40.8"}, {0.1f, "0.000", "0.100"},
        // Digits beyond the format are kept, not rounded away.
        {0.0127f, "0.0", "0.0127"}, {0.0127f, "0.000", "0.0127"}, {1.0005f, "0.000", "1.0005"},
        {0.33333334f, "0.000", "0.33333334"}, {1.0000001f, "0", "1.0000001"}, {123456.79f, "0.0", "123456.79"},
        // Whole values, zero and signs.
        {20500.0f, "0", "20500"}, {20500.0f, "0.000", "20500.000"}, {0.0f, "0", "0"}, {0.0f, "0.000", "0.000"},
        {-0.0f, "0.000", "0.000"}, {-1.5f, "0.000", "-1.500"}, {-0.0001f, "0.000", "-0.0001"}, {-157.2f, "0.0", "-157.2"},
        // Small and large values in plain digits.
        {1e-5f, "0.000", "0.00001"}, {1e-5f, "0", "0.00001"}, {16777216.0f, "0", "16777216"},
        {1e10f, "0.0", "10000000000.0"}, {123456789.0f, "0", "123456790"},   // held as 123456792
        {-3.4028235e38f, "0", "-340282350000000000000000000000000000000"}, {1e-45f, "0", "0.000000000000000000000000000000000000000000001"},
        // Optional digits of a format ask for none.
        {300.0f, "0.0######", "300.0"}, {0.5f, "", "0.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SingleKeepingDigits(c.value, QString::fromLatin1(c.format)), QString::fromLatin1(c.text)) << c.value << " " << c.format;
        EXPECT_EQ(StoredValueText(rt::Variant::Single(c.value), QString::fromLatin1(c.format)), QString::fromLatin1(c.text))
            << c.value << " " << c.format;
    }
    // Other stored kinds: whole numbers in their format, texts by their value
    // when numeric, as they stand otherwise, Null as nothing.
    EXPECT_EQ(StoredValueText(rt::Variant::Integer(7), "0"), "7");
    EXPECT_EQ(StoredValueText(rt::Variant::Integer(-7), "0.000"), "-7.000");
    EXPECT_EQ(StoredValueText(rt::Variant::Text("1234.5"), "0.000"), "1234.500");
    EXPECT_EQ(StoredValueText(rt::Variant::Text("拘束"), "0.000"), "拘束");
    EXPECT_EQ(StoredValueText(rt::Variant(), "0.000"), "");
    EXPECT_EQ(NumberKeepingDigits(0.1, "0.000"), "0.100");
}

// Across the whole range of Singles, the text shown and saved again (read as
// the entry boxes are read, then stored as a Single) is the same Single, and
// without its last optional decimal it would not be.
TEST(NumberText, ShownSingleReadsBackAsItself)
{
    for (uint32_t bits = 0; bits < 0x7F800000u; bits += 0x000F4243u) {   // every sign, exponent and many mantissas
        for (const uint32_t sign : {0u, 0x80000000u}) {
            const uint32_t b = bits | sign;
            float value;
            std::memcpy(&value, &b, sizeof value);
            for (const int decimals : {0, 3}) {
                const QString text = SingleKeepingDigits(value, decimals ? QStringLiteral("0.000") : QStringLiteral("0"));
                ASSERT_EQ(rt::CSng(rt::Val(text)), value) << text.toStdString() << " bits " << b;
                const qsizetype point = text.indexOf(u'.');
                const qsizetype shown = point < 0 ? 0 : text.size() - point - 1;
                ASSERT_GE(shown, decimals) << text.toStdString();
                // Dropping the last decimal the format does not ask for gives another Single.
                if (shown > decimals) {
                    ASSERT_NE(static_cast<float>(rt::Val(text.left(text.size() - 1))), value) << text.toStdString();
                }
            }
        }
    }
}

}  // namespace
