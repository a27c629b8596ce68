/*
 * Implements the memory table over TDataSet's slot store. Opening reads every driver row into the
 * store, and each posted change goes through the driver's ApplyRecord. The view is rebuilt from
 * Order() either flat, with an optional filter, or as a tree from TreeIndex. Per-slot side arrays
 * hold expanded flags and read sequence numbers, each stamped with the slot's generation plus one,
 * so a reused slot starts with fresh values instead of a deleted record's. Every operation that
 * changes what is shown checks browse mode, remembers the current slot, rebuilds the view and
 * hands that slot to SetViewChanged.
 */
#include "platform/data/TMemTableEh.h"

#include "platform/data/DataErrors.h"
#include "platform/data/MemTableFilter.h"
#include "platform/data/RecordSort.h"
#include "platform/data/TDataSetDriverEh.h"

#include <algorithm>
#include <limits>

namespace {
// Marks that there is no current record to keep.
constexpr TDataSet::Slot NoSlot = std::numeric_limits<TDataSet::Slot>::max();
}

TMemTableEh::TMemTableEh(const QString &name) : TDataSet(name) {}

// ---- reading and writing through the driver ----

void TMemTableEh::DoOpenCursor()
{
    // All per-slot state is reset on open, so sequence numbers restart at 0 and follow the order
    // in which the driver delivers rows.
    treeBuilt_ = false;
    index_.Clear();
    expanded_.clear();
    expandedGeneration_.clear();
    sequence_.clear();
    sequenceGeneration_.clear();
    nextSequence_ = 0;
    if (driver_) {
        RowLoader loader(*this);
        driver_->ReadRows(loader);
    }
    NumberNewRecords();
    // A sort set earlier is applied again after every open.
    if (!sortOrder_.isEmpty())
        SortRecords(data::ParseSortText(*this, sortOrder_));
}

void TMemTableEh::DoCloseCursor()
{
    treeBuilt_ = false;
    index_.Clear();
}

void TMemTableEh::DoApplyChange(RecordChange &change)
{
    if (!driver_)
        return;
    data::RecordUpdate update =
        data::MakeRecordUpdate(*this, change.kind, change.oldValues, change.newValues, change.changed);
    driver_->ApplyRecord(update);
    // The new values the driver left in the update are copied back into the change.
    change.newValues = update.newValues;
}

bool TMemTableEh::DoFetchRecord(std::vector<QVariant> &values)
{
    if (!driver_)
        return false;
    // A fetch sends the same values as old and new, with no field marked changed; on failure the
    // caller's values are left as they were.
    data::RecordUpdate update = data::MakeRecordUpdate(*this, data::RecordAction::Fetch, values, values,
                                                       std::vector<bool>(values.size(), false));
    if (!driver_->FetchRecord(update))
        return false;
    values = update.newValues;
    return true;
}

QStringList TMemTableEh::BookmarkKeyFields() const
{
    // The driver's key fields win, then the tree list's key field, otherwise the list is empty.
    if (driver_ && !driver_->KeyFieldList().isEmpty())
        return driver_->KeyFieldList();
    if (!tree_.KeyFieldName.isEmpty())
        return {tree_.KeyFieldName};
    return {};
}

// ---- tree list ----

std::uint8_t &TMemTableEh::ExpandedFlag(Slot slot)
{
    // Both arrays grow to the store's full slot count the first time a slot beyond them is asked
    // for.
    if (expanded_.size() <= slot) {
        expanded_.resize(Store().SlotCount(), 0);
        expandedGeneration_.resize(Store().SlotCount(), 0);
    }
    // Generation plus one, so zero-filled new entries count as unset even for generation 0.
    const std::uint32_t mark = Store().Generation(slot) + 1;
    if (expandedGeneration_[slot] != mark) {
        expandedGeneration_[slot] = mark;
        expanded_[slot] = tree_.DefaultNodeExpanded ? 1 : 0;
    }
    return expanded_[slot];
}

bool TMemTableEh::ExpandedFlagOf(Slot slot) const
{
    // The const lookup neither grows nor stamps anything; an unset or stale entry reads as the
    // default.
    if (slot < expanded_.size() && expandedGeneration_[slot] == Store().Generation(slot) + 1)
        return expanded_[slot] != 0;
    return tree_.DefaultNodeExpanded;
}

