// Closed-form checks of the whole engine (units as stored: kN, kN·cm, cm, rad).
#include "AnalysisTestModel.h"

#include "analysis/AnalysisState.h"
#include "analysis/SolveFrame.h"
#include "common/TestEnv.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace antest;

namespace {

const QString kY = QStringLiteral("y 部材系"), kZ = QStringLiteral("z 部材系");
const QString kGX = QStringLiteral("X 絶対系"), kGY = QStringLiteral("Y 絶対系"), kGZ = QStringLiteral("Z 絶対系");

void ExpectRel(double actual, double expected, double rel = 1e-6, const char* what = "")
{
    const double tol = std::max(std::fabs(expected) * rel, 1e-9);
    EXPECT_NEAR(actual, expected, tol) << what;
}

Model Cantilever(double dx, double dy, double dz)
{
    Model m;
    m.AddNode(1, 0, 0, 0).restraint = kFix;
    m.AddNode(2, dx, dy, dz);
    m.AddMember(1, 1, 2);
    return m;
}

}  // namespace

TEST(ClosedForm, CantileverAlongX)
{
    struct Case {
        std::array<double, 6> load;
        int comp;
        double disp;
    };
    // Tip loads and the displacement they give at the tip.
    const Case cases[] = {
        {{0, -10, 0, 0, 0, 0}, 2, -0.533333333},
        {{0, 0, -10, 0, 0, 0}, 3, -1.066666667},
        {{0, 0, 0, 5, 0, 0}, 4, 0.005},
        {{10, 0, 0, 0, 0, 0}, 1, 0.002},
    };
    for (const Case& c : cases) {
        Model m = Cantilever(4, 0, 0);
        m.NodalLoad(2, 1, c.load[0], c.load[1], c.load[2], c.load[3], c.load[4], c.load[5]);
        m.Solve();
        ExpectRel(Disp(2, c.comp), c.disp, 1e-6);
        for (int d = 1; d <= 6; ++d) EXPECT_EQ(Disp(1, d), 0.0);
    }
    {
        Model m = Cantilever(4, 0, 0);
        m.NodalLoad(2, 1, 0, -10, 0);
        m.Solve();
        ExpectRel(Disp(2, 6), -0.002);
        ExpectRel(Force(1, 2), 10);
        ExpectRel(Force(1, 6), 4000);
        ExpectRel(React(1, 2), 10);
        ExpectRel(React(1, 6), 4000);
        EXPECT_EQ(React(2, 2), 0.0);
    }
    {
        Model m = Cantilever(4, 0, 0);
        m.NodalLoad(2, 1, 0, 0, -10);
        m.Solve();
        ExpectRel(Disp(2, 5), 0.004);
        ExpectRel(Force(1, 5), -4000);
    }
    {
        Model m = Cantilever(4, 0, 0);
        m.NodalLoad(2, 1, 10, 0, 0);
        m.Solve();
        ExpectRel(Force(1, 1), -10);   // tension: the node pulls the i end backwards
        ExpectRel(Force(1, 7), 10);
    }
}

TEST(ClosedForm, VerticalCantileverUsesIyyForXAndIzzForY)
{
    Model m = Cantilever(0, 0, 4);
    m.cases = 2;
    m.NodalLoad(2, 1, 10, 0, 0);
    m.NodalLoad(2, 2, 0, 10, 0);
    m.Solve();
    ExpectRel(Disp(2, 1, 1), 1.066666667);
    ExpectRel(Disp(2, 2, 2), 0.533333333);
}

TEST(ClosedForm, FixedBeamUniformLoadInEachDirection)
{
    for (const QString& dir : {kY, kZ, kGZ}) {
        Model m;
        m.AddNode(1, 0, 0, 0).restraint = kFix;
        m.AddNode(2, 6, 0, 0).restraint = kFix;
        m.AddMember(1, 1, 2);
        m.MemberLoad({1}, 1, 3, dir, {0, -10});
        m.Solve();
        const bool planeY = dir == kY;
        const int Q = planeY ? 2 : 3, M = planeY ? 6 : 5, jQ = Q + 6, jM = M + 6, cM = planeY ? 14 : 13;
        const double s = planeY ? 1 : -1;   // moments about y are mirrored
        ExpectRel(Equiv(1, Q), -30);
        ExpectRel(Equiv(1, M), -3000 * s);
        ExpectRel(Equiv(1, jQ), -30);
        ExpectRel(Equiv(1, jM), 3000 * s);
        ExpectRel(Equiv(1, cM), -4500);
        ExpectRel(Force(1, Q), 30);
        ExpectRel(Force(1, M), 3000 * s);
        ExpectRel(Force(1, jQ), 30);
        ExpectRel(Force(1, jM), -3000 * s);
        ExpectRel(Force(1, cM), -1500);
        // the other plane is untouched
        EXPECT_EQ(Force(1, planeY ? 3 : 2), 0.0);
        EXPECT_EQ(Force(1, planeY ? 13 : 14), 0.0);
        ExpectRel(React(1, planeY ? 2 : 3), 30);
    }
}

