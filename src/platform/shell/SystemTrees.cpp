/*
 * One function-local static holds the trees in use; ScopedSystemTrees saves a copy, puts a
 * replacement in place and restores the saved copy when destroyed.
 */
#include "platform/shell/SystemTrees.h"

namespace shell {
namespace {

SystemTrees &Trees()
{
    static SystemTrees trees;
    return trees;
}

} // namespace

const SystemTrees &CurrentTrees()
{
    return Trees();
}

ScopedSystemTrees::ScopedSystemTrees(const SystemTrees &replacement) : previous_(Trees())
{
    Trees() = replacement;
}

ScopedSystemTrees::~ScopedSystemTrees()
{
    Trees() = previous_;
}

} // namespace shell
