#pragma once

#include "core/languages/CompileResult.h"
#include "core/model/EnumNames.h"
#include "core/model/LabelDocument.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

class IPrinterLanguage;
class IdentityQuery;

// What keeps a printer from printing, in the order status texts list them.
TAREL_ENUM(PrinterProblem, PaperOut, Paused, HeadOpen, RibbonOut, BufferFull, OverTemperature, UnderTemperature,
           CorruptRam)

// A printer's answer to a status request: its problems and two counters.
struct PrinterStatus {
    QList<PrinterProblem> Problems;  // in the order of the enumeration
    int32_t FormatsInBuffer = 0;  // formats received and not yet printed
    int32_t LabelsRemaining = 0;  // labels still to print of the batch in progress

    bool operator==(const PrinterStatus&) const = default;
};

// Commands a printer takes outside any job, while it prints one.
enum class HostCommand { Pause, Resume, Cancel };

// How a compile that stores its format on the printer goes there.
enum class StorageForm {
    Store,  // the format alone, printing nothing
    StoreAndPrint,  // the format, then the labels recalled from it
    Recall,  // the labels from a format the printer already holds
};

// The code of a compile in one storage form: the bytes that are sent and the text shown for them,
// with where its labels end in those bytes (none for the format alone, which prints nothing).
struct StorageCode {
    QByteArray Bytes;
    QString Text;
    std::vector<LabelEnd> Ends{};
    bool operator==(const StorageCode&) const = default;
};

// What a language says to its printers while they print: status, host commands, the formats a job
// holds, the forms a stored format is sent in and where it is kept. A language without one has
// printers that are sent jobs and asked no status.
class PrinterTalk {
public:
    virtual ~PrinterTalk() = default;

    virtual QByteArray StatusRequest() const = 0;
    // True once the answer read so far is whole, so the reading can stop.
    virtual bool IsCompleteStatus(const QString& answer) const = 0;
    // None when the text is not a complete answer; a null text is refused naming "answer".
    virtual std::optional<PrinterStatus> ParseStatus(const QString& answer) const = 0;
    virtual QByteArray Command(HostCommand command) const = 0;
    // The formats in the bytes of a job, at least 1: the printer's buffer counts them.
    virtual int32_t CountFormats(QByteArrayView job) const = 0;
    // None where the compile stores no format.
    virtual std::optional<StorageCode> Storage(const CompileResult& result, StorageForm form) const = 0;
    // Where the printer keeps the format stored under these settings, the label's name standing in
    // for a missing format name.
    virtual QString StoredPath(const FormatStorage& storage, const std::optional<QString>& documentName) const = 0;

    // The language's count, or 1 for a language that has no formats to count.
    static int32_t FormatsIn(const IPrinterLanguage* language, QByteArrayView job);
    // What goes to the printer of a compile in the form, where the compile stores its format;
    // else the compile's own data and text.
    static StorageCode CodeToSend(const IPrinterLanguage& language, const CompileResult& result, StorageForm form);
    // The language's path of a stored format; none for a language that stores no formats, ZPL's
    // for no language: the storage settings are the label's, shown before a printer is chosen.
    static std::optional<QString> StoredPathFor(const IPrinterLanguage* language, const FormatStorage& storage,
                                                const std::optional<QString>& documentName);
    // The language's identity query; none for no language or one whose printers can't be asked.
    static const IdentityQuery* IdentityOf(const IPrinterLanguage* language);
    // The language's fixed media calibration command; none for no language or one without.
    static std::optional<QByteArray> CalibrationOf(const IPrinterLanguage* language);
};

// What a network printer says of itself when asked who it is.
struct PrinterInfo {
    bool HasRfid = false;
    std::optional<QString> RfidReaderVersion;
    std::optional<int32_t> Dpi;
    std::optional<int32_t> PrintWidth;  // micrometres

    bool operator==(const PrinterInfo&) const = default;
};

// One variable's answer in the bytes read so far: its value's bytes, and how many bytes it took.
struct VariableAnswer {
    QByteArray Value;
    qsizetype End = 0;
};

// How a language's printers are asked who they are: named variables, asked one at a time on one
// connection, each answer read before the next is asked.
class IdentityQuery {
public:
    virtual ~IdentityQuery() = default;

    // The variables detection asks for, in this order.
    virtual QStringList Variables() const = 0;
    // The bytes that ask the printer for one named variable.
    virtual QByteArray Request(const QString& name) const = 0;
    // None while the bytes read hold no whole answer yet.
    virtual std::optional<VariableAnswer> Answer(QByteArrayView read) const = 0;
    // What the answers say; a variable the printer left unanswered is none.
    virtual PrinterInfo Interpret(const QMap<QString, std::optional<QString>>& answers) const = 0;
};

}  // namespace TarelBarcode::Core
