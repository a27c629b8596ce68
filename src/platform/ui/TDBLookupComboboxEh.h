#pragma once
// A data-aware lookup drop-down: its field holds a key (for example a duty code) and the
// box shows the matching text of a list dataset (the duty name). Picking a row of the list
// writes that row's key into the field. Without a data field the box keeps its key itself
// and reports each change through OnKeyValueChanged. Like every combo box it shows the
// desktop's drop-down button, and one click on the button or in the box opens the list.
#include "platform/ui/TDBEditEh.h"

#include <QElapsedTimer>
#include <QVariant>

#include <functional>

class QTableView;
class QToolButton;
class LookupListModelEh;

struct TDropDownColumnEh
{
    QString FieldName;
    int Width = 0;
    int MinWidth = 0;
    int MaxWidth = 0;
};

struct TDropDownBoxEh
{
    int Rows = 7;
    int Width = 0; // 0 = the box's own width
    bool Sizable = false;
    QList<TDropDownColumnEh> Columns; // empty = the list field alone
};

class TDBLookupComboboxEh : public TCustomDBEditEh
{
    Q_OBJECT
public:
    explicit TDBLookupComboboxEh(QWidget *parent = nullptr);
    ~TDBLookupComboboxEh() override;

    TDataSource *ListSource() const { return list_.DataSource(); }
    void SetListSource(TDataSource *source);
    TDataSet *ListDataSet() const { return list_.DataSet(); }
    QString KeyField;
    QString ListField; // "a;b": the first is shown in the box
    TDropDownBoxEh DropDownBox;
    bool DoubleBuffered = false;

    // The key: the field's value when bound, else the box's own.
    QVariant KeyValue() const;
    void SetKeyValue(const QVariant &key);
    std::function<void(TDBLookupComboboxEh *)> OnKeyValueChanged;

    // The text of the list row whose key equals key; empty when there is none.
    QString ListTextOf(const QVariant &key) const;
    // Opens the list under the box (only while the box may change its key).
    void DropDown();
    void CloseUp(bool accept);
    bool ListVisible() const;
    QTableView *ListView() const { return popup_; }
    QToolButton *DropDownButton() const { return button_; }
    bool CanChange() const;

protected:
    QString FieldText(bool forEditing) const override;
    void WriteField(TField *field) override;
    void SyncEditable() override;
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    int RowOfKey(const QVariant &key) const;
    QString ShownListField() const;
    void StepKey(int delta);
    // Takes the first list row whose shown text begins with what was typed in a quick run.
    void TypeAhead(const QString &text);
    // A click on the box or its button opens the list, or closes it when it is open.
    void ToggleList();
    void PlaceButton();
    // Where the open list of the given size goes on the screen.
    QPoint ListPlace(const QSize &size) const;

    DBControlLinkEh list_;
    QVariant ownKey_;
    QTableView *popup_ = nullptr;
    QToolButton *button_ = nullptr;
    LookupListModelEh *model_ = nullptr;
    QString typed_;
    QElapsedTimer typedAt_;
};
