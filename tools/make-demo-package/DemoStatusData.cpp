/*
 * Builds a member's other-major-item rows: each entry adds one StatusRow per status code, and all
 * rows of one entry share its entry index. Texts and numbers come from the fixed pools below
 * through a generator seeded by the member's index and kStatus, so a member gets the same rows on
 * every run. The member's profile decides which entries it gets and which optional items stay
 * without a row. Entries only appends to the vector that MakeStatusRows returns.
 */
#include "make-demo-package/DemoStatusData.h"

#include "make-demo-package/DemoCatalogue.h"
#include "make-demo-package/Rng.h"

#include <array>

namespace demo {
namespace {

// Together with the member's index, this seeds this file's generator stream; another number would
// give a different stream.
enum Purpose : std::uint64_t { kStatus = 20 };

constexpr std::array<const char16_t *, 5> kProjects{
    u"年产5万台逆变焊机智能化生产线技术改造项目",
    u"焊接机器人工作站产业化基地建设项目",
    u"数字化焊接电源研发中心建设项目",
    u"激光焊接装备扩产项目",
    u"绿色工厂及屋顶光伏改造项目",
};
constexpr std::array<const char16_t *, 3> kParks{u"经济开发区", u"高新技术产业园", u"智能装备产业园"};
constexpr std::array<const char16_t *, 4> kDue{u"2025年6月", u"2025年12月", u"2026年6月", u"2026年12月"};
constexpr std::array<const char16_t *, 4> kProgress{
    u"已完成立项备案，正在进行土建施工",
    u"厂房主体已完工，设备安装调试中",
    u"一期已投产，二期设备采购中",
    u"已竣工投产，正在办理验收手续",
};

struct NewProduct
{
    const char16_t *name;
    const char16_t *modelText;
};
constexpr std::array<NewProduct, 3> kNewProducts{{
    {u"数字化双脉冲 MIG 焊机", u"额定输出电流500A，负载持续率60%，支持一元化调节和焊接专家数据库"},
    {u"大功率逆变埋弧焊机", u"额定输出电流1250A，适用于厚板多丝埋弧焊，节能30%以上"},
    {u"便携式锂电池手工焊机", u"内置锂电池组，满电可焊Φ3.2焊条40根，整机重量6.5kg"},
}};
constexpr std::array<const char16_t *, 3> kMarkets{u"越南、印度、俄罗斯", u"德国、波兰、意大利", u"美国、墨西哥、巴西"};

struct Honour
{
    const char16_t *name;
    const char16_t *issuer;
};
constexpr std::array<Honour, 4> kHonours{{
    {u"省级企业技术中心", u"省工业和信息化厅"},
    {u"专精特新“小巨人”企业", u"工业和信息化部"},
    {u"高新技术企业", u"省科学技术厅"},
    {u"全国焊接行业质量信得过产品", u"中国电器工业协会电焊机分会"},
}};

// Holds a reference to the caller's vector, so it must not outlive it; MakeStatusRows keeps both
// in one scope.
class Entries
{
public:
    explicit Entries(std::vector<StatusRow> &rows) : rows_(rows) {}
    void add(int code, int index, const QString &text) { rows_.push_back({code, index, text}); }

private:
    std::vector<StatusRow> &rows_;
};

// One investment entry under codes 101 to 105; code 102 is a multiple of 50 from 400 (8 × 50) to
// 6000 (120 × 50), and code 103 puts the member's district before a park name.
void Investment(Rng &rng, const MemberRecord &m, Entries &e, int index, bool answerEverything)
{
    e.add(101, index, Str(rng.pick(kProjects)));
    e.add(102, index, QString::number(rng.between(8, 120) * 50));
    e.add(103, index, m.district + Str(rng.pick(kParks)));
    if (answerEverything) // an unanswered item stays without a row
        e.add(104, index, Str(rng.pick(kDue)));
    e.add(105, index, Str(rng.pick(kProgress)));
}

// One new-product entry: 213 is 120 to 1200 in steps of 20, 221 is 500 to 8000 in hundreds, 232 is
// 100 to 2000 in tens; the 203 remark is added only on request.
void NewProductEntry(Rng &rng, Entries &e, int index, bool withRemark)
{
    const NewProduct &product = rng.pick(kNewProducts);
    e.add(211, index, Str(product.name));
    e.add(212, index, Str(product.modelText));
    e.add(213, index, QString::number(rng.between(6, 60) * 20));
    e.add(221, index, QString::number(rng.between(5, 80) * 100));
    e.add(222, index,
          rng.chance(50) ? QStringLiteral("已通过 CE 认证") : QStringLiteral("认证中，预计2025年第二季度取得"));
    e.add(231, index, Str(rng.pick(kMarkets)));
    e.add(232, index, QString::number(rng.between(10, 200) * 10));
    if (withRemark)
        e.add(203, index, QStringLiteral("与高校联合开发，已申请发明专利2项"));
}

void HonourEntry(Rng &rng, Entries &e, int index, bool reviewed)
{
    const Honour &honour = rng.pick(kHonours);
    e.add(301, index, Str(honour.name));
    e.add(302, index, Str(honour.issuer));
    // Month is not zero-padded, e.g. year 2021 and month 3 give "2021年3月".
    e.add(303, index, QStringLiteral("%1年%2月").arg(rng.between(2019, 2024)).arg(rng.between(1, 12)));
    if (reviewed) // the association's own remark, an item the member cannot edit
        e.add(304, index, QStringLiteral("已核实"));
}

} // namespace

std::vector<StatusRow> MakeStatusRows(const MemberRecord &member)
{
    // Every pick, between and chance call consumes this stream, so adding or reordering calls
    // below changes every later value for the member.
    Rng rng(std::uint64_t(member.index), kStatus);
    std::vector<StatusRow> rows;
    Entries e(rows);
    switch (member.profile) {
    // Complete gets two investments, where the second has no 104 row, plus a remarked new product
    // and two honours, where only the second is marked reviewed.
    case ReportProfile::Complete:
        Investment(rng, member, e, 1, true);
        Investment(rng, member, e, 2, false);
        NewProductEntry(rng, e, 1, true);
        HonourEntry(rng, e, 1, false);
        HonourEntry(rng, e, 2, true);
        break;
    case ReportProfile::InProgress:
        Investment(rng, member, e, 1, true);
        HonourEntry(rng, e, 1, false);
        // A fixed entry, not drawn from the generator, under codes 501 and 502.
        e.add(501, 1, QStringLiteral("环保验收"));
        e.add(502, 1, QStringLiteral("焊接烟尘集中净化系统已通过环保竣工验收"));
        break;
    case ReportProfile::NewMember:
        Investment(rng, member, e, 1, false);
        NewProductEntry(rng, e, 1, false);
        break;
    }
    return rows;
}

} // namespace demo
