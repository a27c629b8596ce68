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

    TDataSet *DataSet() const { return m_dataSet; }
    int Index() const { return m_index; }
    const QString &FieldName() const { return m_name; }
    TFieldType DataType() const { return m_type; }
    // Characters for texts, 0 otherwise.
    int Size() const { return m_size; }

    // The label shown in titles; the field name while none is set.
    QString DisplayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void SetDisplayLabel(const QString &label) { m_label = label; }
    QString DisplayName() const { return DisplayLabel(); }
    const QString &DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format) { m_displayFormat = format; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    bool Required() const { return m_required; }
    void SetRequired(bool on) { m_required = on; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool on) { m_visible = on; }
    TProviderFlags ProviderFlags() const { return m_providerFlags; }
    void SetProviderFlags(TProviderFlags flags) { m_providerFlags = flags; }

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
    TDataSet *m_dataSet;
    int m_index;
    QString m_name;
    TFieldType m_type;
    int m_size;
    QString m_label;
    QString m_displayFormat;
    bool m_readOnly = false;
    bool m_required = false;
    bool m_visible = true;
    TProviderFlags m_providerFlags = pfInUpdate | pfInWhere;

    friend class TDataSet;
};
