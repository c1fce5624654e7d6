#include "screens/SectionTypeFigure.h"

#include "input/InputRecordOps.h"
#include "core/ProgramState.h"
#include "core/WindowHelpers.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const QColor kSectionFill(255, 255, 132);
constexpr int kSize = 95;
constexpr double kC = 47.5;   // centre of the picture

void Label(QPainter& p, const QPointF& at, const QString& text)
{
    const QRectF r(at.x() - 12, at.y() - 6, 24, 12);
    p.drawText(r, Qt::AlignCenter, text);
}

bool Upright(const SectionPictureLine& l) { return std::fabs(l.to.y() - l.from.y()) > std::fabs(l.to.x() - l.from.x()); }

// A dimension line with arrow heads at both ends, its name left of an
// upright line and below a level one.
void Dimension(QPainter& p, const SectionPictureLine& l)
{
    const QPointF a = l.from, b = l.to;
    p.setPen(QPen(Qt::black, 0.8));
    p.drawLine(a, b);
    const QPointF d = (b - a) / std::max(1.0, std::hypot(b.x() - a.x(), b.y() - a.y()));
    const QPointF n(-d.y(), d.x());
    for (auto [tip, dir] : {std::pair{a, d}, std::pair{b, -d}}) {
        QPolygonF head;
        head << tip << tip + dir * 4 + n * 1.8 << tip + dir * 4 - n * 1.8;
        p.setBrush(Qt::black);
        p.drawPolygon(head);
    }
    p.setBrush(Qt::NoBrush);
    Label(p, (a + b) / 2 + (Upright(l) ? QPointF(-8, 0) : QPointF(0, 8)), l.name);
}

// A pointer from a spot on the section (a thickness, a radius) to its name.
void Leader(QPainter& p, const SectionPictureLine& l)
{
    p.setPen(QPen(Qt::black, 0.6));
    p.drawLine(l.from, l.to);
    Label(p, l.to + QPointF(l.to.x() < l.from.x() ? -7 : 7, 0), l.name);
}

// A dashed axis through the centre, its name beyond its upper or right end.
void Axis(QPainter& p, const SectionPictureLine& l)
{
    p.setPen(QPen(Qt::black, 0.6, Qt::DashLine));
    p.drawLine(l.from, l.to);
    p.setPen(Qt::black);
    const QRectF name = Upright(l) ? QRectF(l.from.x() + 1, l.from.y() - 8, 10, 10) : QRectF(l.to.x(), l.to.y() - 10, 10, 10);
    p.drawText(name, Qt::AlignCenter, l.name);
}

QPainterPath HSection(bool turned)
{
    // Depth 44, flange width 40, web 6, flanges 6, in the upright position.
    QPainterPath h;
    const double d = 44, w = 40, tw = 6, tf = 6;
    h.addRect(kC - w / 2, kC - d / 2, w, tf);
    h.addRect(kC - w / 2, kC + d / 2 - tf, w, tf);
    h.addRect(kC - tw / 2, kC - d / 2 + tf, tw, d - 2 * tf);
    h = h.simplified();
    if (!turned) return h;
    QTransform t;
    t.translate(kC, kC).rotate(90).translate(-kC, -kC);
    return t.map(h);
}

QPainterPath SectionOutline(int type)
{
    QPainterPath s, inner;
    switch (type) {
    case 1: s.addRect(kC - 16, kC - 24, 32, 48); break;
    case 2: return HSection(false);
    case 3: return HSection(true);
    case 4:
        s.addRoundedRect(kC - 18, kC - 24, 36, 48, 7, 7);
        inner.addRoundedRect(kC - 13, kC - 19, 26, 38, 3, 3);
        return s.subtracted(inner);
    case 5:
        s.addEllipse(QPointF(kC, kC), 24, 24);
        inner.addEllipse(QPointF(kC, kC), 18, 18);
        return s.subtracted(inner);
    case 6: s.addEllipse(QPointF(kC, kC), 24, 24); break;
    default: break;
    }
    return s;
}

}  // namespace

