#include "core/languages/PrinterTalk.h"

#include "core/languages/PrinterLanguage.h"
#include "core/languages/ZplCompiler.h"

namespace TarelBarcode::Core {

namespace {

const PrinterTalk* HostTalk(const IPrinterLanguage* language)
{
    return language ? language->Talk().Host : nullptr;
}

}  // namespace

int32_t PrinterTalk::FormatsIn(const IPrinterLanguage* language, QByteArrayView job)
{
    const PrinterTalk* talk = HostTalk(language);
    return talk ? talk->CountFormats(job) : 1;
}

StorageCode PrinterTalk::CodeToSend(const IPrinterLanguage& language, const CompileResult& result, StorageForm form)
{
    const PrinterTalk* talk = HostTalk(&language);
    std::optional<StorageCode> stored = talk ? talk->Storage(result, form) : std::nullopt;
    if (stored) return std::move(*stored);
    return StorageCode{result.Data, result.Text, result.LabelEnds};
}

std::optional<QString> PrinterTalk::StoredPathFor(const IPrinterLanguage* language, const FormatStorage& storage,
                                                  const std::optional<QString>& documentName)
{
    static const ZplCompiler zpl;
    const PrinterTalk* talk = language ? HostTalk(language) : zpl.Talk().Host;
    if (!talk) return std::nullopt;
    return talk->StoredPath(storage, documentName);
}

const IdentityQuery* PrinterTalk::IdentityOf(const IPrinterLanguage* language)
{
    return language ? language->Talk().Identity : nullptr;
}

std::optional<QByteArray> PrinterTalk::CalibrationOf(const IPrinterLanguage* language)
{
    if (!language) return std::nullopt;
    return language->Talk().Calibration;
}

}  // namespace TarelBarcode::Core
