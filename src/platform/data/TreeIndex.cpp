/*
 * Builds a parent-child index over the slots of a record store from a key column and a parent
 * column, then lists the records in tree order. Build runs in fixed stages: map each key to the
 * first slot holding it, link each record to its parent, break rings, pack every parent's children
 * into one flat array in record order, then give each record its depth. VisibleOrder walks that
 * flat array depth-first and descends only into records flagged as expanded. Build must run again
 * whenever the store or the order changes, since every array is indexed by slot.
 */
#include "platform/data/TreeIndex.h"

#include "platform/data/FieldValue.h"

#include <QHash>

#include <unordered_map>

namespace data {

void TreeIndex::Clear()
{
    indexed_.clear();
    parent_.clear();
    level_.clear();
    childCount_.clear();
    childStart_.clear();
    children_.clear();
    top_.clear();
}

// Every slot in order must be below store.SlotCount(), because all the per-slot vectors are sized
// to that count.
void TreeIndex::Build(const RecordStore &store, const std::vector<Slot> &order, int keyColumn, int parentColumn)
{
    Clear();
    const size_t slotCount = store.SlotCount();
    indexed_.assign(slotCount, 0);
    parent_.assign(slotCount, None);
    level_.assign(slotCount, 1);
    childCount_.assign(slotCount, 0);
    childStart_.assign(slotCount, 0);
    // Each slot's place in order, used only to choose which member of a ring becomes the top
    // record.
    std::vector<std::uint32_t> position(slotCount, 0);
    for (size_t i = 0; i < order.size(); ++i) {
        indexed_[order[i]] = 1;
        position[order[i]] = std::uint32_t(i);
    }

    // Parents by key value: integer-like keys by their raw 64 bits, others by their text.
    const bool rawKeys = store.HasRawInt(keyColumn) && store.HasRawInt(parentColumn)
                         && store.ColumnType(keyColumn) == store.ColumnType(parentColumn);
    // emplace leaves an existing entry in place, so on a duplicate key the first slot in order
    // keeps it, as the contains check does in the text branch.
    if (rawKeys) {
        std::unordered_map<std::int64_t, Slot> byKey;
        byKey.reserve(order.size());
        for (Slot s : order) {
            if (!store.IsNull(s, keyColumn))
                byKey.emplace(store.RawInt(s, keyColumn), s);
        }
        for (Slot s : order) {
            if (store.IsNull(s, parentColumn))
                continue;
            auto it = byKey.find(store.RawInt(s, parentColumn));
            // A record whose parent value equals its own key stays at the top instead of becoming
            // its own child.
            if (it != byKey.end() && it->second != s)
                parent_[s] = std::int32_t(it->second);
        }
    } else {
        const TFieldType keyType = store.ColumnType(keyColumn);
        const TFieldType parentType = store.ColumnType(parentColumn);
        QHash<QString, Slot> byKey;
        byKey.reserve(qsizetype(order.size()));
        for (Slot s : order) {
            if (store.IsNull(s, keyColumn))
                continue;
            const QString key = ValueToText(keyType, store.Get(s, keyColumn));
            if (!byKey.contains(key))
                byKey.insert(key, s);
        }
        for (Slot s : order) {
            if (store.IsNull(s, parentColumn))
                continue;
            auto it = byKey.constFind(ValueToText(parentType, store.Get(s, parentColumn)));
            if (it != byKey.constEnd() && *it != s)
                parent_[s] = std::int32_t(*it);
        }
    }
    // (Of records with the same key, the first in record order is the parent of their children.)

    // Break rings: walk up from each record; meeting the walk's own path again closes a ring.
    std::vector<std::uint8_t> state(slotCount, 0); // 0 unseen, 1 on the current path, 2 done
    std::vector<Slot> path;
    // A walk stops at None, at a record finished by an earlier walk (no ring), or at a record
    // already on this walk's path (a ring). Example: with A, B, C in that record order and
    // A→B→C→A, the walk from A marks A, B and C, then meets A again; A comes first in order, so
    // its parent is cleared.
    for (Slot s : order) {
        if (state[s])
            continue;
        path.clear();
        std::int32_t x = std::int32_t(s);
        while (x != None && state[size_t(x)] == 0) {
            state[size_t(x)] = 1;
            path.push_back(Slot(x));
            x = parent_[size_t(x)];
        }
        if (x != None && state[size_t(x)] == 1) {
            size_t start = 0;
            // The ring is the tail of the path starting at x; the records before it only lead into
            // the ring and keep their parents.
            while (path[start] != Slot(x))
                ++start;
            Slot first = path[start];
            for (size_t i = start; i < path.size(); ++i) {
                if (position[path[i]] < position[first])
                    first = path[i];
            }
            parent_[first] = None;
        }
        for (Slot p : path)
            state[p] = 2;
    }

    // Children in record order, as one flat array.
    for (Slot s : order) {
        if (parent_[s] == None)
            top_.push_back(s);
        else
            ++childCount_[size_t(parent_[s])];
    }
    // A prefix sum over record order gives each parent its block in children_; child counts 2, 0,
    // 1 give starts 0, 2, 2.
    std::uint32_t offset = 0;
    for (Slot s : order) {
        childStart_[s] = offset;
        offset += childCount_[s];
    }
    children_.assign(offset, 0);
    // A fill cursor for each parent, so its children land in its block in the order they appear in
    // order.
    std::vector<std::uint32_t> filled(slotCount, 0);
    for (Slot s : order) {
        if (parent_[s] != None) {
            const size_t p = size_t(parent_[s]);
            children_[childStart_[p] + filled[p]++] = s;
        }
    }
    // Levels, top down.
    std::vector<Slot> stack(top_.rbegin(), top_.rend());
    while (!stack.empty()) {
        const Slot s = stack.back();
        stack.pop_back();
        for (std::uint32_t i = 0; i < childCount_[s]; ++i) {
            const Slot c = children_[childStart_[s] + i];
            level_[c] = level_[s] + 1;
            stack.push_back(c);
        }
    }
}

// Frames hold pointer ranges into top_ and children_, so this needs no recursion and makes no
// copies. A slot beyond the end of expanded counts as collapsed.
void TreeIndex::VisibleOrder(const std::vector<std::uint8_t> &expanded, std::vector<Slot> &out) const
{
    out.clear();
    struct Frame
    {
        const Slot *next;
        const Slot *end;
    };
    std::vector<Frame> stack;
    stack.push_back({top_.data(), top_.data() + top_.size()});
    while (!stack.empty()) {
        // f is not used after the push_back below, which can reallocate the stack and leave f
        // dangling.
        Frame &f = stack.back();
        if (f.next == f.end) {
            stack.pop_back();
            continue;
        }
        const Slot s = *f.next++;
        out.push_back(s);
        if (childCount_[s] > 0 && s < expanded.size() && expanded[s]) {
            const Slot *begin = children_.data() + childStart_[s];
            stack.push_back({begin, begin + childCount_[s]});
        }
    }
}

} // namespace data
