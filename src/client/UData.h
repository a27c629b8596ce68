// TDM: the data module of the reporting client. One instance, DM, lives for the whole run and owns the
// package connection, the support component, the shared image list, the lookup lists and the message
// object App; it also carries who is logged in and which reporting item the package holds.
//
// Several files implement this class, one method family each:
//   UData.cpp          creation, lookup lists, package open and login (DB3CON, DB3Login, DB3Check),
//                      long reports in the error window (ShowErrMsg)
//   UData_Sums.cpp     package sums and lookups (DB3GetSum*, DB3GetParamsValue, DB3GetNewLinkCode)
//   UData_Convert.cpp  value conversions (VarToDub, VarToInt, VarToBit, IntToCode4)
//   UData_Grid.cpp     form and grid set-up (LoadCnfg/SaveCnfg, DBGridEH_*)
//   UData_DataSet.cpp  dataset state rules and actions (DS_*)
//   UData_Status.cpp   the status-item pivot (DB3GetStatus*)
//   UData_Export.cpp   grid export to a workbook or a file (DBGridEH_SaveAs*)
//   UData_Server.cpp   server procedure wrappers and file settings (block reserved below)
//   UData_ServerLists.cpp  the SQL Server connection MSADO1 and the server lists on it
// Beside them: UData_App.h (TAPP, every message box) and PackageQuery.h (the one way to ask the package).
// Other families add their own file and declare their methods in a marked block below.
#pragma once

#include "client/MemberDialogs.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <utility>

class QWidget;
class TAPP;
class TMSSYS;
class TMSADO;
class TImageList;
class TADConnection;
class TADQuery;
class TDataSetDriverEh;
class TADODataDriverEh;
class TMemTableEh;
class TDataSource;
class TDataSet;
class TDBGridEh;
class TColumnEh;
struct TColCellParamsEh;
class TCustomDBEditEh;
class QLabel;

class TDM : public QObject
{
public:
    // Creates the components and App, then runs the guard against an already open connection; the
    // guard's message goes to the application's default exception box and creation goes on.
    explicit TDM(QObject *owner = nullptr);
    ~TDM() override;
    TDM(const TDM &) = delete;
    TDM &operator=(const TDM &) = delete;

    // ---- identity of the run ------------------------------------------------------------------
    QString UserCode() const { return FUserCode; }
    void SetUserCode(const QString &value) { FUserCode = value; }
    QString UserName() const { return FUserName; }
    void SetUserName(const QString &value) { FUserName = value; }

    QString FDB3CustCode;    // CustCode of the logged-in member
    QString FDB3CustName;    // CustName of the logged-in member
    qint32 FDB3ReptCode = 0; // ReptCode of the package's reporting item
    QString FDB3ReptName;    // ReptName of the package's reporting item

    // ---- components, owned and freed with the module ---------------------------------------------
    // Declared in the order they are built on one another, so they are freed the other way round: App
    // first, each lookup list from its data source back to its query, then SQLITE, MSADO1, MSSYS1.
    std::unique_ptr<TMSSYS> MSSYS1;         // INI, MD5, DIR, FLE ...
    std::unique_ptr<TMSADO> MSADO1;         // SQL Server connection: carried, never connected by the client
    const TImageList *ImageList1 = nullptr; // 16x16 images of every action list (shared)
    std::unique_ptr<TADConnection> SQLITE;  // the package connection

    // lookup lists: query -> data driver -> memory table -> data source, all on SQLITE
    std::unique_ptr<TADQuery> AD_HY_Duty_SP_;
    std::unique_ptr<TDataSetDriverEh> DD_HY_Duty_SP_;
    std::unique_ptr<TMemTableEh> MM_HY_Duty_SP_;
    std::unique_ptr<TDataSource> DS_HY_Duty_SP_;

