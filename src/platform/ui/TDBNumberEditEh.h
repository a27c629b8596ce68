#pragma once
// A data-aware number edit: shows its field with a number of decimals (or a display format), takes
// the characters figures are written with, and writes an empty text as Null. Without decimals it holds
// a whole number; with any it takes up to the package's three places (TypedFigure.h).
#include "platform/ui/TDBEditEh.h"

#include <QVariant>

class TDBNumberEditEh : public TCustomDBEditEh
{
    Q_OBJECT
public:
    explicit TDBNumberEditEh(QWidget *parent = nullptr);

    int DecimalPlaces() const { return decimals_; }
    void SetDecimalPlaces(int places);
    QString DisplayFormat;

    // The number the edit holds, exactly as typed: Null when empty; a text that is no figure of the
    // edit's kind raises with a message naming the rule.
    QVariant Value() const;

protected:
    QString FieldText(bool forEditing) const override;
    void WriteField(TField *field) override;

private:
    int decimals_ = 2;
};
