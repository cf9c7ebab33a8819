// Where the batch conversion writes its bytes, and standard output held back
// until it is known that nothing can fail.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/files/file_ops.h"
#include "core/files/file_output.h"

namespace rowsmith {

// Standard output held back until it is known that no line gets a number its
// format cannot write, which is found while converting. A little is held
// without asking; past that the first write asks `mayWrite` (which may wait
// for its answer) and then writes through, or, told no or with none to ask,
// holds everything to the end: up to `inMemory` bytes in memory, the rest in
// an unlinked temporary file (see MakeUnlinkedTemporary), so that memory
// stays flat however long the output. finish() writes what was held, in
// order; destroyed without it (the conversion failed), nothing held is
// written and the temporary file goes.
class GatedOutput : public Output {
public:
    static constexpr std::size_t kHeldInMemory = std::size_t{4} << 20;

    GatedOutput(std::unique_ptr<Output> inner, std::function<bool()> mayWrite, FileOps& ops,
                std::size_t inMemory = kHeldInMemory);
    ~GatedOutput() override;
    GatedOutput(const GatedOutput&) = delete;
    GatedOutput& operator=(const GatedOutput&) = delete;

    // Throws FileConversionError when a temporary file is needed and none
    // can be made or written (nothing is written then).
    void write(std::string_view bytes) override;
    void finish() override;

private:
    static constexpr std::size_t kHeldUnasked = 4096;

    void hold(std::string_view bytes);
    // Writes what the temporary file holds.
    void writeSpooled();

    std::unique_ptr<Output> inner_;
    std::function<bool()> mayWrite_;
    FileOps& ops_;
    std::size_t inMemory_;
    std::string held_;
    int spool_ = -1; // the temporary file, once memory is full
    bool asked_ = false;
    bool open_ = false;
};

} // namespace rowsmith
