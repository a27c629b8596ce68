/*
 * Tests the tree view of a memory table, where each record is keyed by one field and points to its
 * parent through another. MakeTree posts the records, then sets the TreeList options and calls
 * ApplyTreeList to build the tree. The helpers read visible rows, the current name, and the chain
 * from the root by slot. Roots are shown in record order, each with its subtree beneath it.
 */
#include "platform/data/DataErrors.h"
#include "platform/data/TMemTableEh.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Node
{
    int code;
    QVariant parent;
    const char *name;
};

// Three levels, a root with a Null parent, an orphan, a ring of two and a record that is its own parent.
std::unique_ptr<TMemTableEh> MakeTree(bool expanded)
{
    // Parents 0 and 99 match no Code, so A and the orphan become roots like B. C6 and C7 point at
    // each other and 8 at itself, yet each shows once, with C6 as root over C7.
    const Node nodes[] = {
        {1, 0, "A"},   {4, QVariant(), "B"}, {2, 1, "A1"},      {6, 7, "C6"},
        {3, 2, "A1a"}, {7, 6, "C7"},         {5, 99, "orphan"}, {8, 8, "self"},
    };
    auto t = std::make_unique<TMemTableEh>(QStringLiteral("Tree"));
    t->AddField(QStringLiteral("Code"), ftInteger);
    t->AddField(QStringLiteral("Parent"), ftInteger);
    t->AddField(QStringLiteral("Name"), ftWideString, 20);
    t->Open();
    for (const Node &n : nodes) {
        t->Append();
        t->Fields(0)->SetAsInteger(n.code);
        t->Fields(1)->SetValue(n.parent);
        t->Fields(2)->SetAsString(QString::fromLatin1(n.name));
        t->Post();
    }
    t->First();
    t->TreeList().Active = true;
    t->TreeList().KeyFieldName = QStringLiteral("Code");
    t->TreeList().RefParentFieldName = QStringLiteral("Parent");
    t->TreeList().DefaultNodeExpanded = expanded;
    t->ApplyTreeList();
    t->First();
    return t;
}

QStringList Names(TMemTableEh &t)
{
    QStringList out;
    for (int row = 0; row < t.ViewRowCount(); ++row)
        out.append(t.ViewValue(row, 2).toString());
    return out;
}

QString Current(TMemTableEh &t)
{
    return t.Fields(2)->AsString();
}

QStringList ChainNames(TMemTableEh &t)
{
    QStringList out;
    // TreeNodeChain lists slots from the root down; SlotValue reads by slot, not view row.
    for (auto slot : t.TreeNodeChain(t.CurrentSlot()))
        out.append(t.SlotValue(slot, 2).toString());
    return out;
}

} // namespace