TEST(ClosedForm, BeamPinnedAtJByMemberEnd)
{
    Model m;
    m.AddNode(1, 0, 0, 0).restraint = kFix;
    m.AddNode(2, 6, 0, 0).restraint = kFix;
    m.AddMember(1, 1, 2).endJ[5] = 0;   // zMWR pin
    m.MemberLoad({1}, 1, 3, kY, {0, -10});
    m.Solve();
    ExpectRel(Force(1, 2), 37.5);
    ExpectRel(Force(1, 6), 4500);
    ExpectRel(Force(1, 8), 22.5);
    EXPECT_NEAR(Force(1, 12), 0, 1e-9);
    ExpectRel(Force(1, 14), -2250);
}

TEST(ClosedForm, PortalWithRigidBeamAreaKeepsPrecision)
{
    Model m;
    m.AddNode(1, 0, 0, 0).restraint = kFix;
    m.AddNode(2, 0, 0, 4);
    m.AddNode(3, 6, 0, 4);
    m.AddNode(4, 6, 0, 0).restraint = kFix;
    for (int k = 1; k <= 3; ++k) {
        Member& mem = m.AddMember(k, k, k + 1);
        mem.A = 1e6;
    }
    m.NodalLoad(2, 1, 10, 0, 0);
    m.Solve();
    // Every member bends about its local y here (Iyy); slope-deflection gives
    // the sway and the moments below.
    ExpectRel(Disp(2, 1), 0.213333333, 1e-5);
    ExpectRel(std::fabs(React(1, 5)), 1200, 1e-5);
    ExpectRel(std::fabs(React(4, 5)), 1200, 1e-5);
    ExpectRel(std::fabs(Force(1, 5)), 1200, 1e-5);
    ExpectRel(std::fabs(Force(1, 11)), 800, 1e-5);
    ExpectRel(std::fabs(Force(2, 5)), 800, 1e-5);
    ExpectRel(React(1, 1) + React(4, 1), -10, 1e-9);
}

TEST(ClosedForm, LShapedGrid)
{
    Model m;
    m.AddNode(1, 0, 0, 0).restraint = kFix;
    m.AddNode(2, 4, 0, 0);
    m.AddNode(3, 4, 3, 0);
    m.AddMember(1, 1, 2);
    m.AddMember(2, 2, 3);
    m.NodalLoad(3, 1, 0, 0, -10);
    m.Solve();
    const double a = 400, b = 300;
    const double expected = -10 * (a * a * a / (3 * kE * kIyy) + b * b * b / (3 * kE * kIyy) + b * b * a / (kG * kJ));
    ExpectRel(Disp(3, 3), expected, 1e-7);
    ExpectRel(expected, -10.516667, 1e-6);
}

TEST(ClosedForm, TorsionRelease)
{
    for (bool released : {false, true}) {
        Model m;
        m.AddNode(1, 0, 0, 0).restraint = kFix;
        m.AddNode(2, 4, 0, 0);
        m.AddNode(3, 8, 0, 0).restraint = kFix;
        m.AddMember(1, 1, 2);
        Member& second = m.AddMember(2, 2, 3);
        if (released) second.endI[3] = 0;
        m.NodalLoad(2, 1, 0, 0, 0, 10);
        m.Solve();
        ExpectRel(Disp(2, 4), released ? 0.01 : 0.005);
        if (released) {
            EXPECT_EQ(Force(2, 4), 0.0);
        }
    }
}

