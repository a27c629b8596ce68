#include "platform/db/EngineError.h"

#include "platform/data/DataErrors.h"

#include "cipher/CodecApi.h"
#include "cipher/HotJournal.h"
#include "platform/text/AnsiCodePage.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace db {

const char *const ErrorPrefix = "[MIRDANE][DB][SQLite] ERROR: ";

namespace {

QString Detail(const QString &text)
{
    return QString::fromLatin1(ErrorPrefix) + text;
}

// "UNIQUE constraint failed: Rept_Cust_Link.CustCode, Rept_Cust_Link.LinkCode" names its columns after the
// colon; the table in front of each is left out.
QString ConstraintFields(const QString &engineText)
{
    const qsizetype colon = engineText.indexOf(QLatin1String("failed: "));
    if (colon < 0)
        return {};
    QStringList fields;
    for (QString name : engineText.mid(colon + 8).split(u',', Qt::SkipEmptyParts)) {
        name = name.trimmed();
        const qsizetype dot = name.lastIndexOf(u'.');
        fields << (dot >= 0 ? name.mid(dot + 1) : name);
    }
    return fields.join(QStringLiteral("、"));
}

QString ConstraintSentence(int resultCode, const QString &engineText)
{
    const QString fields = ConstraintFields(engineText);
    switch (resultCode) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        if (!fields.isEmpty())
            return QStringLiteral("字段[%1]的值与已有的记录重复，不能保存。").arg(fields);
        break;
    case SQLITE_CONSTRAINT_NOTNULL:
        if (!fields.isEmpty())
            return QStringLiteral("字段[%1]必须有值，不能保存。").arg(fields);
        break;
    case SQLITE_CONSTRAINT_CHECK:
        if (!fields.isEmpty())
            return QStringLiteral("数据不符合检查条件[%1]，不能保存。").arg(fields);
        break;
    case SQLITE_CONSTRAINT_FOREIGNKEY: return QStringLiteral("数据与关联的记录不对应，不能保存。");
    default: break;
    }
    return QStringLiteral("数据不符合数据包的要求，不能保存。");
}

// What a member with a damaged package can do: the program cannot mend it.
const QString kDamagedAdvice = QStringLiteral("请换用数据包的备份，或者向协会重新索取数据包。");

// The sentence for the engine's common errors; empty for the others.
QString Sentence(int resultCode, const QString &engineText, const QString &file)
{
    const QString name = QDir::toNativeSeparators(file);
    // The engine still holds the file it opened, but something else stands at its place now (or
    // nothing): a save there would go to a file the member no longer has, so it was refused.
    if (resultCode == SQLITE_READONLY_DBMOVED)
        return QStringLiteral(
                   "数据包“%1”在程序运行时被移走、改名、删除或换成了别的文件，修改没有保存，也没有写入那里的文件。"
                   "请把原来的数据包放回“%1”（移走的那个文件，或最后一次保存之后复制的副本；较早的副本不行）后再保存；"
                   "如果放不回去，请关闭程序后重新启动，再重新输入这次的修改。")
            .arg(name);
    // Only the page cipher fails a read this way: a page whose seal does not hold was changed after it
    // was written, which is damage, not a failing disk.
    if (resultCode == SQLITE_IOERR_DATA)
        return QStringLiteral("数据包“%1”已经损坏，有的数据页无法读出。%2").arg(name, kDamagedAdvice);
    switch (resultCode & 0xff) {
    case SQLITE_NOTADB: return QStringLiteral("文件“%1”不是有效的数据包，可能已经损坏。").arg(name);
    case SQLITE_CORRUPT: return QStringLiteral("数据包“%1”已经损坏。%2").arg(name, kDamagedAdvice);
    case SQLITE_FULL: return QStringLiteral("磁盘空间已满，数据无法写入数据包“%1”。请清理磁盘后再试。").arg(name);
    case SQLITE_READONLY:
        return QStringLiteral("数据包“%1”是只读的，不能保存修改。请检查文件的只读属性和所在文件夹的写入权限。")
            .arg(name);
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("数据包“%1”正在被另一个程序使用。请关闭使用它的程序后再试。").arg(name);
    case SQLITE_IOERR: return QStringLiteral("读写数据包“%1”时发生磁盘错误。").arg(name);
    case SQLITE_CANTOPEN: return QStringLiteral("无法打开数据包“%1”。请检查文件是否存在以及读写权限。").arg(name);
    case SQLITE_CONSTRAINT: return ConstraintSentence(resultCode, engineText);
    default: return {};
    }
}

} // namespace