void TMemTableEh::BuildTree()
{
    treeBuilt_ = false;
    if (!tree_.Active)
        return;
    TField *key = FindField(tree_.KeyFieldName);
    TField *parent = FindField(tree_.RefParentFieldName);
    if (!key || !parent)
        throw EDatabaseError(QStringLiteral("%1: 树形列表的字段“%2”或“%3”不存在")
                                 .arg(Name(), tree_.KeyFieldName, tree_.RefParentFieldName));
    index_.Build(Store(), Order(), key->Index(), parent->Index());
    // Stamps every record, so expanded_ holds current flags and covers the store before
    // VisibleOrder reads it directly.
    for (Slot s : Order())
        ExpandedFlag(s);
    treeBuilt_ = true;
}

void TMemTableEh::RebuildView()
{
    if (!tree_.Active) {
        treeBuilt_ = false;
        index_.Clear();
        TDataSet::RebuildView();
        // Filtering happens only with Filtered on and a non-blank text; the text is parsed again
        // on each rebuild.
        if (filtered_ && !filter_.trimmed().isEmpty()) {
            const auto conditions = data::ParseFilter(filter_, *this);
            std::erase_if(MutableView(), [&](Slot s) {
                return !data::PassesFilter(conditions, [&](int field) { return SlotValue(s, field); });
            });
        }
        return;
    }
    BuildTree();
    // The tree branch ignores the filter entirely.
    index_.VisibleOrder(expanded_, MutableView());
}

void TMemTableEh::SetFilter(const QString &text)
{
    // Read now, so that a text the table cannot use is refused before anything changes.
    if (Active())
        data::ParseFilter(text, *this);
    // While inactive, the text is stored without being checked.
    filter_ = text;
    ApplyFilter();
}

void TMemTableEh::SetFiltered(bool on)
{
    filtered_ = on;
    ApplyFilter();
}

void TMemTableEh::ApplyFilter()
{
    // While the tree list is active, the filter text is kept but not applied.
    if (!Active() || tree_.Active)
        return;
    CheckBrowseMode();
    const Slot keep = HasCurrentRecord() ? CurrentSlot() : NoSlot;
    RebuildView();
    SetViewChanged(keep);
}

void TMemTableEh::ApplyTreeList()
{
    if (!Active())
        return;
    CheckBrowseMode();
    const Slot keep = HasCurrentRecord() ? CurrentSlot() : NoSlot;
    RebuildView();
    // The current record's ancestors are expanded so it stays visible under the new tree.
    if (keep != NoSlot)
        RevealSlot(keep);
    SetViewChanged(keep);
}

int TMemTableEh::TreeNodeLevel(Slot slot) const
{
    return treeBuilt_ ? index_.Level(slot) : 1;
}

bool TMemTableEh::TreeNodeHasChildren(Slot slot) const
{
    return treeBuilt_ && index_.HasChildren(slot);
}

bool TMemTableEh::TreeNodeExpanded(Slot slot) const
{
    return treeBuilt_ && ExpandedFlagOf(slot);
}

std::optional<TDataSet::Slot> TMemTableEh::TreeNodeParent(Slot slot) const
{
    if (!treeBuilt_ || index_.Parent(slot) == data::TreeIndex::None)
        return std::nullopt;
    return Slot(index_.Parent(slot));
}

