// The association's catalogues in the demo package: the reporting item, contact duties,
// economic parameters, countries and regions, status items and the product tree. They are
// shared by all members (the login keeps them whole).
#pragma once

#include <QString>

#include <span>

namespace demo {

// The catalogue texts are UTF-16 literals.
inline QString Str(const char16_t *text)
{
    return QString::fromUtf16(text);
}

inline constexpr int kReptCode = 7;
inline constexpr char16_t kReptName[] = u"2024年度电焊机行业经济运行统计";

struct DutyDef
{
    int code;
    const char16_t *name;
};

struct ParamDef
{
    int code;
    const char16_t *name;
    const char16_t *typeName;
    const char16_t *mark;
    int order; // within its type
};

struct StateDef
{
    int code;
    int root;
    const char16_t *name;
};

struct StatusDef
{
    int code;
    int root; // 0 for a category
    const char16_t *name;
    int readOnly; // 0 for an item the member fills in
    int order;
};

struct ProductDef
{
    int code;
    int root;
    const char16_t *name;
    bool heading;       // catalogue heading: read-only, no figures
    int unitPriceMilli; // ten thousand yuan per unit, in thousandths
    bool reported;      // members hold a data row for it
};

std::span<const DutyDef> Duties();
std::span<const ParamDef> Params();
std::span<const StateDef> States();
std::span<const StatusDef> StatusItems();
std::span<const ProductDef> Products();

} // namespace demo
