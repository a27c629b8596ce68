/*
 * Turns a database name into a SqliteFileName. A name that is not taken as a URI passes through
 * whole as the path. A URI has its authority checked and is decoded by DecodeUri into a run of
 * zero-ended strings, which are then read pair by pair. A later vfs or mode parameter overwrites
 * an earlier one, and any rejected value clears valid for good.
 */
#include "cipher/SqliteFileName.h"
#include "cipher/HexDigit.h"

#include <cstring>
#include <vector>

namespace cipher {

namespace {

// The path and the parameters of a URI, each ended by a zero byte, as SQLite lays them out: path, then
// name and value of each parameter. States: 0 path, 1 parameter name, 2 parameter value.
std::string DecodeUri(const std::string &uri, std::size_t at)
{
    std::string out;
    int state = 0;
    // peek reads past the end as a zero byte, so a trailing "%4" is not taken as an escape.
    const auto peek = [&uri](std::size_t i) { return i < uri.size() ? uri[i] : '\0'; };
    while (at < uri.size() && uri[at] != '#') {
        char c = uri[at++];
        if (c == '%' && HexDigit(peek(at)) >= 0 && HexDigit(peek(at + 1)) >= 0) {
            const int octet = HexDigit(uri[at]) * 16 + HexDigit(uri[at + 1]);
            at += 2;
            // A decoded zero byte ends the current string early. With "?a=x%00y&b=1" the value of
            // a is "x", and decoding resumes at "&b=1".
            if (octet == 0) {
                // The rest of the path, name or value being read is ignored.
                while (at < uri.size() && uri[at] != '#' && (state != 0 || uri[at] != '?')
                       && (state != 1 || (uri[at] != '=' && uri[at] != '&')) && (state != 2 || uri[at] != '&'))
                    ++at;
                continue;
            }
            c = static_cast<char>(octet);
        } else if (state == 1 && (c == '&' || c == '=')) {
            // A name is empty when out is empty or its last byte is a zero. For "?=x&b=1" the skip
            // stops just past the '&', so only b=1 remains.
            if (out.empty() || out.back() == '\0') {
                // A parameter without a name is left out whole.
                while (at < uri.size() && uri[at] != '#' && uri[at - 1] != '&')
                    ++at;
                continue;
            }
            // A name ended by '&' gets an empty value: "?a&b=1" yields a, an empty value, then b
            // and 1.
            if (c == '&')
                out.push_back('\0');
            else
                state = 2;
            c = '\0';
        } else if ((state == 0 && c == '?') || (state == 2 && c == '&')) {
            c = '\0';
            state = 1;
        }
        out.push_back(c);
    }
    // A name still open at the end gets its terminator. The four zeros after it end any open value
    // and leave an empty name, which stops the reader in ParseSqliteFileName. For example,
    // "a.db?mode=ro" becomes "a.db", "mode", "ro", then zeros.
    if (state == 1)
        out.push_back('\0');
    out.append(4, '\0');
    return out;
}

bool OneOf(const std::string &value, std::initializer_list<const char *> allowed)
{
    for (const char *text : allowed) {
        if (value == text)
            return true;
    }
    return false;
}

} // namespace

SqliteFileName ParseSqliteFileName(const std::string &name, bool uri)
{
    SqliteFileName result;
    if (!uri || name.compare(0, 5, "file:") != 0) {
        result.path = name;
        return result;
    }
    result.uri = true;
    std::size_t at = 5;
    if (name.compare(5, 2, "//") == 0) {
        at = 7;
        while (at < name.size() && name[at] != '/')
            ++at;
        if (at != 7 && (at != 16 || name.compare(7, 9, "localhost") != 0))
            result.valid = false;
    }
    const std::string decoded = DecodeUri(name, at);
    const char *text = decoded.c_str();
    result.path = text;
    // Options begin after the path's zero byte, and each key and value is read as a zero-ended
    // string. An empty key, which the trailing zeros guarantee, ends the loop.
    const char *option = text + result.path.size() + 1;
    while (*option) {
        const std::string key = option;
        const char *valueText = option + key.size() + 1;
        const std::string value = valueText;
        if (key == "vfs") {
            result.vfs = value;
        } else if (key == "mode") {
            if (!OneOf(value, {"ro", "rw", "rwc", "memory"}))
                result.valid = false;
            // This is set on every mode parameter, so "mode=memory&mode=rw" ends false.
            result.memoryMode = value == "memory";
        } else if (key == "cache" && !OneOf(value, {"shared", "private"})) {
            result.valid = false;
        }
        option = valueText + value.size() + 1;
    }
    return result;
}

} // namespace cipher
