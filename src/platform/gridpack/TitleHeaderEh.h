#pragma once
// The grid's title row: a horizontal header that draws multi-level captions as merged
// cells, the sort markers and the title colours of the grid's columns.
#include "platform/gridpack/TitleLayoutEh.h"

#include <QHeaderView>

class TBaseDBGridEh;

class TitleHeaderEh : public QHeaderView
{
    Q_OBJECT
public:
    TitleHeaderEh(TBaseDBGridEh *grid, QWidget *parent);

    // Captions or column visibility changed: lay the titles out again.
    void InvalidateTitles();
    int TitleRows() const;
    QSize sizeHint() const override;

    // The merged cell that covers a point of the header, in visible-column coordinates.
    const gridpack::TitleCell *CellAt(const QPoint &pos) const;

signals:
    // A click on a column's own title cell (not on a group cell above it).
    void TitleClicked(int logicalIndex, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void EnsureLayout() const;
    QRect CellRect(const gridpack::TitleCell &cell) const;
    int RowTop(int row) const;

    TBaseDBGridEh *grid_;
    mutable bool dirty_ = true;
    mutable gridpack::TitleLayout layout_;
    mutable QList<int> visibleLogical_; // visible sections in visual order
    QPoint pressPos_;
    bool resizedSincePress_ = false;
};
