#pragma once
// The figure a member typed or pasted into a number edit, read exactly as it stands or refused with a
// message that names the rule it breaks. Nothing is dropped or rounded on the way: a point in a
// whole-number field, a fourth decimal or a misplaced group separator would each give another
// figure than the one the member sees, so each is refused instead.

#include <QString>
#include <QVariant>

namespace ui {

// Full-width digits, point, signs, separators and blanks (as a Chinese input method in full-width
// mode types them) and the minus sign of documents as their ASCII forms.
QString HalfWidthFigure(QString text);

// Null for an empty text, else the figure as a decimal variant (data::DecimalVariant). `wholeNumber`
// refuses any fraction; otherwise at most three decimals, the package's places. A comma or blank is
// taken only as a thousands separator before the point. Raises EDatabaseError with the message, the
// field's `label` in front when one is given.
QVariant ReadTypedFigure(const QString &typed, bool wholeNumber, const QString &label = {});

} // namespace ui
