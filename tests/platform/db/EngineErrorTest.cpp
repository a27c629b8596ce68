// What a member reads when the engine fails: a Chinese sentence naming the file or the fields, the
// engine's own text kept below it; and a package another program holds locked is waited for, then
// reported as in use.
#include "PackageTablesFixture.h"

#include "platform/db/EngineError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kPrefix = QStringLiteral("[MIRDANE][DB][SQLite] ERROR: ");

TEST(EngineMessage, EachCommonErrorHasItsChineseSentenceAndKeepsTheEngineText)
{
    const QString file = QStringLiteral("/home/member/MIRDANE/ZELM.DB3");
    struct Case
    {
        int code;
        const char *engineText;
        QString sentence; // empty: the engine's text alone
    } cases[] = {
        {SQLITE_NOTADB, "file is not a database", QStringLiteral("文件“%1”不是有效的数据包，可能已经损坏。").arg(file)},
        {SQLITE_CORRUPT, "database disk image is malformed",
         QStringLiteral("数据包“%1”已经损坏。请换用数据包的备份，或者向协会重新索取数据包。").arg(file)},
        // A page whose seal does not hold: damage, not a failing disk.
        {SQLITE_IOERR_DATA, "disk I/O error",
         QStringLiteral("数据包“%1”已经损坏，有的数据页无法读出。请换用数据包的备份，或者向协会重新索取数据包。")
             .arg(file)},
        {SQLITE_FULL, "database or disk is full",
         QStringLiteral("磁盘空间已满，数据无法写入数据包“%1”。请清理磁盘后再试。").arg(file)},
        {SQLITE_READONLY_DIRECTORY, "attempt to write a readonly database",
         QStringLiteral("数据包“%1”是只读的，不能保存修改。请检查文件的只读属性和所在文件夹的写入权限。").arg(file)},
        {SQLITE_READONLY_DBMOVED, "attempt to write a readonly database",
         QStringLiteral("数据包“%1”在程序运行时被移走、改名、删除或换成了别的文件，修改没有保存，也没有写入那里的文件。"
                        "请把原来的数据包放回“%1”（移走的那个文件，或最后一次保存之后复制的副本；较早的副本不行）后再"
                        "保存；如果放不回去，请关闭程序后重新启动，再重新输入这次的修改。")
             .arg(file)},
        {SQLITE_BUSY, "database is locked",
         QStringLiteral("数据包“%1”正在被另一个程序使用。请关闭使用它的程序后再试。").arg(file)},
        {SQLITE_LOCKED, "database table is locked",
         QStringLiteral("数据包“%1”正在被另一个程序使用。请关闭使用它的程序后再试。").arg(file)},
        {SQLITE_IOERR_WRITE, "disk I/O error", QStringLiteral("读写数据包“%1”时发生磁盘错误。").arg(file)},
        {SQLITE_CANTOPEN, "unable to open database file",
         QStringLiteral("无法打开数据包“%1”。请检查文件是否存在以及读写权限。").arg(file)},
        {SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed: Rept_Cust_Link.CustCode, Rept_Cust_Link.LinkCode",
         QStringLiteral("字段[CustCode、LinkCode]的值与已有的记录重复，不能保存。")},
        {SQLITE_CONSTRAINT_PRIMARYKEY, "UNIQUE constraint failed: Rept_Cust_Info.CustCode",
         QStringLiteral("字段[CustCode]的值与已有的记录重复，不能保存。")},
        {SQLITE_CONSTRAINT_NOTNULL, "NOT NULL constraint failed: Rept_Item.ReptName",
         QStringLiteral("字段[ReptName]必须有值，不能保存。")},
        {SQLITE_CONSTRAINT_CHECK, "CHECK constraint failed: positive",
         QStringLiteral("数据不符合检查条件[positive]，不能保存。")},
        {SQLITE_CONSTRAINT_TRIGGER, "写入被拒绝", QStringLiteral("数据不符合数据包的要求，不能保存。")},
        {SQLITE_ERROR, "no such table: Nope", QString()},
    };
    for (const Case &c : cases) {
        const QString engineText = QString::fromUtf8(c.engineText);
        const QString expected =
            c.sentence.isEmpty() ? kPrefix + engineText : c.sentence + u'\n' + kPrefix + engineText;
        EXPECT_EQ(db::EngineMessage(c.code, engineText, file), expected) << c.engineText;
    }
}

