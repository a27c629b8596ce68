// Unified social credit codes of the demo members: 18 characters laid out as the national
// standard has them (registering authority, entity type, 6-digit administrative division,
// 9-character organisation code with its own check character, overall check character).
#pragma once

#include <QString>
#include <QStringView>

namespace demo {

// The characters a unified social credit code may hold (no I, O, S, V, Z).
inline constexpr char16_t kCreditCodeCharset[] = u"0123456789ABCDEFGHJKLMNPQRTUWXY";

// Check character of an 8-character organisation code body; '\0' when a character is invalid.
QChar OrganizationCheckChar(QStringView body8);

// Check character of the first 17 characters of a credit code; '\0' when one is invalid.
QChar CreditCodeCheckChar(QStringView first17);

// A company's code: "91" (market regulator, enterprise), the division, the organisation body
// with its check character, and the overall check character.
QString MakeCreditCode(QStringView division6, QStringView organizationBody8);

// Both check characters and the character set are right.
bool IsValidCreditCode(QStringView code);

} // namespace demo
