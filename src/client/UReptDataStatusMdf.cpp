/*
 * Builds the edit window for one entry of the status list. The window has no table of its own: its
 * data source is pointed at the list form's main table. It builds one group box per middle title
 * level, and one edit per column, from the list form's grid. Each of its buttons forwards to the
 * list form's action of the same name. FormShow registers the window as the list form's edit panel
 * and first-focus edit, and FormDestroy cancels any open edit and clears both pointers again.
 * FormCreate tolerates a missing FrmReptDataStatus, but BuildEdits and the action forwarders
 * assume it exists.
 */
#include "client/UData.h"

#include "client/UReptDataStatusMdf.h"

#include "client/FormLayout.h"
#include "client/UReptDataStatus.h"
#include "grid/DBGridEh.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TField.h"
#include "platform/data/TMemTableEh.h"
#include "platform/text/DelimitedText.h"
#include "platform/ui/TAction.h"
#include "platform/ui/TDBEditEh.h"

#include <QFrame>
#include <QGroupBox>
#include <QScrollArea>
#include <QVBoxLayout>

TFrmReptDataStatusMdf *FrmReptDataStatusMdf = nullptr;

namespace {

// Edits are 280 by 24. With the second edit of a row placed at x 380, the first (x 50 to 330) and
// the second stand 50 pixels apart.
constexpr int kEditWidth = 280;
constexpr int kEditHeight = 24;

} // namespace

TFrmReptDataStatusMdf::TFrmReptDataStatusMdf(QWidget *owner) : TFrmSignFormModul(owner)
{
    using namespace formlayout;
    FixedWindow(this, QStringLiteral("FrmReptDataStatusMdf"), 810, 610);

    // The edit panel takes all spare height (stretch 1); the button panel below keeps its fixed
    // height.
    QVBoxLayout *stack = StackPanels(this);
    Panel_Edit = Panel(this, QStringLiteral("Panel_Edit"));
    auto *editStack = StackPanels(Panel_Edit);
    ScrollBox1 = new QScrollArea(Panel_Edit);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidgetResizable(true);
    boxes_ = new QWidget;
    boxStack_ = new QVBoxLayout(boxes_);
    boxStack_->setContentsMargins(0, 0, 0, 0);
    boxStack_->setSpacing(0);
    // The stretch is the layout's last item. GroupFor inserts every box just before it, so the
    // boxes pile up at the top of the scroll area instead of spreading out.
    boxStack_->addStretch(1);
    ScrollBox1->setWidget(boxes_);
    editStack->addWidget(ScrollBox1);
    Panel_Buts = Panel(this, QStringLiteral("Panel_Buts"), 50);
    stack->addWidget(Panel_Edit, 1);
    stack->addWidget(Panel_Buts);
    // Replaces the base caption "刷新数据" with the shorter "刷新" used on this window's button.
    OP_Fresh->SetCaption(QStringLiteral("刷新"));
    ButtonRow(Panel_Buts, {OP_New, OP_Mdf, OP_Save, OP_Undo, OP_Del, OP_Fresh, FM_Quit}, 5, 800, QSize(70, 40));
}

TFrmReptDataStatusMdf::~TFrmReptDataStatusMdf() = default;

void TFrmReptDataStatusMdf::ReptDataStatusMdf(int RootCode, int StatusIndex, const QString &RootName)
{
    // The lambda copies the data module's current package and member codes and the chosen
    // category, entry number and caption into the new form.
    ui::ShowPreparedModalForm(ui::FormPtr<TFrmReptDataStatusMdf>(new TFrmReptDataStatusMdf()), FrmReptDataStatusMdf,
                              [&](TFrmReptDataStatusMdf &form) {
                                  form.FReptCode = DM->FDB3ReptCode;
                                  form.FRootCode = RootCode;
                                  form.FStatusIndex = StatusIndex;
                                  form.FCustCode = DM->FDB3CustCode;
                                  form.SetCaption(RootName);
                              });
}

void TFrmReptDataStatusMdf::FormCreate()
{
    // Rewired before the base FormCreate, so DSMain_ feeds the list form's table. The edits that
    // BuildEdits binds, and the enabling in DSMain_StateChange, therefore follow that table rather
    // than this form's own MMMain_.
    FDataSet = FrmReptDataStatus ? FrmReptDataStatus->MMMain_.get() : nullptr;
    DSMain_->SetDataSet(FDataSet);
    TFrmSignFormModul::FormCreate();
    SetCaption(QStringLiteral("编辑"));
}

void TFrmReptDataStatusMdf::FormShow()
{
    TFrmSignFormModul::FormShow();
    if (FrmReptDataStatus) {
        // The list form's base handlers receive FMEditPN as the panel for lookup loading and the
        // required-field check, so these reach this window while it is open.
        FrmReptDataStatus->FMEditPN = this;
        // Must come before FirstEditableEdit, which only finds edits BuildEdits has made.
        BuildEdits();
        // The keys go to the first field at once, and again after each 新增 or 修改 from here.
        FrmReptDataStatus->FMDBEDit = FirstEditableEdit();
        if (FrmReptDataStatus->FMDBEDit)
            FrmReptDataStatus->FMDBEDit->setFocus();
    }
    // Called once so the buttons already match the list table's state on the first paint, before
    // any state change arrives.
    DSMain_StateChange();
}

TDBEditEh *TFrmReptDataStatusMdf::FirstEditableEdit() const
{
    // In the order the edits were placed: group by group, row by row.
    for (TDBEditEh *edit : boxes_->findChildren<TDBEditEh *>())
        if (edit->isEnabled() && !edit->ReadOnly() && edit->Field() && !edit->Field()->ReadOnly())
            return edit;
    // Nothing qualifies when every column title had a single level, so no edit was built.
    return nullptr;
}

