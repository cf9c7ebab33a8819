#include "core/lines/line_format.h"

#include <string>

#include "core/text/format_detector.h"

namespace rowsmith {

namespace {

// Short lines reach the detector in runs of about this many bytes, a longer
// line on its own.
constexpr std::size_t kRunBytes = std::size_t{64} << 10;

} // namespace

TextFormat DetectLineFormat(const LineList& lines, std::string_view head,
                            std::string_view lineBreak) {
    FormatDetector detector;
    detector.feed(head);
    std::string run;
    run.reserve(2 * kRunBytes);
    // True when the detector has seen enough.
    const auto feedRun = [&] {
        detector.feed(run);
        run.clear();
        return detector.settled();
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.size() < kRunBytes) {
            run.append(line);
            run.append(lineBreak);
            if (run.size() >= kRunBytes && feedRun())
                break;
            continue;
        }
        if (feedRun())
            break;
        detector.feed(line);
        detector.feed(lineBreak);
    }
    feedRun();
    return detector.result();
}

} // namespace rowsmith
