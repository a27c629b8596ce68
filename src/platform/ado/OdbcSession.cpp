/*
 * Runs SQL over ODBC through one environment and one connection handle per session. Connect maps
 * provider-style keys onto driver keys, resolves the server address and connects without
 * prompting. Execute and CallProc each allocate a Statement, run it and read every result set into
 * typed columns and normalized rows. CallProc builds a call escape and binds each parameter to
 * storage in a Bound that lives until the outputs are copied back. Driver failures become
 * EDatabaseError carrying the diagnostics, with a password of three or more characters masked.
 */
#include "platform/ado/OdbcSession.h"

#include "platform/ado/ConnectionString.h"
#include "platform/ado/ServerAddress.h"
#include "platform/data/FieldValue.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <sql.h>
#include <sqlext.h>

#include <atomic>

namespace ado {

namespace {

// Shared by every session; SetBrowserPort changes it for later Connect calls, and being atomic it
// may be set from another thread.
std::atomic<int> g_browserPort{BrowserPort};

// The casts between char16_t, QChar and SQLWCHAR below rely on this.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager must use 16-bit wide characters");

std::u16string Wide(const QString &text)
{
    // Copies the UTF-16 units; callers pass the length to the driver explicitly.
    return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
}

SQLWCHAR *W(std::u16string &s)
{
    return reinterpret_cast<SQLWCHAR *>(s.data());
}

QString FromWide(const SQLWCHAR *s, qsizetype length)
{
    // length counts characters, not bytes.
    return QString(reinterpret_cast<const QChar *>(s), length);
}

// Every message the driver left on the handle, one per line; the password is blanked out.
QString Diagnostics(SQLSMALLINT type, SQLHANDLE handle, const QString &password)
{
    QStringList lines;
    // Reads records 1 to 19 until the driver has no more. Each message is capped at 2047
    // characters, so a longer text is cut.
    for (SQLSMALLINT i = 1; i < 20; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[2048] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, message, 2047, &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        lines << FromWide(message, std::min<qsizetype>(length, 2047));
    }
    QString text = lines.join(QLatin1Char('\n'));
    if (text.isEmpty())
        text = QStringLiteral("数据库驱动程序返回了未知错误！");
    // Each occurrence of a password of three or more characters becomes ***; shorter passwords are
    // not replaced.
    if (password.size() >= 3)
        text.replace(password, QLatin1String("***"));
    return text;
}

[[noreturn]] void Fail(SQLSMALLINT type, SQLHANDLE handle, const QString &password)
{
    throw EDatabaseError(Diagnostics(type, handle, password));
}

TFieldType FieldTypeOf(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits)
{
    switch (sqlType) {
    case SQL_BIT: return ftBoolean;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER: return ftInteger;
    case SQL_BIGINT: return ftLargeint;
    case SQL_DECIMAL:
    // Exact numerics with no scale and up to 18 digits fit a 64-bit integer: DECIMAL(18,0) gives
    // ftLargeint, while DECIMAL(19,0) or DECIMAL(10,2) gives ftFloat.
    case SQL_NUMERIC: return digits == 0 && size <= 18 ? ftLargeint : ftFloat;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return ftFloat;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME: return ftDateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return ftBlob;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR: return ftWideMemo;
    // Unlisted types are read as text: size 0 or over 8000 means a memo, anything else a string.
    default: return size == 0 || size > 8000 ? ftWideMemo : ftWideString;
    }
}

QDateTime FromTimestamp(const SQL_TIMESTAMP_STRUCT &t)
{
    // The fraction is in nanoseconds; dividing by 1,000,000 keeps milliseconds, so 123456789
    // becomes 123 ms.
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second, int(t.fraction / 1000000)));
}

