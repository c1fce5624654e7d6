/*
 * Draws the load-type figure window: ten panels, one per group of load types, each with a heading,
 * a picture and a legend of what P1 to P7 mean in the chosen unit system. The pictures are held as
 * data in the legend namespace. MakePanels builds the member geometry, distributed loads, forces,
 * moments, dimensions and labels once, and OnPage and MomentOf project three-dimensional
 * directions onto the page. LoadTypePicture paints a panel from that data in a 100 by 100 space,
 * and LegendLabel wraps its text with WrapLegendText. frm荷重形状図 lays the panels out in a scroll
 * area and fills the legends from the unit flag when it loads.
 */
#include "loads/LoadTypeLegend.h"

#include "input/InputRecordOps.h"
#include "core/ProgramState.h"
#include "core/WindowHelpers.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include <cmath>

namespace {

// A run of ASCII blanks; two or more in a row end an item for WrapLegendText.
QString Blanks(int n) { return QString(n, QLatin1Char(' ')); }

struct LegendPair {
    QString si;
    QString gravitational;
};

// Built once. Index k holds the legend of panel k+1 in SI units and in gravitational units. Each
// ideographic blank inside the strings counts as two cells, so one of them alone also separates
// items.
const std::array<LegendPair, 10>& LegendTexts()
{
    static const std::array<LegendPair, 10> texts = {{
    {QStringLiteral("P1～P3 ：kN") + Blanks(2) + QStringLiteral("P4～P6 ：kN・m P7　= 0 　　　　　　　　　　X　絶対系のみ "),
     QStringLiteral("P1～P3 ：t") + Blanks(3) + QStringLiteral("P4～P6 ：t・m") + Blanks(2) + QStringLiteral("P7　= 0 　　　　　　　　　　X　絶対系のみ ")},
    {QStringLiteral("P1，P2 ：kN　") + Blanks(5) + QStringLiteral("P4，P5 ：kN") + Blanks(4) + QStringLiteral("　 P3，P6 ：kN・m　　　P7") + Blanks(5) + QStringLiteral("：kN・m 　　Y、Z　部材系のみ"),
     QStringLiteral("P1，P2 ：t 　") + Blanks(5) + QStringLiteral("P4，P5 ：t") + Blanks(5) + QStringLiteral("　 P3，P6 ：t・m　 　　P7") + Blanks(5) + QStringLiteral("：t・m") + Blanks(2) + QStringLiteral("　　Y、Z　部材系のみ")},
    {QStringLiteral("P1 ：kN/m") + Blanks(20) + QStringLiteral("P2～P7 = 0"),
     QStringLiteral("P1 ：t/m") + Blanks(21) + QStringLiteral("P2～P7 = 0")},
    {QStringLiteral("P1　") + Blanks(3) + QStringLiteral("：kN/m P2～P4 ：m") + Blanks(18) + QStringLiteral("P5～P7 = 0"),
     QStringLiteral("P1　") + Blanks(3) + QStringLiteral("：t/m") + Blanks(2) + QStringLiteral("P2～P4 ：m") + Blanks(18) + QStringLiteral("P5～P7 = 0")},
    {QStringLiteral("P1，P2 ： kN/m") + Blanks(3) + QStringLiteral("P3，P4 ： m") + Blanks(23) + QStringLiteral("P5～P7 = 0"),
     QStringLiteral("P1，P2 ： t/m") + Blanks(4) + QStringLiteral("P3，P4 ： m") + Blanks(23) + QStringLiteral("P5～P7 = 0")},
    {QStringLiteral("P1，P2 ：kN/m P3～P6 ：m") + Blanks(19) + QStringLiteral("P7 = 0"),
     QStringLiteral("P1，P2 ：t/m") + Blanks(2) + QStringLiteral("P3～P6 ：m") + Blanks(19) + QStringLiteral("P7 = 0")},
    {QStringLiteral("P1～P3 ：kN") + Blanks(2) + QStringLiteral("P4～P6 ：m") + Blanks(19) + QStringLiteral("P7 = 0"),
     QStringLiteral("P1～P3 ：t") + Blanks(3) + QStringLiteral("P4～P6 ：m") + Blanks(19) + QStringLiteral("P7 = 0")},
    {QStringLiteral("P1 ：kN") + Blanks(6) + QStringLiteral("P2 ：P1本数") + Blanks(16) + QStringLiteral("P3～P7 = 0"),
     QStringLiteral("P1 ：t") + Blanks(7) + QStringLiteral("P2 ：P1本数") + Blanks(16) + QStringLiteral("P3～P7 = 0")},
    {QStringLiteral("P1～P3 ：kN・m P4～P6 ： m") + Blanks(19) + QStringLiteral("P7 = 0"),
     QStringLiteral("P1～P3 ：t・m") + Blanks(2) + QStringLiteral("P4～P6 ： m") + Blanks(19) + QStringLiteral("P7 = 0")},
    // The floor: P1 a pressure, P3 a force at each division; the blanks after
    // P3's unit keep the lines breaking where they do.
    {QStringLiteral("P1　") + Blanks(5) + QStringLiteral("：kN/m2 P2 (≦3) ：本数") + Blanks(2) + QStringLiteral("P3") + Blanks(7) + QStringLiteral("：kN") + Blanks(4) + QStringLiteral("P4～P7") + Blanks(3) + QStringLiteral("：m 　P4は常に実長"),
     QStringLiteral("P1　") + Blanks(5) + QStringLiteral("：t/m2") + Blanks(2) + QStringLiteral("P2 (≦3) ：本数") + Blanks(2) + QStringLiteral("P3") + Blanks(7) + QStringLiteral("：t") + Blanks(5) + QStringLiteral("P4～P7") + Blanks(3) + QStringLiteral("：m 　P4は常に実長")},
    }};
    return texts;
}

// Heading of each panel, in panel order; several headings cover both a type and that type plus 10.
const char* const kHeadings[] = {"タイプ１", "タイプ２", "タイプ３", "タイプ４，１４", "タイプ５，１５",
                                 "タイプ６，１６", "タイプ７，１７", "タイプ８", "タイプ９，１９", "タイプ１０，２０"};

// Panel geometry (twips).
constexpr double kPanelWidth = 1875;
constexpr double kPicture = 1455;
constexpr double kHeadingTop = 90;
constexpr double kPictureTop = 420;
// In twips: the legend starts 90 below the 1455-high picture, at 1965.
constexpr double kLegendTop = kPictureTop + kPicture + 90;
constexpr double kLegendHeight = 1650;

// ---- drawing helpers (a 100 x 100 drawing space) ----

const QColor kInk(0, 0, 128);      // axes, members, dimensions
const QColor kLoad(192, 0, 0);     // forces and moments

// The head is two edges of length head at 0.45 radians either side of the shaft, filled with the
// pen colour; the previous brush is then restored.
void Arrow(QPainter& p, QPointF from, QPointF to, double head = 4)
{
    p.drawLine(from, to);
    const double a = std::atan2(to.y() - from.y(), to.x() - from.x());
    QPolygonF tip;
    tip << to << to - QPointF(head * std::cos(a - 0.45), head * std::sin(a - 0.45))
        << to - QPointF(head * std::cos(a + 0.45), head * std::sin(a + 0.45));
    const QBrush old = p.brush();
    p.setBrush(p.pen().color());
    p.drawPolygon(tip);
    p.setBrush(old);
}

void Text(QPainter& p, QPointF at, const QString& t)
{
    // Centres the text in a 24 by 12 box around at, in drawing-space units.
    p.drawText(QRectF(at.x() - 12, at.y() - 6, 24, 12), Qt::AlignCenter, t);
}

QString ParameterName(int parameter) { return QStringLiteral("P%1").arg(parameter); }

void Member(QPainter& p, double y, double x0, double x1)
{
    p.save();
    p.setPen(QPen(kInk, 2.2));
    p.drawLine(QPointF(x0, y), QPointF(x1, y));
    p.restore();
}

QPointF Unit(QPointF v)
{
    // A zero vector is returned unchanged rather than divided by zero.
    const double n = std::hypot(v.x(), v.y());
    return n > 0 ? v / n : v;
}

// A dimension line through its stations, each step labelled under the line.
void DrawDimension(QPainter& p, const legend::Dimension& d)
{
    // Ticks reach 2.5 units either side of the line at both ends; a dimension with parameter 0
    // gets no label.
    p.drawLine(QPointF(d.from, d.y), QPointF(d.to, d.y));
    for (double x : {d.from, d.to}) p.drawLine(QPointF(x, d.y - 2.5), QPointF(x, d.y + 2.5));
    if (d.parameter > 0) Text(p, QPointF((d.from + d.to) / 2, d.y + 6), ParameterName(d.parameter));
}

// The top of a load's outline at x: the highest of the sloping or level
// edges that reach x.
double OutlineTop(const std::vector<legend::LoadCorner>& outline, double x, double fallback)
{
    // Page y grows downward, so the highest edge has the smallest y, and vertical edges (b.x <=
    // a.x) are skipped. Example: with outline (26,70), (50,32), (80,70), x = 38 gives 70 + (32 −
    // 70)·12/24 = 51.
    double top = fallback;
    for (size_t k = 0; k + 1 < outline.size(); ++k) {
        const legend::LoadCorner& a = outline[k];
        const legend::LoadCorner& b = outline[k + 1];
        if (b.x <= a.x || x < a.x || x > b.x) continue;
        top = std::min(top, a.top + (b.top - a.top) * (x - a.x) / (b.x - a.x));
    }
    return top;
}

void DrawLoad(QPainter& p, const legend::Panel& panel, const legend::DistributedLoad& load)
{
    // The outline is drawn as given. load.arrows intervals give arrows+1 stations from its first
    // to its last corner, and a station whose outline is within 4 units of the member, such as a
    // triangle's end, gets no arrow. A load that shows downward on the page points from the
    // outline to the member.
    QPolygonF outline;
    for (const legend::LoadCorner& c : load.outline) outline << QPointF(c.x, c.top);
    p.drawPolyline(outline);
    const double x0 = load.outline.front().x, x1 = load.outline.back().x;
    for (int i = 0; i <= load.arrows; ++i) {
        const double x = x0 + (x1 - x0) * i / load.arrows;
        const double top = OutlineTop(load.outline, x, panel.memberY);
        if (panel.memberY - top <= 4) continue;
        const QPointF onMember(x, panel.memberY - 1), onOutline(x, top);
        if (legend::OnPage(panel, load.direction).y() > 0) Arrow(p, onOutline, onMember, 3);
        else Arrow(p, onMember, onOutline, 3);
    }
}

void DrawAction(QPainter& p, const legend::Panel& panel, const legend::Action& a)
{
    p.save();
    // Moments use a thinner pen than forces, and a dashed action, such as a bar of panel 10, is
    // thinner still.
    QPen pen(kLoad, a.kind == legend::Kind::Moment ? 1.0 : 1.2);
    if (a.dashed) {
        pen.setWidthF(0.9);
        pen.setStyle(Qt::DashLine);
    }
    p.setPen(pen);
    if (a.kind == legend::Kind::Force) {
        const QPointF way = Unit(legend::OnPage(panel, a.direction));
        // The arrow ends on at and starts size units back along the projected direction.
        Arrow(p, a.at - a.size * way, a.at, a.dashed ? 3 : 4);
    } else {
        const legend::MomentShape m = legend::MomentOf(panel, a);
        p.drawPolyline(m.arc);
        p.setBrush(kLoad);
        p.setPen(QPen(kLoad, 0.6));
        p.drawPolygon(m.head);
    }
    p.restore();
    // A default, null label point means the action is drawn without a parameter name.
    if (!a.label.isNull()) {
        p.save();
        p.setPen(kLoad);
        Text(p, a.label, ParameterName(a.parameter));
        p.restore();
    }
}

// Decorations that are no force, moment or dimension: the axes of panel 1,
// the end moment curve of panel 2 and the floor of panel 10.
void DrawDecorations(QPainter& p, int number, const legend::Panel& panel)
{
    p.save();
    p.setPen(QPen(kInk, 0.8));
    switch (number) {
    case 1: {
        // This is the same point as kOrigin in the legend namespace, so the forces and moments
        // MakePanels places on the axes sit on these drawn axes.
        const QPointF o(24, 74);
        const char* names[] = {"X", "Y", "Z"};
        const double lengths[] = {70, 62, 68};
        const QPointF nameOffsets[] = {{3, -6}, {4, -4}, {7, 1}};
        for (int k = 0; k < 3; ++k) {
            legend::Vec3 axis{};
            axis[static_cast<size_t>(k)] = 1;
            const QPointF end = o + lengths[k] * legend::OnPage(panel, axis);
            Arrow(p, o, end);
            Text(p, end + nameOffsets[k], QString::fromLatin1(names[k]));
        }
        break;
    }
    case 2: {
        QPainterPath curve(QPointF(panel.memberLeft, 70));
        curve.cubicTo(QPointF(38, 92), QPointF(62, 92), QPointF(panel.memberRight, 70));
        p.drawPath(curve);
        break;
    }
    case 10: {
        p.setPen(QPen(kInk, 0.7));
        // The floor outline spans 10..90 with joints at 36 and 62, and a filled support triangle
        // sits under each of the four x positions.
        p.drawRect(QRectF(10, 26, 80, 44));
        p.drawLine(QPointF(36, 26), QPointF(36, 70));
        p.drawLine(QPointF(62, 26), QPointF(62, 70));
        p.setBrush(kInk);
        p.setPen(Qt::NoPen);
        for (double x : {10.0, 36.0, 62.0, 90.0}) {
            QPolygonF t;
            t << QPointF(x, 71) << QPointF(x - 3, 76) << QPointF(x + 3, 76);
            p.drawPolygon(t);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kInk, 0.6));
        p.drawLine(QPointF(4, 26), QPointF(4, 70));   // the depth P4
        break;
    }
    default: break;
    }
    p.restore();
}

