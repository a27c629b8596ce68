/*
 * Defines the caption, formula-token and package-table arrays, and three readers over them.
 * FieldCaption scans the name=caption entries one by one. FieldCaptionList copies the entries
 * whole as lines. PurgedDB3Tables filters the table list by its purge flag, keeping the declared
 * order.
 */
#include "client/UConst.h"

// More entries than FieldCaptionCount would not compile. Fewer would leave trailing empty views:
// FieldCaption skips them because they hold no '=', but FieldCaptionList would copy them as empty
// lines.
constinit const std::array<QStringView, FieldCaptionCount> FieldCaptions{
    u"AreaCode=区域名称",
    u"AreaName=区域名称",
    u"AreaRoot=所属区域",
    u"AreaRootName=所属区域",
    u"DutyCode=职务名称",
    u"DutyName=职务名称",
    u"RegUser=编辑人员",
    u"RegTime=编辑时间",
    u"RegMark=备注信息",
    u"Uname=用户和用户组",
    u"ModuName=模块名称",
    u"OpLimit=权限类型",
    u"LevelCode=会员等级",
    u"LevelName=会员等级",
    u"LevelExpense=会费标准",
    u"ProductRoot=所属产品",
    u"ProductName=产品名称",
    u"StateCode=国家/地区",
    u"StateName=国家/地区",
    u"StateRoot=所属地区",
    u"LastStatusData=上年指标内容",
    u"StatusName=指标名称",
    u"StatusData=指标内容",
    u"StatusRoot=所属指标",
    u"DirName=文件夹名称",
    u"DirRoot=所属文件夹",
    u"FileName=文件名称",
    u"FileSize=文件大小",
    u"FileTime=修改时间",
    u"FileEXT=文件类型",
    u"FileVER=文件版本",
    u"ParamName=指标名称",
    u"ParamMark=指标描述",
    u"TypeCode=指标类型",
    u"TypeName=指标类型",
    u"LastParamValue=上年指标内容",
    u"ParamValue=指标内容",
    u"StandardWeight=权数",
    u"StandardValue=全国标准值",
    u"OperationCode=运算标识",
    u"OperationFormulaHas=计算公式",
    u"OperationFormula=计算公式",
    u"CustCode=会员编号",
    u"CustCount=会员数量",
    u"CustName=会员名称",
    u"Accounts=应收",
    u"Received=实收",
    u"CollectionBalance=差额",
    u"CollectionPercentage=收缴率",
    u"ExpenseYear=年份",
    u"ShortName=会员简称",
    u"CustAddress=联系地址",
    u"PostCode=邮编",
    u"CardCode=会员证号",
    u"PhoneNumber=电话",
    u"FaxNumber=传真",
    u"WebAddress=网站",
    u"JoinDate=入会时间",
    u"MajorProduct=主要产品",
    u"BusinessScope=经营范围",
    u"OrganizationCode=社会统一信用代码",
    u"CustCount=会员单位",
    u"LinkCount=联系人",
    u"PrintName=项目名称",
    u"LinkName=联系人姓名",
    u"LinkMark=备注信息",
    u"InUsed=使用状态",
    u"Used=使用状态",
    u"Email=电子邮件",
    u"QQNumber=QQ",
    u"StyleName=样式名称",
    u"PageWidthPX=页面宽度(cm)",
    u"PageHeightPX=页面高度(cm)",
    u"SDDefault=默认发件人",
    u"SDName=发件人姓名",
    u"SDUnit=发件人单位",
    u"SDAddress=发件人地址",
    u"SDPhoneNumber=发件人电话",
    u"TOName=收件人姓名",
    u"TOUnit=收件人单位",
    u"TOAddress=收件人地址",
    u"TOPostCode=收件人邮编",
    u"TOPhoneNumber=收件人电话",
    u"ReptName=项目名称",
    u"ReptYear=项目年份",
    u"MonthBegin=起始月份",
    u"MonthEnd=结束月份",
    u"MonthCount=累计月数",
    u"LastInventoryCount=上年库存|数量|台/套",
    u"LastInventoryValue=上年库存|价值|万元",
    u"ProductionCount=本年生产|数量|台/套",
    u"ProductionValue=本年生产|价值|万元",
    u"SalesCount=本年内销|数量|台/套",
    u"SalesValue=本年内销|价值|万元",
    u"ExportCount=本年外贸|数量|台/套",
    u"ExportValue=本年外贸|价值|万元",
    u"InventoryCount=本年库存|数量|台/套",
    u"InventoryValue=本年库存|价值|万元",
};

constinit const std::array<QStringView, FormulaItemCount> FormulaItems{
    u"(", u")", u"+", u"-", u"*", u"/", u"ABS", u"取绝对值如ABS(1-2)=1",
};

// The outer braces are for std::array, the inner ones for its built-in array of TDB3Table
// aggregates. Six tables carry flag 1, so PurgedDB3Tables yields six names.
constinit const std::array<TDB3Table, DB3TableCount> DB3Tables{{
    {u"Rept_Cust_Info", 1},
    {u"Rept_Item", 0},
    {u"Rept_Params", 0},
    {u"Rept_State", 0},
    {u"Rept_Status", 0},
    {u"Rept_Product", 0},
    {u"Rept_Params_Data", 1},
    {u"Rept_Product_Data", 1},
    {u"Rept_Product_Export_Data", 1},
    {u"Rept_Status_Data", 1},
    {u"Rept_Cust_Link", 1},
    {u"Rept_Cust_Duty", 0},
}};

QString FieldCaption(QStringView fieldName)
{
    // First match wins: a name listed twice (CustCount) takes its earlier caption.
    for (QStringView entry : FieldCaptions) {
        // Only the first '=' splits the entry, so a caption may itself hold '='; an entry without
        // any '=' never matches.
        const qsizetype eq = entry.indexOf(u'=');
        // The whole name part is compared, not a prefix. For example, "statusname" matches
        // "StatusName=指标名称" and returns 指标名称 with surrounding blanks trimmed.
        if (eq >= 0 && entry.left(eq).compare(fieldName, Qt::CaseInsensitive) == 0)
            return entry.mid(eq + 1).trimmed().toString();
    }
    return {};
}

QStringList FieldCaptionList()
{
    QStringList list;
    // Reserving the fixed count avoids regrowth. Duplicate names such as the two CustCount entries
    // are copied as they stand, in array order.
    list.reserve(FieldCaptionCount);
    for (QStringView entry : FieldCaptions)
        list.append(entry.toString());
    return list;
}

QStringList PurgedDB3Tables()
{
    QStringList names;
    for (const TDB3Table &table : DB3Tables)
        if (table.Purge == 1)
            names.append(table.TableName.toString());
    return names;
}