SQL_TIMESTAMP_STRUCT ToTimestamp(const QDateTime &dt)
{
    SQL_TIMESTAMP_STRUCT t{};
    t.year = SQLSMALLINT(dt.date().year());
    t.month = SQLUSMALLINT(dt.date().month());
    t.day = SQLUSMALLINT(dt.date().day());
    t.hour = SQLUSMALLINT(dt.time().hour());
    t.minute = SQLUSMALLINT(dt.time().minute());
    t.second = SQLUSMALLINT(dt.time().second());
    // Milliseconds back to nanoseconds: 123 ms becomes 123000000.
    t.fraction = SQLUINTEGER(dt.time().msec()) * 1000000u;
    return t;
}

// Owns one statement handle for one call and frees it in the destructor, also when a Check throws.
// The password is kept only to mask it in error texts.
class Statement
{
public:
    Statement(SQLHDBC dbc, const QString &password) : password_(password)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt_)))
            Fail(SQL_HANDLE_DBC, dbc, password);
    }
    ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, stmt_); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    SQLHSTMT get() const { return stmt_; }
    void Check(SQLRETURN rc) const
    {
        // SQL_NO_DATA counts as success, so a statement touching no rows does not raise.
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NO_DATA)
            Fail(SQL_HANDLE_STMT, stmt_, password_);
    }
    void SetTimeout(int seconds) const
    {
        // Zero or less leaves the driver's default time-out in place.
        if (seconds > 0)
            SQLSetStmtAttrW(stmt_, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(seconds)), 0);
    }

    QVariant ReadCell(SQLUSMALLINT column, TFieldType type) const
    {
        SQLLEN indicator = 0;
        // Fixed-size types are read in one SQLGetData call and NULL gives an empty QVariant.
        // Booleans and every integer width come back as qlonglong.
        switch (type) {
        case ftBoolean:
        case ftInteger:
        case ftLargeint: {
            SQLBIGINT v = 0;
            Check(SQLGetData(stmt_, column, SQL_C_SBIGINT, &v, sizeof v, &indicator));
            return indicator == SQL_NULL_DATA ? QVariant() : QVariant(qlonglong(v));
        }
        case ftFloat:
        case ftBCD: {
            double v = 0;
            Check(SQLGetData(stmt_, column, SQL_C_DOUBLE, &v, sizeof v, &indicator));
            return indicator == SQL_NULL_DATA ? QVariant() : QVariant(v);
        }
        case ftDateTime: {
            SQL_TIMESTAMP_STRUCT t{};
            Check(SQLGetData(stmt_, column, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &indicator));
            return indicator == SQL_NULL_DATA ? QVariant() : QVariant(FromTimestamp(t));
        }
        case ftBlob: {
            QByteArray bytes;
            char chunk[4096];
            for (;;) {
                // Long data arrives in 4096-byte chunks; SQL_SUCCESS_WITH_INFO means more remains.
                // For a 10000-byte value the indicator reads 10000, 5904 and 1808, so 4096, 4096
                // and 1808 bytes are appended, and the last call returns SQL_SUCCESS.
                const SQLRETURN rc = SQLGetData(stmt_, column, SQL_C_BINARY, chunk, sizeof chunk, &indicator);
                if (rc == SQL_NO_DATA)
                    break;
                Check(rc);
                if (indicator == SQL_NULL_DATA)
                    return {};
                const qsizetype got = indicator == SQL_NO_TOTAL || indicator > SQLLEN(sizeof chunk)
                                          ? qsizetype(sizeof chunk)
                                          : qsizetype(indicator);
                bytes.append(chunk, got);
                if (rc == SQL_SUCCESS)
                    break;
            }
            return bytes;
        }
        default: {
            QString text;
            SQLWCHAR chunk[2048];
            for (;;) {
                const SQLRETURN rc = SQLGetData(stmt_, column, SQL_C_WCHAR, chunk, sizeof chunk, &indicator);
                if (rc == SQL_NO_DATA)
                    break;
                Check(rc);
                if (indicator == SQL_NULL_DATA)
                    return {};
                // The 2048-unit chunk holds 2047 characters plus the terminator the driver writes;
                // the indicator is in bytes and is halved to characters.
                const qsizetype room = qsizetype(sizeof chunk / sizeof(SQLWCHAR)) - 1;
                const qsizetype got = indicator == SQL_NO_TOTAL || indicator / qsizetype(sizeof(SQLWCHAR)) > room
                                          ? room
                                          : qsizetype(indicator / qsizetype(sizeof(SQLWCHAR)));
                text += FromWide(chunk, got);
                if (rc == SQL_SUCCESS)
                    break;
            }
            return text;
        }
        }
    }

    // Every result set of the statement, in order; after this the output parameters are filled.
    BatchResult ReadAll() const
    {
        // A set with columns is read whole; a statement without one reports a row count, and the
        // last non-negative count seen is kept. SQLMoreResults steps through the results until
        // SQL_NO_DATA.
        BatchResult result;
        for (;;) {
            SQLSMALLINT count = 0;
            Check(SQLNumResultCols(stmt_, &count));
            if (count > 0) {
                result.sets.push_back(ReadSet(count));
            } else {
                SQLLEN rows = -1;
                if (SQL_SUCCEEDED(SQLRowCount(stmt_, &rows)) && rows >= 0)
                    result.rowsAffected = rows;
            }
            const SQLRETURN rc = SQLMoreResults(stmt_);
            if (rc == SQL_NO_DATA)
                break;
            Check(rc);
        }
        return result;
    }

