/*
 * Keeps one table of cipher names, each with its class and its key length in bytes, and reads it
 * three ways: finding the cipher a password names with a "name:" prefix, listing every name, and
 * finding the name of a class and key length. The table is fixed at compile time, and every lookup
 * walks it in order.
 */
#include "cipher/CipherRegistry.h"

#include <cstring>

// Built from the constexpr class references, so the table is complete before any dynamic
// initialiser reads it.
constinit const std::array<TADCipherRegRow, 9> TADCipherReg = {{
    {TADCipherAES::ClassRef(), 16, "aes-128"},
    {TADCipherAES::ClassRef(), 24, "aes-192"},
    {TADCipherAES::ClassRef(), 32, "aes-256"},
    {TADCipherAESCTR::ClassRef(), 16, "aes-ctr-128"},
    {TADCipherAESCTR::ClassRef(), 24, "aes-ctr-192"},
    {TADCipherAESCTR::ClassRef(), 32, "aes-ctr-256"},
    {TADCipherAESECB::ClassRef(), 16, "aes-ecb-128"},
    {TADCipherAESECB::ClassRef(), 24, "aes-ecb-192"},
    {TADCipherAESECB::ClassRef(), 32, "aes-ecb-256"},
}};

namespace {

unsigned char AsciiLower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

} // namespace

bool FindCipherByPrefix(const void *key, int length, TADCipherClass &cipherClass, int &keyLen, int &nameLen)
{
    const auto *bytes = static_cast<const unsigned char *>(key);
    // A null or empty key names no cipher.
    if (!bytes || length <= 0)
        return false;
    for (const TADCipherRegRow &row : TADCipherReg) {
        const int n = static_cast<int>(std::strlen(row.FName));
        // The name must be followed by a colon at position n: for "AES-256:secret" the row
        // "aes-256" matches with nameLen 7, because the key's letters are lowered before
        // comparing.
        if (length < n + 1 || bytes[n] != ':')
            continue;
        bool same = true;
        for (int i = 0; i < n && same; ++i)
            same = AsciiLower(bytes[i]) == static_cast<unsigned char>(row.FName[i]);
        if (same) {
            cipherClass = row.FClass;
            keyLen = row.FKeyLen;
            nameLen = n;
            return true;
        }
    }
    return false;
}

std::string CipherNames()
{
    std::string names;
    for (const TADCipherRegRow &row : TADCipherReg) {
        // Names are joined by semicolons, in table order.
        if (!names.empty())
            names += ';';
        names += row.FName;
    }
    return names;
}

const char *CipherNameOf(TADCipherClass cipherClass, int keyLen)
{
    for (const TADCipherRegRow &row : TADCipherReg)
        if (row.FClass == cipherClass && row.FKeyLen == keyLen)
            return row.FName;
    // No row matches, for example with a key length the class is not listed with.
    return nullptr;
}
