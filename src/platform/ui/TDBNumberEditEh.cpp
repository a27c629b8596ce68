#include "platform/ui/TDBNumberEditEh.h"

#include "platform/data/Decimal.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/TField.h"
#include "platform/ui/TypedFigure.h"

#include <QRegularExpressionValidator>

#include <algorithm>

namespace {

// Takes full-width digits, point, signs and separators as the ASCII ones, typed, pasted or
// committed by an input method alike (all pass through here before the text changes).
class FigureValidator : public QRegularExpressionValidator
{
public:
    using QRegularExpressionValidator::QRegularExpressionValidator;
    State validate(QString &input, int &pos) const override
    {
        input = ui::HalfWidthFigure(input);
        return QRegularExpressionValidator::validate(input, pos);
    }
};

} // namespace

TDBNumberEditEh::TDBNumberEditEh(QWidget *parent) : TCustomDBEditEh(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Every character a figure is written with goes in where it is typed, so that what the edit shows
    // is what the member typed; a point in a whole number, a fourth decimal or a misplaced separator
    // is refused with its rule when the figure is read (Value), never silently left out.
    setValidator(new FigureValidator(QRegularExpression(QStringLiteral("^[-+0-9,. ]*$")), this));
}

void TDBNumberEditEh::SetDecimalPlaces(int places)
{
    decimals_ = std::clamp(places, 0, 3);
    DataChanged();
}

QVariant TDBNumberEditEh::Value() const
{
    TField *f = Field();
    return ui::ReadTypedFigure(text(), decimals_ == 0, f ? f->DisplayLabel() : QString());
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
    if (v.metaType().id() == QMetaType::QString)
        return v.toString(); // a stored text that is no number shows as it stands, never as 0
    return data::FormatNumber(mask, v.toDouble());
}

void TDBNumberEditEh::WriteField(TField *field)
{
    // In the field's own type: empty is Null, a number is a number, never the shown text.
    field->SetValue(Value());
}
