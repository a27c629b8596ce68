#pragma once
// The grid's link to its data: follows a data source's dataset and answers, by visible
// row, what the grid draws. Everything the grid knows about the dataset goes through here,
// so the memory table stays the one source of truth and the view never copies rows.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>

class TDataSource;
class TDataSet;
class TField;
class TMemTableEh;
class DataSourceFollowerEh;

class GridDataLinkEh : public QObject
{
    Q_OBJECT
public:
    explicit GridDataLinkEh(QObject *parent = nullptr);
    ~GridDataLinkEh() override;

    void SetDataSource(TDataSource *source);
    TDataSource *DataSource() const;
    TDataSet *DataSet() const;
    TMemTableEh *MemTable() const; // nil when the dataset is no memory table
    bool Active() const;
    bool InEdit() const; // editing or inserting

    // Rows are the dataset's visible records in order (collapsed tree nodes hide their children).
    int RowCount() const;
    int CurrentRow() const;      // -1 when there is none
    void SetCurrentRow(int row); // moves the dataset's cursor (its scroll events run)
    TField *FindField(const QString &name) const;
    QStringList VisibleFieldNames() const;
    QString FieldLabel(const QString &fieldName) const; // the field's display label
    bool IsNumericField(const QString &fieldName) const;
    QVariant Value(int row, const QString &fieldName) const;
    QString DisplayText(int row, const QString &fieldName) const;

    // Tree list of a memory table.
    bool TreeActive() const;
    int TreeLevel(int row) const; // 0 for top-level nodes
    bool HasChildren(int row) const;
    bool Expanded(int row) const;
    void SetExpanded(int row, bool expanded);

    // The sums of numeric fields, in the order of the names, over every record, the rows folded
    // under a collapsed tree node included (exactly for decimals); the records are listed once for
    // all of them. Invalid for a name that is no field.
    QList<QVariant> Sums(const QStringList &fieldNames) const;
    // Sorts the memory table locally: pairs of field name and descending flag; empty clears.
    void SortBy(const QList<QPair<QString, bool>> &order);

    // Where an error of the dataset goes that the grid itself ran into (a move the dataset
    // refused, a node that could not be expanded); without a handler it is only logged.
    std::function<void(const std::exception &)> OnDataError;
    void ReportError(const std::exception &e) const;

signals:
    void ActiveChanged(bool active);
    void DataReset();         // records came, went or were reordered
    void RowChanged(int row); // one record's values changed
    void CurrentChanged(int row);
    void StateChanged();

private:
    void CheckActive(bool force = false);

    struct Listener;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<DataSourceFollowerEh> follower_;
    bool active_ = false;
};
