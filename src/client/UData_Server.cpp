// The data module's wrappers of the server's stored procedures, the path of report templates and the
// per-user file settings. One table names every procedure with its parameters; one helper runs them.
#include "client/UData.h"

#include "client/UData_App.h"
#include "platform/ado/TADODataSet.h"
#include "platform/data/DataErrors.h"
#include "platform/text/AnsiCodePage.h"
#include "platform/text/UserError.h"
#include "support/MSADO.h"
#include "support/MSDIRHelper.h"
#include "support/MSINIHelper.h"
#include "support/MSSYS.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

// One parameter after @Result. Texts are checked against their size in the server's bytes (CP936);
// trim: the value is sent without surrounding blanks; grows: the size follows a longer value.
struct ParamSpec
{
    // The parameter's name, written exactly as it is declared on the server.
    const char16_t *name;
    TFieldType type;
    TParameterDirection direction;
    // For texts, the most bytes allowed (in CP936) and the declared size; for other types, passed
    // on as the declared size.
    int size;
    bool trim = false;
    bool grows = false;
};

// A stored procedure of the table and its parameters after @Result, in declaration order. Input
// parameters take the caller's values in that same order.
struct ProcSpec
{
    const char16_t *proc;
    std::vector<ParamSpec> params;
    bool hasResult = true; // @Result, the return status, comes first
};

// Shared parameter specs. The trimmed customer code serves the delete procedures and
// Cust_Link_NewID. The status-data procedures use the untrimmed one, so a value with surrounding
// blanks is sent as given and must still fit in 8 bytes.
const ParamSpec kReptCode{u"@ReptCode", ftInteger, pdInput, 4};
const ParamSpec kCustCodeTrimmed{u"@CustCode", ftString, pdInput, 8, true};
const ParamSpec kCustCode{u"@CustCode", ftString, pdInput, 8};
const ParamSpec kDelAll{u"@DelAll", ftInteger, pdInput, 1};
const ParamSpec kNewCode{u"@NewCode", ftInteger, pdOutput, 4};

// The table of every procedure the module may call. The lookup compares the whole name exactly and
// with case, brackets and "[dbo]." included, so a caller must pass the text as written here. NewID
// procedures whose only parameter is the output @NewCode take no values.
const std::vector<ProcSpec> &ServerProcs()
{
    static const std::vector<ProcSpec> procs = {
        {u"[dbo].[XH_Rept_Params_Data_Del]",
         {kReptCode, kCustCodeTrimmed, {u"@ParamCode", ftInteger, pdInput, 4}, kDelAll}},
        {u"[dbo].[XH_Rept_Product_Data_Del]",
         {kReptCode, kCustCodeTrimmed, {u"@ProductCode", ftInteger, pdInput, 4}, kDelAll}},
        {u"[dbo].[XH_Rept_Product_Export_Data_Del]",
         {kReptCode,
          kCustCodeTrimmed,
          {u"@ProductCode", ftInteger, pdInput, 4},
          {u"@StateCode", ftInteger, pdInput, 4},
          kDelAll}},
        {u"[dbo].[XH_Cust_Info_NewID]", {kNewCode}},
        {u"[dbo].[XH_Cust_Link_NewID]", {kCustCodeTrimmed, kNewCode}},
        {u"[dbo].[XH_Rept_Item_NewID]", {kNewCode}},
        {u"[dbo].[XH_User_NewID]", {kNewCode}},
        {u"[dbo].[XH_User_Group_NewID]", {kNewCode}},
        {u"[dbo].[XH_Cust_Area_NewID]", {kNewCode}},
        {u"[dbo].[XH_Cust_Duty_NewID]", {kNewCode}},
        {u"[dbo].[XH_Cust_Files_NewID]", {kNewCode}},
        {u"[dbo].[XH_Cust_Level_NewID]", {kNewCode}},
        {u"[dbo].[XH_Cust_Link_Print_Item_NewID]", {kNewCode}},
        {u"[dbo].[XH_Print_Sender_NewID]", {kNewCode}},
        {u"[dbo].[XH_Print_Style_NewID]", {kNewCode}},
        {u"[dbo].[XH_Rept_Params_NewID]", {kReptCode, kNewCode}},
        {u"[dbo].[XH_Rept_Product_NewID]", {kReptCode, kNewCode}},
        {u"[dbo].[XH_Rept_State_NewID]", {kReptCode, kNewCode}},
        {u"[dbo].[XH_Rept_Status_NewID]", {kReptCode, kNewCode}},
        {u"[dbo].[XH_Rept_Status_Data_NewID]",
         {kReptCode, kCustCode, {u"@StatusCode", ftInteger, pdInput, 4}, kNewCode}},
        {u"[dbo].[XH_Rept_Status_Data_Put]",
         {kReptCode,
          kCustCode,
          {u"@StatusCode", ftInteger, pdInput, 4},
          {u"@StatusIndex", ftInteger, pdInput, 4},
          {u"@StatusData", ftString, pdInput, 2048},
          {u"@RegCode", ftString, pdInput, 8}}},
        {u"[dbo].[XH_User_Power_Check]",
         {{u"@OpraCoding", ftString, pdInput, 8, true},
          {u"@ModuCode", ftInteger, pdInput, 4},
          {u"@ModuPath", ftString, pdOutput, 1024}}},
        {u"[dbo].[XH_Rept_Status_Data_View_Title]",
         {{u"@ReptCode", ftString, pdInput, 4, false, true}, {u"@RootCode", ftInteger, pdInput, 4}},
         false},
    };
    return procs;
}

