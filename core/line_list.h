// An ordered list of lines, each a byte string without its line break.
//
// Built for files of many millions of lines: all lines live in one byte buffer
// (each followed by CR LF, so a list built by appending is its own file image),
// with a (offset, length) entry per line. Copies share the buffer until one of
// them changes, so copying a list into a pane or the undo snapshot is O(1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "big_buffer.h"

namespace rowsmith {

class LineList {
public:
    LineList();
    LineList(std::initializer_list<std::string_view> lines);
    LineList(const LineList&) = default;
    LineList& operator=(const LineList&) = default;
    // A moved-from list is empty.
    LineList(LineList&& other) noexcept;
    LineList& operator=(LineList&& other) noexcept;

    std::size_t size() const { return store_->spans.size(); }
    bool empty() const { return size() == 0; }

    // Line i (0-based); valid until this list next changes.
    std::string_view operator[](std::size_t i) const {
        const Span& s = store_->spans[i];
        return std::string_view(store_->bytes.data() + s.offset, s.length);
    }
    std::string at(std::size_t i) const { return std::string((*this)[i]); }

    void clear();
    void append(std::string_view line);
    // Appends a line whose bytes `write` appends to the string it is given
    // (the list's own buffer, so the line is built in place).
    template <class Write> void appendWith(Write&& write) {
        Store& s = mutableStore();
        const std::uint64_t start = s.bytes.size();
        write(s.bytes);
        s.spans.push_back({start, s.bytes.size() - start});
        s.bytes.append("\r\n", 2);
    }
    // Line i becomes `line`; the others stay as they are.
    void replace(std::size_t i, std::string_view line);
    void reserve(std::size_t lines, std::size_t bytes);

    // The whole list as written to a file (every line followed by CR LF),
    // when the buffer holds exactly that; empty otherwise.
    std::optional<std::string_view> fileImage() const;
    // Bytes of the list as written to a file.
    std::uint64_t fileSize() const;

    std::vector<std::string> toVector() const;
    friend bool operator==(const LineList& a, const LineList& b);

private:
    struct Span {
        std::uint64_t offset;
        std::uint64_t length;
    };
    struct Store {
        ByteBuffer bytes;
        BigVector<Span> spans;
        bool packed = true; // bytes == every line + CR LF, in order
    };
    Store& mutableStore();
    static const std::shared_ptr<Store>& EmptyStore();

    std::shared_ptr<Store> store_;
};

} // namespace rowsmith
