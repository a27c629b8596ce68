/*
 * Shows a check list of the members of one reporting item, read from the stored procedure
 * XH_Rept_Cust_SumDB_Sel. Ticked items sit under the first group and the rest under the second,
 * and the ticked codes are returned. ReptCustSel creates the form, sets FReptCode and FSenderNM,
 * loads the list, shows it modally and builds the result on OK. The choice is stored per user in
 * the INI under an MD5 of the calling widget's object name and pre-ticks codes on the next load.
 * items_ holds every member item in list order, and PlaceItems rebuilds both groups from it after
 * each tick change or sort.
 */
#include "client/UReptCustSel.h"

#include "client/UData.h"
#include "client/UData_App.h"
#include "platform/ado/TADODataSet.h"
#include "platform/data/DataErrors.h"
#include "platform/data/TextCollation.h"
#include "platform/text/CommaText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TAction.h"
#include "support/MSADO.h"
#include "support/MSINIHelper.h"
#include "support/MSMD5Helper.h"
#include "support/MSSYS.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QTreeWidget>

#include <algorithm>

TFrmReptCustSel *FrmReptCustSel = nullptr;

namespace {

constexpr int kCodeColumn = 2; // the second sub-item: the member code

// The value of a text's ASCII digits alone; an empty text counts as 0.
qlonglong DigitsValue(const QString &text)
{
    QString digits;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    // Other characters are dropped, not treated as separators: "1.5 MB" gives 15 and "2,048" gives
    // 2048. A digit run too long for qlonglong converts to 0.
    return digits.isEmpty() ? 0 : digits.toLongLong();
}

QDateTime DateTimeValue(const QString &text)
{
    // A blank cell counts as 1899-12-30 00:00, so blanks come before later dates in ascending
    // order.
    if (text.trimmed().isEmpty())
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    // The locale's short format is tried first, then ISO 8601.
    QDateTime t = QLocale().toDateTime(text, QLocale::ShortFormat);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    return t;
}

} // namespace

void ListViewColumnSort(QTreeWidget *list, std::vector<QTreeWidgetItem *> &items, int column)
{
    QTreeWidgetItem *header = list->headerItem();
    QString caption = header->text(column);
    // The kind comes from the caption alone. A title with neither word sorts as text, as 编号 and 名称
    // do in this form.
    enum { Text, Number, Time } kind = Text;
    if (caption.contains(QStringLiteral("大小")))
        kind = Number;
    else if (caption.contains(QStringLiteral("时间")))
        kind = Time;
    // The mark cycles: no mark or ▼ becomes ▲ and sorts ascending, ▲ becomes ▼ and sorts
    // descending. A first click on 名称 shows "▲名称", a second "▼名称".
    bool descending = false;
    if (caption.startsWith(u'▲')) {
        caption[0] = u'▼';
        descending = true;
    } else {
        if (caption.startsWith(u'▼'))
            caption.remove(0, 1);
        caption.prepend(u'▲');
    }
    header->setText(column, caption);
    // stable_sort keeps ties in their prior order, so sorting one column after another keeps the
    // earlier order among equal keys. Descending uses c > 0, which keeps the comparator a strict
    // ordering.
    std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        const QString x = a->text(column), y = b->text(column);
        int c = 0;
        // For text both sides are lowered first, so letter case never decides the order.
        if (kind == Number)
            c = DigitsValue(x) < DigitsValue(y) ? -1 : DigitsValue(x) > DigitsValue(y) ? 1 : 0;
        else if (kind == Time)
            c = DateTimeValue(x) < DateTimeValue(y) ? -1 : DateTimeValue(x) > DateTimeValue(y) ? 1 : 0;
        else // as a Chinese desktop compares them, whatever locale this one runs under
            c = data::CompareTextCollated(x.toLower(), y.toLower());
        return descending ? c > 0 : c < 0;
    });
    // Only the clicked column keeps a mark; the first character is cut from any other marked
    // caption.
    for (int i = 0; i < header->columnCount(); ++i) {
        if (i == column)
            continue;
        QString other = header->text(i);
        if (other.startsWith(u'▲') || other.startsWith(u'▼'))
            header->setText(i, other.mid(1));
    }
}

