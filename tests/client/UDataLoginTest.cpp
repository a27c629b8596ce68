// The data module's package open and member login: who matches, what the purge keeps, and what a
// member is told when the package is missing or is not a package.
#include "PackageFixture.h"
#include "UndecryptableLogin.h"

#include "client/PackageQuery.h"
#include "client/UConst.h"
#include "client/UData.h"
#include "common/TestFiles.h"
#include "common/TestHooks.h"
#include "platform/db/TADConnection.h"
#include "platform/db/TADQuery.h"
#include "support/MSMD5Helper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kNotRecognised = QStringLiteral("无法识别的数据包！");

QStringList PurgedTables()
{
    return PurgedDB3Tables();
}

int SecureDelete(TDM &dm)
{
    auto query = client::PackageQuery(dm.SQLITE.get(), {QStringLiteral("PRAGMA secure_delete;")});
    query->Open();
    return query->Fields(0)->AsInteger();
}

// Every purged table holds only these codes (and rows without a member).
void ExpectOnlyMember(const PackageFixture &f, const QString &custCode)
{
    for (const QString &table : PurgedTables())
        for (const QString &code : f.CustCodes(table))
            EXPECT_TRUE(code == custCode || code == QLatin1String("NULL"))
                << table.toStdString() << " holds " << code.toStdString();
}

