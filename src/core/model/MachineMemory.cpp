#include "core/model/MachineMemory.h"

#include <algorithm>

#include <unistd.h>

namespace TarelBarcode::Core {

int64_t MachineMemory::Budget()
{
    static const int64_t budget = [] {
        const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
        if (pages <= 0 || pageSize <= 0) return int64_t{1} << 30;
        return std::max<int64_t>(int64_t{pages} * pageSize / 4, int64_t{256} << 20);
    }();
    return budget;
}

}  // namespace TarelBarcode::Core
