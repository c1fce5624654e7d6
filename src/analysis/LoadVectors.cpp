#include "analysis/LoadVectors.h"

#include "analysis/AnalysisTables.h"
#include "analysis/MemberStiffness.h"
#include "analysis/ScratchFiles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

int CoordinateCode(const QString& text)
{
    if (text == QStringLiteral("y 部材系")) return 0;
    if (text == QStringLiteral("z 部材系")) return 1;
    if (text == QStringLiteral("X 絶対系")) return 2;
    if (text == QStringLiteral("Y 絶対系")) return 3;
    if (text == QStringLiteral("Z 絶対系")) return 4;
    return 0;
}

MemberGeometry GetMemberGeometry(const FrameModel& model, int memberRow, const LoadShape& shape)
{
    MemberGeometry g;
    const MemberSpan span = CheckedMemberSpan(model, memberRow);
    g.dx = span.dx;
    g.dy = span.dy;
    g.dz = span.dz;
    g.L = span.L;
    const double L = g.L;
    const auto& P = shape.P;
    double* O = g.O;
    switch (shape.type) {
    case 3: O[1] = 0; O[2] = L; break;
    case 4: O[1] = P[2]; O[2] = P[3]; O[3] = P[4]; break;
    case 14: O[1] = P[2] * L; O[2] = P[3] * L; O[3] = P[4] * L; break;
    case 5: O[1] = P[3]; O[2] = P[4]; break;
    case 15: O[1] = P[3] * L; O[2] = P[4] * L; break;
    case 6: O[1] = P[3]; O[2] = P[4]; O[3] = P[5]; O[4] = P[6]; break;
    case 16: O[1] = P[3] * L; O[2] = P[4] * L; O[3] = P[5] * L; O[4] = P[6] * L; break;
    case 7: O[1] = P[4]; O[2] = P[5]; O[3] = P[6]; break;
    case 17: O[1] = P[4] * L; O[2] = P[5] * L; O[3] = P[6] * L; break;
    case 8: O[1] = L / (P[2] + 1); break;
    case 10: O[1] = P[5]; O[2] = P[6]; O[3] = P[7]; break;
    case 20: O[1] = P[5] * L; O[2] = P[6] * L; O[3] = P[7] * L; break;
    default: break;
    }
    return g;
}

void CheckProjectedLength(const FrameModel& model, int memberRow, int code, int shapeNo, const MemberGeometry& g)
{
    double projected;
    QString plane, direction;
    switch (code) {
    case 2: projected = std::sqrt(g.dy * g.dy + g.dz * g.dz); plane = QStringLiteral("Y-Z"); direction = QStringLiteral("Ｘ"); break;
    case 3: projected = std::sqrt(g.dx * g.dx + g.dz * g.dz); plane = QStringLiteral("X-Z"); direction = QStringLiteral("Ｙ"); break;
    case 4: projected = std::sqrt(g.dx * g.dx + g.dy * g.dy); plane = QStringLiteral("X-Y"); direction = QStringLiteral("Ｚ"); break;
    default: return;
    }
    if (projected > 0) return;
    AnalysisFailure::Error(QStringLiteral("ERROR：部材番号=") + QString::number(model.MemberNumber(memberRow))
                           + QStringLiteral("は") + plane + QStringLiteral("平面への投影長さが 0 のため、絶対系")
                           + direction + QStringLiteral("方向荷重(形状番号") + QString::number(shapeNo)
                           + QStringLiteral(")の設定は無効です。"));
}

