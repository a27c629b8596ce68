// A desktop for tests and benchmarks, in place while it lives: it records every "open this file"
// and "show it in its folder" and starts nothing; everything else answers "no".
#pragma once

#include "platform/shell/Desktop.h"

#include <QStringList>

namespace shelltest {

class FakeDesktop : public shell::Desktop
{
public:
    FakeDesktop() : scope_(*this) {}

    bool Open(const QString &target, const QString &, const QString &) override
    {
        opened << target;
        return programAvailable;
    }
    bool Reveal(const QString &file) override
    {
        revealed << file;
        return true;
    }
    bool RunAndWait(const QString &, const QString &, const QString &, bool) override { return false; }
    bool PlaySound(const QString &) override { return false; }
    bool Power(shell::PowerAction) override { return false; }
    quint32 IdleMilliseconds() override { return 0; }
    QString DesktopFolder() override { return {}; }
    std::optional<QString> PickFolder(const QString &, const QString &, const QString &) override { return {}; }

    QStringList opened;
    QStringList revealed;
    bool programAvailable = true; // whether a program takes the opened file

private:
    shell::ScopedDesktop scope_;
};

} // namespace shelltest