TEST(DB3Login, EachDemoMemberLogsInAndKeepsOnlyItsRows)
{
    // Member 0002 has its digest stored in lower case: it matches like the others.
    for (int i = 0; i < 3; ++i) {
        PackageFixture f;
        const DemoMember &member = f.Members()[size_t(i)];
        ASSERT_EQ(member.lowerCaseDigest, i == 1);
        ui::MessageBoxRecorder boxes;
        TDM &dm = f.DM();
        ASSERT_TRUE(dm.DB3CON(f.PackagePath()));
        const int secureDeleteBefore = SecureDelete(dm);
        EXPECT_TRUE(dm.DB3Login(member.creditCode)) << i;
        EXPECT_EQ(dm.FDB3CustCode, member.custCode);
        EXPECT_EQ(dm.FDB3CustName, member.custName);
        EXPECT_GE(dm.FDB3ReptCode, 1);
        EXPECT_FALSE(dm.FDB3ReptName.isEmpty());
        EXPECT_TRUE(dm.SQLITE->Connected()) << "the package stays open for the run";
        EXPECT_TRUE(boxes.Requests().empty());
        // The login turns the zeroing of freed pages off only for its purge and VACUUM.
        EXPECT_EQ(SecureDelete(dm), secureDeleteBefore);
        f.Restart();
        ExpectOnlyMember(f, member.custCode);
        EXPECT_EQ(f.CustCodes(QStringLiteral("Rept_Cust_Info")), QStringList{member.custCode});
        // The export row without a member survives: NULL is not "another member".
        EXPECT_TRUE(f.CustCodes(QStringLiteral("Rept_Product_Export_Data")).contains(QStringLiteral("NULL")));
        EXPECT_EQ(f.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
}

TEST(DB3Login, CataloguesAreNotPurged)
{
    PackageFixture f;
    const QMap<QString, int> before = f.RowCounts();
    TDM &dm = f.DM();
    ASSERT_TRUE(dm.DB3CON(f.PackagePath()));
    ASSERT_TRUE(dm.DB3Login(f.Members()[0].creditCode));
    f.Restart();
    const QMap<QString, int> after = f.RowCounts();
    for (const TDB3Table &table : DB3Tables) {
        const QString name = table.TableName.toString();
        if (table.Purge)
            EXPECT_LT(after[name], before[name]) << name.toStdString();
        else
            EXPECT_EQ(after[name], before[name]) << name.toStdString();
    }
}

TEST(DB3Login, CodesThatMatchNoMemberChangeNothingAndSayNothing)
{
    PackageFixture f;
    const QMap<QString, int> before = f.RowCounts();
    // A member whose code has letters, so that its lower-case form is another code.
    const QString member = f.Members()[2].creditCode;
    ASSERT_NE(member.toLower(), member);
    const QString codes[] = {
        QStringLiteral("NOT-A-MEMBER"),
        QStringLiteral("ｎｏｔ－ａ－ｍｅｍｂｅｒ"), // read again in its usual form, still no member
        member.left(member.size() - 1),             // one character short
        member + QStringLiteral("０"),              // one character more, in full width
        QStringLiteral("' OR '1'='1"),              // SQL text: only its digest is looked up
        QStringLiteral("x'); DELETE FROM Rept_Cust_Info; --"),
        QString(),
    };
    ui::MessageBoxRecorder boxes;
    TDM &dm = f.DM();
    ASSERT_TRUE(dm.DB3CON(f.PackagePath()));
    for (const QString &code : codes) {
        EXPECT_FALSE(dm.DB3Login(code)) << code.toStdString();
        EXPECT_TRUE(dm.SQLITE->Connected()) << "no match leaves the package open";
        EXPECT_TRUE(dm.MatchedLoginCode().isEmpty()) << code.toStdString();
    }
    EXPECT_TRUE(boxes.Requests().empty());
    f.Restart();
    EXPECT_EQ(f.RowCounts(), before);
}

// The digits and letters of a code in the full-width forms an input method types.
QString FullWidth(const QString &code)
{
    QString wide = code;
    for (QChar &c : wide)
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            c = QChar(char16_t(c.unicode() + 0xFEE0));
    return wide;
}

// A code is looked up as typed; only when no member has that one is it read again with full-width blanks
// trimmed, full-width characters made half-width and letters made upper case. The code that found the
// member is the one the login keeps.
TEST(DB3Login, ACodeIsLookedUpAsTypedThenInItsUsualForm)
{
    struct Case
    {
        const char *what;
        QString typed;
        QString digestOf; // the code whose digest the package holds; empty: the member's own
        bool logsIn;
        QString matched;
    };
    const QString member = QStringLiteral("91510116MA61U4WB7D");
    const Case cases[] = {
        {"as typed", member, {}, true, member},
        {"lower case", member.toLower(), {}, true, member},
        {"full width", FullWidth(member), {}, true, member},
        {"full width, lower case, full-width blanks",
         QStringLiteral("\u3000") + FullWidth(member.toLower()) + QStringLiteral("\u3000 "),
         {},
         true,
         member},
        {"a digest of the code in lower case, typed so", member.toLower(), member.toLower(), true, member.toLower()},
        {"a digest of the code in lower case, typed in upper case", member, member.toLower(), false, {}},
        {"no member either way", FullWidth(QStringLiteral("91510116MA61U4WB7E")), {}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PackageFixture f;
        const DemoMember &demo = f.Members()[2];
        ASSERT_EQ(demo.creditCode, member);
        if (!c.digestOf.isEmpty())
            f.Exec(QStringLiteral("UPDATE Rept_Cust_Info SET OrganizationCode='%1' WHERE CustCode='%2'")
                       .arg(TMSMD5Helper::MD5StringW_(c.digestOf), demo.custCode));
        const QMap<QString, int> before = f.RowCounts();
        ui::MessageBoxRecorder boxes;
        TDM &dm = f.DM();
        ASSERT_TRUE(dm.DB3CON(f.PackagePath()));
        EXPECT_EQ(dm.DB3Login(c.typed), c.logsIn);
        EXPECT_EQ(dm.MatchedLoginCode(), c.matched);
        EXPECT_TRUE(boxes.Requests().empty()) << "a code that matches no member is not reported";
        EXPECT_TRUE(dm.SQLITE->Connected());
        f.Restart();
        if (c.logsIn) {
            EXPECT_EQ(f.CustCodes(QStringLiteral("Rept_Cust_Info")), QStringList{demo.custCode});
        } else {
            EXPECT_EQ(f.RowCounts(), before) << "nothing purged";
        }
    }
}

TEST(DB3Login, TwoMembersWithOneCodeTheFirstRowWins)
{
    PackageFixture f;
    const DemoMember &first = f.Members()[0];
    const DemoMember &second = f.Members()[1];
    // The first member's row now carries the second member's digest as well.
    f.Exec(QStringLiteral("UPDATE Rept_Cust_Info SET OrganizationCode=(SELECT OrganizationCode FROM Rept_Cust_Info "
                          "WHERE CustCode='%1') WHERE CustCode='%2'")
               .arg(second.custCode, first.custCode));
    TDM &dm = f.DM();
    ASSERT_TRUE(dm.DB3CON(f.PackagePath()));
    EXPECT_TRUE(dm.DB3Login(second.creditCode));
    EXPECT_EQ(dm.FDB3CustCode, first.custCode);
    f.Restart();
    EXPECT_EQ(f.CustCodes(QStringLiteral("Rept_Cust_Info")), QStringList{first.custCode});
}

TEST(DB3Login, MemberWithoutNameFailsWithoutPurge)
{
    for (const char *name : {"''", "NULL"}) {
        PackageFixture f;
        const DemoMember &member = f.Members()[0];
        f.Exec(QStringLiteral("UPDATE Rept_Cust_Info SET CustName=%1 WHERE CustCode='%2'")
                   .arg(QLatin1String(name), member.custCode));
        const QMap<QString, int> before = f.RowCounts();
        ui::MessageBoxRecorder boxes;
        TDM &dm = f.DM();
        ASSERT_TRUE(dm.DB3CON(f.PackagePath()));
        EXPECT_FALSE(dm.DB3Login(member.creditCode));
        EXPECT_EQ(dm.FDB3CustCode, member.custCode) << "the values read from the row stay";
        EXPECT_TRUE(dm.FDB3CustName.isEmpty());
        EXPECT_TRUE(boxes.Requests().empty());
        f.Restart();
        EXPECT_EQ(f.RowCounts(), before);
    }
}

TEST(DB3Login, InvalidReportingItemFailsAfterThePurge)
{
    const char *items[] = {"DELETE FROM Rept_Item", "UPDATE Rept_Item SET ReptCode=0",
                           "UPDATE Rept_Item SET ReptName=''", "UPDATE Rept_Item SET ReptCode=NULL"};
    for (const char *change : items) {
        PackageFixture f;
        const DemoMember &member = f.Members()[2];
        f.Exec(QLatin1String(change));
        ui::MessageBoxRecorder boxes;
        TDM &dm = f.DM();
        ASSERT_TRUE(dm.DB3CON(f.PackagePath()));
        EXPECT_FALSE(dm.DB3Login(member.creditCode)) << change;
        EXPECT_TRUE(boxes.Requests().empty()) << change;
        f.Restart();
        ExpectOnlyMember(f, member.custCode);
        EXPECT_EQ(f.CustCodes(QStringLiteral("Rept_Cust_Info")), QStringList{member.custCode}) << change;
    }
}

TEST(DB3Login, PackageThatIsNotAPackageIsReportedAndClosed)
{
    const char *changes[] = {
        "DROP TABLE Rept_Item", "ALTER TABLE Rept_Item RENAME COLUMN ReptName TO Name",
        "DROP TABLE Rept_Status_Data", // the purge fails in its middle: none of it stays
        "DROP TABLE Rept_Cust_Link",   // the last table of the purge
    };
    for (const char *change : changes) {
        PackageFixture f;
        f.Exec(QLatin1String(change));
        ui::MessageBoxRecorder boxes;
        TDM &dm = f.DM();
        ASSERT_TRUE(dm.DB3CON(f.PackagePath()));
        EXPECT_FALSE(dm.DB3Login(f.Members()[0].creditCode)) << change;
        EXPECT_FALSE(dm.SQLITE->Connected());
        const QStringList texts = boxes.Texts();
        ASSERT_EQ(texts.size(), 2) << change;
        EXPECT_NE(texts[0], kNotRecognised) << "the engine's message comes first";
        EXPECT_EQ(texts[1], kNotRecognised);
        for (const auto &request : boxes.Requests()) {
            EXPECT_EQ(request.caption, QStringLiteral("系统提示"));
            EXPECT_EQ(request.icon, ui::MessageIcon::Error);
        }
        f.Restart();
        EXPECT_EQ(f.CustCodes(QStringLiteral("Rept_Cust_Info")).size(), 3) << change << ": nothing purged";
        // The next attempt opens the package again.
        EXPECT_TRUE(f.DM().DB3CON(f.PackagePath()));
    }
}

// A package damaged on its way to the member, or a file that only bears its name, is named as such in
// Chinese: never as a disk error (which sends the member to check a disk that is fine) and never with
// the engine's English text alone.
TEST(DB3Login, ADamagedOrEmptyPackageIsCalledSoInChinese)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &)> damage;
        QString expected; // the start of the first message; %1 is the package
    } cases[] = {
        {"one byte flipped in a middle page",
         [](const QString &path) {
             QByteArray bytes = filetest::ReadAll(path);
             bytes[bytes.size() / 2 + 100] = static_cast<char>(bytes[bytes.size() / 2 + 100] ^ 1);
             filetest::WriteFile(path, bytes);
         },
         QStringLiteral("数据包“%1”已经损坏")},
        {"empty file", [](const QString &path) { filetest::WriteFile(path, QByteArray()); },
         QStringLiteral("文件“%1”是空的，不是有效的数据包")},
        {"member table missing",
         [](const QString &path) { PackageFixture::Exec(path, QStringLiteral("DROP TABLE Rept_Cust_Info")); },
         QStringLiteral("数据包“%1”缺少这个程序需要的表或字段")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PackageFixture f;
        ASSERT_NO_FATAL_FAILURE(c.damage(f.PackagePath()));
        const QByteArray before = filetest::ReadAll(f.PackagePath());
        ui::MessageBoxRecorder boxes;
        TDM &dm = f.DM();
        if (dm.DB3CON(f.PackagePath())) {
            EXPECT_FALSE(dm.DB3Login(f.Members()[0].creditCode));
        }
        EXPECT_FALSE(dm.SQLITE->Connected());
        const QStringList texts = boxes.Texts();
        ASSERT_GE(texts.size(), 1);
        const QString expected = c.expected.arg(QDir::toNativeSeparators(f.PackagePath()));
        EXPECT_TRUE(texts[0].startsWith(expected)) << texts[0].toStdString();
        for (const QString &text : texts)
            EXPECT_FALSE(text.contains(QStringLiteral("磁盘错误"))) << text.toStdString();
        EXPECT_EQ(filetest::ReadAll(f.PackagePath()), before) << "the file is left as it was";
    }
}

// A power cut that zeroed the last page of a long text: the login refuses the package as one that does not
// decrypt (1603) and leaves it as it was, other members' rows included, instead of sealing the damage in
// with its VACUUM, so the text never comes back with NULs. The catalogue's text is one the purge never
// reads, so only a read of every page before the purge commits finds it.
TEST(DB3Login, AZeroedLastOverflowPageIsRefusedAndTheFileLeftAsItWas)
{
    struct Case
    {
        const char *what;
        const char *table;
        const char *longText; // %1: the member's CustCode
        const char *readBack;
    } const cases[] = {
        {"the member's own text", "Rept_Cust_Info",
         "UPDATE Rept_Cust_Info SET BusinessScope=printf('%.*c', 12000, 'x') WHERE CustCode='%1'",
         "SELECT length(BusinessScope) FROM Rept_Cust_Info WHERE CustCode='%1'"},
        {"a catalogue's text the purge never reads", "Rept_State",
         "INSERT INTO Rept_State VALUES (99, 0, printf('%.*c', 12000, 'x'))",
         "SELECT length(StateName) FROM Rept_State WHERE StateCode=99"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PackageFixture f;
        const QString own = f.Members()[0].custCode;
        f.Exec(QString::fromUtf8(c.longText).arg(own));
        const int last = f.Scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name='%1' AND"
                                                 " pagetype='overflow' ORDER BY path DESC LIMIT 1")
                                      .arg(QString::fromUtf8(c.table)))
                             .toInt();
        const int pageSize = f.Scalar(QStringLiteral("PRAGMA page_size")).toInt();
        ASSERT_GT(last, 1);
        QByteArray bytes = filetest::ReadAll(f.PackagePath());
        bytes.replace(static_cast<qsizetype>(last - 1) * pageSize, pageSize, QByteArray(pageSize, '\0'));
        filetest::WriteFile(f.PackagePath(), bytes);

        ExpectFirstMemberLoginRefusedAsUndecryptable(f);
        EXPECT_EQ(filetest::ReadAll(f.PackagePath()), bytes) << "the package is left as it was, the purge undone";
        EXPECT_THROW(f.Scalar(QString::fromUtf8(c.readBack).arg(own)), std::exception);
    }
}

