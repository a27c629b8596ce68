#include "platform/data/TMemTableEh.h"

#include "platform/data/DataErrors.h"
#include "platform/data/TDataSetDriverEh.h"

#include <algorithm>
#include <limits>

namespace {
constexpr TDataSet::Slot NoSlot = std::numeric_limits<TDataSet::Slot>::max();
}

TMemTableEh::TMemTableEh(const QString &name) : TDataSet(name) {}

// ---- reading and writing through the driver ----

void TMemTableEh::DoOpenCursor()
{
    m_treeBuilt = false;
    m_index.Clear();
    m_expanded.clear();
    m_expandedGeneration.clear();
    m_sequence.clear();
    m_sequenceGeneration.clear();
    m_nextSequence = 0;
    if (m_driver) {
        RowLoader loader(*this);
        m_driver->ReadRows(loader);
    }
    NumberNewRecords();
    if (!m_sortOrder.isEmpty())
        SortRecords(ParseSortOrder(m_sortOrder));
}

void TMemTableEh::DoCloseCursor()
{
    m_treeBuilt = false;
    m_index.Clear();
}

void TMemTableEh::DoApplyChange(RecordChange &change)
{
    if (!m_driver)
        return;
    data::RecordUpdate update =
        data::MakeRecordUpdate(*this, change.kind, change.oldValues, change.newValues, change.changed);
    m_driver->ApplyRecord(update);
    change.newValues = update.newValues;
}

bool TMemTableEh::DoFetchRecord(std::vector<QVariant> &values)
{
    if (!m_driver)
        return false;
    data::RecordUpdate update = data::MakeRecordUpdate(*this, data::RecordAction::Fetch, values, values,
                                                       std::vector<bool>(values.size(), false));
    if (!m_driver->FetchRecord(update))
        return false;
    values = update.newValues;
    return true;
}

QStringList TMemTableEh::BookmarkKeyFields() const
{
    if (m_driver && !m_driver->KeyFieldList().isEmpty())
        return m_driver->KeyFieldList();
    if (!m_tree.KeyFieldName.isEmpty())
        return {m_tree.KeyFieldName};
    return {};
}

// ---- tree list ----

std::uint8_t &TMemTableEh::ExpandedFlag(Slot slot)
{
    if (m_expanded.size() <= slot) {
        m_expanded.resize(Store().SlotCount(), 0);
        m_expandedGeneration.resize(Store().SlotCount(), 0);
    }
    const std::uint32_t mark = Store().Generation(slot) + 1;
    if (m_expandedGeneration[slot] != mark) {
        m_expandedGeneration[slot] = mark;
        m_expanded[slot] = m_tree.DefaultNodeExpanded ? 1 : 0;
    }
    return m_expanded[slot];
}

bool TMemTableEh::ExpandedFlagOf(Slot slot) const
{
    if (slot < m_expanded.size() && m_expandedGeneration[slot] == Store().Generation(slot) + 1)
        return m_expanded[slot] != 0;
    return m_tree.DefaultNodeExpanded;
}

void TMemTableEh::BuildTree()
{
    m_treeBuilt = false;
    if (!m_tree.Active)
        return;
    TField *key = FindField(m_tree.KeyFieldName);
    TField *parent = FindField(m_tree.RefParentFieldName);
    if (!key || !parent)
        throw EDatabaseError(QStringLiteral("%1: 树形列表的字段“%2”或“%3”不存在")
                                 .arg(Name(), m_tree.KeyFieldName, m_tree.RefParentFieldName));
    m_index.Build(Store(), Order(), key->Index(), parent->Index());
    for (Slot s : Order())
        ExpandedFlag(s);
    m_treeBuilt = true;
}

void TMemTableEh::RebuildView()
{
    if (!m_tree.Active) {
        m_treeBuilt = false;
        m_index.Clear();
        TDataSet::RebuildView();
        return;
    }
    BuildTree();
    m_index.VisibleOrder(m_expanded, MutableView());
}

void TMemTableEh::ApplyTreeList()
{
    if (!Active())
        return;
    CheckBrowseMode();
    const Slot keep = HasCurrentRecord() ? CurrentSlot() : NoSlot;
    RebuildView();
    if (keep != NoSlot)
        RevealSlot(keep);
    SetViewChanged(keep);
}

int TMemTableEh::TreeNodeLevel(Slot slot) const
{
    return m_treeBuilt ? m_index.Level(slot) : 1;
}

bool TMemTableEh::TreeNodeHasChildren(Slot slot) const
{
    return m_treeBuilt && m_index.HasChildren(slot);
}

