#pragma once
// The filter text of a memory table: conditions "([Field]=Value)" joined by AND (one per line or on
// one line). A value is True, False, a number or a text in single quotes; a field the table does not
// have is an error. A record passes when every condition holds.

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class TDataSet;

namespace data {

struct FilterCondition
{
    int field = -1;
    QVariant value;
};

// Raises EDatabaseError with a message for a text it cannot read.
std::vector<FilterCondition> ParseFilter(const QString &text, const TDataSet &set);
// The record's value of each condition's field by a reader, compared with the condition's value.
bool PassesFilter(const std::vector<FilterCondition> &conditions, const std::function<QVariant(int field)> &valueOf);

} // namespace data
