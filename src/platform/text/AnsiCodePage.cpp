#include "platform/text/AnsiCodePage.h"

#include <QList>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <optional>
#include <stdexcept>

namespace text {
namespace {

// One converter per direction and thread; iconv_t carries state and must not be
// shared between threads, and opening one costs more than most conversions.
class Converter
{
public:
    // `closed`, when given, is set once this converter is closed.
    Converter(const char *to, const char *from, bool *closed = nullptr) : cd_(iconv_open(to, from)), closed_(closed)
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between CP936 and UTF");
    }
    ~Converter()
    {
        iconv_close(cd_);
        if (closed_)
            *closed_ = true;
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    iconv_t reset()
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return cd_;
    }

private:
    iconv_t cd_;
    bool *closed_;
};

constexpr const char *kCp936 = "CP936";
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char *kUtf32 = "UTF-32LE";
constexpr const char *kUtf16 = "UTF-16LE";
#else
constexpr const char *kUtf32 = "UTF-32BE";
constexpr const char *kUtf16 = "UTF-16BE";
#endif

// The calling thread's converter from `From` to `To`, kept open between calls. Objects that
// are destroyed after the thread's own objects (a static destroyed once main has returned
// runs after the main thread's thread-locals) still convert: they get a converter opened for
// their call alone.
template <const char *const &To, const char *const &From>
class ConverterLease
{
public:
    ConverterLease()
    {
        // Trivially destructible, so still readable after the thread's objects are gone.
        thread_local bool cacheClosed = false;
        if (!cacheClosed) {
            thread_local Converter cached(To, From, &cacheClosed);
            conv_ = &cached;
        } else {
            conv_ = &own_.emplace(To, From);
        }
    }
    ConverterLease(const ConverterLease &) = delete;
    ConverterLease &operator=(const ConverterLease &) = delete;

    // The converter in its initial shift state.
    iconv_t Reset() { return conv_->reset(); }

private:
    std::optional<Converter> own_;
    Converter *conv_;
};

} // namespace

QByteArray ToAnsi(QStringView s)
{
    if (s.isEmpty())
        return {};
    // Through UTF-32 so that one unconvertible character (a surrogate pair
    // included) is skipped as one unit and gives exactly one '?'.
    const QList<uint> ucs4 = s.toUcs4();
    ConverterLease<kCp936, kUtf32> conv;
    iconv_t cd = conv.Reset();

    QByteArray out;
    out.resize(ucs4.size() * 2 + 4); // CP936 needs at most two bytes a character
    char *in = const_cast<char *>(reinterpret_cast<const char *>(ucs4.constData()));
    size_t inLeft = size_t(ucs4.size()) * sizeof(uint);
    char *dst = out.data();
    size_t outLeft = size_t(out.size());

    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            outLeft = size_t(out.size() - used);
            continue;
        }
        // EILSEQ (no CP936 form) or EINVAL: write '?' ourselves, as Windows does;
        // iconv's own //IGNORE would drop the character silently.
        if (outLeft == 0) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() + 16);
            dst = out.data() + used;
            outLeft = size_t(out.size() - used);
        }
        *dst++ = '?';
        --outLeft;
        const size_t skip = inLeft < sizeof(uint) ? inLeft : sizeof(uint);
        in += skip;
        inLeft -= skip;
    }
    out.resize(dst - out.data());
    return out;
}

QString FromAnsi(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    ConverterLease<kUtf16, kCp936> conv;
    iconv_t cd = conv.Reset();

    QString out;
    out.resize(bytes.size() + 2); // never more UTF-16 units than bytes
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char *dst = reinterpret_cast<char *>(out.data());
    size_t outLeft = size_t(out.size()) * sizeof(char16_t);

    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            const qsizetype used = (dst - reinterpret_cast<char *>(out.data())) / 2;
            out.resize(out.size() * 2);
            dst = reinterpret_cast<char *>(out.data() + used);
            outLeft = size_t(out.size() - used) * sizeof(char16_t);
            continue;
        }
        // An invalid or cut-off sequence: one '?' for its first byte, then go on.
        if (outLeft < sizeof(char16_t)) {
            const qsizetype used = (dst - reinterpret_cast<char *>(out.data())) / 2;
            out.resize(out.size() + 16);
            dst = reinterpret_cast<char *>(out.data() + used);
            outLeft = size_t(out.size() - used) * sizeof(char16_t);
        }
        const char16_t q = u'?';
        memcpy(dst, &q, sizeof q);
        dst += sizeof q;
        outLeft -= sizeof q;
        ++in;
        --inLeft;
    }
    out.resize((dst - reinterpret_cast<char *>(out.data())) / 2);
    return out;
}

} // namespace text