namespace {

// Where a member load lies along its member (m): the distances and lengths
// that lead from the i end to where it ends, in the order they add up, and
// the lengths it uses off the member (the floor's strip depth).
struct LoadReach {
    bool placed = false;              // the type lays positions of its own along the member
    std::vector<double> alongMember;  // summed in order: the load's end
    std::vector<double> offMember;
    bool wholeMember = false;         // a floor load covers the member to its j end
    double rounding = 0;              // the most that storing the values along the member as singles moved its end
};

// Half the gap from a stored single to the next one away from 0: the most
// that storing the value typed as a single moved it. None for a value no
// single holds (beyond the largest), which no rounding explains.
double HalfGapOfSingle(double stored)
{
    const float f = std::fabs(static_cast<float>(stored));
    if (!std::isfinite(f)) return 0;
    return 0.5 * (static_cast<double>(std::nextafter(f, std::numeric_limits<float>::infinity())) - f);
}

LoadReach ReachOf(const LoadShape& shape, const MemberGeometry& g)
{
    const double* O = g.O;
    const auto& P = shape.P;
    LoadReach r;
    size_t first = 0;   // the P of the first value along the member, the others following it
    switch (shape.type) {
    case 4: case 14: r.alongMember = {O[1], O[2], O[3]}; first = 2; break;
    case 5: case 15: r.alongMember = {O[1], O[2]}; first = 3; break;
    case 6: case 16: r.alongMember = {O[1], O[2], O[3], O[4]}; first = 3; break;
    case 7: case 17: {
        // Each load placed (not 0) stands at the sum of the distances up to
        // its own; the last placed one lies farthest once none is below 0.
        int last = 0;
        for (int k = 1; k <= 3; ++k)
            if (P[static_cast<size_t>(k)] != 0) last = k;
        if (last == 0) return r;
        r.alongMember.assign(O + 1, O + 1 + last);
        first = 4;
        break;
    }
    case 10: case 20: {
        // The divisions the count uses; a count beyond 0 to 3 places nothing.
        const int n = RoundHalfEven(P[2]);
        if (n < 0 || n > 3) return r;
        r.alongMember.assign(O + 1, O + 1 + n);
        r.offMember = {P[4]};
        r.wholeMember = true;
        first = 5;
        break;
    }
    default:
        return r;   // 3 and 8 take their positions from the member, 2 has none
    }
    r.placed = true;
    // A fraction (types 14 to 17 and 20) moves its position by its own
    // rounding times the length.
    const double scale = shape.type > 10 ? g.L : 1.0;
    for (size_t k = 0; k < r.alongMember.size(); ++k) r.rounding += HalfGapOfSingle(P[first + k]) * scale;
    return r;
}

QString Metres(double v, int decimals) { return QString::number(v, 'f', decimals); }

}  // namespace

void CheckLoadLiesOnMember(const FrameModel& model, int memberRow, const LoadShape& shape, int shapeNo, const MemberGeometry& g)
{
    const LoadReach reach = ReachOf(shape, g);
    if (!reach.placed) return;
    double end = 0;
    for (const double v : reach.alongMember) end += v;
    if (reach.wholeMember) end = std::max(end, g.L);
    // Positions, fractions and node coordinates are stored as singles, each
    // moved from the value typed by at most half the gap to the next single.
    // So a load typed to end at the j end (fractions 0.3 + 0.3 + 0.4, or a
    // point at the length of a member whose ends lie far from the origin)
    // can end past the length computed from the stored coordinates by at
    // most those half gaps summed: of each value along the member (times
    // the length for a fraction) and of the six coordinates of its ends,
    // which move the length by no more than they move the ends. That sum is
    // the allowance: a load ending farther past lies beyond the member
    // whatever the rounding, however far from the origin the member lies.
    double allowance = reach.rounding;
    const MemberRecord& m = model.members[static_cast<size_t>(memberRow)];
    for (const int row : {m.iRow, m.jRow}) {
        const NodeRecord& n = model.nodes[static_cast<size_t>(row)];
        allowance += HalfGapOfSingle(n.X) + HalfGapOfSingle(n.Y) + HalfGapOfSingle(n.Z);
    }

    // The message is made only for a load that fails: every load placed is
    // checked on every member it is placed on.
    auto fail = [&](const QString& what, int decimals) {
        AnalysisFailure::Error(QStringLiteral("ERROR：部材番号=") + QString::number(model.MemberNumber(memberRow))
                               + QStringLiteral(" に配置した荷重(形状番号") + QString::number(shapeNo) + QStringLiteral(")")
                               + what + QStringLiteral("荷重の終わり ") + Metres(end, decimals) + QStringLiteral(" m、部材長 ")
                               + Metres(g.L, decimals) + QStringLiteral(" m。"));
    };
    for (const auto* values : {&reach.alongMember, &reach.offMember})
        for (const double v : *values)
            if (!(v >= 0))
                fail(QStringLiteral("の位置または長さに 0 未満の値 ") + Metres(v, 3) + QStringLiteral(" m があります。"), 3);
    if (end > g.L + allowance) {
        // An end past the length by less than the third decimal shows both
        // with six, by less than the sixth (a length typed to seven digits,
        // rounded up) with nine: the two never read alike.
        int decimals = 3;
        while (decimals < 9 && Metres(end, decimals) == Metres(g.L, decimals)) decimals += 3;
        fail(QStringLiteral("が部材の外にあります。"), decimals);
    }
}

