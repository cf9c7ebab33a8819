// A job file: the options of a job, one argument a line, so that a job can be
// kept, mailed and run again (`rowsmith-cli @JOB FILE`).
//
// The file is UTF-8, whatever the encoding of the files it converts. Lines end
// in LF; a CR before the LF is dropped, so that a file edited on Windows reads
// the same. A UTF-8 byte-order mark at the start is skipped.
//
//   - a line starting with "#" is a comment;
//   - an empty line is skipped;
//   - a line starting with "\" is escaped: the rest is the argument with
//     "\\" standing for "\", "\n" for LF and "\r" for CR (any other "\" and
//     character is malformed); so "\" alone is an empty argument, "\#" an
//     argument starting with "#", "\\x" one starting with "\";
//   - any other line is the argument as it stands, spaces, quotes and tabs
//     included.
//
// Only a job's options and their values may be in it: no files, none of the
// program's own options (-o, --in-place, --help...), no "--" and no other job
// file.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/job/job.h"

namespace rowsmith {

// `job` as a job file: a comment saying what it is, then JobArguments(job),
// one a line, escaped where the line would not read back as it stands.
std::string WriteJobFile(const Job& job);

// One argument as a line of a job file, without its LF.
std::string JobFileLine(std::string_view argument);

// An argument of a job file and the line (from 1) it stands on.
struct JobFileArgument {
    std::string text;
    std::size_t line = 0;
};

// The arguments of a job file's `text`, checked to be options of a job with
// their values. `file` names the file in the errors. Throws UsageError
// (JobFileNotUtf8, JobFileBadEscape, JobFileNotAnOption, JobFileNeedsValue)
// naming the file and the line.
std::vector<JobFileArgument> ReadJobFile(std::string_view text, std::string_view file);
// The same, the arguments only.
std::vector<std::string> ReadJobFileArguments(std::string_view text, std::string_view file = {});

// The arguments with each job file they name ("@JOB", before "--" and where no
// option's value stands) replaced by its arguments, as if typed there.
// `read` gives a job file's bytes, or throws UsageError (JobFileUnreadable).
std::vector<std::string>
ExpandJobFiles(std::span<const std::string_view> args,
               const std::function<std::string(const std::string& file)>& read);

} // namespace rowsmith
