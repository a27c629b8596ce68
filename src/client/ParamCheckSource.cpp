// The package reads of the parameter check. They are the statements of the data module's sums and
// lookups, but unlike those they let a failure through: a check that could not read its figures must
// not pass.
#include "client/UData.h"

#include "client/PackageQuery.h"
#include "client/ParamDataCheck.h"
#include "platform/data/TField.h"
#include "platform/db/TADConnection.h"
#include "platform/db/TADQuery.h"

#include <memory>

using client::OpenPackageQuery;

std::optional<int> PackageParamCheckSource::FirstEmptyValue()
{
    auto query = OpenPackageQuery(connection_, {QStringLiteral("SELECT ParamCode,ParamValue FROM Rept_Params_Data;")});
    for (query->First(); !query->Eof(); query->Next()) {
        if (query->Fields(1)->IsNull())
            return TDM::VarToInt(query->Fields(0)->Value());
    }
    return std::nullopt;
}

std::optional<ParamCheckSource::Param> PackageParamCheckSource::ParamValue(int paramCode)
{
    auto query = OpenPackageQuery(connection_, {client::ParamValueStatement(paramCode)});
    if (query->IsEmpty())
        return std::nullopt;
    return Param{query->FieldByName(QStringLiteral("ParamName"))->AsString(),
                 TDM::VarToDub(query->FieldByName(QStringLiteral("ParamValue"))->Value())};
}

double PackageParamCheckSource::Sum(const QString &statement)
{
    auto query = OpenPackageQuery(connection_, {statement});
    return query->IsEmpty() ? 0 : TDM::VarToDub(query->Fields(0)->Value());
}

double PackageParamCheckSource::SumExportValue()
{
    return Sum(client::ProductSumStatement(QStringLiteral("ExportValue")));
}

double PackageParamCheckSource::SumProductionValue()
{
    return Sum(client::ProductSumStatement(QStringLiteral("ProductionValue")));
}

double PackageParamCheckSource::SumSalesValue()
{
    return Sum(client::ProductSumStatement(QStringLiteral("SalesValue")));
}