TEST(DB3Login, MemberTableWithoutCodeColumnMatchesNoMember)
{
    PackageFixture f;
    f.Exec(QStringLiteral("ALTER TABLE Rept_Cust_Info DROP COLUMN OrganizationCode"));
    ui::MessageBoxRecorder boxes;
    TDM &dm = f.DM();
    ASSERT_TRUE(dm.DB3CON(f.PackagePath()));
    EXPECT_FALSE(dm.DB3Login(f.Members()[0].creditCode));
    EXPECT_TRUE(boxes.Requests().empty());
    EXPECT_TRUE(dm.SQLITE->Connected());
}

TEST(DB3Login, ClosedPackageReturnsFalseSilently)
{
    PackageFixture f;
    ui::MessageBoxRecorder boxes;
    EXPECT_FALSE(f.DM().DB3Login(f.Members()[0].creditCode));
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST(DB3Login, MemberCodeWithQuotesAndSqlPurgesOnlyOthers)
{
    // The member's CustCode comes from the package; quotes or SQL text in it must neither break the
    // purge nor widen it to the member's own rows.
    const QString codes[] = {QStringLiteral("O'1"), QStringLiteral("X' OR '1'='1"),
                             QStringLiteral("'); DROP TABLE Rept_Item; --")};
    for (const QString &strange : codes) {
        PackageFixture f;
        const DemoMember &member = f.Members()[1];
        QString quoted = strange;
        quoted.replace(u'\'', QStringLiteral("''"));
        for (const QString &table : PurgedTables())
            f.Exec(
                QStringLiteral("UPDATE %1 SET CustCode='%2' WHERE CustCode='%3'").arg(table, quoted, member.custCode));
        const int ownRows =
            f.Scalar(QStringLiteral("SELECT COUNT(*) FROM Rept_Params_Data WHERE CustCode='%1'").arg(quoted)).toInt();
        ASSERT_GT(ownRows, 0);
        ui::MessageBoxRecorder boxes;
        TDM &dm = f.DM();
        ASSERT_TRUE(dm.DB3CON(f.PackagePath()));
        EXPECT_TRUE(dm.DB3Login(member.creditCode)) << strange.toStdString();
        EXPECT_EQ(dm.FDB3CustCode, strange);
        EXPECT_TRUE(boxes.Requests().empty()) << boxes.Texts().join(u'|').toStdString();
        f.Restart();
        ExpectOnlyMember(f, strange);
        EXPECT_EQ(f.Scalar(QStringLiteral("SELECT COUNT(*) FROM Rept_Params_Data")).toInt(), ownRows);
        EXPECT_EQ(f.Scalar(QStringLiteral("SELECT COUNT(*) FROM Rept_Item")).toInt(), 1);
    }
}

TEST(DB3Login, APackageInUseByAnotherProgramIsSaidSoAndNothingElse)
{
    // Another program holds the package: for the whole open, or while it writes.
    for (const char *hold : {"BEGIN EXCLUSIVE", "BEGIN IMMEDIATE"}) {
        SCOPED_TRACE(hold);
        PackageFixture f;
        const QMap<QString, int> before = f.RowCounts();
        TADConnection other;
        other.Params().SetValue(QStringLiteral("Database"), f.PackagePath());
        other.Params().SetValue(QStringLiteral("Password"), QStringLiteral("VOLK_BEM"));
        other.Open();
        other.ExecSQL(QLatin1String(hold));
        ui::MessageBoxRecorder boxes;
        TDM &dm = f.DM();
        dm.SQLITE->Params().SetValue(QStringLiteral("BusyTimeout"), QStringLiteral("200"));
        const bool opened = dm.DB3CON(f.PackagePath());
        EXPECT_EQ(opened, QByteArray(hold) == "BEGIN IMMEDIATE");
        if (opened) {
            EXPECT_FALSE(dm.DB3Login(f.Members()[0].creditCode));
        }
        EXPECT_FALSE(dm.SQLITE->Connected());
        ASSERT_EQ(boxes.Texts().size(), 1) << boxes.Texts().join(u'|').toStdString();
        EXPECT_TRUE(boxes.Texts()[0].startsWith(
            QStringLiteral("数据包“%1”正在被另一个程序使用").arg(QDir::toNativeSeparators(f.PackagePath()))))
            << boxes.Texts()[0].toStdString();
        EXPECT_EQ(boxes.Requests()[0].icon, ui::MessageIcon::Error);
        other.ExecSQL(QStringLiteral("ROLLBACK"));
        other.Close();
        EXPECT_EQ(f.RowCounts(), before);
    }
}

TEST(DB3CON, MissingPackageIsNamedAndNotCreated)
{
    PackageFixture f;
    const QString missing = f.Folder() + QStringLiteral("/elsewhere/ZELM.DB3");
    const QString missingHere = f.Folder() + QStringLiteral("/ZELM2.DB3");
    for (const QString &path : {missing, missingHere}) {
        ui::MessageBoxRecorder boxes;
        EXPECT_FALSE(f.DM().DB3CON(path));
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_EQ(boxes.Requests()[0].icon, ui::MessageIcon::Error);
        EXPECT_TRUE(boxes.Texts()[0].contains(QFileInfo(path).absoluteFilePath())) << boxes.Texts()[0].toStdString();
        EXPECT_TRUE(boxes.Texts()[0].contains(QStringLiteral("数据包")));
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
        EXPECT_FALSE(f.DM().SQLITE->Connected());
    }
}

TEST(DB3CON, FilesThatAreNoPackageShowTheEnginesMessage)
{
    PackageFixture f;
    struct Case
    {
        const char *name;
        QByteArray content;
        const char *expected; // a piece of the message
    };
    PackageFixture plainSource;
    const QString plainPath = plainSource.Folder() + QStringLiteral("/plain.db3");
    DemoPackageOptions plain;
    plain.members = 1;
    plain.encrypted = false;
    WriteDemoPackage(plainPath, plain);
    QFile plainFile(plainPath);
    ASSERT_TRUE(plainFile.open(QIODevice::ReadOnly));
    const Case cases[] = {
        {"text.db3", QByteArray("this is a letter, not a package\n").repeated(200),
         "无法解密：密码不对，或者文件已经损坏"},
        {"plain.db3", plainFile.readAll(), "没有加密，不是有效的数据包"},
    };
    for (const Case &c : cases) {
        const QString path = f.Folder() + u'/' + QLatin1String(c.name);
        ASSERT_NO_FATAL_FAILURE(filetest::WriteFile(path, c.content));
        ui::MessageBoxRecorder boxes;
        EXPECT_FALSE(f.DM().DB3CON(path)) << c.name;
        ASSERT_EQ(boxes.Requests().size(), 1u) << c.name;
        EXPECT_TRUE(boxes.Texts()[0].contains(QString::fromUtf8(c.expected))) << boxes.Texts()[0].toStdString();
        EXPECT_FALSE(f.DM().SQLITE->Connected());
    }
}

// A package written by a later version of the file format: the engine would take it as read-only (a
// newer write version) or as no database at all (a newer read version). The member hears which it is,
// not that the file's attributes are wrong, and the file is not touched.
TEST(DB3CON, APackageOfANewerFileFormatIsSaidSoAndLeftAlone)
{
    for (const int headerByte : {18, 19}) {
        SCOPED_TRACE(headerByte);
        PackageFixture f;
        QByteArray bytes = filetest::ReadAll(f.PackagePath());
        bytes[headerByte] = 3;
        ASSERT_NO_FATAL_FAILURE(filetest::WriteFile(f.PackagePath(), bytes));
        ui::MessageBoxRecorder boxes;
        TDM &dm = f.DM();
        if (dm.DB3CON(f.PackagePath())) {
            EXPECT_FALSE(dm.DB3Login(f.Members()[0].creditCode));
        }
        EXPECT_FALSE(dm.SQLITE->Connected());
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts()[0].startsWith(
            QStringLiteral("数据包“%1”的文件格式比这个程序新").arg(QDir::toNativeSeparators(f.PackagePath()))))
            << boxes.Texts()[0].toStdString();
        EXPECT_EQ(filetest::ReadAll(f.PackagePath()), bytes);
    }
}

