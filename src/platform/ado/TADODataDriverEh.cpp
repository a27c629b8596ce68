/*
 * Connects a memory table's driver to SQL Server. The Source dataset passes reads, stores and
 * refetches to ReadSelect, Store and Fetch, and each of them picks one of the five commands and
 * hands it to Run. Run copies record values into parameters of the same name and opens a closed
 * connection. It then either sends a plain statement with the parameters written in as literals or
 * calls the procedure named by the text. After a call, it copies output values back into the
 * parameters and the record.
 */
#include "platform/ado/TADODataDriverEh.h"

#include "platform/ado/SqlNames.h"
#include "platform/data/DataErrors.h"
#include "platform/data/FieldValue.h"
#include "platform/data/RecordProvider.h"

#include <QRegularExpression>

// What the memory table's driver reads from: a dataset that hands every call to the driver's commands.
class TADODataDriverEh::Source : public TDataSet, public data::RecordProvider
{
public:
    // Owned by the driver's source_, so it lives no longer than the driver it refers to.
    explicit Source(TADODataDriverEh &driver) : TDataSet(driver.Name()), driver_(driver) {}
    data::RecordProvider *AsRecordProvider() override { return this; }
    void ReadRows(data::RowSink &sink) override { driver_.ReadSelect(sink); }
    void ApplyRecord(data::RecordUpdate &update) override { driver_.Store(update); }
    bool FetchRecord(data::RecordUpdate &update) override { return driver_.Fetch(update); }

private:
    TADODataDriverEh &driver_;
};

