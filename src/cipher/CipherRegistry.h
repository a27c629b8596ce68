// The nine cipher modes and the rule by which a password's prefix picks one.
#pragma once

#include "cipher/Cipher.h"

#include <array>
#include <string>

struct TADCipherRegRow
{
    TADCipherClass FClass;
    int FKeyLen; // AES key length in bytes
    const char *FName;
};

extern const std::array<TADCipherRegRow, 9> TADCipherReg;

// A row matches when the key is longer than its name, starts with the name (ASCII letters without regard
// to case) and has ':' right after it; the first matching row wins. The prefix stays key material.
bool FindCipherByPrefix(const void *key, int length, TADCipherClass &cipherClass, int &keyLen, int &nameLen);

// The nine names in registry order joined by ';'.
std::string CipherNames();

// The name of the first row with this class and key length, or nullptr.
const char *CipherNameOf(TADCipherClass cipherClass, int keyLen);
