/*
 * Tests the fields of a memory table: how assigned values convert to each type, what the accessors
 * return for Null and decimals, the label, read-only, edit-state and required checks, and display
 * formatting. Most tests use MakeTable, which leaves the table browsing on its first record.
 */
#include "MemTableFixture.h"

#include "platform/data/DataErrors.h"
#include "platform/data/DisplayFormat.h"

#include <gtest/gtest.h>

namespace {

// One case: field type, value passed to SetValue, the text AsString must then give, and whether
// the field must then be Null.
struct ConversionCase
{
    TFieldType type;
    QVariant input;
    const char *asString; // nullptr: the assignment is refused
    bool isNull;
};

} // namespace

// Integer fields refuse "12.5" rather than rounding, but accept the double 7.0. Blank text and a
// null QString give Null, while an empty QString("") in a text field stays non-Null. Decimals
// normalise "12.500" to "12.5" and "-0" to "0". A month of 13 is refused.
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
        // Append opens insert state; assignment outside an edit or insert state is refused.
        table.Append();
        if (!c.asString) {
            EXPECT_THROW(f->SetValue(c.input), EDatabaseError) << c.input.toString().toStdString();
            continue;
        }
        f->SetValue(c.input);
        EXPECT_EQ(f->AsString(), QString::fromUtf8(c.asString)) << c.input.toString().toStdString();
        EXPECT_EQ(f->IsNull(), c.isNull) << c.input.toString().toStdString();
        // The value reads back the same after Post as it did from the buffer.
        table.Post();
        EXPECT_EQ(f->AsString(), QString::fromUtf8(c.asString)) << "after post";
    }
}

// On Null the accessors give empty text, 0, 0.0 and false instead of throwing. For 12.5, AsInteger
// rounds half away from zero to 13.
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
    // Until a label is set, DisplayLabel falls back to the field name.
    EXPECT_EQ(name->DisplayLabel(), "Name");
    name->SetDisplayLabel(QStringLiteral("会员名称"));
    EXPECT_EQ(name->DisplayName(), QStringLiteral("会员名称"));
    name->SetReadOnly(true);
    table->Edit();
    // The table is in edit state, so the refusal comes from the read-only flag alone.
    EXPECT_THROW(name->SetAsString(QStringLiteral("x")), EDatabaseError);
    // FieldByName throws for an unknown name while FindField returns nullptr.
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
    // The failed Post keeps edit state, so the changes are not lost.
    EXPECT_THROW(table->Post(), EDatabaseError);
    EXPECT_EQ(table->State(), dsEdit);
}

// '0' forces a digit, '#' shows one only when needed, ',' groups thousands and '%' multiplies by
// 100. Sections split by ';' give the positive, negative and zero forms, the negative one showing
// the absolute value. Values round half away from zero, so 0.0005 shows as 0.001. A value that
// rounds to zero drops its sign: -0.0004 shows as 0.000.
TEST(DisplayFormat, NumbersAndDatesAsTheClientFormatsThem)
{
    struct Case
    {
        const char *format;
        const char *value;
        const char *shown;
    } numbers[] = {
        {"#,##0.###", "1234567.5", "1,234,567.5"},
        {"#,##0.###", "0.0005", "0.001"},
        {"#,##0.###", "-1234.25", "-1,234.25"},
        {"#,##0.###", "0", "0"},
        {"#,##0.000", "12", "12.000"},
        {"#,##0.000", "-0.0004", "0.000"},
        {"#,##0.##%", "0.123", "12.3%"},
        {"#,##0.##%", "1.5", "150%"},
        {"￥0,000.00", "5", "￥0,005.00"},
        {"￥0,000.00", "12345.675", "￥12,345.68"},
        {"0.00;(0.00);零", "-2.5", "(2.50)"},
        {"0.00;(0.00);零", "0", "零"},
        {"#.##", "0.5", ".5"},
        {"0", "2.5", "3"},
        {"0", "-2.5", "-3"},
    };
    for (const Case &c : numbers) {
        EXPECT_EQ(data::FormatNumber(QString::fromUtf8(c.format), *data::Decimal::Parse(QString::fromUtf8(c.value))),
                  QString::fromUtf8(c.shown))
            << c.format << " " << c.value;
    }
    // 'mm' after 'hh' means minutes, as does 'nn'. Elsewhere it is the month, and single 'm' and
    // 'd' are unpadded.
    const QDateTime t(QDate(2024, 3, 9), QTime(14, 5, 6));
    EXPECT_EQ(data::FormatDateTime(QStringLiteral("yyyy-MM-dd"), t), "2024-03-09");
    EXPECT_EQ(data::FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), t), "2024-03-09 14:05:06");
    EXPECT_EQ(data::FormatDateTime(QStringLiteral("yyyy年m月d日 hh:mm"), t), QStringLiteral("2024年3月9日 14:05"));
}

TEST(DisplayFormat, FieldDisplayTextUsesItsFormat)
{
    auto table = MakeTable({{1, QStringLiteral("a"), "1234.5"}});
    TField *value = table->FieldByName(QStringLiteral("Value"));
    // Only DisplayText applies the format; AsString and Text keep the plain value.
    EXPECT_EQ(value->DisplayText(), "1234.5");
    value->SetDisplayFormat(QStringLiteral("#,##0.000"));
    EXPECT_EQ(value->DisplayText(), "1,234.500");
    EXPECT_EQ(value->AsString(), "1234.5");
    EXPECT_EQ(value->Text(), "1234.5");
}

TEST(DisplayFormat, AnyRowCanBeShownWithoutMovingTheCursor)
{
    auto table = MakeTable({{1, QStringLiteral("a"), "1234.5"}, {2, QStringLiteral("b"), nullptr}});
    TField *value = table->FieldByName(QStringLiteral("Value"));
    value->SetDisplayFormat(QStringLiteral("#,##0.000"));
    // DisplayTextOf formats a value read by view row and field index. A Null shows as empty text,
    // and the cursor stays on record 1.
    EXPECT_EQ(value->DisplayTextOf(table->ViewValue(0, value->Index())), "1,234.500");
    EXPECT_EQ(value->DisplayTextOf(table->ViewValue(1, value->Index())), "");
    EXPECT_EQ(table->RecNo(), 1);
}