QString EngineMessage(int resultCode, const QString &engineText, const QString &file)
{
    const QString sentence = Sentence(resultCode, engineText, file);
    return sentence.isEmpty() ? Detail(engineText) : sentence + u'\n' + Detail(engineText);
}

QString CodecMessage(int codecCode, const QString &codecText, const QString &file)
{
    // 1602 (the mode), 1603 (wrong password or damaged page), 1604 (not encrypted) speak for themselves.
    // A journal left beside the package by another package's crash cannot be played back into this one;
    // the member has to know which file to move away, and that the package itself was not touched.
    const QString name = QDir::toNativeSeparators(file);
    // A damaged package and a package under another password look the same to the cipher.
    if (codecCode == 1603)
        return QStringLiteral("数据包“%1”无法解密：密码不对，或者文件已经损坏。").arg(name) + u'\n' + Detail(codecText);
    if (codecCode == 1604)
        return QStringLiteral("文件“%1”没有加密，不是有效的数据包。").arg(name) + u'\n' + Detail(codecText);
    if (codecCode == cipher::ErrorForeignJournal) {
        return QStringLiteral(
                   "数据包“%1”旁边的日志文件“%2”不属于这个数据包，数据包没有被改动。请移走这个日志文件后再打开。")
                   .arg(name, name + QStringLiteral("-journal"))
               + u'\n' + Detail(codecText);
    }
    return Detail(codecText);
}

void ThrowDamage(sqlite3 *handle, const QString &finding)
{
    const QString file = QString::fromUtf8(sqlite3_db_filename(handle, "main"));
    const char *text = nullptr;
    int length = 0;
    int code = 0;
    if (CodecGetPageFailure(handle, &text, &length, &code) && code != 0 && text)
        throw EDatabaseError(CodecMessage(code, text::FromAnsi(QByteArrayView(text, length)), file), code);
    throw EDatabaseError(EngineMessage(SQLITE_CORRUPT, finding, file), SQLITE_CORRUPT);
}

void ThrowLayerError(const QString &message, int code)
{
    throw EDatabaseError(QString::fromLatin1(ErrorPrefix) + message, code);
}

void ThrowEngineError(sqlite3 *handle, int resultCode)
{
    const QString file = handle ? QString::fromUtf8(sqlite3_db_filename(handle, "main")) : QString();
    const char *text = nullptr;
    int length = 0;
    int code = 0;
    if (handle && CodecGetLastError(handle, &text, &length, &code) && code != 0 && text)
        throw EDatabaseError(CodecMessage(code, text::FromAnsi(QByteArrayView(text, length)), file), code);
    const char *message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(resultCode);
    int extended = handle ? sqlite3_extended_errcode(handle) : resultCode;
    // The package itself is open; what could not be opened is the journal a save creates beside it.
    // A folder that refuses new files makes the package read-only, and the member is told that.
    if (handle && (extended & 0xff) == SQLITE_CANTOPEN && !file.isEmpty() && QFileInfo(file).isFile())
        extended = SQLITE_READONLY_DIRECTORY;
    throw EDatabaseError(EngineMessage(extended, QString::fromUtf8(message), file), extended);
}

namespace {

int EnginePrimaryCode(const std::exception &error)
{
    const auto *db = dynamic_cast<const EDatabaseError *>(&error);
    // The cipher's numbers are not engine codes.
    return db && db->ErrorCode() < 1600 ? db->ErrorCode() & 0xff : -1;
}

} // namespace

QString MissingPartMessage(const std::exception &error, const QString &file)
{
    const auto *db = dynamic_cast<const EDatabaseError *>(&error);
    if (!db || db->ErrorCode() != SQLITE_ERROR)
        return {};
    const QString message = db->Message();
    const QString detail = QString::fromLatin1(ErrorPrefix);
    for (const char *prefix : {"no such table: ", "no such column: "}) {
        const QString start = detail + QLatin1String(prefix);
        if (message.startsWith(start))
            return QStringLiteral("数据包“%1”缺少这个程序需要的表或字段[%2]，不是有效的数据包。%3")
                       .arg(QDir::toNativeSeparators(file), message.mid(start.size()).trimmed(), kDamagedAdvice)
                   + u'\n' + message;
    }
    return {};
}

bool IsInUseError(const std::exception &error)
{
    const int primary = EnginePrimaryCode(error);
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool IsPlaceError(const std::exception &error)
{
    const int primary = EnginePrimaryCode(error);
    return IsInUseError(error) || primary == SQLITE_READONLY || primary == SQLITE_FULL;
}

} // namespace db
