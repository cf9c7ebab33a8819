// Reading files in every encoding: any bytes, found or read as chosen, either
// load or are refused with the program's own message; what loads, written in
// the format it was found in and read again in it, gives the same lines, and
// written with each line's own break (Shift-JIS, EUC-JP, UTF-8) gives the
// file's bytes back; and
// finding the format of the whole bytes at once agrees with reading them and
// with the same bytes fed in pieces cut where the first byte says (whether it
// was a close call too).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/convert/errors.h"
#include "core/files/text_file.h"
#include "core/text/format_detector.h"

using namespace rowsmith;

namespace {

// A scratch folder of this process, for the file read and the file written;
// in memory where the system offers it, as a save flushes what it writes.
// It goes when the fuzzer ends.
class ScratchFolder {
public:
    ScratchFolder() {
        name_ = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/rowsmith-fuzz-XXXXXX"
                                                : "/tmp/rowsmith-fuzz-XXXXXX";
        if (!::mkdtemp(name_.data()))
            std::abort();
    }
    ~ScratchFolder() {
        for (const char* file : {"/in.txt", "/out.txt"})
            ::unlink((name_ + file).c_str());
        ::rmdir(name_.c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

const std::string& Folder() {
    static const ScratchFolder folder;
    return folder.name();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int pick = data[0] % 6;
    const EncodingChoice choice =
        pick == 0 ? EncodingChoice() : EncodingChoice(static_cast<Encoding>(pick - 1));
    const LineBreak lineBreak = data[0] & 0x80 ? LineBreak::Lf : LineBreak::CrLf;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string in = Folder() + "/in.txt";
    const std::string out = Folder() + "/out.txt";
    std::ofstream(in, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());

    LineList lines{"before"};
    TextFormat format;
    try {
        format = LoadLines(lines, in, choice).value(); // no progress: never stopped
    } catch (const EncodingError&) {
        // Refused: only a file that claims UTF-16 or was chosen as UTF-16, and
        // the lines are as they were.
        const bool utf16 = choice ? IsUtf16(*choice) : IsUtf16(DetectFormat(bytes).encoding);
        if (!utf16 || lines.toVector() != std::vector<std::string>{"before"})
            __builtin_trap();
        return 0;
    }
    if (!choice && !(DetectFormat(bytes) == format))
        __builtin_trap();
    // Cut into pieces of 1 to 8 bytes, and at every 8th of those one empty.
    FormatDetector pieces;
    const std::size_t step = (data[0] >> 4 & 7) + 1;
    for (std::size_t i = 0; i < bytes.size(); i += step) {
        pieces.feed(bytes.substr(i, step));
        if (i / step % 8 == 7)
            pieces.feed({});
    }
    FormatDetector whole;
    whole.feed(bytes);
    if (!(pieces.result() == DetectFormat(bytes)) || pieces.closeCall() != whole.closeCall())
        __builtin_trap();
    if (choice && format.encoding != *choice)
        __builtin_trap();

    SaveLines(lines, out, format, lineBreak);
    LineList again;
    if (LoadLines(again, out, format.encoding) != format || !(again == lines))
        __builtin_trap();

    if (!IsUtf16(format.encoding)) {
        SaveLines(lines, out, format, LineBreak::Keep);
        std::ifstream saved(out, std::ios::binary);
        const std::string kept{std::istreambuf_iterator<char>(saved), {}};
        if (kept != bytes)
            __builtin_trap();
    }
    return 0;
}
