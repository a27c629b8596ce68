// The member-facing errors of the dataset, support and spreadsheet layers are one kind: a caller that
// catches text::UserError gets the finished message of each, Chinese text intact.
#include "platform/text/UserError.h"
#include "platform/data/DataErrors.h"
#include "platform/excel/ExcelError.h"
#include "support/SupportError.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(UserErrorTest, EveryLayersErrorIsCaughtAsTheBaseWithItsMessage)
{
    const QString message = QStringLiteral("文件[报表.xlsx]已经存在！");
    const struct
    {
        const char *kind;
        std::function<void()> raise;
    } cases[] = {
        {"dataset", [&] { throw EDatabaseError(message, 1603); }},
        {"support", [&] { throw ESupportError(message); }},
        {"spreadsheet", [&] { throw excel::ExcelError(message); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        try {
            c.raise();
            FAIL() << "nothing raised";
        } catch (const text::UserError &error) {
            EXPECT_EQ(error.Message(), message);
            EXPECT_EQ(QString::fromUtf8(error.what()), message);
            EXPECT_EQ(data::ErrorMessage(error), message);
        }
    }
}

TEST(UserErrorTest, DatasetErrorKeepsItsNumber)
{
    try {
        throw EDatabaseError(QStringLiteral("密码错误"), 1602);
    } catch (const text::UserError &error) {
        const auto *database = dynamic_cast<const EDatabaseError *>(&error);
        ASSERT_NE(database, nullptr);
        EXPECT_EQ(database->ErrorCode(), 1602);
    }
}

} // namespace
