// Passwords arrive on the command line as UTF-8; packages are keyed with the password's bytes in the
// system ANSI code page of the program that made them, CP936.
#pragma once

#include <string>

namespace pkgcrypt {

// UTF-8 to CP936 through iconv; a character CP936 cannot hold (or a broken UTF-8 sequence) becomes one '?',
// as the Windows conversion does.
std::string Utf8ToCp936(const std::string &utf8);

} // namespace pkgcrypt
