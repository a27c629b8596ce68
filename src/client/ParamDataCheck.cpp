/*
 * Runs the parameter data check over a ParamCheckSource and turns the result into one
 * ParamCheckOutcome. RunParamDataCheck first asks for the first parameter without a value. Then
 * RunRules tries each rule in a fixed order (E1 to E4, the two positive checks, then the sum rules
 * R1 to R3) and stops at the first that fails. Each rule fetches its parameters through StepParams
 * and is skipped when any of them has no data row, and values are compared by their three-decimal
 * keys rather than as raw floating point. A value with no key, or any exception from the source,
 * ends the check with an error outcome instead of a verdict.
 */
#include "client/ParamDataCheck.h"

#include "client/DecimalText.h"
#include "platform/data/DataErrors.h"

#include <QStringList>

#include <exception>
#include <initializer_list>
#include <map>

namespace {

using Notice = ParamCheckOutcome::Notice;
using decimaltext::FormatFixed;

// A value that has no three-decimal key cannot be compared; the check then gives no verdict.
struct KeyOutOfRange : std::exception
{
    explicit KeyOutOfRange(long double v) : value(v) {}
    const char *what() const noexcept override { return "decimal key out of range"; }
    long double value;
};

// Sums are formed in extended precision, then handed to the key as a double.
qint64 Key(long double value)
{
    // DecimalKey returns no value when the number has no key; the throw then unwinds out of
    // RunRules to the handler in RunParamDataCheck.
    const auto key = decimaltext::DecimalKey(double(value));
    if (!key)
        throw KeyOutOfRange(value);
    return *key;
}

// F0 prints whole numbers and is used for the E1 and E2 figures; F3 prints three decimals for the
// other steps.
QString F0(long double v)
{
    return FormatFixed(v, 0);
}
QString F3(long double v)
{
    return FormatFixed(v, 3);
}

// The parameters one step names, fetched in the order given; empty when one has no data row.
class StepParams
{
public:
    StepParams(ParamCheckSource &source, std::initializer_list<int> codes)
    {
        // Stops at the first code with no data row, so later codes are never fetched and the whole
        // step is skipped.
        for (int code : codes) {
            auto param = source.ParamValue(code);
            if (!param) {
                complete_ = false;
                return;
            }
            params_.emplace(code, *param);
        }
    }
    bool complete() const { return complete_; }
    // at() throws for a code the step did not list; the rules call P and N only after complete()
    // is true.
    long double P(int code) const { return params_.at(code).value; }
    const QString &N(int code) const { return params_.at(code).name; }

private:
    std::map<int, ParamCheckSource::Param> params_;
    bool complete_ = true;
};

ParamCheckOutcome Report(ParamCheckStep step, const QStringList &lines, const QString &locateName)
{
    // The heading is followed by two empty entries, so joining with line breaks leaves two blank
    // lines before the step's own lines.
    QStringList text{QStringLiteral("等式不成立："), QString(), QString()};
    text += lines;
    return {step, Notice::Report, text.join(u'\n'), locateName};
}

ParamCheckOutcome NotPositive(ParamCheckStep step, const QString &name)
{
    return {step, Notice::Info, QStringLiteral("参数[%1]不允许小于等于0！").arg(name), name};
}

// The steps after the missing values; nothing when they all pass.
std::optional<ParamCheckOutcome> RunRules(ParamCheckSource &source)
{
    using S = ParamCheckStep;
    if (StepParams p(source, {13, 14, 15, 16}); p.complete()) {
        // Example: 13 = 10, 14 = 3, 15 = 3 and 16 = 4 give a sum of 10; the keys are equal and the
        // step passes.
        const long double sum = p.P(14) + p.P(15) + p.P(16);
        if (Key(p.P(13)) != Key(sum))
            return Report(S::E1,
                          {QStringLiteral("[%1] = [%2] + [%3] + [%4]").arg(p.N(13), p.N(14), p.N(15), p.N(16)),
                           QString(),
                           QStringLiteral("[%1] = [%2] + [%3] + [%4] = [%5]")
                               .arg(F0(p.P(13)), F0(p.P(14)), F0(p.P(15)), F0(p.P(16)), F0(sum))},
                          p.N(13));
    }
    if (StepParams p(source, {14, 15, 17, 18, 19}); p.complete()) {
        const long double left = p.P(14) + p.P(15);
        const long double right = p.P(17) + p.P(18) + p.P(19);
        if (Key(left) != Key(right))
            return Report(
                S::E2,
                {QStringLiteral("[%1] + [%2] = [%3] + [%4] + [%5]").arg(p.N(14), p.N(15), p.N(17), p.N(18), p.N(19)),
                 QString(),
                 QStringLiteral("[%1] + [%2] = [%3] + [%4] + [%5]")
                     .arg(F0(p.P(14)), F0(p.P(15)), F0(p.P(17)), F0(p.P(18)), F0(p.P(19))),
                 QString(), QStringLiteral("[%1] = [%2]").arg(F0(left), F0(right))},
                p.N(14));
    }
    if (StepParams p(source, {28, 25, 27}); p.complete()) {
        const long double difference = p.P(25) - p.P(27);
        if (Key(p.P(28)) != Key(difference))
            return Report(S::E3,
                          {QStringLiteral("[%1] = [%2] - [%3]。").arg(p.N(28), p.N(25), p.N(27)), QString(),
                           QStringLiteral("[%1] = [%2] - [%3] = [%4]")
                               .arg(F3(p.P(28)), F3(p.P(25)), F3(p.P(27)), F3(difference))},
                          p.N(28));
    }
    // !(x > 0) fails a value of zero or below; a missing row skips the step rather than failing
    // it.
    if (StepParams p(source, {39}); p.complete() && !(p.P(39) > 0))
        return NotPositive(S::P39, p.N(39));
    if (StepParams p(source, {58}); p.complete() && !(p.P(58) > 0))
        return NotPositive(S::P58, p.N(58));
    if (StepParams p(source, {5, 2, 6, 26}); p.complete()) {
        const long double balance = p.P(2) - p.P(6) + p.P(26);
        if (Key(p.P(5)) != Key(balance)) {
            QStringList lines{QStringLiteral("[%1] = [%2] - [%3] + [%4]。").arg(p.N(5), p.N(2), p.N(6), p.N(26)),
                              QString(),
                              QStringLiteral("[%1] = [%2] - [%3] + [%4] = [%5]。")
                                  .arg(F3(p.P(5)), F3(p.P(2)), F3(p.P(6)), F3(p.P(26)), F3(balance))};
            // Example: with parameter 2 at 1000 the share is 600; a parameter 5 of 650 adds the
            // 60% line to the report, while one of 500 does not.
            const long double share = 0.6L * p.P(2);
            if (Key(p.P(5)) > Key(share)) {
                lines << QString() << QString()
                      << QStringLiteral("[%1(%2)] <= [%3(%4)的60%(%5)]。")
                             .arg(p.N(5), F3(p.P(5)), p.N(2), F3(p.P(2)), F3(share));
            }
            return Report(S::E4, lines, p.N(5));
        }
    }
    // A parameter against a product sum: at least equal (R1), or strictly above (R2, R3).
    struct SumRule
    {
        ParamCheckStep step;
        int code;
        double (ParamCheckSource::*sum)();
        const char16_t *sumName;
        bool strict;
    };
    const SumRule sumRules[] = {
        {S::R1, 4, &ParamCheckSource::SumExportValue, u"出口价值.合计", false},
        {S::R2, 2, &ParamCheckSource::SumProductionValue, u"本年度电焊机产品生产总额", true},
        {S::R3, 3, &ParamCheckSource::SumSalesValue, u"本年度电焊机销售总额", true},
    };
    for (const SumRule &rule : sumRules) {
        StepParams p(source, {rule.code});
        if (!p.complete())
            continue;
        // Calls the rule's sum through the member pointer on the same source, so each rule reads
        // its own product figure.
        const long double sum = (source.*rule.sum)();
        const qint64 key = Key(p.P(rule.code));
        const qint64 sumKey = Key(sum);
        // Example: parameter 4 at 100 against an export sum of 100 passes R1, which needs at least
        // equal. Parameter 2 at 100 against a production sum of 100 fails R2, which needs strictly
        // above.
        if (rule.strict ? key > sumKey : key >= sumKey)
            continue;
        const QString format =
            rule.strict ? QStringLiteral("[%1(%2)] > [%3(%4)]。") : QStringLiteral("[%1(%2)] ≥ [%3(%4)]。");
        return Report(rule.step,
                      {format.arg(p.N(rule.code), F3(p.P(rule.code)), QString::fromUtf16(rule.sumName), F3(sum))},
                      p.N(rule.code));
    }
    return std::nullopt;
}

} // namespace

ParamCheckOutcome RunParamDataCheck(ParamCheckSource &source, const std::function<QString(int)> &locateCode)
{
    try {
        if (const auto empty = source.FirstEmptyValue()) {
            // An empty locateCode leaves the parameter name in the message blank.
            const QString name = locateCode ? locateCode(*empty) : QString();
            return {ParamCheckStep::MissingValue, Notice::Info, QStringLiteral("请填写参数[%1]的值！").arg(name), {}};
        }
        if (auto failed = RunRules(source))
            return *failed;
        return {ParamCheckStep::Passed, Notice::Info, QStringLiteral("检查数据通过！"), {}};
    } catch (const KeyOutOfRange &error) {
        // KeyOutOfRange derives from std::exception, so its handler has to come before the general
        // one for the range message to be given.
        return {ParamCheckStep::Failed,
                Notice::Error,
                QStringLiteral("数值[%1]超出数据检查的范围，无法检查！").arg(F3(error.value)),
                {}};
    } catch (const std::exception &error) {
        // A check that could not read the package has no verdict: say so rather than pass.
        return {ParamCheckStep::Failed,
                Notice::Error,
                QStringLiteral("数据检查无法完成：%1").arg(data::ErrorMessage(error)),
                {}};
    }
}
