#include "database/StoredResultsFlag.h"

#include "platform/FileIdentity.h"
#include "platform/PathText.h"

namespace resultsflag {

namespace {

const QString kSection = QStringLiteral("Public");
const QString kFlag = QStringLiteral("AnalyzeFinish");
const QString kFolder = QStringLiteral("AnalyzeFolder");
const QString kIdentity = QStringLiteral("AnalyzeFolderID");
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

// The working folder as the flag names it. Either part may be missing: the
// name when the folder has none (it was removed), the identity when the
// system cannot say.
struct Folder {
    std::optional<QString> name;      // the path, links resolved
    std::optional<QString> identity;  // "<device>:<inode>"
};

Folder ThisFolder()
{
    // The name as the system gives it now; the identity of "." itself,
    // whatever its name.
    Folder here;
    here.name = files::WorkingFolderPath();
    if (const std::optional<files::FileIdentity> identity = files::IdentityOf(QStringLiteral(".")))
        here.identity = identity->Text();
    return here;
}

// A stored value that is there and says something.
bool Present(const std::optional<QString>& value) { return value && !value->isEmpty(); }

// The stored value `value` names this folder's part `part`.
bool Names(const std::optional<QString>& value, const std::optional<QString>& part)
{
    return Present(value) && Present(part) && *value == *part;
}

// The flag of this folder, "True" or "False", and its folder both ways; a
// part that cannot be had is stored empty.
QList<reg::Setting> FlagOf(const Folder& here, const QString& flag)
{
    return {{kSection, kFlag, flag}, {kSection, kFolder, here.name.value_or(QString())},
            {kSection, kIdentity, here.identity.value_or(QString())}};
}

// The stale flag of this folder, where the flag names this folder by name or
// by identity, or names none; `replaced` learns what was decided.
reg::SettingsEdit StaleEdit(Replaced* replaced)
{
    return [replaced, here = ThisFolder()](const reg::StoredValue& stored) -> QList<reg::Setting> {
        Replaced decided;
        decided.flag = stored(kSection, kFlag);
        decided.folder = stored(kSection, kFolder);
        decided.identity = stored(kSection, kIdentity);
        decided.stored = !Present(decided.identity) || Names(decided.identity, here.identity) ||
                         Names(decided.folder, here.name);
        decided.storedFolder = here.name.value_or(QString());
        decided.storedIdentity = here.identity.value_or(QString());
        if (replaced) *replaced = decided;
        if (!decided.stored) return {};
        return FlagOf(here, kFalse);
    };
}

}  // namespace

bool Current()
{
    reg::Refresh();
    const Folder here = ThisFolder();
    return reg::GetSetting(kSection, kFlag) == kTrue && Names(reg::GetSetting(kSection, kFolder), here.name) &&
           Names(reg::GetSetting(kSection, kIdentity), here.identity);
}

void StoreCurrent()
{
    reg::EditSettings([here = ThisFolder()](const reg::StoredValue&) -> QList<reg::Setting> {
        return FlagOf(here, here.name && here.identity ? kTrue : kFalse);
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
    reg::EditSettings([replaced](const reg::StoredValue& stored) -> QList<reg::Setting> {
        if (stored(kSection, kFlag) != kFalse || stored(kSection, kFolder) != replaced.storedFolder ||
            stored(kSection, kIdentity) != replaced.storedIdentity)
            return {};
        return {{kSection, kFlag, replaced.flag}, {kSection, kFolder, replaced.folder},
                {kSection, kIdentity, replaced.identity}};
    });
}

}  // namespace resultsflag
