// Package sums and lookups: each asks the open package one question through a query made for the
// call. They answer 0 or false when the package cannot answer (closed, damaged, a table missing) and
// show nothing; the callers treat that as "no data". None filters by member: after the login's purge the
// package holds only the member's rows.
#include "client/UData.h"

#include "client/PackageQuery.h"
#include "platform/data/TField.h"
#include "platform/db/TADQuery.h"

using client::OpenPackageQuery;
using client::ProductSumStatement;

double TDM::SumOf(const QString &statement)
{
    try {
        auto query = OpenPackageQuery(SQLITE.get(), statement.split(u'\n'));
        if (query->IsEmpty())
            return 0;
        return VarToDub(query->Fields(0)->Value());
    } catch (const std::exception &) {
        return 0;
    }
}

double TDM::DB3GetSumExportCount(int ProductCode)
{
    return SumOf(ProductSumStatement(QStringLiteral("ExportCount"), ProductCode));
}

double TDM::DB3GetSumExportValue(int ProductCode)
{
    return SumOf(ProductSumStatement(QStringLiteral("ExportValue"), ProductCode));
}

double TDM::DB3GetSumProductCount()
{
    return SumOf(ProductSumStatement(QStringLiteral("ProductionCount")));
}

double TDM::DB3GetSumProductValue()
{
    return SumOf(ProductSumStatement(QStringLiteral("ProductionValue")));
}

double TDM::DB3GetSumSalesCount()
{
    return SumOf(ProductSumStatement(QStringLiteral("SalesCount")));
}

double TDM::DB3GetSumSalesValue()
{
    return SumOf(ProductSumStatement(QStringLiteral("SalesValue")));
}

bool TDM::DB3GetLastYearDataEmpty()
{
    try {
        // The member code is bound, so a quote in it can neither break nor widen the statement.
        auto query = OpenPackageQuery(SQLITE.get(), client::StatementLines(uR"(
            SELECT 1 FROM Rept_Params_Data
            WHERE (CustCode=:CustCode) AND (LastParamValue IS NOT NULL);
        )"),
                                      {{QStringLiteral("CustCode"), UserCode()}});
        return query->IsEmpty();
    } catch (const std::exception &) {
        return false;
    }
}

bool TDM::DB3GetParamsValue(QString &ParamName, double &ParamValue, int ParamCode)
{
    try {
        auto query = OpenPackageQuery(SQLITE.get(), {client::ParamValueStatement(ParamCode)});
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
        auto query = OpenPackageQuery(SQLITE.get(), {QStringLiteral("SELECT MAX(LinkCode) FROM Rept_Cust_Link;")});
        return VarToInt(query->IsEmpty() ? QVariant() : query->Fields(0)->Value()) + 1;
    } catch (const std::exception &) {
        return 0;
    }
}