PlaneEnds GetPlaneEnds(const FrameModel& model, int plane, int memberRow)
{
    // Plane y bends about local z, plane z about local y.
    const MemberRecord& m = model.members[static_cast<size_t>(memberRow)];
    const double vi = plane == 0 ? m.endI.aboutZ : m.endI.aboutY;
    const double vj = plane == 0 ? m.endJ.aboutZ : m.endJ.aboutY;
    PlaneEnds e;
    const bool exactI = vi == 1.0 || vi == 0.0, exactJ = vj == 1.0 || vj == 0.0;
    if (exactI && exactJ) {
        const bool fi = vi == 1.0, fj = vj == 1.0;
        e.EndCase = fi && fj ? 1 : fi ? 2 : fj ? 3 : 4;
        return e;
    }
    // A spring end: the fixed-end forces follow the same fixity as the stiffness.
    e.EndCase = 1;
    e.condensed = true;
    PlaneFixity(model, memberRow, plane, &e.pi, &e.pj);
    return e;
}

namespace {

// The routine of a load type for one plane, with the given intensities
// (w[1..3]: the load's intensities as entered, or their member components).
void CallTypeRoutine(MemberLoadForces& F, int type, int plane, const double w[4], const LoadShape& shape,
                     const MemberGeometry& g, const PlaneEnds& e)
{
    const double L = g.L;
    const double* O = g.O;
    const auto& P = shape.P;
    switch (type) {
    case 3: CalcPartialUniformFEF(F, plane, w[1], L, 0, L, 0, e); break;
    case 4: case 14: CalcPeakedTriangleFEF(F, plane, w[1], L, O[1], O[2], O[3], e); break;
    case 5: case 15: CalcLinearSegmentFEF(F, plane, w[1], w[2], L, O[1], O[2], e); break;
    case 6: case 16: CalcTwoSegmentFEF(F, plane, w[1], w[2], L, O[1], O[2], O[3], O[4], e); break;
    case 7: case 17: CalcPointLoadsFEF(F, plane, w[1], w[2], w[3], L, O[1], O[2], O[3], e); break;
    case 8: {
        const int n = RoundHalfEven(P[2]);
        if (P[1] != 0 && n >= 1) CalcEqualPointLoadsFEF(F, plane, w[1], n, L, O[1], e);
        break;
    }
    case 10: case 20: {
        // P1 a pressure, P3 a force at each division; the strip's depth P4
        // (the rise of its 45-degree lines) is a length in metres for both
        // types, never a part of the member's length.
        CalcFloorLoadFEF(F, plane, w[1], RoundHalfEven(P[2]), w[3], P[4], L, O[1], O[2], O[3], e);
        break;
    }
    default: break;
    }
}

bool IsForceType(int type)
{
    switch (type) {
    case 3: case 4: case 5: case 6: case 7: case 8: case 10:
    case 14: case 15: case 16: case 17: case 20:
        return true;
    default:
        return false;
    }
}

double& LoadAt(AnalysisState& run, int equation, int caseNo)
{
    return run.loads.columns[static_cast<size_t>(equation) * (run.model.nCase + 1) + caseNo];
}

void AddLoad(AnalysisState& run, int equation, int caseNo, double value)
{
    const size_t at = static_cast<size_t>(equation) * (run.model.nCase + 1) + caseNo;
    run.loads.columns[at] += value;
    run.loads.magnitudes[at] += std::fabs(value);
}

// Adds a member load's equivalent loads to the member's record and, turned
// to global axes, to the load columns of its end nodes. The mid-span moments
// stay with the member.
void AddMemberLoadEffects(AnalysisState& run, int memberRow, int caseNo, const MemberLoadForces& load)
{
    const FefVector& F = load.F;
    CaseRecord& rec = run.loads.equivalentLoads[static_cast<size_t>(memberRow)];
    for (int m = 1; m <= 14; ++m) rec[caseNo][m] += F[m];
    uint8_t& planes = run.loads.loadedPlanes[static_cast<size_t>(memberRow)][static_cast<size_t>(caseNo)];
    if (load.planeY) planes |= LoadedPlaneY;
    if (load.planeZ) planes |= LoadedPlaneZ;
    Mat3 T;
    double L;
    MemberAxes(run.model, memberRow, T, L);
    double G[13];
    for (int b = 0; b < 4; ++b)
        for (int r = 0; r < 3; ++r) {
            double sum = 0;
            for (int s = 0; s < 3; ++s) sum += T[s][r] * F[3 * b + s + 1];
            G[3 * b + r + 1] = sum;
        }
    const MemberRecord& m = run.model.members[static_cast<size_t>(memberRow)];
    for (int d = 1; d <= 6; ++d) {
        AddLoad(run, 6 * (m.iRow - 1) + d, caseNo, G[d]);
        AddLoad(run, 6 * (m.jRow - 1) + d, caseNo, G[6 + d]);
    }
}

// A load along a global axis: its intensities resolved into member
// components, the axial one shared by the ends as a simple span would, the
// transverse ones through the routine of the load type in their planes.
void AddGlobalDirectionLoad(MemberLoadForces& F, const AnalysisState& run, int memberRow, const LoadShape& shape, int shapeNo,
                            MemberGeometry g)
{
    const int type = shape.type, code = shape.direction;
    CheckProjectedLength(run.model, memberRow, code, shapeNo, g);
    Mat3 T;
    MemberAxes(run.model, memberRow, T, g.L);
    const int gc = code - 2;  // global column 0 X, 1 Y, 2 Z
    // Which parameters are intensities that turn with the member axes.
    bool resolved[4] = {false, true, false, false};
    if (type == 5 || type == 15 || type == 6 || type == 16) resolved[2] = true;
    if (type == 7 || type == 17) resolved[2] = resolved[3] = true;
    if (type == 10 || type == 20) resolved[3] = true;
    for (int k = 0; k < 3; ++k) {
        double w[4] = {0, 0, 0, 0};
        bool any = false;
        for (int q = 1; q <= 3; ++q) {
            if (!resolved[q]) continue;
            w[q] = shape.P[static_cast<size_t>(q)] * T[k][gc];
            if (w[q] != 0) any = true;
        }
        if (!any) continue;
        if (k == 0) CallTypeRoutine(F, type, PlaneAxial, w, shape, g, EndCaseOnly(4));
        else CallTypeRoutine(F, type, k - 1, w, shape, g, GetPlaneEnds(run.model, k - 1, memberRow));
    }
}

// The equivalent nodal loads of one member load on one member, in member axes.
MemberLoadForces MemberLoadFixedEndForces(const AnalysisState& run, int memberRow, const LoadShape& shape, int shapeNo)
{
    const int type = shape.type, code = shape.direction;
    const auto& P = shape.P;
    MemberLoadForces F;
    if (type == 2) {
        AccumulateFEF(F, code == 1 ? PlaneZ : PlaneY, P[1], P[2], P[3], P[4], P[5], P[6], P[7]);
        return F;
    }
    const MemberGeometry g = GetMemberGeometry(run.model, memberRow, shape);
    if (!IsForceType(type)) return F;
    if (code == 0 || code == 1) {
        const double w[4] = {0, P[1], P[2], P[3]};
        CallTypeRoutine(F, type, code, w, shape, g, GetPlaneEnds(run.model, code, memberRow));
    } else if (code >= 2 && code <= 4) {
        AddGlobalDirectionLoad(F, run, memberRow, shape, shapeNo, g);
    }
    return F;
}

}  // namespace