private:
    ResultSet ReadSet(SQLSMALLINT count) const
    {
        ResultSet set;
        // Column names are capped at 255 characters; only ftWideString columns keep the driver's
        // size, and all others get 0.
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c) {
            SQLWCHAR name[256] = {};
            SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            Check(SQLDescribeColW(stmt_, c, name, 255, &nameLength, &sqlType, &size, &digits, &nullable));
            const TFieldType type = FieldTypeOf(sqlType, size, digits);
            set.columns.push_back(
                {FromWide(name, std::min<qsizetype>(nameLength, 255)), type, type == ftWideString ? int(size) : 0});
        }
        for (;;) {
            const SQLRETURN rc = SQLFetch(stmt_);
            if (rc == SQL_NO_DATA)
                break;
            Check(rc);
            std::vector<QVariant> row;
            // Cells are read from column 1 upward, the order SQLGetData generally requires for
            // unbound columns, and each passes through NormalizeValue with its column's type and
            // name.
            for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c) {
                const TFieldType type = set.columns[c - 1].type;
                row.push_back(data::NormalizeValue(type, ReadCell(c, type), set.columns[c - 1].name));
            }
            set.rows.push_back(std::move(row));
        }
        return set;
    }

    SQLHSTMT stmt_ = nullptr;
    QString password_;
};

// One bound parameter's storage; it must stay put while the statement runs.
struct Bound
{
    // Only the member matching the parameter's type is bound: int32 for ftInteger, integer for
    // ftLargeint, and so on.
    SQLBIGINT integer = 0;
    SQLINTEGER int32 = 0;
    double real = 0;
    unsigned char bit = 0;
    SQL_TIMESTAMP_STRUCT stamp{};
    // Sized by BindParam to hold the longest allowed value plus a terminator, so an output value
    // has room.
    std::u16string text;
    QByteArray bytes;
    // SQL_NULL_DATA or the input length in bytes; after execution the driver writes the output
    // length here.
    SQLLEN indicator = 0;
};

