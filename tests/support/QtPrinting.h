#pragma once

// How Qt values read in failure messages; included into every test program by tarel_tests.

#include <QString>

#include <gtest/gtest.h>

#include <ostream>

// Found by argument-dependent lookup (QString lives in the global namespace): texts print as
// quoted, escaped UTF-8 instead of their raw code units.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << ::testing::PrintToString(s.toStdString());
}
