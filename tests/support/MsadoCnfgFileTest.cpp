// The connection file: its exact bytes, its rights, what is read back and what is never remembered.
#include "MsadoFixture.h"
#include "support/HexText.h"
#include "support/SupportError.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Builds the expected file image: StrToHex of the whole line, padded with zero bytes to 261. For
// example, a 32-character line becomes 64 hex bytes followed by 197 zero bytes.
QByteArray FileFor(const QString &c)
{
    QByteArray t = support::StrToHex(c).toLatin1();
    t.append(QByteArray(261 - t.size(), '\0'));
    return t;
}

// The values inside the line are already hex text, and FileFor hexes the whole line again. The
// first zero at 64 confirms the 32-character line.
TEST_F(MsadoTest, WritesTheExactFileWithOwnerOnlyRights)
{
    msado->MutableParams().UID = "sa";
    msado->MutableParams().PWD = "";
    msado->MutableParams().SVR = "(Local)";
    ASSERT_TRUE(msado->SaveCnfgFile());
    EXPECT_EQ(CnfgPath(), tmp.path() + "/app/cnfg/{B87D7A80-E793-4E7D-9E41-2124637B9D5D}");
    const QByteArray bytes = ReadBytes(CnfgPath());
    EXPECT_EQ(bytes, FileFor("UID=7361,PWD=,SVR=284C6F63616C29"));
    EXPECT_EQ(bytes.indexOf('\0'), 64);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(CnfgPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // An existing file with wider rights is narrowed when written again.
    ASSERT_EQ(::chmod(QFile::encodeName(CnfgPath()).constData(), 0644), 0);
    msado->SaveCnfgFile();
    ASSERT_EQ(::stat(QFile::encodeName(CnfgPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// While it lives, no file of this process may grow past `bytes`: a write beyond fails as on a full disk.
class FileSizeLimit
{
public:
    // Keeps the old limits and ignores SIGXFSZ, so an oversized write fails with an error instead
    // of killing the process. The hard maximum is left as it was so the destructor can restore the
    // soft limit.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the file-size limit and the previous SIGXFSZ handler in the reverse order of the
    // constructor.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(MsadoTest, AFailedWriteKeepsTheRememberedValues)
{
    msado->MutableParams().UID = "sa";
    msado->MutableParams().PWD = "secret";
    msado->MutableParams().SVR = "db1";
    ASSERT_TRUE(msado->SaveCnfgFile());
    const QByteArray before = ReadBytes(CnfgPath());

    msado->MutableParams().SVR = "db2";
    // Both limits are below the 261-byte file: 0 fails the first byte and 100 fails partway
    // through. Each must raise rather than leave a shortened file.
    for (const rlim_t room : {rlim_t(0), rlim_t(100)}) {
        SCOPED_TRACE(room);
        FileSizeLimit limit(room);
        EXPECT_THROW(msado->SaveCnfgFile(), ESupportError);
    }
    EXPECT_EQ(ReadBytes(CnfgPath()), before);
    // Hidden files are listed as well, so a leftover temporary file from the failed write would
    // show up here.
    EXPECT_EQ(QDir(QFileInfo(CnfgPath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(CnfgPath()).fileName()});
    // Reloading shows the first save's values, including the password, so neither failed save
    // reached the file.
    msado->LoadCnfgFile();
    EXPECT_EQ(msado->Params().PWD, "secret");
    EXPECT_EQ(msado->Params().SVR, "db1");
}

TEST_F(MsadoTest, ReadsOnlyWholeFilesAndOnlyTheirFirst261Bytes)
{
    // Each value is hexed before FileFor hexes the line, so the comma and space in the password
    // cannot split the fields.
    const QByteArray good = FileFor("UID=" + support::StrToHex("用户") + ",PWD=" + support::StrToHex("p,w d")
                                    + ",SVR=" + support::StrToHex("db1"));
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QString uid, svr;
    } cases[] = {
        {"whole", good, "用户", "db1"},
        {"200 bytes", good.left(200), "", ""},
        {"300 bytes", good + QByteArray(39, 'F'), "用户", "db1"},
    };
    for (const Case &c : cases) {
        WriteBytes(CnfgPath(), c.bytes);
        msado->LoadCnfgFile();
        EXPECT_EQ(msado->Params().UID, c.uid) << c.what;
        EXPECT_EQ(msado->Params().SVR, c.svr) << c.what;
        // DAT comes from the default database, not from the file, so it is the same in every case.
        EXPECT_EQ(msado->Params().DAT, "ZELM") << c.what;
    }
    WriteBytes(CnfgPath(), good);
    QStringList info;
    EXPECT_TRUE(msado->GetCnfgInfo(info));
    // GetCnfgInfo lists the decoded values, followed by DAT and an empty CON.
    EXPECT_EQ(info, QStringList({"UID=用户", "PWD=p,w d", "SVR=db1", "DAT=ZELM", "CON="}));
}

TEST_F(MsadoTest, OverLongValuesLeaveAFileOfEmptyValues)
{
    msado->MutableParams().UID = "sa";
    msado->MutableParams().PWD = "old";
    msado->MutableParams().SVR = "old-server";
    msado->SaveCnfgFile();
    // 58 ANSI bytes fit; 59 do not.
    msado->MutableParams().UID = "sa";
    // UID "sa" plus 56 characters of PWD is 58 value bytes. Hexed, that is 116 characters plus the
    // 14 of "UID=,PWD=,SVR=", a 130-character line. Hexed again it gives 260 bytes, one short of
    // 261.
    msado->MutableParams().PWD = QString(56, 'p');
    msado->MutableParams().SVR = "";
    msado->SaveCnfgFile();
    EXPECT_EQ(ReadBytes(CnfgPath()).indexOf('\0'), 260);
    // One more byte makes 262 > 261, so the save writes a file of empty values instead of the old
    // ones.
    msado->MutableParams().SVR = "x";
    msado->SaveCnfgFile();
    const QByteArray bytes = ReadBytes(CnfgPath());
    EXPECT_EQ(bytes, FileFor("UID=,PWD=,SVR="));
    msado->LoadCnfgFile();
    EXPECT_TRUE(msado->Params().SVR.isEmpty());
    EXPECT_TRUE(msado->Params().PWD.isEmpty());
}

TEST_F(MsadoTest, WithoutUseConfigTheFileIsDeleted)
{
    msado->MutableParams().UID = "sa";
    msado->SaveCnfgFile();
    ASSERT_TRUE(QFileInfo::exists(CnfgPath()));
    msado->SetUseConfig(false);
    // With UseConfig off, loading either reports failure or gives no user, and it removes the
    // file.
    EXPECT_FALSE(msado->LoadCnfgFile() && !msado->Params().UID.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(CnfgPath()));
    msado->SetUseConfig(true);
    msado->SaveCnfgFile();
    msado->SetUseConfig(false);
    // A save with UseConfig off deletes the file instead of writing it.
    msado->SaveCnfgFile();
    EXPECT_FALSE(QFileInfo::exists(CnfgPath()));
    msado->SetUseConfig(true);
    msado->SaveCnfgFile();
    EXPECT_TRUE(msado->DeleteCnfg());
    EXPECT_FALSE(QFileInfo::exists(CnfgPath()));
}

} // namespace
