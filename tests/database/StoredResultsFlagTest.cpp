// The analysis flag names the folder it speaks for by name and by identity:
// it reads as current only where both name this folder, a stale write
// clears it wherever either does (or it names no folder), and a put-back
// restores exactly what the stale write replaced.
#include "database/StoredResultsFlag.h"

#include "common/TestEnv.h"
#include "platform/FileIdentity.h"
#include "platform/PathText.h"
#include "platform/Settings.h"

#include <QDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const QString kSection = QStringLiteral("Public");
const QStringList kKeys{QStringLiteral("AnalyzeFinish"), QStringLiteral("AnalyzeFolder"), QStringLiteral("AnalyzeFolderID")};
const QString kAbsent = QStringLiteral("<absent>");

// The three values as stored; "<absent>" for one that is not.
QStringList Stored()
{
    QStringList values;
    for (const QString& key : kKeys) values << reg::GetSetting(kSection, key, kAbsent);
    return values;
}

void Store(const QStringList& values)
{
    for (qsizetype k = 0; k < kKeys.size(); ++k) {
        if (values[k] == kAbsent) reg::DeleteSetting(kSection, kKeys[k]);
        else reg::SaveSetting(kSection, kKeys[k], values[k]);
    }
    ASSERT_TRUE(reg::Sync());
}

QString Identity(const QString& path) { return files::IdentityOf(path)->Text(); }

}  // namespace

TEST(StoredResultsFlag, TheFlagNamesItsFolderByNameAndByIdentity)
{
    const QString here = QDir::currentPath();
    const QString id = Identity(QStringLiteral("."));
    const QString otherName = testenv::MakeDir(QStringLiteral("other"));
    const QString otherId = Identity(otherName);
    const struct {
        const char* what;
        QStringList stored;
        bool current;
        bool cleared;  // the stale write stores False naming this folder
    } cases[] = {
        {"this folder both ways", {"True", here, id}, true, true},
        {"this folder's name, another identity (a folder made anew under the name)", {"True", here, otherId}, false, true},
        {"this folder's identity, another name (a rename, a bind mount)", {"True", otherName, id}, false, true},
        {"another folder", {"True", otherName, otherId}, false, false},
        {"stored before the identity, naming this folder", {"True", here, kAbsent}, false, true},
        {"stored before the identity, naming another folder", {"True", otherName, kAbsent}, false, true},
        {"stored before folders were named", {"True", kAbsent, kAbsent}, false, true},
        {"nothing stored", {kAbsent, kAbsent, kAbsent}, false, true},
        {"stale for this folder", {"False", here, id}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.stored);
        EXPECT_EQ(resultsflag::Current(), c.current);
        resultsflag::Replaced replaced;
        ASSERT_EQ(resultsflag::StoreStaleAtOnce(&replaced), reg::WriteResult::Written);
        EXPECT_EQ(Stored(), c.cleared ? QStringList({"False", here, id}) : c.stored);
        EXPECT_FALSE(resultsflag::Current());
        resultsflag::PutBack(replaced);
        EXPECT_EQ(Stored(), c.stored);

        // Once another copy stored anything else, the put-back leaves it.
        Store(c.stored);
        ASSERT_EQ(resultsflag::StoreStaleAtOnce(&replaced), reg::WriteResult::Written);
        if (!c.cleared) continue;
        const QStringList since{"False", here, otherId};
        Store(since);
        resultsflag::PutBack(replaced);
        EXPECT_EQ(Stored(), since);
    }

    // An analysis stores the flag naming this folder both ways.
    Store({kAbsent, kAbsent, kAbsent});
    resultsflag::StoreCurrent();
    EXPECT_EQ(Stored(), QStringList({"True", here, id}));
    EXPECT_TRUE(resultsflag::Current());
}

// A working folder removed under the running program has no name: nothing
// reads as current there, an analysis stores its results stale, and a stale
// write goes by the identity alone.
TEST(StoredResultsFlag, AFolderWithoutANameGoesByItsIdentity)
{
    const QString gone = testenv::MakeDir(QStringLiteral("gone"));
    const QString other = testenv::MakeDir(QStringLiteral("other"));
    const QString otherId = Identity(other);
    const testenv::InFolder in(gone);
    const QString id = Identity(QStringLiteral("."));
    ASSERT_TRUE(QDir().rmdir(gone));
    ASSERT_FALSE(files::WorkingFolderPath());

    const struct {
        const char* what;
        QStringList stored;
        bool cleared;
    } cases[] = {
        {"its old name and identity", {"True", gone, id}, true},
        {"its old name, another identity", {"True", gone, otherId}, false},
        {"another folder", {"True", other, otherId}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.stored);
        EXPECT_FALSE(resultsflag::Current());
        resultsflag::StoreStale();
        EXPECT_EQ(Stored(), c.cleared ? QStringList({"False", "", id}) : c.stored);
    }
    resultsflag::StoreCurrent();
    EXPECT_EQ(Stored(), QStringList({"False", "", id}));
    EXPECT_FALSE(resultsflag::Current());
}
