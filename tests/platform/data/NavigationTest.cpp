/*
 * Tests cursor movement over a four-record memory table: Bof and Eof, record numbers, Locate,
 * bookmarks and the local sort. Letters builds a fresh table for each test. "Beta" and "beta"
 * share the value 2, which exposes case handling and sort stability, and "gamma" holds a Null.
 */
#include "MemTableFixture.h"

#include "platform/data/DataErrors.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TMemTableEh> Letters()
{
    return MakeTable({{1, QStringLiteral("alpha"), "1.5"},
                      {2, QStringLiteral("Beta"), "2"},
                      {3, QStringLiteral("beta"), "2"},
                      {4, QStringLiteral("gamma"), nullptr}});
}

QString Current(TDataSet &t)
{
    return t.FieldByName(QStringLiteral("Name"))->AsString();
}

} // namespace

// RecNo is one-based. Next past the last record sets Eof with RecNo still 4. Prior steps back to
// record 3, so MoveBy(-10) moves only two records and returns the distance moved, -2. Last sets
// Eof as well.
TEST(Navigation, WalksWithBofAndEof)
{
    auto t = Letters();
    EXPECT_TRUE(t->Bof());
    EXPECT_FALSE(t->Eof());
    QStringList seen;
    for (t->First(); !t->Eof(); t->Next())
        seen.append(Current(*t));
    EXPECT_EQ(seen, QStringList({"alpha", "Beta", "beta", "gamma"}));
    EXPECT_EQ(t->RecNo(), 4);
    t->Prior();
    EXPECT_FALSE(t->Eof());
    EXPECT_EQ(t->MoveBy(-10), -2);
    EXPECT_TRUE(t->Bof());
    t->SetRecNo(3);
    EXPECT_EQ(Current(*t), "beta");
    t->Last();
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->RecordCount(), 4);
}

TEST(Navigation, LocateByOneOrSeveralFields)
{
    // Each search starts on the last record, and a failed one leaves the cursor on "gamma".
    // Matching is case-sensitive and whole-value unless the options say otherwise. Values compare
    // by type: "2.000" finds the decimal 2, and a null QVariant finds the Null. Several fields are
    // split by ';' and take a QVariantList in the same order.
    struct Case
    {
        const char *fields;
        QVariant values;
        TLocateOptions options;
        const char *found; // nullptr: not found, cursor stays
    } cases[] = {
        {"Name", QStringLiteral("beta"), 0, "beta"},
        {"Name", QStringLiteral("BETA"), loCaseInsensitive, "Beta"},
        {"Name", QStringLiteral("BETA"), 0, nullptr},
        {"Name", QStringLiteral("gam"), loPartialKey, "gamma"},
        {"Name", QStringLiteral("gam"), 0, nullptr},
        {"Value", QStringLiteral("2.000"), 0, "Beta"},
        {"Value", 1.5, 0, "alpha"},
        {"Value", QVariant(), 0, "gamma"},
        {"Code;Value", QVariantList{3, QStringLiteral("2")}, 0, "beta"},
        {"code ; name", QVariantList{2, QStringLiteral("beta")}, loCaseInsensitive, "Beta"},
        {"Code", QStringLiteral("not a number"), 0, nullptr},
        {"Code", 99, 0, nullptr},
    };
    for (const Case &c : cases) {
        auto t = Letters();
        t->Last();
        const bool found = t->Locate(QString::fromLatin1(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.found != nullptr) << c.fields << " " << c.values.toString().toStdString();
        EXPECT_EQ(Current(*t), c.found ? QString::fromLatin1(c.found) : QStringLiteral("gamma"))
            << c.fields << " " << c.values.toString().toStdString();
        if (c.found) {
            EXPECT_FALSE(t->Eof());
        }
    }
    auto t = Letters();
    // The field list needs one value per field, and an unknown name throws.
    EXPECT_THROW(t->Locate(QStringLiteral("Code;Name"), 1), EDatabaseError);
    EXPECT_THROW(t->Locate(QStringLiteral("Nope"), 1), EDatabaseError);
}

// The bookmark on "Beta" survives edits of other records and of itself. It also survives an insert
// before it, which shifts it to record 3. After a delete it stays invalid, even when Append reuses
// the slot.
TEST(Navigation, BookmarksStayValidAcrossEditsAndDieWithTheirRecord)
{
    auto t = Letters();
    t->Next(); // Beta
    const TBookmark beta = t->GetBookmark();
    t->Last();
    t->Edit();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("delta"));
    t->Post();
    t->SetRecNo(2);
    t->Edit();
    t->FieldByName(QStringLiteral("Value"))->SetAsString(QStringLiteral("9"));
    t->Post();
    t->First();
    t->Insert(); // a record before the bookmarked one moves it down
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("first"));
    t->Post();
    ASSERT_TRUE(t->BookmarkValid(beta));
    t->GotoBookmark(beta);
    EXPECT_EQ(Current(*t), "Beta");
    EXPECT_EQ(t->RecNo(), 3);
    t->Delete();
    EXPECT_FALSE(t->BookmarkValid(beta));
    EXPECT_THROW(t->GotoBookmark(beta), EDatabaseError);
    // The slot of the deleted record is reused by the next one; the old bookmark stays dead.
    t->Append();
    t->Post();
    EXPECT_FALSE(t->BookmarkValid(beta));
    EXPECT_FALSE(t->BookmarkValid(TBookmark()));
}

// The sort is stable and keeps the cursor on the same record. With "Value, [Code] DESC", Null
// comes first, then 1.5, and the two 2s order by Code descending. Field names may be bracketed. An
// empty order restores posting order.
TEST(Sort, IsStableAndKeepsTheCurrentRecord)
{
    auto t = Letters();
    t->Next();
    t->Next(); // "beta"
    t->SetSortOrder(QStringLiteral("Value DESC"));
    // Null first ascending, so last descending; Beta and beta keep their order.
    EXPECT_EQ(Column(*t, 1), QStringList({"Beta", "beta", "alpha", "gamma"}));
    EXPECT_EQ(Current(*t), "beta");
    t->SetSortOrder(QStringLiteral("Name"));
    // Case is ignored: Beta and beta tie and keep their order.
    EXPECT_EQ(Column(*t, 1), QStringList({"alpha", "Beta", "beta", "gamma"}));
    t->SetSortOrder(QStringLiteral("Value, [Code] DESC"));
    EXPECT_EQ(Column(*t, 1), QStringList({"gamma", "alpha", "beta", "Beta"}));
    t->SetSortOrder(QString());
    EXPECT_EQ(Column(*t, 1), QStringList({"alpha", "Beta", "beta", "gamma"}));
    EXPECT_EQ(Current(*t), "beta");
    EXPECT_THROW(t->SetSortOrder(QStringLiteral("Nope")), EDatabaseError);
}

// A posted record keeps its place until the order is applied again.
TEST(Sort, NewRecordsStayWhereTheyWerePostedUntilTheNextSort)
{
    auto t = Letters();
    t->SetSortOrder(QStringLiteral("Name DESC"));
    t->Append();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("zeta"));
    t->Post();
    EXPECT_EQ(Column(*t, 1).last(), "zeta");
    t->SetSortOrder(QStringLiteral("Name DESC"));
    EXPECT_EQ(Column(*t, 1).first(), "zeta");
    t->SetSortOrder(QString());
    EXPECT_EQ(Column(*t, 1), QStringList({"alpha", "Beta", "beta", "gamma", "zeta"}));
}
