// A data module in a program folder of its own whose SQL Server connection talks to a fake session:
// the server side's wrappers and dialogs run against a script, and every message box is recorded.
#pragma once

#include "client/UData.h"
#include "common/FakeSession.h"
#include "common/TestHooks.h"
#include "support/MSADO.h"
#include "support/MSINIHelper.h"
#include "support/MSSYS.h"
#include "support/ProgramPath.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

class ServerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        support::SetExecutablePath(tmp.path() + QStringLiteral("/app/MIRDANE"));
        previousFactory_ = ado::SetSessionFactory(script.Factory());
        previousClock_ = support::SetClockSetter([](TDateTime) { return true; });
        ASSERT_EQ(DM, nullptr);
        dm = new TDM();
        dm->MSSYS1->INI()->SetDefFileName(SettingsPath());
        dm->SetUserCode(QStringLiteral("U001"));
    }
    void TearDown() override
    {
        delete dm;
        DM = nullptr;
        support::SetClockSetter(std::move(previousClock_));
        ado::SetSessionFactory(std::move(previousFactory_));
        support::SetExecutablePath({});
    }

    QString AppFolder() const { return tmp.path() + QStringLiteral("/app/"); }
    QString SettingsPath() const { return AppFolder() + QStringLiteral("cnfg/test.ini"); }
    // The procedure calls the script saw, without the logins and statements of the connect step.
    std::vector<ado::FakeSessionScript::Call> ProcCalls() const
    {
        std::vector<ado::FakeSessionScript::Call> out;
        for (const auto &c : script.Calls())
            if (c.kind == ado::FakeSessionScript::Call::Proc)
                out.push_back(c);
        return out;
    }

    QTemporaryDir tmp;
    ado::FakeSessionScript script;
    ui::MessageBoxRecorder boxes;
    TDM *dm = nullptr;

private:
    ado::SessionFactory previousFactory_;
    support::ClockSetter previousClock_;
};
