#pragma once
// The field types the client's datasets know. The names follow the platform's dataset family, since
// the client's code tests them by these names (a decimal field is "BCD" there).

enum TFieldType {
    ftUnknown,
    ftInteger,    // 32-bit in the client's eyes; held as 64 bits
    ftLargeint,   // 64-bit integer
    ftFloat,      // binary double (only for values the engine hands without a declared type)
    ftBCD,        // decimal with 18 digits, 3 after the point (data::Decimal)
    ftWideString, // text of at most Size characters
    ftWideMemo,   // text without a length
    ftBoolean,
    ftDateTime, // TDateTime: days since 1899-12-30, the time of day as the fraction
    ftBlob,
};
