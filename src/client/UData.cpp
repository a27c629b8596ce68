// The data module: its components, opening the package and the member login with its purge.
#include "client/UData.h"

#include "client/LoginCode.h"
#include "client/PackageQuery.h"
#include "client/TErrBox.h"
#include "client/UConst.h"
#include "client/UData_App.h"
#include "platform/data/DataErrors.h"
#include "platform/data/TDataSetDriverEh.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"
#include "platform/db/EngineError.h"
#include "platform/db/TADConnection.h"
#include "platform/db/TADQuery.h"
#include "platform/db/TransactionGuard.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TImageList.h"
#include "support/MSADO.h"
#include "support/MSINIHelper.h"
#include "support/MSMD5Helper.h"
#include "support/MSSYS.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <memory>

TDM *DM = nullptr;

namespace {

const QString kPackageNotRecognised = QStringLiteral("无法识别的数据包！");

// The package's member rows and its reporting item, read whole by the login and the package check.
std::unique_ptr<TADQuery> OpenCustInfo(TADConnection *connection)
{
    return client::OpenPackageQuery(connection, client::StatementLines(uR"(
        SELECT * FROM Rept_Cust_Info;
    )"));
}

std::unique_ptr<TADQuery> OpenReptItem(TADConnection *connection)
{
    return client::OpenPackageQuery(connection, client::StatementLines(uR"(
        SELECT * FROM Rept_Item;
    )"));
}

// The member codes are MD5 texts: digits and the letters A to F in either case.
bool SameIgnoringAsciiCase(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'a' && x <= u'z')
            x = char16_t(x - u'a' + u'A');
        if (y >= u'a' && y <= u'z')
            y = char16_t(y - u'a' + u'A');
        if (x != y)
            return false;
    }
    return true;
}

// The purge keeps the member's rows and rows without a member; the code is bound, never spliced in.
void PurgeOtherMembers(TADConnection *connection, const QString &custCode)
{
    for (const QString &table : PurgedDB3Tables()) {
        client::ExecPackageStatement(connection,
                                     QStringLiteral("DELETE FROM %1 WHERE (CustCode<>:CustCode);").arg(table),
                                     {{QStringLiteral("CustCode"), custCode}});
    }
}

// The purge runs as one transaction: a crash or an error in the middle leaves the package as it was,
// never with only some members' rows gone. With `checkPages`, every page is read before the purge is
// committed, so a package damaged where the purge does not look (a zeroed page of a long text) is refused
// untouched instead of being found only by the VACUUM after the commit.
void PurgeAtomically(TADConnection *connection, const QString &custCode, bool checkPages = false)
{
    db::TransactionGuard transaction(connection);
    PurgeOtherMembers(connection, custCode);
    if (checkPages)
        connection->CheckEveryPage();
    transaction.Commit();
}

// The purge, then VACUUM, which rewrites the file without the freed pages. Zeroing every freed page
// first (the engine's secure delete) would only be work thrown away by the rewrite, so it is off
// for these two steps and as it was after them.
void PurgeAndCompact(TADConnection *connection, const QString &custCode)
{
    auto setting = client::OpenPackageQuery(connection, {QStringLiteral("PRAGMA secure_delete;")});
    const QString secureDelete = setting->Fields(0)->AsString();
    setting.reset();
    connection->ExecSQL(QStringLiteral("PRAGMA secure_delete=OFF;"));
    PurgeAtomically(connection, custCode, true);
    connection->ExecSQL(QStringLiteral("VACUUM;"));
    connection->ExecSQL(QStringLiteral("PRAGMA secure_delete=%1;").arg(secureDelete.toInt() ? 1 : 0));
}

// The file format's write and read versions sit in the package's plain header bytes 18 and 19; the
// engine knows 1 (rollback journal) and 2 (write-ahead log). A later write version would open read-only
// and fail the login's purge as if the file's attributes were wrong; a later read version not at all.
bool IsNewerFileFormat(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(24);
    // Bytes 21 to 23 (the payload fractions 64, 32, 32) are fixed in every version: without them the
    // file is no database at all, and the engine says so.
    if (header.size() < 24 || header.mid(21, 3) != QByteArray("\x40\x20\x20", 3))
        return false;
    return static_cast<quint8>(header[18]) > 2 || static_cast<quint8>(header[19]) > 2;
}

// The wait cursor while a command that may take a while runs on the GUI thread.
class WaitCursor
{
public:
    WaitCursor()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            active_ = false;
    }
    ~WaitCursor()
    {
        if (active_)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool active_ = true;
};

} // namespace

