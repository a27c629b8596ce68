// The member-selection dialogs as the editing-form base calls them: the reporting item (or the year
// range) in, the chosen members out, false when cancelled. The dialogs live with the server-side code and
// read the server lists of the data module's connection, so the program start hands them to the data
// module (ServerMemberDialogs.h); the base form takes them from there when a selection is asked for.
#pragma once

#include <QString>

#include <functional>

class QWidget;

struct MemberDialogs
{
    using ByItem = std::function<bool(QWidget *owner, QString &custList, int reptCode)>;
    using ByYears = std::function<bool(QWidget *owner, QString &custList, int minYear, int maxYear)>;

    ByItem ReptCustSel;        // TFrmReptCustSel, by reporting item
    ByItem ReptCustSel2;       // TFrmReptCustSel2, by reporting item
    ByYears ReptCustSel2Years; // TFrmReptCustSel2, by year range

    bool Complete() const { return ReptCustSel && ReptCustSel2 && ReptCustSel2Years; }
};
