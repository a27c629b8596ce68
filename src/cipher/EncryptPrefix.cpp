/*
 * Prefixes a password with the encrypt parameter and a colon.
 */
#include "cipher/CodecApi.h"

#include <strings.h>

std::string ApplyEncryptPrefix(const std::string &password, const std::string &encryptParam)
{
    // Left as is for an empty or "No" (any case) parameter, or an empty or colon-holding password.
    if (encryptParam.empty() || strcasecmp(encryptParam.c_str(), "No") == 0 || password.empty()
        || password.find(':') != std::string::npos)
        return password;
    return encryptParam + ":" + password;
}