QGroupBox *TFrmReptDataStatusMdf::FindGroup(const QString &caption) const
{
    // Only direct children of boxes_ are searched, which is where GroupFor creates them. Because
    // the comparison ignores case, "A|b" and "a|B" share one box.
    for (QGroupBox *box : boxes_->findChildren<QGroupBox *>(Qt::FindDirectChildrenOnly))
        if (box->title().compare(caption, Qt::CaseInsensitive) == 0)
            return box;
    return nullptr;
}

QGroupBox *TFrmReptDataStatusMdf::GroupFor(const QString &caption)
{
    if (QGroupBox *box = FindGroup(caption))
        return box;
    // Boxes stack at the top in the order they are made.
    auto *box = new QGroupBox(caption, boxes_);
    // A provisional height; BuildEdits shrinks or grows each box to fit its lowest edit.
    box->setFixedHeight(200);
    // Inserting at count() - 1 keeps the trailing stretch last.
    boxStack_->insertWidget(boxStack_->count() - 1, box);
    box->show(); // made while the window shows: not shown with it
    return box;
}

void TFrmReptDataStatusMdf::BuildEdits()
{
    TDBGridEh *grid = FrmReptDataStatus->DBGrid_Status_Data;
    for (TColumnEh *column : grid->Columns()) {
        // Title levels: the category, the middle levels (the group), the item.
        QStringList levels = text::ParseDelimitedText(column->TitleCaption().trimmed(), u'|');
        // A title with one level has no item under its category and gets no edit.
        if (levels.size() <= 1)
            continue;
        levels.removeFirst();
        const QString itemCaption = levels.takeLast();
        const QString group = text::MakeDelimitedText(levels, u'|').trimmed();
        QGroupBox *box = GroupFor(group);

        // Two edits per row: the second of a row beside the first, a new row 50 lower.
        const QList<TDBEditEh *> edits = box->findChildren<TDBEditEh *>(Qt::FindDirectChildrenOnly);
        // The lowest y among the box's edits is the row the next edit joins or goes below.
        int lowest = 0;
        for (TDBEditEh *edit : edits)
            lowest = std::max(lowest, edit->y());
        QPoint at;
        // Example: no edits gives (50, 40). One edit at y 40 gives (380, 40). Two edits give (50,
        // 90), and three give (380, 90).
        if (edits.size() % 2 == 1)
            at = QPoint(380, lowest);
        else
            at = QPoint(50, edits.isEmpty() ? 40 : lowest + 50);
        auto *edit =
            formlayout::DataEdit<TDBEditEh>(box, QStringLiteral("DBEdit_") + column->FieldName, grid->DataSource(),
                                            column->FieldName, QRect(at, QSize(kEditWidth, kEditHeight)));
        edit->show();
        // Example: an edit at y 40 is 24 high, so bottom() is 63, and the box becomes 63 + 1 + 10
        // = 74, leaving 10 pixels below the edit.
        box->setFixedHeight(edit->geometry().bottom() + 1 + 10);
        // The item caption from the title, not the field name, labels the edit.
        DM->SetEditLabel(edit, nullptr, true, itemCaption);
    }
    boxStack_->activate(); // the boxes stand in place before the window first paints
}

void TFrmReptDataStatusMdf::FormDestroy()
{
    // The base FormDestroy only cancels this form's own tables. The list table's open edit is
    // cancelled separately below.
    TFrmSignFormModul::FormDestroy();
    // What was not saved is dropped with the window.
    DM->DS_DO_Cancel(FDataSet);
    // Detached so this form's data source no longer holds the list form's table.
    DSMain_->SetDataSet(nullptr);
    if (FrmReptDataStatus) {
        // Cleared so the list form's handlers stop reaching the edits and panel of a window that
        // is going away.
        FrmReptDataStatus->FMDBEDit = nullptr;
        FrmReptDataStatus->FMEditPN = nullptr;
    }
}

void TFrmReptDataStatusMdf::DSMain_StateChange()
{
    // The base call enables the record actions from this form's own unused MMMain_. The call below
    // then overrides them with the list table's state.
    TFrmSignFormModul::DSMain_StateChange();
    if (!FDataSet)
        return;
    EnableRecordActions(FDataSet); // the list form's table
}

void TFrmReptDataStatusMdf::OP_NewExecute()
{
    // Each button runs the base handler, then the list form's action of the same name, so the work
    // on the list table is done by that form. The same pattern holds for the five handlers below.
    TFrmSignFormModul::OP_NewExecute();
    FrmReptDataStatus->OP_New->Execute();
}

void TFrmReptDataStatusMdf::OP_MdfExecute()
{
    TFrmSignFormModul::OP_MdfExecute();
    FrmReptDataStatus->OP_Mdf->Execute();
}

void TFrmReptDataStatusMdf::OP_SaveExecute()
{
    TFrmSignFormModul::OP_SaveExecute();
    FrmReptDataStatus->OP_Save->Execute();
}

void TFrmReptDataStatusMdf::OP_UndoExecute()
{
    TFrmSignFormModul::OP_UndoExecute();
    FrmReptDataStatus->OP_Undo->Execute();
}

void TFrmReptDataStatusMdf::OP_DelExecute()
{
    TFrmSignFormModul::OP_DelExecute();
    FrmReptDataStatus->OP_Del->Execute();
}

void TFrmReptDataStatusMdf::OP_FreshExecute()
{
    TFrmSignFormModul::OP_FreshExecute();
    FrmReptDataStatus->OP_Fresh->Execute();
}