TEST(ClosedForm, SupportAndMemberEndSprings)
{
    {
        Model m = Cantilever(4, 0, 0);
        m.nodes[0].restraint[5] = 5000;   // kN·m/rad about Z
        m.NodalLoad(2, 1, 0, -10, 0);
        m.Solve();
        ExpectRel(Disp(2, 2), -3.733333333);
        ExpectRel(React(1, 6), -500000 * Disp(1, 6), 1e-9);   // −k·θ, k in kN·cm
    }
    {
        Model m = Cantilever(4, 0, 0);
        m.members[0].endI[5] = 5000;
        m.NodalLoad(2, 1, 0, -10, 0);
        m.Solve();
        ExpectRel(Disp(2, 2), -3.733333333);
    }
    {
        // Springs 6EI/L at both ends: end moments wL²/16 (not wL²/12).
        Model m;
        m.AddNode(1, 0, 0, 0).restraint = kFix;
        m.AddNode(2, 6, 0, 0).restraint = kFix;
        Member& mem = m.AddMember(1, 1, 2);
        mem.endI[5] = mem.endJ[5] = 40000;
        m.MemberLoad({1}, 1, 3, kY, {0, -10});
        m.Solve();
        ExpectRel(Equiv(1, 6), -2250);
        ExpectRel(Equiv(1, 12), 2250);
        ExpectRel(Force(1, 6), 2250);
        ExpectRel(Force(1, 12), -2250);
        ExpectRel(Force(1, 14), -4500 + 2250);
    }
}

TEST(ClosedForm, GlobalPointLoadOnInclinedMemberSplitsAxialShareAsASpan)
{
    // 45° member in X-Z, fixed at both ends; 10 kN downward at L/4.
    Model m;
    m.AddNode(1, 0, 0, 0).restraint = kFix;
    m.AddNode(2, 4, 0, 4).restraint = kFix;
    m.AddMember(1, 1, 2);
    m.MemberLoad({1}, 1, 17, kGZ, {0, -10, 0, 0, 0.25, 0, 0});
    m.Solve();
    EXPECT_NEAR(React(1, 3), 7.97, 0.005);
    EXPECT_NEAR(React(2, 3), 2.03, 0.005);
    ExpectRel(React(1, 3) + React(2, 3), 10, 1e-9);
}

TEST(ClosedForm, GlobalUniformLoadOnInclinedMember)
{
    Model m;
    m.AddNode(1, 0, 0, 0).restraint = kFix;
    m.AddNode(2, 4, 0, 4).restraint = kFix;
    m.AddMember(1, 1, 2);
    m.MemberLoad({1}, 1, 3, kGZ, {0, -2});
    m.Solve();
    const double L = std::sqrt(32.0), c = std::sqrt(0.5);
    ExpectRel(Equiv(1, 1), -2 * c * L / 2);
    ExpectRel(Equiv(1, 7), -2 * c * L / 2);
    EXPECT_EQ(Equiv(1, 2), 0.0);
    ExpectRel(React(1, 3) + React(2, 3), 2 * L, 1e-9);
}

TEST(ClosedForm, ProjectedLengthRefusal)
{
    testenv::ResetScript();
    Model m;
    m.AddNode(1, 0, 0, 0).restraint = kFix;
    m.AddNode(2, 0, 0, 4);
    m.AddMember(12, 1, 2);
    m.MemberLoad({12}, 1, 3, kGZ, {0, -1});
    m.shapes.back().no = 5;
    m.placements.back().shape = 5;
    EXPECT_TRUE(ShowsFailure([&] { m.Solve(); }));
    ASSERT_EQ(testenv::Script().messages.size(), 1);
    EXPECT_EQ(testenv::Script().messages[0],
              QStringLiteral("message=exclamation|ERROR：部材番号=12はX-Y平面への投影長さが 0 のため、絶対系Ｚ方向荷重(形状番号5)の設定は無効です。"));
}

TEST(ClosedForm, PinnedEndWithASpringAtTheOther)
{
    // A 6 m beam pinned about z at i, on a rotational spring at j, under a
    // uniform load: the free rotation at i takes no moment and no load.
    const double w = -13.04, k = 21932.8;   // kN/m, kN·m/rad
    Model m;
    m.AddNode(1, 0, 0, 0).restraint = {1, 1, 1, 0, 0, 0};
    m.AddNode(2, 6, 0, 0).restraint = kFix;
    Member& mem = m.AddMember(1, 1, 2);
    mem.endI[5] = 0;
    mem.endJ[5] = k;
    m.MemberLoad({1}, 1, 3, kY, {0, w});
    m.Solve();
    const double L = 600, EI = kE * kIzz, q = w / 100;   // cm, kN·cm², kN/cm
    // Rotation of the simple span at j against the spring and the span's own
    // end stiffness 3EI/L.
    const double jM = (q * L * L * L / (24 * EI)) / (1 / (100 * k) + L / (3 * EI));
    EXPECT_NEAR(jM, -3069.24, 0.005);
    ExpectRel(Force(1, 12), jM, 1e-9);
    EXPECT_EQ(Force(1, 6), 0.0);
    ExpectRel(Force(1, 2), -q * L / 2 + jM / L, 1e-9);
    ExpectRel(Force(1, 8), -q * L / 2 - jM / L, 1e-9);
    EXPECT_NEAR(Force(1, 2), 34.005, 5e-4);
    EXPECT_NEAR(Force(1, 8), 44.235, 5e-4);
    EXPECT_EQ(Disp(1, 6), 0.0);
    EXPECT_EQ(Equiv(1, 6), 0.0);
}