QString TDM::PackagePassword()
{
    return QStringLiteral("VOLK_BEM");
}

TDM::TDM(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DM"));
    if (!DM)
        DM = this;
    CreateComponents();
    // Creation event: the message object first, then the guard. Its message goes to the application's
    // exception box; the module is built and start-up goes on.
    App = std::make_unique<TAPP>();
    App->SetSettings(
        {[this](const QString &section, const QString &key) { return MSSYS1->INI()->GetINIStr(section, key); },
         [this](const QString &section, const QString &key, const QString &value) {
             MSSYS1->INI()->SetINIStr(section, key, value);
         }});
    try {
        CheckNoConnection();
    } catch (const std::exception &error) {
        ui::Application().HandleException(error);
    }
}

// The components go after this body, in the reverse order of their declaration (see UData.h). The
// server lists, on MSADO1 alone, go first.
TDM::~TDM()
{
    FreeServerLists();
    if (DM == this)
        DM = nullptr;
}

void TDM::CreateComponents()
{
    MSSYS1 = std::make_unique<TMSSYS>(this);
    MSSYS1->setObjectName(QStringLiteral("MSSYS1"));
    ImageList1 = &ui::SharedImageList();

    SQLITE = std::make_unique<TADConnection>(QStringLiteral("SQLITE"));
    SQLITE->SetLoginPrompt(false);
    TADConnectionParams &params = SQLITE->Params();
    params.Add(QStringLiteral("Database=ZELM.DB3"));
    params.Add(QStringLiteral("StringFormat=Unicode"));
    params.Add(QStringLiteral("LockingMode=Normal"));
    // A rollback journal, not none: a crash during a save or the login's VACUUM must leave the member's
    // only copy whole. The journal exists only while a write is in flight.
    params.Add(QStringLiteral("JournalMode=Delete"));
    // A missing package is reported, never created empty.
    params.Add(QStringLiteral("OpenMode=ReadWrite"));
    params.Add(QStringLiteral("DriverID=SQLite"));

    CreateLookupLists();
    CreateServerConnection();
    CreateServerLists();
}

