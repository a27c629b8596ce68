// The data module's SQL Server side: the connection MSADO1 with its stored settings and the server's
// lists on it. The client creates them so that the module has its whole shape; nothing in the
// member's path opens them.
#include "client/UData.h"

#include "platform/ado/TADODataDriverEh.h"
#include "platform/ado/TADODataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"
#include "support/MSADO.h"

namespace {

// Fields as "name:type[:label[:format]]"; types i integer, b Boolean, d date-time, m decimal,
// s<n> text of n characters.
void AddFields(TMemTableEh *table, const QStringList &specs)
{
    // Each spec is split on colons, so "AreaName:s256:区域名称" gives the name AreaName, type s256
    // (wide text of 256) and a display label. "LevelExpense:m:会费标准:￥0,000.00" gives a BCD field
    // with both a label and a display format.
    for (const QString &spec : specs) {
        const QStringList part = spec.split(u':');
        const QString &type = part[1];
        // Any type not matched below, including i, stays an integer with size 0. Only text types
        // carry a size.
        TFieldType ft = ftInteger;
        int size = 0;
        if (type == u"b")
            ft = ftBoolean;
        else if (type == u"d")
            ft = ftDateTime;
        else if (type == u"m")
            ft = ftBCD;
        else if (type.startsWith(u's')) {
            ft = ftWideString;
            size = type.mid(1).toInt();
        }
        TField *field = table->AddField(part[0], ft, size);
        // An empty third part sets no label. That lets "name:type::format" give a format without a
        // label.
        if (part.size() > 2 && !part[2].isEmpty())
            field->SetDisplayLabel(part[2]);
        // A fourth part is applied as the display format even when it is empty.
        if (part.size() > 3)
            field->SetDisplayFormat(part[3]);
    }
}

// Parameters named in the select text: codes are integers, EditCode a text of 64 in and out,
// CustCode and UnitesID texts of 8, RootCode a Boolean.
void DeclareParameters(TADOCommandEh &command, const QStringList &names)
{
    // Each name becomes one parameter with a null starting value. Names not singled out, such as
    // AreaCode, ReptCode or DirCode, fall to the integer input case.
    for (const QString &name : names) {
        if (name == u"EditCode")
            command.Parameters().CreateParameter(name, ftWideString, pdInputOutput, 64, QVariant());
        else if (name == u"CustCode" || name == u"UnitesID")
            command.Parameters().CreateParameter(name, ftWideString, pdInput, 8, QVariant());
        else if (name == u"RootCode")
            command.Parameters().CreateParameter(name, ftBoolean, pdInput, 0, QVariant());
        else
            command.Parameters().CreateParameter(name, ftInteger, pdInput, 0, QVariant());
    }
}

// The registration fields are appended to the field specs of the first nine lists, from Area
// through Product. The last five lists do without them.
const QStringList kReg = {QStringLiteral("RegCode:s8"), QStringLiteral("RegUser:s64"), QStringLiteral("RegTime:d")};

} // namespace

// A TADODataSet qualifies by its own connection. A TMemTableEh qualifies through an ADO driver
// bound to MSADO1. Any other class, a table with no driver or a table with a non-ADO driver gives
// false.
bool TDM::DS_IS_ServerDataSet(TDataSet *Sender) const
{
    if (auto *ado = dynamic_cast<TADODataSet *>(Sender))
        return ado->Connection() == MSADO1.get();
    auto *table = dynamic_cast<TMemTableEh *>(Sender);
    // A failed cast to TMemTableEh (including a null Sender) leaves driver null, so the final test
    // is false.
    auto *driver = table ? dynamic_cast<TADODataDriverEh *>(table->DataDriver()) : nullptr;
    return driver && driver->ADOConnection() == MSADO1.get();
}

