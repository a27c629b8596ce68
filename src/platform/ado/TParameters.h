#pragma once
// Parameters of a command by name, with a field type, a direction, a size and a value, as the system's
// stored-procedure wrappers declare them.

#include "platform/ado/Session.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

enum TParameterDirection { pdUnknown, pdInput, pdOutput, pdInputOutput, pdReturnValue };

// The wrappers' "string" type: a wide text here.
inline constexpr TFieldType ftString = ftWideString;

class TParameter
{
public:
    TParameter(const QString &name, TFieldType type, TParameterDirection direction, int size, const QVariant &value)
        : Name(name), DataType(type), Direction(direction), Size(size), Value(value)
    {
    }
    QString Name;
    TFieldType DataType;
    TParameterDirection Direction;
    int Size;
    QVariant Value;
};

class TParameters
{
public:
    void Clear() { items_.clear(); }
    int Count() const { return int(items_.size()); }
    TParameter *Items(int index) const { return items_[size_t(index)].get(); }
    TParameter *CreateParameter(const QString &name, TFieldType type, TParameterDirection direction, int size,
                                const QVariant &value);
    TParameter *FindParam(const QString &name) const;   // ignoring case; null when missing
    TParameter *ParamByName(const QString &name) const; // raises EDatabaseError when missing

    std::vector<ado::ProcParam> ToProcParams() const;
    // Takes the output values back, in order.
    void TakeOutputs(const std::vector<ado::ProcParam> &params);

private:
    std::vector<std::unique_ptr<TParameter>> items_;
};
