/*
 * Maps one service's queries and controls onto systemd through shell::SystemdUnit, and its
 * description and program path onto TMSREGHelper. Each member checks FServiceName and then builds
 * a fresh unit object, so a changed name takes effect on the next call. StatusToWord folds
 * systemd's active and sub states into the service manager's numbers, and IsRunning, IsStopped and
 * StatusToString test those numbers.
 */
#include "support/MSSVCHelper.h"

#include "platform/shell/SystemdUnit.h"
#include "support/MSREGHelper.h"
#include "support/SupportError.h"

#include <QFileInfo>
#include <QProcess>

namespace {

// systemd's active and sub state in the service manager's numbers.
std::uint32_t StateOf(const shell::UnitStatus &s)
{
    if (!s.Exists())
        return 0;
    if (s.activeState == QLatin1String("active"))
        return s.subState == QLatin1String("running") ? 4 : 0;
    if (s.activeState == QLatin1String("inactive") || s.activeState == QLatin1String("failed"))
        return 1;
    if (s.activeState == QLatin1String("activating"))
        return 2;
    if (s.activeState == QLatin1String("deactivating"))
        return 3;
    // Any other active state, such as reloading, reads as 0.
    return 0;
}

} // namespace

void TMSSVCHelper::CheckServiceName() const
{
    if (!shell::IsUsableServiceName(FServiceName))
        throw ESupportError(QStringLiteral("无效的服务名称，请设置属性：SVCName"));
}

QString TMSSVCHelper::Description() const
{
    CheckServiceName();
    return TMSREGHelper().GetServiceDescription(FServiceName);
}

void TMSSVCHelper::SetDescription(const QString &aValue) const
{
    CheckServiceName();
    TMSREGHelper().SetServiceDescription(FServiceName, aValue);
}

QString TMSSVCHelper::ImagePath() const
{
    CheckServiceName();
    return TMSREGHelper().GetServiceFileName(FServiceName);
}

std::uint32_t TMSSVCHelper::StatusToWord() const
{
    CheckServiceName();
    const std::optional<shell::UnitStatus> status = shell::SystemdUnit(FServiceName).Status();
    // A status that cannot be read gives 0, the same as a missing service.
    return status ? StateOf(*status) : 0;
}

QString TMSSVCHelper::StatusToString() const
{
    // This function does no name check of its own; StatusToWord raises first for a bad name.
    switch (StatusToWord()) {
    case 1: return QStringLiteral("已经停止");
    case 2: return QStringLiteral("正在启动");
    case 3: return QStringLiteral("正在停止");
    case 4: return QStringLiteral("正在允许");
    case 5: return QStringLiteral("正在恢复");
    case 6: return QStringLiteral("正在暂停");
    case 7: return QStringLiteral("已经暂停");
    default: return QStringLiteral("未知状态");
    }
}

bool TMSSVCHelper::IsInstalled() const
{
    CheckServiceName();
    const std::optional<shell::UnitStatus> status = shell::SystemdUnit(FServiceName).Status();
    return status && status->Exists();
}

bool TMSSVCHelper::IsRunning() const
{
    // A bad name raises through StatusToWord, as it does for IsStopped.
    return StatusToWord() == 4;
}

bool TMSSVCHelper::IsStopped() const
{
    return StatusToWord() == 1;
}

void TMSSVCHelper::DoStart() const
{
    CheckServiceName();
    shell::SystemdUnit(FServiceName).Start();
}

void TMSSVCHelper::DoStop() const
{
    CheckServiceName();
    shell::SystemdUnit(FServiceName).Stop();
}

void TMSSVCHelper::DoPause() const
{
    CheckServiceName();
}

void TMSSVCHelper::DoContinue() const
{
    CheckServiceName();
}

void TMSSVCHelper::DoShutDown() const
{
    CheckServiceName();
    // Under systemd a shutdown is an ordinary stop.
    shell::SystemdUnit(FServiceName).Stop();
}

void TMSSVCHelper::DoInstall(const QString &aFileName) const
{
    const QFileInfo program(aFileName);
    // FServiceName is not used here, so there is no name check; a missing program starts nothing
    // and reports nothing.
    if (program.isFile())
        QProcess::startDetached(program.absoluteFilePath(), {QStringLiteral("/install"), QStringLiteral("/silent")},
                                program.absolutePath());
}

void TMSSVCHelper::DoUnInstall() const
{
    CheckServiceName();
    shell::SystemdUnit(FServiceName).Remove();
}