void PlaceMemberLoad(AnalysisState& run, int memberRow, int caseNo, const LoadShape& shape, int shapeNo)
{
    AddMemberLoadEffects(run, memberRow, caseNo, MemberLoadFixedEndForces(run, memberRow, shape, shapeNo));
}

namespace {

// The shape of a placement when this run places it: a shape of the run's
// cases; none for a shape skipped for its case.
const LoadShape* ShapeThisRunPlaces(const AnalysisState& run, const LoadPlacementRow& p)
{
    const int r = p.shapeRow;
    if (r <= 0 || r >= static_cast<int>(run.loads.shapes.size())) return nullptr;
    const LoadShape& s = run.loads.shapes[static_cast<size_t>(r)];
    if (s.caseNo < 1 || s.caseNo > run.model.nCase) return nullptr;
    return &s;
}

// Every member load the run places, on every member it is placed on, in the
// order of the placements and before any load is placed: a member of length
// 0, a load in a global direction across a member without a projection on
// the plane across it, a load that does not lie on its member. The first
// that fails stops the run, so that the message names the first load that
// cannot be computed and no load of a refused run is computed.
void CheckMemberLoads(const AnalysisState& run)
{
    for (const LoadPlacementRow& p : run.loads.placements) {
        const LoadShape* s = ShapeThisRunPlaces(run, p);
        if (!s || s->type == 1) continue;
        for (const int member : p.targets) {
            const MemberGeometry g = GetMemberGeometry(run.model, member, *s);
            if (IsForceType(s->type)) CheckProjectedLength(run.model, member, s->direction, p.shapeNo, g);
            CheckLoadLiesOnMember(run.model, member, *s, p.shapeNo, g);
        }
    }
}

}  // namespace

