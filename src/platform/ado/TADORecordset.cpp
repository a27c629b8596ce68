/*
 * Reads values from the current row of the current result set with index guards, and steps between
 * result sets, resetting the row each time.
 */
#include "platform/ado/TADORecordset.h"

QVariant TADORecordset::Fields(int index) const
{
    if (Eof() || index < 0 || index >= FieldCount())
        return {};
    return sets_[set_].rows[row_][size_t(index)];
}

QVariant TADORecordset::FieldByName(const QString &name) const
{
    const int index = set_ < sets_.size() ? sets_[set_].ColumnIndex(name) : -1;
    if (index < 0)
        throw EDatabaseError(QStringLiteral("结果集中没有字段“%1”！").arg(name));
    return Fields(index);
}

bool TADORecordset::NextRecordset()
{
    // Once past the last set it stays there and keeps returning false.
    if (set_ >= sets_.size())
        return false;
    ++set_;
    row_ = 0;
    return set_ < sets_.size();
}
