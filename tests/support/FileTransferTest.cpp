/*
 * Exercises the file helper's copy, move, rename and unique-name logic on real files in the
 * temporary folder that ProgramFolderTest provides, with its Path, WriteBytes and ReadBytes
 * helpers. Each test writes its own files, calls TMSFLEHelper, and checks the return value, the
 * file contents and often the exact folder listing, so a leftover temporary file shows up as a
 * failure. Tests that loop over cases clear the temporary folder first, so no case sees another
 * case's files.
 */
#include "support/FileTransfer.h"
#include "support/MSFLEHelper.h"
#include "support/SupportError.h"

#include "SupportFixture.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

class FileTransferTest : public ProgramFolderTest
{
protected:
    // Lists plain and hidden files in a folder under the test folder, sorted by name; the tests
    // call it with "" to list the test folder itself. Hidden files are included so a dot-named
    // leftover would show up, and folders are left out, so folders the tests create do not appear
    // in the listing.
    QStringList Names(const QString &folder) const
    {
        return QDir(Path(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    TMSFLEHelper fle;
};

// GetExistsFileName rewrites the wanted path into a free one. The counter starts at _2 and goes
// before the last extension of the file name only. With report.xls and report_2.xls present,
// report.xls becomes report_3.xls, and a.tar.gz becomes a.tar_2.gz. The last case shows that a
// free wanted name comes back unchanged, even when a numbered name already exists.
TEST_F(FileTransferTest, UniqueNames)
{
    struct Case
    {
        QStringList existing;
        const char *wanted;
        const char *expected;
    };
    const Case cases[] = {
        {{}, "out/B", "out/B"},
        {{"out/B"}, "out/B", "out/B_2"},
        {{"out/B", "out/B_2"}, "out/B", "out/B_3"},
        {{"out/report.xls", "out/report_2.xls"}, "out/report.xls", "out/report_3.xls"},
        {{"out/a.tar.gz"}, "out/a.tar.gz", "out/a.tar_2.gz"},
        {{"v1.0/readme"}, "v1.0/readme", "v1.0/readme_2"}, // a dot in a folder is no extension
        {{"out/report_2.xls"}, "out/report.xls", "out/report.xls"},
    };
    for (const auto &c : cases) {
        // Each round starts from an empty folder, so one case's files cannot make another case's
        // name taken; v1.0 is made again because one case writes into it.
        QDir(tmp.path()).removeRecursively();
        QDir().mkpath(Path("out"));
        QDir().mkpath(Path("v1.0"));
        for (const QString &e : c.existing)
            WriteBytes(Path(e), "x");
        QString name = Path(QString::fromLatin1(c.wanted));
        // The name is changed through the argument, and the call returns true even when the wanted
        // name was already free.
        EXPECT_TRUE(fle.GetExistsFileName(name));
        EXPECT_EQ(name, Path(QString::fromLatin1(c.expected))) << c.wanted;
    }
}

// Without overwrite, copying onto an existing file leaves that file alone and writes to the next
// numbered name, so two copies onto B give B_2 and then B_3. With overwrite, B's contents are
// replaced, and the listing after that shows no temporary file was left. The last copy shows that
// missing folders on the target path are created.
TEST_F(FileTransferTest, CopyWithoutOverwriteKeepsTheTargetAndNumbersTheCopy)
{
    WriteBytes(Path("A.txt"), "new");
    WriteBytes(Path("B"), "old");
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(fle.CopyToFile(Path("A.txt"), Path("B"), false));
    EXPECT_EQ(ReadBytes(Path("B")), "old");
    EXPECT_EQ(ReadBytes(Path("B_2")), "new");
    EXPECT_EQ(ReadBytes(Path("B_3")), "new");
    EXPECT_EQ(ReadBytes(Path("A.txt")), "new");

    EXPECT_TRUE(fle.CopyToFile(Path("A.txt"), Path("B"), true));
    EXPECT_EQ(ReadBytes(Path("B")), "new");
    EXPECT_EQ(Names(""), (QStringList{"A.txt", "B", "B_2", "B_3"})); // no temporary left behind

    EXPECT_TRUE(fle.CopyToFile(Path("A.txt"), Path("deep/er/C.txt"), false));
    EXPECT_EQ(ReadBytes(Path("deep/er/C.txt")), "new");
}

// Each refusal returns false instead of raising: a missing source, a target of blanks only, and a
// target with no folder part. A.txt is read back at the end to show that the refused move neither
// deleted nor changed it.
TEST_F(FileTransferTest, RefusesAndKeepsTheSourceForMissingOrBlankNames)
{
    WriteBytes(Path("A.txt"), "a");
    EXPECT_FALSE(fle.CopyToFile(Path("missing"), Path("x"), true));
    EXPECT_FALSE(fle.CopyToFile(Path("A.txt"), "  ", true));
    EXPECT_FALSE(fle.MoveToFile(Path("A.txt"), "relative-without-folder", true));
    EXPECT_EQ(ReadBytes(Path("A.txt")), "a");
}

// Five other spellings of the source are tried: by case, with . and .. segments, through a
// symbolic link and through a hard link. Copy and move must refuse each one, with and without
// overwrite, and the source is read back after every attempt.
TEST_F(FileTransferTest, SameFileUnderAnotherSpellingIsNeverTouched)
{
    QDir().mkpath(Path("d"));
    WriteBytes(Path("d/src.txt"), "precious");
    // QFile::link makes a symbolic link; the POSIX link call below gives the same file a second
    // directory entry, which is a hard link.
    ASSERT_TRUE(QFile::link(Path("d/src.txt"), Path("d/link.txt")));
    ASSERT_EQ(
        ::link(QFile::encodeName(Path("d/src.txt")).constData(), QFile::encodeName(Path("d/hard.txt")).constData()), 0);
    const QString spellings[] = {
        Path("d/SRC.TXT"), Path("d/./src.txt"), Path("d/../d/src.txt"), Path("d/link.txt"), Path("d/hard.txt"),
    };
    for (const QString &target : spellings) {
        for (bool overwrite : {false, true}) {
            EXPECT_FALSE(fle.CopyToFile(Path("d/src.txt"), target, overwrite)) << target.toStdString();
            EXPECT_FALSE(fle.MoveToFile(Path("d/src.txt"), target, overwrite)) << target.toStdString();
            EXPECT_EQ(ReadBytes(Path("d/src.txt")), "precious") << target.toStdString();
        }
    }
    // A rename to a name that differs only in case is refused too. The listing shows that no name
    // was added or removed.
    EXPECT_FALSE(fle.ReName(Path("d/src.txt"), "SRC.TXT"));
    EXPECT_EQ(ReadBytes(Path("d/src.txt")), "precious");
    EXPECT_EQ(Names("d"), (QStringList{"hard.txt", "link.txt", "src.txt"}));
}

// A copy that fails part-way must leave the target's old contents in place and leave no partial or
// temporary file.
TEST_F(FileTransferTest, FailedOverwriteKeepsTheOldTarget)
{
    WriteBytes(Path("big.bin"), QByteArray(64 * 1024, 'n'));
    WriteBytes(Path("target.bin"), "old target");
    // A file size limit makes the copy fail half-way, even for root.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    // 4096 bytes is well below the 64 KiB source, so the copy's writes start failing after at most
    // 4 KiB.
    limited.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limited);
    const bool copied = fle.CopyToFile(Path("big.bin"), Path("target.bin"), true);
    // The limit and the signal handler are put back right after the call, before the checks and
    // the later tests need to write files again.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(copied);
    EXPECT_EQ(ReadBytes(Path("target.bin")), "old target");
    EXPECT_EQ(Names(""), (QStringList{"big.bin", "target.bin"}));
}

// Move numbers the target the same way copy does: without overwrite, a.txt lands in b_2.txt and
// the source disappears; with overwrite, b_2.txt replaces b.txt. ReName takes a bare name in the
// source's folder. It refuses a blank name, a name that reaches into another folder, and a missing
// source, and in each case y.txt keeps its contents.
TEST_F(FileTransferTest, MoveAndRename)
{
    WriteBytes(Path("a.txt"), "A");
    WriteBytes(Path("b.txt"), "B");
    EXPECT_TRUE(fle.MoveToFile(Path("a.txt"), Path("b.txt"), false));
    EXPECT_FALSE(QFileInfo::exists(Path("a.txt")));
    EXPECT_EQ(ReadBytes(Path("b.txt")), "B");
    EXPECT_EQ(ReadBytes(Path("b_2.txt")), "A");

    EXPECT_TRUE(fle.MoveToFile(Path("b_2.txt"), Path("b.txt"), true));
    EXPECT_EQ(ReadBytes(Path("b.txt")), "A");
    EXPECT_FALSE(QFileInfo::exists(Path("b_2.txt")));

    // A read-only target is replaced all the same.
    WriteBytes(Path("x.txt"), "X");
    WriteBytes(Path("y.txt"), "Y");
    // Only the owner read bit is left, so the target is not writable; the test expects ReName to
    // replace it anyway.
    QFile::setPermissions(Path("y.txt"), QFileDevice::ReadOwner);
    EXPECT_TRUE(fle.ReName(Path("x.txt"), "y.txt"));
    EXPECT_EQ(ReadBytes(Path("y.txt")), "X");
    EXPECT_FALSE(QFileInfo::exists(Path("x.txt")));

    EXPECT_FALSE(fle.ReName(Path("y.txt"), " "));
    EXPECT_FALSE(fle.ReName(Path("y.txt"), "../elsewhere.txt"));
    EXPECT_FALSE(fle.ReName(Path("nothing.txt"), "z.txt"));
    EXPECT_EQ(ReadBytes(Path("y.txt")), "X");
}

// The copy keeps the source's permission bits and modification time: both the owner execute bit
// and the time set through QFile are checked on the copy, which goes into a new folder.
TEST_F(FileTransferTest, CopyKeepsModeAndTime)
{
    WriteBytes(Path("run.sh"), "#!/bin/sh\n");
    QFile::setPermissions(Path("run.sh"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile f(Path("run.sh"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime when(QDate(2020, 2, 3), QTime(4, 5, 6));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    f.close();
    EXPECT_TRUE(fle.CopyToFile(Path("run.sh"), Path("copy/run.sh"), false));
    EXPECT_TRUE(QFileInfo(Path("copy/run.sh")).isExecutable());
    EXPECT_EQ(QFileInfo(Path("copy/run.sh")).lastModified(), when);
}

TEST_F(FileTransferTest, OverwriteOfATargetThatCannotBeDeletedRaisesAndKeepsIt)
{
    // A folder at the target cannot be deleted as a file is, for root too: copy, move and
    // rename all raise, and the folder, its contents and the source stay as they were.
    struct Case
    {
        const char *name;
        // Copy, move and rename are wrapped in one signature so that one loop can run them all.
        // Rename gets only the folder's last name part, because ReName takes a name, not a path.
        std::function<bool(TMSFLEHelper &, const QString &source, const QString &target)> run;
        const char *target;
    };
    const Case cases[] = {
        {"copy over a full folder", [](TMSFLEHelper &f, auto &a, auto &b) { return f.CopyToFile(a, b, true); }, "full"},
        {"move over a full folder", [](TMSFLEHelper &f, auto &a, auto &b) { return f.MoveToFile(a, b, true); }, "full"},
        {"copy over an empty folder", [](TMSFLEHelper &f, auto &a, auto &b) { return f.CopyToFile(a, b, true); },
         "empty"},
        {"move over an empty folder", [](TMSFLEHelper &f, auto &a, auto &b) { return f.MoveToFile(a, b, true); },
         "empty"},
        {"rename to a full folder",
         [](TMSFLEHelper &f, auto &a, auto &b) { return f.ReName(a, QFileInfo(b).fileName()); }, "full"},
    };
    for (const Case &c : cases) {
        QDir(tmp.path()).removeRecursively();
        QDir().mkpath(Path("full/inner"));
        QDir().mkpath(Path("empty"));
        WriteBytes(Path("full/inner/kept.txt"), "kept");
        WriteBytes(Path("source.txt"), "source");
        const QString target = Path(QString::fromLatin1(c.target));
        // Reaching ADD_FAILURE means the call returned normally. The expected ESupportError must
        // carry a message built from the full target path.
        try {
            c.run(fle, Path("source.txt"), target);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ESupportError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("文件[%1]已经存在！").arg(target)) << c.name;
        }
        EXPECT_TRUE(QFileInfo(target).isDir()) << c.name;
        EXPECT_EQ(ReadBytes(Path("full/inner/kept.txt")), "kept") << c.name;
        EXPECT_EQ(ReadBytes(Path("source.txt")), "source") << c.name;
        // Names lists files only, so the two folders do not show. source.txt must be the only
        // file, which proves no temporary or moved copy was left beside it.
        EXPECT_EQ(Names(""), QStringList{"source.txt"}) << c.name; // nothing left beside it
        // The empty folder is listed with all entry kinds, so a file or a folder placed inside it
        // would be caught as well.
        EXPECT_EQ(QDir(Path("empty")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{})
            << c.name;
    }
}

} // namespace