TFrmReptCustSel::TFrmReptCustSel(QWidget *owner) : TForm(owner)
{
    SetName(QStringLiteral("FrmReptCustSel"));
    SetClientSize(400, 500);
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu);
    SetPosition(poScreenCenter);
    setFont(QFont(QStringLiteral("Tahoma")));

    // The third column repeats the code and is hidden; SaveCustSel reads codes from it through
    // kCodeColumn.
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(3);
    ListView1->setHeaderLabels({QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("编号")});
    ListView1->setColumnWidth(0, 60);
    ListView1->setColumnWidth(1, 300);
    ListView1->setColumnHidden(kCodeColumn, true);
    ListView1->setRootIsDecorated(false);
    ListView1->setIndentation(0);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->header()->setSectionsClickable(true);
    // Index 0 is 已选 (ticked) and 1 is 待选; PlaceItems and LoadCustSel rely on that order.
    const char16_t *groupNames[2] = {u"已选", u"待选"};
    for (int id = 0; id < 2; ++id) {
        groups_[id] = new QTreeWidgetItem(ListView1, {QString::fromUtf16(groupNames[id])});
        groups_[id]->setFirstColumnSpanned(true);
        // Groups are only enabled, neither selectable nor checkable; the parent() tests in the
        // handlers also leave them out.
        groups_[id]->setFlags(Qt::ItemIsEnabled);
        groups_[id]->setExpanded(true);
        QFont bold = font();
        bold.setBold(true);
        groups_[id]->setFont(0, bold);
    }
    // While placing_ is set, item changes are ignored. Only column 0 of member items, the ones
    // with a parent, counts as a tick.
    connect(ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (!placing_ && column == 0 && item->parent())
            ListView1ItemChecked(item);
    });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1DblClick(); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int c) { ListView1ColumnClick(c); });

    Buttons = MakeReptCustSelPanel(this, ListView1);
    OP_Quit = Buttons.OP_Quit;
    OP_Save = Buttons.OP_Save;
    OP_SelAll = Buttons.OP_SelAll;
    // Quit and Save only set the modal result; SaveCustSel reads the ticks after ShowModal
    // returns.
    OP_Quit->OnExecute = [this](TAction &) { SetModalResult(mrCancel); };
    OP_Save->OnExecute = [this](TAction &) { SetModalResult(mrOk); };
    OP_SelAll->OnExecute = [this](TAction &) { OP_SelAllExecute(); };
}

TFrmReptCustSel::~TFrmReptCustSel() = default;

void TFrmReptCustSel::FormCreate()
{
    SetCaption(QStringLiteral("会员选择"));
}

QTreeWidgetItem *TFrmReptCustSel::Group(int id) const
{
    return groups_[id];
}

QString TFrmReptCustSel::SettingsKey() const
{
    // Callers with the same object name share one stored choice.
    return TMSMD5Helper::MD5StringW_(FSenderNM);
}

void TFrmReptCustSel::ShowCount()
{
    // With 3 of 10 ticked the caption reads "会员选择 已选 3 / 10".
    SetCaption(QStringLiteral("会员选择 已选 %1 / %2").arg(FCTSEL).arg(FCTAll));
}

void TFrmReptCustSel::PlaceItems()
{
    // Items are taken out of both groups without being deleted, then re-added in items_ order:
    // under group 0 if ticked, else under group 1.
    placing_ = true;
    for (QTreeWidgetItem *g : groups_)
        while (g->childCount() > 0)
            g->takeChild(0);
    for (QTreeWidgetItem *item : items_)
        groups_[item->checkState(0) == Qt::Checked ? 0 : 1]->addChild(item);
    placing_ = false;
}

