#pragma once
// The data driver between a memory table and the query it is fed from: on open it hands the memory
// table every row of its provider; each post or delete of the memory table goes through it to the
// provider, which writes it to the package at once. Its key fields tell how a record is found again.

#include "platform/data/RecordProvider.h"

#include <QString>
#include <QStringList>

class TDataSet;

class TDataSetDriverEh
{
public:
    explicit TDataSetDriverEh(const QString &name = {}) : name_(name) {}
    // Drivers of other sources derive from this one.
    virtual ~TDataSetDriverEh() = default;
    TDataSetDriverEh(const TDataSetDriverEh &) = delete;
    TDataSetDriverEh &operator=(const TDataSetDriverEh &) = delete;

    const QString &Name() const { return name_; }
    // The dataset the rows come from; it must provide records (the data-access query does).
    TDataSet *ProviderDataSet() const { return provider_; }
    void SetProviderDataSet(TDataSet *provider) { provider_ = provider; }
    // Key field names separated by ';' (for example "CustCode;LinkCode").
    const QString &KeyFields() const { return keyFields_; }
    void SetKeyFields(const QString &fields) { keyFields_ = fields; }
    QStringList KeyFieldList() const;

    void ReadRows(data::RowSink &sink);
    void ApplyRecord(data::RecordUpdate &update);
    bool FetchRecord(data::RecordUpdate &update);

private:
    data::RecordProvider &Provider() const;

    QString name_;
    TDataSet *provider_ = nullptr;
    QString keyFields_;
};
