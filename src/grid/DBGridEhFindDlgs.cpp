/*
 * Builds the one find dialog all grids share, fills it from the grid it is opened for, and runs
 * each search through that grid's LocateText. OpenGridFindDialog creates the dialog once and calls
 * Execute. Execute sizes it for tree or flat data, lists the visible columns in screen order plus
 * a final all-columns entry, loads the grid's text history and picks the selected column. Find
 * maps the combo indexes to search options and keeps a newest-first history, which SaveFindList
 * writes on close and on Execute. The filling_ flag keeps the code's own changes to the column
 * list from rebuilding the field list.
 */
#include "grid/DBGridEhFindDlgs.h"

#include "grid/DBGridEh.h"
#include "platform/data/TMemTableEh.h"
#include "platform/gridpack/GridSettingsFileEh.h"
#include "platform/text/AnsiCodePage.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>

namespace {

const QString kAll = QStringLiteral("<All>");
// Null until the first OpenGridFindDialog, and again after the application's post routine.
TDBGridEhFindDlg *gDialog = nullptr;

QComboBox *Choices(QWidget *parent, const QString &name, const QStringList &items)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setMaxVisibleItems(17);
    return box;
}

QLabel *TitleLabel(QWidget *parent, const QString &name, const QString &text, int top)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(10, top, 80, 24);
    return label;
}

