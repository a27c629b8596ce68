// Where the main window meets the editing forms: each button's action runs one form's entry
// procedure, which creates the form, shows it modally and frees it.
#include "client/UReptMain.h"

#include "client/UReptCust.h"
#include "client/UReptCustLink.h"
#include "client/UReptDataParam.h"
#include "client/UReptDataProduct.h"
#include "client/UReptDataStatus.h"

void TFrmReptMain::REPT_CUST_INFOExecute()
{
    TFrmReptCust::ReptCust();
}

void TFrmReptMain::REPT_CUST_LINKExecute()
{
    TFrmReptCustLink::ReptCustLink();
}

void TFrmReptMain::REPT_DATA_PARAMSExecute()
{
    TFrmReptDataParam::ReptDataParam();
}

void TFrmReptMain::REPT_DATA_PRODUCTExecute()
{
    TFrmReptDataProduct::ReptDataProduct();
}

void TFrmReptMain::REPT_DATA_STATUSExecute()
{
    TFrmReptDataStatus::ReptDataStatus();
}
