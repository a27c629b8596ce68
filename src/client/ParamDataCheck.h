// The data check of the economic parameters: fixed equations between parameters, and between
// parameters and the product sums, compared at three decimals (decimaltext::DecimalKey).
//
// The rules are run here, away from the form, so that they can be tried on any package; the form
// shows the outcome (a message box or a report in the error window) and moves its grid to the
// parameter concerned.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class TADConnection;

// The steps of the check, numbered as they run; a failing step ends the check.
enum class ParamCheckStep {
    Precondition = 1, // the form's table cannot be checked now (no message)
    MissingValue = 2, // a data row without this year's value
    E1 = 4,           // P13 = P14 + P15 + P16
    E2 = 5,           // P14 + P15 = P17 + P18 + P19
    E3 = 6,           // P28 = P25 - P27
    P39 = 7,          // P39 > 0
    P58 = 8,          // P58 > 0
    E4 = 9,           // P5 = P2 - P6 + P26
    R1 = 10,          // P4 >= export sum
    R2 = 11,          // P2 > production sum
    R3 = 12,          // P3 > sales sum
    Passed = 13,
    Failed = 0, // a query failed or a value cannot be compared: no verdict
};

struct ParamCheckOutcome
{
    enum class Notice {
        None,   // nothing to show
        Info,   // a message box with the information icon
        Report, // a multi-line report for the error window
        Error,  // a message box with the error icon
    };
    ParamCheckStep step = ParamCheckStep::Passed;
    Notice notice = Notice::None;
    QString text;
    // The parameter (by name) the grid is moved to after the notice; empty for none.
    QString locateName;

    bool passed() const { return step == ParamCheckStep::Passed; }
};

// What the check reads from the package. Every read throws (an EDatabaseError or another
// std::exception with a user message) when the package cannot answer.
class ParamCheckSource
{
public:
    struct Param
    {
        QString name;
        double value = 0;
    };
    virtual ~ParamCheckSource() = default;
    // The first data row, in the order the package returns them, whose this-year value is empty.
    virtual std::optional<int> FirstEmptyValue() = 0;
    // A parameter's name and this-year value; nothing when the package has no data row for it.
    virtual std::optional<Param> ParamValue(int paramCode) = 0;
    virtual double SumExportValue() = 0; // over all products
    virtual double SumProductionValue() = 0;
    virtual double SumSalesValue() = 0;
};

// The package's parameter data and product sums, read with the data-access layer.
class PackageParamCheckSource : public ParamCheckSource
{
public:
    explicit PackageParamCheckSource(TADConnection *connection) : connection_(connection) {}
    std::optional<int> FirstEmptyValue() override;
    std::optional<Param> ParamValue(int paramCode) override;
    double SumExportValue() override;
    double SumProductionValue() override;
    double SumSalesValue() override;

private:
    double Sum(const QString &statement);
    TADConnection *connection_;
};

// Runs the steps from the missing values on (the caller checks the precondition). locateCode moves
// the grid to the parameter with the given code and returns its name there (empty when it is not
// shown); it is called for a missing value, before its message.
ParamCheckOutcome RunParamDataCheck(ParamCheckSource &source, const std::function<QString(int)> &locateCode);
