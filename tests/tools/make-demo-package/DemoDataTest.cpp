// The demo data is fit for the client's forms: parameter values that pass (or, for a
// report in progress, stop) the parameter check, a consistent product tree and figures,
// status items with their entries, and contacts.
#include "PackageDb.h"

#include <QMap>
#include <QSet>

#include <optional>

namespace {

using ParamValues = QMap<int, std::optional<double>>;

// Maps each ParamCode to its value, or to nullopt where the column is NULL; if a code appears
// twice, the later row wins.
ParamValues MemberParams(PackageDb &db, const QString &custCode, const char *column)
{
    ParamValues values;
    for (const auto &row : db.rows(QStringLiteral("SELECT ParamCode, %1 FROM Rept_Params_Data WHERE CustCode='%2' ")
                                       .arg(QLatin1String(column), custCode))) {
        values[int(row[0].toLongLong())] = row[1].isNull() ? std::nullopt : std::optional<double>(row[1].toDouble());
    }
    return values;
}

// SQL SUM ignores NULLs. A member with no product rows gives NULL, which converts to 0.
double MemberSum(PackageDb &db, const QString &custCode, const char *column)
{
    return db
        .value(QStringLiteral("SELECT SUM(%1) FROM Rept_Product_Data WHERE CustCode='%2'")
                   .arg(QLatin1String(column), custCode))
        .toDouble();
}

// The client's parameter check on one member's rows: the first failing rule, or an empty
// text when all pass.
QString FirstFailure(PackageDb &db, const QString &custCode)
{
    // Values are checked for emptiness in the order the engine returns the rows.
    for (const auto &row : db.rows(
             QStringLiteral("SELECT ParamCode, ParamValue FROM Rept_Params_Data WHERE CustCode='%1'").arg(custCode)))
        if (row[1].isNull())
            return QStringLiteral("empty %1").arg(row[0].toLongLong());
    // v dereferences without checking; the loop below returns first if any code it needs has no
    // row.
    const ParamValues p = MemberParams(db, custCode, "ParamValue");
    auto v = [&](int code) { return static_cast<long double>(**p.find(code)); };
    // Sums are done in long double and rounded to double only when DecimalKey compares them.
    auto key = [](long double x) { return DecimalKey(double(x)); };
    // Missing rows are reported before any rule runs, so no rule dereferences an absent code.
    for (int code : {2, 3, 4, 5, 6, 13, 14, 15, 16, 17, 18, 19, 25, 26, 27, 28, 39, 58})
        if (!p.contains(code))
            return QStringLiteral("no row %1").arg(code);

    // For example, with 14 = 10, 15 = 5 and 16 = 3, code 13 must be 18.
    if (key(v(13)) != key(v(14) + v(15) + v(16)))
        return QStringLiteral("E1");
    if (key(v(14) + v(15)) != key(v(17) + v(18) + v(19)))
        return QStringLiteral("E2");
    if (key(v(28)) != key(v(25) - v(27)))
        return QStringLiteral("E3");
    if (!(v(39) > 0))
        return QStringLiteral("39");
    if (!(v(58) > 0))
        return QStringLiteral("58");
    if (key(v(5)) != key(v(2) - v(6) + v(26)))
        return QStringLiteral("E4");
    // Code 5 may be at most 60% of code 2: with 2 = 100, a 5 of 60 passes and 61 fails.
    if (key(v(5)) > key(0.6L * v(2)))
        return QStringLiteral("60%");
    // R1 allows equality; R2 and R3 need code 2 and code 3 to be strictly greater than the product
    // sums.
    if (!(key(v(4)) >= key(MemberSum(db, custCode, "ExportValue"))))
        return QStringLiteral("R1");
    if (!(key(v(2)) > key(MemberSum(db, custCode, "ProductionValue"))))
        return QStringLiteral("R2");
    if (!(key(v(3)) > key(MemberSum(db, custCode, "SalesValue"))))
        return QStringLiteral("R3");
    return QString();
}

TEST_F(PlainDemoPackage, ParameterValuesFollowEachMembersProfile)
{
    const qint64 catalogue = db->value(QStringLiteral("SELECT count(*) FROM Rept_Params")).toLongLong();
    for (const DemoMember &m : members) {
        SCOPED_TRACE(m.custCode.toStdString());
        // Every member has one row per catalogue parameter, including rows whose value is empty.
        EXPECT_EQ(MemberParams(*db, m.custCode, "ParamValue").size(), catalogue);
        const QString failure = FirstFailure(*db, m.custCode);
        EXPECT_EQ(failure.isEmpty(), m.dataCheckPasses) << failure.toStdString();

        // Any single non-NULL LastParamValue counts as having last year's values.
        const bool lastYear =
            db->value(QStringLiteral("SELECT count(*) FROM Rept_Params_Data WHERE CustCode='%1' AND LastParamValue IS "
                                     "NOT NULL")
                          .arg(m.custCode))
                .toLongLong()
            > 0;
        EXPECT_EQ(lastYear, m.hasLastYearValues);
    }
    EXPECT_TRUE(members[0].dataCheckPasses && members[0].hasLastYearValues);
    // A report in progress stops at its first empty value, the year-end staff.
    EXPECT_EQ(FirstFailure(*db, members[1].custCode), QStringLiteral("empty 13"));
    EXPECT_TRUE(members[2].dataCheckPasses);
    EXPECT_FALSE(members[2].hasLastYearValues);

    // The complete report states its exports exactly at the sum of the product exports.
    const ParamValues p = MemberParams(*db, members[0].custCode, "ParamValue");
    // Exports equal to the product sum sit on the boundary that R1's >= still accepts.
    EXPECT_EQ(DecimalKey(**p.find(4)), DecimalKey(MemberSum(*db, members[0].custCode, "ExportValue")));

    // Last year's values pass the same rules where they are given.
    const ParamValues last = MemberParams(*db, members[0].custCode, "LastParamValue");
    auto l = [&](int code) { return static_cast<long double>(**last.find(code)); };
    EXPECT_EQ(DecimalKey(double(l(13))), DecimalKey(double(l(14) + l(15) + l(16))));
    EXPECT_EQ(DecimalKey(double(l(5))), DecimalKey(double(l(2) - l(6) + l(26))));
}

TEST_F(PlainDemoPackage, EveryValueHasADecimalKey)
{
    // The inner max calls are aggregates per column with NULL treated as 0; the outer max picks
    // the larger of the two.
    const double extreme = db->value(QStringLiteral("SELECT max(max(abs(coalesce(ParamValue,0))), "
                                                    "max(abs(coalesce(LastParamValue,0)))) FROM Rept_Params_Data"))
                               .toDouble();
    EXPECT_LT(extreme, 2147483.647);
}

struct ProductNode
{
    // 0 marks a top-level node; any other value is the code of the parent.
    int root = 0;
    QString name;
    // Taken from IsReadOnly being exactly 1.
    bool heading = false;
};

QMap<int, ProductNode> ProductTree(PackageDb &db)
{
    QMap<int, ProductNode> tree;
    for (const auto &row :
         db.rows(QStringLiteral("SELECT ProductCode, ProductRoot, ProductName, IsReadOnly FROM Rept_Product")))
        tree[int(row[0].toLongLong())] = {int(row[1].toLongLong()), row[2].toString(), row[3].toLongLong() == 1};
    return tree;
}

TEST_F(PlainDemoPackage, ProductTreeHasHeadingsOverThreeLevels)
{
    const QMap<int, ProductNode> tree = ProductTree(*db);
    int deepest = 0;
    bool blankName = false;
    QSet<int> leaves;
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        const ProductNode &node = it.value();
        int depth = 1;
        // Depth counts the node and each ancestor: a leaf under a sub-heading under a top heading
        // has depth 3.
        for (int root = node.root; root != 0; root = tree.value(root).root) {
            ASSERT_TRUE(tree.contains(root)) << it.key();
            EXPECT_TRUE(tree.value(root).heading) << "parent of " << it.key();
            ++depth;
        }
        deepest = std::max(deepest, depth);
        if (node.root == 0) {
            EXPECT_TRUE(node.heading) << it.key();
        }
        if (!node.heading) {
            leaves.insert(it.key());
            // At least one leaf name must contain a space.
            blankName = blankName || node.name.contains(u' ');
        }
    }
    EXPECT_EQ(deepest, 3);
    EXPECT_TRUE(blankName);

