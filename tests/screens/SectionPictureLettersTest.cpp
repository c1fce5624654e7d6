// The section-type picture window (部材形状図参照) as it is drawn on the
// screen: the letters at the ends of its two axes, read from the pixels.
#include "input/InputStart.h"
#include "input/InputTestSupport.h"
#include "screens/ScreenTestSupport.h"
#include "screens/SectionScreens.h"
#include "screens/SectionTypeFigure.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace screentest;
using rt::Variant;

namespace {

// How dark each pixel of `image` is, 0 (white) to 255 (black).
struct Darkness {
    explicit Darkness(const QImage& image) : width(image.width()), height(image.height())
    {
        values.resize(size_t(width * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) values[size_t(y * width + x)] = 255 - qGray(image.pixel(x, y));
    }
    int At(int x, int y) const { return x < 0 || y < 0 || x >= width || y >= height ? 0 : values[size_t(y * width + x)]; }
    int width, height;
    std::vector<int> values;
};

// A letter as the picture's font draws it, alone, at a quarter-pixel phase:
// its inked pixels, from its top left one.
struct Glyph {
    int width = 0, height = 0;
    std::vector<int> ink;
    int At(int x, int y) const { return ink[size_t(y * width + x)]; }
    int Total() const
    {
        int sum = 0;
        for (int v : ink) sum += v;
        return sum;
    }
};

std::vector<Glyph> GlyphsOf(const QString& letter)
{
    std::vector<Glyph> glyphs;
    for (int phaseX = 0; phaseX < 4; ++phaseX)
        for (int phaseY = 0; phaseY < 4; ++phaseY) {
            QImage image(24, 24, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            // The picture's font: the painter's own, eight pixels high.
            QFont font = p.font();
            font.setPixelSize(8);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QPointF(6 + phaseX / 4.0, 14 + phaseY / 4.0), letter);
            p.end();
            const Darkness d(image);
            int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
            for (int y = 0; y < d.height; ++y)
                for (int x = 0; x < d.width; ++x)
                    if (d.At(x, y) > 0) {
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
            if (right < 0) continue;
            Glyph g;
            g.width = right - left + 1;
            g.height = bottom - top + 1;
            for (int y = top; y <= bottom; ++y)
                for (int x = left; x <= right; ++x) g.ink.push_back(d.At(x, y));
            glyphs.push_back(g);
        }
    return glyphs;
}

// How well `letter` accounts for what is drawn in `area` of `drawn`: the
// least difference, over the whole area, between what is drawn and the
// letter alone placed anywhere inside it (at any phase), as a share of the
// letter's own ink. Whatever else the area shows (a stretch of the axis)
// counts the same against every letter.
double Mismatch(const Darkness& drawn, const QRect& area, const std::vector<Glyph>& glyphs)
{
    long long inArea = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) inArea += drawn.At(x, y);
    double best = 1e300;
    for (const Glyph& g : glyphs)
        for (int top = area.top(); top + g.height - 1 <= area.bottom(); ++top)
            for (int left = area.left(); left + g.width - 1 <= area.right(); ++left) {
                long long difference = inArea;
                for (int y = 0; y < g.height; ++y)
                    for (int x = 0; x < g.width; ++x) {
                        const int d = drawn.At(left + x, top + y);
                        difference += std::abs(d - g.At(x, y)) - d;
                    }
                best = std::min(best, double(difference) / g.Total());
            }
    return best;
}

// Which of "z", "y", "Z" and "Y" best accounts for what is drawn in `area`,
// how well, and how well each did ("z 0.27, y 1.10, ...").
struct Reading {
    QString letter;
    double mismatch = 1e300;
    std::string all;
};

Reading LetterIn(const Darkness& drawn, const QRect& area)
{
    static std::map<QString, std::vector<Glyph>> glyphs;
    Reading best;
    for (const QString& letter : {QStringLiteral("z"), QStringLiteral("y"), QStringLiteral("Z"), QStringLiteral("Y")}) {
        if (!glyphs.count(letter)) glyphs[letter] = GlyphsOf(letter);
        const double mismatch = Mismatch(drawn, area, glyphs[letter]);
        best.all += (best.all.empty() ? "" : ", ") + letter.toStdString() + " " + QString::number(mismatch, 'f', 2).toStdString();
        if (mismatch < best.mismatch) {
            best.letter = letter;
            best.mismatch = mismatch;
        }
    }
    return best;
}

}  // namespace

// The window opened from the shape screen: in each of the six pictures, as
// drawn in the window, the letter beyond the upper end of the upright axis is
// a lower-case z and the letter beyond the right end of the level axis a
// lower-case y, the member's axes as the analysis takes them; each letter
// drawn accounts for what the picture shows there.
TEST(SectionTypePictureAsDrawn, NamesTheUprightAxisZAndTheLevelAxisYInLowerCase)
{
    const MainMenuHook menu = PrepareScreenTest();
    inputtest::AppendRows("基本データ", {"工事名", "設計者", "Note", "Unit", "Case", "E", "γ"},
                          {{Variant::Text("P"), Variant::Text(" "), Variant::Text(" "), Variant::Text("True"),
                            Variant::Integer(1), Variant::Double(20500), Variant::Double(7900)}});
    frm材料定数2* screen = nullptr;
    ui::ScriptedServices* script = nullptr;
    OpenScreen(ScreenSectionShapes, screen, script);
    ASSERT_NE(screen, nullptr);
    Click(screen->findChild<QPushButton*>(QStringLiteral("cmdRefer部材形状図")));
    forms::Form* figure = forms::FindLoadedForm(QStringLiteral("frm部材形状図"));
    ASSERT_NE(figure, nullptr);
    QCoreApplication::processEvents();

    for (int type = 1; type <= 6; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        auto* box = figure->findChild<QLabel*>(QStringLiteral("picType(%1)").arg(type));
        ASSERT_NE(box, nullptr);
        const Darkness drawn(box->grab().toImage());
        // Where the box shows its 95-pixel picture.
        const QPoint at = QStyle::alignedRect(box->layoutDirection(), box->alignment(), QSize(95, 95), box->contentsRect())
                              .topLeft();
        // Beyond the upper end of the upright axis (the picture's centre
        // column, from row 10 down), and beyond the right end of the level
        // axis (the centre row, up to column 84).
        const QRect aboveUpright = QRect(44, 0, 17, 13).translated(at);
        const QRect rightOfLevel = QRect(82, 35, 13, 13).translated(at);
        const Reading upright = LetterIn(drawn, aboveUpright);
        const Reading level = LetterIn(drawn, rightOfLevel);
        EXPECT_EQ(upright.letter, QStringLiteral("z")) << upright.all;
        EXPECT_EQ(level.letter, QStringLiteral("y")) << level.all;
        // The letter accounts for the ink there: it is drawn, not merely the
        // least unlike of the four.
        EXPECT_LT(upright.mismatch, 0.5) << upright.all;
        EXPECT_LT(level.mismatch, 0.5) << level.all;
    }
    screen->cmdCancel_Click();
}
