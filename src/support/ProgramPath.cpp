/*
 * Each function forwards to the platform shell's program location, so an override set here reaches
 * both queries.
 */
#include "support/ProgramPath.h"

#include "platform/shell/ProgramLocation.h"

namespace support {

QString ExecutablePath()
{
    return shell::ExecutablePath();
}

QString ExecutableFolder()
{
    return shell::ExecutableFolder();
}

void SetExecutablePath(const QString &path)
{
    shell::SetExecutablePath(path);
}

} // namespace support
