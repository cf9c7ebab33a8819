/*
 * Holds standard output back behind a one-time question, then passes it on in order. write() holds
 * bytes until more than kHeldUnasked would be held, then asks mayWrite_ once. A yes flushes held_
 * and sends every later write straight through; a no, or an empty function, keeps holding. hold()
 * fills held_ up to inMemory_ and sends later bytes to an unlinked temporary file. finish() writes
 * held_, then the file, then finishes the inner output.
 */
#include "core/files/gated_output.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "core/files/file_failure.h"
#include "core/files/file_output.h"
#include "core/files/temporary_file.h"

namespace rowsmith {
namespace {

// What is held in the temporary file goes out in pieces of this size.
constexpr std::size_t kCopyChunk = std::size_t{8} << 20;

} // namespace

GatedOutput::GatedOutput(std::unique_ptr<Output> inner, std::function<bool()> mayWrite,
                         FileOps& ops, std::size_t inMemory)
    : inner_(std::move(inner)), mayWrite_(std::move(mayWrite)), ops_(ops), inMemory_(inMemory) {}

GatedOutput::~GatedOutput() {
    if (spool_ >= 0)
        ops_.close(spool_);
}

void GatedOutput::write(std::string_view bytes) {
    // The question is put once, when this write would take the held bytes past 4096: 4000 held
    // plus 200 new asks, 4000 plus 96 does not.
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
    if (spool_ < 0 && held_.size() + bytes.size() <= inMemory_) {
        held_.append(bytes);
        return;
    }
    // Once the file exists, every later write goes there, even one that would fit in memory, so
    // held_ always comes before the file's bytes.
    if (spool_ < 0) {
        const UnlinkedTemporaryFile made = MakeUnlinkedTemporary(ops_);
        if (made.fd < 0)
            throw FileConversionError({FailureKind::CannotHoldOutput, {}, made.error, made.folder});
        spool_ = made.fd;
    }
    try {
        WriteAll(ops_, spool_, bytes, {});
    } catch (const FileConversionError& e) {
        throw FileConversionError({FailureKind::CannotHoldOutput, {}, e.failure().error});
    }
}

void GatedOutput::finish() {
    inner_->write(held_);
    held_ = {};
    if (spool_ >= 0) {
        writeSpooled();
        // spool_ becomes -1 so the destructor does not close it again; if writeSpooled throws,
        // spool_ is still set and the destructor closes it.
        ops_.close(std::exchange(spool_, -1));
    }
    inner_->finish();
}

void GatedOutput::writeSpooled() {
    const off_t size = ops_.lseek(spool_, 0, SEEK_END);
    if (size < 0)
        throw FileConversionError({FailureKind::CannotHoldOutput, {}, errno});
    // Written straight from the file's pages, a window of them mapped at a
    // time (so memory stays flat); read where they cannot be mapped.
    off_t at = 0;
    while (at < size) {
        const auto n = static_cast<std::size_t>(std::min<off_t>(kCopyChunk, size - at));
        // Offsets are multiples of 8 MiB and so page aligned, as mmap needs; a 20 MiB file goes
        // out as 8, 8 and 4 MiB windows.
        void* const window = ::mmap(nullptr, n, PROT_READ, MAP_SHARED | MAP_POPULATE, spool_, at);
        if (window == MAP_FAILED)
            break;
        try {
            inner_->write(std::string_view(static_cast<const char*>(window), n));
        } catch (...) {
            ::munmap(window, n);
            throw;
        }
        ::munmap(window, n);
        at += static_cast<off_t>(n);
    }
    if (at == size)
        return;
    // A failed map leaves `at` at the first byte not yet written, and reading resumes from there.
    if (ops_.lseek(spool_, at, SEEK_SET) != at)
        throw FileConversionError({FailureKind::CannotHoldOutput, {}, errno});
    std::vector<char> chunk(kCopyChunk);
    for (;;) {
        const ssize_t n = ops_.read(spool_, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileConversionError({FailureKind::CannotHoldOutput, {}, errno});
        if (n == 0)
            break;
        inner_->write(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
    }
}

} // namespace rowsmith
