#include "core/files/block_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/convert/line_matcher.h"

namespace rowsmith {
namespace {

// The lines --match picks, for lines held in `encoding`; none without it.
// Each copy matches with a copy of the matcher of its own.
std::function<bool(std::string_view)> MatchesOf(const FileConversionJob& job, Encoding encoding) {
    if (!job.match)
        return {};
    return [matcher = LineMatcher(*job.match, encoding)](std::string_view line) mutable {
        return matcher.matches(line);
    };
}

// The lines of the input in scope: the --lines ranges and the lines --match
// picks (a copy of the predicate for each thread's converter).
LineScope ScopeOf(const FileConversionJob& job, Encoding encoding) {
    LineScope scope;
    scope.ranges = job.ranges;
    scope.matches = MatchesOf(job, encoding);
    return scope;
}

} // namespace

BlockStream::BlockStream(const FileConversionJob& job, const OptionState& options,
                         Encoding encoding, Output& output, const FileConversionIo& io)
    : job_(job), output_(output), io_(io), blockBytes_(std::max<std::size_t>(io.blockBytes, 16)),
      outputs_{ByteBlock(blockBytes_ + blockBytes_ / 4), ByteBlock(blockBytes_ + blockBytes_ / 4)} {
    const BlockConverter converter(ReadSettings(options), LeadBytesFor(HeldEncoding(encoding)),
                                   job.lineBreak, ScopeOf(job, encoding), encoding);
    const unsigned cores = std::max(1u, std::min(2u, std::thread::hardware_concurrency()));
    converters_.assign(cores, converter);
    current_ = std::make_unique<InputBlock>(blockBytes_ + blockBytes_ / 4);
    checkText_ = !IsUtf16(encoding);
    scopedBefore_ = job.numberedBefore;
}

BlockStream::~BlockStream() {
    {
        // Stopped early (the run failed): what still waits is dropped.
        const std::lock_guard lock(mutex_);
        if (!failure_)
            failure_ = std::make_exception_ptr(Stopped{});
    }
    stopWorkers();
}

void BlockStream::setEncoding(Encoding encoding) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return written_ == dispatched_ || failure_; });
    rethrowFailure();
    checkText_ = !IsUtf16(encoding);
    for (BlockConverter& converter : converters_) {
        converter.setEncoding(encoding);
        if (job_.match)
            converter.setMatches(MatchesOf(job_, encoding));
    }
}

void BlockStream::finish() {
    dispatch(true);
    stopWorkers();
    warnTooWide();
    rethrowFailure();
}

void BlockStream::dispatch(bool last) {
    std::size_t cut = current_->size;
    if (!last) {
        // After the last break, but a CR at the very end: an LF may follow.
        const char* bytes = current_->bytes.get();
        cut = 0;
        for (std::size_t i = current_->size; i-- > 0;) {
            if ((bytes[i] == '\r' && i + 1 < current_->size) || bytes[i] == '\n') {
                cut = i + 1;
                break;
            }
        }
        if (cut == 0) { // one line fills the block: make room for more of it
            auto bigger = std::make_unique<InputBlock>(current_->capacity * 2);
            std::memcpy(bigger->bytes.get(), bytes, current_->size);
            bigger->size = current_->size;
            current_ = std::move(bigger);
            return;
        }
    }
    if (cut == 0)
        return;
    if (last && workers_.empty()) {
        // Short input: converted here, no thread started.
        try {
            convertBlock(converters_[0], std::move(current_), dispatched_++, outputs_[0]);
        } catch (...) {
            warnTooWide(); // as it would have come before the failure
            throw;
        }
        return;
    }
    startWorkers();
    std::unique_ptr<InputBlock> next = freeBlock();
    next->size = current_->size - cut;
    if (next->size + next->capacity / 4 > next->capacity)
        next = std::make_unique<InputBlock>(2 * next->size + blockBytes_);
    next->size = current_->size - cut;
    std::memcpy(next->bytes.get(), current_->bytes.get() + cut, next->size);
    current_->size = cut;
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back({std::move(current_), dispatched_++});
    }
    changed_.notify_all();
    current_ = std::move(next);
}

