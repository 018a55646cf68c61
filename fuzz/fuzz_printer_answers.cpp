// The printers' status answers and identity answers in each language's talk: damaged answers
// give none, never an exception, and a status never carries a negative count.

#include "FuzzSupport.h"

#include "core/languages/PrinterLanguages.h"
#include "core/languages/PrinterTalk.h"

using TarelBarcode::Fuzzing::Finding;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const TarelBarcode::Core::IPrinterLanguage* language : TarelBarcode::Core::PrinterLanguages::All()) {
        const TarelBarcode::Core::PrinterTalk* talk = language->Talk().Host;
        if (!talk) continue;
        talk->IsCompleteStatus(text);
        if (const auto status = talk->ParseStatus(text)) {
            if (status->FormatsInBuffer < 0 || status->LabelsRemaining < 0) Finding("a status with a negative count");
        }
    }

    // The same bytes as the answers to each language's identity variables, split at line breaks.
    const QStringList answers = text.split(u'\n');
    for (const TarelBarcode::Core::IPrinterLanguage* language : TarelBarcode::Core::PrinterLanguages::All()) {
        const TarelBarcode::Core::IdentityQuery* identity = language->Talk().Identity;
        if (!identity) continue;
        identity->Answer(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
        QMap<QString, std::optional<QString>> values;
        const QStringList names = identity->Variables();
        for (qsizetype i = 0; i < names.size(); ++i)
            values.insert(names[i], i < answers.size() ? std::optional<QString>(answers[i]) : std::nullopt);
        identity->Interpret(values);
    }
    return 0;
}
