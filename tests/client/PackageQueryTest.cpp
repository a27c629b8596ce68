// Statements written as one raw string literal become the lines the query is given: the source's
// indentation goes, the statement's own indentation and every word stay.
#include "client/PackageQuery.h"

#include <gtest/gtest.h>

namespace {

TEST(PackageQueryTest, StatementLinesDropTheSourceIndentationOnly)
{
    const struct
    {
        const char16_t *text;
        QStringList lines;
    } cases[] = {
        {uR"(
            SELECT A.Code,
                   B.Name
            FROM   T A
        )",
         {"SELECT A.Code,", "       B.Name", "FROM   T A"}},
        {u"SELECT 1;", {"SELECT 1;"}},
        {uR"(
            SELECT 1

            FROM T;)",
         {"SELECT 1", "", "FROM T;"}},
        {u"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(client::StatementLines(c.text), c.lines);
    }
}

TEST(PackageQueryTest, SharedStatementsReadAsBefore)
{
    EXPECT_EQ(client::ParamValueStatement(42), "SELECT A.ParamCode,B.ParamName,A.ParamValue FROM Rept_Params_Data A\n"
                                               "LEFT JOIN Rept_Params B ON A.ParamCode=B.ParamCode\n"
                                               "WHERE (A.ParamCode=42);");
    EXPECT_EQ(client::ProductSumStatement("SalesValue"), "SELECT SUM(SalesValue) FROM Rept_Product_Data;");
    EXPECT_EQ(client::ProductSumStatement("ExportCount", 7),
              "SELECT SUM(ExportCount) FROM Rept_Product_Data\nWHERE (ProductCode=7);");
}

} // namespace