namespace {

struct CallItem
{
    QString name;
    bool output = false;
};

// A procedure call: the name, then ":Name" items separated by commas, each optionally "OUT".
bool ParseProcCall(const QString &text, QString &procName, std::vector<CallItem> &items)
{
    // The name is one or more dot-joined parts, each bracketed or a plain identifier, and the rest
    // is captured as the items; "dbo.[Save Item] :Id, :Total OUT" gives the name "dbo.[Save
    // Item]". A statement such as "SELECT * FROM t" also matches here but fails the item check
    // below.
    static const QRegularExpression head(
        QStringLiteral(
            R"(^\s*((?:\[[^\]]*\]|[A-Za-z_][A-Za-z0-9_]*)(?:\.(?:\[[^\]]*\]|[A-Za-z_][A-Za-z0-9_]*))*)(.*)$)"),
        QRegularExpression::DotMatchesEverythingOption);
    // An item is ":Name", optionally followed by OUT or OUTPUT in any case; anything else in any
    // item rejects the whole text as a call.
    static const QRegularExpression item(QStringLiteral(R"(^\s*:([A-Za-z_][A-Za-z0-9_]*)(\s+OUT(?:PUT)?)?\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString body = text.trimmed();
    // Trailing semicolons are dropped, so "proc :A;" still parses.
    while (body.endsWith(u';'))
        body.chop(1);
    const QRegularExpressionMatch m = head.match(body);
    if (!m.hasMatch())
        return false;
    procName = m.captured(1);
    const QString rest = m.captured(2).trimmed();
    items.clear();
    // A bare name with nothing after it is a call without parameters.
    if (rest.isEmpty())
        return true;
    for (const QString &part : rest.split(u',')) {
        const QRegularExpressionMatch p = item.match(part);
        if (!p.hasMatch())
            return false;
        items.push_back({p.captured(1), !p.captured(2).isEmpty()});
    }
    return true;
}

// A value as an SQL literal, for the ":Name" items of a plain statement.
QString Literal(const TParameter &p)
{
    if (data::IsNullValue(p.Value))
        return QStringLiteral("NULL");
    switch (p.DataType) {
    case ftBoolean: return p.Value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case ftInteger:
    case ftLargeint: return QString::number(p.Value.toLongLong());
    case ftFloat: return QString::number(p.Value.toDouble(), 'g', 17);
    // Every other type, dates included, becomes a Unicode string literal with quotes doubled:
    // O'Brien gives N'O''Brien'.
    default: return QStringLiteral("N'%1'").arg(ado::InLiteral(p.Value.toString()));
    }
}

QString SubstituteLiterals(const QString &text, const TParameters &params)
{
    static const QRegularExpression name(QStringLiteral(R"(:([A-Za-z_][A-Za-z0-9_]*))"));
    QString out;
    qsizetype at = 0;
    // Text between matches is copied as it stands and each ":Name" is replaced by its parameter's
    // literal; "WHERE Id = :Id" with integer 7 gives "WHERE Id = 7".
    for (auto it = name.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        out += Literal(*params.ParamByName(m.captured(1)));
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

ado::ParamDirection DirectionOf(const TParameter *declared, bool output)
{
    // An OUT mark makes the parameter InputOutput, so the value set before the call still goes in;
    // otherwise the declared direction decides, and anything else gives Input.
    if (output)
        return ado::ParamDirection::InputOutput;
    if (declared && declared->Direction == pdOutput)
        return ado::ParamDirection::Output;
    if (declared && declared->Direction == pdInputOutput)
        return ado::ParamDirection::InputOutput;
    return ado::ParamDirection::Input;
}

} // namespace

TADODataDriverEh::TADODataDriverEh(const QString &name)
    : TDataSetDriverEh(name), source_(std::make_unique<Source>(*this))
{
    // The driver reads from the Source, which passes every call back to this driver.
    SetProviderDataSet(source_.get());
}

TADODataDriverEh::~TADODataDriverEh() = default;

std::vector<ado::ResultSet> TADODataDriverEh::Run(TADOCommandEh &command, data::RecordUpdate *record)
{
    if (!connection_)
        throw EDatabaseError(QStringLiteral("数据驱动“%1”没有连接！").arg(Name()));
    // Parameters named after a field of the record take its value, but for those the command keeps.
    if (record) {
        for (int i = 0; i < command.Parameters().Count(); ++i) {
            TParameter *p = command.Parameters().Items(i);
            if (command.KeptParameters().contains(p->Name, Qt::CaseInsensitive))
                continue;
            const int f = record->FieldIndex(p->Name);
            if (f >= 0)
                p->Value = record->newValues[size_t(f)];
        }
    }
    const QString text = command.CommandText().join(u'\n');
    QString procName;
    std::vector<CallItem> items;
    // CheckActive opens a closed connection first, running its connect step; nothing is sent
    // unless the connection is open afterwards.
    if (!connection_->CheckActive())
        throw EDatabaseError(QStringLiteral("数据库连接未打开！"));
    ado::Session &session = connection_->ActiveSession();
    // Text that is not a call goes as one batch, with its ":Name" items written in as literals.
    if (!ParseProcCall(text, procName, items))
        return session.Execute(SubstituteLiterals(text, command.Parameters()), connection_->CommandTimeout()).sets;

    std::vector<ado::ProcParam> params;
    std::vector<TParameter *> declared;
    // Parameters go to the server in the order of the call's items, not in the command's
    // declaration order.
    for (const CallItem &item : items) {
        TParameter *p = command.Parameters().ParamByName(item.name);
        declared.push_back(p);
        params.push_back({p->Name, p->DataType, DirectionOf(p, item.output), p->Size, p->Value});
    }
    ado::ProcResult result = session.CallProc(procName, params, connection_->CommandTimeout());
    // Results are matched to the declared parameters by position; only non-Input ones write back,
    // to the parameter and to the record's field of the same name if there is one.
    for (size_t i = 0; i < result.params.size() && i < declared.size(); ++i) {
        if (result.params[i].direction == ado::ParamDirection::Input)
            continue;
        declared[i]->Value = result.params[i].value;
        if (record) {
            const int f = record->FieldIndex(declared[i]->Name);
            if (f >= 0)
                record->newValues[size_t(f)] = result.params[i].value;
        }
    }
    return std::move(result.sets);
}

void TADODataDriverEh::ReadSelect(data::RowSink &sink)
{
    std::vector<ado::ResultSet> sets = Run(select_, nullptr);
    TADODataSet rows;
    // Only the first result set fills the table; when there is none, the table gets an empty set.
    rows.SetResultSet(sets.empty() ? ado::ResultSet() : std::move(sets.front()));
    rows.ReadRows(sink);
}

void TADODataDriverEh::Store(data::RecordUpdate &update)
{
    TADOCommandEh *command = &update_;
    QString what = QStringLiteral("修改");
    // Any action other than Insert or Delete uses the update command.
    if (update.action == data::RecordAction::Insert) {
        command = &insert_;
        what = QStringLiteral("新增");
    } else if (update.action == data::RecordAction::Delete) {
        command = &delete_;
        what = QStringLiteral("删除");
    }
    // A record the driver cannot store is refused, never dropped without a word.
    if (command->IsEmpty())
        throw EDatabaseError(QStringLiteral("数据驱动“%1”不能%2记录！").arg(Name(), what));
    Run(*command, &update);
}

bool TADODataDriverEh::Fetch(data::RecordUpdate &update)
{
    // An empty get-record command means no refetch and gives false rather than an error.
    if (getrec_.IsEmpty())
        return false;
    std::vector<ado::ResultSet> sets = Run(getrec_, &update);
    if (sets.empty() || sets.front().rows.empty())
        return false;
    const ado::ResultSet &set = sets.front();
    // The row of this record by the key fields; without keys the first row.
    const std::vector<QVariant> *row = &set.rows.front();
    // A row matches only when every key column is in both the set and the record and the values
    // are equal; key Id = 7 picks the row whose Id is 7. With no match, the record is left as it
    // was.
    if (!update.keyFields.isEmpty()) {
        row = nullptr;
        for (const auto &candidate : set.rows) {
            bool same = true;
            for (const QString &key : update.keyFields) {
                const int c = set.ColumnIndex(key);
                const int f = update.FieldIndex(key);
                if (c < 0 || f < 0 || candidate[size_t(c)] != update.newValues[size_t(f)]) {
                    same = false;
                    break;
                }
            }
            if (same) {
                row = &candidate;
                break;
            }
        }
        if (!row)
            return false;
    }
    // Only columns with a field of the same name in the record are copied; other columns are
    // ignored.
    for (size_t c = 0; c < set.columns.size(); ++c) {
        const int f = update.FieldIndex(set.columns[c].name);
        if (f >= 0)
            update.newValues[size_t(f)] = (*row)[c];
    }
    return true;
}
