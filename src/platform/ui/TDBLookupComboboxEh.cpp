/*
 * Implements the lookup box. Its key lives in the bound field, or in ownKey_ when there is no data
 * field, and the box shows the first list field of the list dataset row whose key field equals it.
 * A second link, list_, watches the list dataset, and each change there resets the drop-down model
 * and redraws the text. The drop-down is a popup QTableView over LookupListModelEh, which reads
 * the dataset's view rows on each request. A click, Enter, the arrow keys and typed letters all
 * change the key through SetKeyValue, which writes the key, redraws and calls OnKeyValueChanged.
 * The line edit itself stays read-only, and CanChange decides whether the key may change.
 */
#include "platform/ui/TDBLookupComboboxEh.h"

#include "platform/data/FieldValue.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

// The list dataset's rows as the drop-down shows them; read on demand, never copied.
class LookupListModelEh : public QAbstractTableModel
{
public:
    explicit LookupListModelEh(TDBLookupComboboxEh *box) : QAbstractTableModel(box), box_(box) {}
    QStringList Fields() const
    {
        QStringList names;
        // Declared drop-down columns decide the fields; without them each name in ListField
        // becomes a column, so "Name;Code" gives two.
        for (const TDropDownColumnEh &c : box_->DropDownBox.Columns)
            names << c.FieldName;
        if (names.isEmpty())
            names = box_->ListField.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        return names;
    }
    int rowCount(const QModelIndex &p = {}) const override
    {
        TDataSet *ds = box_->ListDataSet();
        // The rows are the dataset's view rows; a missing or closed dataset gives an empty list.
        return p.isValid() || !ds || !ds->Active() ? 0 : ds->ViewRowCount();
    }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(Fields().size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        TDataSet *ds = box_->ListDataSet();
        // Names are trimmed because "Name; Code" splits into "Name" and " Code"; an unknown field
        // or a row past the end shows nothing.
        TField *f = ds ? ds->FindField(Fields().value(index.column()).trimmed()) : nullptr;
        if (!f || index.row() >= rowCount())
            return {};
        return data::ValueToText(f->DataType(), ds->ViewValue(index.row(), f->Index()));
    }
    // A reset with nothing in between makes the views read counts and cells again after the list
    // dataset changed.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    TDBLookupComboboxEh *box_;
};

TDBLookupComboboxEh::TDBLookupComboboxEh(QWidget *parent) : TCustomDBEditEh(parent)
{
    // The shown text depends on the list rows, so a list change also reruns FieldText through
    // DataChanged.
    list_.OnDataChange = [this] {
        if (model_)
            model_->Reset();
        DataChanged();
    };
    model_ = new LookupListModelEh(this);
    popup_ = new QTableView(this);
    popup_->setWindowFlags(Qt::Popup);
    popup_->setModel(model_);
    popup_->setSelectionBehavior(QAbstractItemView::SelectRows);
    popup_->setSelectionMode(QAbstractItemView::SingleSelection);
    popup_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    popup_->verticalHeader()->hide();
    popup_->horizontalHeader()->hide();
    popup_->horizontalHeader()->setStretchLastSection(true);
    popup_->installEventFilter(this);
    connect(popup_, &QTableView::clicked, this, [this] { CloseUp(true); });
    // The style's own arrow button, inside the frame at the right; the text stops before it.
    button_ = new QToolButton(this);
    button_->setArrowType(Qt::DownArrow);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setCursor(Qt::ArrowCursor);
    connect(button_, &QToolButton::pressed, this, [this] {
        button_->setDown(false);
        ToggleList();
    });
    PlaceButton();
    SyncEditable();
}

TDBLookupComboboxEh::~TDBLookupComboboxEh()
{
    // The handler uses model_ and this, so it is cleared before the members are torn down.
    list_.OnDataChange = nullptr;
}

void TDBLookupComboboxEh::SetListSource(TDataSource *source)
{
    list_.SetDataSource(source);
    model_->Reset();
    DataChanged();
}