// The stored-procedure object of a table entry on the connection, its parameters declared and filled
// from values (one per input parameter, in order).
std::unique_ptr<TADOStoredProc> PrepareServerProc(TADOConnection *connection, const QString &procName,
                                                  const QVariantList &values)
{
    // The search is linear. The table is built once on first use and shared by every call.
    const auto &procs = ServerProcs();
    const auto spec = std::find_if(procs.begin(), procs.end(), [&](const ProcSpec &p) { return procName == p.proc; });
    if (spec == procs.end())
        throw text::UserError(QStringLiteral("未知的存储过程：%1").arg(procName));
    // The caller owns the procedure object through the returned pointer; it runs on the connection
    // given.
    auto sp = std::make_unique<TADOStoredProc>();
    sp->SetConnection(connection);
    sp->SetLockType(ltReadOnly);
    sp->SetProcedureName(procName);
    // Parameters are declared from the table alone: @Result first when the entry has it, then the
    // rest in the table's order.
    sp->Parameters().Clear();
    if (spec->hasResult)
        sp->Parameters().CreateParameter(QStringLiteral("@Result"), ftInteger, pdReturnValue, 4, 0);
    // Index of the next caller value; output parameters take no value. Fewer values than inputs
    // leave the rest null, since QList::value gives a default QVariant, and extra values are
    // ignored.
    qsizetype next = 0;
    for (const ParamSpec &p : spec->params) {
        const QString name = QString::fromUtf16(p.name);
        QVariant value;
        int size = p.size;
        if (p.direction != pdOutput)
            value = values.value(next++);
        // Texts are trimmed if the spec says so, then measured in CP936 bytes. "张三" has 2
        // characters and 4 bytes, so it fits @CustCode's 8; five such characters make 10 bytes and
        // are refused before anything is sent.
        if (p.type == ftString && p.direction != pdOutput) {
            QString text = value.toString();
            if (p.trim)
                text = text.trimmed();
            const qsizetype bytes = text::ToAnsi(text).size();
            // A growing parameter never refuses a value: View_Title's @ReptCode is sent as decimal
            // text and declared 4, so "12345" raises its size to 5.
            if (p.grows)
                size = int(std::max<qsizetype>(size, bytes));
            // A cut value would address other rows or store a text without a word: refused.
            else if (bytes > size)
                throw text::UserError(QStringLiteral("参数%1的内容有%2个字节，超过了%3个字节的长度，操作被取消！")
                                          .arg(name)
                                          .arg(bytes)
                                          .arg(size));
            value = text;
        }
        // Output parameters go in with a null value and their declared size, such as 1024 for
        // @ModuPath.
        sp->Parameters().CreateParameter(name, p.type, p.direction, size, value);
    }
    return sp;
}

// The denial text PowerCheck shows, built around the module path the server returned.
QString PermissionText(const QString &path)
{
    return QStringLiteral("\n权限不足，操作被取消。该操作需要以下权限：\n\n%1\n\n").arg(path);
}

} // namespace

