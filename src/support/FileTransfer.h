#pragma once
// Copying and moving files so that nothing is ever lost: an existing target
// is never overwritten by accident, a replaced target is swapped in only
// after the new copy is complete, and a source is never copied onto itself.
#include <QString>

#include <optional>

namespace support {

// The wanted name, or R_2E, R_3E, ... (R the name before its extension E)
// when that is taken; every candidate is built from the wanted name.
QString UniqueFileName(const QString &wanted);

// True when both names lead to the same file (same device and inode), also
// through another spelling, "." and ".." steps or symbolic links.
bool SameFile(const QString &a, const QString &b);

// Copies into a new file that must not exist yet; a failed copy leaves no target.
bool CopyToNewFile(const QString &source, const QString &target);
// Copies over `target`: the copy goes to a temporary name beside it first and
// replaces the old target only when complete. False when the copy fails
// (the old target is untouched); `swapFailed` says the copy could not take
// the old target's place (or could not be made beside it at all).
bool CopyOverFile(const QString &source, const QString &target, bool *swapFailed);

// Replaces `target` by `bytes`: written to a temporary name beside it, every write, the flush to
// disk and the close checked, and only then renamed over it (keeping the old file's permissions,
// or with exactly `mode` when one is given). On failure the old target is untouched, the temporary
// file is gone, and errno says why.
bool WriteOverFile(const QString &target, const QByteArray &bytes, std::optional<unsigned> mode = std::nullopt);

// Moves to a name that must not exist yet.
bool MoveToNewFile(const QString &source, const QString &target);
// Moves over `target`, replacing it in one step (or copy-and-swap across file systems).
bool MoveOverFile(const QString &source, const QString &target, bool *swapFailed);

} // namespace support
