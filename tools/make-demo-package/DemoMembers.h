// The demo members: company records, unified social credit codes and contact persons.
#pragma once

#include <QString>
#include <vector>

namespace demo {

// How far a member has got with this year's report; decides its parameter values.
enum class ReportProfile {
    Complete,   // every value filled in, the parameter check passes
    InProgress, // last year's values filled, this year's staff and finance values still empty
    NewMember,  // no last year's values at all; this year's values pass the check
};

struct MemberRecord
{
    int index = 0;
    ReportProfile profile = ReportProfile::Complete;
    QString creditCode;
    QString custCode;
    QString custName;
    QString address;
    QString postCode;
    QString phoneNumber;
    QString faxNumber;
    QString webAddress;
    QString businessScope;
    QString district;             // where the member builds, for its project texts
    bool lowerCaseDigest = false; // its OrganizationCode is stored in lower-case hex
};

struct ContactRecord
{
    int linkCode = 0;
    QString linkName;
    int dutyCode = 0;
    QString phoneNumber;
    QString faxNumber; // empty: NULL
    QString email;
    QString qqNumber; // empty: NULL
};

MemberRecord MakeMember(int index);
std::vector<ContactRecord> MakeContacts(const MemberRecord &member);

// 32 hex digits of the MD5 of the code's bytes (the codes are ASCII, so these are also its
// bytes in the Chinese ANSI code page).
QString CreditCodeDigest(const QString &creditCode, bool lowerCase);

} // namespace demo
