/*
 * Computes and checks the two check characters of an 18-character credit code: the organisation
 * check over the 8-character body and the overall check over the first 17 characters.
 * MakeCreditCode appends them in that order, because the overall check also covers the
 * organisation check character.
 */
#include "make-demo-package/CreditCode.h"

#include <array>

namespace demo {
namespace {

// Value of a character in the organisation code: digits 0-9, letters A=10 ... Z=35.
int OrganizationValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'Z')
        return c.unicode() - u'A' + 10;
    return -1;
}

// Value of a character in the credit code: its place in the 31-character set.
int CreditValue(QChar c)
{
    const QStringView charset(kCreditCodeCharset);
    // indexOf gives -1 for any character outside the set, lower-case letters included, and every
    // caller treats that as invalid.
    return int(charset.indexOf(c));
}

} // namespace

QChar OrganizationCheckChar(QStringView body8)
{
    static constexpr std::array<int, 8> weights{3, 7, 9, 10, 5, 8, 4, 2};
    if (body8.size() != 8)
        return QChar();
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        const int v = OrganizationValue(body8[i]);
        if (v < 0)
            return QChar();
        sum += v * weights[size_t(i)];
    }
    // Example: body "12345678" sums to 201, and 201 % 11 is 3, so the check is 8. A remainder of 0
    // gives 11, written '0'; a remainder of 1 gives 10, written 'X'.
    const int check = 11 - sum % 11;
    if (check == 10)
        return u'X';
    return QChar(u'0' + (check == 11 ? 0 : check));
}

QChar CreditCodeCheckChar(QStringView first17)
{
    if (first17.size() != 17)
        return QChar();
    int sum = 0;
    int weight = 1; // 3^i mod 31
    for (int i = 0; i < 17; ++i) {
        const int v = CreditValue(first17[i]);
        if (v < 0)
            return QChar();
        sum += v * weight;
        weight = weight * 3 % 31;
    }
    // The outer % 31 maps a remainder of 0 to index 0, so check always stays within 0..30 of the
    // set.
    const int check = (31 - sum % 31) % 31;
    return QChar(kCreditCodeCharset[check]);
}

QString MakeCreditCode(QStringView division6, QStringView organizationBody8)
{
    QString code = QStringLiteral("91");
    code += division6;
    code += organizationBody8;
    code += OrganizationCheckChar(organizationBody8);
    code += CreditCodeCheckChar(code);
    return code;
}

bool IsValidCreditCode(QStringView code)
{
    if (code.size() != 18)
        return false;
    for (QChar c : code)
        if (CreditValue(c) < 0)
            return false;
    return OrganizationCheckChar(code.mid(8, 8)) == code[16] && CreditCodeCheckChar(code.left(17)) == code[17];
}

} // namespace demo
