// A label file as bytes: whatever they hold, reading refuses them or gives a label that saves,
// reopens the same, is checked and compiles into every language.

#include "LabelFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TarelBarcode::Fuzzing::CheckLabel(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    return 0;
}
