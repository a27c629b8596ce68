// TDM: the data module of the reporting client. One instance, DM, lives for the whole run and owns the
// package connection, the support component, the shared image list, the lookup lists and the message
// object App; it also carries who is logged in and which reporting item the package holds.
//
// Several files implement this class, one method family each:
//   UData.cpp          creation, package open and login, sums and lookups, value conversions
//   UData_Grid.cpp     form and grid set-up (LoadCnfg/SaveCnfg, DBGridEH_*)
//   UData_DataSet.cpp  dataset state rules and actions (DS_*)
// Other families add their own file and declare their methods in the marked blocks below.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

class QStringList;
class QWidget;
class TAPP;
class TMSSYS;
class TMSADO;
class TImageList;
class TADConnection;
class TADQuery;
class TDataSetDriverEh;
class TMemTableEh;
class TDataSource;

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

    QString FDB3CustCode;  // CustCode of the logged-in member
    QString FDB3CustName;  // CustName of the logged-in member
    qint32 FDB3ReptCode = 0;  // ReptCode of the package's reporting item
    QString FDB3ReptName;  // ReptName of the package's reporting item
    TAPP *App = nullptr;   // message boxes; owned

    // ---- components, owned and freed with the module ---------------------------------------------
    TMSSYS *MSSYS1 = nullptr;           // INI, MD5, DIR, FLE ...
    TMSADO *MSADO1 = nullptr;           // SQL Server connection: carried, never connected by the client
    TImageList *ImageList1 = nullptr;   // 16x16 images of every action list
    TADConnection *SQLITE = nullptr;    // the package connection

    // lookup lists: query -> data driver -> memory table -> data source, all on SQLITE
    TADQuery *AD_HY_Duty_SP_ = nullptr;
    TDataSetDriverEh *DD_HY_Duty_SP_ = nullptr;
    TMemTableEh *MM_HY_Duty_SP_ = nullptr;
    TDataSource *DS_HY_Duty_SP_ = nullptr;

    TADQuery *AD_HY_Status_Root_ = nullptr;
    TDataSetDriverEh *DD_HY_Status_Root_ = nullptr;
    TMemTableEh *MM_HY_Status_Root_ = nullptr;
    TDataSource *DS_HY_Status_Root_ = nullptr;

    TADQuery *AD_HY_State_SP_ = nullptr;
    TDataSetDriverEh *DD_HY_State_SP_ = nullptr;
    TMemTableEh *MM_HY_State_SP_ = nullptr;
    TDataSource *DS_HY_State_SP_ = nullptr;

    // The password every package is keyed with.
    static QString PackagePassword();

    // ---- package open and login ---------------------------------------------------------------
    // Raises "数据库已经连接！！！" when a connection is already open; run on creation.
    void CheckNoConnection() const;
    // Opens the package file; shows the error and returns false when it cannot.
    bool DB3CON(const QString &Filepath);
    // Identifies the member by the MD5 text of its code and purges the other members' rows.
    bool DB3Login(const QString &OrganizationCode);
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
    // ==== END form and grid set-up ==================================================================

    // ==== BEGIN dataset state rules and actions (UData_DataSet.cpp) ================================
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
    // ==== END grid export to Excel ==================================================================

    // ==== BEGIN server procedure wrappers and file settings (UData_Server.cpp) =======================
    // ==== END server procedure wrappers and file settings ===========================================

private:
    void CreateComponents();
    void CreateLookupLists();
    double SumOf(const QString &statement);

    QString FUserCode;
    QString FUserName;
};

// The one data module of the run; null before it is created and after it is freed.
extern TDM *DM;