class EngineErrorTest : public PackageTablesFixture
{
protected:
    // The error of the first call that fails, with its code.
    template <typename F>
    std::pair<QString, int> Failure(F &&f)
    {
        try {
            f();
        } catch (const EDatabaseError &e) {
            return {e.Message(), e.ErrorCode()};
        }
        return {};
    }
    QString Native() const { return QDir::toNativeSeparators(path); }
};

TEST_F(EngineErrorTest, RealFailuresNameTheFileOrTheField)
{
    // A damaged file: not a database.
    const QString damaged = dir.filePath(QStringLiteral("damaged.DB3"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    TADConnection other;
    other.Params().SetValue(QStringLiteral("Database"), damaged);
    auto [notADb, notADbCode] = Failure([&] { other.Open(); });
    EXPECT_EQ(notADbCode, SQLITE_NOTADB);
    EXPECT_TRUE(notADb.startsWith(QStringLiteral("文件“%1”不是有效的数据包").arg(QDir::toNativeSeparators(damaged))))
        << notADb.toStdString();
    EXPECT_TRUE(notADb.endsWith(kPrefix + QStringLiteral("file is not a database")));

    // A full disk, as the engine sees it when the file may not grow.
    conn.ExecSQL(QStringLiteral("PRAGMA max_page_count=") + Scalar(QStringLiteral("PRAGMA page_count")));
    auto [full, fullCode] = Failure([&] {
        conn.ExecSQL(QStringLiteral("INSERT INTO Rept_Status_Data VALUES (1,'C001',1,1,hex(zeroblob(100000)))"));
    });
    EXPECT_EQ(fullCode & 0xff, SQLITE_FULL);
    EXPECT_TRUE(full.contains(QStringLiteral("磁盘空间已满"))) << full.toStdString();
    EXPECT_TRUE(full.contains(Native()));

    // A constraint names the field.
    auto [unique, uniqueCode] =
        Failure([&] { conn.ExecSQL(QStringLiteral("INSERT INTO Rept_Cust_Info (CustCode) VALUES ('C001')")); });
    EXPECT_EQ(uniqueCode & 0xff, SQLITE_CONSTRAINT);
    EXPECT_TRUE(unique.startsWith(QStringLiteral("字段[CustCode]"))) << unique.toStdString();

    // A package opened read-only refuses a change.
    conn.Close();
    conn.Params().SetValue(QStringLiteral("OpenMode"), QStringLiteral("ReadOnly"));
    conn.Open();
    auto [readOnly, readOnlyCode] = Failure([&] { conn.ExecSQL(QStringLiteral("DELETE FROM Rept_Cust_Duty")); });
    EXPECT_EQ(readOnlyCode & 0xff, SQLITE_READONLY);
    EXPECT_TRUE(readOnly.startsWith(QStringLiteral("数据包“%1”是只读的").arg(Native()))) << readOnly.toStdString();
}

// The member's folder tidied while the program runs: the engine keeps writing to the file it opened,
// which is no longer the package at that place, so a save must be refused and the member told to put
// the package back; once it is back, the same save goes through.
TEST_F(EngineErrorTest, APackageMovedAwayWhileOpenRefusesTheSaveUntilItIsBack)
{
    const QString aside = dir.filePath(QStringLiteral("aside.DB3"));
    struct Case
    {
        const char *name;
        std::function<void()> takeAway;
    } cases[] = {
        {"renamed", [&] { ASSERT_TRUE(QFile::rename(path, aside)); }},
        // Deleted; a second name for the same file stands in for the member's copy from the bin.
        {"deleted",
         [&] {
             ASSERT_EQ(::link(path.toLocal8Bit().constData(), aside.toLocal8Bit().constData()), 0);
             ASSERT_TRUE(QFile::remove(path));
         }},
        {"replaced by another file",
         [&] {
             ASSERT_TRUE(QFile::rename(path, aside));
             ASSERT_TRUE(QFile::copy(aside, path));
         }},
    };
    int linkCode = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.takeAway();
        const QString insert = QStringLiteral("INSERT INTO Rept_Cust_Link (CustCode,LinkCode) VALUES ('C001',%1)");
        auto [moved, movedCode] = Failure([&] { conn.ExecSQL(insert.arg(linkCode)); });
        EXPECT_EQ(movedCode & 0xff, SQLITE_READONLY);
        EXPECT_TRUE(db::IsPlaceError(EDatabaseError(moved, movedCode)));
        EXPECT_TRUE(moved.startsWith(QStringLiteral("数据包“%1”在程序运行时被移走").arg(Native())))
            << moved.toStdString();
        EXPECT_TRUE(moved.contains(QStringLiteral("请把原来的数据包放回")));

        QFile::remove(path);
        ASSERT_TRUE(QFile::rename(aside, path));
        EXPECT_NO_THROW(conn.ExecSQL(insert.arg(linkCode)));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Rept_Cust_Link WHERE LinkCode=%1").arg(linkCode)),
                  QStringLiteral("1"));
        ++linkCode;
    }
}