void TFrmReptCustSel::SetChecked(QTreeWidgetItem *item, bool checked)
{
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void TFrmReptCustSel::LoadCustSel()
{
    ListView1->setUpdatesEnabled(false);
    FCTAll = 0;
    FCTSEL = 0;
    placing_ = true;
    // qDeleteAll frees the old items before items_ is cleared, so no entry of items_ points at a
    // freed item.
    for (QTreeWidgetItem *g : groups_)
        qDeleteAll(g->takeChildren());
    items_.clear();
    placing_ = false;
    // FLoading stays set while remembered ticks are applied; during that time an untick does not
    // lower FCTSEL.
    FLoading = true;
    // The stored value is a comma text of bare codes under the user's section.
    const QStringList remembered = text::ParseCommaText(DM->MSSYS1->INI()->GetINIStr(DM->UserCode(), SettingsKey()));
    try {
        TADOStoredProc sp;
        sp.SetConnection(DM->MSADO1.get());
        sp.SetLockType(ltReadOnly);
        // The procedure gets FReptCode. Each row's trimmed CustCode fills both the first and the
        // hidden third column.
        sp.SetProcedureName(QStringLiteral("[dbo].[XH_Rept_Cust_SumDB_Sel]"));
        sp.Parameters().Clear();
        sp.Parameters().CreateParameter(QStringLiteral("@Result"), ftInteger, pdReturnValue, 0, 0);
        sp.Parameters().CreateParameter(QStringLiteral("@ReptCode"), ftInteger, pdInput, 0, FReptCode);
        sp.Open();
        for (sp.First(); !sp.Eof(); sp.Next()) {
            const QString code = sp.FieldByName(QStringLiteral("CustCode"))->AsString().trimmed();
            const QString name = sp.FieldByName(QStringLiteral("CustName"))->AsString().trimmed();
            auto *item = new QTreeWidgetItem({code, name, code});
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
            items_.push_back(item);
            groups_[1]->addChild(item);
            ++FCTAll;
            // Codes match without regard to case, so a stored "a01" ticks code "A01". Each tick
            // goes through itemChanged, so FCTSEL counts it and PlaceItems runs once per ticked
            // item.
            const bool tick = std::any_of(remembered.begin(), remembered.end(),
                                          [&](const QString &r) { return r.compare(code, Qt::CaseInsensitive) == 0; });
            if (tick)
                SetChecked(item, true);
        }
    } catch (const std::exception &error) {
        // On an error the rows already read stay in the list; FLoading is still reset and the
        // count shown.
        ui::ShowMessageBox(this, data::ErrorMessage(error), QStringLiteral("系统提示"), ui::MB_ICONERROR);
    }
    FLoading = false;
    ShowCount();
    ListView1->setUpdatesEnabled(true);
}

void TFrmReptCustSel::ListView1ItemChecked(QTreeWidgetItem *item)
{
    // FCTSEL rises on each tick and falls on each untick except while loading.
    if (item->checkState(0) == Qt::Checked)
        ++FCTSEL;
    else if (!FLoading)
        --FCTSEL;
    PlaceItems();
    ShowCount();
}

void TFrmReptCustSel::ListView1DblClick()
{
    // Only member items toggle. The change goes through itemChanged, which updates the count and
    // the groups.
    QTreeWidgetItem *item = ListView1->currentItem();
    if (item && item->parent())
        SetChecked(item, item->checkState(0) != Qt::Checked);
}

void TFrmReptCustSel::ListView1ColumnClick(int Column)
{
    // items_ is reordered, then PlaceItems redistributes it, so each group follows the new order.
    ListViewColumnSort(ListView1, items_, Column);
    PlaceItems();
}

void TFrmReptCustSel::OP_SelAllExecute()
{
    // If every item is ticked, all are unticked; otherwise only the unticked ones get ticked. With
    // no items all_of is true and nothing changes.
    const bool all =
        std::all_of(items_.begin(), items_.end(), [](QTreeWidgetItem *i) { return i->checkState(0) == Qt::Checked; });
    const std::vector<QTreeWidgetItem *> items = items_;
    for (QTreeWidgetItem *item : items)
        if ((item->checkState(0) == Qt::Checked) == all)
            SetChecked(item, !all);
}

QString TFrmReptCustSel::SaveCustSel()
{
    QStringList quoted, bare;
    for (QTreeWidgetItem *item : items_) {
        if (item->checkState(0) != Qt::Checked)
            continue;
        const QString code = item->text(kCodeColumn).trimmed();
        // Quotes inside a code are doubled, so O'K becomes 'O''K'. The quoted list is returned and
        // the bare list goes to the INI.
        quoted << QStringLiteral("'%1'").arg(QString(code).replace(u'\'', QStringLiteral("''")));
        bare << code;
    }
    DM->MSSYS1->INI()->SetINIStr(DM->UserCode(), SettingsKey(), text::MakeCommaText(bare).trimmed());
    return text::MakeCommaText(quoted).trimmed();
}

bool TFrmReptCustSel::ReptCustSel(QWidget *Sender, QString &CustList, int ReptCode)
{
    // FrmReptCustSel points at the form only during this call. The guard is declared after form,
    // so it clears the pointer before form is destroyed, on return or on an exception.
    ui::FormPtr<TFrmReptCustSel> form(new TFrmReptCustSel(Sender));
    FrmReptCustSel = form.get();
    struct Clear
    {
        ~Clear() { FrmReptCustSel = nullptr; }
    } clear;
    // FReptCode and FSenderNM are set before LoadCustSel, which reads both.
    form->RunCreate();
    form->FReptCode = ReptCode;
    form->FSenderNM = Sender ? Sender->objectName() : QString();
    form->LoadCustSel();
    const bool ok = form->ShowModal() == mrOk;
    if (ok)
        CustList = form->SaveCustSel().trimmed();
    return ok;
}
