#pragma once
// The footer strip under the grid's rows: per column a static text or a sum.
#include <QWidget>

class TBaseDBGridEh;
class GridViewEh;

class GridFooterEh : public QWidget
{
    Q_OBJECT
public:
    GridFooterEh(TBaseDBGridEh *grid, GridViewEh *view);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *e) override;

private:
    void PaintColumn(QPainter &p, int logical, int x, int width);
    // The column whose footer cell lies at x, -1 if none.
    int ColumnAt(int x) const;
    TBaseDBGridEh *grid_;
    GridViewEh *view_;
};
