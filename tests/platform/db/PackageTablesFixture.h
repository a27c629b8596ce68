#pragma once
// A package-like SQLite file in a temporary folder, with the tables the client's forms write to.

#include "platform/data/DataErrors.h"
#include "platform/db/TADConnection.h"
#include "platform/db/TADQuery.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The first column of the first row of a statement on a connection, as text ("" for Null or no row).
inline QString ScalarOn(TADConnection &connection, const QString &sql)
{
    TADQuery q;
    q.SetConnection(&connection);
    q.SQL().Add(sql);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0)->AsString();
}

class PackageTablesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("ZELM.DB3"));
        conn.Params().SetValue(QStringLiteral("Database"), path);
        conn.Params().Add(QStringLiteral("DriverID=SQLite"));
        conn.Open();
        conn.ExecSQL(QStringLiteral(R"(
CREATE TABLE Rept_Cust_Duty (DutyCode INTEGER, DutyName NVARCHAR(64));
CREATE TABLE Rept_Cust_Link (CustCode NVARCHAR(8), LinkCode INTEGER, LinkName NVARCHAR(64), DutyCode INTEGER,
  PhoneNumber NVARCHAR(64), FaxNumber NVARCHAR(64), Email NVARCHAR(64), QQNumber NVARCHAR(64));
CREATE TABLE Rept_Cust_Info (CustCode NVARCHAR(8) PRIMARY KEY, CustName NVARCHAR(256), CustAddress NVARCHAR(512),
  PostCode NVARCHAR(8), OrganizationCode TEXT);
CREATE TABLE Rept_Product (ProductCode INTEGER, ProductRoot INTEGER, ProductName NVARCHAR(256), IsReadOnly BIT);
CREATE TABLE Rept_Product_Data (ReptCode INTEGER, ProductCode INTEGER, CustCode NVARCHAR(8),
  LastInventoryCount DECIMAL(18,3), ProductionCount DECIMAL(18,3), SalesValue DECIMAL(18,3));
CREATE TABLE Rept_Status_Data (ReptCode INTEGER, CustCode NVARCHAR(8), StatusCode INTEGER, StatusIndex INTEGER,
  StatusData TEXT);
INSERT INTO Rept_Cust_Duty VALUES (1,'经理'),(2,'会计');
INSERT INTO Rept_Cust_Link VALUES ('C001',1,'张三',1,'010-1',NULL,NULL,NULL),('C001',2,'李四',2,'010-2',NULL,NULL,NULL),
  ('C001',7,'王五',NULL,'010-7',NULL,NULL,NULL);
INSERT INTO Rept_Cust_Info VALUES ('C001','甲公司','北京','100000','ABCDEF');
INSERT INTO Rept_Product VALUES (1,0,'焊机',1),(2,1,'弧焊机',1),(3,2,'逆变弧焊机',0),(4,2,'交流弧焊机',0),(5,0,'配件',1);
INSERT INTO Rept_Product_Data VALUES (2024,3,'C001',10,5,0.1),(2024,4,'C001',NULL,NULL,NULL),(2024,5,'C001',1,2,3);
)"));
    }

    // The first column of the first row of a statement, as text ("" for Null or no row).
    QString Scalar(const QString &sql) { return ScalarOn(conn, sql); }

    QTemporaryDir dir;
    QString path;
    TADConnection conn{QStringLiteral("SQLITE")};
};

// The message of the exception a call raises ("" when none).
template <typename F>
QString ErrorOf(F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return data::ErrorMessage(e);
    }
    return {};
}
