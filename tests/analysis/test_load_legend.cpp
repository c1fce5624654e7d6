// The load type legend beside the analysis: a positive value of each force or
// moment the legend draws acts the way its arrow says, where it is drawn, and
// each dimension puts the load where the legend measures it.
#include "AnalysisTestModel.h"

#include "loads/LoadTypeLegend.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <cmath>

using namespace antest;
using legend::Vec3;

namespace {

const QString kY = QStringLiteral("y 部材系"), kZ = QStringLiteral("z 部材系");

Vec3 Times(double k, const Vec3& v) { return {k * v[0], k * v[1], k * v[2]}; }
Vec3 Plus(const Vec3& u, const Vec3& v) { return {u[0] + v[0], u[1] + v[1], u[2] + v[2]}; }

// The global directions of a picture's axes (a, b, c): panel 1 draws the
// global axes; the member panels a member along global X, b its axis across
// that the direction text names (y or z, here global Y or Z), c = a × b.
struct PictureAxes {
    Vec3 a, b, c;
    Vec3 Global(const Vec3& d) const { return Plus(Plus(Times(d[0], a), Times(d[1], b)), Times(d[2], c)); }
};
const PictureAxes kGlobal{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
PictureAxes MemberAxes(const QString& direction)
{
    return direction == kY ? PictureAxes{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} : PictureAxes{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
}

// The free end of a cantilever of length L along X gives way along each
// global axis by these closed forms alone (cm per kN, rad per kN·cm):
// translations L/EA, L³/3EIzz, L³/3EIyy; rotations L/GJ, L/EIyy, L/EIzz.
constexpr double kL = 400;   // cm
const Vec3 kGives{kL / (kE * kA), std::pow(kL, 3) / (3 * kE * kIzz), std::pow(kL, 3) / (3 * kE * kIyy)};
const Vec3 kTurns{kL / (kG * kJ), kL / (kE * kIyy), kL / (kE * kIzz)};

// A force or moment of `value` at the free end `node` moves that end the
// way the legend's arrow says, and only so.
void ExpectFreeEndMoves(int node, const legend::Action& a, const PictureAxes& axes, double value)
{
    const bool moment = a.kind == legend::Kind::Moment;
    const Vec3 way = axes.Global(a.direction);
    const double acting = (a.positiveAlong ? 1 : -1) * value * (moment ? 100 : 1);   // kN·m to kN·cm
    for (int k = 0; k < 3; ++k) {
        const double expected = acting * way[static_cast<size_t>(k)] * (moment ? kTurns : kGives)[static_cast<size_t>(k)];
        EXPECT_NEAR(Disp(node, (moment ? 4 : 1) + k), expected, 1e-9 + 1e-6 * std::fabs(expected)) << "global axis " << k;
    }
}

// Nodal loads on the free end of a cantilever along X.
void CheckNodalLoads(const legend::Panel& panel)
{
    for (const legend::Action& a : panel.actions) {
        SCOPED_TRACE(QStringLiteral("P%1").arg(a.parameter).toStdString());
        ASSERT_EQ(a.acts, legend::Acts::Node);
        Model m;
        m.AddNode(1, 0, 0, 0).restraint = kFix;
        m.AddNode(2, 4, 0, 0);
        m.AddMember(1, 1, 2);
        std::array<double, 6> load{};
        load[static_cast<size_t>(a.parameter - 1)] = 10;
        m.NodalLoad(2, 1, load[0], load[1], load[2], load[3], load[4], load[5]);
        m.Solve();
        ExpectFreeEndMoves(2, a, kGlobal, 10);
    }
}

// End loads of a member along X, on whichever end the legend draws them; the
// other end is fixed.
void CheckEndLoads(const legend::Panel& panel)
{
    for (const QString& direction : {kY, kZ})
        for (const legend::Action& a : panel.actions) {
            SCOPED_TRACE((direction + QStringLiteral(" P%1").arg(a.parameter)).toStdString());
            ASSERT_TRUE(a.acts == legend::Acts::IEnd || a.acts == legend::Acts::JEnd);
            const int loaded = a.acts == legend::Acts::IEnd ? 1 : 2;
            Model m;
            m.AddNode(1, 0, 0, 0);
            m.AddNode(2, 4, 0, 0);
            m.nodes[static_cast<size_t>(2 - loaded)].restraint = kFix;
            m.AddMember(1, 1, 2);
            std::array<double, 8> P{};
            P[static_cast<size_t>(a.parameter)] = 10;
            m.MemberLoad({1}, 1, 2, direction, P);
            m.Solve();
            ExpectFreeEndMoves(loaded, a, MemberAxes(direction), 10);
        }
}

// A member load on a simply supported span along X: its parameters as the
// legend measures them, the load it then draws, and the reactions that load
// gives by statics alone.
void CheckMemberLoad(const legend::Panel& panel, int type)
{
    constexpr double L = 5;   // m
    const bool fractions = type >= 14;   // distances as parts of the member's length
    const double intensities[] = {0, 2, 3, 5};
    auto length = [](int parameter) {   // of a distance P2..P7, m
        const double lengths[] = {0.6, 1.1, 0.9, 1.3};
        return lengths[(parameter - 2) % 4];
    };
    std::array<double, 8> P{};
    for (const legend::Action& a : panel.actions) P[static_cast<size_t>(a.parameter)] = intensities[a.parameter];
    if (panel.load)
        for (const legend::LoadCorner& c : panel.load->outline)
            if (c.parameter > 0) P[static_cast<size_t>(c.parameter)] = intensities[c.parameter];
    // The places the legend measures: the member's ends, and the end of each
    // dimension after its start; an unlabelled step is an equal part of the
    // member, P2 of whose loads the picture draws (type 8).
    auto station = [&](double x, auto&& self) -> double {
        if (x == panel.memberLeft) return 0;
        if (x == panel.memberRight) return L;
        for (const legend::Dimension& d : panel.dimensions) {
            if (d.to != x) continue;
            if (d.parameter == 0) return (x - panel.memberLeft) / (panel.memberRight - panel.memberLeft) * L;
            return self(d.from, self) + length(d.parameter);
        }
        ADD_FAILURE() << "nothing measures the place at x = " << x << " of the picture";
        return 0;
    };
    for (const legend::Dimension& d : panel.dimensions)
        if (d.parameter > 0) P[static_cast<size_t>(d.parameter)] = length(d.parameter) / (fractions ? L : 1);
    if (type == 8) P[2] = static_cast<double>(panel.actions.size());

    // The load along the member axis b: its total and its moment about the i end.
    double total = 0, moment = 0;
    for (const legend::Action& a : panel.actions) {
        EXPECT_EQ(a.acts, legend::Acts::Span);
        EXPECT_EQ(a.direction[0], 0.0) << "a point load across the member";
        const double w = (a.positiveAlong ? 1 : -1) * a.direction[1] * P[static_cast<size_t>(a.parameter)];
        total += w;
        moment += w * station(a.at.x(), station);
    }
    if (panel.load) {
        const legend::DistributedLoad& load = *panel.load;
        EXPECT_EQ(load.direction[0], 0.0) << "a load across the member";
        const double sign = (load.positiveAlong ? 1 : -1) * load.direction[1];
        for (size_t k = 0; k + 1 < load.outline.size(); ++k) {
            const legend::LoadCorner &c0 = load.outline[k], &c1 = load.outline[k + 1];
            const double x0 = station(c0.x, station), x1 = station(c1.x, station);
            const double q0 = c0.parameter ? sign * P[static_cast<size_t>(c0.parameter)] : 0;
            const double q1 = c1.parameter ? sign * P[static_cast<size_t>(c1.parameter)] : 0;
            total += (q0 + q1) / 2 * (x1 - x0);
            moment += (x1 - x0) / 6 * (q0 * (2 * x0 + x1) + q1 * (x0 + 2 * x1));
        }
    }
    ASSERT_NE(total, 0.0);

    for (const QString& direction : {kY, kZ}) {
        SCOPED_TRACE(direction.toStdString());
        Model m;
        m.AddNode(1, 0, 0, 0).restraint = {1, 1, 1, 1, 0, 0};
        m.AddNode(2, L, 0, 0).restraint = {0, 1, 1, 0, 0, 0};
        m.AddMember(1, 1, 2);
        m.MemberLoad({1}, 1, type, direction, P);
        m.Solve();
        const int across = direction == kY ? 2 : 3;
        const double Ri = React(1, across), Rj = React(2, across);
        EXPECT_NEAR(Ri + Rj, -total, 1e-6 * std::fabs(total));
        EXPECT_NEAR(Rj * L, -moment, 1e-6 * std::fabs(total) * L);
    }
}

}  // namespace

TEST(LoadLegend, EveryForceMomentAndDimensionActsAsTheAnalysisComputes)
{
    const struct {
        int panel;
        std::vector<int> types;
    } panels[] = {
        {1, {1}}, {2, {2}}, {3, {3}}, {4, {4, 14}}, {5, {5, 15}}, {6, {6, 16}}, {7, {7, 17}}, {8, {8}},
        // Types 9 and 19 place nothing; the floor of types 10 and 20 is cut
        // by the analysis into pieces that the picture does not draw.
    };
    for (const auto& c : panels) {
        const legend::Panel& panel = legend::PanelOf(c.panel);
        for (int type : c.types) {
            SCOPED_TRACE(QStringLiteral("panel %1, type %2").arg(c.panel).arg(type).toStdString());
            if (type == 1) CheckNodalLoads(panel);
            else if (type == 2) CheckEndLoads(panel);
            else CheckMemberLoad(panel, type);
        }
    }
    // The notes under the pictures: a load along the arrow is a positive
    // value for types 1 and 2, a negative one for types 3, 4, 5, 13, 14, 15.
    for (int p = 1; p <= 5; ++p) {
        const legend::Panel& panel = legend::PanelOf(p);
        for (const legend::Action& a : panel.actions) EXPECT_EQ(a.positiveAlong, p <= 2) << "panel " << p;
        if (panel.load) {
            EXPECT_EQ(panel.load->positiveAlong, p <= 2) << "panel " << p;
        }
    }
}

TEST(LoadLegend, TheFloorsUnitsAreThoseTheAnalysisTakes)
{
    // The legend gives P1 per square metre, P3 as a force and P4 to P7 in
    // metres, in either unit system.
    for (const bool si : {true, false}) {
        const QString force = si ? QStringLiteral("kN") : QStringLiteral("t");
        const QString text = frm荷重形状図::LegendText(10, si);
        auto unitOf = [&text](const QString& parameter) {
            const QRegularExpressionMatch m = QRegularExpression(parameter + QStringLiteral("[ 　]*：(\\S+)")).match(text);
            return m.hasMatch() ? m.captured(1) : QString();
        };
        EXPECT_EQ(unitOf(QStringLiteral("P1")), force + QStringLiteral("/m2")) << text.toStdString();
        EXPECT_EQ(unitOf(QStringLiteral("P3")), force) << text.toStdString();
        EXPECT_EQ(unitOf(QStringLiteral("P4～P7")), QStringLiteral("m")) << text.toStdString();
    }
    // And so the analysis takes them: a simple span of 6 m with a division
    // at mid-span carries P1 times the area of its strip, 6·X less the two
    // corners X²/2 at its ends (m²), and P3 once.
    for (const double X : {0.5, 1.5}) {
        Model m;
        m.AddNode(1, 0, 0, 0).restraint = {1, 1, 1, 1, 0, 0};
        m.AddNode(2, 6, 0, 0).restraint = {0, 1, 1, 0, 0, 0};
        m.AddMember(1, 1, 2);
        m.MemberLoad({1}, 1, 10, kY, {0, -4, 1, -3, X, 3});
        m.Solve();
        EXPECT_NEAR(React(1, 2) + React(2, 2), 4 * (6 * X - X * X) + 3, 1e-9) << "X = " << X;
    }
}
