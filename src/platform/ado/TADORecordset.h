#pragma once
// The result of a command as the system's code walks it: the current result set's fields by index or
// name, end of file, next record, next result set.

#include "platform/ado/Session.h"

#include <memory>

class TADORecordset
{
public:
    TADORecordset() = default;
    explicit TADORecordset(std::vector<ado::ResultSet> sets) : sets_(std::move(sets)) {}

    bool Eof() const { return set_ >= sets_.size() || row_ >= sets_[set_].rows.size(); }
    void MoveNext() { ++row_; }
    int RecordCount() const { return set_ < sets_.size() ? int(sets_[set_].rows.size()) : 0; }
    int FieldCount() const { return set_ < sets_.size() ? int(sets_[set_].columns.size()) : 0; }
    // The current record's value; Null past the end or for an unknown column.
    QVariant Fields(int index) const;
    QVariant FieldByName(const QString &name) const; // raises EDatabaseError for an unknown column
    // Moves to the next result set; false when there is none.
    bool NextRecordset();
    const ado::ResultSet *Current() const { return set_ < sets_.size() ? &sets_[set_] : nullptr; }
    void Close() { sets_.clear(); }

private:
    std::vector<ado::ResultSet> sets_;
    size_t set_ = 0;
    size_t row_ = 0;
};

using _Recordset = std::shared_ptr<TADORecordset>;