    std::unique_ptr<TADQuery> AD_HY_Status_Root_;
    std::unique_ptr<TDataSetDriverEh> DD_HY_Status_Root_;
    std::unique_ptr<TMemTableEh> MM_HY_Status_Root_;
    std::unique_ptr<TDataSource> DS_HY_Status_Root_;

    std::unique_ptr<TADQuery> AD_HY_State_SP_;
    std::unique_ptr<TDataSetDriverEh> DD_HY_State_SP_;
    std::unique_ptr<TMemTableEh> MM_HY_State_SP_;
    std::unique_ptr<TDataSource> DS_HY_State_SP_;

    std::unique_ptr<TAPP> App; // message boxes

    // The password every package is keyed with.
    static QString PackagePassword();

    // ---- package open and login ---------------------------------------------------------------
    // Raises "数据库已经连接！！！" when a connection is already open; run on creation.
    void CheckNoConnection() const;
    // Opens the package file; shows the error and returns false when it cannot.
    bool DB3CON(const QString &Filepath);
    // Identifies the member by the MD5 text of its code and purges the other members' rows. The code is
    // looked up as typed, then, when no member has it, in its usual form (logincode::Normalised).
    bool DB3Login(const QString &OrganizationCode);
    // The code whose digest found the member at the last DB3Login: as typed or in its usual form;
    // empty when none was found.
    QString MatchedLoginCode() const { return matchedLoginCode_; }
    // Checks a package a member sent back (the association's side).
    bool DB3Check(const QString &Filepath);

    // ---- package sums and lookups (0 / false when the package cannot answer) --------------------
    double DB3GetSumExportCount(int ProductCode);
    double DB3GetSumExportValue(int ProductCode);
    double DB3GetSumProductCount();
    double DB3GetSumProductValue();
    double DB3GetSumSalesCount();
    double DB3GetSumSalesValue();
    bool DB3GetLastYearDataEmpty();
    bool DB3GetParamsValue(QString &ParamName, double &ParamValue, int ParamCode);
    int DB3GetNewLinkCode();

    // ---- value conversions --------------------------------------------------------------------
    static double VarToDub(const QVariant &V);
    static qint32 VarToInt(const QVariant &V);
    static qint32 VarToBit(const QVariant &V);
    static QByteArray IntToCode4(int I);

    // ---- long reports in the error window ------------------------------------------------------
    void ShowErrMsg(const QString &E);

    // ==== BEGIN form and grid set-up (UData_Grid.cpp) ==============================================
    // Sets up a form's grids, datasets, date pickers and data-aware edits (on creation).
    void LoadCnfg(QWidget *Sender);
    // Closes a form's datasets and writes its grids' layout files (on destruction).
    void SaveCnfg(QWidget *Sender);
    void LoadCnfg_DBGridEH(TDBGridEh *Sender);
    void LoadCnfg_DataSet(TDataSet *Sender);
    void LoadCnfg_DBEditEh(TCustomDBEditEh *Sender);
    void SaveCnfg_DataSet(TDataSet *Sender);
    void SaveCnfg_DBGridEH(TDBGridEh *Sender);
    // The layout file of a grid: temp folder + MD5 text of "form.grid.tag".
    QString GridLayoutFileName(TDBGridEh *Sender) const;
    // Places a caption label above (aOnTop) or left of an edit; a new label when aLabel is nil.
    bool SetEditLabel(QWidget *aEdit, QLabel *aLabel, bool aOnTop, const QString &aCaption);
    bool DBGridEH_TreeView_Style(TDBGridEh *Sender, const QString &TreeNodeFieldName);
    void DBGridEH_TreeNode_DbClick(QObject *Sender);
    void DBGridEH_TreeNode_Params(TColumnEh *Sender, bool EditMode, TColCellParamsEh &Params);
    bool DBGridEH_SortMarker_Clear(TDBGridEh *Sender);
    void DBGirdEH_SelIDList(TDBGridEh *Sender, const QString &IDFieldName, QStringList &IDFieldValues);
    // ==== END form and grid set-up ==================================================================

