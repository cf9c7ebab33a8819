// scripts/jp-corpus: the encoding each named file is found in, as the window
// finds it when it opens the file, one line a file: the name, a tab, the
// encoding. With -v the scores of the EUC-JP and Shift-JIS readings follow,
// and "close call" when the two were close (FormatDetector::closeCall()).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "core/files/text_file.h"
#include "core/lines/line_list.h"
#include "core/text/encoding.h"
#include "core/text/format_detector.h"

int main(int argc, char** argv) {
    int first = 1;
    const bool verbose = argc > 1 && std::string_view(argv[1]) == "-v";
    first += verbose;
    int status = 0;
    for (int i = first; i < argc; ++i) {
        try {
            rowsmith::LineList lines;
            const rowsmith::TextFormat format = *rowsmith::LoadLines(lines, argv[i], std::nullopt);
            std::printf("%s\t%s", argv[i], rowsmith::FormatName(format).c_str());
            if (verbose) {
                std::ifstream in(argv[i], std::ios::binary);
                rowsmith::FormatDetector detector;
                detector.feed(std::string(std::istreambuf_iterator<char>(in), {}));
                std::printf("\teuc %ld (%ld breaks)\tsjis %ld (%ld breaks)%s",
                            detector.eucJp().score(), detector.eucJp().breaks(),
                            detector.shiftJis().score(), detector.shiftJis().breaks(),
                            detector.closeCall() ? "\tclose call" : "");
            }
            std::printf("\n");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
            status = 1;
        }
    }
    return status;
}