std::unique_ptr<BlockStream::InputBlock> BlockStream::freeBlock() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !free_.empty() || blocksMade_ < kBlocks || failure_; });
    rethrowFailure();
    if (free_.empty()) {
        ++blocksMade_;
        return std::make_unique<InputBlock>(blockBytes_ + blockBytes_ / 4);
    }
    std::unique_ptr<InputBlock> block = std::move(free_.back());
    free_.pop_back();
    // A block grown for a long line goes back to the usual size.
    if (block->capacity > 2 * blockBytes_)
        block = std::make_unique<InputBlock>(blockBytes_ + blockBytes_ / 4);
    block->size = 0;
    return block;
}

void BlockStream::startWorkers() {
    if (!workers_.empty())
        return;
    // The first block is taken by the thread that found it.
    blocksMade_ = 1;
    for (std::size_t i = 0; i < converters_.size(); ++i)
        workers_.emplace_back([this, i] { work(i); });
}

void BlockStream::stopWorkers() {
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
}

void BlockStream::work(std::size_t index) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !queue_.empty() || done_ || failure_; });
            if (queue_.empty() || failure_)
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            convertBlock(converters_[index], std::move(job.block), job.sequence, outputs_[index]);
        } catch (const Stopped&) {
            return;
        } catch (...) {
            {
                const std::lock_guard lock(mutex_);
                if (!failure_)
                    failure_ = std::current_exception();
            }
            changed_.notify_all();
            return;
        }
    }
}

void BlockStream::convertBlock(BlockConverter& converter, std::unique_ptr<InputBlock> block,
                               std::uint64_t sequence, ByteBlock& out) {
    // Every byte of the input passes here once; a text has no NUL but in
    // UTF-16.
    if (checkText_ && !notText_.load(std::memory_order_relaxed) &&
        std::memchr(block->bytes.get(), 0, block->size) != nullptr) {
        notText_ = true;
        if (refuseNotText_)
            throw FileConversionError({FailureKind::NotText, file_});
    }
    converter.scan(block->view());
    std::uint64_t firstLine = 0;
    std::uint64_t scopedBefore = 0;
    waitFor(placed_, sequence, [&] {
        firstLine = nextLine_;
        scopedBefore = scopedBefore_;
    });
    const std::uint64_t scoped = converter.place(firstLine, scopedBefore);
    waitFor(placed_, sequence, [&] {
        nextLine_ += converter.lineCount();
        // Held at the last 64-bit count, as the numbers are.
        scopedBefore_ = scoped > UINT64_MAX - scopedBefore_ ? UINT64_MAX : scopedBefore_ + scoped;
        ++placed_;
    });
    const auto write = [&](ByteBlock& bytes) {
        waitFor(written_, sequence, [] {});
        output_.write(bytes.view());
        bytes.clear();
    };
    if (converter.convert(out, blockBytes_, write))
        tooWide_ = true;
    write(out);
    waitFor(written_, sequence, [&] {
        ++written_;
        free_.push_back(std::move(block));
    });
}

template <class Step>
void BlockStream::waitFor(const std::uint64_t& counter, std::uint64_t sequence, Step step) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return counter == sequence || failure_; });
        if (failure_)
            throw Stopped{};
        step();
    }
    changed_.notify_all();
}

void BlockStream::rethrowFailure() {
    if (failure_) {
        warnTooWide();
        std::rethrow_exception(failure_);
    }
}

void BlockStream::warnTooWide() {
    if (tooWide_ && !warnedTooWide_) {
        warnedTooWide_ = true;
        if (io_.warn)
            io_.warn(kSerialTooWide);
    }
}

} // namespace rowsmith
