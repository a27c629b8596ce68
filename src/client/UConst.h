// Constant tables of the reporting client: the captions that grid columns and edit labels
// take from their field names, the formula-editor tokens, and the package tables with the
// flag that tells the login which of them to purge of other members' rows.
//
// The tables are constant-initialised (no start-up code runs), so they can be read from
// anywhere, also from other static initialisers, before the data module exists.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>

// One caption entry is "FieldName=Caption"; a caption holding "|" has several title levels,
// outermost first ("LastInventoryCount=上年库存|数量|台/套").
inline constexpr int FieldCaptionCount = 98;
extern const std::array<QStringView, FieldCaptionCount> FieldCaptions;

// Operator and function tokens of the formula editor; the last one explains "ABS".
inline constexpr int FormulaItemCount = 8;
extern const std::array<QStringView, FormulaItemCount> FormulaItems;

struct TDB3Table
{
    QStringView TableName;
    std::uint8_t Purge; // 1: the login deletes other members' rows from this table
};

inline constexpr int DB3TableCount = 12;
extern const std::array<TDB3Table, DB3TableCount> DB3Tables;

// The caption of the first entry whose name equals fieldName without regard to case, with
// surrounding blanks removed; a null QString when no entry names the field (the field then
// keeps its own label).
QString FieldCaption(QStringView fieldName);

// The caption entries as a string list of name=value lines, for a name-value lookup list.
QStringList FieldCaptionList();

// The names of the tables whose purge flag is 1, in the order of DB3Tables: the order in
// which the login runs its DELETE statements.
QStringList PurgedDB3Tables();