// Assigning a new TMSADO destroys any earlier one. This must run before CreateServerLists, because
// each driver keeps MSADO1's raw pointer. MSADO1 must not be replaced while the lists exist.
void TDM::CreateServerConnection()
{
    MSADO1 = std::make_unique<TMSADO>(this);
    MSADO1->SetDefaultDatabase(QStringLiteral("ZELM"));
    MSADO1->SetLoginPrompt(false);
    MSADO1->SetProvider(QStringLiteral("SQLOLEDB.1"));
    MSADO1->SetMSADOVersion(QStringLiteral("10.0"));
    MSADO1->SetMSADOGUID(QStringLiteral("{B87D7A80-E793-4E7D-9E41-2124637B9D5D}"));
    MSADO1->SetDefaultHostName(QStringLiteral("(Local)"));
    MSADO1->SetDefaultUserName(QStringLiteral("sa"));
    MSADO1->SetSQLExpressName(QStringLiteral("SQLEXPRESS"));
}

// Builds fourteen driver, table and source triples from one table of entries.
void TDM::CreateServerLists()
{
    // Each entry binds by reference to the TDM member pointers. Assigning through driver, table
    // and source in the loop stores the new objects straight into those members.
    struct List
    {
        TADODataDriverEh *&driver;
        TMemTableEh *&table;
        TDataSource *&source;
        const char *driverName;
        const char *suffix;
        QStringList select;
        QStringList params;
        QStringList fields;
        // A null treeKey means a flat list. When it is set, treeParent names the field holding the
        // parent's key.
        const char *treeKey = nullptr;
        const char *treeParent = nullptr;
        // Only the Area entry passes true here. Every other table stays editable.
        bool readOnly = false;
    };
    // Turns UTF-16 literals into a QStringList, so select lines, parameter names and field specs
    // can be written inline.
    auto S = [](std::initializer_list<const char16_t *> items) {
        QStringList out;
        for (const char16_t *i : items)
            out << QString::fromUtf16(i);
        return out;
    };
    // Entry fields in order: driver, table, source, driver name, name suffix, select lines,
    // parameter names, field specs, then the optional tree key, tree parent and read-only flag.
    // Group and Param_Type pass an empty parameter list.
    List lists[] = {
        {AD_Area_SP, MT_Area_SP_, DS_Area_SP_, "AD_Area_SP", "Area_SP_",
         S({u"[dbo].[XH_Cust_Area_Tree]", u":AreaCode,", u":EditCode OUT;"}), S({u"AreaCode", u"EditCode"}),
         S({u"AreaRoot:i", u"AreaCode:i", u"AreaName:s256:区域名称"}) + kReg, "AreaCode", "AreaRoot", true},
        {AD_Level_SP, MT_Level_SP_, DS_Level_SP_, "AD_Level_SP", "Level_SP_",
         S({u"[dbo].[XH_Cust_Level_List]", u":LevelCode;"}), S({u"LevelCode"}),
         S({u"LevelCode:i", u"LevelName:s64:会员等级", u"LevelExpense:m:会费标准:￥0,000.00"}) + kReg},
        {AD_Duty_SP, MT_Duty_SP_, DS_Duty_SP_, "AD_Duty_SP", "Duty_SP_",
         S({u"[dbo].[XH_Cust_Duty_List] ", u":DutyCode;"}), S({u"DutyCode"}),
         S({u"DutyName:s64:职务名称", u"DutyCode:i"}) + kReg},
        {AD_Cust_SP, MT_Cust_SP_, DS_Cust_SP_, "AD_Cust_SP", "Cust_SP_",
         S({u"[dbo].[XH_Cust_Info_List]", u":CustCode;"}), S({u"CustCode"}),
         S({u"CustCode:s8:会员编号", u"CustName:s256:会员名称", u"ShortName:s8:会员简称", u"CustAddress:s512",
            u"LevelCode:i", u"LevelName:s64:会员等级", u"LevelExpense:m", u"AreaCode:i", u"AreaName:s256",
            u"PostCode:s8", u"CardCode:s64", u"PhoneNumber:s64", u"FaxNumber:s64", u"WebAddress:s256", u"JoinDate:d",
            u"MajorProduct:s512", u"BusinessScope:s512", u"OrganizationCode:s64", u"InUsed:b"})
             + kReg},
        {AD_Rept_Item_SP, MT_Rept_Item_SP_, DS_Rept_Item_SP_, "AD_Rept_Item_SP", "Rept_Item_SP_",
         S({u"[dbo].[XH_Rept_Item_List] ", u":ReptCode;"}), S({u"ReptCode"}),
         S({u"ReptCode:i", u"ReptName:s256:项目名称", u"ReptYear:i:所属年份", u"MonthBegin:i:起始月份",
            u"MonthEnd:i:结束月份", u"MonthCount:i:累计月数"})
             + kReg},
        {AD_Dir_SP, MT_Dir_SP_, DS_Dir_SP_, "AD_Dir_SP", "Dir_SP_",
         S({u"[dbo].[XH_Cust_Files_Tree]", u":DirCode,", u":EditCode OUT;"}), S({u"DirCode", u"EditCode"}),
         S({u"DirRoot:i", u"DirCode:i", u"DirName:s256"}) + kReg, "DirCode", "DirRoot"},
        {AD_Status_SP, MT_Status_SP_, DS_Status_SP_, "AD_Status_SP", "Status_SP_",
         S({u"[dbo].[XH_Rept_Status_Tree]", u":ReptCode,", u":StatusCode,", u":EditCode OUT;"}),
         S({u"ReptCode", u"StatusCode", u"EditCode"}),
         S({u"ReptCode:i", u"StatusRoot:i", u"StatusCode:i", u"StatusName:s256"}) + kReg, "StatusCode", "StatusRoot"},
        {AD_State_SP, MT_State_SP_, DS_State_SP_, "AD_State_SP", "State_SP_",
         S({u"[dbo].[XH_Rept_State_Tree]", u":ReptCode,", u":StateCode,", u":EditCode  OUT;", u""}),
         S({u"ReptCode", u"StateCode", u"EditCode"}),
         S({u"ReptCode:i", u"StateRoot:i", u"StateCode:i", u"StateName:s256"}) + kReg, "StateCode", "StateRoot"},
        {AD_Product_SP, MT_Product_SP_, DS_Product_SP_, "AD_Product_SP", "Product_SP_",
         S({u"[dbo].[XH_Rept_Product_Tree_SP]", u":ReptCode ,", u":RootCode "}), S({u"ReptCode", u"RootCode"}),
         S({u"ReptCode:i", u"ProductRoot:i", u"ProductCode:i", u"ProductName:s256"}) + kReg, "ProductCode",
         "ProductRoot"},
        {AD_Group_SP,
         MT_Group_SP_,
         DS_Group_SP_,
         "AD_Group_SP",
         "Group_SP_",
         S({u"[dbo].[XH_User_Group_List];"}),
         {},
         S({u"UnitesID:s8", u"UCode:s16", u"UnitesName:s64"})},
        {AD_User_SP, MT_User_SP_, DS_User_SP_, "AD_User_SP", "User_SP_", S({u"[dbo].[XH_User_List] ", u":UnitesID;"}),
         S({u"UnitesID"}), S({u"UnitesID:s8", u"OpraCoding:s8", u"OpraName:s64", u"Used:b"})},
        {AD_Param_Type,
         MT_Param_Type_,
         DS_Param_Type_,
         "AD_Param_Type",
         "Param_Type_",
         S({u"SELECT  *", u"FROM    dbo.XH_Rept_Params_Type();"}),
         {},
         S({u"TypeCode:i", u"TypeName:s64", u"IsReadOnly:b"})},
        {AD_Rept_Cust_SP, MT_Rept_Cust_SP_, DS_Rept_Cust_SP_, "AD_Rept_Cust_SP", "Rept_Cust_SP_",
         S({u"[dbo].[XH_Rept_Cust_List]", u":ReptCode,", u":CustCode;"}), S({u"ReptCode", u"CustCode"}),
         S({u"ReptCode:i", u"CustCode:s8:会员编码", u"CustName:s256:会员名称"})},
        {AD_Status_Root, MT_Status_Root_, DS_Status_Root_, "AD_Status_Root", "Status_Root_",
         S({u"[dbo].[XH_Rept_Status_Root_List]  ", u":ReptCode;"}), S({u"ReptCode"}),
         S({u"StatusCode:i", u"StatusName:s256"})},
    };
    // For each entry, the driver is created first, then the table on it, then the source on the
    // table. The table and source take "MT_" and "DS_" plus the suffix, so "Area_SP_" yields
    // MT_Area_SP_ and DS_Area_SP_.
    for (List &l : lists) {
        l.driver = new TADODataDriverEh(QLatin1String(l.driverName));
        l.driver->SetADOConnection(MSADO1.get());
        // Parameters come from the entry's params list, not from parsing the select text. Each
        // list's names must match the colon-prefixed names in its select lines.
        l.driver->SelectCommand().SetCommandText(l.select);
        DeclareParameters(l.driver->SelectCommand(), l.params);
        // The objects are created with plain new and held only by the TDM members. FreeServerLists
        // is what deletes them.
        l.table = new TMemTableEh(QStringLiteral("MT_") + QLatin1String(l.suffix));
        l.table->SetDataDriver(l.driver);
        AddFields(l.table, l.fields);
        l.table->SetReadOnly(l.readOnly);
        // For Area, for example, rows link by AreaCode as the key and AreaRoot as the parent
        // reference. This turns the flat result into a tree.
        if (l.treeKey) {
            auto &tree = l.table->TreeList();
            tree.Active = true;
            tree.KeyFieldName = QLatin1String(l.treeKey);
            tree.RefParentFieldName = QLatin1String(l.treeParent);
        }
        l.source = new TDataSource(QStringLiteral("DS_") + QLatin1String(l.suffix));
        l.source->SetDataSet(l.table);
    }
}

