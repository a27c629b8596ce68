// The grid's settings files and its GRIDSTYLE layout: names from the grid section, the
// restore at window creation with its fix-ups, once; the save at destruction; damaged files.
#include "common/ProductTreeFixture.h"
#include "common/TestHooks.h"

#include "grid/DBGridEh.h"
#include "grid/DBGridEhFindDlgs.h"
#include "grid/GridFUN.h"
#include "grid/TDBGridEhColorSetDlg.h"
#include "platform/gridpack/GridLayoutIniEh.h"
#include "platform/shell/ProgramLocation.h"
#include "platform/ui/TForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A form whose grid sits on a panel, as the member-information form's grid does.
class PanelForm : public TForm
{
public:
    // The grid's parent is a panel, not the form itself. Its two columns start at width 100, the
    // design width that later tests expect whenever nothing is restored.
    PanelForm()
    {
        auto *panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("Panel_Edit"));
        grid = new TDBGridEh(panel);
        grid->SetName(QStringLiteral("DBGrid1"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(panel);
        auto *inner = new QVBoxLayout(panel);
        inner->addWidget(grid);
        for (const char *name : {"ProductName", "SalesCount"}) {
            TColumnEh *c = grid->Columns().Add();
            c->FieldName = QString::fromLatin1(name);
            c->Width = 100;
        }
        resize(500, 300);
    }
    TDBGridEh *grid;
};

class GridSettingsFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // All settings files land under the "app/temp/" folder inside the temporary directory,
        // because their folder is derived from this path. TearDown clears the path again.
        shell::SetExecutablePath(tmp.path() + QStringLiteral("/app/MIRDANE"));
    }
    void TearDown() override { shell::SetExecutablePath({}); }

    QString TempDir() const { return tmp.path() + QStringLiteral("/app/temp/"); }
    QString StyleFile() const { return TempDir() + StrToMD5(QStringLiteral("TFormDBGrid1.GRIDSTYLE")); }
    // Writes a layout for section DBGrid1 with the given row height and first-column width; the
    // second column is always 50.
    void WriteStyle(int rowHeight, int width)
    {
        QDir().mkpath(TempDir());
        gridpack::GridLayout layout;
        layout.rowHeight = rowHeight;
        layout.columns = {{QStringLiteral("ProductName"), width, true}, {QStringLiteral("SalesCount"), 50, true}};
        ASSERT_TRUE(gridpack::WriteGridLayout(StyleFile(), QStringLiteral("DBGrid1"), layout, true));
    }
    static void Show(TForm &form)
    {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    QTemporaryDir tmp;
};

} // namespace

TEST_F(GridSettingsFilesTest, NamesComeFromTheSectionAndOnlyWritersMakeTheFolder)
{
    auto form = ui::CreateForm<PanelForm>();
    TDBGridEh *grid = form->grid;
    // The section is "TForm" followed by the grid's name, even though the grid sits on a panel.
    EXPECT_EQ(grid->GridSection(), QStringLiteral("TFormDBGrid1")); // the panel owns nothing
    EXPECT_EQ(grid->GetCnfgFileName(QStringLiteral("GRIDSTYLE"), false), StyleFile());
    EXPECT_FALSE(QDir(TempDir()).exists());
    EXPECT_EQ(grid->GetCnfgFileName(QStringLiteral("FINDLIST"), true),
              TempDir() + StrToMD5(QStringLiteral("TFormDBGrid1.FINDLIST")));
    EXPECT_TRUE(QDir(TempDir()).exists());

    // A grid with no form around it takes its own name as its section.
    TDBGridEh alone;
    alone.SetName(QStringLiteral("Lonely"));
    EXPECT_EQ(alone.GridSection(), QStringLiteral("Lonely"));
}

