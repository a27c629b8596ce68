#pragma once
// The memory table every grid of the client shows: it fetches all rows of its data driver on open and
// posts each change through the driver at once. It can show its records as a tree list (a key field and
// a parent field, nodes expanded or collapsed) and sort them locally. Without a driver it is a plain
// table in memory.

#include "platform/data/RecordProvider.h"
#include "platform/data/RecordSort.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TreeIndex.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class TDataSetDriverEh;

class TMemTableEh : public TDataSet
{
public:
    struct TreeListSettings
    {
        bool Active = false;
        QString KeyFieldName;
        QString RefParentFieldName;
        bool DefaultNodeExpanded = false;
    };

    explicit TMemTableEh(const QString &name = {});

    TDataSetDriverEh *DataDriver() const { return driver_; }
    void SetDataDriver(TDataSetDriverEh *driver) { driver_ = driver; }

    // Tree list. Settings changed while open take effect through ApplyTreeList (or the next open).
    TreeListSettings &TreeList() { return tree_; }
    const TreeListSettings &TreeList() const { return tree_; }
    void ApplyTreeList();
    bool TreeListActive() const { return Active() && treeBuilt_; }

    // Tree nodes by record slot (ViewSlot, CurrentSlot); outside a tree list every record is a
    // top-level node without children.
    int TreeNodeLevel(Slot slot) const;
    bool TreeNodeHasChildren(Slot slot) const;
    bool TreeNodeExpanded(Slot slot) const;
    std::optional<Slot> TreeNodeParent(Slot slot) const;
    // From the top-level ancestor down to the record itself.
    std::vector<Slot> TreeNodeChain(Slot slot) const;
    // Every record in tree order, also those below collapsed nodes (an export walks the whole
    // tree, whatever the member has folded away); outside a tree list, every record in order.
    std::vector<Slot> AllRecordsInTreeOrder() const;
    // Expands or collapses a node; the view follows (a collapsed node's descendants leave it, and a
    // cursor inside moves to the node).
    void SetTreeNodeExpanded(Slot slot, bool expanded);
    void FullExpand();
    void FullCollapse();

    // Local sort: field names separated by ',' or ';', each optionally followed by ASC or DESC.
    // Stable: records with equal values keep their order. An empty text returns to the order in which
    // the records were read and added.
    const QString &SortOrder() const { return sortOrder_; }
    void SetSortOrder(const QString &sortOrder);

    // Filter (MemTableFilter.h): with Filtered on, only records passing the filter text are shown; an
    // empty text shows all. Outside a tree list only.
    const QString &Filter() const { return filter_; }
    void SetFilter(const QString &text);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool on);

protected:
    bool HasRowSource() const override { return driver_ != nullptr; }
    void DoOpenCursor() override;
    void DoCloseCursor() override;
    void DoApplyChange(RecordChange &change) override;
    bool DoFetchRecord(std::vector<QVariant> &values) override;
    QStringList BookmarkKeyFields() const override;
    void RebuildView() override;
    void RevealSlot(Slot slot) override;
    bool RecordsChanged(Slot keepCurrent) override;

private:
    void SortRecords(const std::vector<data::SortKey> &keys);
    void NumberNewRecords();
    void BuildTree();
    // Rebuilds the view after expanding or collapsing; the cursor goes to keep (with scroll events).
    void ShowTreeAgain(Slot keep);
    void SetEveryNodeExpanded(bool expanded);
    void ApplyFilter();
    std::uint8_t &ExpandedFlag(Slot slot);
    bool ExpandedFlagOf(Slot slot) const;

    TDataSetDriverEh *driver_ = nullptr;
    TreeListSettings tree_;
    bool treeBuilt_ = false;
    data::TreeIndex index_;
    std::vector<std::uint8_t> expanded_;
    std::vector<std::uint32_t> expandedGeneration_;
    QString sortOrder_;
    QString filter_;
    bool filtered_ = false;
    // Order in which each record was read or added, for returning from a sort.
    std::vector<std::uint64_t> sequence_;
    std::vector<std::uint32_t> sequenceGeneration_;
    std::uint64_t nextSequence_ = 0;
};
