/*
 * Generates one member's product rows, its export split and its economic parameters from Rng
 * streams keyed by the member index and a purpose number. MakeProducts runs first and totals
 * product values into Sums; MakeParams passes those totals to YearValues, so parameters 2 and 3
 * stay above the product totals and parameter 4 never falls below them. Counts are stored as units
 * times 1000 and values as units times the catalogue unit price. The member's ReportProfile
 * decides which figures stay empty.
 */
#include "make-demo-package/DemoFigures.h"

#include "make-demo-package/DemoCatalogue.h"
#include "make-demo-package/Rng.h"

#include <algorithm>
#include <map>

namespace demo {
namespace {

// The second seed part of each Rng, so products, exports and parameters each draw from their own
// generator object.
enum Purpose : std::uint64_t { kProducts = 10, kExports = 11, kParams = 12 };

constexpr qint64 kMilli = 1000;

// Totals over a member's products, in thousandths of ten thousand yuan; YearValues scales them
// into parameters 2, 3 and 4.
struct Sums
{
    qint64 production = 0;
    qint64 sales = 0;
    qint64 exports = 0;
};

// Inventory this year: what was left, plus what was made, less what was sold at home and
// abroad. A zero inventory is left empty, as the products form stores it.
Milli Remaining(Milli last, qint64 produced, qint64 sold, qint64 exported)
{
    // Example: empty last inventory, 10 units made, 6 sold and 4 exported: 0 + 10000 - 6000 - 4000
    // is 0, so the result is empty.
    const qint64 left = last.value_or(0) + produced - sold - exported;
    return left == 0 ? Milli() : Milli(left);
}

std::vector<int> ExportCountries()
{
    std::vector<int> codes;
    for (const StateDef &state : States())
        if (state.root != 0)
            codes.push_back(state.code);
    return codes;
}

void SplitExport(Rng &rng, int productCode, qint64 units, qint64 unitPriceMilli, std::vector<ExportRow> &out)
{
    static const std::vector<int> countries = ExportCountries();
    // Capping parts at units lets every part receive at least one unit.
    const qint64 parts = std::min<qint64>(units, rng.between(1, 8));
    const qint64 first = rng.between(0, qint64(countries.size()) - 1);
    qint64 left = units;
    for (qint64 i = 0; i < parts; ++i) {
        const qint64 remainingParts = parts - i - 1; // each still needs one unit
        // Example: 10 units in 3 parts with draws of 30 and 40. The first share is 3 and the
        // second is 7 * 40 / 100 = 2. The last takes the remaining 5, so the shares always sum to
        // units.
        const qint64 share =
            remainingParts == 0 ? left : std::clamp<qint64>(left * rng.between(20, 50) / 100, 1, left - remainingParts);
        left -= share;
        // Every seventh country of the list: one product goes to as many countries as parts.
        const int state = countries[size_t((first + i * 7) % qint64(countries.size()))];
        out.push_back({productCode, state, share * unitPriceMilli, share * kMilli});
    }
}

void MakeProducts(const MemberRecord &member, MemberFigures &figures, Sums &sums)
{
    Rng rng(std::uint64_t(member.index), kProducts);
    Rng exportRng(std::uint64_t(member.index), kExports);
    // A new member has no last year's inventory, so lastUnits stays empty rather than 0.
    const bool hasLastYear = member.profile != ReportProfile::NewMember;
    bool zeroInventoryShown = false;
    std::vector<std::pair<qint64, QString>> made;

    for (const ProductDef &def : Products()) {
        if (def.heading || !def.reported)
            continue;
        ProductRow row;
        row.productCode = def.code;
        // Every member holds a row for every product; the ones it does not make stay empty.
        if (!rng.chance(55)) {
            figures.products.push_back(row);
            continue;
        }
        const qint64 price = def.unitPriceMilli;
        // Units come from a drawn production value divided by the unit price, with a floor of 1.
        // Example: a draw of 1,000,000 at a price of 2,500 gives 400 units.
        const qint64 produced = std::max<qint64>(1, rng.between(150'000, 2'500'000) / price);
        Milli lastUnits;
        if (hasLastYear)
            lastUnits = rng.chance(20) ? 0 : rng.between(0, produced / 8);
        const qint64 sold = produced * rng.between(45, 75) / 100;
        // Sold is at most produced, so available is never negative. Capping exported at available
        // keeps this year's inventory at 0 or above.
        const qint64 available = lastUnits.value_or(0) + produced - sold;
        qint64 exported = rng.chance(15) ? 0 : std::min(available, produced * rng.between(5, 35) / 100);
        // One product of a complete report sells out, so its inventory stays empty.
        if (member.profile == ReportProfile::Complete && !zeroInventoryShown && available > 0) {
            // Exporting everything available makes Remaining return empty. This happens for one
            // product only, because the flag is set at the same step.
            exported = available;
            zeroInventoryShown = true;
        }

        auto &f = row.figures;
        if (lastUnits) {
            f[LastInventoryCount] = *lastUnits * kMilli;
            f[LastInventoryValue] = *lastUnits * price;
        }
        f[ProductionCount] = produced * kMilli;
        f[ProductionValue] = produced * price;
        f[SalesCount] = sold * kMilli;
        f[SalesValue] = sold * price;
        f[ExportCount] = exported * kMilli;
        f[ExportValue] = exported * price;
        f[InventoryCount] = Remaining(f[LastInventoryCount], produced * kMilli, sold * kMilli, exported * kMilli);
        f[InventoryValue] = Remaining(f[LastInventoryValue], produced * price, sold * price, exported * price);
        figures.products.push_back(row);

        sums.production += produced * price;
        sums.sales += sold * price;
        sums.exports += exported * price;
        if (exported > 0)
            SplitExport(exportRng, def.code, exported, price, figures.exports);
        made.emplace_back(produced * price, QString::fromUtf16(def.name));
    }

    // A stable sort by production value, largest first, so equal values keep catalogue order. The
    // first four names become the main products.
    std::stable_sort(made.begin(), made.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (size_t i = 0; i < made.size() && i < 4; ++i)
        figures.mainProducts.append(made[i].second);
}

// Parameters outside the check, in proportion to the company's output or head count.
enum class Base {
    Output,    // per mille of the gross output value (parameter 2)
    HeadCount, // per mille of the staff at year end (parameter 13), whole persons
    Units,     // whole units
};

struct ExtraRule
{
    int code;
    Base base;
    int lo;
    int hi;
};

constexpr ExtraRule kExtraRules[] = {
    {1, Base::Output, 940, 990},    {8, Base::Units, 0, 2000},      {9, Base::Output, 80, 300},
    {10, Base::Output, 30, 120},    {11, Base::Output, 0, 60},      {12, Base::Units, 55, 95},
    {20, Base::HeadCount, 40, 150}, {21, Base::HeadCount, 10, 60},  {22, Base::HeadCount, 80, 250},
    {23, Base::HeadCount, 40, 180}, {24, Base::HeadCount, 30, 150}, {30, Base::Output, 20, 60},
    {31, Base::Output, 30, 80},     {32, Base::Output, 2, 15},      {33, Base::Output, 100, 300},
    {34, Base::Output, 80, 200},    {35, Base::Output, 700, 1500},  {36, Base::Output, 300, 700},
    {38, Base::Output, 200, 500},   {42, Base::Units, 2, 40},       {43, Base::Units, 1, 25},
    {44, Base::Units, 0, 5},        {45, Base::Units, 1, 12},       {46, Base::Output, 20, 120},
    {47, Base::Output, 10, 60},     {48, Base::Output, 5, 50},      {49, Base::Output, 2, 15},
    {50, Base::Output, 20, 80},     {51, Base::Output, 10, 40},     {52, Base::Output, 1, 5},
    {53, Base::Output, 2, 10},      {54, Base::Output, 2, 8},       {55, Base::Output, 30, 60},
    {56, Base::Output, 28, 58},     {57, Base::Output, 1, 4},       {59, Base::Output, 15, 35},
    {60, Base::Output, 0, 3},
};

// Parameters 2 and 13 must already be set. Otherwise map's operator[] inserts 0, and every share
// taken of them becomes 0.
void AddExtras(Rng &rng, std::map<int, qint64> &p)
{
    for (const ExtraRule &rule : kExtraRules) {
        const qint64 share = rng.between(rule.lo, rule.hi);
        switch (rule.base) {
        // Example: p[2] of 5,000,000 and a share of 50 give 250,000.
        case Base::Output: p[rule.code] = p[2] * share / 1000; break;
        // Dividing by kMilli first works in whole persons, so the result truncates to whole
        // persons before returning to thousandths. Example: 300 persons at 100 per mille give
        // 30,000.
        case Base::HeadCount: p[rule.code] = p[13] / kMilli * share / 1000 * kMilli; break;
        case Base::Units: p[rule.code] = share * kMilli; break;
        }
    }
    // Share 35 is at least 700 per mille and share 36 at most 700, so 37 is never negative.
    p[37] = p[35] - p[36]; // owners' equity
}

struct Staff
{
    qint64 production;
    qint64 engineers;
    qint64 others;
};

// One year's parameters, satisfying every rule of the check:
// 13 = 14 + 15 + 16, 14 + 15 = 17 + 18 + 19, 28 = 25 - 27, 39 > 0, 58 > 0,
// 5 = 2 - 6 + 26 (well below 60 % of 2), 4 >= exports, 2 > production, 3 > domestic sales.
std::map<int, qint64> YearValues(Rng &rng, const Sums &sums, const Staff &staff, bool exportExactlyEqual)
{
    std::map<int, qint64> p;
    // The added amount keeps 2 strictly above the product production total, as the check requires.
    p[2] = sums.production * rng.between(115, 140) / 100 + rng.between(200, 800) * kMilli;
    p[3] = sums.sales * rng.between(110, 130) / 100 + rng.between(100, 500) * kMilli;
    // Only a complete report takes the export total exactly; every other year adds a drawn amount
    // on top of it.
    p[4] = sums.exports + (exportExactlyEqual ? 0 : rng.between(20, 200) * kMilli);
    p[6] = p[2] * rng.between(66, 74) / 100;
    p[26] = p[2] * rng.between(25, 45) / 1000;
    // Example: p[2] of 1,000,000, p[6] of 700,000 and p[26] of 30,000 give p[5] of 330,000.
    p[5] = p[2] - p[6] + p[26];
    p[7] = p[2] * rng.between(8, 25) / 100;

    const qint64 graduates = rng.between(1, staff.engineers / 3 + 1);
    // The cap keeps graduates plus colleges within production plus engineers, so parameter 19
    // below is never negative.
    const qint64 colleges = std::min(rng.between(staff.engineers / 2, staff.engineers + staff.production / 5),
                                     staff.production + staff.engineers - graduates);
    p[14] = staff.production * kMilli;
    p[15] = staff.engineers * kMilli;
    p[16] = staff.others * kMilli;
    p[13] = p[14] + p[15] + p[16];
    p[17] = graduates * kMilli;
    p[18] = colleges * kMilli;
    p[19] = p[14] + p[15] - p[17] - p[18];
    // Average staff is the year-end total less a small draw, with a floor of 1, which keeps 39 and
    // 58 above 0.
    const qint64 average = std::max<qint64>(1, staff.production + staff.engineers + staff.others - rng.between(0, 12));
    p[39] = average * kMilli;

    p[25] = p[3] + p[4] + rng.between(50, 300) * kMilli;
    p[27] = p[25] * rng.between(76, 86) / 100;
    p[28] = p[25] - p[27];
    p[29] = p[28] * rng.between(20, 45) / 100;
    p[58] = average * rng.between(5500, 9500); // 5.5 to 9.5 ten-thousand yuan a head
    p[40] = p[2] * rng.between(25, 50) / 1000;
    p[41] = rng.between(0, 40) * kMilli;
    AddExtras(rng, p);
    return p;
}

// Still to be filled in by a member whose report is in progress: staff and finance.
bool LeftOpen(int code)
{
    return (code >= 13 && code <= 19) || code == 39 || (code >= 25 && code <= 29) || code == 58;
}

void MakeParams(const MemberRecord &member, const Sums &sums, MemberFigures &figures)
{
    Rng rng(std::uint64_t(member.index), kParams);
    const Staff staff{rng.between(80, 600), rng.between(15, 120), rng.between(20, 150)};
    // Last year the company was a little smaller; its values pass the same rules.
    const Staff lastStaff{std::max<qint64>(1, staff.production - rng.between(0, 20)),
                          std::max<qint64>(3, staff.engineers - rng.between(0, 8)),
                          std::max<qint64>(1, staff.others - rng.between(0, 6))};
    const qint64 shrink = rng.between(82, 95);
    const Sums lastSums{sums.production * shrink / 100, sums.sales * shrink / 100, sums.exports * shrink / 100};

    // A complete report gives exactly the export sum: equal passes the rule.
    const std::map<int, qint64> values = YearValues(rng, sums, staff, member.profile == ReportProfile::Complete);
    const std::map<int, qint64> lastValues = YearValues(rng, lastSums, lastStaff, false);
    for (const ParamDef &def : Params()) {
        ParamRow row;
        row.paramCode = def.code;
        if (member.profile != ReportProfile::NewMember)
            row.lastValue = lastValues.at(def.code);
        // Only an in-progress report leaves the LeftOpen codes empty, and its last year's values
        // are still filled.
        if (member.profile != ReportProfile::InProgress || !LeftOpen(def.code))
            row.value = values.at(def.code);
        figures.params.push_back(row);
    }
}

} // namespace

MemberFigures MakeFigures(const MemberRecord &member)
{
    MemberFigures figures;
    Sums sums;
    // Products go first, because MakeParams reads the sums they fill.
    MakeProducts(member, figures, sums);
    MakeParams(member, sums, figures);
    return figures;
}

} // namespace demo
