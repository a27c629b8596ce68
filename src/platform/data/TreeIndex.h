#pragma once
// The parent-child structure of a tree-list memory table, built from a key field and a parent field.
// A record whose parent value matches no record (or is Null) stands at the top; a ring of records that
// are each other's ancestors is broken at the member that comes first in record order, which then
// stands at the top, so every record is shown exactly once. Children keep record order. Kept in flat
// arrays indexed by slot, so building it for 100,000 records allocates a handful of vectors.

#include "platform/data/RecordStore.h"

#include <cstdint>
#include <vector>

namespace data {

class TreeIndex
{
public:
    using Slot = RecordStore::Slot;
    static constexpr std::int32_t None = -1;

    void Build(const RecordStore &store, const std::vector<Slot> &order, int keyColumn, int parentColumn);
    void Clear();
    bool Contains(Slot slot) const { return slot < m_indexed.size() && m_indexed[slot]; }
    // Parent slot or None.
    std::int32_t Parent(Slot slot) const { return Contains(slot) ? m_parent[slot] : None; }
    // 1 for a top-level record.
    int Level(Slot slot) const { return Contains(slot) ? m_level[slot] : 1; }
    bool HasChildren(Slot slot) const { return Contains(slot) && m_childCount[slot] > 0; }
    // Records in tree order, skipping the descendants of records whose expanded flag is 0.
    void VisibleOrder(const std::vector<std::uint8_t> &expanded, std::vector<Slot> &out) const;

private:
    std::vector<std::uint8_t> m_indexed;
    std::vector<std::int32_t> m_parent;
    std::vector<std::int32_t> m_level;
    std::vector<std::uint32_t> m_childCount;
    std::vector<std::uint32_t> m_childStart; // into m_children
    std::vector<Slot> m_children;
    std::vector<Slot> m_top;
};

} // namespace data