// History lines: UTF-8, or CP936 as older files were written.
QStringList ReadLines(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Any UTF-8 decoding error makes the whole byte array be read again through the ANSI code
    // page.
    if (utf8.hasError())
        text = text::FromAnsi(bytes);
    // Both CRLF and LF line ends are accepted, and trailing empty lines are dropped. Example:
    // "a\r\nb\r\n" gives ["a", "b"].
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TDBGridEhFindDlg::TDBGridEhFindDlg(QWidget *owner) : TForm(owner)
{
    SetName(QStringLiteral("DBGridEhFindDlg"));
    SetCaption(QStringLiteral("Find text"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    setFont(f);

    Label1 = TitleLabel(this, QStringLiteral("Label1"), QStringLiteral("查找内容"), 12);
    cbText = Choices(this, QStringLiteral("cbText"), {});
    cbText->setEditable(true);
    // With NoInsert, typed texts enter the history only through Find after a hit.
    cbText->setInsertPolicy(QComboBox::NoInsert);
    cbText->setGeometry(88, 12, 270, 24);
    bFind = new QPushButton(QStringLiteral("查找"), this);
    bFind->setObjectName(QStringLiteral("bFind"));
    bFind->setGeometry(373, 12, 100, 55);
    bFind->setAutoDefault(false);

    Label2 = TitleLabel(this, QStringLiteral("Label2"), QStringLiteral("查找范围"), 42);
    cbFindIn = Choices(this, QStringLiteral("cbFindIn"), {});
    cbFindIn->setGeometry(88, 42, 270, 24);
    bCancel = new QPushButton(QStringLiteral("退出"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setGeometry(373, 76, 100, 56);
    bCancel->setAutoDefault(false);

    cbMatchType = TitleLabel(this, QStringLiteral("cbMatchType"), QStringLiteral("匹配方式"), 72);
    cbMatchinType = Choices(this, QStringLiteral("cbMatchinType"),
                            {QStringLiteral("部分匹配"), QStringLiteral("全部匹配"), QStringLiteral("起始匹配")});
    cbMatchinType->setGeometry(88, 72, 270, 24);
    Label3 = TitleLabel(this, QStringLiteral("Label3"), QStringLiteral("查找方向"), 102);
    cbFindDirection = Choices(this, QStringLiteral("cbFindDirection"),
                              {QStringLiteral("向上查找"), QStringLiteral("向下查找"), QStringLiteral("顺序查找")});
    cbFindDirection->setGeometry(88, 102, 270, 24);
    cbCharCase = new QCheckBox(QStringLiteral("区分大小写"), this);
    cbCharCase->setObjectName(QStringLiteral("cbCharCase"));
    cbCharCase->setGeometry(88, 134, 130, 22);
    cbUseFormat = new QCheckBox(QStringLiteral("忽略格式"), this);
    cbUseFormat->setObjectName(QStringLiteral("cbUseFormat"));
    cbUseFormat->setGeometry(228, 134, 130, 22);
    cbUseFormat->setChecked(true);
    Label4 = TitleLabel(this, QStringLiteral("Label4"), QStringLiteral("查找节点"), 164);
    dbcTreeFindRange = Choices(this, QStringLiteral("dbcTreeFindRange"),
                               {QStringLiteral("所有节点"), QStringLiteral("展开节点"), QStringLiteral("当前层次"),
                                QStringLiteral("当前节点")});
    dbcTreeFindRange->setGeometry(88, 164, 270, 24);
    SetClientSize(500, 200);
    // The full height including the tree row; Execute cuts it down when the data is not a tree.
    FSourceHeight = 200;

    // Any change of text, direction or tree range starts the search over as a first try.
    connect(cbText, &QComboBox::editTextChanged, this, [this] { cbTextChange(); });
    connect(cbFindDirection, &QComboBox::currentIndexChanged, this, [this] { cbTextChange(); });
    connect(dbcTreeFindRange, &QComboBox::currentIndexChanged, this, [this] { cbTextChange(); });
    connect(cbFindIn, &QComboBox::currentIndexChanged, this, [this] {
        // Ignored while filling_ is set, so filling or selecting in code does not rebuild
        // FFindColumnsList.
        if (!filling_)
            cbFindInChange();
    });
    connect(bFind, &QPushButton::clicked, this, [this] { bFindClick(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { bCancelClick(); });
}

TDBGridEhFindDlg::~TDBGridEhFindDlg() = default;

TCustomDBGridEh *TDBGridEhFindDlg::Grid() const
{
    return FGrid.data();
}

void TDBGridEhFindDlg::Execute(TCustomDBGridEh *AGrid, const QString &Text, const QString &, bool Modal)
{
    TDataSet *ds = AGrid ? AGrid->DataSet() : nullptr;
    auto *mt = dynamic_cast<TMemTableEh *>(ds);
    // The tree row shows only for an active TMemTableEh whose tree list is active.
    const bool tree = mt && mt->Active() && mt->TreeListActive();
    Label4->setVisible(tree);
    dbcTreeFindRange->setVisible(tree);
    // Without a tree, the height ends at the top of the tree-range combo, hiding that row.
    SetClientSize(500, tree ? FSourceHeight : dbcTreeFindRange->y());

    FCurInListColIndex = -1;
    cbText->setEditText(Text.trimmed());
    FGrid = AGrid;
    FillColumnsList();
    LoadFindList();
    // Set again because LoadFindList may clear the combo, which would lose the text.
    cbText->setEditText(Text.trimmed());
    // The selection is cleared first, then the first column whose caption equals the grid's
    // selected column's caption is chosen.
    cbFindIn->setCurrentIndex(-1);
    if (AGrid && AGrid->SelectedColumn()) {
        const QString caption = AGrid->SelectedColumn()->TitleCaption();
        for (int i = 0; i < cbFindIn->count(); ++i)
            if (cbFindIn->itemText(i) == caption) {
                filling_ = true;
                cbFindIn->setCurrentIndex(i);
                filling_ = false;
                break;
            }
    }
    IsFirstTry_ = true;
    hide();
    // Writes the history straight back under the grid just set.
    SaveFindList();
    cbText->setFocus();
    // With no column chosen, the last entry, the all-columns one, is selected here.
    FillFindColumnsList();
    if (Modal) {
        // Modal runs without stays-on-top; modeless shows stay on top and are activated.
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        ShowModal();
    } else {
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        show();
        activateWindow();
    }
}

void TDBGridEhFindDlg::FillColumnsList()
{
    filling_ = true;
    cbFindIn->clear();
    if (TCustomDBGridEh *grid = FGrid.data()) {
        const TColumnsEh &cols = grid->Columns();
        const QHeaderView *header = grid->View()->horizontalHeader();
        for (int v = 0; v < cols.Count(); ++v) {
            // logicalIndex maps screen position to column index, so the list follows moved
            // columns. Hidden columns are skipped, and each item's data is its field name.
            const int c = header->logicalIndex(v);
            if (c >= 0 && c < cols.Count() && cols[c]->Visible)
                cbFindIn->addItem(cols[c]->TitleCaption(), cols[c]->FieldName);
        }
    }
    // Always last, so index count - 1 means all columns throughout the dialog.
    cbFindIn->addItem(kAll);
    filling_ = false;
}

void TDBGridEhFindDlg::FillFindColumnsList()
{
    if (cbFindIn->currentIndex() < 0) {
        filling_ = true;
        cbFindIn->setCurrentIndex(cbFindIn->count() - 1);
        filling_ = false;
    }
    FFindColumnsList.clear();
    const bool all = cbFindIn->currentIndex() == cbFindIn->count() - 1;
    // i + 1 < count leaves out the all entry. Example: A, B, C and all; index 1 gives ["B"], index
    // 3 gives all three field names.
    for (int i = 0; i + 1 < cbFindIn->count(); ++i)
        if (all || i == cbFindIn->currentIndex())
            FFindColumnsList << cbFindIn->itemData(i).toString();
    cbTextChange();
}

void TDBGridEhFindDlg::cbTextChange()
{
    IsFirstTry_ = true;
    FCurInListColIndex = -1;
}

void TDBGridEhFindDlg::cbFindInChange()
{
    FillFindColumnsList();
}

void TDBGridEhFindDlg::bFindClick()
{
    // Holding Ctrl while clicking turns the direction around.
    Find(QApplication::keyboardModifiers() & Qt::ControlModifier);
}

void TDBGridEhFindDlg::Find(bool ctrlDown)
{
    const QString text = cbText->currentText().trimmed();
    // A text that is empty after trimming only returns focus to the box.
    if (text.isEmpty()) {
        cbText->setFocus();
        return;
    }
    TCustomDBGridEh *grid = FGrid.data();
    if (!grid || !grid->DataSource() || !grid->DataSet() || !grid->DataSet()->Active())
        return;
    TLocateTextOptionsEh options;
    if (!cbCharCase->isChecked())
        options.Include(ltoCaseInsensitiveEh);
    if (cbUseFormat->isChecked())
        options.Include(ltoMatchFormatEh);
    const bool all = cbFindIn->currentIndex() == cbFindIn->count() - 1;
    if (all)
        options.Include(ltoAllFieldsEh);
    // Index 0 searches up, 1 down, anything else the whole set.
    TLocateTextDirectionEh direction = cbFindDirection->currentIndex() == 0   ? ltdUpEh
                                       : cbFindDirection->currentIndex() == 1 ? ltdDownEh
                                                                              : ltdAllEh;
    // Ctrl swaps up and down, and turns the whole-set direction into up.
    if (ctrlDown)
        direction = direction == ltdUpEh ? ltdDownEh : ltdUpEh;
    // After a hit, a whole-set search goes on downward, so each press moves past the last match.
    if (!IsFirstTry_ && direction == ltdAllEh)
        direction = ltdDownEh;
    const int m = cbMatchinType->currentIndex();
    // Index 1 matches whole, 2 from the beginning, anything else any part.
    const TLocateTextMatchingEh matching = m == 1 ? ltmWholeEh : m == 2 ? ltmFromBegingEh : ltmAnyPartEh;
    // The all entry carries no data, so its field name is empty and ltoAllFieldsEh does the work.
    const QString fieldName = cbFindIn->currentIndex() >= 0 ? cbFindIn->currentData().toString() : QString();
    const int r = dbcTreeFindRange->currentIndex();
    const TLocateTextTreeFindRangeEh range = r == 1   ? lttInExpandedNodesEh
                                             : r == 2 ? lttInCurrentLevelEh
                                             : r == 3 ? lttInCurrentNodeEh
                                                      : lttInAllNodesEh;
    if (!grid->LocateText(grid, fieldName, text, options, direction, matching, range, 0)) {
        // Without a word the member cannot tell a miss from a press that did nothing; after hits
        // of this search the miss means that the last one has been passed.
        const QString miss =
            IsFirstTry_ ? QStringLiteral("没有找到与[%1]匹配的记录！") : QStringLiteral("没有更多与[%1]匹配的记录！");
        ui::ShowMessageBox(this, miss.arg(text), QStringLiteral("系统提示"), ui::MB_OK | ui::MB_ICONINFORMATION);
        cbText->setFocus();
        return;
    }
    IsFirstTry_ = false;
    // The history: newest first.
    const QString typed = cbText->currentText();
    const int at = cbText->findText(text);
    if (at != 0) {
        if (at > 0)
            cbText->removeItem(at);
        cbText->insertItem(0, text);
    }
    // A grid that keeps no file still collects its texts; the list holds no more than a file would.
    while (cbText->count() > kHistoryLines)
        cbText->removeItem(cbText->count() - 1);
    cbText->setEditText(typed);
    IsFirstTry_ = false;
}

void TDBGridEhFindDlg::bCancelClick()
{
    Close();
}

void TDBGridEhFindDlg::FormShow()
{
    // Every showing resets matching to index 0, direction to index 2 (whole set) and tree range to
    // index 0.
    cbMatchinType->setCurrentIndex(0);
    cbFindDirection->setCurrentIndex(2);
    dbcTreeFindRange->setCurrentIndex(0);
    SetCaption(QStringLiteral("查找..."));
    IsFirstTry_ = true;
}

void TDBGridEhFindDlg::FormClose()
{
    SaveFindList();
}

void TDBGridEhFindDlg::FormKeyDown(QKeyEvent *event, bool &handled)
{
    const int key = event->key();
    // Other keys pass on with handled left as it was.
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)
        return;
    // An open drop-down list takes its keys itself.
    for (QComboBox *box : findChildren<QComboBox *>())
        if (box->view() && box->view()->isVisible())
            return;
    if (key == Qt::Key_Escape) {
        // In a modal run, Escape goes through the cancel button's handler; otherwise the dialog
        // closes directly.
        if (InModalRun())
            bCancelClick();
        else
            Close();
    } else {
        bFindClick();
    }
    if (cbText->lineEdit())
        cbText->lineEdit()->setModified(false);
    // Marks Return, Enter and Escape as used so the form does not act on them again.
    handled = true;
}

void TDBGridEhFindDlg::LoadFindList()
{
    TCustomDBGridEh *grid = FGrid.data();
    if (!grid)
        return;
    // A damaged or unreadable history is no history: the dialog opens all the same.
    try {
        const QString file = grid->GetCnfgFileName(QStringLiteral("FINDLIST"), false);
        const bool exists = gridpack::SettingsFileExists(file);
        // The dialog is shared: a grid without a history of its own keeps the list as it stands.
        if (grid->AutoFillFindText() && exists) {
            // A file that cannot be read leaves the list as it stands.
            if (const std::optional<QByteArray> bytes = gridpack::ReadSettingsFile(file)) {
                cbText->clear();
                cbText->addItems(ReadLines(*bytes));
            }
        } else if (exists) {
            // A grid with AutoFillFindText off deletes any leftover history file.
            QFile::remove(file);
        }
    } catch (const std::exception &) {
    }
}

void TDBGridEhFindDlg::SaveFindList()
{
    TCustomDBGridEh *grid = FGrid.data();
    if (!grid || !grid->AutoFillFindText())
        return;
    try {
        QByteArray bytes;
        // At most kHistoryLines lines, each as UTF-8 ending in CRLF and newest first, the form
        // ReadLines reads back.
        for (int i = 0; i < cbText->count() && i < kHistoryLines; ++i)
            bytes += cbText->itemText(i).toUtf8() + "\r\n";
        gridpack::WriteSettingsFile(grid->GetCnfgFileName(QStringLiteral("FINDLIST"), true), bytes);
    } catch (const std::exception &) {
    }
}

TDBGridEhFindDlg *DBGridEhFindDlg()
{
    return gDialog;
}

void OpenGridFindDialog(TCustomDBGridEh *AGrid, const QString &Text, const QString &ColumnFieldName, bool Modal)
{
    if (!gDialog) {
        // Created with no owner. The post routine deletes it when the application object goes and
        // resets the pointer, so DBGridEhFindDlg returns null afterwards.
        gDialog = new TDBGridEhFindDlg();
        // Lives until the application goes.
        qAddPostRoutine([] {
            delete gDialog;
            gDialog = nullptr;
        });
    }
    // Every open runs Execute on the same dialog, binding it to the calling grid.
    gDialog->Execute(AGrid, Text, ColumnFieldName, Modal);
}
