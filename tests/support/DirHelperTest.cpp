/*
 * Checks the folder helper inside the fixture's temporary folder, where the executable is taken to
 * live in app/. Program subfolders are created on their first request, standard folders end in
 * exactly one slash, and folder creation, deletion, selection, listing and file search are
 * exercised on edge inputs. MakeTree builds a tree from relative paths and Relative turns results
 * back into relative strings for comparison. Calls that need the desktop go through a
 * RecordingDesktop that ScopedDesktop installs for the test's scope.
 */
#include "support/MSDIRHelper.h"

#include "SupportFixture.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class DirHelperTest : public ProgramFolderTest
{
protected:
    // Each entry's parent folders are made first; an entry ending in a slash yields only a folder,
    // and any other entry gets a one-byte file.
    void MakeTree(const QStringList &files)
    {
        for (const QString &f : files) {
            QDir().mkpath(QFileInfo(Path(f)).absolutePath());
            if (!f.endsWith(u'/'))
                WriteBytes(Path(f), "x");
        }
    }
    // Cuts off the temporary root and the slash after it, so a root of /tmp/x and a path of
    // /tmp/x/t/a.txt give t/a.txt.
    QStringList Relative(const QStringList &paths) const
    {
        QStringList out;
        for (const QString &p : paths)
            out << p.mid(tmp.path().size() + 1);
        return out;
    }
    TMSDIRHelper dir;
};

// Each getter returns its folder with a trailing slash and creates it on the first call; the
// second call, once the folder exists, returns the same path.
TEST_F(DirHelperTest, ProgramFoldersBesideTheExecutableAreMadeOnFirstUse)
{
    const std::pair<QString (TMSDIRHelper::*)() const, const char *> folders[] = {
        {&TMSDIRHelper::APPCnfg, "cnfg"}, {&TMSDIRHelper::AppData, "data"}, {&TMSDIRHelper::APPHelp, "help"},
        {&TMSDIRHelper::APPLogs, "logs"}, {&TMSDIRHelper::APPRept, "rept"}, {&TMSDIRHelper::APPTemp, "temp"},
    };
    EXPECT_EQ(dir.APPSelf(), Path("app/"));
    for (const auto &[get, name] : folders) {
        const QString expected = Path(QStringLiteral("app/%1/").arg(QLatin1String(name)));
        EXPECT_FALSE(QFileInfo(expected).isDir());
        EXPECT_EQ((dir.*get)(), expected);
        EXPECT_TRUE(QFileInfo(expected).isDir());
        EXPECT_EQ((dir.*get)(), expected);
    }
}

// WinSPE with an id it does not know, here 12345, returns an empty string.
TEST_F(DirHelperTest, StandardFoldersEndInOneSlash)
{
    const QString temp = dir.WinTemp();
    EXPECT_TRUE(temp.endsWith(u'/'));
    EXPECT_FALSE(temp.endsWith(QLatin1String("//")));
    RecordingDesktop desktop;
    desktop.desktop = Path("Desktop");
    shell::ScopedDesktop scoped(desktop);
    EXPECT_EQ(dir.WinDesktop(), Path("Desktop/"));
    EXPECT_EQ(dir.WinSPE(12345), "");
}

// NewDIR creates every intermediate level, still succeeds on the existing path spelled with a
// trailing slash, and refuses a blank name. HasDIR is false for an empty path.
TEST_F(DirHelperTest, NewDirMakesAllLevels)
{
    EXPECT_TRUE(dir.NewDIR(Path("a/b/c")));
    EXPECT_TRUE(dir.HasDIR(Path("a/b/c")));
    EXPECT_TRUE(dir.NewDIR(Path("a/b/c/")));
    EXPECT_FALSE(dir.NewDIR("   "));
    EXPECT_FALSE(dir.HasDIR(""));
}

TEST_F(DirHelperTest, DelDirDeletesOnlyRealFolders)
{
    // The tree is rebuilt on each round, so both spellings, with and without a trailing slash, are
    // shown to remove the whole tree.
    for (const char *spelling : {"gone", "gone/"}) {
        MakeTree({"gone/x/y.txt", "gone/z.txt"});
        EXPECT_TRUE(dir.DelDIR(Path(QString::fromLatin1(spelling)))) << spelling;
        EXPECT_FALSE(QFileInfo::exists(Path("gone")));
    }
    // Refused: empty (would be the current folder), the root, a missing folder, a file.
    MakeTree({"file.txt"});
    const QString refused[] = {"", "   ", "/", "//", "/..", Path("missing"), Path("file.txt")};
    for (const QString &p : refused)
        EXPECT_FALSE(dir.DelDIR(p)) << p.toStdString();
    EXPECT_TRUE(QFileInfo(Path("file.txt")).isFile());

    // A link to a folder: the link goes, what it points to stays.
    MakeTree({"target/keep.txt"});
    // Deleting through the link removes only the link itself.
    ASSERT_TRUE(QFile::link(Path("target"), Path("link")));
    EXPECT_TRUE(dir.DelDIR(Path("link")));
    EXPECT_TRUE(QFileInfo(Path("target/keep.txt")).isFile());
}

