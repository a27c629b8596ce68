// Data-aware edits: they follow the cursor, are read-only while the dataset browses, write
// their field as the user types (in the field's own type), and the lookup box writes keys.
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"
#include "platform/ui/DBEditEh.h"
#include "platform/ui/DBLookupComboboxEh.h"
#include "platform/ui/DBMemoEh.h"
#include "platform/ui/DBNumberEditEh.h"

#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DBEditsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table.AddField(QStringLiteral("Name"), ftWideString, 20);
        table.AddField(QStringLiteral("Duty"), ftInteger);
        table.AddField(QStringLiteral("Amount"), ftBCD);
        table.Open();
        Add(QStringLiteral("甲"), 1, QStringLiteral("1234.5"));
        Add(QStringLiteral("乙"), QVariant(), QString());
        table.First();
        source.SetDataSet(&table);

        duties.AddField(QStringLiteral("Code"), ftInteger);
        duties.AddField(QStringLiteral("Title"), ftWideString, 20);
        duties.Open();
        for (auto [code, title] : {std::pair{1, "经理"}, std::pair{2, "会计"}}) {
            duties.Append();
            duties.FieldByName(QStringLiteral("Code"))->SetAsInteger(code);
            duties.FieldByName(QStringLiteral("Title"))->SetAsString(QString::fromUtf8(title));
            duties.Post();
        }
        dutyList.SetDataSet(&duties);

        name.SetDataSource(&source);
        name.SetDataField(QStringLiteral("Name"));
        amount.SetDataSource(&source);
        amount.SetDataField(QStringLiteral("Amount"));
        amount.SetDecimalPlaces(2);
        duty.SetListSource(&dutyList);
        duty.KeyField = QStringLiteral("Code");
        duty.ListField = QStringLiteral("Title");
        duty.SetDataSource(&source);
        duty.SetDataField(QStringLiteral("Duty"));
        memo.SetDataSource(&source);
        memo.SetDataField(QStringLiteral("Name"));
    }
    void Add(const QString &n, const QVariant &d, const QString &a)
    {
        table.Append();
        table.FieldByName(QStringLiteral("Name"))->SetAsString(n);
        table.FieldByName(QStringLiteral("Duty"))->SetValue(d);
        table.FieldByName(QStringLiteral("Amount"))->SetAsString(a);
        table.Post();
    }
    TField *F(const char *n) { return table.FieldByName(QString::fromLatin1(n)); }

    TMemTableEh table{QStringLiteral("MM")};
    TDataSource source;
    TMemTableEh duties{QStringLiteral("MM_Duty")};
    TDataSource dutyList;
    TDBEditEh name;
    TDBNumberEditEh amount;
    TDBLookupComboboxEh duty;
    TDBMemoEh memo;
};

} // namespace

TEST_F(DBEditsTest, FollowTheCursorAndAreReadOnlyWhileBrowsing)
{
    EXPECT_EQ(name.text(), QStringLiteral("甲"));
    EXPECT_EQ(amount.text(), QStringLiteral("1,234.50"));
    EXPECT_EQ(duty.text(), QStringLiteral("经理"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("甲"));
    EXPECT_TRUE(name.isReadOnly());
    EXPECT_TRUE(memo.isReadOnly());
    table.Next();
    EXPECT_EQ(name.text(), QStringLiteral("乙"));
    EXPECT_EQ(amount.text(), QString()); // Null shows empty
    EXPECT_EQ(duty.text(), QString());
    table.Edit();
    EXPECT_FALSE(name.isReadOnly());
    EXPECT_FALSE(memo.isReadOnly());
    name.SetReadOnly(true); // the edit's own setting wins
    EXPECT_TRUE(name.isReadOnly());
    table.Cancel();
    table.Close();
    EXPECT_EQ(name.text(), QString());
}

TEST_F(DBEditsTest, TypingWritesTheFieldInItsOwnType)
{
    table.Edit();
    name.setFocus();
    name.selectAll();
    QTest::keyClicks(&name, QStringLiteral("Bing"));
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("Bing"));
    amount.clear();
    QTest::keyClicks(&amount, QStringLiteral("9,876.125"));
    EXPECT_EQ(F("Amount")->AsString(), QStringLiteral("9876.125"));
    amount.selectAll();
    QTest::keyClick(&amount, Qt::Key_Backspace);
    EXPECT_TRUE(F("Amount")->IsNull()); // empty means Null
    memo.setPlainText(QStringLiteral("多行\n文本"));
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("多行\n文本"));
    table.Post();
    EXPECT_EQ(amount.text(), QString());
}

TEST_F(DBEditsTest, LookupWritesKeysFromItsList)
{
    // Browsing: the list does not open and keys do not change.
    duty.DropDown();
    EXPECT_FALSE(duty.ListVisible());
    table.Edit();
    duty.DropDown();
    ASSERT_TRUE(duty.ListVisible());
    EXPECT_EQ(duty.ListView()->model()->rowCount(), 2);
    duty.ListView()->setCurrentIndex(duty.ListView()->model()->index(1, 0));
    duty.CloseUp(true);
    EXPECT_EQ(F("Duty")->AsInteger(), 2);
    EXPECT_EQ(duty.text(), QStringLiteral("会计"));
    QTest::keyClick(&duty, Qt::Key_Up);
    EXPECT_EQ(F("Duty")->AsInteger(), 1);
    QTest::keyClick(&duty, Qt::Key_Delete);
    EXPECT_TRUE(F("Duty")->IsNull());
    table.Cancel();
    EXPECT_EQ(duty.text(), QStringLiteral("经理"));
}

TEST(DBLookup, UnboundBoxKeepsItsKeyAndReportsChanges)
{
    TMemTableEh list(QStringLiteral("MM_Root"));
    list.AddField(QStringLiteral("StatusCode"), ftInteger);
    list.AddField(QStringLiteral("StatusName"), ftWideString, 20);
    list.Open();
    list.Append();
    list.FieldByName(QStringLiteral("StatusCode"))->SetAsInteger(5);
    list.FieldByName(QStringLiteral("StatusName"))->SetAsString(QStringLiteral("技术改造"));
    list.Post();
    TDataSource ds;
    ds.SetDataSet(&list);
    TDBLookupComboboxEh box;
    box.SetListSource(&ds);
    box.KeyField = QStringLiteral("StatusCode");
    box.ListField = QStringLiteral("StatusName");
    int changes = 0;
    box.OnKeyValueChanged = [&changes](TDBLookupComboboxEh *) { ++changes; };
    EXPECT_FALSE(box.KeyValue().isValid());
    box.SetKeyValue(5);
    EXPECT_EQ(box.text(), QStringLiteral("技术改造"));
    box.SetKeyValue(5); // the same key: no change reported
    EXPECT_EQ(changes, 1);
    box.SetKeyValue(QVariant());
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(box.text().isEmpty());
}