QString TDBLookupComboboxEh::ShownListField() const
{
    // Only the first name is shown in the box: "Name;Code" shows Name.
    return ListField.section(QLatin1Char(';'), 0, 0).trimmed();
}

bool TDBLookupComboboxEh::CanChange() const
{
    if (ReadOnly() || !isEnabled())
        return false;
    // An unbound box may always change its own key; a bound one only while its dataset edits.
    return DataField().isEmpty() ? true : Editing();
}

QVariant TDBLookupComboboxEh::KeyValue() const
{
    if (DataField().isEmpty())
        return ownKey_;
    TField *f = Field();
    return f && Link().HasRecord() ? f->Value() : QVariant();
}

int TDBLookupComboboxEh::RowOfKey(const QVariant &key) const
{
    TDataSet *ds = ListDataSet();
    TField *kf = ds && ds->Active() ? ds->FindField(KeyField) : nullptr;
    if (!kf || data::IsNullValue(key))
        return -1;
    QVariant wanted;
    try {
        // The key is converted to the key field's type before it is compared; a key that cannot be
        // converted matches no row.
        wanted = data::NormalizeValue(kf->DataType(), key);
    } catch (const std::exception &) {
        return -1;
    }
    // A linear search: the first equal row wins, and no match gives -1.
    for (int r = 0; r < ds->ViewRowCount(); ++r)
        if (data::SameValue(ds->ViewValue(r, kf->Index()), wanted))
            return r;
    return -1;
}

QString TDBLookupComboboxEh::ListTextOf(const QVariant &key) const
{
    const int row = RowOfKey(key);
    TDataSet *ds = ListDataSet();
    TField *lf = row >= 0 ? ds->FindField(ShownListField()) : nullptr;
    return lf ? data::ValueToText(lf->DataType(), ds->ViewValue(row, lf->Index())) : QString();
}

QString TDBLookupComboboxEh::FieldText(bool) const
{
    return ListTextOf(KeyValue());
}

void TDBLookupComboboxEh::WriteField(TField *field)
{
    // The key in the field's own type; the shown text is never written.
    field->SetValue(KeyValue());
}

void TDBLookupComboboxEh::SetKeyValue(const QVariant &key)
{
    if (DataField().isEmpty()) {
        // The value and whether it is set must both match before the call is skipped, so moving
        // between an unset key and a set one counts as a change even when SameValue calls them
        // equal.
        if (data::SameValue(ownKey_, key) && ownKey_.isValid() == key.isValid())
            return;
        ownKey_ = key;
        DataChanged();
        if (OnKeyValueChanged)
            OnKeyValueChanged(this);
        return;
    }
    TField *f = Field();
    // A bound box changes its key only while the dataset edits; otherwise nothing is written and
    // no notice goes out.
    if (!f || !Editing())
        return;
    f->SetValue(key);
    DataChanged();
    if (OnKeyValueChanged)
        OnKeyValueChanged(this);
}

void TDBLookupComboboxEh::DropDown()
{
    if (!CanChange() || !ListDataSet() || !ListDataSet()->Active())
        return;
    model_->Reset();
    const QStringList fields = model_->Fields();
    int total = 0;
    for (int c = 0; c < fields.size(); ++c) {
        // A column without a declared width takes 120 pixels, so three undeclared columns need
        // 360.
        const int w =
            c < DropDownBox.Columns.size() && DropDownBox.Columns[c].Width > 0 ? DropDownBox.Columns[c].Width : 120;
        popup_->setColumnWidth(c, w);
        total += w;
    }
    // For example, a box 200 wide with columns totalling 360 gives a list 360 wide; a declared
    // Width of 300 gives 300 whatever the columns need.
    const int width = DropDownBox.Width > 0 ? DropDownBox.Width : std::max(this->width(), total);
    // With Rows 7, a list of 3 rows is 3 rows high and one of 20 rows is 7 rows high and scrolls;
    // an empty list is still one row high.
    const int rows = std::clamp(model_->rowCount(), 1, std::max(1, DropDownBox.Rows));
    const int rowHeight = popup_->verticalHeader()->defaultSectionSize();
    popup_->resize(width, rows * rowHeight + 2 * popup_->frameWidth());
    popup_->move(ListPlace(popup_->size()));
    // The current key's row is selected and scrolled into view, so Enter keeps the same key.
    const int row = RowOfKey(KeyValue());
    if (row >= 0) {
        popup_->selectRow(row);
        popup_->scrollTo(model_->index(row, 0));
    }
    popup_->show();
    popup_->setFocus();
}

