#include "platform/ui/TDBNumberEditEh.h"

#include "platform/data/DataErrors.h"
#include "platform/data/Decimal.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/TField.h"

#include <QRegularExpressionValidator>

#include <algorithm>

namespace {

// A Chinese input method in full-width mode types "１２３．５" and "－": the same figure to the member.
QString HalfWidthFigure(QString text)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'０' && u <= u'９') || u == u'．' || u == u'－' || u == u'＋' || u == u'，')
            c = QChar(char16_t(u - 0xFEE0));
    }
    return text;
}

// Takes full-width digits, point, signs and separators as the ASCII ones, typed, pasted or
// committed by an input method alike (all pass through here before the text changes).
class FigureValidator : public QRegularExpressionValidator
{
public:
    using QRegularExpressionValidator::QRegularExpressionValidator;
    State validate(QString &input, int &pos) const override
    {
        input = HalfWidthFigure(input);
        return QRegularExpressionValidator::validate(input, pos);
    }
};

} // namespace

TDBNumberEditEh::TDBNumberEditEh(QWidget *parent) : TCustomDBEditEh(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    numbers_ = new FigureValidator(this);
    setValidator(numbers_);
    SyncValidator();
}

void TDBNumberEditEh::SyncValidator()
{
    // Without decimals there is no point to type: what the edit takes is what it shows and posts.
    numbers_->setRegularExpression(QRegularExpression(decimals_ > 0 ? QStringLiteral("^[-+]?[0-9,]*\\.?[0-9]*$")
                                                                    : QStringLiteral("^[-+]?[0-9,]*$")));
}

void TDBNumberEditEh::SetDecimalPlaces(int places)
{
    decimals_ = std::clamp(places, 0, 3);
    SyncValidator();
    DataChanged();
}

QVariant TDBNumberEditEh::Value() const
{
    QString t = HalfWidthFigure(text()).trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty())
        return {};
    const auto dec = data::Decimal::Parse(t);
    if (!dec) {
        // The edit takes only digits, signs, separators and a point: with a digit in it the figure is
        // too large for the package.
        if (std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isDigit(); }))
            data::ThrowOutOfRange(text());
        throw EDatabaseError(QStringLiteral("“%1”不是有效的数值。请输入数字。").arg(text()));
    }
    if (!dec->ReadsBackFromDouble())
        data::ThrowTooManyDigits(text());
    return data::DecimalVariant(*dec);
}

QString TDBNumberEditEh::FieldText(bool forEditing) const
{
    TField *f = Field();
    if (!f || !Link().HasRecord() || f->IsNull())
        return {};
    const QVariant v = f->Value();
    if (forEditing)
        return f->AsString();
    QString mask = DisplayFormat;
    if (mask.isEmpty())
        mask =
            decimals_ > 0 ? QStringLiteral("#,##0.") + QString(decimals_, QLatin1Char('0')) : QStringLiteral("#,##0");
    if (const auto dec = data::DecimalFromVariant(v))
        return data::FormatNumber(mask, *dec);
    return data::FormatNumber(mask, v.toDouble());
}

void TDBNumberEditEh::WriteField(TField *field)
{
    // In the field's own type: empty is Null, a number is a number, never the shown text.
    field->SetValue(Value());
}
