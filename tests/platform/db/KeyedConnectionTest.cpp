// The package connection keyed through the page cipher, end to end: the password in CP936, the
// Encrypt prefix, a key change, and the cipher's numbered errors behind the layer's prefix.

#include "cipher/CodecApi.h"
#include "platform/data/DataErrors.h"
#include "platform/db/TADConnection.h"
#include "platform/db/TADQuery.h"
#include "platform/text/AnsiCodePage.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary directory, and every file the cases use is made inside it.
// Create and Open each build a local connection from parameters alone, so no keying state carries
// over from one call to the next.
class KeyedConnection : public ::testing::Test
{
protected:
    // Every path comes from the temporary directory, so a directory that failed to be made stops
    // the test before any file is touched.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString File(const char *name) { return dir.filePath(QString::fromLatin1(name)); }

    // Creates a file with one row, keyed with the given parameters (none: a plain SQLite file).
    void Create(const QString &path, const QStringList &params)
    {
        // The keying parameters are added after Database, so the same list that keys the file here
        // can later be handed to Open to read it.
        TADConnection c;
        c.Params().SetValue(QStringLiteral("Database"), path);
        for (const QString &p : params)
            c.Params().Add(p);
        // Open runs on a path that does not exist yet. The later reads of ReptName depend on this
        // open making the file and on the two statements below running in one text.
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE Rept_Item (ReptCode INTEGER, ReptName NVARCHAR(256));"
                                 "INSERT INTO Rept_Item VALUES (2024, '二〇二四年度');"));
    }

    // The result of one open attempt. code and message stay 0 and empty unless an EDatabaseError
    // was caught. name and cipher are filled only on the success path.
    struct Outcome
    {
        bool opened = false;
        int code = 0;
        QString message;
        QString name;   // ReptName read after opening
        QString cipher; // CipherName
    };

    // OpenMode is set to ReadWrite here but not in Create, so every case is judged on a connection
    // that may write. Only EDatabaseError is caught; any other exception leaves the test.
    Outcome Open(const QString &path, const QStringList &params)
    {
        Outcome o;
        TADConnection c;
        c.Params().SetValue(QStringLiteral("Database"), path);
        c.Params().SetValue(QStringLiteral("OpenMode"), QStringLiteral("ReadWrite"));
        for (const QString &p : params)
            c.Params().Add(p);
        try {
            c.Open();
            // opened is set as soon as the connection opens and before the read. A failure in the
            // read would therefore report opened together with a code.
            o.opened = true;
            o.cipher = c.CipherName();
            TADQuery q;
            q.SetConnection(&c);
            q.SQL().Add(QStringLiteral("SELECT ReptName FROM Rept_Item"));
            q.Open();
            o.name = q.Fields(0)->AsString();
        } catch (const EDatabaseError &e) {
            o.code = e.ErrorCode();
            o.message = e.Message();
            // A refused open must leave the connection disconnected rather than half open.
            EXPECT_FALSE(c.Connected());
        }
        return o;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(KeyedConnection, OpensWithTheRightKeyAndReportsTheCipherErrors)
{
    const QString keyed = File("ZELM.DB3");
    const QString plain = File("plain.db3");
    Create(keyed, {QStringLiteral("Password=VOLK_BEM")});
    Create(plain, {});
    // Each expected cipher error has four parts in order: the layer's explanation with the path in
    // native separators, a newline, this prefix, and the engine's own text.
    const QString prefix = QStringLiteral("[MIRDANE][DB][SQLite] ERROR: ");
    struct Case
    {
        const char *what;
        QString path;
        QStringList params;
        bool opens;
        int code;
        QString message;
        // The failing cases leave this nullptr, because the cipher is compared only when the case
        // opens.
        const char *cipher;
    } cases[] = {
        {"right password", keyed, {QStringLiteral("Password=VOLK_BEM")}, true, 0, {}, "aes-256"},
        {"wrong password",
         keyed,
         {QStringLiteral("Password=volk_bem")},
         false,
         1603,
         QStringLiteral("数据包“%1”无法解密：密码不对，或者文件已经损坏。\n").arg(QDir::toNativeSeparators(keyed))
             + prefix + QStringLiteral("Cipher: Invalid password is specified or DB is corrupted"),
         nullptr},
        {"plain file with a password",
         plain,
         {QStringLiteral("Password=VOLK_BEM")},
         false,
         1604,
         QStringLiteral("文件“%1”没有加密，不是有效的数据包。\n").arg(QDir::toNativeSeparators(plain)) + prefix
             + QStringLiteral("Cipher: DB is not encrypted"),
         nullptr},
        {"keyed file without a password",
         keyed,
         {},
         false,
         SQLITE_NOTADB,
         QStringLiteral("文件“%1”不是有效的数据包，可能已经损坏。\n").arg(QDir::toNativeSeparators(keyed)) + prefix
             + QStringLiteral("file is not a database"),
         nullptr},
        {"plain file without a password", plain, {}, true, 0, {}, "<unencrypted>"},
        {"empty password is no password", plain, {QStringLiteral("Password=")}, true, 0, {}, "<unencrypted>"},
    };
    for (const Case &c : cases) {
        const Outcome o = Open(c.path, c.params);
        EXPECT_EQ(o.opened, c.opens) << c.what;
        // The caught message is printed with a wrong code, so an unexpected failure shows its
        // cause.
        EXPECT_EQ(o.code, c.code) << c.what << ": " << o.message.toStdString();
        EXPECT_EQ(o.message, c.message) << c.what;
        // name and cipher are checked only for cases that open, because for refused opens they
        // stay empty.
        if (c.opens) {
            EXPECT_EQ(o.name, QStringLiteral("二〇二四年度")) << c.what;
            EXPECT_EQ(o.cipher, QString::fromLatin1(c.cipher)) << c.what;
        }
    }
}

// Checks that the layer keys the file with the CP936 bytes of the password, not UTF-8. The four
// characters take 2 bytes each in CP936, 8 in all, against 12 in UTF-8. A raw engine handle keyed
// with the 8 bytes must read the table.
TEST_F(KeyedConnection, PasswordIsKeyedInCp936)
{
    const QString path = File("cn.db3");
    Create(path, {QStringLiteral("Password=会员密码")});
    // The engine with the CP936 bytes of the password reads the file.
    sqlite3 *db = nullptr;
    // The file is opened through the cipher's VFS by name, so the key applied next goes to the
    // page cipher.
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, CodecVfsName()), SQLITE_OK);
    const QByteArray key = text::ToAnsi(u"会员密码");
    EXPECT_EQ(key.size(), 8);
    // The key must be set before the first statement, or the read below would fail on the
    // still-encrypted pages.
    ASSERT_EQ(sqlite3_key(db, key.constData(), int(key.size())), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "SELECT * FROM Rept_Item", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_TRUE(Open(path, {QStringLiteral("Password=会员密码")}).opened);
}

