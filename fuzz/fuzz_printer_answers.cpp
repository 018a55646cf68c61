// The printers' status answers in each language's talk and the identity answers: damaged answers
// give none, never an exception, and a status never carries a negative count.

#include "FuzzSupport.h"

#include "core/languages/PrinterLanguages.h"
#include "core/languages/PrinterTalk.h"
#include "printing/PrinterQuery.h"

using namespace TarelBarcode::Printing;
using TarelBarcode::Fuzzing::Finding;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const TarelBarcode::Core::IPrinterLanguage* language : TarelBarcode::Core::PrinterLanguages::All()) {
        const TarelBarcode::Core::PrinterTalk* talk = language->Talk();
        if (!talk) continue;
        talk->IsCompleteStatus(text);
        if (const auto status = talk->ParseStatus(text)) {
            if (status->FormatsInBuffer < 0 || status->LabelsRemaining < 0) Finding("a status with a negative count");
        }
    }

    // The same bytes as the answers to the identity variables, split at line breaks.
    QMap<QString, std::optional<QString>> values;
    const QStringList answers = text.split(u'\n');
    const QStringList& names = PrinterQuery::IdentityVariables();
    for (qsizetype i = 0; i < names.size(); ++i)
        values.insert(names[i], i < answers.size() ? std::optional<QString>(answers[i]) : std::nullopt);
    PrinterQuery::Interpret(values);
    return 0;
}
