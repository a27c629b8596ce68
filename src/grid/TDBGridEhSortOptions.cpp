/*
 * Handles the grid's sort options: loading the first sort from a saved settings file or a default,
 * saving the last sort, marking columns from a command list, and turning column sort markers into
 * sort text for a server-sorted dataset. Two text forms meet here: command text, comma items like
 * "Name=ASC", and sort strings like "[Name], [Qty] DESC". BeforeApplySorting builds a sort string
 * from the columns and hands it to ApplySortToADODataSet. That function saves it as command text,
 * expands it through the ReplaceSort rules and sets it on the dataset. DoLoadFirstSort reads the
 * saved command text back into EX_Sort_Exec.
 */
#include "grid/TDBGridEhSortOptions.h"

#include "grid/DBGridEh.h"
#include "platform/data/ServerSortedDataSet.h"
#include "platform/data/TDataSet.h"
#include "platform/gridpack/GridSettingsFileEh.h"
#include "platform/text/AnsiCodePage.h"
#include "platform/text/CommaText.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kLastSort = QStringLiteral("LASTSORT");

// Any direction other than DESC, including an empty one, is treated as ascending by the callers.
bool IsDesc(const QString &direction)
{
    return direction.trimmed().compare(u"DESC", Qt::CaseInsensitive) == 0;
}

