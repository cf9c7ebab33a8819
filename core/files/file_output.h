// Where a conversion writes its bytes: standard output, a file replaced
// safely, a device or a FIFO written straight; the lines of a UTF-16 file put
// back into UTF-16 on the way.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/files/file_failure.h"
#include "core/files/file_ops.h"
#include "core/text/codec.h"
#include "core/text/encoding.h"

namespace rowsmith {

// Bytes written in order, then finished.
class Output {
public:
    virtual ~Output() = default;
    virtual void write(std::string_view bytes) = 0;
    // All bytes are written; for a file, it now replaces the old one.
    virtual void finish() = 0;
};

// Writes all of `bytes` to `fd`; throws FileConversionError (CannotWrite)
// naming `file` (empty: standard output).
void WriteAll(FileOps& ops, int fd, std::string_view bytes, std::string_view file);

// Standard output, or any descriptor `fd` open for writing.
std::unique_ptr<Output> MakeStandardOutput(FileOps& ops, int fd);

// The file `fileName`, written beside itself and renamed over the old one by
// finish(): on any failure the old file stays as it was and nothing is left
// behind. Throws FileConversionError (CannotCreate, ReadOnly, NotRegularFile,
// CannotWrite).
std::unique_ptr<Output> MakeFileOutput(FileOps& ops, const std::string& fileName);

// Whether `fileName` is a character device or a FIFO (/dev/null, a terminal,
// a pipe to another program), which cannot be replaced: it is written
// straight, as a shell's redirection writes it, by MakeDeviceOutput.
bool IsWrittenStraight(FileOps& ops, const std::string& fileName);
std::unique_ptr<Output> MakeDeviceOutput(FileOps& ops, const std::string& fileName);

// The output of a UTF-16 file: the lines come as UTF-8 and go out as UTF-16.
class Utf16Output : public Output {
public:
    Utf16Output(Output& inner, Encoding encoding, std::string outputName)
        : inner_(inner), encoding_(encoding), encoder_(IconvName(encoding), "UTF-8"),
          outputName_(std::move(outputName)) {}
    void write(std::string_view bytes) override {
        encoded_.clear();
        if (!encoder_.convert(bytes, encoded_))
            throw FileConversionError({FailureKind::NotWritableAsUtf16, outputName_, 0,
                                       std::string(EncodingName(encoding_))});
        inner_.write(encoded_);
    }
    void finish() override { inner_.finish(); }

private:
    Output& inner_;
    Encoding encoding_;
    Transcoder encoder_;
    std::string outputName_;
    std::string encoded_;
};

} // namespace rowsmith
