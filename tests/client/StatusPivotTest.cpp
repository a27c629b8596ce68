// The status-item pivot of the data module on a member's package: descendants level by level, the
// column titles with their quoting, the pivot and delete statements, the next entry number.
#include "MemberPackageFixture.h"

#include "platform/text/DelimitedText.h"

namespace {

// Helpers that add rows to the member's package and read a generated SELECT back as text rows;
// each test starts from the fixture's package, so categories 2 and 4 come from it and category 9
// exists only after AddExampleCategory.
class StatusPivotTest : public MemberPackageTest
{
protected:
    // A category 9 whose items are 12, 13 (read-only) and 14, shown 14 before 12; below a
    // read-only group 15 with a blank in its name, items whose names hold a quote and a "|".
    void AddExampleCategory()
    {
        // The last value orders siblings, so 14 (1) comes before 12 (2) in the pivot; the fourth
        // value marks 13 as read-only, and category 9 sits at the top with parent 0.
        Exec(QStringLiteral("INSERT INTO Rept_Status VALUES (9,0,'示例类别',1,9),(12,9,'甲',0,2),(13,9,'乙',1,3),"
                            "(14,9,'丙',0,1)"));
    }
    void AddQuotedItems()
    {
        // Item 15 hangs under 9, and 16 and 17 under 15, giving a third level; the blanks around '
        // A B ' are trimmed in the titles.
        Exec(QStringLiteral("INSERT INTO Rept_Status VALUES (15,9,' A B ',1,4),(16,15,'say \"hi\"',0,1),"
                            "(17,15,'x|y',0,2)"));
    }
    // Runs the statement on DM's SQLite connection and joins each row's cells with '|', so an
    // empty column shows as nothing between two bars.
    static QStringList Rows(const QStringList &select)
    {
        TADQuery query;
        query.SetConnection(DM->SQLITE.get());
        query.SQL().Assign(select);
        query.Open();
        QStringList rows;
        for (query.First(); !query.Eof(); query.Next()) {
            QStringList cells;
            for (int i = 0; i < query.FieldCount(); ++i)
                cells << query.Fields(i)->AsString();
            rows << cells.join(u'|');
        }
        return rows;
    }
};

TEST_F(StatusPivotTest, SelectStatementOfTheExampleCategoryLineByLine)
{
    AddExampleCategory();
    // The stale line must be gone afterwards, so the call clears the list before writing.
    QStringList list{QStringLiteral("stale line")};
    EXPECT_TRUE(DM->DB3GetStatusViewSQLSelect(9, list));
    // Only the writable items 14 and 12 become columns, in display order; 13 gets no column but
    // stays in the IN list, so its texts still make an entry.
    const QStringList expected{
        QStringLiteral("SELECT StatusIndex "),
        QStringLiteral(",MAX(CASE StatusCode WHEN 14 THEN StatusData ELSE NULL END) AS StatusCode_14"),
        QStringLiteral(",MAX(CASE StatusCode WHEN 12 THEN StatusData ELSE NULL END) AS StatusCode_12"),
        QStringLiteral("FROM Rept_Status_Data WHERE (StatusCode IN (12,13,14))"),
        QStringLiteral("GROUP BY StatusIndex;"),
    };
    EXPECT_EQ(list, expected);
}

TEST_F(StatusPivotTest, PivotRowsGroupTheTextsOfOneEntry)
{
    AddExampleCategory();
    const QString cust = DM->FDB3CustCode;
    // Entry 1 has 一甲 under 12 and 一丙 under 14, giving "1|一丙|一甲" in column order 14, 12; entry 2
    // has only 12, so "2||二甲"; entry 3 has only read-only 13.
    Exec(QStringLiteral("INSERT INTO Rept_Status_Data VALUES (7,'%1',12,1,'一甲'),(7,'%1',14,1,'一丙'),"
                        "(7,'%1',12,2,'二甲'),(7,'%1',13,3,'只读')")
             .arg(cust));
    QStringList select;
    DM->DB3GetStatusViewSQLSelect(9, select);
    // An entry whose only text belongs to a read-only item still gives a row, with empty columns.
    EXPECT_EQ(Rows(select),
              (QStringList{QStringLiteral("1|一丙|一甲"), QStringLiteral("2||二甲"), QStringLiteral("3||")}));
}

TEST_F(StatusPivotTest, DescendantsComeLevelByLevel)
{
    // The stale value must vanish, so the list is cleared first.
    QStringList childs{QStringLiteral("stale")};
    EXPECT_TRUE(DM->DB3GetStatusChilds(2, childs));
    // The expected order gives every three-digit code of category 2's catalogue.
    EXPECT_EQ(childs.join(u','), QStringLiteral("201,202,203,211,212,213,221,222,223,231,232"));
    // Category 4 has no items: false, and the list is emptied even though the call above filled
    // it.
    EXPECT_FALSE(DM->DB3GetStatusChilds(4, childs));
    EXPECT_TRUE(childs.isEmpty());
}

TEST_F(StatusPivotTest, TitlesQuoteLevelsWithBlanksQuotesAndBars)
{
    AddExampleCategory();
    AddQuotedItems();
    QStringList titles;
    EXPECT_TRUE(DM->DB3GetStatusTitles(9, titles));
    // Each title is "StatusCode_<code>=" followed by the names from the category down, joined by
    // '|'; a name with a blank, quote or bar is quoted with inner quotes doubled. Here they come
    // in code order, so 14 follows 13, unlike in the pivot.
    EXPECT_EQ(titles, (QStringList{
                          QStringLiteral("StatusCode_12=示例类别|甲"),
                          QStringLiteral("StatusCode_13=示例类别|乙"),
                          QStringLiteral("StatusCode_14=示例类别|丙"),
                          QStringLiteral("StatusCode_15=示例类别|\"A B\""),
                          QStringLiteral("StatusCode_16=示例类别|\"A B\"|\"say \"\"hi\"\"\""),
                          QStringLiteral("StatusCode_17=示例类别|\"A B\"|\"x|y\""),
                      }));
    // Read back, every level comes out as it was named (trimmed).
    const QString value = titles[4].section(u'=', 1);
    // ParseDelimitedText removes the quotes and undoubles the inner ones.
    EXPECT_EQ(text::ParseDelimitedText(value, u'|'),
              (QStringList{QStringLiteral("示例类别"), QStringLiteral("A B"), QStringLiteral("say \"hi\"")}));
    // A bar inside quotes does not split the level.
    EXPECT_EQ(text::ParseDelimitedText(titles[5].section(u'=', 1), u'|').last(), QStringLiteral("x|y"));
}

TEST_F(StatusPivotTest, TitlesOfTheDemoCatalogueAndAppending)
{
    QStringList titles;
    EXPECT_TRUE(DM->DB3GetStatusTitles(2, titles));
    // "CE 认证情况" is quoted only for its blank.
    EXPECT_TRUE(titles.contains(QStringLiteral("StatusCode_222=新产品研发|市场与认证|\"CE 认证情况\"")));
    EXPECT_TRUE(titles.contains(QStringLiteral("StatusCode_231=新产品研发|市场与认证|出口市场|主要出口国家")));
    const qsizetype once = titles.size();
    // Unlike the pivot select, the titles are appended to whatever the list holds.
    DM->DB3GetStatusTitles(2, titles); // appends: every title twice
    EXPECT_EQ(titles.size(), 2 * once);
    EXPECT_EQ(titles.count(titles.front()), 2);
    QStringList none{QStringLiteral("kept")};
    // No items is still success, and nothing is added.
    EXPECT_TRUE(DM->DB3GetStatusTitles(4, none)); // no items: the list is left as it was
    EXPECT_EQ(none, QStringList{QStringLiteral("kept")});
}

TEST_F(StatusPivotTest, EmptyCategoryGivesAnEmptyPivotWithoutError)
{
    QStringList select;
    // Without items the select has no MAX columns; SQLite accepts the empty IN list and matches
    // nothing.
    EXPECT_TRUE(DM->DB3GetStatusViewSQLSelect(4, select));
    EXPECT_EQ(select.size(), 3);
    EXPECT_EQ(select[1], QStringLiteral("FROM Rept_Status_Data WHERE (StatusCode IN ())"));
    QStringList rows{QStringLiteral("x")};
    EXPECT_NO_THROW(rows = Rows(select));
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(StatusPivotTest, DeleteStatementsForOneEntryAndForAll)
{
    AddExampleCategory();
    QStringList list;
    // With false the delete is narrowed to entry 3; with true the StatusIndex line is left out,
    // removing every entry of the category's items.
    EXPECT_TRUE(DM->DB3GetStatusViewSQLDelete(9, 3, false, list));
    EXPECT_EQ(list, (QStringList{QStringLiteral("DELETE FROM Rept_Status_Data"),
                                 QStringLiteral("WHERE (StatusCode IN (12,13,14)) "),
                                 QStringLiteral("AND (StatusIndex=3)"), QStringLiteral(";")}));
    // The list from the first call is replaced, not extended.
    EXPECT_TRUE(DM->DB3GetStatusViewSQLDelete(9, 3, true, list));
    EXPECT_EQ(list, (QStringList{QStringLiteral("DELETE FROM Rept_Status_Data"),
                                 QStringLiteral("WHERE (StatusCode IN (12,13,14)) "), QStringLiteral(";")}));
}

TEST_F(StatusPivotTest, NextEntryNumber)
{
    AddExampleCategory();
    // With no data the first number is 1; after entries 1 and 5 it is 6, the highest plus one and
    // not the count plus one; a failing query gives -1.
    EXPECT_EQ(DM->DB3GetStatusDataNewID(12), 1);
    Exec(QStringLiteral("INSERT INTO Rept_Status_Data VALUES (7,'%1',12,1,'a'),(7,'%1',12,5,'b')")
             .arg(DM->FDB3CustCode));
    EXPECT_EQ(DM->DB3GetStatusDataNewID(12), 6);
    Exec(QStringLiteral("DROP TABLE Rept_Status_Data"));
    EXPECT_EQ(DM->DB3GetStatusDataNewID(12), -1);
}

TEST(StatusFieldNameTest, CodeFromPivotColumnName)
{
    struct Case
    {
        const char *name;
        bool ok;
        int code;
    } cases[] = {{"StatusCode_12", true, 12},  {"StatusIndex", false, -7}, {"StatusCode_X", false, -7},
                 {"statuscode_12", false, -7}, {"StatusCode_", false, -7}, {"StatusCode_-3", true, -3}};
    for (const Case &c : cases) {
        int code = -7;
        EXPECT_EQ(TDM::GetStatusCodeFromFieldName(QString::fromUtf8(c.name), code), c.ok) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
}

} // namespace
