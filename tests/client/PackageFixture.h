// A demo package in a temporary folder, with a data module pointed at it, for the data module's and
// the login window's tests. The settings file lives in the same folder.
#pragma once

#include "make-demo-package/DemoPackage.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>
#include <vector>

class TDM;

class PackageFixture
{
public:
    explicit PackageFixture(int members = 3);
    ~PackageFixture();
    PackageFixture(const PackageFixture &) = delete;
    PackageFixture &operator=(const PackageFixture &) = delete;

    QString Folder() const { return dir_.path(); }
    QString PackagePath() const { return dir_.filePath(QStringLiteral("ZELM.DB3")); }
    QString SettingsPath() const { return dir_.filePath(QStringLiteral("cnfg/mirdane.ini")); }
    const std::vector<DemoMember> &Members() const { return members_; }

    // The data module of the test, its settings file in this folder (created on first use).
    TDM &DM();
    // Frees the data module; the next DM() makes a new one, as a new start of the program does.
    void Restart();

    // Statements and queries straight on a package, without the data module.
    static void Exec(const QString &package, const QString &sql);
    static QVariant Scalar(const QString &package, const QString &sql);
    void Exec(const QString &sql) const { Exec(PackagePath(), sql); }
    QVariant Scalar(const QString &sql) const { return Scalar(PackagePath(), sql); }
    // The distinct CustCode values of a table, sorted; "NULL" for rows without one.
    QStringList CustCodes(const QString &table) const;
    // Rows per table of the twelve package tables; -1 for a table the package lacks.
    static QMap<QString, int> RowCounts(const QString &package);
    QMap<QString, int> RowCounts() const { return RowCounts(PackagePath()); }

private:
    QTemporaryDir dir_;
    std::vector<DemoMember> members_;
    std::unique_ptr<TDM> dm_;
};