// Runs a table procedure on the module's connection; errors from preparing or running it propagate
// to the caller. Outputs are copied into the map under their names, for example "@NewCode", before
// the status is judged, so a failing call still hands back what the server set. Returns true only
// when @Result is 0.
bool TDM::RunServerProc(const QString &procName, const QVariantList &values, QVariantMap *outputs)
{
    std::unique_ptr<TADOStoredProc> sp = PrepareServerProc(MSADO1.get(), procName, values);
    sp->ExecProc();
    const QVariant result = sp->Parameters().ParamByName(QStringLiteral("@Result"))->Value;
    if (outputs) {
        for (int i = 0; i < sp->Parameters().Count(); ++i) {
            const TParameter *p = sp->Parameters().Items(i);
            if (p->Direction == pdOutput || p->Direction == pdInputOutput)
                outputs->insert(p->Name, p->Value);
        }
    }
    // A status the server did not send is no success.
    return !result.isNull() && result.toInt() == 0;
}

// Makes the same call, but any std::exception is shown through data::ErrorMessage and turned into
// false.
bool TDM::CallServerProc(const QString &procName, const QVariantList &values, QVariantMap *outputs)
{
    try {
        return RunServerProc(procName, values, outputs);
    } catch (const std::exception &error) {
        App->ShowErr(data::ErrorMessage(error));
        return false;
    }
}

// Returns the new code a NewID procedure hands back in @NewCode. Returns -1 when the call fails,
// its status is not 0, or the output does not convert to an integer.
int TDM::NewServerCode(const QString &procName, const QVariantList &values)
{
    QVariantMap outputs;
    if (!CallServerProc(procName, values, &outputs))
        return -1;
    bool ok = false;
    const int code = outputs.value(QStringLiteral("@NewCode")).toInt(&ok);
    return ok ? code : -1;
}

// DelAll is sent to the server as 1 or 0.
bool TDM::Del_XH_Rept_Param_Data(int ReptCode, const QString &CustCode, int ParamCode, bool DelAll)
{
    return CallServerProc(QStringLiteral("[dbo].[XH_Rept_Params_Data_Del]"),
                          {ReptCode, CustCode, ParamCode, DelAll ? 1 : 0});
}

bool TDM::Del_XH_Rept_Product_Data(int ReptCode, const QString &CustCode, int ProductCode, bool DelAll)
{
    return CallServerProc(QStringLiteral("[dbo].[XH_Rept_Product_Data_Del]"),
                          {ReptCode, CustCode, ProductCode, DelAll ? 1 : 0});
}

bool TDM::Del_XH_Rept_Product_Export_Data(int ReptCode, const QString &CustCode, int ProductCode, int StateCode,
                                          bool DelAll)
{
    return CallServerProc(QStringLiteral("[dbo].[XH_Rept_Product_Export_Data_Del]"),
                          {ReptCode, CustCode, ProductCode, StateCode, DelAll ? 1 : 0});
}

// Each wrapper below passes its arguments in the order the table lists the procedure's inputs.
int TDM::Get_XH_Cust_Info_NewID()
{
    return NewServerCode(QStringLiteral("[dbo].[XH_Cust_Info_NewID]"));
}

int TDM::Get_XH_Cust_Link_NewID(const QString &CustCode)
{
    return NewServerCode(QStringLiteral("[dbo].[XH_Cust_Link_NewID]"), {CustCode});
}

int TDM::Get_XH_Rept_Item_NewID()
{
    return NewServerCode(QStringLiteral("[dbo].[XH_Rept_Item_NewID]"));
}

int TDM::Get_XH_User_NewID()
{
    return NewServerCode(QStringLiteral("[dbo].[XH_User_NewID]"));
}

int TDM::Get_XH_User_Group_NewID()
{
    return NewServerCode(QStringLiteral("[dbo].[XH_User_Group_NewID]"));
}

int TDM::Get_XH_Cust_Area_NewID()
{
    return NewServerCode(QStringLiteral("[dbo].[XH_Cust_Area_NewID]"));
}

int TDM::Get_XH_Cust_Duty_NewID()
{
    return NewServerCode(QStringLiteral("[dbo].[XH_Cust_Duty_NewID]"));
}

