#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace TarelBarcode::Core {

// A whole number as typed: blanks around and an optional leading sign.
std::optional<int64_t> ReadWholeNumber(QStringView text);

// The text read exactly in one custom date pattern (yyyy, MM, M, dd, d, HH, mm, ss and literal
// characters) of the invariant culture; the result is a wall-clock value in Qt::UTC.
std::optional<QDateTime> ReadExactDate(QStringView text, QStringView pattern);

// A date-time as a time-zone-free wall-clock value: the same date and time on Qt::UTC, so that
// adding days and hours never meets a daylight-saving change.
QDateTime WallClock(const QDateTime& value);

}  // namespace TarelBarcode::Core
