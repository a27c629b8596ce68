/*
 * Checks the MD5 helpers. The string entry points (Latin-1 bytes, text, wide text, raw buffer) are
 * run against the standard test suite and against padding lengths either side of the 64-byte
 * block. The tests also cover text digested through its CP936 bytes, digest comparison, files
 * compared with the md5sum tool, and streams or devices that must be digested from their start or
 * raise an error. File tests run in a ProgramFolderTest folder through Path and WriteBytes. The
 * FIFO test arms a 30-second alarm, so a digest that blocks ends the program instead of hanging
 * it. Digests are compared as 32 upper-case hex digits.
 */
#include "support/MSMD5Helper.h"
#include "support/SupportError.h"

#include "SupportFixture.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Pairs an input text with its expected digest, written as 32 upper-case hex digits.
struct TextCase
{
    QString text;
    const char *md5;
};

TEST(Md5Helper, Rfc1321SuiteThroughEveryStringKind)
{
    const TextCase cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    // Every case goes through all four entry points. The texts are plain ASCII, where Latin-1 and
    // the text encodings give the same bytes, so all four must return the same digest.
    for (const auto &c : cases) {
        EXPECT_EQ(TMSMD5Helper::MD5StringA_(c.text.toLatin1()), c.md5);
        EXPECT_EQ(TMSMD5Helper::MD5String_(c.text), c.md5);
        EXPECT_EQ(TMSMD5Helper::MD5StringW_(c.text), c.md5);
        const QByteArray bytes = c.text.toLatin1();
        // MD5Buffer_ takes its length as a 32-bit unsigned count, hence the cast from the array
        // size.
        EXPECT_EQ(TMSMD5Helper::MD5Buffer_(bytes.constData(), std::uint32_t(bytes.size())), c.md5);
    }
}

TEST(Md5Helper, PaddingAcrossTheBlockBoundary)
{
    // MD5 padding adds one byte plus an 8-byte length. So 55 bytes still fit one 64-byte block, 56
    // need a second block, and 63, 64 and 65 sit on either side of a full block.
    const std::pair<int, const char *> cases[] = {
        {55, "EF1772B6DFF9A122358552954AD0DF65"}, {56, "3B0C8AC703F828B04C6C197006D17218"},
        {63, "B06521F39153D618550606BE297466D5"}, {64, "014842D480B571495A4A0363793F7367"},
        {65, "C743A45E0D2E6A95CB859ADAE0248435"},
    };
    for (const auto &[n, md5] : cases)
        EXPECT_EQ(TMSMD5Helper::MD5StringA_(QByteArray(n, 'a')), md5) << n;
}

TEST(Md5Helper, TextIsDigestedAsCp936Bytes)
{
    // The test name ties this digest to the CP936 bytes of the text; the next line checks it
    // against those four bytes given directly.
    EXPECT_EQ(TMSMD5Helper::MD5String_(u"中国"), "CF0832DEDF7457BBCBFA00BBD87B300A");
    EXPECT_EQ(TMSMD5Helper::MD5String_(u"中国"), TMSMD5Helper::MD5StringA_("\xD6\xD0\xB9\xFA"));
    // The wide-text entry point must encode the same way as MD5String_, not digest UTF-16 units.
    EXPECT_EQ(TMSMD5Helper::MD5StringW_(u"中国"), TMSMD5Helper::MD5String_(u"中国"));
    // Names the system builds for its grid layout files and settings.
    const TextCase names[] = {
        {"FrmReptCust.DBGridEh1.0", "13983B162E3D9BFD05AE7B0F75F33DCA"},
        {"FrmReptCustLink.DBGrid_Link_Data.0", "77D40B4DB172EB80F1AD827780C0C7E4"},
        {"FrmReptDataParam.DBGrid_Param_Data.0", "D9F656BC87795888E3C1C855B5835C6D"},
        {"FrmReptDataProduct.DBGrid_Product_Data.0", "507416E39A632927FD84FCEDE8BB4780"},
        {"FrmReptDataStatus.DBGrid_Status_Data.0", "923905B0E64DB5AFB42E98ADAE976A6E"},
        {"1899", "6BE5336DB2C119736CF48F475E051BFE"},
    };
    for (const auto &c : names)
        EXPECT_EQ(TMSMD5Helper::MD5String_(c.text), c.md5) << c.text.toStdString();
}

