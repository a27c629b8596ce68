#pragma once
// A column of a dataset as the client's code sees it: its name, type and presentation (label, display
// format, read-only, required, visible), and the current record's value with the text conversions the
// forms use. The value lives in the dataset (its row storage or its edit buffer); the field only knows
// its position there.

#include "platform/data/Decimal.h"
#include "platform/data/FieldType.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class TDataSet;

// How a field takes part in statements that the data-access layer writes on its own.
enum TProviderFlag : unsigned { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4 };
using TProviderFlags = unsigned;

class TField
{
public:
    TField(TDataSet *dataSet, int index, const QString &fieldName, TFieldType type, int size);
    TField(const TField &) = delete;
    TField &operator=(const TField &) = delete;

    TDataSet *DataSet() const { return dataSet_; }
    int Index() const { return index_; }
    const QString &FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    // Characters for texts, 0 otherwise.
    int Size() const { return size_; }

    // The label shown in titles; the field name while none is set.
    QString DisplayLabel() const { return label_.isEmpty() ? name_ : label_; }
    void SetDisplayLabel(const QString &label) { label_ = label; }
    QString DisplayName() const { return DisplayLabel(); }
    const QString &DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString &format) { displayFormat_ = format; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on) { readOnly_ = on; }
    bool Required() const { return required_; }
    void SetRequired(bool on) { required_ = on; }
    bool Visible() const { return visible_; }
    void SetVisible(bool on) { visible_ = on; }
    TProviderFlags ProviderFlags() const { return providerFlags_; }
    void SetProviderFlags(TProviderFlags flags) { providerFlags_ = flags; }

    bool IsNull() const;
    // Normalised value (FieldValue.h); Null is an invalid QVariant.
    QVariant Value() const;
    QVariant AsVariant() const { return Value(); }
    // Only while the dataset edits or inserts; converts to the field's type.
    void SetValue(const QVariant &value);
    void Clear() { SetValue(QVariant()); }

    QString AsString() const;
    void SetAsString(const QString &text) { SetValue(text); }
    int AsInteger() const;
    void SetAsInteger(int value) { SetValue(qlonglong(value)); }
    qint64 AsLargeInt() const;
    double AsFloat() const;
    void SetAsFloat(double value) { SetValue(value); }
    bool AsBoolean() const;
    void SetAsBoolean(bool value) { SetValue(value); }
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime &value) { SetValue(value); }
    // Exact decimal value (0 when Null).
    data::Decimal AsDecimal() const;
    void SetAsDecimal(data::Decimal value) { SetValue(data::DecimalVariant(value)); }
    // The edit text (= AsString) and the shown text (DisplayFormat applied when set).
    QString Text() const { return AsString(); }
    void SetText(const QString &text) { SetAsString(text); }
    QString DisplayText() const { return DisplayTextOf(Value()); }
    // The shown text of any value of this field (a grid's row N: TDataSet::ViewValue).
    QString DisplayTextOf(const QVariant &value) const;

private:
    TDataSet *dataSet_;
    int index_;
    QString name_;
    TFieldType type_;
    int size_;
    QString label_;
    QString displayFormat_;
    bool readOnly_ = false;
    bool required_ = false;
    bool visible_ = true;
    TProviderFlags providerFlags_ = pfInUpdate | pfInWhere;

    friend class TDataSet;
};
