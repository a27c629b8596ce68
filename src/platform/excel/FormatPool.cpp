/*
 * Interns each distinct format once, with its id being its index. The results of overlaying and
 * stripping are cached by the pair of input ids, so a repeated pair costs one map lookup.
 */
#include "platform/excel/FormatPool.h"

namespace excel {

FormatPool::FormatPool()
{
    // The default format is interned first, so it takes id 0, which kEmpty names.
    Intern(CellFormat{});
}

int FormatPool::Intern(const CellFormat &format)
{
    const auto found = ids_.find(format);
    if (found != ids_.end())
        return found->second;
    // A new format takes the next index; ids are never reused or removed.
    const int id = static_cast<int>(formats_.size());
    formats_.push_back(format);
    ids_.emplace(format, id);
    return id;
}

int FormatPool::Overlay(int baseId, int upperId)
{
    // Overlaying onto or with the empty format returns the other id unchanged and skips the cache.
    if (upperId == kEmpty)
        return baseId;
    if (baseId == kEmpty)
        return upperId;
    // The base id goes in the high 32 bits and the upper id in the low ones.
    const auto key = Key(baseId, static_cast<std::uint32_t>(upperId));
    const auto found = overlays_.find(key);
    if (found != overlays_.end())
        return found->second;
    const int id = Intern(At(baseId).OverlaidWith(At(upperId)));
    overlays_.emplace(key, id);
    return id;
}

int FormatPool::Without(int baseId, std::uint16_t properties)
{
    // When there is nothing to strip, the same id comes back without a cache entry.
    if (baseId == kEmpty || (At(baseId).set & properties) == 0)
        return baseId;
    const auto key = Key(baseId, properties);
    const auto found = withouts_.find(key);
    if (found != withouts_.end())
        return found->second;
    const int id = Intern(At(baseId).Without(properties));
    withouts_.emplace(key, id);
    return id;
}

} // namespace excel
