#include "screens/UnitConversion.h"

#include "input/InputRecords.h"
#include "platform/NumberText.h"
#include "platform/Runtime.h"
#include "database/Schema.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using rt::Variant;

namespace {

// Runs `each` on every row of the table; with `save` as an edit of the row
// that is saved.
void EveryRow(dao::Database& db, const char* table, bool save, const std::function<void(dao::Recordset&)>& each)
{
    dao::RecordsetPtr rs = db.OpenRecordset(QString::fromUtf8(table));
    if (!(rs->BOF() && rs->EOF_())) {
        rs->MoveFirst();
        while (!rs->EOF_()) {
            if (save) rs->Edit();
            each(*rs);
            if (save) rs->Update();
            rs->MoveNext();
        }
    }
    rs->Close();
}

// Single fields are scaled in single precision, as they are stored.
void ScaleNumber(dao::Recordset& rs, const QString& field, float factor)
{
    const Variant v = rs.Field(field);
    if (!v.isNull()) rs.SetField(field, Variant::Double(static_cast<double>(v.toSingle()) * factor));
}

// Whether a condition's text reads as a word: the analysis takes exactly 1
// for fixed (rigid) and exactly 0 for free (pinned), reading the text as a
// double, or as a Single where it is held as one.
bool ReadsAsFixedOrFree(const QString& text)
{
    const double v = rt::Val(text);
    const float single = static_cast<float>(v);
    return v == 0 || v == 1 || single == 0 || single == 1;
}

// A spring constant scaled to `scaled` stays a spring: written with its
// significant digits, unless that text would read as fixed or free; then
// the nearest Single that is neither 0 nor 1, in the digits that read back
// as it.
QString ScaledSpringText(double scaled)
{
    const float value = static_cast<float>(scaled);
    const QString text = SingleAtItsPrecision(value, QStringLiteral("0.000"));
    if (!ReadsAsFixedOrFree(text)) return text;
    float spring = value;
    if (spring == 0) {
        spring = std::copysign(std::numeric_limits<float>::denorm_min(), static_cast<float>(scaled));
    } else if (spring == 1) {
        const float below = std::nextafter(1.0f, 0.0f), above = std::nextafter(1.0f, 2.0f);
        spring = scaled - below <= above - scaled ? below : above;
    }
    return SingleKeepingDigits(spring, QStringLiteral("0.000"));
}

// A condition kept as text: a spring constant is scaled, the words stay. A
// zero stays free or pinned as it was.
void ScaleSpring(dao::Recordset& rs, const QString& field, float factor)
{
    const Variant v = rs.Field(field);
    if (v.isNull()) return;
    const QString t = v.toString();
    if (!rt::IsNumeric(t)) return;
    const double value = rt::Val(t);
    rs.SetField(field, Variant::Text(value == 0 ? SingleAtItsPrecision(0.0f, QStringLiteral("0.000"))
                                                : ScaledSpringText(value * factor)));
}

// The load parameters P1.. (1 is fld_01) of a load type that carry a force.
std::vector<int> ForceLoadParameters(int loadType)
{
    switch (loadType) {
    case 1: return {1, 2, 3, 4, 5, 6};
    case 2: return {1, 2, 3, 4, 5, 6, 7};
    case 3: case 4: case 14: return {1};
    case 5: case 15: case 6: case 16: return {1, 2};
    case 7: case 17: return {1, 2, 3};
    case 8: return {1};
    case 9: case 19: return {1, 2, 3};
    case 10: case 20: return {1, 3};
    default: return {};
    }
}

using FieldAction = std::function<void(dao::Recordset&, const QString& field)>;

// Runs `spring` on every condition field that may hold a spring constant and
// `force` on every load parameter that carries a force: the values that the
// gravity constant scales, table by table and row by row.
void EveryForceValue(dao::Database& db, bool save, const FieldAction& spring, const FieldAction& force)
{
    EveryRow(db, "節点拘束形状", save, [&](dao::Recordset& rs) {
        for (const char* c : {"u", "v", "w", "θx", "θy", "θz"}) spring(rs, QString::fromUtf8(c));
    });
    EveryRow(db, "要素端部形状", save, [&](dao::Recordset& rs) {
        for (const char* c : {"xMWR", "yMWR", "zMWR"}) spring(rs, QString::fromUtf8(c));
    });
    EveryRow(db, "荷重形状", save, [&](dao::Recordset& rs) {
        const Variant type = rs.Field(QStringLiteral("TYP"));
        if (type.isNull()) return;
        for (int k : ForceLoadParameters(type.toInteger())) force(rs, schema::SlotFieldName(k));
    });
}

// The factor of forces, moments, intensities and springs.
float ForceFactor(bool toSI, double gravity)
{
    const float g = static_cast<float>(gravity);
    return toSI ? g : 1.0f / g;
}

}  // namespace

bool ForcesFitAfterConversion(dao::Database& db, bool toSI, double gravity)
{
    const float factor = ForceFactor(toSI, gravity);
    bool fit = true;
    EveryForceValue(
        db, false,
        [&](dao::Recordset& rs, const QString& field) {
            const QString t = rs.Field(field).toStringOrEmpty();
            if (rt::IsNumeric(t)) fit = fit && rt::FitsSingle(rt::Val(t) * factor);
        },
        [&](dao::Recordset& rs, const QString& field) {
            const Variant v = rs.Field(field);
            if (!v.isNull()) fit = fit && rt::FitsSingle(static_cast<double>(v.toSingle()) * factor);
        });
    return fit;
}

void ConvertModelUnits(dao::Database& db, bool toSI, double gravity)
{
    const float force = ForceFactor(toSI, gravity);
    const float modulus = toSI ? 10.0f : 0.1f;

    dao::WriteTransaction tx(db);
    auto moduli = [&](dao::Recordset& rs) {
        ScaleNumber(rs, QStringLiteral("E"), modulus);
        ScaleNumber(rs, QStringLiteral("γ"), modulus);
    };
    EveryRow(db, "材料定数1", true, moduli);
    EveryRow(db, "材料定数2", true, moduli);
    EveryForceValue(
        db, true, [&](dao::Recordset& rs, const QString& field) { ScaleSpring(rs, field, force); },
        [&](dao::Recordset& rs, const QString& field) { ScaleNumber(rs, field, force); });
    tx.Commit();
}
