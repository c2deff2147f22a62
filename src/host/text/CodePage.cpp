/*
 * Converts text between UTF-8 and GBK with iconv without failing on bad input. Convert returns
 * pure ASCII unchanged without opening a converter; otherwise it feeds the input through a fresh
 * IconvHandle, collecting output in 1024-byte chunks, and puts one '?' for each character it
 * cannot convert.
 */
#include "host/text/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace {

// Closes the iconv descriptor on every exit from Convert; copying is deleted so it is closed once.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : handle_(iconv_open(to, from)) {
        if (handle_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " +
                                     to);
        }
    }
    ~IconvHandle() { iconv_close(handle_); }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    iconv_t get() const { return handle_; }

private:
    iconv_t handle_;
};

bool IsAscii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

// Length of the bad input to skip: one whole UTF-8 character, or one byte of anything else.
size_t SkipLength(std::string_view rest, bool fromUtf8) {
    if (!fromUtf8 || rest.empty()) {
        return 1;
    }
    // Lead byte plus following continuation bytes (10xxxxxx), at most four: for E4 B8 AD followed
    // by 'a' the length is 3.
    size_t length = 1;
    while (length < rest.size() && length < 4 &&
           (static_cast<unsigned char>(rest[length]) & 0xC0) == 0x80) {
        ++length;
    }
    return length;
}

std::string Convert(std::string_view input, const char* to, const char* from) {
    if (IsAscii(input)) {
        return std::string(input);
    }
    IconvHandle converter(to, from);
    const bool fromUtf8 = std::string_view(from) == "UTF-8";
    std::string output;
    output.reserve(input.size() * 2);
    char buffer[1024];
    // iconv's POSIX signature takes char** for the input, but it only reads it.
    auto* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(converter.get(), &in, &inLeft, &out, &outLeft);
        // Whatever iconv converted before stopping is kept, on error too.
        output.append(buffer, out);
        if (result != static_cast<size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            // E2BIG only means the buffer filled; the next pass starts with an empty one.
            continue;
        }
        // EILSEQ or EINVAL: a character the target cannot hold, or broken input.
        const size_t skip = std::min(inLeft, SkipLength(std::string_view(in, inLeft), fromUtf8));
        // One '?' stands for the skipped input; the min above keeps the skip inside what is left,
        // as for a sequence cut off at the end.
        output += '?';
        in += skip;
        inLeft -= skip;
    }
    return output;
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
    return Convert(utf8, "GBK", "UTF-8");
}

std::string GbkToUtf8(std::string_view gbk) {
    return Convert(gbk, "UTF-8", "GBK");
}