int TDM::Get_XH_Cust_Files_NewID()
{
    return NewServerCode(QStringLiteral("[dbo].[XH_Cust_Files_NewID]"));
}

int TDM::Get_XH_Cust_Level_NewID()
{
    return NewServerCode(QStringLiteral("[dbo].[XH_Cust_Level_NewID]"));
}

int TDM::Get_XH_Cust_Print_Item_NewID()
{
    return NewServerCode(QStringLiteral("[dbo].[XH_Cust_Link_Print_Item_NewID]"));
}

int TDM::Get_XH_Print_Sender_NewID()
{
    return NewServerCode(QStringLiteral("[dbo].[XH_Print_Sender_NewID]"));
}

int TDM::Get_XH_Print_Style_NewID()
{
    return NewServerCode(QStringLiteral("[dbo].[XH_Print_Style_NewID]"));
}

int TDM::Get_XH_Rept_Params_NewID(int ReptCode)
{
    return NewServerCode(QStringLiteral("[dbo].[XH_Rept_Params_NewID]"), {ReptCode});
}

int TDM::Get_XH_Rept_Product_NewID(int ReptCode)
{
    return NewServerCode(QStringLiteral("[dbo].[XH_Rept_Product_NewID]"), {ReptCode});
}

int TDM::Get_XH_Rept_State_NewID(int ReptCode)
{
    return NewServerCode(QStringLiteral("[dbo].[XH_Rept_State_NewID]"), {ReptCode});
}

int TDM::Get_XH_Rept_Status_NewID(int ReptCode)
{
    return NewServerCode(QStringLiteral("[dbo].[XH_Rept_Status_NewID]"), {ReptCode});
}

int TDM::Get_XH_Rept_Status_Data_NewID(int ReptCode, const QString &CustCode, int StatusCode)
{
    return NewServerCode(QStringLiteral("[dbo].[XH_Rept_Status_Data_NewID]"), {ReptCode, CustCode, StatusCode});
}

// The values follow the table's order, not the arguments': StatusCode comes before StatusIndex.
// @RegCode is the current user's code, which must fit in 8 bytes.
bool TDM::Put_XH_Status_Data(int ReptCode, const QString &CustCode, int StatusIndex, int StatusCode,
                             const QString &StatusData)
{
    return CallServerProc(QStringLiteral("[dbo].[XH_Rept_Status_Data_Put]"),
                          {ReptCode, CustCode, StatusCode, StatusIndex, StatusData, UserCode()});
}

// Asks the server whether the user may use the module aPowerCode. The user is this module's code,
// or DM's when that is blank. A refused check with aShowMsg shows the module path from @ModuPath,
// and a failed call shows the error. In either case, aDoAbort then calls data::Abort. Errors are
// caught here so that allowed ends false before the abort step.
bool TDM::PowerCheck(int aPowerCode, bool aShowMsg, bool aDoAbort, const QString & /*aUserCode*/)
{
    QString user = UserCode().trimmed();
    if (user.isEmpty() && DM)
        user = DM->UserCode();
    bool allowed = false;
    try {
        QVariantMap outputs;
        allowed = RunServerProc(QStringLiteral("[dbo].[XH_User_Power_Check]"), {user, aPowerCode}, &outputs);
        if (!allowed && aShowMsg)
            App->ShowInf(PermissionText(outputs.value(QStringLiteral("@ModuPath")).toString()));
    } catch (const std::exception &error) {
        App->ShowErr(data::ErrorMessage(error));
        allowed = false;
    }
    if (!allowed && aDoAbort)
        data::Abort();
    return allowed;
}

// Fills List with "code=title" pairs, one per row of the procedure's result, both parts trimmed: "
// 3 " and "状态 " give "3=状态". The call runs on DM's connection when DM exists. On an error, the
// error is shown and the rows read so far are kept. Returns whether List has any entry.
bool TDM::Get_XH_Rept_Status_Titles(int ReptCode, int RootCode, QStringList &List)
{
    List.clear();
    try {
        std::unique_ptr<TADOStoredProc> sp = PrepareServerProc(DM ? DM->MSADO1.get() : MSADO1.get(),
                                                               QStringLiteral("[dbo].[XH_Rept_Status_Data_View_Title]"),
                                                               {QString::number(ReptCode), RootCode});
        sp->Open();
        for (sp->First(); !sp->Eof(); sp->Next())
            List.append(
                QStringLiteral("%1=%2").arg(sp->Fields(0)->AsString().trimmed(), sp->Fields(1)->AsString().trimmed()));
        sp->Close();
    } catch (const std::exception &error) {
        App->ShowErr(data::ErrorMessage(error));
    }
    return !List.isEmpty();
}