TEST(Md5Helper, MatchComparesAllBytes)
{
    const TMD5Digest d = TMSMD5Helper::MD5String(u"abc");
    TMD5Digest other = d;
    // Only one bit of the last byte differs, so a comparison that stopped early or checked part of
    // the digest would wrongly report a match.
    other[15] ^= 1;
    EXPECT_TRUE(TMSMD5Helper::MD5Match(d, d));
    EXPECT_FALSE(TMSMD5Helper::MD5Match(d, other));
}

class Md5FileTest : public ProgramFolderTest
{
};

// Runs the system md5sum for up to 60 seconds and keeps the first 32 characters of its output, the
// hex digest before the file name, upper-cased to match the helpers. If the tool is missing, the
// result is empty and the comparison fails.
QString Md5Sum(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("md5sum"), {file});
    p.waitForFinished(60000);
    return QString::fromLatin1(p.readAllStandardOutput().left(32)).toUpper();
}

TEST_F(Md5FileTest, FilesAroundTheBufferSizeAgreeWithMd5sum)
{
    // Sizes are 0, exactly 4 MiB and one byte more. These cover an empty file, a file ending on
    // the read-buffer boundary the test name refers to, and one that needs a final one-byte read.
    for (qsizetype size : {qsizetype(0), qsizetype(4 * 1024 * 1024), qsizetype(4 * 1024 * 1024 + 1)}) {
        QByteArray data(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            data[i] = char((i * 131 + (i >> 12)) & 0xFF);
        const QString file = Path(QStringLiteral("f%1.bin").arg(size));
        WriteBytes(file, data);
        EXPECT_EQ(TMSMD5Helper::MD5File_(file), Md5Sum(file)) << size;
    }
}

TEST_F(Md5FileTest, MissingFileRaises)
{
    // A missing file raises ESupportError instead of returning a digest.
    EXPECT_THROW(TMSMD5Helper::MD5File(Path("missing.bin")), ESupportError);
}

TEST_F(Md5FileTest, FifoDeviceAndFolderRaiseTheOpenErrorAtOnce)
{
    // Nobody writes into the FIFO and /dev/zero never ends: a digest that opened either for
    // reading would wait or read for ever, so the alarm ends the test program instead.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
    QDir().mkpath(Path("folder/inner"));
    // The relative target resolves inside the same folder, so the link leads to the FIFO and must
    // be refused at open like the FIFO itself.
    ASSERT_EQ(::symlink("fifo", QFile::encodeName(Path("link-to-fifo")).constData()), 0);
    const QString names[] = {Path("fifo"), Path("link-to-fifo"), "/dev/null", "/dev/zero", Path("folder")};
    ::alarm(30);
    for (const QString &name : names) {
        try {
            TMSMD5Helper::MD5File_(name);
            ADD_FAILURE() << name.toStdString() << ": no error";
        } catch (const ESupportError &e) {
            // Each name must fail while opening, with the message naming the file in quotes.
            EXPECT_TRUE(e.Message().startsWith("Cannot open file \"" + name + "\". ")) << e.Message().toStdString();
        }
    }
    ::alarm(0);
}

// Position 7 is mid-text, yet the digest equals the suite entry for the whole "message digest",
// and the position is put back afterwards.
TEST(Md5Helper, StreamIsDigestedFromTheStartAndKeepsItsPosition)
{
    QByteArray data("message digest");
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    buffer.seek(7);
    EXPECT_EQ(TMSMD5Helper::MD5Stream_(buffer), "F96B697D7CB7938D525A2F31AAF161D0");
    EXPECT_EQ(buffer.pos(), 7);
}

// A device that fails every read, to show that a read error is raised, not
// digested as if the data were shorter.
class FailingDevice : public QIODevice
{
public:
    // A size of 100 and random access make the helper expect data to read, so the -1 from readData
    // is a real error.
    qint64 size() const override { return 100; }
    bool isSequential() const override { return false; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

TEST(Md5Helper, StreamReadErrorRaisesAndRestoresThePosition)
{
    FailingDevice device;
    // Unbuffered mode sends each read straight to readData, so its -1 reaches the helper instead
    // of being absorbed by an internal buffer.
    ASSERT_TRUE(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    device.seek(40);
    EXPECT_THROW(TMSMD5Helper::MD5Stream(device), ESupportError);
    // The position set before the failed digest must be restored even though the call threw.
    EXPECT_EQ(device.pos(), 40);
}

} // namespace