    // ==== BEGIN dataset state rules and actions (UData_DataSet.cpp) ================================
    // Predicates: false for a nil dataset.
    bool DS_IS_Active(TDataSet *Sender) const;
    bool DS_IS_InEdit(TDataSet *Sender) const;
    bool DS_IS_CanModify(TDataSet *Sender) const;
    bool DS_Can_Insert(TDataSet *Sender) const;
    bool DS_Can_Modify(TDataSet *Sender) const;
    bool DS_Can_Delete(TDataSet *Sender) const;
    bool DS_Can_DelAll(TDataSet *Sender) const;
    bool DS_Can_SaveDB(TDataSet *Sender) const;
    bool DS_Can_Cancel(TDataSet *Sender) const;
    bool DS_Can_ReLoad(TDataSet *Sender) const;
    bool DS_Can_DBLoad(TDataSet *Sender) const;
    // Actions: false when not allowed now; Focused (may be nil) gets the focus when visible.
    bool DS_DO_Insert(TDataSet *Sender, QWidget *Focused = nullptr);
    bool DS_DO_Modify(TDataSet *Sender, QWidget *Focused = nullptr);
    bool DS_DO_Cancel(TDataSet *Sender, QWidget *Focused = nullptr);
    bool DS_DO_Closed(TDataSet *Sender);
    // True when the dataset is open afterwards; an open failure is swallowed.
    bool DS_DO_DBLoad(TDataSet *Sender, QWidget *Focused = nullptr);
    // Close and open again; an open failure passes to the caller.
    bool DS_DO_ReLoad(TDataSet *Sender, QWidget *Focused = nullptr);
    bool DS_DO_Delete(TDataSet *Sender, bool SaveDB, QWidget *Focused, bool ShowDlg);
    bool DS_DO_PostDB(TDataSet *Sender, bool SaveDB, QWidget *Focused = nullptr);
    bool DS_DO_SaveDB(TDataSet *Sender, QWidget *Focused = nullptr);
    // Asks about unsaved changes; true when the caller may go on (close the form).
    bool DS_DO_QuitDB(TDataSet *Sender);
    // The tree path of the current record, top-level ancestor first.
    QString DS_Get_NodePath(TMemTableEh *Sender, const QString &FieldName, QChar Delimiter);
    bool DS_Set_Default(TDataSet *Sender);
    void DS_DO_DBLoad_LookupBox(QWidget *Sender, int ReptCode);
    void DS_DO_Closed_LookupBox(QWidget *Sender);
    // At least one data edit owned by EDITPN holds a value; else the first empty one gets the focus.
    bool CheckDBEditPanInPutOnlyOne(QWidget *EDITPN);
    bool CheckSameUserCode(TDataSet *DataSet);
    // The required-field walk: writes each data edit's value into its field (in the field's
    // type) and returns the first enabled, writable, non-optional edit (Tag other than 2)
    // whose field is empty; nil when every one holds a value.
    static TCustomDBEditEh *DS_Find_EmptyRequired(const QList<QObject *> &controls);
    // ==== END dataset state rules and actions =======================================================

    // ==== BEGIN status-item pivot (UData_Status.cpp) ==============================================
    // The code in a pivot column name ("StatusCode_12" -> 12); false for any other name.
    static bool GetStatusCodeFromFieldName(const QString &aFieldName, int &StatusCode);
    // Every item below a category, level by level; true when there is at least one.
    bool DB3GetStatusChilds(int RootCode, QStringList &List);
    // Appends "StatusCode_<code>=<levels>" per item, the levels from the category down joined by "|".
    bool DB3GetStatusTitles(int RootCode, QStringList &List);
    // 1 + the highest entry number of an item (1 when it has none); -1 when the package cannot say.
    int DB3GetStatusDataNewID(int StatusCode);
    // The pivot: one row per entry, one text column per item the member fills in, in display order.
    bool DB3GetStatusViewSQLSelect(int RootCode, QStringList &List);
    // Deletes one entry (or all) of a category, the rows of read-only items included.
    bool DB3GetStatusViewSQLDelete(int RootCode, int StatusIndex, bool DelAll, QStringList &List);
    // ==== END status-item pivot =====================================================================

