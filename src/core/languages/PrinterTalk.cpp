#include "core/languages/PrinterTalk.h"

#include "core/languages/PrinterLanguage.h"
#include "core/languages/ZplCompiler.h"

namespace TarelBarcode::Core {

namespace {

// The talk of a language that has one, else ZPL's.
const PrinterTalk& OwnOrZpl(const IPrinterLanguage* language)
{
    if (const PrinterTalk* talk = language ? language->Talk() : nullptr) return *talk;
    static const ZplCompiler zpl;
    return *zpl.Talk();
}

}  // namespace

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
    return StorageCode{result.Data, result.Text, result.LabelEnds};
}

QString PrinterTalk::StoredPathFor(const IPrinterLanguage* language, const FormatStorage& storage,
                                   const std::optional<QString>& documentName)
{
    return OwnOrZpl(language).StoredPath(storage, documentName);
}

QByteArray PrinterTalk::VariableRequestFor(const IPrinterLanguage* language, const QString& name)
{
    return OwnOrZpl(language).VariableRequest(name);
}

std::optional<QByteArray> PrinterTalk::CalibrationOf(const IPrinterLanguage* language)
{
    if (!language) return std::nullopt;
    QByteArray command = language->Capabilities().CalibrationCommand;
    if (command.isEmpty()) return std::nullopt;
    return command;
}

}  // namespace TarelBarcode::Core