// Returns the full path of a report template in DM's report folder, or this module's when DM is
// null. A name that is not a regular file there raises a UserError instead of returning a path.
QString TDM::GetPrintFile(const QString &aFileName)
{
    const TDM *module = DM ? DM : this;
    const QString path = module->MSSYS1->DIR()->APPRept() + aFileName;
    if (!QFileInfo(path).isFile())
        throw text::UserError(QStringLiteral("报表文件%1丢失！").arg(aFileName));
    return path;
}

// Returns the per-user download folder from the INI entry DOWNLOADDIRPATH under the user's code.
// An empty entry or one that is not a folder falls back to APPSelf plus "DOWNLOAD/", which is
// created if missing: "C:/App" gives "C:/App/DOWNLOAD/". The result always ends in a separator.
QString TDM::Cnfg_File_DownLoad_Dir()
{
    QString dir = MSSYS1->INI()->GetINIStr(UserCode(), QStringLiteral("DOWNLOADDIRPATH"));
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        dir = MSSYS1->DIR()->APPSelf();
        if (!dir.endsWith(u'/'))
            dir += u'/';
        dir += QStringLiteral("DOWNLOAD/");
        QDir().mkpath(dir);
    }
    if (!dir.endsWith(u'/') && !dir.endsWith(u'\\'))
        dir += u'/';
    return dir;
}

void TDM::SetCnfg_File_DownLoad_Dir(const QString &Value)
{
    // The value is stored as given, without checks; a path that is not a folder is replaced by the
    // fallback on the next read.
    MSSYS1->INI()->SetINIStr(UserCode(), QStringLiteral("DOWNLOADDIRPATH"), Value);
}

// Reads a per-user flag whose absent entry means true: an empty entry is first written as true and
// then read back.
bool TDM::FileSettingTrueWhenEmpty(const QString &key)
{
    if (MSSYS1->INI()->GetINIStr(UserCode(), key).isEmpty())
        MSSYS1->INI()->SetINIBit(UserCode(), key, true);
    return MSSYS1->INI()->GetINIBit(UserCode(), key);
}

bool TDM::Cnfg_File_DownLoad_OpenDir()
{
    return FileSettingTrueWhenEmpty(QStringLiteral("DOWNLOADOPENDIR"));
}

void TDM::SetCnfg_File_DownLoad_OpenDir(bool Value)
{
    MSSYS1->INI()->SetINIBit(UserCode(), QStringLiteral("DOWNLOADOPENDIR"), Value);
}

bool TDM::Cnfg_File_DownLoad_Cache()
{
    return FileSettingTrueWhenEmpty(QStringLiteral("DOWNLOADDOCACHE"));
}

void TDM::SetCnfg_File_DownLoad_Cache(bool Value)
{
    MSSYS1->INI()->SetINIBit(UserCode(), QStringLiteral("DOWNLOADDOCACHE"), Value);
}

bool TDM::Cnfg_File_DownLoad_Cover()
{
    // Unlike the other three flags, this one is read directly, so an empty entry is not turned
    // into true.
    return MSSYS1->INI()->GetINIBit(UserCode(), QStringLiteral("DOWNLOADDOCOVER"));
}

void TDM::SetCnfg_File_DownLoad_Cover(bool Value)
{
    MSSYS1->INI()->SetINIBit(UserCode(), QStringLiteral("DOWNLOADDOCOVER"), Value);
}

bool TDM::Cnfg_File_UpLoad_AutoClose()
{
    return FileSettingTrueWhenEmpty(QStringLiteral("UPLOADAUTOCLOSE"));
}

void TDM::SetCnfg_File_UpLoad_AutoClose(bool Value)
{
    MSSYS1->INI()->SetINIBit(UserCode(), QStringLiteral("UPLOADAUTOCLOSE"), Value);
}