TEST_F(GridSettingsFilesTest, RestoreFixUps)
{
    struct Case
    {
        int stored, rowLines, titleHeight, titleLines;
        int rowHeight, titleLinesAfter; // rowHeight -1: row lines decide, not checked
    };
    // Worked cases. With no row lines, a stored height of 15, 0 or -1 becomes 20, while 16 stays
    // 16. With two row lines, 15 stays. Title lines of 0 with a title height of 0 become 2, a set
    // value of 1 stays, and a title height of 40 keeps them at 0.
    const Case cases[] = {
        {15, 0, 0, 0, 20, 2}, {0, 0, 0, 0, 20, 2},  {-1, 0, 0, 0, 20, 2},  {16, 0, 0, 0, 16, 2},
        {15, 2, 0, 0, 15, 2}, {30, 0, 0, 1, 30, 1}, {30, 0, 40, 0, 30, 0},
    };
    for (const Case &c : cases) {
        WriteStyle(c.stored, 177);
        auto form = ui::CreateForm<PanelForm>();
        TDBGridEh *grid = form->grid;
        // Auto-save must be on before Show, because the restore happens when the window is
        // created.
        grid->SetAutoSaveGridlayout(true);
        grid->SetRowLines(c.rowLines);
        grid->TitleHeight = c.titleHeight;
        grid->TitleLines = c.titleLines;
        Show(*form);
        EXPECT_TRUE(grid->GridlayoutCnfgLoaded());
        EXPECT_EQ(grid->Columns()[0]->Width, 177);
        EXPECT_EQ(grid->RowHeight(), c.rowHeight) << c.stored << " lines " << c.rowLines;
        EXPECT_EQ(grid->TitleLines, c.titleLinesAfter) << c.titleHeight << "/" << c.titleLines;
        grid->SetAutoSaveGridlayout(false); // keep the next case's file as written
        // Destroys the form with saving off, so the next case reads only what WriteStyle wrote.
        form.reset();
    }
}

TEST_F(GridSettingsFilesTest, AutoFitIsOffDuringTheRestoreAndBackAfterwards)
{
    WriteStyle(30, 177);
    auto form = ui::CreateForm<PanelForm>();
    form->grid->SetAutoSaveGridlayout(true);
    form->grid->SetAutoFitColWidths(true);
    Show(*form);
    EXPECT_EQ(form->grid->Columns()[0]->Width, 177);
    // The restored width 177 survives even with auto-fit on, and the auto-fit flag is set again
    // afterwards.
    EXPECT_TRUE(form->grid->AutoFitColWidths());
}

TEST_F(GridSettingsFilesTest, SwitchedOffDeletesTheFileAndNoColumnsLeaveIt)
{
    WriteStyle(30, 177);
    {
        auto form = ui::CreateForm<PanelForm>();
        // With no columns, nothing is read at show and nothing is written at destruction.
        form->grid->Columns().Clear();
        form->grid->SetAutoSaveGridlayout(true);
        Show(*form);
        EXPECT_FALSE(form->grid->GridlayoutCnfgLoaded());
    }
    EXPECT_TRUE(QFile::exists(StyleFile())); // no columns: nothing read, nothing written
    {
        auto form = ui::CreateForm<PanelForm>();
        Show(*form);
        EXPECT_EQ(form->grid->Columns()[0]->Width, 100);
        // Without auto-save, the design width stays and showing the grid deletes the leftover
        // file.
        EXPECT_FALSE(QFile::exists(StyleFile()));
    }
    EXPECT_FALSE(QFile::exists(StyleFile())); // and nothing written at destruction
}

TEST_F(GridSettingsFilesTest, SavedAtDestructionAndRestoredOnlyOnce)
{
    {
        auto form = ui::CreateForm<PanelForm>();
        form->grid->SetAutoSaveGridlayout(true);
        Show(*form);
        // Changed after the restore; the form's destruction at the end of the scope writes it to
        // the file.
        form->grid->Columns()[0]->Width = 155;
    }
    ASSERT_TRUE(QFile::exists(StyleFile()));
    auto form = ui::CreateForm<PanelForm>();
    TDBGridEh *grid = form->grid;
    grid->SetAutoSaveGridlayout(true);
    Show(*form);
    EXPECT_EQ(grid->Columns()[0]->Width, 155);
    // A new window (a new parent) does not read the file again.
    WriteStyle(30, 199);
    grid->Columns()[0]->Width = 120;
    QWidget other;
    other.resize(400, 300);
    grid->setParent(&other);
    other.show();
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    // The file now holds 199, yet showing the grid under a new parent keeps 120: the restore
    // happens once per grid.
    EXPECT_EQ(grid->Columns()[0]->Width, 120);
    // `other` is destroyed before `form` at the end of the test. Giving the grid back to the form
    // keeps it from being deleted as a child of `other`.
    grid->setParent(form.get());
}

