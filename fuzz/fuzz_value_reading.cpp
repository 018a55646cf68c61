// Numbers and dates as typed: reading gives a value or none, never an exception.

#include "FuzzSupport.h"

#include "core/values/Decimal.h"
#include "core/values/InvariantReading.h"

using namespace TarelBarcode::Core;
using TarelBarcode::Fuzzing::Finding;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto d = Decimal::Parse(text)) {
        // What was read reads back as the same value from its own digits.
        const auto again = Decimal::Parse(d->ToString());
        if (!again || *again != *d) Finding("a decimal does not read back from its digits:", d->ToString());
        d->ToPlainString();
        d->Round(2);
    }
    ReadWholeNumber(text);
    const qsizetype split = text.indexOf(u'|');
    if (split >= 0) ReadExactDate(QStringView(text).left(split), QStringView(text).mid(split + 1));
    return 0;
}
