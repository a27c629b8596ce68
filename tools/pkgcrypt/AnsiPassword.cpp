#include "AnsiPassword.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace pkgcrypt {

namespace {

// Length of the UTF-8 sequence a lead byte starts; 1 for a byte that cannot start one.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xf0 && lead <= 0xf4)
        return 4;
    if (lead >= 0xe0)
        return 3;
    if (lead >= 0xc2 && lead <= 0xdf)
        return 2;
    return 1;
}

} // namespace

std::string Utf8ToCp936(const std::string &utf8)
{
    iconv_t cd = iconv_open("CP936", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv cannot convert UTF-8 to CP936");
    std::string out;
    std::string input = utf8;
    char *in = input.data();
    std::size_t inLeft = input.size();
    char piece[256];
    while (inLeft > 0) {
        char *to = piece;
        std::size_t toLeft = sizeof piece;
        const std::size_t rc = iconv(cd, &in, &inLeft, &to, &toLeft);
        out.append(piece, sizeof piece - toLeft);
        if (rc != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: one '?' for the character, then go on after it.
        out += '?';
        const std::size_t skip = SequenceLength(static_cast<unsigned char>(*in));
        const std::size_t step = skip < inLeft ? skip : inLeft;
        in += step;
        inLeft -= step;
    }
    iconv_close(cd);
    return out;
}

} // namespace pkgcrypt