void PlaceLoads(AnalysisState& run)
{
    CheckMemberLoads(run);
    const FrameModel& model = run.model;
    run.loads.columns.assign(static_cast<size_t>(model.nDof + 1) * (model.nCase + 1), 0.0);
    run.loads.magnitudes = run.loads.columns;
    run.loads.equivalentLoads.assign(static_cast<size_t>(model.nMember + 1), CaseRecord{});
    run.loads.loadedPlanes.assign(static_cast<size_t>(model.nMember + 1), {});
    for (const LoadPlacementRow& p : run.loads.placements) {
        const LoadShape* placed = ShapeThisRunPlaces(run, p);
        if (!placed) continue;
        const LoadShape& s = *placed;
        if (s.type == 1) {
            // Forces along X, Y, Z and moments about them (kN·m to kN·cm).
            const double V[7] = {0, s.P[1], s.P[2], s.P[3], 100 * s.P[4], 100 * s.P[5], 100 * s.P[6]};
            for (int node : p.targets)
                for (int d = 1; d <= 6; ++d) AddLoad(run, 6 * (node - 1) + d, s.caseNo, V[d]);
        } else {
            for (int member : p.targets) PlaceMemberLoad(run, member, s.caseNo, s, p.shapeNo);
        }
    }
}

namespace {

// "sm": the zero band with the load columns.
void WriteLoadBand(AnalysisState& run)
{
    const FrameModel& model = run.model;
    std::vector<double> row(static_cast<size_t>(model.RowWidth + 1), 0.0);
    BandFile sm;
    sm.Open(kBandFile, model.RowWidth, true);
    for (int e = 1; e <= model.nDof; ++e) {
        for (int c = 1; c <= model.nCase; ++c) row[static_cast<size_t>(model.HalfBand + c)] = LoadAt(run, e, c);
        sm.PutRow(e, row.data());
    }
    sm.Close();
}

// "eq": each member's equivalent loads, element (case k, component c) at k + 17·c.
void WriteEquivalentLoadRecords(const AnalysisState& run)
{
    RecordFile eq;
    eq.Open(kMemberRecordFile, kEqRecordLength, true);
    std::vector<double> rec(17 * 15);
    for (int m = 1; m <= run.model.nMember; ++m) {
        const CaseRecord& loads = run.loads.equivalentLoads[static_cast<size_t>(m)];
        for (int k = 0; k <= 16; ++k)
            for (int c = 0; c <= 14; ++c) rec[static_cast<size_t>(k + 17 * c)] = loads[k][c];
        eq.Put(m, rec.data());
    }
    eq.Close();
}

// "ka": each node's loads; "sk": zeros.
void WriteNodeLoadRecords(AnalysisState& run)
{
    RecordFile ka, sk;
    ka.Open(kNodeRecordFile, kNodeBlockLength, true);
    sk.Open(kNodeZeroFile, kNodeBlockLength, false);
    std::vector<double> block(17 * 13), zero(17 * 13, 0.0);
    for (int j = 1; j <= run.model.nNode; ++j) {
        std::fill(block.begin(), block.end(), 0.0);
        for (int k = 1; k <= run.model.nCase; ++k)
            for (int d = 1; d <= 6; ++d) block[static_cast<size_t>(k + 17 * d)] = LoadAt(run, 6 * (j - 1) + d, k);
        ka.Put(j, block.data());
        sk.Put(j, zero.data());
    }
    ka.Close();
    sk.Close();
}

}  // namespace

void BuildLoadVectors(AnalysisState& run)
{
    ReadLoadTables(run);
    BuildLoadVectorsFromTables(run);
    run.Milestone();
    CloseLoadTables(run);
}

void BuildLoadVectorsFromTables(AnalysisState& run)
{
    PlaceLoads(run);
    run.Milestone();
    WriteLoadBand(run);
    WriteEquivalentLoadRecords(run);
    run.Milestone();
    WriteNodeLoadRecords(run);
    run.Milestone();
}

void CloseLoadTables(AnalysisState& run)
{
    run.loads.shapes.clear();
    run.loads.placements.clear();
}
