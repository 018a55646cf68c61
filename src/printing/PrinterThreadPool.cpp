#include "printing/PrinterThreadPool.h"

#include <QThreadPool>

namespace TarelBarcode::Printing {

QThreadPool* PrinterThreadPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;  // lives for the process, like the global pool
        // A watch holds its thread for the whole job; sends and queries wait for their printer.
        p->setMaxThreadCount(16);
        return p;
    }();
    return pool;
}

}  // namespace TarelBarcode::Printing
