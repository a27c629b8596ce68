#pragma once
// The named parameters of a query (":CustCode" in its text): set by name, without regard to case,
// before the query opens or runs. A parameter never given a value is an error when the statement runs,
// so that a forgotten value is not silently taken as Null.

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class TADParam
{
public:
    explicit TADParam(const QString &name) : m_name(name) {}
    const QString &Name() const { return m_name; }
    bool IsAssigned() const { return m_assigned; }
    const QVariant &Value() const { return m_value; }
    void SetValue(const QVariant &value)
    {
        m_value = value;
        m_assigned = true;
    }
    void Clear() { SetValue(QVariant()); }
    bool IsNull() const;
    QString AsString() const { return m_value.toString(); }
    void SetAsString(const QString &v) { SetValue(v); }
    int AsInteger() const { return m_value.toInt(); }
    void SetAsInteger(int v) { SetValue(v); }
    double AsFloat() const { return m_value.toDouble(); }
    void SetAsFloat(double v) { SetValue(v); }
    bool AsBoolean() const { return m_value.toBool(); }
    void SetAsBoolean(bool v) { SetValue(v); }

private:
    QString m_name;
    QVariant m_value;
    bool m_assigned = false;
};

class TADParams
{
public:
    int Count() const { return int(m_items.size()); }
    TADParam *Items(int index) const { return m_items[size_t(index)].get(); }
    TADParam *FindParam(const QString &name) const;
    TADParam *ParamByName(const QString &name) const; // raises when missing
    // Takes the names of a new text; values of names that stay are kept.
    void Rebuild(const QStringList &names);

private:
    std::vector<std::unique_ptr<TADParam>> m_items;
};