void BindParam(const Statement &st, SQLUSMALLINT number, const ProcParam &p, Bound &b)
{
    const SQLSMALLINT io = p.direction == ParamDirection::Input         ? SQLSMALLINT(SQL_PARAM_INPUT)
                           : p.direction == ParamDirection::InputOutput ? SQLSMALLINT(SQL_PARAM_INPUT_OUTPUT)
                                                                        : SQLSMALLINT(SQL_PARAM_OUTPUT);
    // Output and return parameters are bound as NULL, so no value is sent in for them.
    const bool null = p.direction == ParamDirection::Output || p.direction == ParamDirection::ReturnValue
                      || data::IsNullValue(p.value);
    b.indicator = null ? SQL_NULL_DATA : 0;
    switch (p.type) {
    case ftInteger:
        b.int32 = null ? 0 : SQLINTEGER(p.value.toLongLong());
        st.Check(SQLBindParameter(st.get(), number, io, SQL_C_SLONG, SQL_INTEGER, 0, 0, &b.int32, 0, &b.indicator));
        return;
    case ftLargeint:
        b.integer = null ? 0 : SQLBIGINT(p.value.toLongLong());
        st.Check(SQLBindParameter(st.get(), number, io, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &b.integer, 0, &b.indicator));
        return;
    case ftBoolean:
        b.bit = null ? 0 : (p.value.toBool() ? 1 : 0);
        st.Check(SQLBindParameter(st.get(), number, io, SQL_C_BIT, SQL_BIT, 0, 0, &b.bit, 0, &b.indicator));
        return;
    case ftFloat:
    case ftBCD:
        b.real = null ? 0 : p.value.toDouble();
        st.Check(SQLBindParameter(st.get(), number, io, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &b.real, 0, &b.indicator));
        return;
    case ftDateTime:
        if (!null)
            b.stamp = ToTimestamp(p.value.toDateTime());
        // Column size 23 and scale 3 describe a timestamp to milliseconds.
        st.Check(SQLBindParameter(st.get(), number, io, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &b.stamp,
                                  sizeof b.stamp, &b.indicator));
        return;
    case ftBlob: {
        b.bytes = null ? QByteArray() : p.value.toByteArray();
        // The buffer is the larger of the value and the parameter's size, and at least one byte. A
        // 10-byte input with size 100 binds 100 bytes with an indicator of 10.
        const qsizetype room = std::max<qsizetype>({b.bytes.size(), p.size, 1});
        b.bytes.resize(room);
        if (!null)
            b.indicator = SQLLEN(p.value.toByteArray().size());
        st.Check(SQLBindParameter(st.get(), number, io, SQL_C_BINARY, SQL_VARBINARY, SQLULEN(room), 0, b.bytes.data(),
                                  SQLLEN(room), &b.indicator));
        return;
    }
    default: {
        const QString value = null ? QString() : p.value.toString();
        // Value "abc" with size 50 binds 51 units, a column size of 50, a buffer of 102 bytes and
        // an indicator of 6.
        const qsizetype room = std::max<qsizetype>({value.size(), p.size, 1});
        b.text = Wide(value);
        b.text.resize(size_t(room) + 1, u'\0');
        if (!null)
            b.indicator = SQLLEN(value.size() * qsizetype(sizeof(SQLWCHAR)));
        st.Check(SQLBindParameter(st.get(), number, io, SQL_C_WCHAR, SQL_WVARCHAR, SQLULEN(room), 0, b.text.data(),
                                  SQLLEN((room + 1) * qsizetype(sizeof(SQLWCHAR))), &b.indicator));
        return;
    }
    }
}

QVariant OutputValue(const ProcParam &p, const Bound &b)
{
    // A NULL indicator gives an empty value for any type.
    if (b.indicator == SQL_NULL_DATA)
        return {};
    switch (p.type) {
    case ftInteger: return qlonglong(b.int32);
    case ftLargeint: return qlonglong(b.integer);
    case ftBoolean: return b.bit != 0;
    case ftFloat:
    case ftBCD: return b.real;
    case ftDateTime: return FromTimestamp(b.stamp);
    // left() stops at the buffer's end even when the reported length is larger.
    case ftBlob: return b.bytes.left(qsizetype(b.indicator));
    default: {
        // The reported byte length is halved to characters and capped at the buffer less its
        // terminator.
        const qsizetype chars =
            std::min<qsizetype>(b.indicator / qsizetype(sizeof(SQLWCHAR)), qsizetype(b.text.size()) - 1);
        return QString(reinterpret_cast<const QChar *>(b.text.data()), chars);
    }
    }
}

