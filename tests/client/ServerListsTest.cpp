// The data module's SQL Server side as the member's client carries it: MSADO1 with its stored
// settings and the fourteen server lists, all closed; a member's login never talks to a server; the
// guard against a second connection looks at both connections.
#include "PackageFixture.h"

#include "client/UData.h"
#include "common/FakeSession.h"
#include "common/TestHooks.h"
#include "platform/ado/TADODataDriverEh.h"
#include "platform/data/DataErrors.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"
#include "support/MSADO.h"

#include <gtest/gtest.h>

namespace {

// Tests share a fake SQL Server session script. The constructor installs its factory before the
// test body builds the package fixture, so every session the data module could open lands in this
// script. The destructor puts the previous factory back for later tests.
class ServerSideTest : public ::testing::Test
{
protected:
    // script is declared before previous_, so it is already constructed when its Factory() is
    // taken in this initializer; swapping the two declarations would call Factory() on an unbuilt
    // object.
    ServerSideTest() : previous_(ado::SetSessionFactory(script.Factory())) {}
    // The destructor body runs before the members are destroyed, so the factory taken from script
    // is replaced while script still exists.
    ~ServerSideTest() override { ado::SetSessionFactory(std::move(previous_)); }
    ado::FakeSessionScript script;

private:
    ado::SessionFactory previous_;
};

// Each value is compared exactly as stored on MSADO1; nothing here connects, so an empty
// connection string and Connected() false are the expected starting state.
TEST_F(ServerSideTest, MsadoCarriesItsStoredSettingsAndStaysClosed)
{
    PackageFixture f;
    TDM &dm = f.DM();
    ASSERT_NE(dm.MSADO1, nullptr);
    EXPECT_EQ(dm.MSADO1->DefaultDatabase(), "ZELM");
    EXPECT_FALSE(dm.MSADO1->LoginPrompt());
    EXPECT_EQ(dm.MSADO1->Provider(), "SQLOLEDB.1");
    EXPECT_EQ(dm.MSADO1->MSADOGUID(), "{B87D7A80-E793-4E7D-9E41-2124637B9D5D}");
    EXPECT_EQ(dm.MSADO1->DefaultHostName(), "(Local)");
    EXPECT_EQ(dm.MSADO1->DefaultUserName(), "sa");
    EXPECT_EQ(dm.MSADO1->SQLExpressName(), "SQLEXPRESS");
    EXPECT_FALSE(dm.MSADO1->SQLExpress());
    EXPECT_FALSE(dm.MSADO1->Connected());
    // The empty string matters for CheckNoConnection, which counts a non-empty connection string
    // as a connection even while Connected() is false.
    EXPECT_TRUE(dm.MSADO1->ConnectionString().isEmpty());

    // A member logs in and the package is purged: no server is asked anything.
    ui::MessageBoxRecorder boxes;
    // The recorder is created first so any dialog raised while opening the package or logging in
    // is caught instead of shown.
    ASSERT_TRUE(dm.DB3CON(f.PackagePath()));
    ASSERT_TRUE(dm.DB3Login(f.Members()[0].creditCode));
    // All calls are checked, not only procedure calls, so an empty list means the script saw no
    // login, statement or procedure from either step.
    EXPECT_TRUE(script.Calls().empty());
    EXPECT_FALSE(dm.MSADO1->Connected());
}

// One table row per server list: driver, memory table and data source are checked together, and
// each failure names its driver through SCOPED_TRACE.
TEST_F(ServerSideTest, FourteenServerListsWithTheirStatementsFieldsAndDrivers)
{
    PackageFixture f;
    TDM &dm = f.DM();
    // treeKey left empty means the table's tree mode is expected off; fields lists the field names
    // in definition order.
    struct Expect
    {
        TADODataDriverEh *driver;
        TMemTableEh *table;
        TDataSource *source;
        QString driverName, tableName, select;
        QStringList fields;
        QString treeKey;
    };
    // The nine lists from Area to Product end with these three registration fields; the last five
    // lists do not.
    const QStringList reg = {"RegCode", "RegUser", "RegTime"};
    // Statement texts are compared character for character after the command lines are joined with
    // a newline, so spacing counts; the State row ends with a newline, meaning its command has a
    // final empty line.
    const Expect lists[] = {
        {dm.AD_Area_SP, dm.MT_Area_SP_, dm.DS_Area_SP_, "AD_Area_SP", "MT_Area_SP_",
         "[dbo].[XH_Cust_Area_Tree]\n:AreaCode,\n:EditCode OUT;", QStringList{"AreaRoot", "AreaCode", "AreaName"} + reg,
         "AreaCode"},
        {dm.AD_Level_SP, dm.MT_Level_SP_, dm.DS_Level_SP_, "AD_Level_SP", "MT_Level_SP_",
         "[dbo].[XH_Cust_Level_List]\n:LevelCode;", QStringList{"LevelCode", "LevelName", "LevelExpense"} + reg, ""},
        {dm.AD_Duty_SP, dm.MT_Duty_SP_, dm.DS_Duty_SP_, "AD_Duty_SP", "MT_Duty_SP_",
         "[dbo].[XH_Cust_Duty_List] \n:DutyCode;", QStringList{"DutyName", "DutyCode"} + reg, ""},
        {dm.AD_Cust_SP, dm.MT_Cust_SP_, dm.DS_Cust_SP_, "AD_Cust_SP", "MT_Cust_SP_",
         "[dbo].[XH_Cust_Info_List]\n:CustCode;",
         QStringList{"CustCode", "CustName", "ShortName", "CustAddress", "LevelCode", "LevelName", "LevelExpense",
                     "AreaCode", "AreaName", "PostCode", "CardCode", "PhoneNumber", "FaxNumber", "WebAddress",
                     "JoinDate", "MajorProduct", "BusinessScope", "OrganizationCode", "InUsed"}
             + reg,
         ""},
        {dm.AD_Rept_Item_SP, dm.MT_Rept_Item_SP_, dm.DS_Rept_Item_SP_, "AD_Rept_Item_SP", "MT_Rept_Item_SP_",
         "[dbo].[XH_Rept_Item_List] \n:ReptCode;",
         QStringList{"ReptCode", "ReptName", "ReptYear", "MonthBegin", "MonthEnd", "MonthCount"} + reg, ""},
        {dm.AD_Dir_SP, dm.MT_Dir_SP_, dm.DS_Dir_SP_, "AD_Dir_SP", "MT_Dir_SP_",
         "[dbo].[XH_Cust_Files_Tree]\n:DirCode,\n:EditCode OUT;", QStringList{"DirRoot", "DirCode", "DirName"} + reg,
         "DirCode"},
        {dm.AD_Status_SP, dm.MT_Status_SP_, dm.DS_Status_SP_, "AD_Status_SP", "MT_Status_SP_",
         "[dbo].[XH_Rept_Status_Tree]\n:ReptCode,\n:StatusCode,\n:EditCode OUT;",
         QStringList{"ReptCode", "StatusRoot", "StatusCode", "StatusName"} + reg, "StatusCode"},
        {dm.AD_State_SP, dm.MT_State_SP_, dm.DS_State_SP_, "AD_State_SP", "MT_State_SP_",
         "[dbo].[XH_Rept_State_Tree]\n:ReptCode,\n:StateCode,\n:EditCode  OUT;\n",
         QStringList{"ReptCode", "StateRoot", "StateCode", "StateName"} + reg, "StateCode"},
        {dm.AD_Product_SP, dm.MT_Product_SP_, dm.DS_Product_SP_, "AD_Product_SP", "MT_Product_SP_",
         "[dbo].[XH_Rept_Product_Tree_SP]\n:ReptCode ,\n:RootCode ",
         QStringList{"ReptCode", "ProductRoot", "ProductCode", "ProductName"} + reg, "ProductCode"},
        {dm.AD_Group_SP,
         dm.MT_Group_SP_,
         dm.DS_Group_SP_,
         "AD_Group_SP",
         "MT_Group_SP_",
         "[dbo].[XH_User_Group_List];",
         {"UnitesID", "UCode", "UnitesName"},
         ""},
        {dm.AD_User_SP,
         dm.MT_User_SP_,
         dm.DS_User_SP_,
         "AD_User_SP",
         "MT_User_SP_",
         "[dbo].[XH_User_List] \n:UnitesID;",
         {"UnitesID", "OpraCoding", "OpraName", "Used"},
         ""},
        {dm.AD_Param_Type,
         dm.MT_Param_Type_,
         dm.DS_Param_Type_,
         "AD_Param_Type",
         "MT_Param_Type_",
         "SELECT  *\nFROM    dbo.XH_Rept_Params_Type();",
         {"TypeCode", "TypeName", "IsReadOnly"},
         ""},
        {dm.AD_Rept_Cust_SP,
         dm.MT_Rept_Cust_SP_,
         dm.DS_Rept_Cust_SP_,
         "AD_Rept_Cust_SP",
         "MT_Rept_Cust_SP_",
         "[dbo].[XH_Rept_Cust_List]\n:ReptCode,\n:CustCode;",
         {"ReptCode", "CustCode", "CustName"},
         ""},
        {dm.AD_Status_Root,
         dm.MT_Status_Root_,
         dm.DS_Status_Root_,
         "AD_Status_Root",
         "MT_Status_Root_",
         "[dbo].[XH_Rept_Status_Root_List]  \n:ReptCode;",
         {"StatusCode", "StatusName"},
         ""},
    };
    for (const Expect &e : lists) {
        SCOPED_TRACE(e.driverName.toStdString());
        ASSERT_NE(e.driver, nullptr);
        EXPECT_EQ(e.driver->Name(), e.driverName);
        // Every list's driver points at the same MSADO1 object, compared by address through get().
        EXPECT_EQ(e.driver->ADOConnection(), dm.MSADO1.get());
        EXPECT_EQ(e.driver->SelectCommand().CommandText().join('\n'), e.select);
        EXPECT_EQ(e.table->Name(), e.tableName);
        EXPECT_EQ(e.table->DataDriver(), e.driver);
        // No list is active after construction, which is why the script is still empty at the end
        // of this test.
        EXPECT_FALSE(e.table->Active());
        EXPECT_EQ(e.source->DataSet(), e.table);
        QStringList names;
        for (int i = 0; i < e.table->FieldCount(); ++i)
            names << e.table->Fields(i)->FieldName();
        // The names are compared as ordered lists, so the same fields in another order fail.
        EXPECT_EQ(names, e.fields);
        // Tree mode is expected on for exactly the five rows with a tree key (Area, Dir, Status,
        // State, Product) and off for the other nine.
        EXPECT_EQ(e.table->TreeList().Active, !e.treeKey.isEmpty());
        if (!e.treeKey.isEmpty()) {
            EXPECT_EQ(e.table->TreeList().KeyFieldName, e.treeKey);
        }
    }
    // Spot checks of properties the table does not cover.
    EXPECT_TRUE(dm.MT_Area_SP_->ReadOnly());
    EXPECT_EQ(dm.MT_Level_SP_->FieldByName("LevelExpense")->DisplayFormat(), "￥0,000.00");
    EXPECT_EQ(dm.MT_Level_SP_->FieldByName("LevelExpense")->DisplayLabel(), "会费标准");
    EXPECT_EQ(dm.MT_Cust_SP_->FieldByName("CustName")->Size(), 256);
    // The State statement text marks EditCode as OUT; the parameter object itself is input-output
    // with a size of 64.
    const TParameter *edit = dm.AD_State_SP->SelectCommand().Parameters().ParamByName("EditCode");
    EXPECT_EQ(edit->Direction, pdInputOutput);
    EXPECT_EQ(edit->Size, 64);
    EXPECT_EQ(dm.AD_Product_SP->SelectCommand().Parameters().ParamByName("RootCode")->DataType, ftBoolean);
    EXPECT_EQ(dm.AD_User_SP->SelectCommand().Parameters().ParamByName("UnitesID")->Size, 8);
    // Inspecting every list's setup sent nothing to the fake server.
    EXPECT_TRUE(script.Calls().empty());
}

// The guard is tried against the server connection string and then against the package connection.
TEST_F(ServerSideTest, GuardLooksAtBothConnections)
{
    PackageFixture f;
    TDM &dm = f.DM();
    EXPECT_NO_THROW(dm.CheckNoConnection());
    // Only a connection string is set and MSADO1 stays unconnected; the string alone is enough to
    // make the guard throw.
    dm.MSADO1->SetConnectionString(QStringLiteral("Provider=SQLOLEDB.1;"));
    try {
        dm.CheckNoConnection();
        FAIL() << "a server connection string was let through";
    } catch (const EDatabaseError &e) {
        // data::ErrorMessage gives the text carried by the exception, compared in full.
        EXPECT_EQ(data::ErrorMessage(e), QStringLiteral("数据库已经连接！！！"));
    }
    // Clearing the string takes the server side out again, so the final throw can only come from
    // the package connection.
    dm.MSADO1->SetConnectionString({});
    ui::MessageBoxRecorder boxes;
    ASSERT_TRUE(dm.DB3CON(f.PackagePath()));
    // With the package opened by DB3CON the guard throws although MSADO1 has no connection string.
    EXPECT_THROW(dm.CheckNoConnection(), EDatabaseError);
}

} // namespace