// Levels count from 1 at the roots.
TEST(TreeList, ThreeLevelsRingAndOrphansEachShownOnce)
{
    auto t = MakeTree(true);
    EXPECT_EQ(Names(*t), QStringList({"A", "A1", "A1a", "B", "C6", "C7", "orphan", "self"}));
    struct Case
    {
        const char *name;
        int level;
        bool hasChildren;
        const char *chain;
    } cases[] = {
        {"A", 1, true, "A"},   {"A1", 2, true, "A/A1"},   {"A1a", 3, false, "A/A1/A1a"},  {"B", 1, false, "B"},
        {"C6", 1, true, "C6"}, {"C7", 2, false, "C6/C7"}, {"orphan", 1, false, "orphan"}, {"self", 1, false, "self"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(t->Locate(QStringLiteral("Name"), QString::fromLatin1(c.name))) << c.name;
        EXPECT_EQ(t->TreeNodeLevel(t->CurrentSlot()), c.level) << c.name;
        EXPECT_EQ(t->TreeNodeHasChildren(t->CurrentSlot()), c.hasChildren) << c.name;
        EXPECT_EQ(ChainNames(*t).join(u'/'), QString::fromLatin1(c.chain)) << c.name;
    }
}

TEST(TreeList, CollapseHidesDescendantsAndMovesTheCursorUp)
{
    auto t = MakeTree(true);
    ASSERT_TRUE(t->Locate(QStringLiteral("Name"), QStringLiteral("A1a")));
    int scrolls = 0;
    t->AfterScroll = [&](TDataSet *) { ++scrolls; };
    ASSERT_TRUE(t->Locate(QStringLiteral("Name"), QStringLiteral("A1a")));
    // scrolls is reset so only the collapse is counted.
    scrolls = 0;
    auto a = t->ViewSlot(0);
    // Collapsing A hides its whole subtree. The cursor was on A1a, so it moves to A with one
    // AfterScroll. RecordCount then counts only the six visible rows.
    t->SetTreeNodeExpanded(a, false);
    EXPECT_EQ(Names(*t), QStringList({"A", "B", "C6", "C7", "orphan", "self"}));
    EXPECT_EQ(Current(*t), "A");
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(t->RecordCount(), 6);
    EXPECT_FALSE(t->TreeNodeExpanded(a));
    // Locating a hidden record opens its ancestors.
    ASSERT_TRUE(t->Locate(QStringLiteral("Code"), 3));
    EXPECT_EQ(Current(*t), "A1a");
    // Locating the hidden record expanded A and A1 again.
    EXPECT_EQ(Names(*t).size(), 8);
    t->FullCollapse();
    EXPECT_EQ(Names(*t), QStringList({"A", "B", "C6", "orphan", "self"}));
    EXPECT_EQ(Current(*t), "A");
    t->FullExpand();
    EXPECT_EQ(Names(*t).size(), 8);
}

TEST(TreeList, CollapsedByDefault)
{
    // Only roots show. Expanding A reveals A1 but not A1a, because A1 stays collapsed.
    auto t = MakeTree(false);
    EXPECT_EQ(Names(*t), QStringList({"A", "B", "C6", "orphan", "self"}));
    t->SetTreeNodeExpanded(t->ViewSlot(0), true);
    EXPECT_EQ(Names(*t), QStringList({"A", "A1", "B", "C6", "orphan", "self"}));
}

TEST(TreeList, PostsAndDeletesReshapeTheTree)
{
    auto t = MakeTree(true);
    ASSERT_TRUE(t->Locate(QStringLiteral("Name"), QStringLiteral("B")));
    // B has no children yet; the posted B1 still shows under it.
    t->SetTreeNodeExpanded(t->CurrentSlot(), false);
    t->Append();
    t->Fields(0)->SetAsInteger(10);
    t->Fields(1)->SetAsInteger(4);
    t->Fields(2)->SetAsString(QStringLiteral("B1"));
    t->Post();
    EXPECT_EQ(Current(*t), "B1");
    EXPECT_EQ(ChainNames(*t).join(u'/'), "B/B1");
    EXPECT_EQ(Names(*t), QStringList({"A", "A1", "A1a", "B", "B1", "C6", "C7", "orphan", "self"}));
    // Moving a record to another parent.
    t->Edit();
    t->Fields(1)->SetAsInteger(3);
    t->Post();
    EXPECT_EQ(ChainNames(*t).join(u'/'), "A/A1/A1a/B1");
    // Deleting a middle node lifts its children to the top.
    ASSERT_TRUE(t->Locate(QStringLiteral("Name"), QStringLiteral("A1")));
    t->Delete();
    // Deleting A1 lifts A1a to the top level. It is a later record than C6, so it follows C6's
    // subtree, keeping B1 under it.
    EXPECT_EQ(Names(*t), QStringList({"A", "B", "C6", "C7", "A1a", "B1", "orphan", "self"}));
    ASSERT_TRUE(t->Locate(QStringLiteral("Name"), QStringLiteral("B1")));
    EXPECT_EQ(t->TreeNodeLevel(t->CurrentSlot()), 2);
}

TEST(TreeList, MissingTreeFieldsRefuseToOpen)
{
    TMemTableEh t;
    t.AddField(QStringLiteral("Code"), ftInteger);
    t.TreeList().Active = true;
    t.TreeList().KeyFieldName = QStringLiteral("Code");
    t.TreeList().RefParentFieldName = QStringLiteral("Root");
    // A parent field that does not exist makes Open throw, and the table stays inactive.
    EXPECT_THROW(t.Open(), EDatabaseError);
    EXPECT_FALSE(t.Active());
}