std::vector<TDataSet::Slot> TMemTableEh::TreeNodeChain(Slot slot) const
{
    std::vector<Slot> chain{slot};
    // Walks up through the parents, then reverses. C under B under A gives {C,B,A}, which becomes
    // {A,B,C}.
    for (auto p = TreeNodeParent(slot); p; p = TreeNodeParent(*p))
        chain.push_back(*p);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

std::vector<TDataSet::Slot> TMemTableEh::AllRecordsInTreeOrder() const
{
    if (!Active())
        return {};
    if (!treeBuilt_)
        return Order();
    std::vector<Slot> out;
    // All-ones flags include records under collapsed nodes without touching expanded_.
    index_.VisibleOrder(std::vector<std::uint8_t>(Store().SlotCount(), 1), out);
    return out;
}

void TMemTableEh::SetTreeNodeExpanded(Slot slot, bool expanded)
{
    if (!Active())
        return;
    CheckBrowseMode();
    // Dead slots, no tree, and requests that change nothing return before any rebuild.
    if (!treeBuilt_ || !Store().IsLive(slot) || ExpandedFlagOf(slot) == expanded)
        return;
    ExpandedFlag(slot) = expanded ? 1 : 0;
    Slot keep = HasCurrentRecord() ? CurrentSlot() : NoSlot;
    if (keep != NoSlot) {
        // A cursor under the collapsed node moves to the highest collapsed ancestor, which stays shown.
        const std::vector<Slot> chain = TreeNodeChain(keep);
        // The last entry is the record itself. With chain {A,B,C} and the cursor on C, collapsing
        // B keeps B; collapsing A keeps A even if B is also collapsed.
        for (size_t i = 0; i + 1 < chain.size(); ++i) {
            if (!ExpandedFlagOf(chain[i])) {
                keep = chain[i];
                break;
            }
        }
    }
    ShowTreeAgain(keep);
}

void TMemTableEh::ShowTreeAgain(Slot keep)
{
    // Scroll events fire only when the cursor lands on a different record.
    const bool moves = keep != NoSlot && HasCurrentRecord() && keep != CurrentSlot();
    if (moves)
        Fire(BeforeScroll);
    RebuildView();
    SetViewChanged(keep);
    if (moves)
        Fire(AfterScroll);
}

void TMemTableEh::FullExpand()
{
    SetEveryNodeExpanded(true);
}

void TMemTableEh::FullCollapse()
{
    SetEveryNodeExpanded(false);
}

void TMemTableEh::SetEveryNodeExpanded(bool expanded)
{
    if (!Active() || !treeBuilt_)
        return;
    CheckBrowseMode();
    for (Slot s : Order())
        ExpandedFlag(s) = expanded ? 1 : 0;
    // Collapsed, the current record's top-level node stays current.
    Slot keep = NoSlot;
    if (HasCurrentRecord())
        keep = expanded ? CurrentSlot() : TreeNodeChain(CurrentSlot()).front();
    ShowTreeAgain(keep);
}

void TMemTableEh::RevealSlot(Slot slot)
{
    if (!treeBuilt_)
        return;
    bool changed = false;
    // Expands every ancestor; the view is rebuilt only if some flag changed.
    for (auto p = TreeNodeParent(slot); p; p = TreeNodeParent(*p)) {
        std::uint8_t &flag = ExpandedFlag(*p);
        if (!flag) {
            flag = 1;
            changed = true;
        }
    }
    if (changed) {
        RebuildView();
        SetViewChanged(slot);
    }
}

bool TMemTableEh::RecordsChanged(Slot keepCurrent)
{
    // New records are numbered even in a flat table. Returning false leaves the view to the base
    // class.
    NumberNewRecords();
    if (!tree_.Active)
        return false;
    // The first rebuild refreshes parent links, so the walk below follows the record's new parent;
    // the second shows the expanded ancestors.
    RebuildView();
    if (Store().IsLive(keepCurrent)) {
        // The record that was posted stays in sight, also when it moved under a collapsed parent.
        for (auto p = TreeNodeParent(keepCurrent); p; p = TreeNodeParent(*p))
            ExpandedFlag(*p) = 1;
        RebuildView();
    }
    SetViewChanged(keepCurrent);
    return true;
}

// ---- local sort ----

void TMemTableEh::NumberNewRecords()
{
    const size_t slotCount = Store().SlotCount();
    sequence_.resize(slotCount, 0);
    sequenceGeneration_.resize(slotCount, 0);
    for (Slot s : Order()) {
        const std::uint32_t mark = Store().Generation(s) + 1;
        // Only records without a number for their current generation get the next one, so existing
        // records keep their position in read order.
        if (sequenceGeneration_[s] != mark) {
            sequenceGeneration_[s] = mark;
            sequence_[s] = nextSequence_++;
        }
    }
}

void TMemTableEh::SortRecords(const std::vector<data::SortKey> &keys)
{
    NumberNewRecords();
    // With no keys, a stable sort by sequence restores the read and add order.
    if (keys.empty())
        std::stable_sort(MutableOrder().begin(), MutableOrder().end(),
                         [&](Slot a, Slot b) { return sequence_[a] < sequence_[b]; });
    else
        data::SortSlots(Store(), MutableOrder(), keys);
}

void TMemTableEh::SetSortOrder(const QString &sortOrder)
{
    // Parsed first, so if parsing throws, the stored sort order is unchanged.
    const std::vector<data::SortKey> keys = data::ParseSortText(*this, sortOrder);
    sortOrder_ = sortOrder.trimmed();
    // While inactive, the trimmed text is only stored and takes effect at the next open.
    if (!Active())
        return;
    CheckBrowseMode();
    const Slot keep = HasCurrentRecord() ? CurrentSlot() : NoSlot;
    SortRecords(keys);
    RebuildView();
    SetViewChanged(keep);
}