// Width of a text in character cells of the fixed-pitch font: one for a
// half-width character, two for a full-width one.
int Cells(const QString& t)
{
    int n = 0;
    // Example: "P1：kN" counts 2 + 2 + 2 = 6 cells. Half-width katakana (U+FF61..U+FF9F) count one
    // cell each; every other non-ASCII character counts two.
    for (QChar c : t) n += c.unicode() < 0x80 || (c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F) ? 1 : 2;
    return n;
}

// Both the ASCII space and the ideographic space count as blanks.
bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QChar(0x3000); }

}  // namespace

namespace legend {

namespace {

// Member panels use x along the member, y across it and z towards the viewer; kDown is negative y.
constexpr Vec3 kAlong{1, 0, 0}, kAcross{0, 1, 0}, kTowardsViewer{0, 0, 1};
constexpr Vec3 kDown{0, -1, 0};

Action Force(int parameter, Acts acts, Vec3 direction, QPointF tip, double length, QPointF label, bool positiveAlong)
{
    // Collects an action's fields: tip is where the arrow ends, and length is how far back along
    // the direction it starts.
    Action a;
    a.parameter = parameter;
    a.acts = acts;
    a.direction = direction;
    a.at = tip;
    a.size = length;
    a.label = label;
    a.positiveAlong = positiveAlong;
    return a;
}

// A moment about `axis`, its arc of radius r starting at `startDeg` (0: on
// the picture axis after the axis's own; see MomentOf).
Action Moment(int parameter, Acts acts, Vec3 axis, QPointF centre, double r, double startDeg, QPointF label)
{
    // A moment reuses the force fields: direction holds its axis and size the arc radius.
    Action a = Force(parameter, acts, axis, centre, r, label, true);
    a.kind = Kind::Moment;
    a.startDeg = startDeg;
    return a;
}

// A member panel's moment, counterclockwise on the page.
Action PageMoment(int parameter, Acts acts, QPointF centre, double startDeg, QPointF label)
{
    return Moment(parameter, acts, kTowardsViewer, centre, 7, startDeg, label);
}

// A point load of a member load hangs down onto the member from `top` to
// `bottom`: a positive value acts upwards, against the arrow.
Action PointLoad(int parameter, double x, double top, double bottom, QPointF label)
{
    // The arrow tip is at bottom on the member, its length is bottom − top, and it points down the
    // page.
    return Force(parameter, Acts::Span, kDown, QPointF(x, bottom), bottom - top, label, false);
}

// The global axes of panel 1 start here.
constexpr QPointF kOrigin(24, 74);

// The point length units from the origin along an axis, as projected for panel 1.
QPointF OnAxis(const Panel& panel, Vec3 axis, double length) { return kOrigin + length * OnPage(panel, axis); }

std::array<Panel, 10> MakePanels()
{
    std::array<Panel, 10> panels;
    {   // nodal forces along X, Y, Z and moments about them
        Panel& p = panels[0];
        p.globalAxes = true;
        const Vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
        // Each force ends 60 units along its axis from the origin.
        p.actions = {
            Force(1, Acts::Node, X, OnAxis(p, X, 60), 16, QPointF(76, 81), true),
            Force(2, Acts::Node, Y, OnAxis(p, Y, 60), 13, QPointF(64, 57), true),
            Force(3, Acts::Node, Z, OnAxis(p, Z, 60), 16, QPointF(15, 22), true),
        };
        // Curled about their axes, each head in front of its axis.
        const Action moments[] = {
            Moment(4, Acts::Node, X, OnAxis(p, X, 26), 6.5, 270, QPointF(50, 89)),
            Moment(5, Acts::Node, Y, OnAxis(p, Y, 26), 6.5, 200, QPointF(31, 53)),
            Moment(6, Acts::Node, Z, OnAxis(p, Z, 30), 6.5, 0, QPointF(9, 44)),
        };
        p.actions.insert(p.actions.end(), std::begin(moments), std::end(moments));
    }
    {   // end forces in member axes: positive along x and across, moments counterclockwise
        Panel& p = panels[1];
        p.memberY = 48;
        p.memberLeft = 18;
        p.memberRight = 82;
        p.actions = {
            Force(1, Acts::IEnd, kAlong, QPointF(16, 48), 13, QPointF(5, 41), true),
            Force(2, Acts::IEnd, kAcross, QPointF(18, 26), 19, QPointF(10, 28), true),
            PageMoment(3, Acts::IEnd, QPointF(18, 48), 45, QPointF(9, 60)),
            Force(4, Acts::JEnd, kAlong, QPointF(97, 48), 13, QPointF(95, 41), true),
            Force(5, Acts::JEnd, kAcross, QPointF(82, 26), 19, QPointF(90, 28), true),
            PageMoment(6, Acts::JEnd, QPointF(82, 48), 225, QPointF(91, 60)),
        };
        // P7 has no action of its own: only its label is placed below the member, in ink rather
        // than the load colour.
        p.labels = {{QStringLiteral("P7"), QPointF(50, 92), false}};
    }
    {   // uniform load over the whole member
        Panel& p = panels[2];
        p.memberY = 72;
        p.load = DistributedLoad{{{10, 40, 1}, {90, 40, 1}}, 8, kDown, false};
        p.labels = {{QStringLiteral("P1"), QPointF(50, 32)}};
    }
    {   // triangle: one dimension line from the left end, to the start, the peak and the end
        Panel& p = panels[3];
        p.memberY = 70;
        p.load = DistributedLoad{{{26, 70, 0}, {50, 32, 1}, {80, 70, 0}}, 6, kDown, false};
        p.labels = {{QStringLiteral("P1"), QPointF(50, 24)}};
        p.dimensions = {{2, 10, 26, 80}, {3, 26, 50, 80}, {4, 50, 80, 80}};
    }
    {   // linearly varying load
        Panel& p = panels[4];
        p.memberY = 70;
        p.load = DistributedLoad{{{30, 70, 0}, {30, 50, 1}, {84, 30, 2}, {84, 70, 0}}, 6, kDown, false};
        p.labels = {{QStringLiteral("P1"), QPointF(24, 44)}, {QStringLiteral("P2"), QPointF(86, 22)}};
        p.dimensions = {{3, 10, 30, 84}, {4, 30, 84, 84}};
    }
    {   // rising, varying and falling load
        Panel& p = panels[5];
        p.memberY = 70;
        p.load = DistributedLoad{{{24, 70, 0}, {40, 44, 1}, {66, 32, 2}, {86, 70, 0}}, 8, kDown, false};
        p.labels = {{QStringLiteral("P1"), QPointF(38, 36)}, {QStringLiteral("P2"), QPointF(68, 24)}};
        p.dimensions = {{3, 10, 24, 80}, {4, 24, 40, 90}, {5, 40, 66, 90}, {6, 66, 86, 90}};
    }
    {   // three concentrated loads
        Panel& p = panels[6];
        p.memberY = 66;
        const double xs[] = {30, 52, 78};
        // Each point load hangs from y 30 down to 64, just above the member, and is labelled
        // P1..P3 above it.
        for (int i = 0; i < 3; ++i) p.actions.push_back(PointLoad(i + 1, xs[i], 30, 64, QPointF(xs[i], 22)));
        p.dimensions = {{4, 10, 30, 82}, {5, 30, 52, 82}, {6, 52, 78, 82}};
    }
    {   // equal loads at equal spacing, P2 of them
        Panel& p = panels[7];
        p.memberY = 66;
        // All three arrows are labelled P1.
        for (double x : {30.0, 50.0, 70.0}) p.actions.push_back(PointLoad(1, x, 30, 64, QPointF(x, 22)));
        p.dimensions = {{0, 10, 30, 82}, {0, 30, 50, 82}, {0, 50, 70, 82}, {0, 70, 90, 82}};
    }
    {   // three concentrated moments
        Panel& p = panels[8];
        p.memberY = 56;
        const double xs[] = {30, 52, 78};
        // The moments stand at the same x positions as panel 7's point loads and are labelled
        // P1..P3 above the member.
        for (int i = 0; i < 3; ++i) p.actions.push_back(PageMoment(i + 1, Acts::Span, QPointF(xs[i], 56), 45, QPointF(xs[i], 40)));
        p.dimensions = {{4, 10, 30, 80}, {5, 30, 52, 80}, {6, 52, 78, 80}};
    }
    {   // a floor over the member in panels, bars at the joints carrying P3
        Panel& p = panels[9];
        p.memberY = 70;
        // The dashed bars at x 49 and 76 carry no label of their own; the single P3 label stands
        // between them.
        for (double x : {49.0, 76.0}) {
            Action bar = PointLoad(3, x, 32, 66, QPointF());   // labelled once, below
            bar.dashed = true;
            p.actions.push_back(bar);
        }
        p.labels = {{QStringLiteral("P1"), QPointF(23, 38), false},
                    {QStringLiteral("P3"), QPointF(56, 30)},
                    {QStringLiteral("P4"), QPointF(5, 18), false}};
        p.dimensions = {{5, 10, 36, 86}, {6, 36, 62, 86}, {7, 62, 90, 86}};
    }
    return panels;
}

Vec3 Cross(const Vec3& u, const Vec3& v)
{
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

}  // namespace

const Panel& PanelOf(int panel)
{
    // Built once. Panel numbers run 1..10, and any other number throws from at().
    static const std::array<Panel, 10> panels = MakePanels();
    return panels.at(static_cast<size_t>(panel - 1));
}

QPointF OnPage(const Panel& panel, const Vec3& d)
{
    // Panel 1: Y recedes up and to the right. The member panels: the third
    // axis points at the viewer.
    if (panel.globalAxes) return QPointF(d[0] + 0.55 * d[1], -0.4 * d[1] - d[2]);
    return QPointF(d[0], -d[1]);
}

MomentShape MomentOf(const Panel& panel, const Action& moment)
{
    // A circle about the axis u from e1 towards e2 = u × e1 turns right-handed
    // about u; e1 is the picture axis after u's largest component.
    const Vec3& u = moment.direction;
    // Example: about z = (0,0,1), k = 2, e1 = (1,0,0) and e2 = z × e1 = (0,1,0). On a member panel
    // these show as (1,0) and (0,−1), so the arc starts right of the centre and turns upward,
    // counterclockwise on the page.
    size_t k = 0;
    for (size_t i = 1; i < 3; ++i)
        if (std::fabs(u[i]) > std::fabs(u[k])) k = i;
    Vec3 e1{};
    e1[(k + 1) % 3] = 1;
    const Vec3 e2 = Cross(u, e1);
    const QPointF p1 = OnPage(panel, e1), p2 = OnPage(panel, e2);
    const double r = moment.size;
    // The arc covers three quarters of a turn from startDeg, drawn in 36 steps.
    const double start = moment.startDeg * M_PI / 180.0, sweep = 1.5 * M_PI;
    MomentShape shape;
    constexpr int steps = 36;
    for (int i = 0; i <= steps; ++i) {
        const double phi = start + sweep * i / steps;
        shape.arc << moment.at + r * (std::cos(phi) * p1 + std::sin(phi) * p2);
    }
    // The head at the end of the arc, along its way there.
    const double end = start + sweep;
    const QPointF tip = shape.arc.back();
    // The arc's tangent at its end, the derivative of cos φ·p1 + sin φ·p2, sets the head's
    // direction; its two back corners sit 0.45·head to either side.
    const QPointF way = Unit(-std::sin(end) * p1 + std::cos(end) * p2);
    const QPointF side(-way.y(), way.x());
    const double head = 4;
    shape.head << tip << tip - head * way + 0.45 * head * side << tip - head * way - 0.45 * head * side;
    return shape;
}

}  // namespace legend

// Example with width 3: "A  B C" gives the items "A" and "B C". "B C" fits in 3 cells and stays
// whole, but it cannot join "A" because "A  B C" is 6 cells, so the lines are "A" and "B C".
QStringList WrapLegendText(const QString& text, int width)
{
    // Words with the blanks before them; a run of two cells or more of blanks
    // separates the items of the legend, a single blank the words of an item.
    struct Word {
        QString gap;
        QString text;
    };
    std::vector<Word> words;
    int i = 0;
    while (i < text.size()) {
        Word w;
        while (i < text.size() && IsBlank(text[i])) w.gap += text[i++];
        while (i < text.size() && !IsBlank(text[i])) w.text += text[i++];
        // Blanks at the end of the text form no word and are dropped.
        if (!w.text.isEmpty()) words.push_back(w);
    }
    // Units to place: whole items where they fit on a line, else their words.
    std::vector<Word> units;
    for (size_t k = 0; k < words.size();) {
        size_t end = k + 1;
        while (end < words.size() && Cells(words[end].gap) < 2) ++end;
        Word item{words[k].gap, words[k].text};
        for (size_t m = k + 1; m < end; ++m) item.text += words[m].gap + words[m].text;
        // An item wider than the line is split into its words; a single word wider than the line
        // still takes a line of its own, unbroken.
        if (Cells(item.text) <= width) units.push_back(item);
        else units.insert(units.end(), words.begin() + static_cast<std::ptrdiff_t>(k), words.begin() + static_cast<std::ptrdiff_t>(end));
        k = end;
    }
    QStringList lines;
    QString line;
    for (const Word& u : units) {
        // A unit that starts a line loses the blanks before it.
        if (line.isEmpty()) line = u.text;
        else if (Cells(line + u.gap + u.text) <= width) line += u.gap + u.text;
        else {
            lines << line;
            line = u.text;
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines;
}

LegendLabel::LegendLabel(QWidget* parent) : QLabel(parent) {}

void LegendLabel::paintEvent(QPaintEvent*)
{
    // The lines come from WrapLegendText rather than QLabel's own wrapping. They are drawn one
    // line spacing apart, starting one ascent below the top.
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics fm(font());
    int y = fm.ascent();
    for (const QString& l : WrapLegendText(text(), kLegendCells)) {
        p.drawText(0, y, l);
        y += fm.lineSpacing();
    }
}

LoadTypePicture::LoadTypePicture(int panel, QWidget* parent) : QWidget(parent), panel_(panel)
{
    // Named Picture001 to Picture010 after the panel number.
    setObjectName(QStringLiteral("Picture%1").arg(panel, 3, 10, QLatin1Char('0')));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void LoadTypePicture::paintEvent(QPaintEvent*)
{
    // A picture narrower than 20 pixels draws nothing.
    if (width() < 20) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the widget onto the 100 by 100 drawing space that all panel coordinates use.
    p.scale(width() / 100.0, height() / 100.0);
    QFont f = p.font();
    f.setPixelSize(8);
    p.setFont(f);

    const legend::Panel& panel = legend::PanelOf(panel_);
    // Drawing order: decorations and the member first, then the load, the actions and the
    // dimensions, and labels last so they lie on top.
    DrawDecorations(p, panel_, panel);
    if (!panel.globalAxes) Member(p, panel.memberY, panel.memberLeft, panel.memberRight);
    if (panel.load) {
        p.setPen(QPen(kLoad, 0.9));
        DrawLoad(p, panel, *panel.load);
    }
    for (const legend::Action& a : panel.actions) DrawAction(p, panel, a);
    p.setPen(QPen(kInk, 0.6));
    for (const legend::Dimension& d : panel.dimensions) DrawDimension(p, d);
    for (const legend::Label& l : panel.labels) {
        p.setPen(l.ofLoad ? kLoad : kInk);
        Text(p, l.at, l.text);
    }
}

QString frm荷重形状図::LegendText(int panel, bool si)
{
    // panel runs 1..10; si picks the SI text, otherwise the gravitational one.
    const LegendPair& t = LegendTexts().at(static_cast<size_t>(panel - 1));
    return si ? t.si : t.gravitational;
}

frm荷重形状図::frm荷重形状図() : forms::Form(QStringLiteral("frm荷重形状図"))
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    CloseWithEscape(this);
    VSViewPort1 = new QScrollArea(this);
    VSViewPort1->setObjectName(QStringLiteral("VSViewPort1"));
    VSViewPort1->setWidgetResizable(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(true);

    QFont legendFont;
    legendFont.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("Noto Sans Mono CJK JP"),
                            QStringLiteral("IPAGothic"), QStringLiteral("monospace")});
    legendFont.setStyleHint(QFont::TypeWriter);
    legendFont.setPointSize(9);

    for (int i = 1; i <= 10; ++i) {
        // The panel of types 9 and 19 is folded to a sliver at the place of
        // the last panel, so nine panels show.
        const bool folded = i == 9;
        // Panels 1 to 8 take slots 0 to 7. Panel 9 is folded to 15 twips in slot 8, and panel 10
        // takes slot 8 in full, which is why the folded widgets are lowered beneath it.
        const int slot = i == 10 ? 8 : (folded ? 8 : i - 1);
        const double left = 120 + slot * kPanelWidth;
        const double width = folded ? 15 : kPicture;
        auto* heading = new QLabel(QString::fromUtf8(kHeadings[i - 1]), content);
        heading->setAlignment(Qt::AlignCenter);
        forms::PlaceTw(heading, left, kHeadingTop, folded ? 15 : kPanelWidth - 120, 270);
        auto* picture = new LoadTypePicture(i, content);
        forms::PlaceTw(picture, left + (folded ? 0 : (kPanelWidth - 120 - kPicture) / 2), kPictureTop, width, folded ? 15 : kPicture);
        Pictures[static_cast<size_t>(i - 1)] = picture;
        auto* legend = new LegendLabel(content);
        legend->setObjectName(QStringLiteral("lbl_%1").arg(i, 2, 10, QLatin1Char('0')));
        legend->setFont(legendFont);
        // Each item of the legend text starts a line of its own, at the same
        // places in either unit system.
        const double lineWidth = forms::Tw(QFontMetrics(legendFont).horizontalAdvance(QString(kLegendCells, QLatin1Char('0'))) + 4);
        legend->setTextFormat(Qt::PlainText);
        legend->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        forms::PlaceTw(legend, left, kLegendTop, folded ? 15 : std::min(kPanelWidth - 60, lineWidth), kLegendHeight);
        Legends[static_cast<size_t>(i - 1)] = legend;
        if (folded) {
            // Folded to its design width: no growing to fit the text.
            for (QWidget* w : {static_cast<QWidget*>(heading), static_cast<QWidget*>(legend)})
                w->setGeometry(w->x(), w->y(), forms::Px(15), w->height());
            heading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            heading->lower();
            picture->lower();
            legend->lower();
        }
    }
    // The content holds nine slots and the view shows five, so the rest are reached by scrolling
    // sideways.
    const double contentWidth = 120 + 9 * kPanelWidth;
    const double contentHeight = kLegendTop + kLegendHeight + 90;
    forms::PlaceTw(content, 0, 0, contentWidth, contentHeight);
    VSViewPort1->setWidget(content);

    const double viewWidth = 5 * kPanelWidth + 240;
    const double viewHeight = contentHeight + 330;   // room for the scroll bar
    forms::PlaceTw(VSViewPort1, 0, 0, viewWidth, viewHeight);
    auto* note1 = new QLabel(QStringLiteral("TYP 1，2 ： 矢印方向の荷重はプラスの入力値"), this);
    auto* note2 = new QLabel(QStringLiteral("TYP 3，4，5，13，14，15： 矢印方向の荷重はマイナスの入力値"), this);
    forms::PlaceTw(note1, 240, viewHeight + 90, viewWidth - 240, 270);
    forms::PlaceTw(note2, 240, viewHeight + 390, viewWidth - 240, 270);
    // The two notes on the sign of arrowed loads sit below the view, and the client area includes
    // their height.
    SetClientSizeTw(viewWidth, viewHeight + 780);
}

void frm荷重形状図::Form_Load()
{
    SetWindowCaption(ScreenLoadTypeFigure, this);
    int width = 0;
    int height = 0;
    CenterOnInputForm(this, width, height);
    ReadUnitFlag(Program().UnitIsSI);
    // Each legend gets the SI or gravitational text according to the unit flag just read.
    for (int i = 1; i <= 10; ++i) Legends[static_cast<size_t>(i - 1)]->setText(LegendText(i, Program().UnitIsSI));
}
