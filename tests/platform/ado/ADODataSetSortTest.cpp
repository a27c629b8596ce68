// A grid over a dataset read from the server sorts by title click as a client-side recordset
// does: the dataset orders the rows it holds by the sort text the grid's sort step hands it.
#include "common/FakeSession.h"
#include "grid/DBGridEh.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/TADODataSet.h"
#include "platform/data/DataErrors.h"
#include "platform/data/TDataSource.h"
#include "platform/gridpack/TitleHeaderEh.h"
#include "platform/shell/ProgramLocation.h"
#include "tds/TdsTestServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kSelect = QStringLiteral("SELECT CustCode, CustName, Amount FROM Cust");

class ADODataSetSortTest : public ::testing::Test
{
protected:
    ADODataSetSortTest() : previous_(ado::SetSessionFactory(script.Factory()))
    {
        // Read order: codes 1..6; names with pinyin order 北京 < 杭州 < 上海, one Null name.
        script.Answer(kSelect,
                      ado::BatchResult{{ado::MakeResultSet(
                          {{"CustCode", ftWideString, 8}, {"CustName", ftWideString, 40}, {"Amount", ftInteger, 0}},
                          {{"0001", "上海", 5},
                           {"0002", "北京", 7},
                           {"0003", "杭州", 5},
                           {"0004", QVariant(), 1},
                           {"0005", "北京", 3},
                           {"0006", "上海", 9}})}});
        // The grid keeps its settings files beside a program in a temporary folder.
        shell::SetExecutablePath(tmp.path() + QStringLiteral("/app/MIRDANE"));
        connection.SetConnectionString(QStringLiteral("UID={sa};"));
        set.SetConnection(&connection);
        set.SetCommandText(kSelect);
        ds.SetDataSet(&set);
    }
    ~ADODataSetSortTest() override
    {
        grid.reset();
        set.Close();
        ado::SetSessionFactory(std::move(previous_));
        shell::SetExecutablePath({});
    }

    QString Codes()
    {
        QStringList out;
        for (int r = 0; r < set.ViewRowCount(); ++r)
            out << set.ViewValue(r, 0).toString().right(1);
        return out.join(QString());
    }
    // Shows the grid (a new one unless the test made its own) over the opened dataset.
    void ShowGrid()
    {
        if (!grid)
            grid = std::make_unique<TDBGridEh>();
        grid->SetName(QStringLiteral("CustGrid"));
        ASSERT_TRUE(tmp.isValid());
        grid->resize(600, 300);
        grid->SetDataSource(&ds);
        for (const char *name : {"CustCode", "CustName", "Amount"}) {
            TColumnEh *c = grid->Columns().Add();
            c->FieldName = QString::fromLatin1(name);
            c->Width = 120;
            c->Title.TitleButton = true;
        }
        grid->SetOptionsEh({dghAutoSortMarking, dghMultiSortMarking});
        grid->SortLocal = true;
        set.Open();
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }
    void ClickTitle(int column, Qt::KeyboardModifiers mods = {})
    {
        TitleHeaderEh *h = grid->TitleHeader();
        const int x = h->sectionViewportPosition(column) + h->sectionSize(column) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, QPoint(x, h->height() - 4));
    }
    QStringList GridCodes()
    {
        QStringList out;
        for (int r = 0; r < grid->RowCount(); ++r)
            out << grid->CellText(r, 0);
        return out;
    }

    QTemporaryDir tmp;
    ado::FakeSessionScript script;
    TADOConnection connection;
    TADODataSet set{QStringLiteral("ADOCust")};
    TDataSource ds{QStringLiteral("DSCust")};
    std::unique_ptr<TDBGridEh> grid;

private:
    ado::SessionFactory previous_;
};

TEST_F(ADODataSetSortTest, TitleClicksSortTheRowsAndKeepTheCurrentRecord)
{
    ShowGrid();
    set.Locate(QStringLiteral("CustCode"), QStringLiteral("0003"));

    ClickTitle(1); // names ascending: Null first, pinyin order, equal names in read order
    EXPECT_EQ(set.Sort(), QStringLiteral("[CustName]"));
    EXPECT_EQ(Codes(), QStringLiteral("425316"));
    EXPECT_EQ(GridCodes().join(u','), QStringLiteral("0004,0002,0005,0003,0001,0006"));
    EXPECT_EQ(set.FieldByName(QStringLiteral("CustCode"))->AsString(), QStringLiteral("0003"));
    EXPECT_EQ(grid->Row(), 3);

    ClickTitle(1); // descending; equal names still in read order
    EXPECT_EQ(set.Sort(), QStringLiteral("[CustName] DESC"));
    EXPECT_EQ(Codes(), QStringLiteral("163254"));

    // A second column with Ctrl: by amount descending within each name.
    ClickTitle(2, Qt::ControlModifier);
    ClickTitle(2, Qt::ControlModifier);
    EXPECT_EQ(set.Sort(), QStringLiteral("[CustName] DESC, [Amount] DESC"));
    EXPECT_EQ(Codes(), QStringLiteral("613254"));
    EXPECT_EQ(GridCodes().first(), QStringLiteral("0006"));
}