TEST_F(GridSettingsFilesTest, GridDestroyedAfterMainReturnsStillSavesItsLayout)
{
    QProcess probe;
    // A separate program is started with the app folder. It must leave a GridAfterMain layout
    // whose single column, CustName, has width 155.
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/grid-after-main-probe"),
                {tmp.path() + QStringLiteral("/app")});
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << probe.readAllStandardError().toStdString();
    EXPECT_EQ(probe.exitCode(), 0);
    gridpack::GridLayout layout;
    ASSERT_TRUE(gridpack::ReadGridLayout(TempDir() + StrToMD5(QStringLiteral("GridAfterMain.GRIDSTYLE")),
                                         QStringLiteral("GridAfterMain"), layout));
    ASSERT_EQ(layout.columns.size(), 1);
    EXPECT_EQ(layout.columns[0].fieldName, QStringLiteral("CustName"));
    EXPECT_EQ(layout.columns[0].width, 155);
}

TEST_F(GridSettingsFilesTest, DamagedFileRestoresNothingAndRaisesNothing)
{
    // Two contents are tried: a byte run that is no valid layout, and an empty file.
    for (const QByteArray &content : {QByteArray("\xff\xfe\x00garbage[[[\n=\n\x01", 18), QByteArray()}) {
        QDir().mkpath(TempDir());
        QFile f(StyleFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        auto form = ui::CreateForm<PanelForm>();
        form->grid->SetAutoSaveGridlayout(true);
        EXPECT_NO_THROW(Show(*form));
        EXPECT_FALSE(form->grid->GridlayoutCnfgLoaded());
        EXPECT_EQ(form->grid->Columns()[0]->Width, 100);
        // Saving is switched off before the loop ends, so the destruction does not rewrite the
        // file.
        form->grid->SetAutoSaveGridlayout(false);
    }
}

TEST_F(GridSettingsFilesTest, UnwritableFolderNeverStopsDestruction)
{
    // The temp folder's place is taken by a file: nothing can be written there.
    QDir().mkpath(tmp.path() + QStringLiteral("/app"));
    // A plain file takes the name the temp folder needs, so the folder cannot be created.
    QFile blocker(tmp.path() + QStringLiteral("/app/temp"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto form = ui::CreateForm<PanelForm>();
    form->grid->SetAutoSaveGridlayout(true);
    Show(*form);
    // A key colour gives the destruction a GRIDCOLOR file to write as well as the layout; a
    // failure to write it escaping the destructor would end the program.
    ui::ScopedModalFormHook ok([](TForm &f) {
        // The colour dialog opens modally and is answered by pressing its button 2.
        dynamic_cast<TDBGridEhColorSetDlg &>(f).BtnClick(2);
        return mrNone;
    });
    ASSERT_TRUE(form->grid->OptionsEhColor().AddKeyColorStyle({QStringLiteral("AB")}));
    EXPECT_NO_THROW(form.reset());
    // The blocking file is still a plain file after the destructor ran.
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());
}

TEST_F(GridSettingsFilesTest, StoredColumnWidthBeyondAnyScreenIsClamped)
{
    // The first column's stored width is the largest int.
    WriteStyle(30, 2147483647);
    {
        auto form = ui::CreateForm<PanelForm>();
        form->grid->SetAutoSaveGridlayout(true);
        Show(*form);
        // Restored widths are clamped to 2000; the other column keeps its stored 50.
        EXPECT_EQ(form->grid->Columns()[0]->Width, 2000);
        EXPECT_EQ(form->grid->Columns()[1]->Width, 50);
    }
    gridpack::GridLayout back;
    ASSERT_TRUE(gridpack::ReadGridLayout(StyleFile(), QStringLiteral("DBGrid1"), back));
    // The clamped width, not the stored one, is written back at destruction.
    EXPECT_EQ(back.columns.at(0).width, 2000);
}

TEST_F(GridSettingsFilesTest, StoredRowHeightsAndWidthsOpenReadableAndAreWrittenBackAsInForce)
{
    // Before the restore the grid has the row height its form's set-up gave it and its design widths.
    constexpr int kSetUpRowHeight = 26;
    struct Case
    {
        const char *rowHeight, *width;
        int rowHeightInForce, widthInForce;
    };
    // A row height of -5 or 0 gives 20, and widths of -5 or 0 fall back to the design 100. Large
    // values, even ones beyond the int range, clamp to 88 and 2000. Large negative values give 20
    // and 100. Text that is not a number, an empty value, or "12.5" leaves the set-up height 26
    // and the width 100.
    const Case cases[] = {
        {"-5", "-5", 20, 100},
        {"0", "0", 20, 100},
        {"30", "120", 30, 120},
        {"100000", "100000", 88, 2000},
        {"99999999999", "3000000000", 88, 2000},
        {"-99999999999", "-3000000000", 20, 100},
        {"abc", "abc", kSetUpRowHeight, 100},
        {"", "12.5", kSetUpRowHeight, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("RowHeight=") + c.rowHeight + " Width=" + c.width);
        QDir().mkpath(TempDir());
        QFile file(StyleFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The INI text is written by hand so that out-of-range or unreadable values reach the
        // restore as they are.
        file.write(QByteArray("[DBGrid1]\nRowHeight=") + c.rowHeight + "\nColumns=2\nColumn0.FieldName=ProductName\n"
                   + "Column0.Width=" + c.width + "\nColumn1.FieldName=SalesCount\nColumn1.Width=50\n");
        file.close();
        {
            auto form = ui::CreateForm<PanelForm>();
            TDBGridEh *grid = form->grid;
            grid->SetAutoSaveGridlayout(true);
            grid->SetRowHeight(kSetUpRowHeight);
            Show(*form);
            // Readable: one row takes the height in force, every column keeps its place.
            EXPECT_EQ(grid->RowHeight(), c.rowHeightInForce);
            // The view's vertical header must use the same height as the grid reports.
            EXPECT_EQ(grid->View()->verticalHeader()->defaultSectionSize(), c.rowHeightInForce);
            EXPECT_EQ(grid->Columns()[0]->Width, c.widthInForce);
            EXPECT_EQ(grid->Columns()[1]->Width, 50);
        }
        // The file is read again once the form's scope has ended, to see what the destruction
        // wrote.
        QSettings back(StyleFile(), QSettings::IniFormat);
        back.beginGroup(QStringLiteral("DBGrid1"));
        EXPECT_EQ(back.value(QStringLiteral("RowHeight")).toString().toStdString(), std::to_string(c.rowHeightInForce));
        EXPECT_EQ(back.value(QStringLiteral("Column0.Width")).toString().toStdString(), std::to_string(c.widthInForce));
    }
}

TEST_F(GridSettingsFilesTest, FifoAtEverySettingsPathCountsAsMissing)
{
    // A FIFO nobody writes to: opening it to read or write would wait for ever. Should anything
    // still open it, the alarm ends the test program instead of hanging it.
    QDir().mkpath(TempDir());
    QStringList fifos;
    for (const char *kind : {"GRIDSTYLE", "GRIDCOLOR", "LASTSORT", "FINDLIST"}) {
        fifos << TempDir() + StrToMD5(QStringLiteral("TFormDBGrid1.") + QLatin1String(kind));
        // FIFOs take the place of all four settings files the grid can use for this section.
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifos.last()).constData(), 0600), 0);
    }
    ::alarm(60);
    {
        ProductTree data{ProductTree::Sample(), false};
        auto form = ui::CreateForm<PanelForm>();
        TDBGridEh *grid = form->grid;
        grid->SetAutoSaveGridlayout(true);
        grid->OptionsEhSort().SetSaveLastSort(true);
        grid->SetDataSource(&data.ds);
        data.table.Open();
        Show(*form);
        EXPECT_FALSE(grid->GridlayoutCnfgLoaded());
        EXPECT_EQ(grid->Columns()[0]->Width, 100);
        // Tries to write the LASTSORT path, which is a FIFO.
        grid->OptionsEhSort().DoSaveLastSort(QStringLiteral("ProductName"));
        bool opened = false;
        ui::ScopedModalFormHook hook([&](TForm &f) {
            opened = dynamic_cast<TDBGridEhFindDlg *>(&f) != nullptr;
            return mrCancel;
        });
        // The find dialog must still open even though its FINDLIST path is a FIFO; the hook
        // cancels it.
        grid->EX_FindData();
        EXPECT_TRUE(opened);
        ui::ScopedModalFormHook ok([](TForm &f) {
            dynamic_cast<TDBGridEhColorSetDlg &>(f).BtnClick(2);
            return mrNone;
        });
        ASSERT_TRUE(grid->OptionsEhColor().AddKeyColorStyle({QStringLiteral("AB")}));
    }
    ::alarm(0);
    // Nothing was written over them either.
    for (const QString &fifo : fifos) {
        struct stat st
        {
        };
        // stat, unlike open, does not wait on a FIFO, so checking the paths cannot hang.
        ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << fifo.toStdString();
    }
}