    // ==== BEGIN grid export to Excel (UData_Export.cpp) ============================================
    // Exports the grid as a workbook (the form's caption, the stacked titles, a tree's paths, one row
    // per record), asks where to save it (proposing the caption in the documents folder), saves it and
    // opens it with the desktop's spreadsheet program. True when the file was saved.
    bool DBGridEH_SaveAs_Excel(TDBGridEh *Sender);
    // Saves the grid as text, CSV, HTML, RTF or a workbook, chosen in a save dialog that proposes
    // aFileName; all rows or the selection (SaveAll); opens the file afterwards when aFileExec.
    // True when the file was written.
    bool DBGridEH_SaveAs(TDBGridEh *Sender, bool SaveAll, const QString &aFileName, bool aFileExec);
    // ==== END grid export to Excel ==================================================================

    // ==== BEGIN server procedure wrappers and file settings (UData_Server.cpp) =======================
    // Server-side lists on MSADO1 (UData_ServerLists.cpp): ADO data driver -> memory table -> data
    // source. Created with the module and never opened by the client.
    TADODataDriverEh *AD_Area_SP = nullptr, *AD_Level_SP = nullptr, *AD_Duty_SP = nullptr, *AD_Cust_SP = nullptr,
                     *AD_Rept_Item_SP = nullptr, *AD_Dir_SP = nullptr, *AD_Status_SP = nullptr, *AD_State_SP = nullptr,
                     *AD_Product_SP = nullptr, *AD_Group_SP = nullptr, *AD_User_SP = nullptr, *AD_Param_Type = nullptr,
                     *AD_Rept_Cust_SP = nullptr, *AD_Status_Root = nullptr;
    TMemTableEh *MT_Area_SP_ = nullptr, *MT_Level_SP_ = nullptr, *MT_Duty_SP_ = nullptr, *MT_Cust_SP_ = nullptr,
                *MT_Rept_Item_SP_ = nullptr, *MT_Dir_SP_ = nullptr, *MT_Status_SP_ = nullptr, *MT_State_SP_ = nullptr,
                *MT_Product_SP_ = nullptr, *MT_Group_SP_ = nullptr, *MT_User_SP_ = nullptr, *MT_Param_Type_ = nullptr,
                *MT_Rept_Cust_SP_ = nullptr, *MT_Status_Root_ = nullptr;
    TDataSource *DS_Area_SP_ = nullptr, *DS_Level_SP_ = nullptr, *DS_Duty_SP_ = nullptr, *DS_Cust_SP_ = nullptr,
                *DS_Rept_Item_SP_ = nullptr, *DS_Dir_SP_ = nullptr, *DS_Status_SP_ = nullptr, *DS_State_SP_ = nullptr,
                *DS_Product_SP_ = nullptr, *DS_Group_SP_ = nullptr, *DS_User_SP_ = nullptr, *DS_Param_Type_ = nullptr,
                *DS_Rept_Cust_SP_ = nullptr, *DS_Status_Root_ = nullptr;
    // Stored-procedure wrappers: each shows its error and returns false (or -1 for a new code). A
    // value longer than its declared parameter is refused, never cut.
    bool Del_XH_Rept_Param_Data(int ReptCode, const QString &CustCode, int ParamCode, bool DelAll);
    bool Del_XH_Rept_Product_Data(int ReptCode, const QString &CustCode, int ProductCode, bool DelAll);
    bool Del_XH_Rept_Product_Export_Data(int ReptCode, const QString &CustCode, int ProductCode, int StateCode,
                                         bool DelAll);
    int Get_XH_Cust_Info_NewID();
    int Get_XH_Cust_Link_NewID(const QString &CustCode);
    int Get_XH_Rept_Item_NewID();
    int Get_XH_User_NewID();
    int Get_XH_User_Group_NewID();
    int Get_XH_Cust_Area_NewID();
    int Get_XH_Cust_Duty_NewID();
    int Get_XH_Cust_Files_NewID();
    int Get_XH_Cust_Level_NewID();
    int Get_XH_Cust_Print_Item_NewID();
    int Get_XH_Print_Sender_NewID();
    int Get_XH_Print_Style_NewID();
    int Get_XH_Rept_Params_NewID(int ReptCode);
    int Get_XH_Rept_Product_NewID(int ReptCode);
    int Get_XH_Rept_State_NewID(int ReptCode);
    int Get_XH_Rept_Status_NewID(int ReptCode);
    int Get_XH_Rept_Status_Data_NewID(int ReptCode, const QString &CustCode, int StatusCode);
    bool Put_XH_Status_Data(int ReptCode, const QString &CustCode, int StatusIndex, int StatusCode,
                            const QString &StatusData);
    // Whether the user may run the operation aPowerCode; denied: the required permissions shown
    // (aShowMsg) and the caller's operation ended by the silent abort (aDoAbort).
    bool PowerCheck(int aPowerCode, bool aShowMsg, bool aDoAbort, const QString &aUserCode);
    // "code=title" lines of the status items below RootCode; true when there is at least one.
    bool Get_XH_Rept_Status_Titles(int ReptCode, int RootCode, QStringList &List);
    // The full path of a report template in the rept folder; raises "报表文件%s丢失！" when missing.
    QString GetPrintFile(const QString &aFileName);

