#pragma once
// One set of rules for turning values into a field's type and back into text, shared by the field
// accessors, the record storage and the data-access layer, so that a value reads the same whichever
// way it arrived (typed by the member, read from the package, refreshed after a save).
//
// Normalised values per type: integers qlonglong, ftFloat double, ftBCD data::Decimal (DecimalVariant;
// as read from the package also a double beyond the decimals' range, or a text that is no number),
// texts QString, ftBoolean bool, ftDateTime QDateTime, ftBlob QByteArray; Null is an invalid QVariant.

#include "platform/data/FieldType.h"

#include <QString>
#include <QVariant>

namespace data {

bool IsNullValue(const QVariant &value);
// Converts any value to the type's normalised form; raises EDatabaseError with a user message when the
// value cannot be that type (text "abc" for a number). Empty text is Null for every non-text type.
QVariant NormalizeValue(TFieldType type, const QVariant &value, const QString &fieldName = {});
// A value as read from the package: as NormalizeValue, except that a decimal field keeps what its
// decimals would change as read (a real with more places or digits than they hold, a text that is no
// number), so that it shows as it stands and a save that does not touch it writes it back unchanged.
QVariant NormalizeStoredValue(TFieldType type, const QVariant &value, const QString &fieldName = {});
// The field's AsString text of a normalised value: "" for Null, decimals without trailing zeros,
// Booleans "True"/"False", date-times "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss".
QString ValueToText(TFieldType type, const QVariant &normalized);
// Whether two normalised values of one type are equal (Null equals Null).
bool SameValue(const QVariant &a, const QVariant &b);

} // namespace data
