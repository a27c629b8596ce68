#include "make-demo-package/PackageSchema.h"

namespace demo {

// No keys or constraints: the association's export carries none, and the client keys its
// own updates. Column order is the one the client's row-fetch statements read.
const std::array<PackageTableDdl, 12> kPackageTables{{
    {"Rept_Cust_Info", "CREATE TABLE Rept_Cust_Info ("
                       "CustCode NVARCHAR(8), CustName NVARCHAR(256), CustAddress NVARCHAR(512), "
                       "PostCode NVARCHAR(8), PhoneNumber NVARCHAR(64), FaxNumber NVARCHAR(64), "
                       "WebAddress NVARCHAR(256), MajorProduct NVARCHAR(512), BusinessScope NVARCHAR(512), "
                       "OrganizationCode TEXT)"},
    {"Rept_Item", "CREATE TABLE Rept_Item (ReptCode INTEGER, ReptName NVARCHAR(256))"},
    {"Rept_Params", "CREATE TABLE Rept_Params ("
                    "ParamCode INTEGER, ParamName NVARCHAR(256), TypeName NVARCHAR(64), "
                    "ParamMark NVARCHAR(2048), ParamOrder INTEGER)"},
    {"Rept_State", "CREATE TABLE Rept_State (StateCode INTEGER, StateRoot INTEGER, StateName NVARCHAR(256))"},
    {"Rept_Status", "CREATE TABLE Rept_Status ("
                    "StatusCode INTEGER, StatusRoot INTEGER, StatusName NVARCHAR(256), IsReadOnly INTEGER, "
                    "StatusOrder INTEGER)"},
    {"Rept_Product", "CREATE TABLE Rept_Product ("
                     "ProductCode INTEGER, ProductRoot INTEGER, ProductName NVARCHAR(256), IsReadOnly BOOLEAN)"},
    {"Rept_Params_Data", "CREATE TABLE Rept_Params_Data ("
                         "ReptCode INTEGER, ParamCode INTEGER, CustCode NVARCHAR(8), "
                         "LastParamValue DECIMAL(18,3), ParamValue DECIMAL(18,3))"},
    {"Rept_Product_Data", "CREATE TABLE Rept_Product_Data ("
                          "ReptCode INTEGER, ProductCode INTEGER, CustCode NVARCHAR(8), "
                          "LastInventoryCount DECIMAL(18,3), LastInventoryValue DECIMAL(18,3), "
                          "ProductionCount DECIMAL(18,3), ProductionValue DECIMAL(18,3), "
                          "SalesCount DECIMAL(18,3), SalesValue DECIMAL(18,3), "
                          "ExportCount DECIMAL(18,3), ExportValue DECIMAL(18,3), "
                          "InventoryCount DECIMAL(18,3), InventoryValue DECIMAL(18,3))"},
    {"Rept_Product_Export_Data", "CREATE TABLE Rept_Product_Export_Data ("
                                 "ReptCode INTEGER, CustCode NVARCHAR(8), ProductCode INTEGER, StateCode INTEGER, "
                                 "ExportValue DECIMAL(18,3), ExportCount DECIMAL(18,3))"},
    {"Rept_Status_Data", "CREATE TABLE Rept_Status_Data ("
                         "ReptCode INTEGER, CustCode NVARCHAR(8), StatusCode INTEGER, StatusIndex INTEGER, "
                         "StatusData TEXT)"},
    {"Rept_Cust_Link", "CREATE TABLE Rept_Cust_Link ("
                       "CustCode NVARCHAR(8), LinkCode INTEGER, LinkName NVARCHAR(64), DutyCode INTEGER, "
                       "PhoneNumber NVARCHAR(64), FaxNumber NVARCHAR(64), Email NVARCHAR(64), QQNumber NVARCHAR(64))"},
    {"Rept_Cust_Duty", "CREATE TABLE Rept_Cust_Duty (DutyCode INTEGER, DutyName NVARCHAR(64))"},
}};

} // namespace demo
