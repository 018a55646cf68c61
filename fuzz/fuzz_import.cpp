// Printer code imported as a label: the first byte picks the importer (ZPL, TSPL, EPL2 or the
// detecting entry) and the resolution; the rest is the code.

#include "ImportFuzzSupport.h"

using namespace TarelBarcode::Fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static constexpr int32_t resolutions[] = {203, 300, 600, 152};
    CheckImport(Bytes(data + 1, size - 1), resolutions[(data[0] >> 2) & 3], static_cast<ImportKind>(data[0] & 3));
    return 0;
}
