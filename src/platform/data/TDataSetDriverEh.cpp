/*
 * Passes row reads, record writes and re-fetches on to the record provider of the provider
 * dataset. Writes and re-fetches get the driver's key fields put into the update first, so the
 * provider can find the record.
 */
#include "platform/data/TDataSetDriverEh.h"

#include "platform/data/DataErrors.h"
#include "platform/data/TDataSet.h"

QStringList TDataSetDriverEh::KeyFieldList() const
{
    QStringList keys;
    // "CustCode;;LinkCode" and " CustCode ; LinkCode " both give ["CustCode", "LinkCode"]: empty
    // and blank parts are skipped, and names are trimmed.
    for (const QString &k : keyFields_.split(u';', Qt::SkipEmptyParts)) {
        if (!k.trimmed().isEmpty())
            keys.append(k.trimmed());
    }
    return keys;
}

data::RecordProvider &TDataSetDriverEh::Provider() const
{
    // Raises when no provider dataset is set, or when the set one offers no record provider.
    data::RecordProvider *provider = provider_ ? provider_->AsRecordProvider() : nullptr;
    if (!provider)
        throw EDatabaseError(QStringLiteral("%1: 数据驱动没有可读写的数据来源").arg(name_));
    return *provider;
}

void TDataSetDriverEh::ReadRows(data::RowSink &sink)
{
    Provider().ReadRows(sink);
}

void TDataSetDriverEh::ApplyRecord(data::RecordUpdate &update)
{
    update.keyFields = KeyFieldList();
    Provider().ApplyRecord(update);
}

bool TDataSetDriverEh::FetchRecord(data::RecordUpdate &update)
{
    update.keyFields = KeyFieldList();
    return Provider().FetchRecord(update);
}