    // A dataset of the SQL Server connection: an ADO dataset on MSADO1, or a memory table fed by an
    // ADO data driver on it.
    bool DS_IS_ServerDataSet(TDataSet *Sender) const;
    // The member-selection dialogs the editing forms run; the program start hands them over. Without
    // them a form's member selection raises a wiring error.
    void SetMemberDialogs(MemberDialogs dialogs) { memberDialogs_ = std::move(dialogs); }
    const MemberDialogs &GetMemberDialogs() const { return memberDialogs_; }

    // Per-user settings of the file download and upload, in the section of UserCode.
    QString Cnfg_File_DownLoad_Dir();
    void SetCnfg_File_DownLoad_Dir(const QString &Value);
    bool Cnfg_File_DownLoad_OpenDir();
    void SetCnfg_File_DownLoad_OpenDir(bool Value);
    bool Cnfg_File_DownLoad_Cache();
    void SetCnfg_File_DownLoad_Cache(bool Value);
    bool Cnfg_File_DownLoad_Cover();
    void SetCnfg_File_DownLoad_Cover(bool Value);
    bool Cnfg_File_UpLoad_AutoClose();
    void SetCnfg_File_UpLoad_AutoClose(bool Value);
    // ==== END server procedure wrappers and file settings ===========================================

private:
    void CreateComponents();
    void CreateLookupLists();
    void CreateServerConnection();
    void CreateServerLists();
    void FreeServerLists();
    // Runs a procedure of the wrappers' table with the values of its parameters after @Result, in
    // order; true when @Result is 0. outputs receives the output parameters by name.
    bool CallServerProc(const QString &procName, const QVariantList &values, QVariantMap *outputs = nullptr);
    // The same without catching: raises the call's error.
    bool RunServerProc(const QString &procName, const QVariantList &values, QVariantMap *outputs);
    int NewServerCode(const QString &procName, const QVariantList &values = {});
    bool FileSettingTrueWhenEmpty(const QString &key);
    double SumOf(const QString &statement);

    QString FUserCode;
    QString FUserName;
    MemberDialogs memberDialogs_;
    QString matchedLoginCode_;
};

// The one data module of the run; null before it is created and after it is freed.
extern TDM *DM;
