#pragma once
// The scrolling table of the grid: a table view with a frozen-column overlay on its left,
// a footer strip under the rows and the grid's extra panel beside the horizontal scroll bar.
#include <QTableView>

class TBaseDBGridEh;
class TitleHeaderEh;
class GridFooterEh;

class GridViewEh : public QTableView
{
    Q_OBJECT
public:
    explicit GridViewEh(TBaseDBGridEh *grid);

    QTableView *Frozen() const { return frozen_; }
    TitleHeaderEh *FrozenTitle() const { return frozenTitle_; }
    GridFooterEh *Footer() const { return footer_; }
    void SetFrozenCount(int n);
    int FrozenCount() const { return frozenCount_; }
    // A double click that the main view or the frozen overlay has handled, at a point of its viewport.
    void DoubleClickedAt(QWidget *viewport, const QPoint &pos);
    int FrozenWidth() const;
    void SetFooterHeight(int h);
    int FooterHeight() const { return footerHeight_; }
    // Places the overlay and the footer after any change of sizes.
    void PlaceParts();
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    // Typed letters do not search the rows (that would read every row): the search panel does.
    void keyboardSearch(const QString &) override {}

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    // The vertical scroll range for the viewport as it is, footer taken off.
    void FitVerticalRange();
    TBaseDBGridEh *grid_;
    QTableView *frozen_;
    TitleHeaderEh *frozenTitle_;
    GridFooterEh *footer_;
    int frozenCount_ = 0;
    int footerHeight_ = 0;
    bool placing_ = false;
};
