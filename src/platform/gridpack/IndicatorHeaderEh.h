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

private:
    TBaseDBGridEh *grid_;
};
