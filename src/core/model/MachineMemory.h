#pragma once

#include <cstdint>

namespace TarelBarcode::Core {

// What the program lets one file's cells or one job's bytes take of the machine's memory.
struct MachineMemory {
    // A quarter of the machine's memory, at least 256 MiB.
    static int64_t Budget();
};

}  // namespace TarelBarcode::Core
