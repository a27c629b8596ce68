/*
 * Fills a TDataSet with rows that are either handed over as a result set or produced by running
 * the connection's command text or stored procedure, in which case only the first result set is
 * used. RowCells presents one row of that result set through data::CellReader, so ReadRows can
 * pass the columns and then each row to any sink. DoOpenCursor uses the dataset's own RowLoader as
 * that sink, saves the order the rows were read in, and then applies the sort text. SetSort
 * reorders from that saved order on every call. Both write paths raise EDatabaseError, so the
 * dataset only reads. TADOStoredProc sets its command type to stored procedure, and ExecProc runs
 * it only for its output parameters.
 */
#include "platform/ado/TADODataSet.h"

#include "platform/data/DataErrors.h"
#include "platform/data/FieldValue.h"
#include "platform/data/RecordSort.h"

namespace {

// Cells of a result set row, read by the dataset's row loader.
class RowCells : public data::CellReader
{
public:
    RowCells(const ado::ResultSet &set, const std::vector<QVariant> &row) : set_(set), row_(row) {}
    // Null is decided from the value before the column type is looked at. Integer, large integer
    // and boolean columns read as Integer, and any type not listed falls to Text.
    Kind CellKind(int column) const override
    {
        const QVariant &v = row_[size_t(column)];
        if (data::IsNullValue(v))
            return Kind::Null;
        switch (set_.columns[size_t(column)].type) {
        case ftInteger:
        case ftLargeint:
        case ftBoolean: return Kind::Integer;
        case ftFloat: return Kind::Float;
        case ftBlob: return Kind::Blob;
        default: return Kind::Text;
        }
    }
    std::int64_t CellInt(int column) const override { return row_[size_t(column)].toLongLong(); }
    double CellFloat(int column) const override { return row_[size_t(column)].toDouble(); }
    QString CellText(int column) const override
    {
        const auto &c = set_.columns[size_t(column)];
        // Text is formatted by the column's declared type through data::ValueToText, not by a
        // plain QVariant conversion.
        return data::ValueToText(c.type, row_[size_t(column)]);
    }
    QByteArray CellBlob(int column) const override { return row_[size_t(column)].toByteArray(); }

private:
    // Both members are references, so a RowCells must not outlive its result set or row. ReadRows
    // builds one as a temporary for a single sink.Row call.
    const ado::ResultSet &set_;
    const std::vector<QVariant> &row_;
};

} // namespace

TADODataSet::TADODataSet(const QString &name) : TDataSet(name) {}

TADODataSet::~TADODataSet() = default;

// Nothing here clears hasResultSet_, so every later open reads these rows instead of running the
// command.
void TADODataSet::SetResultSet(ado::ResultSet rows)
{
    resultSet_ = std::move(rows);
    hasResultSet_ = true;
}

ado::ProcResult TADODataSet::RunCommand()
{
    // The connection is checked for being set and active before its session is touched.
    if (!connection_)
        throw EDatabaseError(QStringLiteral("数据集“%1”没有连接！").arg(Name()));
    if (!connection_->CheckActive())
        throw EDatabaseError(QStringLiteral("数据库连接未打开！"));
    ado::Session &session = connection_->ActiveSession();
    ado::ProcResult result;
    if (commandType_ == cmdStoredProc) {
        result = session.CallProc(commandText_, parameters_.ToProcParams(), connection_->CommandTimeout());
        // Outputs are matched back by position, which relies on ToProcParams keeping the parameter
        // order.
        parameters_.TakeOutputs(result.params);
    } else {
        // For a text command only the result sets are kept; result.params stays empty.
        result.sets = session.Execute(commandText_, connection_->CommandTimeout()).sets;
    }
    return result;
}

void TADODataSet::ReadRows(data::RowSink &sink)
{
    ado::ResultSet fromCommand;
    if (!hasResultSet_) {
        ado::ProcResult result = RunCommand();
        // A command that returns no result set leaves fromCommand empty, which gives the sink no
        // columns and no rows.
        if (!result.sets.empty())
            fromCommand = std::move(result.sets.front());
    }
    const ado::ResultSet &rows = hasResultSet_ ? resultSet_ : fromCommand;
    // The sink receives the columns before any row.
    sink.Columns(rows.columns);
    for (const auto &row : rows.rows)
        sink.Row(RowCells(rows, row));
}

void TADODataSet::DoOpenCursor()
{
    RowLoader loader(*this);
    ReadRows(loader);
    // The read order is saved before any sorting, so SetSort can always start over from it.
    readOrder_ = Order();
    if (sort_.isEmpty())
        return;
    // A sort naming a field the new rows lack is dropped: the rows still show, in the order read.
    try {
        data::SortSlots(Store(), MutableOrder(), data::ParseSortText(*this, sort_));
    } catch (const EDatabaseError &) {
        sort_.clear();
    }
}

void TADODataSet::SetSort(const QString &sortText)
{
    if (!Active()) {
        // While inactive the text is stored unchecked; the names are checked when the dataset next
        // opens.
        sort_ = sortText.trimmed();
        return;
    }
    // The keys are parsed before anything changes, so a bad name raises with the order and the
    // text untouched.
    const std::vector<data::SortKey> keys = data::ParseSortText(*this, sortText);
    // Any pending edit is posted or cancelled before the rows move.
    CheckBrowseMode();
    const bool hadRecord = HasCurrentRecord();
    const Slot keep = hadRecord ? CurrentSlot() : 0;
    sort_ = sortText.trimmed();
    // Each sort starts from the order the rows were read in: equal values keep that order.
    std::vector<Slot> order = readOrder_;
    data::SortSlots(Store(), order, keys);
    MutableOrder() = std::move(order);
    RebuildView();
    // The slot of the record that was current goes to SetViewChanged, so the same record stays
    // current after the reorder.
    SetViewChanged(hadRecord ? keep : Slot(~0u));
}

void TADODataSet::ApplyRecord(data::RecordUpdate &)
{
    // Raising here keeps a Post on this dataset from storing values; the record stays in edit with
    // its buffer.
    throw EDatabaseError(QStringLiteral("数据集“%1”是只读的！").arg(Name()));
}

void TADODataSet::DoApplyChange(RecordChange &)
{
    throw EDatabaseError(QStringLiteral("数据集“%1”是只读的！").arg(Name()));
}

TADOStoredProc::TADOStoredProc(const QString &name) : TADODataSet(name)
{
    // Set in the constructor so that RunCommand takes the stored-procedure branch.
    SetCommandType(cmdStoredProc);
}

void TADOStoredProc::ExecProc()
{
    // The returned result sets are discarded; only the output values written into Parameters()
    // remain.
    RunCommand();
}