// The provider's keys to the driver's; the driver's own keys pass as they are.
QString DriverKey(const QString &key)
{
    // For example, "User ID" becomes "UID" and "port" becomes "PORT".
    static const std::pair<const char *, const char *> names[] = {{"Data Source", "SERVER"},
                                                                  {"User ID", "UID"},
                                                                  {"Password", "PWD"},
                                                                  {"Initial Catalog", "DATABASE"},
                                                                  {"Application Name", "APP"}};
    for (const auto &[from, to] : names)
        if (key.compare(QLatin1String(from), Qt::CaseInsensitive) == 0)
            return QLatin1String(to);
    return key.toUpper();
}

} // namespace

OdbcSession::OdbcSession() = default;

OdbcSession::~OdbcSession()
{
    Close();
}

void OdbcSession::SetBrowserPort(int port)
{
    g_browserPort = port;
}

void OdbcSession::Connect(const LoginRequest &request)
{
    // An earlier connection is closed first, so Connect may be called again on a connected
    // session.
    Close();
    // Only user, password, database and application keys from the caller are passed on. SERVER and
    // PORT are taken out for resolving, and every other key is dropped.
    ConnectionItems driverItems{{QStringLiteral("DRIVER"), QStringLiteral("FreeTDS")},
                                {QStringLiteral("TDS_Version"), QStringLiteral("7.4")}};
    QString server;
    int port = 0;
    for (const auto &[key, value] : ParseConnectionString(request.connectionString)) {
        const QString k = DriverKey(key);
        if (k == QLatin1String("SERVER"))
            server = value;
        else if (k == QLatin1String("PORT"))
            port = value.toInt();
        else if (k == QLatin1String("UID") || k == QLatin1String("PWD") || k == QLatin1String("DATABASE")
                 || k == QLatin1String("APP"))
            driverItems.emplace_back(k, value);
        if (k == QLatin1String("PWD"))
            password_ = value;
    }
    const ServerAddress address = ResolveServer(server, g_browserPort);
    driverItems.emplace_back(QStringLiteral("SERVER"), address.host);
    // An explicit PORT comes first, then the resolved address's port, then 1433; with no PORT and
    // an address port of 0 the result is 1433.
    const int usePort = port > 0 ? port : address.port > 0 ? address.port : 1433;
    driverItems.emplace_back(QStringLiteral("PORT"), QString::number(usePort));
    // BuildConnectionString raises for a value containing "};" before any handle is allocated.
    std::u16string text = Wide(BuildConnectionString(driverItems));

    SQLHENV env = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw EDatabaseError(QStringLiteral("无法初始化 ODBC 环境！"));
    // Stored at once, so the Close calls on later failures free it.
    env_ = env;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        Close();
        throw EDatabaseError(QStringLiteral("无法初始化 ODBC 连接！"));
    }
    dbc_ = dbc;
    // At least one second, also when the request asks for 0 or less; the same value bounds the
    // connection time-out until the login succeeds.
    const SQLULEN timeout = SQLULEN(std::max(1, request.loginTimeoutSeconds));
    SQLSetConnectAttrW(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(timeout), 0);
    SQLSetConnectAttrW(dbc, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(timeout), 0);
    SQLWCHAR out[1024];
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc =
        SQLDriverConnectW(dbc, nullptr, W(text), SQLSMALLINT(text.size()), out, 1023, &outLength, SQL_DRIVER_NOPROMPT);
    // The wide copy holding the password is zeroed right after the attempt, whether it succeeded
    // or not.
    std::fill(text.begin(), text.end(), u'\0');
    if (!SQL_SUCCEEDED(rc)) {
        // Diagnostics are read before Close frees the handle they come from.
        const QString message = Diagnostics(SQL_HANDLE_DBC, dbc, password_);
        Close();
        throw EDatabaseError(message);
    }
    // The login time-out must not also bound every later statement.
    SQLSetConnectAttrW(dbc, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(0)), 0);
    // Set only after success; Close calls SQLDisconnect only when this is true.
    connected_ = true;
}

