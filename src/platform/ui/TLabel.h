// Labels and edit labels. A caption label stands at an edit, either 20 pixels above it
// (left-aligned, flush with its left edge) or 80 pixels to its left (right-aligned);
// it sizes itself to its text, keeping its anchored edge.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

class TLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TLabel(QWidget *parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    // Qt::AlignLeft or Qt::AlignRight: the edge that stays put when the text changes.
    void SetTextAlignment(Qt::Alignment alignment);

private:
    void AdjustBounds();

    bool autoSize_ = true;
};

namespace ui {

// Places a caption label at an edit (what the data module's SetEditLabel does): the
// label's parent becomes the edit's parent; a null label is created and freed with
// that parent. The caption is set only when not empty. Null edit: nullptr.
TLabel *AttachEditLabel(QWidget *edit, TLabel *label, bool onTop, const QString &caption);

} // namespace ui

// An edit with its own label above it that follows the edit when it moves or hides.
class TLabeledEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TLabeledEdit(QWidget *parent = nullptr);
    ~TLabeledEdit() override;

    TLabel *EditLabel() const { return label_; }
    int LabelSpacing() const { return spacing_; }
    void SetLabelSpacing(int spacing);

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void PlaceLabel();

    QPointer<TLabel> label_;
    int spacing_ = 3;
};