// Makes a folder refuse new files even to root (the immutable flag); false where the file system has
// no such flag.
bool SetImmutable(const QString &folder, bool on)
{
    const int fd = ::open(folder.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// A save needs its journal beside the package. A folder that refuses it makes the package as good as
// read-only: the member is told so, not that the package (open all along) cannot be opened.
TEST_F(EngineErrorTest, AFolderThatRefusesTheJournalIsReportedAsReadOnly)
{
    if (!SetImmutable(dir.path(), true))
        GTEST_SKIP() << "no immutable flag on this file system";
    auto [refused, refusedCode] =
        Failure([&] { conn.ExecSQL(QStringLiteral("DELETE FROM Rept_Cust_Link WHERE LinkCode=7")); });
    ASSERT_TRUE(SetImmutable(dir.path(), false));
    EXPECT_EQ(refusedCode & 0xff, SQLITE_READONLY);
    EXPECT_TRUE(db::IsPlaceError(EDatabaseError(refused, refusedCode)));
    EXPECT_TRUE(refused.startsWith(QStringLiteral("数据包“%1”是只读的").arg(Native()))) << refused.toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Rept_Cust_Link WHERE LinkCode=7")), QStringLiteral("1"));

    EXPECT_NO_THROW(conn.ExecSQL(QStringLiteral("DELETE FROM Rept_Cust_Link WHERE LinkCode=7")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Rept_Cust_Link WHERE LinkCode=7")), QStringLiteral("0"));
}

TEST_F(EngineErrorTest, AHeldWriteLockIsWaitedForThenReportedAsInUse)
{
    conn.ExecSQL(QStringLiteral("BEGIN EXCLUSIVE; DELETE FROM Rept_Cust_Duty;"));

    // A second connection with a short wait: it waits that long, then hears that the package is in use.
    TADConnection second;
    second.Params().SetValue(QStringLiteral("Database"), path);
    second.Params().SetValue(QStringLiteral("BusyTimeout"), QStringLiteral("300"));
    QElapsedTimer clock;
    clock.start();
    try {
        second.Open();
        FAIL() << "opened a package held by another connection";
    } catch (const EDatabaseError &e) {
        EXPECT_GE(clock.elapsed(), 250);
        EXPECT_TRUE(db::IsInUseError(e));
        EXPECT_EQ(e.Message(),
                  QStringLiteral("数据包“%1”正在被另一个程序使用。请关闭使用它的程序后再试。\n").arg(Native()) + kPrefix
                      + QStringLiteral("database is locked"));
    }

    // With the usual wait a lock released meanwhile is no error at all.
    TADConnection third;
    third.Params().SetValue(QStringLiteral("Database"), path);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        conn.ExecSQL(QStringLiteral("ROLLBACK"));
    });
    EXPECT_NO_THROW(third.Open());
    EXPECT_NO_THROW(third.ExecSQL(QStringLiteral("DELETE FROM Rept_Cust_Link WHERE LinkCode=7")));
    release.join();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Rept_Cust_Duty")), QStringLiteral("2"));

    // Other errors are not "in use".
    EXPECT_FALSE(db::IsInUseError(EDatabaseError(QStringLiteral("x"), 1603)));
    EXPECT_FALSE(db::IsInUseError(EDatabaseError(QStringLiteral("x"), SQLITE_FULL)));
}

} // namespace
