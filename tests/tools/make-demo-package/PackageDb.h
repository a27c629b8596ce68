// Reads a package built by the demo builder, straight through the SQLite C API.
#pragma once

#include "make-demo-package/DemoPackage.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>
#include <vector>

struct sqlite3;

class PackageDb
{
public:
    // vfs and key: open an encrypted package; without them a plain one.
    explicit PackageDb(const QString &path, const char *vfs = nullptr, const char *key = nullptr);
    ~PackageDb();
    PackageDb(const PackageDb &) = delete;
    PackageDb &operator=(const PackageDb &) = delete;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    sqlite3 *handle() const { return db_; }

    // Rows of a statement, each a list of values (NULL as a null QVariant). Fails the
    // running test on an error.
    std::vector<QVariantList> rows(const QString &sql);
    QVariant value(const QString &sql); // first column of the first row
    void exec(const QString &sql);

private:
    sqlite3 *db_ = nullptr;
    QString error_;
};

// The decimal key of the parameter check: "%.3f", the point removed, read as an integer.
qint64 DecimalKey(double value);

// The tables from which the login deletes other members' rows.
inline const QStringList kPurgedTables{QStringLiteral("Rept_Cust_Info"),    QStringLiteral("Rept_Params_Data"),
                                       QStringLiteral("Rept_Product_Data"), QStringLiteral("Rept_Product_Export_Data"),
                                       QStringLiteral("Rept_Status_Data"),  QStringLiteral("Rept_Cust_Link")};

// An unencrypted demo package of the default three members in a temporary folder.
class PlainDemoPackage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("ZELM.DB3"));
        DemoPackageOptions options;
        options.encrypted = false;
        members = WriteDemoPackage(path, options);
        db = std::make_unique<PackageDb>(path);
        ASSERT_TRUE(db->ok()) << db->error().toStdString();
    }

    QTemporaryDir dir;
    QString path;
    std::vector<DemoMember> members;
    std::unique_ptr<PackageDb> db;
};