// A cancelled dialog clears the path and returns false. A picked folder is stored without its
// trailing slash. A picked path that does not exist is still stored, but the call returns false.
TEST_F(DirHelperTest, SelDirAsTheUserAnswers)
{
    RecordingDesktop desktop;
    shell::ScopedDesktop scoped(desktop);
    QString path = Path("start");

    desktop.picked = std::nullopt;
    EXPECT_FALSE(dir.SelDIR(path, "选择文件夹", "", 0));
    EXPECT_EQ(path, "");

    QDir().mkpath(Path("chosen"));
    desktop.picked = Path("chosen/");
    EXPECT_TRUE(dir.SelDIR(path, "选择文件夹", "", 0));
    EXPECT_EQ(path, Path("chosen"));

    desktop.picked = Path("vanished");
    EXPECT_FALSE(dir.SelDIR(path, "t", "", 0));
    EXPECT_EQ(path, Path("vanished"));
}

// The recursive *.txt search finds 3 files: a hidden one, one directly in t, and one inside the
// folder named x.txt. The "old" entry is gone afterwards, so the list is replaced rather than
// appended. With *.* the recursive search finds all 5, while the flat search finds only the 3
// files directly in t. An empty mask or a missing folder gives 0.
TEST_F(DirHelperTest, FileListFollowsTheMask)
{
    MakeTree({"t/a.txt", "t/b.doc", "t/sub/c.txt", "t/x.txt/d.txt", "t/.hidden.txt"});
    QStringList list{"old"};
    EXPECT_EQ(dir.FileList(Path("t"), list, true, "*.txt"), 3);
    list.sort();
    // "sub" does not match the mask and is not entered; a folder named x.txt is.
    EXPECT_EQ(Relative(list), (QStringList{"t/.hidden.txt", "t/a.txt", "t/x.txt/d.txt"}));

    EXPECT_EQ(dir.FileList(Path("t"), list, true, "*.*"), 5);
    EXPECT_EQ(dir.FileList(Path("t"), list, false, "*.*"), 3);
    EXPECT_EQ(dir.FileList(Path("t/"), list, false, ""), 0);
    EXPECT_EQ(dir.FileList(Path("missing"), list, true, "*.*"), 0);
}

// The recursive list puts each folder directly before its subfolders, so A/X follows A, and B
// appears too. The flat list holds only A and B.
TEST_F(DirHelperTest, DirListIsDepthFirst)
{
    MakeTree({"r/A/X/", "r/B/", "r/file.txt"});
    QStringList list;
    EXPECT_EQ(dir.DIRList(Path("r"), list, true), 3);
    const QStringList rel = Relative(list);
    ASSERT_EQ(rel.size(), 3);
    const qsizetype a = rel.indexOf("r/A");
    ASSERT_GE(a, 0);
    EXPECT_EQ(rel.value(a + 1), "r/A/X");
    EXPECT_TRUE(rel.contains("r/B"));
    EXPECT_EQ(dir.DIRList(Path("r"), list, false), 2);
    EXPECT_EQ(dir.DIRList(Path("missing"), list, true), 0);
}

// A hit in the folder itself wins; with hits only in subfolders, either one may come back. Without
// a hit, the call returns false and leaves found unchanged, even when it already names an existing
// file.
TEST_F(DirHelperTest, FindFileTrueOnlyOnARealHit)
{
    MakeTree({"f/want.txt", "f/A/want.txt", "f/B/want.txt", "g/A/want.txt", "g/B/want.txt", "stale.txt"});
    QString found;
    EXPECT_TRUE(dir.FindFile(Path("f"), "want.txt", found));
    EXPECT_EQ(found, Path("f/want.txt")); // a hit in the folder itself wins over subfolders

    found.clear();
    EXPECT_TRUE(dir.FindFile(Path("g"), "want.txt", found));
    EXPECT_TRUE(found == Path("g/A/want.txt") || found == Path("g/B/want.txt"));

    found.clear();
    EXPECT_FALSE(dir.FindFile(Path("f"), "nowhere.txt", found));
    EXPECT_EQ(found, "");

    // An existing path passed in is no hit of this search.
    found = Path("stale.txt");
    EXPECT_FALSE(dir.FindFile(Path("f"), "nowhere.txt", found));
    EXPECT_EQ(found, Path("stale.txt"));
    EXPECT_FALSE(dir.FindFile(Path("missing"), "want.txt", found));
}

} // namespace

namespace {

// With the redirect cleared, ExecutablePath names the running test binary and ExecutableFolder is
// its absolute folder with one trailing slash.
TEST(ProgramPath, RealExecutableWhenNotRedirected)
{
    support::SetExecutablePath({});
    EXPECT_TRUE(support::ExecutablePath().endsWith(QLatin1String("/support_tests")));
    EXPECT_EQ(support::ExecutableFolder(), QFileInfo(support::ExecutablePath()).absolutePath() + u'/');
}

} // namespace
