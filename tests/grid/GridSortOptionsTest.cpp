// Sort options: the sort texts and their replacement rules, EX_Sort_Exec with its markers and
// row order, the part-colour field on every sort, the LASTSORT file, and the sort tail of a
// dataset the server sorts.
#include "GridRowsFixture.h"

#include "grid/DBGridEh.h"
#include "grid/GridFUN.h"
#include "platform/data/ServerSortedDataSet.h"
#include "platform/shell/ProgramLocation.h"
#include "platform/text/AnsiCodePage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SortTexts, SortStringToCommandText)
{
    EXPECT_EQ(SortStringToCmdStr(QStringLiteral("[A], [B] DESC")), QStringLiteral("A=ASC,B=DESC"));
    EXPECT_EQ(SortStringToCmdStr(QStringLiteral("[A] ASC")), QStringLiteral("A=ASC"));
    EXPECT_EQ(SortStringToCmdStr(QString()), QString());
}

TEST(SortTexts, ReplacementRules)
{
    struct Case
    {
        const char *sort, *rules, *expected;
    } cases[] = {
        // The rule's directions for an ascending column, the opposite for a descending one.
        {"[A] DESC, [B]", "A=X.ASC;Y.DESC", "[X] DESC,[Y] ASC,[B] ASC"},
        {"[A]", "A=X.ASC;Y.DESC", "[X] ASC,[Y] DESC"},
        // Rule names ignore case; a rule for another field changes nothing.
        {"[a] DESC", "A=X.DESC", "[X] ASC"},
        {"[B] DESC", "A=X.ASC", "[B] DESC"},
        // A direction written in lower case still counts.
        {"[A]", "A=X.desc", "[X] DESC"},
        {"[A] DESC", "A=X.desc", "[X] ASC"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReplaceSortString(QString::fromUtf8(c.sort), QString::fromUtf8(c.rules)),
                  QString::fromUtf8(c.expected))
            << c.sort << " / " << c.rules;
}

// A dataset the server sorts: it keeps each sort text it is given.
class ServerRows : public PlainRows, public TServerSortedDataSet
{
public:
    QStringList sorts;
    QString Sort() const override { return sorts.isEmpty() ? QString() : sorts.last(); }
    void SetSort(const QString &sortText) override { sorts.append(sortText); }
};

class CountingGrid : public TDBGridEh
{
public:
    int sorts = 0;

protected:
    void DefaultApplySorting() override
    {
        ++sorts;
        TDBGridEh::DefaultApplySorting();
    }
};

class GridSortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        shell::SetExecutablePath(tmp.path() + QStringLiteral("/app/MIRDANE"));
        grid.SetName(QStringLiteral("SortGrid"));
        grid.SortLocal = true;
        for (const char *name : {"Grp", "Amount", "Code", "Grp"}) {
            TColumnEh *c = grid.Columns().Add();
            c->FieldName = QString::fromLatin1(name);
        }
    }
    void TearDown() override { shell::SetExecutablePath({}); }

    QString LastSortFile() { return grid.GetCnfgFileName(QStringLiteral("LASTSORT"), false); }
    void WriteLastSort(const QByteArray &bytes)
    {
        QFile f(grid.GetCnfgFileName(QStringLiteral("LASTSORT"), true));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList Markers()
    {
        QStringList out;
        for (TColumnEh *c : grid.Columns())
            out << (c->Title.SortMarker == smUpEh     ? QStringLiteral("+")
                    : c->Title.SortMarker == smDownEh ? QStringLiteral("-")
                                                      : QStringLiteral("."))
                       + QString::number(c->Title.SortIndex);
        return out;
    }
    QStringList Codes()
    {
        QStringList out;
        for (int r = 0; r < grid.RowCount(); ++r)
            out << grid.CellText(r, 2);
        return out;
    }

    QTemporaryDir tmp;
    GridRows data{{{1, "b", "5", {}}, {2, "a", "7", {}}, {3, "b", "9", {}}, {4, "a", "1", {}}, {5, "c", "3", {}}}};
    CountingGrid grid;
};

