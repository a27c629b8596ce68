#pragma once
// A data-aware number edit: shows its field with a number of decimals (or a display
// format), takes digits, sign and point (no point without decimals), and writes an empty text as Null.
#include "platform/ui/TDBEditEh.h"

#include <QVariant>

class QRegularExpressionValidator;

class TDBNumberEditEh : public TCustomDBEditEh
{
    Q_OBJECT
public:
    explicit TDBNumberEditEh(QWidget *parent = nullptr);

    int DecimalPlaces() const { return decimals_; }
    void SetDecimalPlaces(int places);
    QString DisplayFormat;

    // The number the edit holds: Null when empty; invalid text raises with a message.
    QVariant Value() const;

protected:
    QString FieldText(bool forEditing) const override;
    void WriteField(TField *field) override;

private:
    void SyncValidator();

    QRegularExpressionValidator *numbers_ = nullptr;
    int decimals_ = 2;
};