TEST_F(ADODataSetSortTest, SortCommandWithReplacementRulesOrdersByTheReplacements)
{
    ShowGrid();
    grid->OptionsEhSort().SetReplaceSort(QStringLiteral("CustCode=Amount.ASC;CustName.DESC"));
    grid->OptionsEhSort().SetGotoFirstAfterSort(true);
    set.Last();

    ASSERT_TRUE(grid->EX_Sort_Exec(QStringLiteral("CustCode=DESC")));
    // The user's descending sort reverses both written directions.
    EXPECT_EQ(set.Sort(), QStringLiteral("[Amount] DESC,[CustName] ASC"));
    EXPECT_EQ(Codes(), QStringLiteral("623154"));
    EXPECT_EQ(set.RecNo(), 1);
}

TEST_F(ADODataSetSortTest, TheLastSortComesBackWhenTheDataOpensAgain)
{
    grid = std::make_unique<TDBGridEh>();
    grid->OptionsEhSort().SetSaveLastSort(true);
    grid->OptionsEhSort().SetDefaultSort(QStringLiteral("CustCode=DESC"));
    ShowGrid();
    EXPECT_EQ(Codes(), QStringLiteral("654321")); // no saved sort yet: the default

    ClickTitle(1);
    EXPECT_EQ(Codes(), QStringLiteral("425316"));
    QFile file(grid->GetCnfgFileName(QStringLiteral("LASTSORT"), false));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("CustName=ASC\r\n"));

    set.Close();
    set.Open();
    EXPECT_EQ(Codes(), QStringLiteral("425316"));
    EXPECT_EQ(grid->Columns()[1]->Title.SortMarker, smUpEh);
    EXPECT_EQ(grid->Columns()[0]->Title.SortMarker, smNoneEh);
}

TEST_F(ADODataSetSortTest, SortTextRulesOfTheDataSet)
{
    // Set while closed: applies when the rows arrive, and again after a reload.
    set.SetSort(QStringLiteral("Amount desc; CustCode"));
    set.Open();
    EXPECT_EQ(Codes(), QStringLiteral("621354"));
    set.Refresh();
    EXPECT_EQ(Codes(), QStringLiteral("621354"));

    // Each sort starts from the read order, not from the previous sort.
    set.SetSort(QStringLiteral("[Amount]"));
    EXPECT_EQ(Codes(), QStringLiteral("451326"));

    // A name that is no field raises and leaves order and text alone.
    for (const char *bad : {"Nope", "[Amount], Nope DESC", "Amount UP"}) {
        EXPECT_THROW(set.SetSort(QString::fromUtf8(bad)), EDatabaseError) << bad;
        EXPECT_EQ(set.Sort(), QStringLiteral("[Amount]")) << bad;
        EXPECT_EQ(Codes(), QStringLiteral("451326")) << bad;
    }

    // Empty: back to the read order.
    set.SetSort(QString());
    EXPECT_EQ(Codes(), QStringLiteral("123456"));

    // A sort whose field the next rows lack does not keep the data from opening.
    set.Close();
    set.SetSort(QStringLiteral("Region DESC"));
    EXPECT_NO_THROW(set.Open());
    EXPECT_TRUE(set.Active());
    EXPECT_EQ(Codes(), QStringLiteral("123456"));
    EXPECT_EQ(set.Sort(), QString());
}

// Through the real driver: the texts the server sends sort in pinyin order, Nulls first, and numbers
// by value.
TEST(ADODataSetSortOverTheDriver, RowsFromTheServerSortByTextAndNumber)
{
    tds::TestServer server;
    server.onBatch = [](const QString &) {
        tds::Answer a;
        a.sets.push_back({{{"CustName", tds::ColumnType::NVarChar, 40}, {"Amount", tds::ColumnType::Int}},
                          {{QStringLiteral("上海"), 10}, {QStringLiteral("北京"), 9}, {QVariant(), 100}}});
        return a;
    };
    TADOConnection connection;
    connection.SetConnectionString(
        ado::BuildConnectionString({{"Provider", "SQLOLEDB.1"},
                                    {"Data Source", QStringLiteral("127.0.0.1,%1").arg(server.Port())},
                                    {"User ID", "sa"},
                                    {"Password", "x"},
                                    {"Initial Catalog", "ZELM"}}));
    TADODataSet set;
    set.SetConnection(&connection);
    set.SetCommandText(QStringLiteral("SELECT CustName, Amount FROM Cust;"));
    set.SetSort(QStringLiteral("[CustName]"));
    set.Open();
    auto names = [&] {
        QStringList out;
        for (int r = 0; r < set.ViewRowCount(); ++r)
            out << set.ViewValue(r, 0).toString();
        return out;
    };
    EXPECT_EQ(names(), (QStringList{QString(), QStringLiteral("北京"), QStringLiteral("上海")}));
    set.SetSort(QStringLiteral("[Amount] DESC"));
    EXPECT_EQ(names(), (QStringList{QString(), QStringLiteral("上海"), QStringLiteral("北京")}));
    set.Close();
}

} // namespace