// The three arrays name the same fourteen lists as CreateServerLists.
void TDM::FreeServerLists()
{
    TDataSource *sources[] = {DS_Area_SP_, DS_Level_SP_,   DS_Duty_SP_,      DS_Cust_SP_,    DS_Rept_Item_SP_,
                              DS_Dir_SP_,  DS_Status_SP_,  DS_State_SP_,     DS_Product_SP_, DS_Group_SP_,
                              DS_User_SP_, DS_Param_Type_, DS_Rept_Cust_SP_, DS_Status_Root_};
    TMemTableEh *tables[] = {MT_Area_SP_, MT_Level_SP_,   MT_Duty_SP_,      MT_Cust_SP_,    MT_Rept_Item_SP_,
                             MT_Dir_SP_,  MT_Status_SP_,  MT_State_SP_,     MT_Product_SP_, MT_Group_SP_,
                             MT_User_SP_, MT_Param_Type_, MT_Rept_Cust_SP_, MT_Status_Root_};
    TADODataDriverEh *drivers[] = {AD_Area_SP, AD_Level_SP,   AD_Duty_SP,      AD_Cust_SP,    AD_Rept_Item_SP,
                                   AD_Dir_SP,  AD_Status_SP,  AD_State_SP,     AD_Product_SP, AD_Group_SP,
                                   AD_User_SP, AD_Param_Type, AD_Rept_Cust_SP, AD_Status_Root};
    // Sources go first, then tables, then drivers. That is the reverse of how they were wired, so
    // no object is deleted while another still set to use it remains.
    for (TDataSource *s : sources)
        delete s;
    for (TMemTableEh *t : tables)
        delete t;
    for (TADODataDriverEh *d : drivers)
        delete d;
}
