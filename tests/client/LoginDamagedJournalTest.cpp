// A journal that a crash left beside the package and that was damaged afterwards, inside the records its
// headers count as synced: the login must not play part of it back and delete it (the package would be
// left half restored). The member is told the package cannot be opened, and both files stay as they were.
#include "PackageFixture.h"
#include "UndecryptableLogin.h"

#include "client/UData.h"
#include "common/DamagedJournal.h"
#include "common/TestFiles.h"
#include "platform/db/TADConnection.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using journaldamage::Damage;

TEST(DB3Login, AJournalDamagedInsideItsSyncedRecordsIsRefusedAndBothFilesStayAsTheyWere)
{
    PackageFixture f;
    const QString journalPath = f.PackagePath() + QStringLiteral("-journal");
    const QString crashedPackage = f.Folder() + QStringLiteral("/crashed.DB3");
    const QString crashedJournal = crashedPackage + QStringLiteral("-journal");
    {
        // A change of many stored pages with a small cache: the journal is synced, its records counted,
        // several times before the commit that the crash never lets come.
        TADConnection writer;
        writer.Params().SetValue(QStringLiteral("Database"), f.PackagePath());
        writer.Params().SetValue(QStringLiteral("Password"), QStringLiteral("VOLK_BEM"));
        writer.Open();
        writer.ExecSQL(QStringLiteral("CREATE TABLE filler AS WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x+1"
                                      " FROM k WHERE x<3000) SELECT x, hex(randomblob(100)) AS body FROM k;"));
        writer.ExecSQL(QStringLiteral("PRAGMA cache_size=5; BEGIN; UPDATE filler SET body=lower(body);"
                                      "DELETE FROM Rept_Cust_Info;"));
        ASSERT_TRUE(QFile::copy(f.PackagePath(), crashedPackage));
        ASSERT_TRUE(QFile::copy(journalPath, crashedJournal));
        writer.ExecSQL(QStringLiteral("ROLLBACK"));
        writer.Close();
    }
    const QByteArray package = filetest::ReadAll(crashedPackage);
    const QByteArray journal = filetest::ReadAll(crashedJournal);
    ASSERT_GE(journaldamage::CountedRecords(journal.toStdString()), 3u);

    for (const auto &[damage, record] :
         {std::pair{Damage::CutInsideCountedRecord, 1u}, std::pair{Damage::FlippedByteInCountedRecord, 2u}}) {
        SCOPED_TRACE(journaldamage::Name(damage));
        const std::string damaged = journaldamage::Damaged(journal.toStdString(), damage, record);
        filetest::WriteFile(f.PackagePath(), package);
        filetest::WriteFile(journalPath, QByteArray::fromStdString(damaged));
        ExpectFirstMemberLoginRefusedAsUndecryptable(f);
        EXPECT_TRUE(filetest::ReadAll(f.PackagePath()) == package) << "the package changed";
        EXPECT_TRUE(filetest::ReadAll(journalPath).toStdString() == damaged) << "the journal changed";
    }
}

} // namespace