// Below the box as a combo box opens; above it where the screen ends first, so that every row
// can be seen and reached; kept within the screen's sides.
QPoint TDBLookupComboboxEh::ListPlace(const QSize &size) const
{
    QPoint at = mapToGlobal(QPoint(0, height()));
    const QScreen *shown = screen();
    if (!shown)
        return at;
    const QRect room = shown->availableGeometry();
    const int above = mapToGlobal(QPoint(0, 0)).y() - size.height();
    // The list moves above only when it would pass the bottom and fits above. With the room's
    // bottom at 1079, a box ending at 900 and a list 250 high: 1150 > 1080, so the list opens
    // above the box when the box's top minus 250 is still on screen.
    if (at.y() + size.height() > room.bottom() + 1 && above >= room.top())
        at.setY(above);
    // When the list is wider than the screen, the upper bound falls back to the left edge, so the
    // list starts there.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    return at;
}

void TDBLookupComboboxEh::CloseUp(bool accept)
{
    if (!popup_->isVisible())
        return;
    // The current index is read before the popup hides, and focus goes back to the box; Escape or
    // a click outside passes false, so the key stays.
    const QModelIndex current = popup_->currentIndex();
    popup_->hide();
    setFocus();
    if (!accept || !current.isValid())
        return;
    TDataSet *ds = ListDataSet();
    TField *kf = ds ? ds->FindField(KeyField) : nullptr;
    if (kf && current.row() < ds->ViewRowCount())
        SetKeyValue(ds->ViewValue(current.row(), kf->Index()));
}

bool TDBLookupComboboxEh::ListVisible() const
{
    return popup_->isVisible();
}

void TDBLookupComboboxEh::StepKey(int delta)
{
    TDataSet *ds = ListDataSet();
    TField *kf = ds && ds->Active() ? ds->FindField(KeyField) : nullptr;
    if (!kf || !CanChange() || ds->ViewRowCount() == 0)
        return;
    // With no current key RowOfKey gives -1, so Down picks row 0 (-1 + 1) and Up clamps -2 to row
    // 0; Down on the last row stays there.
    const int row = std::clamp(RowOfKey(KeyValue()) + delta, 0, ds->ViewRowCount() - 1);
    SetKeyValue(ds->ViewValue(row, kf->Index()));
}

void TDBLookupComboboxEh::PlaceButton()
{
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int inner = std::max(0, height() - 2 * frame);
    // The button is as wide as a scroll bar, or three quarters of the inner height when that is
    // wider; a box 24 high with a 2-pixel frame gives an inner height of 20 and a width of at
    // least 15.
    const int width = std::max(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this), inner * 3 / 4);
    button_->setGeometry(this->width() - frame - width, frame, width, inner);
    // The right text margin keeps the shown text from running under the button.
    setTextMargins(0, 0, width, 0);
}

void TDBLookupComboboxEh::resizeEvent(QResizeEvent *e)
{
    TCustomDBEditEh::resizeEvent(e);
    PlaceButton();
}

void TDBLookupComboboxEh::changeEvent(QEvent *e)
{
    TCustomDBEditEh::changeEvent(e);
    // Enabling or disabling changes CanChange, so the button and input method follow it.
    if (e->type() == QEvent::EnabledChange)
        SyncEditable();
    else if (e->type() == QEvent::StyleChange)
        PlaceButton();
}