    // Headings carry no figures; one product is in no member's report.
    QSet<int> withData;
    for (const auto &row : db->rows(QStringLiteral("SELECT DISTINCT ProductCode FROM Rept_Product_Data")))
        withData.insert(int(row[0].toLongLong()));
    // After removing the leaves, nothing may remain, so no heading carries figures.
    EXPECT_TRUE(withData.subtract(leaves).isEmpty());
    QSet<int> withoutData = leaves;
    for (const auto &row : db->rows(QStringLiteral("SELECT DISTINCT ProductCode FROM Rept_Product_Data")))
        withoutData.remove(int(row[0].toLongLong()));
    // Exactly one leaf has no figures from any member.
    EXPECT_EQ(withoutData.size(), 1);

    // Each member holds one row per reported product, since the form can only update rows.
    for (const DemoMember &m : members) {
        // Each member reports every leaf except the one that has no data.
        EXPECT_EQ(
            db->value(QStringLiteral("SELECT count(DISTINCT ProductCode) FROM Rept_Product_Data WHERE CustCode='%1'")
                          .arg(m.custCode))
                .toLongLong(),
            leaves.size() - 1);
    }
}

TEST_F(PlainDemoPackage, InventoryFollowsFromTheOtherFigures)
{
    // Inventory = last inventory + production - domestic sales - export; zero is stored empty.
    const auto rows = db->rows(QStringLiteral("SELECT ProductCode, CustCode, LastInventoryCount, "
                                              "LastInventoryValue, ProductionCount, ProductionValue, "
                                              "SalesCount, SalesValue, ExportCount, ExportValue, "
                                              "InventoryCount, InventoryValue FROM Rept_Product_Data"));
    int empty = 0, soldOut = 0;
    for (const auto &r : rows) {
        const QString where = r[0].toString() + u'/' + r[1].toString();
        // A row with no ProductionCount must have all ten figure columns NULL.
        if (r[4].isNull()) {
            ++empty;
            for (int c = 2; c < 12; ++c)
                EXPECT_TRUE(r[c].isNull()) << where.toStdString();
            continue;
        }
        // The columns alternate count then value, so pair 0 checks counts and pair 1 checks
        // values. For example, 10 + 5 - 8 - 7 = 0 must be stored as NULL.
        for (int pair = 0; pair < 2; ++pair) {
            auto f = [&](int c) { return r[c + pair].toDouble(); };
            const double expected = f(2) + f(4) - f(6) - f(8);
            EXPECT_GE(DecimalKey(expected), 0) << where.toStdString();
            for (int c = 2; c < 12; c += 2)
                EXPECT_GE(f(c), 0) << where.toStdString();
            if (DecimalKey(expected) == 0) {
                EXPECT_TRUE(r[10 + pair].isNull()) << where.toStdString();
            } else {
                EXPECT_EQ(DecimalKey(r[10 + pair].toDouble()), DecimalKey(expected)) << where.toStdString();
            }
        }
        // Counts rows whose inventory count came out as zero and was stored empty.
        soldOut += r[10].isNull() ? 1 : 0;
    }
    EXPECT_GT(empty, 0);
    EXPECT_GT(soldOut, 0);
}