TEST(ClosedForm, MidSpanMomentOfALoadWhoseSimpleSpanMomentIsZero)
{
    // A propped cantilever under a linear load from +10 to −10 kN/m along
    // member y: the simple span has no moment at mid-span, the member has.
    Model m;
    m.AddNode(1, 0, 0, 0).restraint = kFix;
    m.AddNode(2, 6, 0, 0).restraint = {1, 1, 1, 1, 1, 0};
    m.AddMember(1, 1, 2);
    m.MemberLoad({1}, 1, 5, kY, {0, 10, -10, 0, 6});
    m.Solve();
    EXPECT_EQ(Equiv(1, 14), 0.0);
    // Fixed at i, pinned at j: iMz = −(Mi − Mj/2) of the fixed-end moments
    // Mi = Mj = 6 kN·m; then statics of the half from i to mid-span.
    ExpectRel(Force(1, 6), -300, 1e-9);
    EXPECT_NEAR(Force(1, 12), 0, 1e-9);
    const double L = 6, iQy = Force(1, 2);
    ExpectRel(iQy, -10.5, 1e-9);
    // ∫₀^{L/2} (x − L/2)(10 − 20x/L) dx = −30 kN·m
    const double midSpan = Force(1, 6) - 100 * (L / 2) * iQy + 100 * -30;
    ExpectRel(midSpan, -150, 1e-9);
    ExpectRel(Force(1, 14), midSpan, 1e-9);
    EXPECT_EQ(Force(1, 13), 0.0);   // nothing in plane z
}

