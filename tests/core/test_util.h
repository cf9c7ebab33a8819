#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/lines/line_list.h"
#include "core/text/encoding.h"
#include "tests/support/test_files.h"

// Bytes from a list of values: B({0x61, 0x82}).
inline std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

// UTF-8 text as typed into a field, in `e`; text `e` cannot hold fails the
// test and comes out empty.
inline std::string In(rowsmith::Encoding e, std::string_view utf8) {
    const auto bytes = rowsmith::EncodeTyped(e, utf8);
    EXPECT_TRUE(bytes) << utf8;
    return bytes.value_or("");
}

inline rowsmith::LineList ListOf(const std::vector<std::string>& lines) {
    rowsmith::LineList list;
    for (const auto& l : lines)
        list.append(l);
    return list;
}

// A test with a folder of its own, removed afterwards.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/rowsmith-test-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& bytes) const {
        WriteFile(path(name), bytes);
    }
    std::string read(const std::string& name) const { return ReadFile(path(name)); }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path dir_;
};
