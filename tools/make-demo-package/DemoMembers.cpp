/*
 * Builds deterministic member records and contacts from a member index. MakeMember sets the fields
 * that follow from the index alone, then copies one of three written-out members or generates the
 * rest. Generation draws from place, brand, trade and form tables with an Rng keyed by the index.
 * MakeContacts works from a finished record and reuses its web domain and fax number, so it must
 * run after MakeMember. CreditCodeDigest hashes the credit code for storage.
 */
#include "make-demo-package/DemoMembers.h"

#include "make-demo-package/CreditCode.h"
#include "make-demo-package/DemoCatalogue.h"
#include "make-demo-package/Rng.h"

#include <QCryptographicHash>

#include <array>

namespace demo {
namespace {

// Purpose numbers that seed separate Rng objects for identity fields and for contacts.
enum Purpose : std::uint64_t { kIdentity = 1, kContacts = 2 };

struct Place
{
    const char16_t *province;
    const char16_t *city; // empty for the municipalities
    const char16_t *district;
    const char16_t *division;
    const char16_t *postCode;
    const char16_t *areaCode;
    const char16_t *street;
};

// Each place's division feeds the credit code, its post code goes into the record, and its area
// code builds the phone and fax numbers.
constexpr std::array<Place, 15> kPlaces{{
    {u"江苏省", u"无锡市", u"新吴区", u"320214", u"214028", u"0510", u"长江路"},
    {u"上海市", u"", u"嘉定区", u"310114", u"201800", u"021", u"曹安公路"},
    {u"山东省", u"济南市", u"历城区", u"370112", u"250100", u"0531", u"工业北路"},
    {u"广东省", u"深圳市", u"宝安区", u"440306", u"518101", u"0755", u"福海街道桥头社区福园一路"},
    {u"浙江省", u"台州市", u"温岭市", u"331081", u"317500", u"0576", u"东部新区金塘北路"},
    {u"天津市", u"", u"滨海新区", u"120116", u"300450", u"022", u"第九大街"},
    {u"湖北省", u"武汉市", u"东西湖区", u"420112", u"430040", u"027", u"金银湖路"},
    {u"辽宁省", u"沈阳市", u"铁西区", u"210106", u"110021", u"024", u"北二中路"},
    {u"河北省", u"唐山市", u"丰润区", u"130208", u"064000", u"0315", u"曹雪芹西道"},
    {u"四川省", u"成都市", u"新都区", u"510114", u"610500", u"028", u"工业大道东段"},
    {u"广东省", u"佛山市", u"顺德区", u"440606", u"528300", u"0757", u"大良街道五沙工业区"},
    {u"江苏省", u"常州市", u"武进区", u"320412", u"213161", u"0519", u"常武中路"},
    {u"山东省", u"青岛市", u"黄岛区", u"370211", u"266555", u"0532", u"江山南路"},
    {u"陕西省", u"西安市", u"未央区", u"610112", u"710016", u"029", u"凤城八路"},
    {u"安徽省", u"合肥市", u"蜀山区", u"340104", u"230088", u"0551", u"望江西路"},
}};

struct Syllable
{
    const char16_t *han;
    const char16_t *pinyin;
};

// Each syllable gives both the Chinese brand character and the matching part of the web address.
constexpr std::array<Syllable, 24> kBrand{{
    {u"华", u"hua"},  {u"瑞", u"rui"},  {u"凌", u"ling"}, {u"鼎", u"ding"}, {u"恒", u"heng"},  {u"泰", u"tai"},
    {u"宏", u"hong"}, {u"凯", u"kai"},  {u"达", u"da"},   {u"精", u"jing"}, {u"锐", u"rui"},   {u"科", u"ke"},
    {u"信", u"xin"},  {u"联", u"lian"}, {u"欣", u"xin"},  {u"永", u"yong"}, {u"立", u"li"},    {u"金", u"jin"},
    {u"通", u"tong"}, {u"明", u"ming"}, {u"源", u"yuan"}, {u"捷", u"jie"},  {u"盛", u"sheng"}, {u"博", u"bo"},
}};

constexpr std::array<const char16_t *, 7> kTrades{u"焊接设备", u"电焊机",     u"焊割科技", u"机电设备",
                                                  u"焊接技术", u"自动化设备", u"电气"};
constexpr std::array<const char16_t *, 3> kForms{u"有限公司", u"股份有限公司", u"制造有限公司"};

constexpr std::array<const char16_t *, 3> kScopes{
    u"电焊机、切割设备及焊接辅机的研发、制造、销售和维修；焊接技术咨询服务；货物及技术进出口。",
    u"焊接设备、焊接材料、机电设备的生产与销售；焊接工艺技术开发、技术转让；自营和代理各类商品及技术的进出口"
    u"业务。",
    u"电焊机、焊接机器人及自动化焊接成套设备的设计、制造、安装和技术服务；机械零部件加工。",
};

constexpr std::array<Syllable, 20> kSurnames{{
    {u"王", u"wang"}, {u"李", u"li"},   {u"张", u"zhang"}, {u"刘", u"liu"},  {u"陈", u"chen"},
    {u"杨", u"yang"}, {u"赵", u"zhao"}, {u"黄", u"huang"}, {u"周", u"zhou"}, {u"吴", u"wu"},
    {u"徐", u"xu"},   {u"孙", u"sun"},  {u"马", u"ma"},    {u"朱", u"zhu"},  {u"胡", u"hu"},
    {u"郭", u"guo"},  {u"何", u"he"},   {u"林", u"lin"},   {u"高", u"gao"},  {u"罗", u"luo"},
}};

constexpr std::array<Syllable, 16> kGivenNames{{
    {u"建国", u"jg"},
    {u"志强", u"zq"},
    {u"丽华", u"lh"},
    {u"海涛", u"ht"},
    {u"晓燕", u"xy"},
    {u"国庆", u"gq"},
    {u"文斌", u"wb"},
    {u"静", u"jing"},
    {u"伟", u"wei"},
    {u"秀英", u"xy"},
    {u"明辉", u"mh"},
    {u"婷婷", u"tt"},
    {u"振华", u"zh"},
    {u"春梅", u"cm"},
    {u"磊", u"lei"},
    {u"洁", u"jie"},
}};

QString Digits(Rng &rng, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'0' + int(rng.between(0, 9)));
    return text;
}

// An organisation code body: eight digits for older companies, "MA" and six characters of
// the credit-code set for those registered since the codes were unified.
QString OrganizationBody(Rng &rng)
{
    // Both forms are 8 characters of digits and upper-case letters, as OrganizationCheckChar
    // requires. Any value from 10000000 to 79999999 prints as exactly 8 digits.
    if (rng.chance(40))
        return QString::number(rng.between(10000000, 79999999));
    QString body = QStringLiteral("MA");
    const QStringView charset(kCreditCodeCharset);
    for (int i = 0; i < 6; ++i)
        body += charset[rng.between(0, charset.size() - 1)];
    return body;
}

// Example: area code "021" yields "021-", then one digit from 2 to 8, then 7 more digits.
QString LandLine(Rng &rng, const QString &areaCode)
{
    // Three-digit area codes have eight-digit numbers, four-digit ones mostly seven or eight.
    return areaCode + u'-' + QString::number(rng.between(2, 8))
           + Digits(rng, areaCode.size() == 3 ? 7 : 6 + int(rng.between(0, 1)));
}

QString Mobile(Rng &rng)
{
    static constexpr std::array<int, 8> prefixes{133, 135, 136, 138, 139, 150, 158, 186};
    // A three-digit prefix and 8 digits make an 11-digit number.
    return QString::number(rng.pick(prefixes)) + Digits(rng, 8);
}

// The first three members, written out so that tests and screenshots can name them.
struct FixedMember
{
    const char16_t *custName;
    const char16_t *division;
    const char16_t *organization;
    const char16_t *address;
    const char16_t *postCode;
    const char16_t *phoneNumber;
    const char16_t *faxNumber; // empty: no fax
    const char16_t *webAddress;
    const char16_t *district;
};

constexpr std::array<FixedMember, 3> kFixedMembers{{
    {u"江苏东焊电气股份有限公司", u"320506", u"73782314", u"江苏省苏州市吴中区木渎镇金枫南路1288号", u"215101",
     u"0512-66512388", u"0512-66512389", u"www.donghan-weld.com.cn", u"苏州市吴中区"},
    {u"杭州凯达焊割设备有限公司", u"330110", u"MA27X8KD", u"浙江省杭州市余杭区仓前街道文一西路998号", u"311121",
     u"0571-88736215", u"0571-88736216", u"www.kaida-welding.com", u"杭州市余杭区"},
    {u"成都蜀焊机电科技有限公司", u"510116", u"MA61U4WB", u"四川省成都市双流区西航港街道腾飞三路366号", u"610207",
     u"028-85871460", u"", u"www.shuhan-jd.cn", u"成都市双流区"},
}};

void FillFixedMember(MemberRecord &m)
{
    // m.index lies in 0..2 here, because MakeMember calls this only for the first three indices.
    // kScopes also has exactly three entries.
    const FixedMember &f = kFixedMembers[size_t(m.index)];
    m.custName = Str(f.custName);
    m.creditCode = MakeCreditCode(f.division, f.organization);
    m.address = Str(f.address);
    m.postCode = Str(f.postCode);
    m.phoneNumber = Str(f.phoneNumber);
    m.faxNumber = Str(f.faxNumber);
    m.webAddress = Str(f.webAddress);
    m.businessScope = Str(kScopes[size_t(m.index)]);
    m.district = Str(f.district);
}

void FillGeneratedMember(MemberRecord &m)
{
    // All identity fields draw from this one rng in this order, so reordering the steps below
    // changes every generated member.
    Rng rng(std::uint64_t(m.index), kIdentity);
    const Place &place = rng.pick(kPlaces);
    // Two brand syllables chosen so that the first 552 generated members differ in them.
    const int k = m.index - 3;
    const Syllable &first = kBrand[size_t(k % 24)];
    // The second index is offset from the first by 1 to 23, never 0, so the two syllables always
    // differ. Example: k of 25 gives first index 1 and offset 2, so the second index is 3.
    const Syllable &second = kBrand[size_t((k % 24 + 1 + (k / 24) % 23) % 24)];
    // Municipalities have an empty city, so the province name stands in, and left(2) takes its
    // first two characters.
    const QString city = Str(place.city).isEmpty() ? Str(place.province) : Str(place.city);
    m.custName = city.left(2) + Str(first.han) + Str(second.han) + Str(rng.pick(kTrades)) + Str(rng.pick(kForms));
    m.creditCode = MakeCreditCode(QStringView(place.division), OrganizationBody(rng));
    m.address = Str(place.province) + Str(place.city) + Str(place.district) + Str(place.street)
                + QString::number(rng.between(1, 2999)) + QStringLiteral("号");
    m.postCode = Str(place.postCode);
    m.phoneNumber = LandLine(rng, Str(place.areaCode));
    // Without a fax the field stays empty, and the package writes it as NULL.
    if (rng.chance(70))
        m.faxNumber = LandLine(rng, Str(place.areaCode));
    m.webAddress = QStringLiteral("www.") + Str(first.pinyin) + Str(second.pinyin)
                   + (rng.chance(50) ? QStringLiteral("weld.com") : QStringLiteral("-hj.com.cn"));
    m.businessScope = Str(rng.pick(kScopes));
    m.district = (Str(place.city).isEmpty() ? Str(place.province) : Str(place.city)) + Str(place.district);
}

} // namespace