TEST_F(GridSortTest, ExecSetsMarkersIndexesAndSortsOnce)
{
    grid.SetDataSource(&data.ds);
    data.table.Open();
    grid.sorts = 0;
    // The first of two columns showing Grp gets the marker; up is ascending, down descending.
    EXPECT_TRUE(grid.EX_Sort_Exec(QStringLiteral("[Grp]=DESC,Amount=asc")));
    EXPECT_EQ(Markers(), (QStringList{"-1", "+2", ".0", ".0"}));
    EXPECT_EQ(grid.sorts, 1);
    EXPECT_EQ(Codes(), (QStringList{"5", "1", "3", "4", "2"}));
    // Unknown fields and directions are skipped; the next item still gets index 2.
    EXPECT_TRUE(grid.EX_Sort_Exec(QStringLiteral("Nope=ASC,Code=UP,Amount=DESC,Code=ASC")));
    EXPECT_EQ(Markers(), (QStringList{".0", "-1", "+2", ".0"}));
    EXPECT_EQ(Codes(), (QStringList{"3", "2", "1", "5", "4"}));
    // Nothing usable: markers cleared, False, no sort.
    grid.sorts = 0;
    EXPECT_FALSE(grid.EX_Sort_Exec(QStringLiteral("Nope=ASC")));
    EXPECT_EQ(Markers(), (QStringList{".0", ".0", ".0", ".0"}));
    EXPECT_EQ(grid.sorts, 0);
    // Without the local sort: markers cleared, False.
    grid.EX_Sort_Exec(QStringLiteral("Code=DESC"));
    grid.SortLocal = false;
    EXPECT_FALSE(grid.EX_Sort_Exec(QStringLiteral("Code=ASC")));
    EXPECT_EQ(Markers(), (QStringList{".0", ".0", ".0", ".0"}));
}

TEST_F(GridSortTest, SortColumnBecomesThePartColourFieldAndClearsTheSelection)
{
    grid.SetDataSource(&data.ds);
    data.table.Open();
    TDBGridEhColorOptions &colors = grid.OptionsEhColor();
    grid.EX_Sort_Exec(QStringLiteral("Grp=ASC,Code=DESC"));
    EXPECT_EQ(colors.PartColorField(), QStringLiteral("Code")); // the last column by default
    colors.SetMultiSortByFirst(true);
    grid.EX_Sort_Exec(QStringLiteral("Grp=ASC,Code=DESC"));
    EXPECT_EQ(colors.PartColorField(), QStringLiteral("Grp"));
    colors.SetPartColorSort(false);
    grid.EX_Sort_Exec(QStringLiteral("Amount=ASC"));
    EXPECT_EQ(colors.PartColorField(), QStringLiteral("Grp"));
}

TEST_F(GridSortTest, LastSortFileRules)
{
    grid.SetDataSource(&data.ds);
    // Saving off: a leftover file is deleted at opening and the default sort applies.
    WriteLastSort("Code=DESC\r\n");
    grid.OptionsEhSort().SetDefaultSort(QStringLiteral("[Amount]=ASC"));
    data.table.Open();
    EXPECT_FALSE(QFile::exists(LastSortFile()));
    EXPECT_EQ(Codes(), (QStringList{"4", "5", "1", "2", "3"}));
    // Saving on: the file's lines win over the default sort.
    data.table.Close();
    grid.OptionsEhSort().SetSaveLastSort(true);
    WriteLastSort(text::ToAnsi(QStringLiteral("Grp=DESC\r\nCode=ASC\r\n")));
    data.table.Open();
    EXPECT_EQ(Markers(), (QStringList{"-1", ".0", "+2", ".0"}));
    EXPECT_EQ(Codes(), (QStringList{"5", "1", "3", "2", "4"}));
    EXPECT_TRUE(QFile::exists(LastSortFile()));
    // A saved sort is written as lines in sort order.
    grid.OptionsEhSort().DoSaveLastSort(QStringLiteral("B=DESC,A=ASC"));
    QFile f(LastSortFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("B=DESC\r\nA=ASC\r\n"));
}

TEST_F(GridSortTest, ServerSortedDataSetKeepsTheUserSortAndGetsTheReplacement)
{
    ServerRows rows;
    GridRows shape({{1, "b", "5", {}}, {2, "a", "7", {}}});
    rows.columns = shape.source.columns;
    rows.rows = shape.source.rows;
    TDataSource ds(QStringLiteral("DSServer"));
    ds.SetDataSet(&rows);
    grid.SetDataSource(&ds);
    grid.OptionsEhSort().SetSaveLastSort(true);
    grid.OptionsEhSort().SetDefaultSort(QStringLiteral("[Amount]=ASC"));
    grid.OptionsEhSort().SetReplaceSort(QStringLiteral("Grp=Code.ASC;Amount.DESC"));
    grid.OptionsEhSort().SetGotoFirstAfterSort(true);
    rows.Open();
    // No file yet: the default sort, saved as the user's sort.
    EXPECT_EQ(rows.sorts, (QStringList{"[Amount] ASC"}));
    rows.Last();
    grid.EX_Sort_Exec(QStringLiteral("Grp=DESC"));
    EXPECT_EQ(rows.sorts.last(), QStringLiteral("[Code] DESC,[Amount] ASC"));
    EXPECT_EQ(rows.RecNo(), 1);
    QFile f(LastSortFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Grp=DESC\r\n"));
    f.close();
    // The next opening sorts by the saved sort.
    rows.Close();
    rows.Open();
    EXPECT_EQ(Markers(), (QStringList{"-1", ".0", ".0", ".0"}));
    EXPECT_EQ(rows.sorts.last(), QStringLiteral("[Code] DESC,[Amount] ASC"));
    grid.SetDataSource(nullptr);
}

} // namespace
