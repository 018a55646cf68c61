#pragma once

#include <QCoreApplication>

namespace TarelBarcode::Testing {

// The one application object of a test program, made on first use, for event loops and
// coroutines that resume through queued signals. Widget tests make a QApplication first.
inline void EnsureCoreApplication()
{
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

}  // namespace TarelBarcode::Testing