TEST_F(PlainDemoPackage, ExportsByCountryAddUpToTheProductExport)
{
    // The inner joins leave out products without export rows. SUM(S.StateRoot = 0) counts the
    // export rows filed under a top-level state.
    const auto rows = db->rows(
        QStringLiteral("SELECT D.CustCode, D.ProductCode, D.ExportCount, D.ExportValue, SUM(E.ExportCount), "
                       "SUM(E.ExportValue), "
                       "SUM(S.StateRoot = 0) FROM Rept_Product_Data D "
                       "JOIN Rept_Product_Export_Data E ON E.CustCode = D.CustCode AND E.ProductCode = D.ProductCode "
                       "JOIN Rept_State S ON S.StateCode = E.StateCode GROUP BY D.CustCode, D.ProductCode"));
    EXPECT_FALSE(rows.empty());
    for (const auto &r : rows) {
        EXPECT_EQ(DecimalKey(r[2].toDouble()), DecimalKey(r[4].toDouble()));
        EXPECT_EQ(DecimalKey(r[3].toDouble()), DecimalKey(r[5].toDouble()));
        EXPECT_EQ(r[6].toLongLong(), 0); // countries, not continents
    }
}

TEST_F(PlainDemoPackage, StatusItemsAndEntries)
{
    QMap<int, int> rootOf;
    for (const auto &row : db->rows(QStringLiteral("SELECT StatusCode, StatusRoot FROM Rept_Status")))
        rootOf[int(row[0].toLongLong())] = int(row[1].toLongLong());
    // Follows parent links up to the code whose root is 0.
    auto categoryOf = [&](int code) {
        while (rootOf.value(code) != 0)
            code = rootOf.value(code);
        return code;
    };
    QSet<int> categories, withItems;
    bool threeDeep = false;
    for (auto it = rootOf.begin(); it != rootOf.end(); ++it) {
        if (it.value() == 0) {
            categories.insert(it.key());
            continue;
        }
        ASSERT_TRUE(rootOf.contains(it.value())) << it.key();
        withItems.insert(categoryOf(it.key()));
        // A non-zero grandparent means the item is at least three levels deep.
        threeDeep = threeDeep || rootOf.value(rootOf.value(it.value())) != 0;
    }
    EXPECT_GE(categories.size(), 3);
    // All categories but one have items below them.
    EXPECT_EQ(categories.size() - withItems.size(), 1); // one category without items
    EXPECT_TRUE(threeDeep);

    QSet<int> answered;
    for (const DemoMember &m : members) {
        // Entry numbers of each member and category run 1, 2, ...
        QMap<int, QSet<qint64>> indexes;
        for (const auto &row :
             db->rows(QStringLiteral("SELECT StatusCode, StatusIndex, StatusData FROM Rept_Status_Data "
                                     "WHERE CustCode='%1'")
                          .arg(m.custCode))) {
            const int code = int(row[0].toLongLong());
            ASSERT_TRUE(rootOf.contains(code));
            ASSERT_NE(rootOf.value(code), 0) << "a category holds no text";
            EXPECT_FALSE(row[2].toString().trimmed().isEmpty());
            indexes[categoryOf(code)].insert(row[1].toLongLong());
            answered.insert(categoryOf(code));
        }
        EXPECT_FALSE(indexes.isEmpty());
        // A set of n distinct numbers that contains each of 1..n is exactly {1, ..., n}, so this
        // also rules out gaps and 0.
        for (const QSet<qint64> &set : indexes)
            for (qint64 i = 1; i <= set.size(); ++i)
                EXPECT_TRUE(set.contains(i));
    }
    EXPECT_GE(answered.size(), 3);
}

