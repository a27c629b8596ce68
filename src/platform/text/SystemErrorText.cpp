/*
 * Maps an errno value to a Chinese message for the common file-failure causes, grouping codes a
 * member would remedy the same way.
 */
#include "platform/text/SystemErrorText.h"

#include <cerrno>
#include <cstring>

namespace text {

QString SystemErrorText(int errorNumber)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM: return QStringLiteral("没有写入这个位置的权限");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("磁盘空间不足");
    case EROFS: return QStringLiteral("磁盘是只读的");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("文件夹不存在");
    case ENAMETOOLONG: return QStringLiteral("文件名太长");
    case EIO: return QStringLiteral("磁盘读写出错");
    case EMFILE:
    case ENFILE: return QStringLiteral("打开的文件太多");
    // Any other code gets the C library's own text, decoded from the local 8-bit encoding.
    default: return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

} // namespace text