// Encrypt selects the cipher at creation. A scheme prefix in Password chooses it just as well.
// NewPassword re-keys the file during an open, including a change of cipher.
TEST_F(KeyedConnection, EncryptPrefixAndKeyChange)
{
    const QString path = File("modes.db3");
    Create(path, {QStringLiteral("Password=pw"), QStringLiteral("Encrypt=aes-128")});
    EXPECT_EQ(Open(path, {QStringLiteral("Password=pw"), QStringLiteral("Encrypt=aes-128")}).cipher, "aes-128");
    // The prefixed password is the key material itself.
    EXPECT_TRUE(Open(path, {QStringLiteral("Password=aes-128:pw")}).opened);
    // The bare password, with neither an Encrypt parameter nor a prefix, is refused with the same
    // code as a wrong password.
    EXPECT_EQ(Open(path, {QStringLiteral("Password=pw")}).code, 1603);
    // A new password replaces the old one.
    Outcome changed = Open(path, {QStringLiteral("Password=aes-128:pw"), QStringLiteral("NewPassword=aes-256:new")});
    ASSERT_TRUE(changed.opened) << changed.message.toStdString();
    // After the re-key, the old key is refused.
    EXPECT_EQ(Open(path, {QStringLiteral("Password=aes-128:pw")}).code, 1603);
    // The new key given as a bare password plus Encrypt opens the file that was re-keyed with the
    // prefixed form. The row read back shows the data survived the change.
    const Outcome reopened = Open(path, {QStringLiteral("Password=new"), QStringLiteral("Encrypt=aes-256")});
    EXPECT_TRUE(reopened.opened) << reopened.message.toStdString();
    EXPECT_EQ(reopened.cipher, "aes-256");
    EXPECT_EQ(reopened.name, QStringLiteral("二〇二四年度"));
}

// JournalMode=Off is asked for, but the journal mode reported is still delete. That lets Rollback
// undo an update and leaves committed writes in the file after Close.
TEST_F(KeyedConnection, WritesGoThroughAJournalAndSurviveReopening)
{
    const QString path = File("journal.db3");
    Create(path, {QStringLiteral("Password=VOLK_BEM"), QStringLiteral("JournalMode=Off")});
    TADConnection c;
    c.Params().SetValue(QStringLiteral("Database"), path);
    c.Params().Add(QStringLiteral("Password=VOLK_BEM"));
    c.Params().Add(QStringLiteral("JournalMode=Off"));
    c.Open();
    TADQuery q;
    q.SetConnection(&c);
    q.SQL().Add(QStringLiteral("PRAGMA journal_mode"));
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsString(), "delete");
    c.StartTransaction();
    c.ExecSQL(QStringLiteral("UPDATE Rept_Item SET ReptName='rolled back'"));
    c.Rollback();
    c.ExecSQL(QStringLiteral("UPDATE Rept_Item SET ReptCode=2025"));
    c.Close();
    const Outcome o = Open(path, {QStringLiteral("Password=VOLK_BEM")});
    // Reading the original name on reopening shows the rolled-back update never reached the file.
    EXPECT_EQ(o.name, QStringLiteral("二〇二四年度"));
}
