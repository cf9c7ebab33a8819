/*
 * Implements a copy-on-write line list. New and moved-from lists all point at one static empty
 * store. Every change goes through mutableStore, which copies the store whenever another list
 * still shares it. A replace that changes a line's length appends the new text at the end of the
 * buffer and clears packed; after that, fileImage gives none and fileSize adds up the spans.
 */
#include "line_list.h"

namespace rowsmith {

const std::shared_ptr<LineList::Store>& LineList::EmptyStore() {
    // The static itself holds a reference, so use_count is always above one and the first change
    // to any empty list copies this store instead of writing into it.
    static const std::shared_ptr<Store> empty = std::make_shared<Store>();
    return empty;
}

LineList::LineList() : store_(EmptyStore()) {}

LineList::LineList(LineList&& other) noexcept : store_(std::move(other.store_)) {
    // The moved-from list points at the empty store, not null, so size() and operator[] still work
    // on it.
    other.store_ = EmptyStore();
}

LineList& LineList::operator=(LineList&& other) noexcept {
    if (this != &other) {
        store_ = std::move(other.store_);
        other.store_ = EmptyStore();
    }
    return *this;
}

LineList::LineList(std::initializer_list<std::string_view> lines) : LineList() {
    for (std::string_view line : lines)
        append(line);
}

LineList::Store& LineList::mutableStore() {
    // Copies the store when another list shares it: after b = a, b.append leaves a unchanged.
    if (store_.use_count() > 1)
        store_ = std::make_shared<Store>(*store_);
    return *store_;
}

void LineList::clear() {
    // Drops only this list's reference; copies keep the old buffer.
    store_ = EmptyStore();
}

void LineList::append(std::string_view line) {
    Store& s = mutableStore();
    s.spans.push_back({s.bytes.size(), line.size()});
    s.bytes.append(line);
    s.bytes.append("\r\n", 2);
}

void LineList::replace(std::size_t i, std::string_view line) {
    Store& s = mutableStore();
    Span& span = s.spans[i];
    // Same length: overwrite in place, and packed keeps its old value.
    if (line.size() == span.length) {
        line.copy(s.bytes.data() + span.offset, line.size());
        return;
    }
    // The new text goes to the end of the buffer; the old bytes become unused.
    span = {s.bytes.size(), line.size()};
    s.bytes.append(line);
    s.bytes.append("\r\n", 2);
    s.packed = false;
}

void LineList::reserve(std::size_t lines, std::size_t bytes) {
    Store& s = mutableStore();
    s.spans.reserve(lines);
    s.bytes.reserve(bytes);
}

std::optional<std::string_view> LineList::fileImage() const {
    if (!store_->packed)
        return std::nullopt;
    return std::string_view(store_->bytes);
}

std::uint64_t LineList::fileSize() const {
    if (store_->packed)
        return store_->bytes.size();
    std::uint64_t n = 0;
    // Each line plus its two bytes of CR LF: the lines "ab" and "c" give 4 + 3 = 7.
    for (const Span& s : store_->spans)
        n += s.length + 2;
    return n;
}

std::vector<std::string> LineList::toVector() const {
    std::vector<std::string> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i)
        out.emplace_back((*this)[i]);
    return out;
}

bool operator==(const LineList& a, const LineList& b) {
    // Lists that share one store are equal without comparing any line.
    if (a.store_ == b.store_)
        return true;
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace rowsmith
