#include "database/StoredResultsFlag.h"

#include <QDir>

namespace resultsflag {

namespace {

const QString kSection = QStringLiteral("Public");
const QString kFlag = QStringLiteral("AnalyzeFinish");
const QString kFolder = QStringLiteral("AnalyzeFolder");
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

// A flag written before it named folders speaks for none.
bool NamesNoFolder(const std::optional<QString>& folder) { return !folder || folder->isEmpty(); }

// The stale flag of this folder, where the flag is this folder's or no
// folder's; `replaced` learns what was decided.
reg::SettingsEdit StaleEdit(Replaced* replaced)
{
    return [replaced, folder = ProjectFolder()](const reg::StoredValue& stored) -> QList<reg::Setting> {
        Replaced decided;
        decided.flag = stored(kSection, kFlag);
        decided.folder = stored(kSection, kFolder);
        decided.stored = NamesNoFolder(decided.folder) || *decided.folder == folder;
        if (replaced) *replaced = decided;
        if (!decided.stored) return {};
        return {{kSection, kFlag, kFalse}, {kSection, kFolder, folder}};
    };
}

}  // namespace

QString ProjectFolder() { return QDir::current().canonicalPath(); }

bool Current()
{
    reg::Refresh();
    const QString folder = ProjectFolder();
    return !folder.isEmpty() && reg::GetSetting(kSection, kFlag) == kTrue && reg::GetSetting(kSection, kFolder) == folder;
}

void StoreCurrent()
{
    reg::EditSettings([folder = ProjectFolder()](const reg::StoredValue&) -> QList<reg::Setting> {
        return {{kSection, kFlag, kTrue}, {kSection, kFolder, folder}};
    });
}

void StoreStale() { reg::EditSettings(StaleEdit(nullptr)); }

reg::WriteResult StoreStaleAtOnce(Replaced* replaced)
{
    Replaced decided;
    const reg::WriteResult result = reg::EditSettingsAtOnce(StaleEdit(&decided));
    if (replaced) *replaced = result == reg::WriteResult::Written ? decided : Replaced{};
    return result;
}

void PutBack(const Replaced& replaced)
{
    if (!replaced.stored) return;
    reg::EditSettings([replaced, folder = ProjectFolder()](const reg::StoredValue& stored) -> QList<reg::Setting> {
        if (stored(kSection, kFlag) != kFalse || stored(kSection, kFolder) != folder) return {};
        return {{kSection, kFlag, replaced.flag}, {kSection, kFolder, replaced.folder}};
    });
}

}  // namespace resultsflag
