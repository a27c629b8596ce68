#include "MemTableFixture.h"

#include "platform/data/DataErrors.h"

#include <gtest/gtest.h>

namespace {

struct ConversionCase
{
    TFieldType type;
    QVariant input;
    const char *asString; // nullptr: the assignment is refused
    bool isNull;
};

} // namespace

TEST(Field, ConvertsAssignedValuesToItsType)
{
    const ConversionCase cases[] = {
        {ftInteger, QStringLiteral("12"), "12", false},
        {ftInteger, QStringLiteral(" "), "", true},
        {ftInteger, QStringLiteral("12.5"), nullptr, false},
        {ftInteger, QStringLiteral("abc"), nullptr, false},
        {ftInteger, 7.0, "7", false},
        {ftBCD, QStringLiteral("12.500"), "12.5", false},
        {ftBCD, 0.1 + 0.2, "0.3", false},
        {ftBCD, QStringLiteral("-0"), "0", false},
        {ftBCD, QStringLiteral("x1"), nullptr, false},
        {ftBCD, QString(), "", true},
        {ftBoolean, true, "True", false},
        {ftBoolean, QStringLiteral("false"), "False", false},
        {ftBoolean, 1, "True", false},
        {ftWideString, 12, "12", false},
        {ftWideString, QString(""), "", false},
        {ftDateTime, QStringLiteral("2024-02-29"), "2024-02-29", false},
        {ftDateTime, QStringLiteral("2024-02-29 13:05:09"), "2024-02-29 13:05:09", false},
        {ftDateTime, QStringLiteral("2024-13-01"), nullptr, false},
        {ftFloat, QStringLiteral("1.25"), "1.25", false},
    };
    for (const ConversionCase &c : cases) {
        TMemTableEh table;
        TField *f = table.AddField(QStringLiteral("F"), c.type, 10);
        table.Open();
        table.Append();
        if (!c.asString) {
            EXPECT_THROW(f->SetValue(c.input), EDatabaseError) << c.input.toString().toStdString();
            continue;
        }
        f->SetValue(c.input);
        EXPECT_EQ(f->AsString(), QString::fromUtf8(c.asString)) << c.input.toString().toStdString();
        EXPECT_EQ(f->IsNull(), c.isNull) << c.input.toString().toStdString();
        table.Post();
        EXPECT_EQ(f->AsString(), QString::fromUtf8(c.asString)) << "after post";
    }
}

TEST(Field, AccessorsOnNullAndDecimals)
{
    auto table = MakeTable({{1, QStringLiteral("a"), nullptr}, {2, QStringLiteral("b"), "12.5"}});
    TField *value = table->FieldByName(QStringLiteral("VALUE")); // names ignore case
    EXPECT_TRUE(value->IsNull());
    EXPECT_EQ(value->AsString(), "");
    EXPECT_EQ(value->AsInteger(), 0);
    EXPECT_EQ(value->AsFloat(), 0.0);
    EXPECT_FALSE(value->AsBoolean());
    table->Next();
    EXPECT_EQ(value->AsDecimal(), data::Decimal::FromThousandths(12500));
    EXPECT_DOUBLE_EQ(value->AsFloat(), 12.5);
    EXPECT_EQ(value->AsInteger(), 13);
    EXPECT_EQ(value->AsVariant().toString(), "12.5");
    EXPECT_EQ(table->FieldByName(QStringLiteral("Code"))->AsVariant().toLongLong(), 2);
}

TEST(Field, DisplayLabelFallsBackToTheNameAndReadOnlyRefuses)
{
    auto table = MakeTable({{1, QStringLiteral("a"), "1"}});
    TField *name = table->FieldByName(QStringLiteral("Name"));
    EXPECT_EQ(name->DisplayLabel(), "Name");
    name->SetDisplayLabel(QStringLiteral("会员名称"));
    EXPECT_EQ(name->DisplayName(), QStringLiteral("会员名称"));
    name->SetReadOnly(true);
    table->Edit();
    EXPECT_THROW(name->SetAsString(QStringLiteral("x")), EDatabaseError);
    EXPECT_THROW(table->FieldByName(QStringLiteral("Missing")), EDatabaseError);
    EXPECT_EQ(table->FindField(QStringLiteral("Missing")), nullptr);
}

TEST(Field, SettingOutsideEditIsRefused)
{
    auto table = MakeTable({{1, QStringLiteral("a"), "1"}});
    EXPECT_THROW(table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("b")), EDatabaseError);
    EXPECT_EQ(table->FieldByName(QStringLiteral("Name"))->AsString(), "a");
}

TEST(Field, RequiredFieldStopsThePost)
{
    auto table = MakeTable({{1, QStringLiteral("a"), "1"}});
    table->FieldByName(QStringLiteral("Value"))->SetRequired(true);
    table->Edit();
    table->FieldByName(QStringLiteral("Value"))->Clear();
    EXPECT_THROW(table->Post(), EDatabaseError);
    EXPECT_EQ(table->State(), dsEdit);
}
