#pragma once

// Shared by the fuzz targets: a finding is reported by aborting with a message, which
// libFuzzer records together with the input.

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace TarelBarcode::Fuzzing {

[[noreturn]] inline void Finding(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "finding: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

}  // namespace TarelBarcode::Fuzzing
