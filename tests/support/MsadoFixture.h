/*
 * Runs a TMSADO component against a scripted fake session instead of a server. SetUp installs the
 * fake session factory, a clock setter that records into clockSets, and a terminate hook that
 * counts into terminated, keeping each previous hook; TearDown destroys the component first and
 * then puts the hooks back in reverse order. The script decides logins by the User ID and Password
 * inside the connection string, and answers the SPID, GETDATE and process-list queries from the
 * public fields, which each test may change before it acts. Every other batch gets an empty
 * result. AnswerLogin turns an action on the login dialog into a modal-form hook.
 */
#pragma once
// A connection component in a program folder of its own, on fake sessions: logins accepted by user and
// password, the server's process list, its clock, and recorders for message boxes, the dialog, the
// machine clock and the program's end.
#include "SupportFixture.h"
#include "common/FakeSession.h"
#include "common/TestHooks.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ui/TApplication.h"
#include "support/MSADO.h"
#include "support/MSADOLogin.h"

#include <QDateTime>

#include <memory>

class MsadoTest : public ProgramFolderTest
{
protected:
    // One row of the fake process list: the spid and the program_name the sysprocesses query
    // returns for it.
    struct Process
    {
        int spid;
        QString program;
    };

    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        previousFactory_ = ado::SetSessionFactory(script.Factory());
        // Each time the component sets the machine clock, the value is recorded and clockWorks is
        // returned, so a test can make that step fail by clearing clockWorks.
        previousClock_ = support::SetClockSetter([this](TDateTime t) {
            clockSets.push_back(t);
            return clockWorks;
        });
        previousTerminate_ = ui::SetTerminateHook([this] { ++terminated; });
        // An empty string accepts the login and any other text is the refusal message. goodUser
        // and goodPassword are read on each login, so a test may change them after SetUp.
        script.login = [this](const ado::LoginRequest &r) -> QString {
            const ado::ConnectionItems items = ado::ParseConnectionString(r.connectionString);
            const QString user = ado::ConnectionValue(items, QStringLiteral("User ID"));
            const QString pass = ado::ConnectionValue(items, QStringLiteral("Password"));
            if (user == goodUser && pass == goodPassword)
                return {};
            return QStringLiteral("Login failed for user '%1'.").arg(user);
        };
        // The spid is 50 plus the session number the script passes in, so different sessions get
        // different spids, e.g. session 3 gives 53.
        script.Answer(QStringLiteral("SELECT @@SPID;"), [](const QString &, int session) {
            return Rows({{QStringLiteral("spid"), ftInteger, 0}}, {{50 + session}});
        });
        // The server clock is the local time shifted by serverOffsetSeconds, so a test can put the
        // server ahead of or behind this machine.
        script.Answer(QStringLiteral("SELECT GETDATE();"), [this](const QString &, int) {
            return Rows({{QStringLiteral("now"), ftDateTime, 0}},
                        {{QDateTime::currentDateTime().addSecs(serverOffsetSeconds)}});
        });
        // Batches with no answer of their own end here. Only text that mentions sys.sysprocesses
        // gets rows, one per entry in processes, read at query time; the host and address are
        // padded with blanks on both sides.
        script.AnswerOthers([this](const QString &sql, int) {
            if (!sql.contains(QLatin1String("sys.sysprocesses")))
                return ado::BatchResult();
            std::vector<std::vector<QVariant>> rows;
            for (const Process &p : processes)
                rows.push_back({p.spid, QDateTime::currentDateTime(), QStringLiteral(" host "), p.program,
                                QStringLiteral(" 0A0B0C0D0E0F ")});
            return Rows({{QStringLiteral("spid"), ftInteger, 0},
                         {QStringLiteral("login_time"), ftDateTime, 0},
                         {QStringLiteral("hostname"), ftWideString, 128},
                         {QStringLiteral("program_name"), ftWideString, 128},
                         {QStringLiteral("net_address"), ftWideString, 12}},
                        rows);
        });
        // The component is created only after the factory is swapped, and it is given its default
        // database, GUID and user name.
        msado = std::make_unique<TMSADO>();
        msado->SetDefaultDatabase(QStringLiteral("ZELM"));
        msado->SetMSADOGUID(QStringLiteral("{B87D7A80-E793-4E7D-9E41-2124637B9D5D}"));
        msado->SetDefaultUserName(QStringLiteral("sa"));
    }

    void TearDown() override
    {
        // The component is destroyed first, while the fake factory and the hooks it may still call
        // are installed. Each hook is then restored in the reverse of its installation order.
        msado.reset();
        ui::SetTerminateHook(std::move(previousTerminate_));
        support::SetClockSetter(std::move(previousClock_));
        ado::SetSessionFactory(std::move(previousFactory_));
        ProgramFolderTest::TearDown();
    }

    // Wraps a single result set built from the column definitions and rows into a batch result.
    static ado::BatchResult Rows(const std::vector<data::FieldDef> &columns,
                                 const std::vector<std::vector<QVariant>> &rows)
    {
        ado::BatchResult r;
        r.sets.push_back(ado::MakeResultSet(columns, rows));
        return r;
    }

    QString CnfgPath() const { return msado->GetCnfgFile(); }
    // The values a login carried, from its connection string.
    static QString LoginValue(const QString &connectionString, const QString &key)
    {
        // Parses the whole string and returns the value stored under key.
        return ado::ConnectionValue(ado::ParseConnectionString(connectionString), key);
    }

    ado::FakeSessionScript script;
    std::unique_ptr<TMSADO> msado;
    QString goodUser = QStringLiteral("sa");
    QString goodPassword = QStringLiteral("good");
    std::vector<Process> processes;
    qint64 serverOffsetSeconds = 0;
    // Every clock value the component tried to set, in order.
    std::vector<TDateTime> clockSets;
    bool clockWorks = true;
    // How many times the terminate hook was called.
    int terminated = 0;

private:
    ado::SessionFactory previousFactory_;
    support::ClockSetter previousClock_;
    ui::TerminateHook previousTerminate_;
};

// Answers the login dialog: fills the boxes when given, then presses a button.
inline ui::ModalFormHook AnswerLogin(std::function<void(TMSADOLogin &)> act)
{
    // The action runs only when the form is a TMSADOLogin, and other forms are left alone. The
    // hook itself always returns mrNone.
    return [act](TForm &form) {
        auto *dialog = qobject_cast<TMSADOLogin *>(&form);
        if (dialog)
            act(*dialog);
        return mrNone;
    };
}
