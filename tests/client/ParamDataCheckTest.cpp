// The parameter check as a table of cases on a member's package: a base set of values that passes,
// and per case the values changed, the step that fails, the exact text shown and the parameter the
// grid is moved to.
#include "MemberPackageFixture.h"

#include "client/ParamDataCheck.h"

#include <ostream>
#include <utility>
#include <vector>

namespace {

using Notice = ParamCheckOutcome::Notice;
using S = ParamCheckStep;

// code -> value literal, "NULL" (no value) or "DELETE" (no data row)
using Changes = std::vector<std::pair<int, const char *>>;

// One row of the parameter check table: the changes go on top of kBase, the optional statement
// runs after them, and the rest is what RunParamDataCheck must report.
struct CheckCase
{
    const char *label;
    Changes changes;
    // Null runs nothing; otherwise a statement that alters the product rows or removes the product
    // table after the parameter changes are in.
    const char *extraSql;
    S step;
    Notice notice;
    const char *text; // exact; for a failed query the beginning
    // The parameter name the grid should move to: empty when the check passes or fails to run; for
    // MissingValue it is compared with the name the locate callback looked up.
    const char *locate;
};

// Lets gtest print a case by its label instead of the struct's bytes when an expectation fails.
void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.label;
}

// Every Report text starts with this head; the cases hold only the part after it, and the test
// joins the two before comparing.
const char *const kHead = "等式不成立：\n\n\n";

// The base: every rule holds, R1 with equality (P4 = export sum 100).
const Changes kBase = {{13, "100"}, {14, "60"},  {15, "25"},  {16, "15"},  {17, "10"}, {18, "50"},
                       {19, "25"},  {25, "500"}, {27, "300"}, {28, "200"}, {39, "98"}, {58, "1200.5"},
                       {2, "1000"}, {6, "700"},  {26, "50"},  {5, "350"},  {3, "900"}, {4, "100"}};

// Builds the expected Report text as head followed by the case's own text.
std::string Join(const char *head, const char *rest)
{
    return std::string(head) + rest;
}