void TDM::CreateLookupLists()
{
    struct Chain
    {
        std::unique_ptr<TADQuery> &query;
        std::unique_ptr<TDataSetDriverEh> &driver;
        std::unique_ptr<TMemTableEh> &table;
        std::unique_ptr<TDataSource> &source;
        const char *suffix;
        QStringList lines;
    };
    Chain chains[] = {
        {AD_HY_Duty_SP_, DD_HY_Duty_SP_, MM_HY_Duty_SP_, DS_HY_Duty_SP_, "HY_Duty_SP_", client::StatementLines(uR"(
             SELECT DutyCode,DutyName
             FROM Rept_Cust_Duty
             ORDER BY DutyName;
         )")},
        {AD_HY_Status_Root_, DD_HY_Status_Root_, MM_HY_Status_Root_, DS_HY_Status_Root_, "HY_Status_Root_",
         client::StatementLines(uR"(
             SELECT StatusCode,StatusName
             FROM Rept_Status
             WHERE (StatusRoot=0)
             ORDER BY StatusRoot,StatusCode;
         )")},
        {AD_HY_State_SP_, DD_HY_State_SP_, MM_HY_State_SP_, DS_HY_State_SP_, "HY_State_SP_", client::StatementLines(uR"(
             SELECT StateCode,StateRoot,StateName
             FROM Rept_State
             ORDER BY StateRoot,StateCode
         )")},
    };
    for (Chain &c : chains) {
        const QString suffix = QLatin1String(c.suffix);
        c.query = std::make_unique<TADQuery>(QStringLiteral("AD_") + suffix);
        c.query->SetConnection(SQLITE.get());
        c.query->SQL().Assign(c.lines);
        c.driver = std::make_unique<TDataSetDriverEh>(QStringLiteral("DD_") + suffix);
        c.driver->SetProviderDataSet(c.query.get());
        c.table = std::make_unique<TMemTableEh>(QStringLiteral("MM_") + suffix);
        c.table->SetDataDriver(c.driver.get());
        c.source = std::make_unique<TDataSource>(QStringLiteral("DS_") + suffix);
        c.source->SetDataSet(c.table.get());
    }

    MM_HY_Duty_SP_->AddField(QStringLiteral("DutyCode"), ftInteger);
    MM_HY_Duty_SP_->AddField(QStringLiteral("DutyName"), ftWideString, 64);
    MM_HY_Status_Root_->AddField(QStringLiteral("StatusCode"), ftInteger);
    MM_HY_Status_Root_->AddField(QStringLiteral("StatusName"), ftWideString, 256);
    MM_HY_State_SP_->AddField(QStringLiteral("StateCode"), ftInteger);
    MM_HY_State_SP_->AddField(QStringLiteral("StateRoot"), ftInteger);
    MM_HY_State_SP_->AddField(QStringLiteral("StateName"), ftWideString, 256);
    auto &tree = MM_HY_State_SP_->TreeList();
    tree.Active = true;
    tree.KeyFieldName = QStringLiteral("StateCode");
    tree.RefParentFieldName = QStringLiteral("StateRoot");
    tree.DefaultNodeExpanded = true;
}

void TDM::CheckNoConnection() const
{
    if ((MSADO1 && (MSADO1->Connected() || !MSADO1->ConnectionString().isEmpty())) || (SQLITE && SQLITE->Connected()))
        throw EDatabaseError(QStringLiteral("数据库已经连接！！！"));
}

bool TDM::DB3CON(const QString &Filepath)
{
    try {
        SQLITE->Close();
        SQLITE->SetLoginPrompt(false);
        if (!QFileInfo(Filepath).isFile())
            throw EDatabaseError(QStringLiteral("找不到数据包，请把数据包放在这个位置后再登录：\n%1")
                                     .arg(QDir::toNativeSeparators(QFileInfo(Filepath).absoluteFilePath())));
        // The engine would take an empty file for an empty database and then miss every table.
        if (QFileInfo(Filepath).size() == 0)
            throw EDatabaseError(
                QStringLiteral("文件“%1”是空的，不是有效的数据包。请把协会发来的数据包放在这个位置后再登录。")
                    .arg(QDir::toNativeSeparators(QFileInfo(Filepath).absoluteFilePath())));
        if (IsNewerFileFormat(Filepath))
            throw EDatabaseError(
                QStringLiteral(
                    "数据包“%1”的文件格式比这个程序新，这个程序不能读写它。请使用新版本的程序，或者向协会索取"
                    "这个程序能用的数据包。")
                    .arg(QDir::toNativeSeparators(QFileInfo(Filepath).absoluteFilePath())));
        SQLITE->Params().SetValue(QStringLiteral("Database"), Filepath);
        SQLITE->Params().SetValue(QStringLiteral("Password"), PackagePassword());
        SQLITE->Open();
        return true;
    } catch (const std::exception &error) {
        SQLITE->Close();
        App->ShowErr(data::ErrorMessage(error));
        return false;
    }
}

bool TDM::DB3Login(const QString &OrganizationCode)
{
    if (!SQLITE->Connected())
        return false;
    std::unique_ptr<TADQuery> query;
    matchedLoginCode_.clear();
    try {
        query = OpenCustInfo(SQLITE.get());
        TField *organization = query->FindField(QStringLiteral("OrganizationCode"));
        // The first member row whose digest is that of `code`; false when no row has it.
        const auto findMember = [&](const QString &code) {
            if (!organization)
                return false;
            const QString digest = TMSMD5Helper::MD5StringW_(code);
            for (query->First(); !query->Eof(); query->Next()) {
                if (!SameIgnoringAsciiCase(organization->AsString(), digest))
                    continue;
                FDB3CustCode = query->FieldByName(QStringLiteral("CustCode"))->AsString();
                FDB3CustName = query->FieldByName(QStringLiteral("CustName"))->AsString();
                matchedLoginCode_ = code;
                return true;
            }
            return false;
        };
        // The code as typed first; a code in lower case or full-width characters only when no member has
        // that one.
        const QString normalised = logincode::Normalised(OrganizationCode);
        if (!findMember(OrganizationCode) && (normalised == OrganizationCode || !findMember(normalised)))
            return false;
        if (FDB3CustCode.isEmpty() || FDB3CustName.isEmpty())
            return false;

        const WaitCursor waitCursor;
        query = OpenReptItem(SQLITE.get());
        TField *reptCode = query->FieldByName(QStringLiteral("Reptcode"));
        TField *reptName = query->FieldByName(QStringLiteral("ReptName"));
        query->First();
        FDB3ReptCode = query->IsEmpty() ? 0 : reptCode->AsInteger();
        FDB3ReptName = query->IsEmpty() ? QString() : reptName->AsString();
        const bool result = FDB3ReptCode >= 1 && !FDB3ReptName.isEmpty();
        query.reset();

        // Whatever the reporting item says: the package is the member's own from here on.
        PurgeAndCompact(SQLITE.get(), FDB3CustCode);
        return result;
    } catch (const std::exception &error) {
        // A file under the package's name that lacks the package's tables is named for what it is.
        const QString missing = db::MissingPartMessage(error, SQLITE->Params().Value(QStringLiteral("Database")));
        const QString message = missing.isEmpty() ? data::ErrorMessage(error) : missing;
        query.reset();
        SQLITE->Close();
        App->ShowErr(message);
        // A package another program holds, or one on a read-only or full disk, is a package all the same:
        // that is all the member is told.
        if (!db::IsPlaceError(error))
            App->ShowErr(kPackageNotRecognised);
        return false;
    }
}

bool TDM::DB3Check(const QString &Filepath)
{
    if (!DB3CON(Filepath))
        return false;
    try {
        auto query = OpenCustInfo(SQLITE.get());
        if (query->RecordCount() == 0) {
            query.reset();
            App->ShowInf(kPackageNotRecognised);
            SQLITE->Close();
            return false;
        }
        if (query->RecordCount() >= 2) {
            query.reset();
            App->ShowInf(QStringLiteral("数据包没有修改的数据！"));
            SQLITE->Close();
            return false;
        }
        query->First();
        FDB3CustCode = query->FieldByName(QStringLiteral("CustCode"))->AsString();
        FDB3CustName = query->FieldByName(QStringLiteral("CustName"))->AsString();

        query = OpenReptItem(SQLITE.get());
        query->First();
        TField *reptCode = query->FieldByName(QStringLiteral("Reptcode"));
        TField *reptName = query->FieldByName(QStringLiteral("ReptName"));
        FDB3ReptCode = query->IsEmpty() ? 0 : VarToInt(reptCode->Value());
        FDB3ReptName = query->IsEmpty() ? QString() : reptName->AsString();
        query.reset();

        PurgeAtomically(SQLITE.get(), FDB3CustCode);
        return true;
    } catch (const std::exception &error) {
        SQLITE->Close();
        App->ShowErr(db::IsPlaceError(error) ? data::ErrorMessage(error) : kPackageNotRecognised);
        return false;
    }
}

void TDM::ShowErrMsg(const QString &E)
{
    ui::FormPtr<TErrBox> box = ui::CreateForm<TErrBox>(nullptr, E);
    box->ShowModal();
}
