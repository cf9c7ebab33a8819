// A folder of files for the tests of converting many files at once: every
// format a file can be in, with each kind of line break, and files that
// cannot be converted.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/encoded_text.h"
#include "tests/support/test_files.h"

namespace many_files {

// Into `folder` (made): the sentences in every format with CR LF and with
// LF ("ShiftJis-crlf.txt", "Utf16BE-lf.txt", ...), "read-only.txt" that
// may only be read, and "fifo.txt", a FIFO. Returns false when the FIFO
// cannot be made.
inline bool MakeFiles(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (const auto& [name, format] : encoded_text::kFormats) {
        for (const rowsmith::LineBreak lineBreak :
             {rowsmith::LineBreak::CrLf, rowsmith::LineBreak::Lf}) {
            WriteFile(folder / (std::string(name) +
                                (lineBreak == rowsmith::LineBreak::Lf ? "-lf.txt" : "-crlf.txt")),
                      encoded_text::FileOf(encoded_text::kSentences, format, lineBreak));
        }
    }
    WriteFile(folder / "read-only.txt", "read only\r\n");
    std::filesystem::permissions(folder / "read-only.txt", std::filesystem::perms::owner_read);
    return ::mkfifo((folder / "fifo.txt").c_str(), 0600) == 0;
}

// The paths of the entries of `folder`, sorted.
inline std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// The bytes of each file of `folder` by its name; a FIFO's are "FIFO".
inline std::map<std::string, std::string> Contents(const std::filesystem::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string& bytes = contents[entry.path().filename().string()];
        if (entry.is_fifo()) {
            bytes = "FIFO";
            continue;
        }
        bytes = ReadFile(entry.path());
    }
    return contents;
}

} // namespace many_files
