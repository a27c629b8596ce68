#pragma once
// One compiled statement of the engine: prepared from a text that may hold several statements (the
// walk goes on from where the previous one ended), bound by parameter name, stepped, and read cell by
// cell in the engine's own storage classes. Finalised when it goes.

#include "platform/data/CellReader.h"
#include "platform/data/RowSink.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Statement : public data::CellReader
{
public:
    Statement() = default;
    ~Statement() override;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Compiles the next statement of utf8Sql from offset on; false when only blanks and comments remain.
    // offset moves past the compiled statement.
    bool PrepareNext(sqlite3 *handle, const QByteArray &utf8Sql, int &offset);
    void Finalize();
    bool IsValid() const { return stmt_ != nullptr; }

    // Binds each parameter the statement names; the resolver gets the name without its ':' and returns
    // the value (an invalid QVariant binds Null).
    void Bind(const std::function<QVariant(const QString &)> &resolve);
    // True with a row, false when done; raises on failure.
    bool Step();
    bool ReturnsRows() const;
    bool IsReadOnly() const;

    int ColumnCount() const;
    QString ColumnName(int column) const;
    QString OriginTable(int column) const;
    QString OriginColumn(int column) const;
    // The columns as fields: from the declared type, or, without one, from the current row's value.
    std::vector<data::FieldDef> Columns() const;
    // The current row's value of a column, as a plain variant (qlonglong, double, QString, QByteArray).
    QVariant Value(int column) const;

    Kind CellKind(int column) const override;
    std::int64_t CellInt(int column) const override;
    double CellFloat(int column) const override;
    QString CellText(int column) const override;
    QByteArray CellBlob(int column) const override;

private:
    sqlite3 *handle_ = nullptr;
    sqlite3_stmt *stmt_ = nullptr;
};

// Binds one value: integers, doubles, decimals (as doubles), Booleans (1/0), texts, date-times (as
// "yyyy-MM-dd HH:mm:ss"), byte arrays; Null for an invalid variant.
void BindValue(sqlite3_stmt *stmt, int index, const QVariant &value);

} // namespace db