SectionPictureParts SectionPictureLines(int type)
{
    if (type < 1 || type > 6) return {};
    auto line = [](const char* name, QPointF from, QPointF to) { return SectionPictureLine{QString::fromLatin1(name), from, to}; };
    SectionPictureParts parts;
    // The member's own axes, as the analysis takes them: z upwards (Iyy, the
    // bending under loads along z), y across.
    parts.axes = {line("z", {kC, 10}, {kC, 80}), line("y", {14, kC}, {84, kC})};
    switch (type) {
    case 1:   // solid rectangle: P1 the depth along z, P2 the width along y
        parts.dimensions = {line("P1", {20, kC - 24}, {20, kC + 24}), line("P2", {kC - 16, 82}, {kC + 16, 82})};
        break;
    case 2:   // H-section, flanges above and below, web along z
        parts.dimensions = {line("P1", {17, kC - 22}, {17, kC + 22}), line("P2", {kC - 20, 80}, {kC + 20, 80})};
        parts.leaders = {line("P3", {kC + 3, kC + 10}, {80, 62}), line("P4", {kC + 18, kC - 19}, {80, 14}),
                         line("P5", {kC - 3.5, kC - 16}, {28, 10})};
        break;
    case 3:   // the H-section turned: web along y
        parts.dimensions = {line("P1", {kC - 22, 80}, {kC + 22, 80}), line("P2", {17, kC - 20}, {17, kC + 20})};
        parts.leaders = {line("P3", {kC + 10, kC - 3}, {80, 30}), line("P4", {kC + 19, kC + 18}, {82, 74}),
                         line("P5", {kC - 16, kC - 3.5}, {28, 12})};
        break;
    case 4:   // rectangular hollow section with radiused corners
        parts.dimensions = {line("P1", {18, kC - 24}, {18, kC + 24}), line("P2", {kC - 18, 82}, {kC + 18, 82})};
        parts.leaders = {line("P3", {kC + 15.5, kC + 8}, {80, 62}), line("P4", {kC + 16, kC - 22}, {80, 14})};
        break;
    case 5:   // circular tube
        parts.dimensions = {line("P1", {kC - 24, 82}, {kC + 24, 82})};
        parts.leaders = {line("P2", {kC + 15, kC - 15}, {82, 12})};
        break;
    case 6:   // solid circle
        parts.dimensions = {line("P1", {kC - 24, 82}, {kC + 24, 82})};
        break;
    default: break;
    }
    return parts;
}

QPixmap SectionTypePicture(int type)
{
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = p.font();
    f.setPixelSize(8);
    p.setFont(f);
    const SectionPictureParts parts = SectionPictureLines(type);
    if (type >= 1 && type <= 6) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(kSectionFill);
        p.drawPath(SectionOutline(type));
        p.setBrush(Qt::NoBrush);
    }
    for (const SectionPictureLine& l : parts.axes) Axis(p, l);
    for (const SectionPictureLine& l : parts.dimensions) Dimension(p, l);
    for (const SectionPictureLine& l : parts.leaders) Leader(p, l);
    p.end();
    return pm;
}

frm部材形状図::frm部材形状図() : forms::Form(QStringLiteral("frm部材形状図"))
{
    setWindowFlag(Qt::Window);
    CloseWithEscape(this);
    // Six boxes 1455 twips square, 1440 twips apart, each under its caption.
    const double left = 120, captionTop = 120, boxTop = 420;
    for (int t = 1; t <= 6; ++t) {
        const double x = left + (t - 1) * 1440;
        auto* caption = new QLabel(QStringLiteral("タイプ %1").arg(t), this);
        caption->setAlignment(Qt::AlignCenter);
        forms::PlaceTw(caption, x, captionTop, 1455, 270);
        auto* box = new QLabel(this);
        box->setObjectName(QStringLiteral("picType(%1)").arg(t));
        box->setAutoFillBackground(true);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Window, Qt::white);
        box->setPalette(pal);
        box->setFrameShape(QFrame::Box);
        box->setAlignment(Qt::AlignCenter);
        box->setPixmap(SectionTypePicture(t));
        forms::PlaceTw(box, x, boxTop, 1455, 1455);
    }
    SetClientSizeTw(left + 5 * 1440 + 1455 + 120, boxTop + 1455 + 150);
}

void frm部材形状図::Form_Load()
{
    SetWindowCaption(ScreenSectionTypeFigure, this);
    int width = 0, height = 0;
    CenterOnInputForm(this, width, height);
}
