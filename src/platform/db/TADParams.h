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
    explicit TADParam(const QString &name) : name_(name) {}
    const QString &Name() const { return name_; }
    bool IsAssigned() const { return assigned_; }
    const QVariant &Value() const { return value_; }
    void SetValue(const QVariant &value)
    {
        value_ = value;
        assigned_ = true;
    }
    void Clear() { SetValue(QVariant()); }
    bool IsNull() const;
    QString AsString() const { return value_.toString(); }
    void SetAsString(const QString &v) { SetValue(v); }
    int AsInteger() const { return value_.toInt(); }
    void SetAsInteger(int v) { SetValue(v); }
    double AsFloat() const { return value_.toDouble(); }
    void SetAsFloat(double v) { SetValue(v); }
    bool AsBoolean() const { return value_.toBool(); }
    void SetAsBoolean(bool v) { SetValue(v); }

private:
    QString name_;
    QVariant value_;
    bool assigned_ = false;
};

class TADParams
{
public:
    int Count() const { return int(items_.size()); }
    TADParam *Items(int index) const { return items_[size_t(index)].get(); }
    TADParam *FindParam(const QString &name) const;
    TADParam *ParamByName(const QString &name) const; // raises when missing
    // Takes the names of a new text; values of names that stay are kept.
    void Rebuild(const QStringList &names);

private:
    std::vector<std::unique_ptr<TADParam>> items_;
};