BatchResult OdbcSession::Execute(const QString &sql, int timeoutSeconds)
{
    if (!connected_)
        throw EDatabaseError(QStringLiteral("数据库连接未打开！"));
    Statement st(dbc_, password_);
    st.SetTimeout(timeoutSeconds);
    std::u16string text = Wide(sql);
    // The length is passed explicitly, so the text needs no terminator.
    st.Check(SQLExecDirectW(st.get(), W(text), SQLINTEGER(text.size())));
    return st.ReadAll();
}

ProcResult OdbcSession::CallProc(const QString &procName, const std::vector<ProcParam> &params, int timeoutSeconds)
{
    if (!connected_)
        throw EDatabaseError(QStringLiteral("数据库连接未打开！"));
    Statement st(dbc_, password_);
    st.SetTimeout(timeoutSeconds);
    // Only the first ReturnValue parameter becomes the "? =" marker; every other parameter keeps
    // its given order.
    int returnIndex = -1;
    std::vector<int> order; // the call's markers, in the procedure's parameter order
    for (size_t i = 0; i < params.size(); ++i) {
        if (params[i].direction == ParamDirection::ReturnValue && returnIndex < 0)
            returnIndex = int(i);
        else if (params[i].direction != ParamDirection::ReturnValue)
            order.push_back(int(i));
    }
    // With a return value and two others the text is "{? = call name(?,?)}"; with no parameters it
    // is "{call name}".
    QString call = returnIndex >= 0 ? QStringLiteral("{? = call ") : QStringLiteral("{call ");
    call += procName;
    if (!order.empty()) {
        QStringList marks;
        for (size_t i = 0; i < order.size(); ++i)
            marks << QStringLiteral("?");
        call += QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    call += QLatin1Char('}');
    // One Bound per parameter, indexed like params and created before binding, so the addresses
    // given to the driver stay fixed until the outputs are read.
    std::vector<Bound> bound(params.size());
    SQLUSMALLINT number = 1;
    if (returnIndex >= 0) {
        ProcParam status = params[size_t(returnIndex)];
        // The status is bound as an integer whatever type the caller gave, and it is read back the
        // same way below.
        status.type = ftInteger;
        BindParam(st, number++, status, bound[size_t(returnIndex)]);
    }
    // The return value takes marker 1 and the others follow in order.
    for (int i : order)
        BindParam(st, number++, params[size_t(i)], bound[size_t(i)]);
    std::u16string text = Wide(call);
    st.Check(SQLExecDirectW(st.get(), W(text), SQLINTEGER(text.size())));
    ProcResult result;
    // Row counts are dropped; only the result sets are kept.
    result.sets = st.ReadAll().sets;
    result.params = params;
    for (size_t i = 0; i < params.size(); ++i) {
        // Input parameters keep the values copied from params unchanged.
        if (params[i].direction == ParamDirection::Input)
            continue;
        ProcParam shape = params[i];
        if (int(i) == returnIndex)
            shape.type = ftInteger;
        result.params[i].value = OutputValue(shape, bound[i]);
    }
    return result;
}

void OdbcSession::Close()
{
    // Each handle is freed only if present and then cleared, so a second Close does nothing.
    if (dbc_) {
        if (connected_)
            SQLDisconnect(static_cast<SQLHDBC>(dbc_));
        SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_));
        dbc_ = nullptr;
    }
    if (env_) {
        SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(env_));
        env_ = nullptr;
    }
    connected_ = false;
}

QString OdbcSession::ServerVersion() const
{
    if (!connected_)
        return {};
    SQLWCHAR version[128] = {};
    SQLSMALLINT length = 0;
    // The buffer length goes in bytes and the length comes back in bytes, so it is halved to
    // characters and capped at 127.
    if (!SQL_SUCCEEDED(SQLGetInfoW(static_cast<SQLHDBC>(dbc_), SQL_DBMS_VER, version, sizeof version, &length)))
        return {};
    return FromWide(version, std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 127));
}

} // namespace ado
