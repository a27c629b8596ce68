/*
 * Current answers with the installed override, else a SystemDesktop made on first use;
 * ScopedDesktop restores the previous override on destruction, so nested scopes must end in
 * reverse order.
 */
#include "platform/shell/Desktop.h"

#include "platform/shell/SystemDesktop.h"

namespace shell {
namespace {

Desktop *g_override = nullptr;

} // namespace

Desktop &Current()
{
    if (g_override)
        return *g_override;
    static SystemDesktop system;
    return system;
}

ScopedDesktop::ScopedDesktop(Desktop &replacement) : previous_(g_override)
{
    g_override = &replacement;
}

ScopedDesktop::~ScopedDesktop()
{
    g_override = previous_;
}

} // namespace shell