MemberRecord MakeMember(int index)
{
    MemberRecord m;
    m.index = index;
    // index % 3 follows the enum order: 0 is Complete, 1 InProgress, 2 NewMember; so index 4 is
    // InProgress.
    m.profile = static_cast<ReportProfile>(index % 3);
    // Index 0 gives "0001": one-based and padded to four digits with zeros.
    m.custCode = QStringLiteral("%1").arg(index + 1, 4, 10, QLatin1Char('0'));
    // Only member 1 stores its digest in lower case.
    m.lowerCaseDigest = index == 1;
    // Indices 0 to 2 use the written-out members; every other index is generated.
    if (index < int(kFixedMembers.size()))
        FillFixedMember(m);
    else
        FillGeneratedMember(m);
    return m;
}

std::vector<ContactRecord> MakeContacts(const MemberRecord &member)
{
    Rng rng(std::uint64_t(member.index), kContacts);
    // The head of the company, the person who fills in the report, and sometimes a third.
    std::vector<int> duties{rng.chance(50) ? 1 : 2, 5};
    if (rng.chance(60))
        duties.push_back(rng.chance(50) ? 4 : 6);
    const QString domain = member.webAddress.mid(4);

    std::vector<ContactRecord> contacts;
    for (int duty : duties) {
        const Syllable &surname = rng.pick(kSurnames);
        const Syllable &given = rng.pick(kGivenNames);
        ContactRecord c;
        // Link codes count from 1, in the order of the duties.
        c.linkCode = int(contacts.size()) + 1;
        c.linkName = Str(surname.han) + Str(given.han);
        c.dutyCode = duty;
        c.phoneNumber = Mobile(rng);
        // A contact gets a fax only when the member has one.
        if (!member.faxNumber.isEmpty() && rng.chance(60))
            c.faxNumber = member.faxNumber;
        c.email = Str(surname.pinyin) + Str(given.pinyin) + u'@' + domain;
        if (rng.chance(70))
            c.qqNumber = QString::number(rng.between(100000000, 2999999999));
        contacts.push_back(c);
    }
    return contacts;
}

QString CreditCodeDigest(const QString &creditCode, bool lowerCase)
{
    // The Latin-1 conversion gives the code's ASCII bytes, and toHex gives 32 hex digits;
    // lowerCase then sets the case.
    const QByteArray hex = QCryptographicHash::hash(creditCode.toLatin1(), QCryptographicHash::Md5).toHex();
    const QString text = QString::fromLatin1(hex);
    return lowerCase ? text.toLower() : text.toUpper();
}

} // namespace demo
