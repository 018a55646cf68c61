#include "core/languages/PrinterTalk.h"

#include "core/languages/PrinterLanguage.h"

namespace TarelBarcode::Core {

int32_t PrinterTalk::FormatsIn(const IPrinterLanguage* language, QByteArrayView job)
{
    const PrinterTalk* talk = language ? language->Talk() : nullptr;
    return talk ? talk->CountFormats(job) : 1;
}

StorageCode PrinterTalk::CodeToSend(const IPrinterLanguage& language, const CompileResult& result, StorageForm form)
{
    const PrinterTalk* talk = language.Talk();
    std::optional<StorageCode> stored = talk ? talk->Storage(result, form) : std::nullopt;
    if (stored) return std::move(*stored);
    return StorageCode{result.Data, result.Text};
}

}  // namespace TarelBarcode::Core
