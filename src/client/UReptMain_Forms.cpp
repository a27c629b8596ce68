// Where the main window meets the editing forms: each button's action runs one form's entry
// procedure, which creates the form, shows it modally and frees it. A form not built yet leaves its
// button without effect; wire it here, and only here, once it exists.
#include "client/UReptMain.h"

void TFrmReptMain::REPT_CUST_INFOExecute()
{
    // TFrmReptCust::ReptCust();
}

void TFrmReptMain::REPT_CUST_LINKExecute()
{
    // TFrmReptCustLink::ReptCustLink();
}

void TFrmReptMain::REPT_DATA_PARAMSExecute()
{
    // TFrmReptDataParam::ReptDataParam();
}

void TFrmReptMain::REPT_DATA_PRODUCTExecute()
{
    // TFrmReptDataProduct::ReptDataProduct();
}

void TFrmReptMain::REPT_DATA_STATUSExecute()
{
    // TFrmReptDataStatus::ReptDataStatus();
}
