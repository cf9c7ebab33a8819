// Finding the encoding of lines already held, as reading their file would
// find it: for lines that were taken in under an encoding chosen by hand.
#pragma once

#include <string_view>

#include "core/lines/line_list.h"
#include "core/text/encoding.h"

namespace rowsmith {

// What the file of `lines` is found to be: the detector is fed `head` (the
// bytes in front of the first line, such as a byte-order mark that was read),
// then each line followed by `lineBreak`, until it is settled. Text that is no
// UTF-8 is looked at only up to the detector's sample, whatever its size;
// UTF-8 and ASCII are looked at whole, at the speed of a scan.
TextFormat DetectLineFormat(const LineList& lines, std::string_view head,
                            std::string_view lineBreak);

} // namespace rowsmith