bool TMemTableEh::TreeNodeExpanded(Slot slot) const
{
    return m_treeBuilt && ExpandedFlagOf(slot);
}

std::optional<TDataSet::Slot> TMemTableEh::TreeNodeParent(Slot slot) const
{
    if (!m_treeBuilt || m_index.Parent(slot) == data::TreeIndex::None)
        return std::nullopt;
    return Slot(m_index.Parent(slot));
}

std::vector<TDataSet::Slot> TMemTableEh::TreeNodeChain(Slot slot) const
{
    std::vector<Slot> chain{slot};
    for (auto p = TreeNodeParent(slot); p; p = TreeNodeParent(*p))
        chain.push_back(*p);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

std::vector<TDataSet::Slot> TMemTableEh::AllRecordsInTreeOrder() const
{
    if (!Active())
        return {};
    if (!m_treeBuilt)
        return Order();
    std::vector<Slot> out;
    m_index.VisibleOrder(std::vector<std::uint8_t>(Store().SlotCount(), 1), out);
    return out;
}

void TMemTableEh::SetTreeNodeExpanded(Slot slot, bool expanded)
{
    if (!Active())
        return;
    CheckBrowseMode();
    if (!m_treeBuilt || !Store().IsLive(slot) || ExpandedFlagOf(slot) == expanded)
        return;
    ExpandedFlag(slot) = expanded ? 1 : 0;
    Slot keep = HasCurrentRecord() ? CurrentSlot() : NoSlot;
    if (keep != NoSlot) {
        // A cursor under the collapsed node moves to the highest collapsed ancestor, which stays shown.
        const std::vector<Slot> chain = TreeNodeChain(keep);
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
    if (!Active() || !m_treeBuilt)
        return;
    CheckBrowseMode();
    for (Slot s : Order())
        ExpandedFlag(s) = 1;
    ShowTreeAgain(HasCurrentRecord() ? CurrentSlot() : NoSlot);
}

void TMemTableEh::FullCollapse()
{
    if (!Active() || !m_treeBuilt)
        return;
    CheckBrowseMode();
    for (Slot s : Order())
        ExpandedFlag(s) = 0;
    ShowTreeAgain(HasCurrentRecord() ? TreeNodeChain(CurrentSlot()).front() : NoSlot);
}

void TMemTableEh::RevealSlot(Slot slot)
{
    if (!m_treeBuilt)
        return;
    bool changed = false;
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
    NumberNewRecords();
    if (!m_tree.Active)
        return false;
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
    m_sequence.resize(slotCount, 0);
    m_sequenceGeneration.resize(slotCount, 0);
    for (Slot s : Order()) {
        const std::uint32_t mark = Store().Generation(s) + 1;
        if (m_sequenceGeneration[s] != mark) {
            m_sequenceGeneration[s] = mark;
            m_sequence[s] = m_nextSequence++;
        }
    }
}

std::vector<TMemTableEh::SortKey> TMemTableEh::ParseSortOrder(const QString &text) const
{
    std::vector<SortKey> keys;
    QString normalized = text;
    normalized.replace(u';', u',');
    for (const QString &item : normalized.split(u',', Qt::SkipEmptyParts)) {
        QStringList words = item.simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        bool descending = false;
        if (words.size() > 1) {
            const QString direction = words.takeLast();
            if (direction.compare(u"DESC", Qt::CaseInsensitive) == 0)
                descending = true;
            else if (direction.compare(u"ASC", Qt::CaseInsensitive) != 0)
                words.append(direction);
        }
        QString name = words.join(u' ');
        if (name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2);
        keys.push_back({FieldByName(name)->Index(), descending});
    }
    return keys;
}

void TMemTableEh::SortRecords(const std::vector<SortKey> &keys)
{
    NumberNewRecords();
    const data::RecordStore &store = Store();
    std::stable_sort(MutableOrder().begin(), MutableOrder().end(), [&](Slot a, Slot b) {
        for (const SortKey &k : keys) {
            const int c = store.Compare(a, b, k.field, true);
            if (c != 0)
                return k.descending ? c > 0 : c < 0;
        }
        return keys.empty() && m_sequence[a] < m_sequence[b];
    });
}

void TMemTableEh::SetSortOrder(const QString &sortOrder)
{
    const std::vector<SortKey> keys = ParseSortOrder(sortOrder);
    m_sortOrder = sortOrder.trimmed();
    if (!Active())
        return;
    CheckBrowseMode();
    const Slot keep = HasCurrentRecord() ? CurrentSlot() : NoSlot;
    SortRecords(keys);
    RebuildView();
    SetViewChanged(keep);
}