TEST_F(PlainDemoPackage, MembersHaveContactsWithKnownDuties)
{
    QSet<qint64> duties;
    for (const auto &row : db->rows(QStringLiteral("SELECT DutyCode FROM Rept_Cust_Duty")))
        duties.insert(row[0].toLongLong());
    for (const DemoMember &m : members) {
        const auto contacts = db->rows(
            QStringLiteral("SELECT LinkCode, LinkName, DutyCode, PhoneNumber FROM Rept_Cust_Link WHERE CustCode='%1' "
                           "ORDER BY LinkCode")
                .arg(m.custCode));
        ASSERT_GE(contacts.size(), 2u) << m.custCode.toStdString();
        for (size_t i = 0; i < contacts.size(); ++i) {
            // Ordered by LinkCode, the contacts must be numbered 1, 2, ... with no gaps.
            EXPECT_EQ(contacts[i][0].toLongLong(), qint64(i + 1));
            EXPECT_FALSE(contacts[i][1].toString().isEmpty()); // the form's required fields
            EXPECT_TRUE(duties.contains(contacts[i][2].toLongLong()));
            EXPECT_FALSE(contacts[i][3].toString().isEmpty());
        }
        const auto info = db->rows(
            QStringLiteral("SELECT CustAddress, PostCode, length(CustCode) FROM Rept_Cust_Info WHERE CustCode='%1'")
                .arg(m.custCode));
        ASSERT_EQ(info.size(), 1u);
        EXPECT_FALSE(info[0][0].toString().isEmpty());
        // The post code must be exactly six characters long, and the customer code at most eight.
        EXPECT_EQ(info[0][1].toString().size(), 6);
        EXPECT_LE(info[0][2].toLongLong(), 8);
    }
}

} // namespace