void TDBLookupComboboxEh::ToggleList()
{
    if (ListVisible()) {
        CloseUp(false);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    DropDown();
}

void TDBLookupComboboxEh::SyncEditable()
{
    // The box shows list texts only: typed text would never reach the field, so typing picks a
    // row instead (TypeAhead), also through an input method while the key may change.
    QLineEdit::setReadOnly(true);
    // Input method text is taken only while the key may change; inputMethodEvent turns it into
    // TypeAhead.
    setAttribute(Qt::WA_InputMethodEnabled, CanChange());
    // Greyed like a disabled combo box while the key may not change.
    if (button_)
        button_->setEnabled(CanChange());
}

void TDBLookupComboboxEh::TypeAhead(const QString &text)
{
    TDataSet *ds = ListDataSet();
    TField *kf = ds && ds->Active() ? ds->FindField(KeyField) : nullptr;
    TField *lf = kf ? ds->FindField(ShownListField()) : nullptr;
    if (!lf)
        return;
    // Letters typed within a second of each other narrow the search; a pause starts afresh.
    if (!typedAt_.isValid() || typedAt_.elapsed() > 1000)
        typed_.clear();
    typedAt_.restart();
    QStringList tries{typed_ + text};
    if (!typed_.isEmpty())
        tries << text;
    for (const QString &wanted : tries) {
        for (int r = 0; r < ds->ViewRowCount(); ++r) {
            if (data::ValueToText(lf->DataType(), ds->ViewValue(r, lf->Index()))
                    .startsWith(wanted, Qt::CaseInsensitive)) {
                typed_ = wanted;
                SetKeyValue(ds->ViewValue(r, kf->Index()));
                return;
            }
        }
    }
    typed_.clear();
}

void TDBLookupComboboxEh::inputMethodEvent(QInputMethodEvent *e)
{
    if (CanChange() && !e->commitString().isEmpty()) {
        TypeAhead(e->commitString());
        e->accept();
        return;
    }
    TCustomDBEditEh::inputMethodEvent(e);
}

void TDBLookupComboboxEh::keyPressEvent(QKeyEvent *e)
{
    const bool alt = e->modifiers() & Qt::AltModifier;
    const bool command = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // A printable key without Ctrl, Alt or Meta goes to TypeAhead, so Alt+Down still reaches the
    // drop-down case below.
    if (!command && !e->text().isEmpty() && e->text().at(0).isPrint() && CanChange()) {
        TypeAhead(e->text());
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_F4 || (alt && e->key() == Qt::Key_Down)) {
        DropDown();
        return;
    }
    if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) {
        StepKey(e->key() == Qt::Key_Down ? 1 : -1);
        return;
    }
    // Delete or Backspace clears the key to an unset QVariant and ends the typed run.
    if ((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) && CanChange()) {
        typed_.clear();
        SetKeyValue(QVariant());
        return;
    }
    TCustomDBEditEh::keyPressEvent(e);
}

void TDBLookupComboboxEh::mousePressEvent(QMouseEvent *e)
{
    TCustomDBEditEh::mousePressEvent(e);
    // The base handler runs first; a left click then opens the list, or closes it when it is open.
    if (e->button() == Qt::LeftButton && CanChange())
        ToggleList();
}

bool TDBLookupComboboxEh::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == popup_ && e->type() == QEvent::MouseButtonPress) {
        // A press outside the open list closes it; on this box or its button it only closes it,
        // so the same click does not open the list again.
        auto *me = static_cast<QMouseEvent *>(e);
        if (!popup_->rect().contains(me->position().toPoint())) {
            const bool onBox = rect().contains(mapFromGlobal(me->globalPosition().toPoint()));
            // WA_NoMouseReplay stops Qt from handing the press on to the widget beneath; presses
            // elsewhere are replayed, so they still reach their target.
            popup_->setAttribute(Qt::WA_NoMouseReplay, onBox);
            CloseUp(false);
            return true;
        }
    }
    if (watched == popup_ && e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        // Enter takes the current row and Escape keeps the key; other keys go on to the table, so
        // the arrows move through it.
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            CloseUp(true);
            return true;
        }
        if (ke->key() == Qt::Key_Escape) {
            CloseUp(false);
            return true;
        }
    }
    return TCustomDBEditEh::eventFilter(watched, e);
}
