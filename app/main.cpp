// Program start: the application object, the data module with the dialogs it hands the editing forms, the
// main window (hidden), then the login.
// Only a member who logged in gets the main window; cancelling the login ends the program.
#include "client/ServerMemberDialogs.h"
#include "client/UData.h"
#include "client/UReptLogin.h"
#include "client/UReptMain.h"
#include "platform/ui/TApplication.h"

int main(int argc, char **argv)
{
    ui::GuardedApplication qtApp(argc, argv);
    ui::InstallQtTranslations();
    TApplication &application = ui::Application();
    application.SetMainFormOnTaskBar(true);
    application.SetTitle(QStringLiteral("MIRDANE（上报端）"));

    DM = new TDM(&application);
    // The editing forms' member selection (选择查询, 高级查询) runs the server-side dialogs.
    DM->SetMemberDialogs(ServerMemberDialogs());
    FrmReptMain = application.CreateForm<TFrmReptMain>();
    application.SetShowMainForm(false);

    if (!TFrmReptLogin::ReptLogin()) {
        delete DM; // closes the package
        application.FreeOwnedForms();
        return 0;
    }
    application.SetShowMainForm(true);
    const int exitCode = application.Run();
    delete DM;
    return exitCode;
}