// A missing or unreadable file gives an empty list. The single trailing empty entry comes from the
// final CRLF that DoSaveLastSort writes, and it is dropped.
QStringList ReadLines(const QString &fileName)
{
    const std::optional<QByteArray> bytes = gridpack::ReadSettingsFile(fileName);
    if (!bytes)
        return {};
    QString all = text::FromAnsi(*bytes);
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    all.replace(u'\r', u'\n');
    QStringList lines = all.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TDBGridEhSortOptions::TDBGridEhSortOptions(TCustomDBGridEh *aGrid) : FGrid(aGrid) {}

// Only the four settings are copied; FGrid keeps pointing at this object's own grid.
TDBGridEhSortOptions &TDBGridEhSortOptions::operator=(const TDBGridEhSortOptions &other)
{
    if (this == &other)
        return *this;
    FDefaultSort = other.FDefaultSort;
    FReplaceSort = other.FReplaceSort;
    FSaveLastSort = other.FSaveLastSort;
    FGotoFirstAfterSort = other.FGotoFirstAfterSort;
    return *this;
}

TDataSource *TDBGridEhSortOptions::GetDataSource() const
{
    return FGrid ? FGrid->DataSource() : nullptr;
}

void TDBGridEhSortOptions::DoLoadFirstSort()
{
    if (!FGrid)
        return;
    const QString file = FGrid->GetCnfgFileName(kLastSort, false);
    const bool exists = gridpack::SettingsFileExists(file);
    // A saved sort wins over FDefaultSort only while SaveLastSort is on.
    if (FSaveLastSort && exists)
        FGrid->EX_Sort_Exec(text::MakeCommaText(ReadLines(file)).trimmed());
    else if (!FDefaultSort.isEmpty())
        FGrid->EX_Sort_Exec(FDefaultSort);
    // With saving off, a leftover file is deleted so an old sort cannot return when saving is
    // switched on later.
    if (!FSaveLastSort && exists)
        QFile::remove(file);
}

void TDBGridEhSortOptions::DoSaveLastSort(const QString &aCmdStr)
{
    if (!FSaveLastSort || !FGrid)
        return;
    QByteArray bytes;
    // Each comma item becomes one ANSI line ending in CRLF, which is the form ReadLines splits
    // back into items.
    for (const QString &line : text::ParseCommaText(aCmdStr.trimmed()))
        bytes += text::ToAnsi(line) + "\r\n";
    gridpack::WriteSettingsFile(FGrid->GetCnfgFileName(kLastSort, true), bytes);
}

void TDBGridEhSortOptions::BeforeApplySorting()
{
    if (!FGrid)
        return;
    QList<TColumnEh *> marked;
    for (TColumnEh *c : FGrid->Columns())
        if (c->Title.SortMarker != smNoneEh)
            marked.append(c);
    // The stable sort keeps grid column order among columns with equal SortIndex.
    std::stable_sort(marked.begin(), marked.end(),
                     [](const TColumnEh *a, const TColumnEh *b) { return a->Title.SortIndex < b->Title.SortIndex; });
    QString name;
    if (marked.size() == 1)
        name = marked.first()->FieldName;
    else if (marked.size() > 1)
        name = FGrid->OptionsEhColor().MultiSortByFirst() ? marked.first()->FieldName : marked.last()->FieldName;
    TDBGridEhColorOptions &colors = FGrid->OptionsEhColor();
    if (!name.isEmpty() && colors.PartColorSort()) {
        colors.ResetPartColor();
        colors.SetPartColorField(name);
        FGrid->ClearSelection();
        FGrid->update();
    }
    // The memory table sorts itself in the base step; a server-sorted dataset gets its text here.
    TDataSet *ds = FGrid->DataSet();
    if (FGrid->SortLocal && dynamic_cast<TServerSortedDataSet *>(ds))
        ApplySortToADODataSet(FGrid, ds, BuildSortingString(*FGrid));
}

bool TDBGridEhSortOptions::ExecSortCommand(const QString &SortCommandList)
{
    if (!FGrid)
        return false;
    // The old sort is cleared before the SortLocal check, so a false return with SortLocal off
    // still leaves the grid unsorted.
    FGrid->EX_Sort_Clear();
    if (!FGrid->SortLocal)
        return false;
    QStringList items = text::ParseCommaText(SortCommandList);
    TDataSet *ds = FGrid->DataSet();
    int order = 1;
    bool marked = false;
    while (!items.isEmpty()) {
        const QString item = items.takeFirst();
        QString name = text::ItemName(item).trimmed();
        const QString direction = text::ItemValue(item).trimmed();
        // Only the first '[' and the first ']' are removed; a zero-length remove is a no-op, so
        // "Qty" stays "Qty" and "[Qty]" becomes "Qty".
        name.remove(name.indexOf(u'['), name.contains(u'[') ? 1 : 0);
        name.remove(name.indexOf(u']'), name.contains(u']') ? 1 : 0);
        const bool asc = direction.compare(u"ASC", Qt::CaseInsensitive) == 0;
        // A skipped item (unknown field, or a direction that is neither ASC nor DESC) uses up no
        // order number.
        if (!ds || !ds->FindField(name) || (!asc && !IsDesc(direction)))
            continue;
        TColumnEh *column = nullptr;
        for (TColumnEh *c : FGrid->Columns())
            if (!column && c->FieldName.compare(name, Qt::CaseInsensitive) == 0)
                column = c;
        if (!column)
            continue;
        column->Title.SortMarker = asc ? smUpEh : smDownEh;
        // Priorities start at 1 and follow the order of the accepted items.
        column->Title.SortIndex = order++;
        marked = true;
    }
    return marked;
}

// ---- sort texts ---------------------------------------------------------------------------------

QString BuildSortingString(const TCustomDBGridEh &Grid)
{
    QList<const TColumnEh *> marked;
    // Sorted columns without a field name cannot be written and are left out.
    for (const TColumnEh *c : Grid.Columns())
        if (c->Title.SortMarker != smNoneEh && !c->FieldName.isEmpty())
            marked.append(c);
    std::stable_sort(marked.begin(), marked.end(),
                     [](const TColumnEh *a, const TColumnEh *b) { return a->Title.SortIndex < b->Title.SortIndex; });
    QStringList parts;
    for (const TColumnEh *c : marked)
        parts.append(QStringLiteral("[%1]").arg(c->FieldName)
                     + (c->Title.SortMarker == smDownEh ? QStringLiteral(" DESC") : QString()));
    return parts.join(QStringLiteral(", "));
}

// Rewrites a sort string as command text. "[Name], [Qty] DESC" becomes "Name=, Qty=DESC"; any item
// that is not DESC is then given "=ASC".
QString SortStringToCmdStr(const QString &S)
{
    QString s = S;
    s.remove(u'[');
    s.replace(u']', u'=');
    s.replace(QStringLiteral(" DESC"), QStringLiteral("DESC"));
    s.replace(QStringLiteral(" ASC"), QStringLiteral("ASC"));
    QStringList items = text::ParseCommaText(s.trimmed());
    for (QString &item : items)
        if (!IsDesc(text::ItemValue(item)))
            item = text::ItemName(item) + QStringLiteral("=ASC");
    return text::MakeCommaText(items).trimmed();
}

// Each rule is "Field=part;part", where a part is "Other.DIR". A sorted field with a rule is
// replaced by the rule's parts, and every part's direction is inverted when the user sorted that
// field descending. For example, rule "Code=Prefix.ASC;Num.DESC" with "[Code] DESC" gives [Prefix]
// DESC and [Num] ASC. Fields without a rule keep their own direction.
QString ReplaceSortString(const QString &S, const QString &Rules)
{
    const QStringList rules = text::ParseCommaText(Rules);
    QStringList out;
    for (const QString &item : text::ParseCommaText(SortStringToCmdStr(S))) {
        const QString name = text::ItemName(item);
        const bool userDesc = IsDesc(text::ItemValue(item));
        auto rule = std::find_if(rules.begin(), rules.end(), [&](const QString &r) {
            return r.contains(u'=') && text::ItemName(r).compare(name, Qt::CaseInsensitive) == 0;
        });
        if (rule == rules.end()) {
            out.append(QStringLiteral("[%1]=%2").arg(name, userDesc ? QStringLiteral("DESC") : QStringLiteral("ASC")));
            continue;
        }
        static const QRegularExpression splitter(QStringLiteral("[;\\s]+"));
        // Parts may be separated by semicolons or whitespace.
        for (QString part : text::ItemValue(*rule).trimmed().split(splitter, Qt::SkipEmptyParts)) {
            const int dot = part.indexOf(u'.');
            if (dot >= 0)
                part[dot] = u'=';
            // A rule's direction counts in any case: written in lower case it still sorts.
            const QString written = text::ItemValue(part).trimmed().toUpper();
            QString direction = written;
            if (userDesc)
                direction = written == u"ASC" ? QStringLiteral("DESC") : QStringLiteral("ASC");
            out.append(QStringLiteral("[%1]=%2").arg(text::ItemName(part), direction));
        }
    }
    QString result = text::MakeCommaText(out).trimmed();
    result.replace(QStringLiteral("=ASC"), QStringLiteral(" ASC"));
    result.replace(QStringLiteral("=DESC"), QStringLiteral(" DESC"));
    // After restoring " ASC" and " DESC", a leftover '=' from a part without a direction is
    // dropped, so "[X]=" becomes "[X]".
    result.remove(u'=');
    return result;
}

void ApplySortToADODataSet(TCustomDBGridEh *Grid, TDataSet *DataSet, const QString &SortString)
{
    auto *sorted = dynamic_cast<TServerSortedDataSet *>(DataSet);
    // Nothing happens unless the dataset is the grid's own, is server-sorted and is active.
    if (!Grid || !sorted || Grid->DataSet() != DataSet || !DataSet->Active())
        return;
    TDBGridEhSortOptions &options = Grid->OptionsEhSort();
    QString sortString = SortString;
    // The file keeps the user's column sort, not the ReplaceSort expansion, so reloading it marks
    // real columns.
    if (options.SaveLastSort())
        options.DoSaveLastSort(SortStringToCmdStr(sortString).trimmed());
    if (!sortString.trimmed().isEmpty() && !options.ReplaceSort().trimmed().isEmpty())
        sortString = ReplaceSortString(sortString, options.ReplaceSort().trimmed());
    DataSet->DisableControls();
    try {
        sorted->SetSort(sortString);
        if (options.GotoFirstAfterSort())
            DataSet->First();
    } catch (...) {
        DataSet->EnableControls();
        throw;
    }
    DataSet->EnableControls();
}