// Test names are built from the index, so a row inserted here renumbers every later case. Base
// figures: E1 100 = 60 + 25 + 15, E2 60 + 25 = 10 + 50 + 25, E3 200 = 500 - 300, E4 350 = 1000 -
// 700 + 50 (below 60% of 1000 = 600), R1 100 ≥ export sum 100, R2 1000 > 800, R3 900 > 700. In the
// double case 0.1 + 0.2 + 0.3 as doubles is not exactly 0.6 but the rule still passes. In the
// 2,147,483.648 case both sides show as 2147484 yet fail, so the verdict rests on the values and
// not on the shown figures.
const CheckCase kCases[] = {
    {"base set passes", {}, nullptr, S::Passed, Notice::Info, "检查数据通过！", ""},
    {"E1 fails",
     {{13, "101"}},
     nullptr,
     S::E1,
     Notice::Report,
     "[年末从业人员] = [生产人员] + [工程技术人员] + [管理及其他人员]\n\n[101] = [60] + [25] + [15] = [100]",
     "年末从业人员"},
    {"E1 keys equal although the double sum differs in its last bits",
     {{13, "0.6"}, {14, "0.1"}, {15, "0.2"}, {16, "0.3"}, {17, "0.3"}, {18, "0"}, {19, "0"}},
     nullptr,
     S::Passed,
     Notice::Info,
     "检查数据通过！",
     ""},
    {"E1 figures round ties away from zero",
     {{13, "0.5"}, {14, "1.5"}, {15, "0"}, {16, "0"}},
     nullptr,
     S::E1,
     Notice::Report,
     "[年末从业人员] = [生产人员] + [工程技术人员] + [管理及其他人员]\n\n[1] = [2] + [0] + [0] = [2]",
     "年末从业人员"},
    {"E2 fails",
     {{17, "11"}},
     nullptr,
     S::E2,
     Notice::Report,
     "[生产人员] + [工程技术人员] = [研究生及以上学历] + [大学本科及专科学历] + [中专及以下学历]\n\n"
     "[60] + [25] = [11] + [50] + [25]\n\n[85] = [86]",
     "生产人员"},
    {"E3 fails at the third decimal",
     {{28, "199.999"}},
     nullptr,
     S::E3,
     Notice::Report,
     "[主营业务毛利] = [主营业务收入] - [主营业务成本]。\n\n[199.999] = [500.000] - [300.000] = [200.000]",
     "主营业务毛利"},
    {"P39 at 0 fails",
     {{39, "0"}},
     nullptr,
     S::P39,
     Notice::Info,
     "参数[全年从业人员平均人数]不允许小于等于0！",
     "全年从业人员平均人数"},
    {"P39 at 0.001 passes", {{39, "0.001"}}, nullptr, S::Passed, Notice::Info, "检查数据通过！", ""},
    {"P58 at 0 fails",
     {{58, "0"}},
     nullptr,
     S::P58,
     Notice::Info,
     "参数[全年工资总额]不允许小于等于0！",
     "全年工资总额"},
    {"P58 below 0 fails",
     {{58, "-3"}},
     nullptr,
     S::P58,
     Notice::Info,
     "参数[全年工资总额]不允许小于等于0！",
     "全年工资总额"},
    {"P58 at 0.001 passes", {{58, "0.001"}}, nullptr, S::Passed, Notice::Info, "检查数据通过！", ""},
    {"E4 fails above 60% of P2",
     {{5, "80"}, {2, "100"}, {6, "0"}, {26, "0"}},
     nullptr,
     S::E4,
     Notice::Report,
     "[工业增加值] = [工业总产值] - [工业中间投入] + [应交增值税]。\n\n"
     "[80.000] = [100.000] - [0.000] + [0.000] = [100.000]。\n\n\n"
     "[工业增加值(80.000)] <= [工业总产值(100.000)的60%(60.000)]。",
     "工业增加值"},
    {"E4 fails below 60% of P2: no 60% line",
     {{5, "500"}},
     nullptr,
     S::E4,
     Notice::Report,
     "[工业增加值] = [工业总产值] - [工业中间投入] + [应交增值税]。\n\n"
     "[500.000] = [1000.000] - [700.000] + [50.000] = [350.000]。",
     "工业增加值"},
    {"E4 at exactly 60% of P2: no 60% line",
     {{5, "600"}},
     nullptr,
     S::E4,
     Notice::Report,
     "[工业增加值] = [工业总产值] - [工业中间投入] + [应交增值税]。\n\n"
     "[600.000] = [1000.000] - [700.000] + [50.000] = [350.000]。",
     "工业增加值"},
    {"E4 at 60% of P2 plus 0.001",
     {{5, "600.001"}},
     nullptr,
     S::E4,
     Notice::Report,
     "[工业增加值] = [工业总产值] - [工业中间投入] + [应交增值税]。\n\n"
     "[600.001] = [1000.000] - [700.000] + [50.000] = [350.000]。\n\n\n"
     "[工业增加值(600.001)] <= [工业总产值(1000.000)的60%(600.000)]。",
     "工业增加值"},
    {"E4 holds with P5 = P2: no 60% test, R2 fails next",
     {{5, "100"}, {2, "100"}, {6, "0"}, {26, "0"}},
     nullptr,
     S::R2,
     Notice::Report,
     "[工业总产值(100.000)] > [本年度电焊机产品生产总额(800.000)]。",
     "工业总产值"},
    {"R1 fails below the export sum",
     {{4, "99.999"}},
     nullptr,
     S::R1,
     Notice::Report,
     "[出口交货值(99.999)] ≥ [出口价值.合计(100.000)]。",
     "出口交货值"},
    {"R2 fails at equality",
     {{2, "800"}, {5, "150"}},
     nullptr,
     S::R2,
     Notice::Report,
     "[工业总产值(800.000)] > [本年度电焊机产品生产总额(800.000)]。",
     "工业总产值"},
    {"R3 fails at equality",
     {{3, "700"}},
     nullptr,
     S::R3,
     Notice::Report,
     "[产品销售收入(700.000)] > [本年度电焊机销售总额(700.000)]。",
     "产品销售收入"},
    {"a missing data row skips E3",
     {{28, "DELETE"}, {25, "1"}},
     nullptr,
     S::Passed,
     Notice::Info,
     "检查数据通过！",
     ""},
    {"a missing P4 row skips R1",
     {{4, "DELETE"}},
     "UPDATE Rept_Product_Data SET ExportValue=5000 WHERE ProductCode=111",
     S::Passed,
     Notice::Info,
     "检查数据通过！",
     ""},
    {"a null value stops the check before any rule",
     {{20, "NULL"}, {13, "101"}},
     nullptr,
     S::MissingValue,
     Notice::Info,
     "请填写参数[专职研发人员]的值！",
     "专职研发人员"},
    {"values beyond 2,147,483.647 are compared like the rest (fail)",
     {{13, "2147483.648"}, {14, "2147483.647"}, {15, "0"}, {16, "0"}},
     nullptr,
     S::E1,
     Notice::Report,
     "[年末从业人员] = [生产人员] + [工程技术人员] + [管理及其他人员]\n\n"
     "[2147484] = [2147484] + [0] + [0] = [2147484]",
     "年末从业人员"},
    {"values beyond 2,147,483.647 are compared like the rest (pass)",
     {{13, "3000000.5"}, {14, "3000000.5"}, {15, "0"}, {16, "0"}, {17, "3000000.5"}, {18, "0"}, {19, "0"}},
     nullptr,
     S::Passed,
     Notice::Info,
     "检查数据通过！",
     ""},
    {"a query that fails gives no verdict",
     {},
     "DROP TABLE Rept_Product_Data",
     S::Failed,
     Notice::Error,
     "数据检查无法完成：",
     ""},
};

