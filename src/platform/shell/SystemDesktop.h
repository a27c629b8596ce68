#pragma once
// The real desktop of a Linux session: the desktop's default programs through its opener
// (xdg-open), the file manager through D-Bus, logind for power actions.
#include "platform/shell/Desktop.h"

namespace shell {

class SystemDesktop final : public Desktop
{
public:
    bool Open(const QString &target, const QString &params, const QString &workDir) override;
    bool Reveal(const QString &file) override;
    bool RunAndWait(const QString &target, const QString &params, const QString &workDir, bool show) override;
    bool PlaySound(const QString &file) override;
    bool Power(PowerAction action) override;
    quint32 IdleMilliseconds() override;
    QString DesktopFolder() override;
    std::optional<QString> PickFolder(const QString &start, const QString &title, const QString &root) override;
};

} // namespace shell
