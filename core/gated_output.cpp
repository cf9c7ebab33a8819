/*
 * Holds a stream's bytes back until the mayWrite callback allows them through. write collects
 * bytes in memory; the first time more than kHeldUnasked would be held it asks once, and on a yes
 * it sends what is held and passes everything on from then. On a no, or with no callback, bytes
 * stay held: in memory up to inMemory, then in an unlinked temporary file. finish sends the bytes
 * in memory, then the temporary file from its start, then finishes the inner output.
 */
#include "core/gated_output.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include "core/file_conversion.h"
#include "core/temporary_file.h"

namespace rowsmith {
namespace {

constexpr std::string_view kSpoolName = "standard output's temporary file";
// What is held in the temporary file goes out in pieces of this size.
constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

std::string Reason(int error) {
    return std::generic_category().message(error);
}

} // namespace

GatedOutput::GatedOutput(std::unique_ptr<Output> inner, std::function<bool()> mayWrite,
                         FileOps& ops, std::size_t inMemory)
    : inner_(std::move(inner)), mayWrite_(std::move(mayWrite)), ops_(ops), inMemory_(inMemory) {}

// Closes a spool left open when finish never ran or threw.
GatedOutput::~GatedOutput() {
    if (spool_ >= 0)
        ops_.close(spool_);
}

void GatedOutput::write(std::string_view bytes) {
    // asked_ makes the question come at most once; an empty callback counts as a no.
    if (!asked_ && held_.size() + bytes.size() > kHeldUnasked) {
        asked_ = true;
        open_ = mayWrite_ && mayWrite_();
        if (open_) {
            inner_->write(held_);
            held_ = {};
        }
    }
    if (open_)
        inner_->write(bytes);
    else
        hold(bytes);
}

void GatedOutput::hold(std::string_view bytes) {
    // Once the spool exists, memory no longer grows, so the memory bytes always come before the
    // spool's bytes and order is kept.
    if (spool_ < 0 && held_.size() + bytes.size() <= inMemory_) {
        held_.append(bytes);
        return;
    }
    if (spool_ < 0) {
        const UnlinkedTemporary made = MakeUnlinkedTemporary(ops_);
        if (made.fd < 0)
            throw FileConversionError("cannot hold standard output back until every number is "
                                      "known to be writable: no temporary file in '" +
                                      made.folder + "': " + Reason(made.error));
        spool_ = made.fd;
    }
    WriteAll(ops_, spool_, bytes, kSpoolName);
}

void GatedOutput::finish() {
    // With the gate open, held_ is empty and there is no spool, so this only finishes the inner
    // output.
    inner_->write(held_);
    held_ = {};
    if (spool_ >= 0) {
        if (ops_.lseek(spool_, 0, SEEK_SET) != 0)
            throw FileConversionError("cannot read " + std::string(kSpoolName) + ": " +
                                      Reason(errno));
        std::vector<char> chunk(kCopyChunk);
        for (;;) {
            const ssize_t n = ops_.read(spool_, chunk.data(), chunk.size());
            // A read cut short by a signal is retried rather than treated as an error.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw FileConversionError("cannot read " + std::string(kSpoolName) + ": " +
                                          Reason(errno));
            if (n == 0)
                break;
            inner_->write(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
        }
        // exchange leaves spool_ at -1 so the destructor does not close it twice.
        ops_.close(std::exchange(spool_, -1));
    }
    inner_->finish();
}

} // namespace rowsmith
