// Case conversion of whole texts, cut anywhere, against the byte-by-byte
// rule applied line by line. The first byte picks the mode and the cut length.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/convert/transforms.h"
#include "core/text/codepage.h"
#include "tests/support/case_rule.h"

using namespace rowsmith;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const unsigned mode = data[0] % 3 + 1; // 1 upper, 2 lower, 3 swap
    const std::size_t cut = data[0] / 3 % 70 + 1;
    const bool up = mode & 1, down = mode & 2;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const LeadByteSet set = LeadByteSet::Cp932();
    const CaseMapper mapper(up, down, set);

    std::string expected;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            expected += CaseByRule(text.substr(start, i - start), up, down, set);
            if (i < text.size())
                expected += text[i];
            start = i + 1;
        }
    }
    std::string got = text;
    bool carry = false;
    for (std::size_t at = 0; at < got.size(); at += cut)
        mapper.convertText(got.data() + at, std::min(cut, got.size() - at), carry);
    if (got != expected)
        __builtin_trap();
    return 0;
}