TEST(ClosedForm, FloorLoadIsAPressureOnItsStrip)
{
    // A 6 m beam along X under a floor load along −y: the pressure |P1| on a
    // strip of depth X = P4 (m) beside it. Each segment between divisions
    // takes the strip between the 45-degree lines from its ends, a trapezoid
    // of height |P1|·X (X < ℓ/2) or a triangle of height |P1|·ℓ/2; each
    // division takes the corners of the strip beyond those lines on both its
    // sides, X²/2 or (ℓ/2)·X − (ℓ/2)²/2 each, and |P3|. Values in kN and
    // kN·m; M the end moment of a beam fixed at both ends (then Qi = Qj by
    // symmetry), Mc the simple span's moment at mid-span. Worked by hand:
    //
    // a) n = 0, X = 1.5: a trapezoid of height 15 rising over 1.5 m at each
    //    end, 15·(6 − 1.5) = 67.5 (= 10 kN/m² · 1.5·(6 − 1.5) m²);
    //    M = 15·(6³ − 2·1.5²·6 + 1.5³)/(12·6) = 15·192.375/72 = 40.078125;
    //    Mc = 33.75·3 − 11.25·2 − 22.5·0.75 = 61.875. P3 is on no division.
    // b) n = 1 at 3 m, X = 1.5, P3 = −5: segments of 3 m, ℓ/2 = X: two
    //    triangles of height 15, 22.5 each; the division takes
    //    5 + 10·2·(1.5·1.5 − 1.5²/2) = 27.5; total 72.5. M: the triangles
    //    (1/2L)∫q·x(L − x) = 2·(54.84375 + 88.59375)/12 = 23.90625, the
    //    load at mid-span 27.5·6/8 = 20.625; 44.53125. Mc = 36.25·3 − 22.5·1.5
    //    = 75. Type 20 with P5 = 0.5 is the same load.
    // c) n = 2 at 2 and 4 m, X = 0.5, P3 = −4: three trapezoids of height 5,
    //    5·(2 − 0.5) = 7.5 each; each division 4 + 10·2·0.5²/2 = 6.5; total
    //    35.5. M: 5 over the span less the missing corners, ∫q·x(L − x) =
    //    180 − 2·5·(6·0.25/6 − 0.125/12) − 2·5·(0.5·8 − 0.125/6) = 137.8125,
    //    /12 = 11.484375, and 6.5·(2·4² + 4·2²)/36 = 8.6666667: 20.1510417.
    //    Mc = 17.75·3 − (22.5 − 85/24 − 2.5) − 6.5·1 = 30.2916667 (the
    //    corner at 0 and the one left of 2 m turn 85/24 and 2.5 less).
    // d) n = 3 at 1, 3 and 4.5 m (a triangle, a trapezoid, two triangles),
    //    X = 0.8, P3 = −2, pinned ends: members 2.5 + 9.6 + 5.625 + 5.625;
    //    divisions 2 + 10·(0.275 + 0.32) = 7.95, 2 + 10·(0.32 + 0.31875)
    //    = 8.3875, 2 + 10·2·0.31875 = 8.375; total 48.0625 (= 10·(0.8·6 −
    //    0.275 − 0.31875) + 3·2). About i: 2.5·0.5 + 9.6·2 + 5.625·3.75 +
    //    5.625·5.25 + 7.95·1 + 8.3875·3 + 8.375·4.5 = 141.875, Qj = 23.6458333,
    //    Qi = 24.4166667; Mc = 24.4166667·3 − 2.5·2.5 − 9.6·1 − 7.95·2 = 41.5.
    // e) Type 20, n = 3 at quarters (1.5 m segments), X = 1, P3 = 0, pinned:
    //    triangles of height 7.5, 5.625 each; divisions 10·2·(0.75 − 0.28125)
    //    = 9.375; total 50.625, Qi = Qj = 25.3125;
    //    Mc = 25.3125·3 − 5.625·2.25 − 5.625·0.75 − 9.375·1.5 = 45.
    // f) Type 20, n = 2 at 1.5 and 4.5 m, X = 0.5, P3 = −1, pinned:
    //    trapezoids of height 5: 5, 12.5, 5; divisions 1 + 10·2·0.125 = 3.5;
    //    total 29.5, Qi = Qj = 14.75; Mc = 14.75·3 − 5·2.25 − 1.25·(7/6)
    //    − 5·0.5 − 3.5·1.5 = 23.7916667.
    struct Case {
        const char* name;
        int type;
        std::array<double, 8> P;
        bool fixed;
        double Qi, Qj, M, Mc;
    };
    const Case cases[] = {
        {"a", 10, {0, -10, 0, -5, 1.5}, true, 33.75, 33.75, 40.078125, 61.875},
        {"b", 10, {0, -10, 1, -5, 1.5, 3}, true, 36.25, 36.25, 44.53125, 75},
        {"b, type 20", 20, {0, -10, 1, -5, 1.5, 0.5}, true, 36.25, 36.25, 44.53125, 75},
        {"c", 10, {0, -10, 2, -4, 0.5, 2, 2}, true, 17.75, 17.75, 11.484375 + 26.0 / 3, 53.25 - (22.5 - 85.0 / 24 - 2.5) - 6.5},
        {"d", 10, {0, -10, 3, -2, 0.8, 1, 2, 1.5}, false, 48.0625 - 141.875 / 6, 141.875 / 6, 0, 41.5},
        {"e", 20, {0, -10, 3, 0, 1, 0.25, 0.25, 0.25}, false, 25.3125, 25.3125, 0, 45},
        {"f", 20, {0, -10, 2, -1, 0.5, 0.25, 0.5}, false, 14.75, 14.75, 0, 44.25 - 11.25 - 1.25 * 7 / 6 - 2.5 - 5.25},
    };
    // Gravitational units: P1 in t/m², P3 in t, as a conversion with the
    // gravity constant stores them; P4 to P7 are lengths and stay.
    for (const double unit : {1.0, 1 / 9.80665}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (unit == 1 ? " SI" : " gravitational"));
            Model m;
            m.AddNode(1, 0, 0, 0).restraint = kFix;
            m.AddNode(2, 6, 0, 0).restraint = kFix;
            Member& beam = m.AddMember(1, 1, 2);
            if (!c.fixed) beam.endI[5] = beam.endJ[5] = 0;
            std::array<double, 8> P = c.P;
            P[1] *= unit;
            P[3] *= unit;
            m.MemberLoad({1}, 1, c.type, kY, P);
            m.Solve();
            ExpectRel(Equiv(1, 2), -c.Qi * unit, 1e-9, "iQy");
            ExpectRel(Equiv(1, 8), -c.Qj * unit, 1e-9, "jQy");
            EXPECT_NEAR(Equiv(1, 6), -100 * c.M * unit, 1e-9 * 100 * c.Qi) << "iMz";
            EXPECT_NEAR(Equiv(1, 12), 100 * c.M * unit, 1e-9 * 100 * c.Qi) << "jMz";
            ExpectRel(Equiv(1, 14), -100 * c.Mc * unit, 1e-9, "cMz");
            ExpectRel(React(1, 2) + React(2, 2), (c.Qi + c.Qj) * unit, 1e-9, "reactions");
        }
    }
}
