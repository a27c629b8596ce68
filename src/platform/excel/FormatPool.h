// Interned cell formats of one workbook. Cells and layers hold small ids; laying one
// format over another is remembered, so formatting a whole export costs a lookup per
// cell rather than a format comparison.
#pragma once

#include "platform/excel/CellFormat.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace excel {

class FormatPool
{
public:
    static constexpr int kEmpty = 0;

    FormatPool();
    int Intern(const CellFormat &format);
    const CellFormat &At(int id) const { return formats_[static_cast<std::size_t>(id)]; }
    int Overlay(int baseId, int upperId);
    int Without(int baseId, std::uint16_t properties);
    std::size_t Size() const { return formats_.size(); }

private:
    static std::uint64_t Key(int a, std::uint32_t b)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | b;
    }

    std::vector<CellFormat> formats_;
    std::unordered_map<CellFormat, int> ids_;
    std::unordered_map<std::uint64_t, int> overlays_;
    std::unordered_map<std::uint64_t, int> withouts_;
};

} // namespace excel
