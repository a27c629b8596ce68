// Package sums and lookups: each asks the open package one question through a query made for the
// call. They answer 0 or false when the package cannot answer (closed, damaged, a table missing) and
// show nothing; the callers treat that as "no data". None filters by member: after the login's purge the
// package holds only the member's rows.
#include "client/UData.h"

#include "client/UData_Statement.h"
#include "platform/data/TField.h"
#include "platform/db/TADQuery.h"

namespace {

std::unique_ptr<TADQuery> OpenStatement(TADConnection *connection, const QStringList &lines, const QString &param = {},
                                        const QVariant &value = {})
{
    auto query = StatementQuery(connection, lines);
    if (!param.isEmpty())
        query->ParamByName(param)->SetValue(value);
    query->Open();
    query->First();
    return query;
}

// The sum of one figure over all products, or over one product when the code is above 0.
QString ProductSum(const QString &column, int ProductCode)
{
    QStringList lines{QStringLiteral("SELECT SUM(%1) FROM Rept_Product_Data").arg(column)};
    if (ProductCode > 0)
        lines << QStringLiteral("WHERE (ProductCode=%1)").arg(ProductCode);
    lines << QStringLiteral(";");
    return lines.join(u'\n');
}

} // namespace

double TDM::SumOf(const QString &statement)
{
    try {
        auto query = OpenStatement(SQLITE, statement.split(u'\n'));
        if (query->IsEmpty())
            return 0;
        return VarToDub(query->Fields(0)->Value());
    } catch (const std::exception &) {
        return 0;
    }
}

double TDM::DB3GetSumExportCount(int ProductCode)
{
    return SumOf(ProductSum(QStringLiteral("ExportCount"), ProductCode));
}

double TDM::DB3GetSumExportValue(int ProductCode)
{
    return SumOf(ProductSum(QStringLiteral("ExportValue"), ProductCode));
}

double TDM::DB3GetSumProductCount()
{
    return SumOf(QStringLiteral("SELECT SUM(ProductionCount) FROM Rept_Product_Data;"));
}

double TDM::DB3GetSumProductValue()
{
    return SumOf(QStringLiteral("SELECT SUM(ProductionValue) FROM Rept_Product_Data;"));
}

double TDM::DB3GetSumSalesCount()
{
    return SumOf(QStringLiteral("SELECT SUM(SalesCount) FROM Rept_Product_Data;"));
}

double TDM::DB3GetSumSalesValue()
{
    return SumOf(QStringLiteral("SELECT SUM(SalesValue) FROM Rept_Product_Data;"));
}

bool TDM::DB3GetLastYearDataEmpty()
{
    try {
        // The member code is bound, so a quote in it can neither break nor widen the statement.
        auto query = OpenStatement(SQLITE,
                                   {QStringLiteral("SELECT 1 FROM Rept_Params_Data "),
                                    QStringLiteral("WHERE (CustCode=:CustCode) AND (LastParamValue IS NOT NULL);")},
                                   QStringLiteral("CustCode"), UserCode());
        return query->IsEmpty();
    } catch (const std::exception &) {
        return false;
    }
}

bool TDM::DB3GetParamsValue(QString &ParamName, double &ParamValue, int ParamCode)
{
    try {
        auto query = OpenStatement(
            SQLITE, {QStringLiteral("SELECT A.ParamCode,B.ParamName,A.ParamValue FROM Rept_Params_Data A "),
                     QStringLiteral("LEFT JOIN Rept_Params B ON A.ParamCode=B.ParamCode"),
                     QStringLiteral("WHERE (A.ParamCode=%1);").arg(ParamCode)});
        if (query->IsEmpty())
            return false;
        ParamName = query->FieldByName(QStringLiteral("ParamName"))->AsString();
        ParamValue = VarToDub(query->FieldByName(QStringLiteral("ParamValue"))->Value());
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

int TDM::DB3GetNewLinkCode()
{
    try {
        auto query = OpenStatement(SQLITE, {QStringLiteral("SELECT MAX(LinkCode) FROM Rept_Cust_Link;")});
        return VarToInt(query->IsEmpty() ? QVariant() : query->Fields(0)->Value()) + 1;
    } catch (const std::exception &) {
        return 0;
    }
}
