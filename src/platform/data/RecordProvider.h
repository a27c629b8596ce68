#pragma once
// What a data driver needs of the dataset it reads from and writes through: every row of its
// statement, and a way to store one record's change or re-read one record. The data-access query
// provides it; the memory table's driver uses it without knowing the engine behind.

#include "platform/data/RowSink.h"
#include "platform/data/TDataSet.h"

#include <QStringList>
#include <QVariant>

#include <vector>

namespace data {

// One record of the reading dataset, named by its fields.
struct RecordUpdate
{
    RecordAction action = RecordAction::Modify;
    QStringList fieldNames;
    std::vector<TProviderFlags> flags;
    std::vector<QVariant> oldValues; // as read
    std::vector<QVariant> newValues; // as edited; refreshed values are written back here
    std::vector<bool> changed;
    QStringList keyFields;                     // the driver's key fields, when it has any
    int FieldIndex(const QString &name) const; // ignoring case; -1 when missing
};

// The update of one record of a dataset: its fields' names and flags with the given values.
RecordUpdate MakeRecordUpdate(const TDataSet &set, RecordAction action, const std::vector<QVariant> &oldValues,
                              const std::vector<QVariant> &newValues, const std::vector<bool> &changed);

class RecordProvider
{
public:
    virtual ~RecordProvider() = default;
    virtual void ReadRows(RowSink &sink) = 0;
    // Stores an insert, a change or a deletion at once; raises with a user message when the store
    // refuses it or when a change or deletion finds no record.
    virtual void ApplyRecord(RecordUpdate &update) = 0;
    // Re-reads a record into newValues; false when the provider has no way to.
    virtual bool FetchRecord(RecordUpdate &update) = 0;
};

} // namespace data
