/*
 * Builds a MemberDialogs set whose three callbacks forward to the static ReptCustSel functions of
 * the two selection forms. Each passes the owner, the list reference and either a reporting code
 * or a year range through unchanged.
 */
#include "client/ServerMemberDialogs.h"

#include "client/UReptCustSel.h"
#include "client/UReptCustSel2.h"

MemberDialogs ServerMemberDialogs()
{
    MemberDialogs dialogs;
    dialogs.ReptCustSel = [](QWidget *owner, QString &list, int reptCode) {
        return TFrmReptCustSel::ReptCustSel(owner, list, reptCode);
    };
    dialogs.ReptCustSel2 = [](QWidget *owner, QString &list, int reptCode) {
        return TFrmReptCustSel2::ReptCustSel(owner, list, reptCode);
    };
    dialogs.ReptCustSel2Years = [](QWidget *owner, QString &list, int minYear, int maxYear) {
        return TFrmReptCustSel2::ReptCustSel(owner, list, minYear, maxYear);
    };
    return dialogs;
}