TEST(DB3CON, SecondOpenClosesTheFirstAndGuardSeesOpenConnection)
{
    PackageFixture a;
    PackageFixture b(1);
    TDM &dm = a.DM();
    EXPECT_NO_THROW(dm.CheckNoConnection());
    ASSERT_TRUE(dm.DB3CON(a.PackagePath()));
    try {
        dm.CheckNoConnection();
        ADD_FAILURE() << "an open connection passes the guard";
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "数据库已经连接！！！");
    }
    ASSERT_TRUE(dm.DB3CON(b.PackagePath()));
    EXPECT_EQ(dm.SQLITE->Params().Value(QStringLiteral("Database")), b.PackagePath());
    // The one member of b logs in; a's members are not in this package.
    EXPECT_FALSE(dm.DB3Login(a.Members()[2].creditCode));
    EXPECT_TRUE(dm.DB3Login(b.Members()[0].creditCode));
}

} // namespace

TEST(DB3CON, AJournalOfAnotherPackageIsNamedAndThePackageStaysAsItIs)
{
    PackageFixture f;
    PackageFixture other;
    // Another package's crash: its journal holds page 1 (every commit journals it) and, through the small
    // cache, is synced with its record count before the transaction ends.
    TADConnection writer;
    writer.Params().SetValue(QStringLiteral("Database"), other.PackagePath());
    writer.Params().SetValue(QStringLiteral("Password"), QStringLiteral("VOLK_BEM"));
    writer.Open();
    writer.ExecSQL(QStringLiteral("PRAGMA cache_size=5; BEGIN; PRAGMA user_version=7;"
                                  "CREATE TABLE filler AS WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM k "
                                  "WHERE x<3000) SELECT x, hex(randomblob(100)) AS body FROM k;"));
    const QString journal = f.PackagePath() + QStringLiteral("-journal");
    ASSERT_TRUE(QFile::copy(other.PackagePath() + QStringLiteral("-journal"), journal));
    writer.ExecSQL(QStringLiteral("ROLLBACK"));
    writer.Close();

    const QByteArray package = filetest::ReadAll(f.PackagePath());
    const QByteArray stale = filetest::ReadAll(journal);
    ui::MessageBoxRecorder boxes;
    TDM &dm = f.DM();
    if (dm.DB3CON(f.PackagePath())) {
        EXPECT_FALSE(dm.DB3Login(f.Members()[0].creditCode));
    }
    ASSERT_FALSE(boxes.Texts().isEmpty());
    const QString name = QDir::toNativeSeparators(f.PackagePath());
    EXPECT_TRUE(boxes.Texts()[0].startsWith(
        QStringLiteral("数据包“%1”旁边的日志文件“%1-journal”不属于这个数据包，数据包没有被改动。").arg(name)))
        << boxes.Texts().join(u'|').toStdString();
    EXPECT_EQ(filetest::ReadAll(f.PackagePath()), package);
    EXPECT_EQ(filetest::ReadAll(journal), stale);
}

TEST(DB3Login, APackageThatCannotBeWrittenIsSaidSoAndNotCalledUnrecognised)
{
    PackageFixture f;
    const QMap<QString, int> before = f.RowCounts();
    TDM &dm = f.DM();
    ASSERT_TRUE(dm.DB3CON(f.PackagePath()));
    // What a read-only file gives the purge, without depending on who runs the test (root writes anyway).
    dm.SQLITE->ExecSQL(QStringLiteral("PRAGMA query_only=1"));
    ui::MessageBoxRecorder boxes;
    EXPECT_FALSE(dm.DB3Login(f.Members()[0].creditCode));
    ASSERT_EQ(boxes.Texts().size(), 1) << boxes.Texts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.Texts()[0].contains(QStringLiteral("是只读的，不能保存修改"))) << boxes.Texts()[0].toStdString();
    EXPECT_EQ(f.RowCounts(), before);
}
