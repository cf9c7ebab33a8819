// The input of a conversion read into large blocks of whole lines, converted
// on up to two threads and written in order.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/convert/block_conversion.h"
#include "core/convert/conversion.h"
#include "core/files/file_conversion.h"
#include "core/files/file_output.h"
#include "core/lines/big_buffer.h"
#include "core/text/encoding.h"

namespace rowsmith {

// Reads the input into large blocks of whole lines and converts them on up
// to two threads at once, each block straight into an output block that goes
// out in order. A block is placed (the index of its first line, the lines in
// scope before it) as soon as the one before it has found its lines, so the
// conversions overlap; a short input is converted on the calling thread.
// Memory: at most kBlocks input blocks and one output block per thread, each
// of about FileConversionIo::blockBytes (a block grows only to hold a line longer than it).
class BlockStream {
public:
    BlockStream(const FileConversionJob& job, const OptionState& options, Encoding encoding,
                Output& output, const FileConversionIo& io);
    ~BlockStream();
    BlockStream(const BlockStream&) = delete;
    BlockStream& operator=(const BlockStream&) = delete;

    // Where the next bytes of the input are to be read; then commit() them.
    std::span<char> space() {
        return {current_->bytes.get() + current_->size, current_->capacity - current_->size};
    }
    void commit(std::size_t n) {
        current_->size += n;
        if (current_->capacity - current_->size < current_->capacity / 8)
            dispatch(false);
    }
    // Takes the next piece of the input (copied).
    void feed(std::span<const char> bytes) {
        while (!bytes.empty()) {
            const std::span<char> room = space();
            const std::size_t n = std::min(room.size(), bytes.size());
            std::memcpy(room.data(), bytes.data(), n);
            bytes = bytes.subspan(n);
            commit(n);
        }
    }

    // The input is in `encoding` after all: only while every byte fed so far
    // is ASCII, which converts alike in every encoding but UTF-16.
    void setEncoding(Encoding encoding);

    void finish();

    // The lines in scope so far (all of them once finished), not counting
    // those numbered before the input.
    std::uint64_t linesInScope() const { return scopedBefore_ - job_.numberedBefore; }
    // The lines read so far (all of them once finished).
    std::uint64_t lines() const { return nextLine_; }

    // A block that holds a NUL byte, in an encoding other than UTF-16, stops
    // the work with NotText naming `file`.
    void refuseNotText(std::string file) {
        refuseNotText_ = true;
        file_ = std::move(file);
    }
    // Whether a NUL byte was found where the encoding is not UTF-16: the
    // input is no text (a binary file).
    bool notText() const { return notText_; }

private:
    static constexpr std::size_t kBlocks = 4;

    struct InputBlock {
        explicit InputBlock(std::size_t capacity)
            : bytes(MakeBigBytes(capacity)), capacity(capacity) {}
        BigBytes bytes;
        std::size_t capacity;
        std::size_t size = 0;
        std::string_view view() const { return {bytes.get(), size}; }
    };
    struct Job {
        std::unique_ptr<InputBlock> block;
        std::uint64_t sequence;
    };
    // A worker stops because another one failed.
    struct Stopped {};

    // Hands the whole lines of the current block on and keeps the rest;
    // `last`: the input has ended, everything goes.
    void dispatch(bool last);

    // A block to read into: one given back, or a new one while fewer than
    // kBlocks are out.
    std::unique_ptr<InputBlock> freeBlock();

    void startWorkers();
    void stopWorkers();
    void work(std::size_t index);

    // Finds the lines of block `sequence`, places it after the one before,
    // converts it and writes it after the one before; then gives it back.
    void convertBlock(BlockConverter& converter, std::unique_ptr<InputBlock> block,
                      std::uint64_t sequence, ByteBlock& out);

    // Runs `step` under the lock once `counter` has reached `sequence`.
    template <class Step>
    void waitFor(const std::uint64_t& counter, std::uint64_t sequence, Step step);

    void rethrowFailure();
    void warnTooWide();

    const FileConversionJob& job_;
    Output& output_;
    const FileConversionIo& io_;
    std::vector<BlockConverter> converters_; // one per thread
    const std::size_t blockBytes_;
    std::array<ByteBlock, 2> outputs_;
    std::unique_ptr<InputBlock> current_; // being read into
    std::atomic<bool> tooWide_ = false;
    bool warnedTooWide_ = false;
    bool checkText_ = true;
    bool refuseNotText_ = false;
    std::string file_; // for NotText
    std::atomic<bool> notText_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    std::vector<std::unique_ptr<InputBlock>> free_;
    std::size_t blocksMade_ = 0;
    std::uint64_t dispatched_ = 0; // blocks handed on
    std::uint64_t placed_ = 0;     // blocks placed
    std::uint64_t written_ = 0;    // blocks written
    std::uint64_t nextLine_ = 0;
    std::uint64_t scopedBefore_ = 0;
    bool done_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> workers_; // last: they use everything above
};

} // namespace rowsmith
