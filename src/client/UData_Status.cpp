// The status-item pivot: the other major items of a member are texts filed under a catalogue of
// status items, one row per item and entry. These routines list a category's items, give their
// column titles, the next entry number and the statements that turn the rows into one grid row per
// entry (and delete entries again).
#include "client/UData.h"

#include "client/PackageQuery.h"
#include "platform/data/TField.h"
#include "platform/db/TADConnection.h"
#include "platform/db/TADQuery.h"
#include "platform/text/DelimitedText.h"

#include <QSet>

#include <memory>

namespace {

const QString kFieldPrefix = QStringLiteral("StatusCode_");

// Code lists go into statements as their comma text; the codes are decimal numbers.
QString CodeList(const QStringList &codes)
{
    return codes.join(u',');
}

void AppendCodes(TADQuery &query, QStringList &List)
{
    for (query.First(); !query.Eof(); query.Next())
        List << QString::number(TDM::VarToInt(query.Fields(0)->Value()));
}

} // namespace

bool TDM::GetStatusCodeFromFieldName(const QString &aFieldName, int &StatusCode)
{
    const qsizetype at = aFieldName.indexOf(kFieldPrefix, 0, Qt::CaseSensitive);
    if (at < 0)
        return false;
    QString rest = aFieldName;
    rest.remove(at, kFieldPrefix.size());
    bool ok = false;
    const int code = rest.toInt(&ok, 10);
    if (ok)
        StatusCode = code;
    return ok;
}

bool TDM::DB3GetStatusChilds(int RootCode, QStringList &List)
{
    List.clear();
    // Level by level: first the category's children, then every child of what is listed so far that
    // is not listed yet, until a pass finds nothing new.
    for (;;) {
        QStringList lines{QStringLiteral("SELECT StatusCode FROM %1").arg(QStringLiteral("Rept_Status"))};
        if (List.isEmpty())
            lines << QStringLiteral("WHERE (StatusRoot=%1);").arg(RootCode);
        else
            lines << QStringLiteral("WHERE (StatusRoot IN (%1)) AND (StatusCode Not IN (%1));").arg(CodeList(List));
        auto query = client::OpenPackageQuery(SQLITE.get(), lines);
        if (query->IsEmpty())
            break;
        AppendCodes(*query, List);
    }
    return !List.isEmpty();
}

bool TDM::DB3GetStatusTitles(int RootCode, QStringList &List)
{
    QStringList childs;
    if (!DB3GetStatusChilds(RootCode, childs))
        return !List.isEmpty();
    auto query = client::OpenPackageQuery(
        SQLITE.get(),
        {QStringLiteral("SELECT StatusRoot, StatusName, StatusCode FROM %1 WHERE (StatusCode IN (%2,%3));")
             .arg(QStringLiteral("Rept_Status"), CodeList(childs))
             .arg(RootCode)});
    TField *root = query->FieldByName(QStringLiteral("StatusRoot"));
    TField *name = query->FieldByName(QStringLiteral("StatusName"));
    for (const QString &child : childs) {
        // From the item up to the category: each name goes in front of the levels found so far.
        QStringList levels;
        QSet<int> seen; // a catalogue whose parents run in a circle must not hang the program
        int current = child.toInt();
        while (!seen.contains(current) && query->Locate(QStringLiteral("StatusCode"), current)) {
            seen.insert(current);
            levels.prepend(name->AsString().trimmed());
            if (root->IsNull())
                break;
            current = root->AsInteger();
        }
        List << QStringLiteral("%1%2=%3").arg(kFieldPrefix, child, text::MakeDelimitedText(levels, u'|'));
    }
    return !List.isEmpty();
}

int TDM::DB3GetStatusDataNewID(int StatusCode)
{
    try {
        auto query = client::OpenPackageQuery(SQLITE.get(),
                                              {QStringLiteral("SELECT MAX(StatusIndex) FROM %1 WHERE (StatusCode=%2);")
                                                   .arg(QStringLiteral("Rept_Status_Data"))
                                                   .arg(StatusCode)});
        return VarToInt(query->IsEmpty() ? QVariant() : query->Fields(0)->Value()) + 1;
    } catch (const std::exception &) {
        return -1;
    }
}

bool TDM::DB3GetStatusViewSQLSelect(int RootCode, QStringList &List)
{
    List.clear();
    QStringList childs;
    DB3GetStatusChilds(RootCode, childs);
    QStringList items;
    {
        auto query = client::OpenPackageQuery(
            SQLITE.get(), {QStringLiteral("SELECT StatusCode FROM %1").arg(QStringLiteral("Rept_Status")),
                           QStringLiteral("WHERE (IsReadOnly=0) AND (StatusCode IN (%1) ) ").arg(CodeList(childs)),
                           QStringLiteral("ORDER BY StatusOrder,StatusRoot,StatusCode;")});
        AppendCodes(*query, items);
    }
    List << QStringLiteral("SELECT StatusIndex ");
    for (const QString &item : items)
        List << QStringLiteral(",MAX(CASE StatusCode WHEN %1 THEN StatusData ELSE NULL END) AS %2")
                    .arg(item, kFieldPrefix + item);
    List << QStringLiteral("FROM %1 WHERE (StatusCode IN (%2))")
                .arg(QStringLiteral("Rept_Status_Data"), CodeList(childs));
    List << QStringLiteral("GROUP BY StatusIndex;");
    return true;
}

bool TDM::DB3GetStatusViewSQLDelete(int RootCode, int StatusIndex, bool DelAll, QStringList &List)
{
    List.clear();
    QStringList childs;
    DB3GetStatusChilds(RootCode, childs);
    List << QStringLiteral("DELETE FROM %1").arg(QStringLiteral("Rept_Status_Data"));
    List << QStringLiteral("WHERE (StatusCode IN (%1)) ").arg(CodeList(childs));
    if (!DelAll)
        List << QStringLiteral("AND (StatusIndex=%1)").arg(StatusIndex);
    List << QStringLiteral(";");
    return true;
}
