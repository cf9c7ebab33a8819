/*
 * Wraps iconv for the program's text. Codec opens one descriptor into UTF-8 and one out of it;
 * Transcoder opens one between any two code sets. Codec's three calls share Convert, which grows
 * the output as needed and hands each invalid or cut-off sequence to a callback: toUtf8 writes
 * U+FFFD and steps over the character, while fromUtf8 and decodes give up. Transcoder keeps a
 * cut-off tail in pending_ and puts it in front of the next piece.
 */
#include "core/text/codec.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "core/text/char_bounds.h"

namespace rowsmith {

namespace {

iconv_t Open(const char* to, const char* from) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("no conversion from ") + from + " to " + to);
    return cd;
}

// Runs `in` through `cd`; on an invalid or cut-off sequence calls
// onBad(in, inLeft, out, outLeft) which either steps over it (true) or gives up.
template <class OnBad>
bool Convert(iconv_t cd, std::string_view in, std::string& result, OnBad onBad) {
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // A first guess of three output bytes per input byte plus 16; E2BIG below doubles it.
    result.assign(in.size() * 3 + 16, '\0');
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outPtr = result.data();
    std::size_t outLeft = result.size();
    while (inLeft > 0) {
        if (::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            // Resizing may move the buffer, so the pointer is rebuilt from the count already
            // written.
            const std::size_t used = result.size() - outLeft;
            result.resize(result.size() * 2);
            outPtr = result.data() + used;
            outLeft = result.size() - used;
            continue;
        }
        // The callback may write the three bytes of U+FFFD without checking room, so at least
        // eight are kept free.
        if (outLeft < 8) {
            const std::size_t used = result.size() - outLeft;
            result.resize(result.size() + 64);
            outPtr = result.data() + used;
            outLeft = result.size() - used;
        }
        if (!onBad(inPtr, inLeft, outPtr, outLeft))
            return false;
    }
    result.resize(result.size() - outLeft);
    return true;
}

} // namespace

Codec::Codec(const char* encoding)
    : decode_(Open("UTF-8", encoding)), encode_(Open(encoding, "UTF-8")) {
    // Only these names set held_; comparing six bytes lets any name beginning with EUC-JP count.
    // Any other code set leaves held_ empty, and a fault then steps one byte.
    if (std::strcmp(encoding, "CP932") == 0)
        held_ = Encoding::ShiftJis;
    else if (std::strncmp(encoding, "EUC-JP", 6) == 0)
        held_ = Encoding::EucJp;
    else if (std::strcmp(encoding, "UTF-8") == 0)
        held_ = Encoding::Utf8;
}

Codec::~Codec() {
    ::iconv_close(decode_);
    ::iconv_close(encode_);
}

std::string Codec::toUtf8(std::string_view bytes) const {
    std::string out;
    // A character the table lacks (such as one of JIS X 0213 in EUC-JP) is
    // stepped over whole, so that its trail byte does not show as another.
    Convert(decode_, bytes, out, [&](char*& in, std::size_t& inLeft, char*& o, std::size_t& oLeft) {
        static constexpr char kReplacement[] = "\xEF\xBF\xBD";
        for (char c : std::string_view(kReplacement, 3))
            *o++ = c;
        oLeft -= 3;
        // For example, an EUC-JP 0x8F A1 A1 that the table lacks steps three bytes and gives one
        // U+FFFD for all of them.
        const std::size_t step = held_ ? CharacterLength(*held_, std::string_view(in, inLeft)) : 1;
        in += step;
        inLeft -= step;
        return true;
    });
    return out;
}

std::optional<std::string> Codec::fromUtf8(std::string_view utf8) const {
    std::string out;
    if (!Convert(encode_, utf8, out,
                 [](char*&, std::size_t&, char*&, std::size_t&) { return false; }))
        return std::nullopt;
    return out;
}

bool Codec::decodes(std::string_view bytes) const {
    std::string out;
    return Convert(decode_, bytes, out,
                   [](char*&, std::size_t&, char*&, std::size_t&) { return false; });
}

Transcoder::Transcoder(const char* to, const char* from) : cd_(Open(to, from)) {}

Transcoder::~Transcoder() {
    ::iconv_close(cd_);
}

bool Transcoder::convert(std::string_view in, std::string& out) {
    std::string joined;
    // A tail cut off by the last call is joined to the front of this piece, so its sequence can
    // complete.
    if (!pending_.empty()) {
        joined = std::move(pending_);
        joined.append(in);
        pending_.clear();
        in = joined;
    }
    std::size_t used = out.size();
    out.resize(used + in.size() * 2 + 16);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    bool ok = true;
    while (inLeft > 0) {
        char* outPtr = out.data() + used;
        std::size_t outLeft = out.size() - used;
        const std::size_t r = ::iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
        // Taken after each call, so that a resize, which may move the buffer, resumes where output
        // stopped.
        used = out.size() - outLeft;
        if (r != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else if (errno == EINVAL) {
            // EINVAL means the input ended inside a sequence; if no piece follows, finished()
            // reports it.
            pending_.assign(inPtr, inLeft); // cut off: waits for the rest
            break;
        } else {
            // Any other error, such as an invalid sequence, returns false and keeps the output
            // converted before it.
            ok = false;
            break;
        }
    }
    out.resize(used);
    return ok;
}

} // namespace rowsmith
