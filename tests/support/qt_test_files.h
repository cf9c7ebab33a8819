// The window's tests: texts out of QString, and whole files read and written
// through QFile, byte for byte.
#pragma once

#include <QFile>
#include <QString>

#include <string>
#include <string_view>

#include <gtest/gtest.h>

// The text as UTF-8 bytes.
inline std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// The bytes of the file at `path`; one that cannot be read fails the test
// and reads as "(unreadable)".
inline std::string ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << Utf8(path);
        return "(unreadable)";
    }
    return file.readAll().toStdString();
}

// `bytes` as the whole of the file at `path`; a file that cannot be written
// whole fails the test.
inline void WriteAll(const QString& path, std::string_view bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << Utf8(path);
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()))
        << Utf8(path);
}
