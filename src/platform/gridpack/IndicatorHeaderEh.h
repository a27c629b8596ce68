#pragma once
// The indicator column at the left of the rows: the current-row marker and, when the
// grid shows record numbers, each row's number.
#include <QHeaderView>

class TBaseDBGridEh;

class IndicatorHeaderEh : public QHeaderView
{
    Q_OBJECT
public:
    IndicatorHeaderEh(TBaseDBGridEh *grid, QWidget *parent);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    // Row lines can be dragged only while the grid allows row sizing and its rows are not
    // sized by a number of text lines; checked when the mouse comes, as the setting is plain.
    void FollowRowSizing();

    TBaseDBGridEh *grid_;
    bool sizable_ = false;
};
