/*
 * Builds a grid and an edit panel, all bound through DSMain_ to MMMain_, which the given
 * ContactsData fills. FormCreate then hands the grid, the panel, the first edit and the order
 * field to the base form. Each toolbar action and timer tick passes MMMain_ to the data module DM.
 * The form keeps only a reference to the data, so the data must outlive it.
 */
#pragma once
// An editing form on the base, built like the contacts form: a grid over the main table, an
// edit panel with a required name, a required duty (lookup), a required amount (number edit),
// an optional phone (Tag 2), and edits the required-field check must pass by.
#include "ContactsFixture.h"

#include "client/UData.h"
#include "client/USignFormModul.h"
#include "grid/DBGridEh.h"
#include "platform/ui/TDBEditEh.h"
#include "platform/ui/TDBLookupComboboxEh.h"
#include "platform/ui/TDBNumberEditEh.h"

#include <QVBoxLayout>

class ContactsForm : public TFrmSignFormModul
{
public:
    // A non-empty badField replaces LinkName as the name edit's data field.
    explicit ContactsForm(ContactsData &data, const QString &badField = {}) : data_(data)
    {
        SetName(QStringLiteral("FrmReptCustLink"));
        // Binds the fixture's data to the main table before any control attaches to DSMain_.
        data.Bind(*MMMain_);
        grid = new TDBGridEh(this);
        grid->SetName(QStringLiteral("DBGrid_Link_Data"));
        grid->SetDataSource(DSMain_.get());
        for (const char *f : {"LinkName", "DutyCode", "PhoneNumber", "Amount"})
            grid->Columns().Add()->FieldName = QString::fromLatin1(f);
        panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("Panel_Edit"));
        // Setting this layout on the form stacks the grid above the edit panel.
        auto *lay = new QVBoxLayout(this);
        lay->addWidget(grid);
        lay->addWidget(panel);
        auto *panelLay = new QVBoxLayout(panel);
        // The generic lambda returns the pointer with its own type, so duty and amount keep their
        // lookup and number-edit calls.
        auto edit = [&](auto *e, const char *name, const char *field) {
            e->SetName(QString::fromLatin1(name));
            e->SetDataSource(DSMain_.get());
            e->SetDataField(QString::fromLatin1(field));
            panelLay->addWidget(e);
            return e;
        };
        // Skipped by the check although empty: disabled, read-only, nested in another panel.
        disabled = edit(new TDBEditEh(panel), "DBEditDisabled", "PhoneNumber");
        disabled->setEnabled(false);
        readOnly = edit(new TDBEditEh(panel), "DBEditReadOnly", "PhoneNumber");
        readOnly->SetReadOnly(true);
        // An empty badField gives LinkName; badField "Nope" binds DBEditEh1 to Nope.
        name = edit(new TDBEditEh(panel), "DBEditEh1", badField.isEmpty() ? "LinkName" : qPrintable(badField));
        duty = edit(new TDBLookupComboboxEh(panel), "DBLookupComboboxEh1", "DutyCode");
        // The lookup reads its list from data.dutyList, storing DutyCode and showing DutyName.
        duty->SetListSource(&data.dutyList);
        duty->KeyField = QStringLiteral("DutyCode");
        duty->ListField = QStringLiteral("DutyName");
        phone = edit(new TDBEditEh(panel), "DBEditEh2", "PhoneNumber");
        amount = edit(new TDBNumberEditEh(panel), "DBNumberEditEh1", "Amount");
        amount->SetDecimalPlaces(2);
        // nested sits in a widget inside the panel rather than directly in it, and gets no name.
        auto *inner = new QWidget(panel);
        panelLay->addWidget(inner);
        nested = new TDBEditEh(inner);
        nested->SetDataSource(DSMain_.get());
        nested->SetDataField(QStringLiteral("PhoneNumber"));
        AddDataSet(&data.duties);
    }

    TDBGridEh *grid;
    QWidget *panel;
    TDBEditEh *disabled, *readOnly, *name, *phone, *nested;
    TDBLookupComboboxEh *duty;
    TDBNumberEditEh *amount;
    // Counts timer ticks, each followed by a load of MMMain_.
    int loads = 0;

protected:
    void FormCreate() override
    {
        // The base set-up runs before these settings are made.
        TFrmSignFormModul::FormCreate();
        SetCaption(QStringLiteral("联系人信息"));
        FMGridEH = grid;
        FMEditPN = panel;
        FMOrders = QStringLiteral("LinkCode");
        FMDBEDit = name;
        phone->Tag = 2;
    }
    void TimerMainTimer() override
    {
        TFrmSignFormModul::TimerMainTimer();
        ++loads;
        DM->DS_DO_DBLoad(MMMain_.get());
    }
    // Insert and modify pass the name edit along with the table.
    void OP_NewExecute() override { DM->DS_DO_Insert(MMMain_.get(), name); }
    void OP_MdfExecute() override { DM->DS_DO_Modify(MMMain_.get(), name); }
    void OP_SaveExecute() override { DM->DS_DO_PostDB(MMMain_.get(), true); }
    void OP_UndoExecute() override { DM->DS_DO_Cancel(MMMain_.get()); }
    // Refresh passes the grid along with the table.
    void OP_FreshExecute() override { DM->DS_DO_ReLoad(MMMain_.get(), grid); }

private:
    ContactsData &data_;
};
