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
    bool Contains(Slot slot) const { return slot < indexed_.size() && indexed_[slot]; }
    // Parent slot or None.
    std::int32_t Parent(Slot slot) const { return Contains(slot) ? parent_[slot] : None; }
    // 1 for a top-level record.
    int Level(Slot slot) const { return Contains(slot) ? level_[slot] : 1; }
    bool HasChildren(Slot slot) const { return Contains(slot) && childCount_[slot] > 0; }
    // Records in tree order, skipping the descendants of records whose expanded flag is 0.
    void VisibleOrder(const std::vector<std::uint8_t> &expanded, std::vector<Slot> &out) const;

private:
    std::vector<std::uint8_t> indexed_;
    std::vector<std::int32_t> parent_;
    std::vector<std::int32_t> level_;
    std::vector<std::uint32_t> childCount_;
    std::vector<std::uint32_t> childStart_; // into children_
    std::vector<Slot> children_;
    std::vector<Slot> top_;
};

} // namespace data