// Each parameter starts from the member package that MemberPackageTest provides, then the base
// set, then its own changes.
class ParamDataCheckTest : public MemberPackageTest, public ::testing::WithParamInterface<CheckCase>
{
protected:
    // Values are pasted into the SQL unquoted, so "NULL" stores a null and numerals go in as
    // numbers; "DELETE" removes the data row instead. A later entry for the same code overrides an
    // earlier one.
    void Apply(const Changes &changes)
    {
        for (const auto &[code, value] : changes) {
            const QString v = QString::fromUtf8(value);
            if (v == QLatin1String("DELETE"))
                Exec(QStringLiteral("DELETE FROM Rept_Params_Data WHERE ParamCode=%1").arg(code));
            else
                Exec(QStringLiteral("UPDATE Rept_Params_Data SET ParamValue=%1 WHERE ParamCode=%2").arg(v).arg(code));
        }
    }
    // Every product figure is cleared first so only products 111 and 112 count: production 500 +
    // 300 = 800, sales 400 + 300 = 700, export 60 + 40 = 100, the sums R1 to R3 compare with.
    void SetUpBase()
    {
        Apply(kBase);
        // Product sums: production 800, sales 700, export 100.
        Exec(QStringLiteral("UPDATE Rept_Product_Data SET ProductionValue=NULL, SalesValue=NULL, ExportValue=NULL"));
        Exec(QStringLiteral("UPDATE Rept_Product_Data SET ProductionValue=500, SalesValue=400, ExportValue=60 "
                            "WHERE ProductCode=111"));
        Exec(QStringLiteral("UPDATE Rept_Product_Data SET ProductionValue=300, SalesValue=300, ExportValue=40 "
                            "WHERE ProductCode=112"));
    }
};

// The order is base, then the case's changes, then its extra statement, so a DELETE or DROP acts
// on the already changed data.
TEST_P(ParamDataCheckTest, Case)
{
    const CheckCase &c = GetParam();
    SetUpBase();
    Apply(c.changes);
    if (c.extraSql)
        Exec(QString::fromUtf8(c.extraSql));

    // The check reads through the fixture's open SQLite connection, so it sees every change Exec
    // made.
    PackageParamCheckSource source(DM->SQLITE.get());
    QString locatedByCode;
    // The callback keeps the name it returns for a code, which is the only place a MissingValue
    // outcome reports where to go.
    const ParamCheckOutcome outcome = RunParamDataCheck(source, [&](int code) {
        locatedByCode = Text(QStringLiteral("SELECT ParamName FROM Rept_Params WHERE ParamCode=%1").arg(code));
        return locatedByCode;
    });

    EXPECT_EQ(outcome.step, c.step);
    EXPECT_EQ(outcome.notice, c.notice);
    // passed() must agree with the step: true only for Passed.
    EXPECT_EQ(outcome.passed(), c.step == S::Passed);
    std::string expected = c.text;
    if (c.notice == Notice::Report)
        expected = Join(kHead, c.text);
    // A failed query's text carries the database error after the fixed beginning, so only that
    // beginning and the mention of the dropped table are checked.
    if (c.step == S::Failed) {
        EXPECT_TRUE(outcome.text.startsWith(QString::fromUtf8(c.text))) << outcome.text.toStdString();
        EXPECT_TRUE(outcome.text.contains(QStringLiteral("Rept_Product_Data"))) << outcome.text.toStdString();
    } else {
        EXPECT_EQ(outcome.text.toStdString(), expected);
    }
    // MissingValue takes the name from the callback; every other step takes outcome.locateName.
    const QString where = c.step == S::MissingValue ? locatedByCode : outcome.locateName;
    EXPECT_EQ(where.toStdString(), std::string(c.locate));
}

// Cases are named case0, case1… by position, because labels hold spaces and characters gtest
// rejects in names.
INSTANTIATE_TEST_SUITE_P(Table, ParamDataCheckTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CheckCase> &param) {
                             return "case" + std::to_string(param.index);
                         });

} // namespace
