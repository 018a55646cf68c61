#pragma once

#include "core/languages/CompileContext.h"
#include "core/languages/PrintLayout.h"
#include "core/languages/PrinterLanguage.h"
#include "core/languages/SymbologyCommands.h"
#include "core/model/LabelLayout.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

class CounterVariable;
struct PreparedBarcode;

// ZPL II has its own pipeline: only it counts labels in the printer, stores formats,
// encodes RFID tags and takes compressed graphics.
class ZplCompiler final : public IPrinterLanguage {
public:
    QString Id() const override { return QStringLiteral("zpl"); }
    QString DisplayName() const override { return QStringLiteral("ZPL II"); }
    QString FileExtension() const override { return QStringLiteral(".zpl"); }
    LanguageCapabilities Capabilities() const override { return {.StoredGraphics = true}; }
    using IPrinterLanguage::Compile;
    CompileResult Compile(const LabelDocument& document, const PrintJob& job,
                          const CompileOptions& options) const override;
    std::shared_ptr<const RecordTemplate> TemplateFor(const LabelDocument& document, const PrintJob& pass,
                                                      const CompileOptions& options) const override;
    LanguageTalk Talk() const override;  // status, host commands, stored formats, identity, calibration

    // The most labels one ^PQ takes; more go in several formats.
    static constexpr int64_t MaxQuantity = 99'999'999;
    // What ^A takes for a height or width, in dots.
    static constexpr int32_t MinFontDots = 10, MaxFontDots = 32'000;
    static constexpr int64_t MaxFieldOrigin = 32'000;  // ^FO and ^FT take 0 to this
    static constexpr int32_t MinDiagonalBox = 3;  // the least width and height ^GD takes
    // Calls write(first label, labels) for each format of the quantity: as many labels as one ^PQ
    // takes, none across two batches of labels with the same values.
    template <typename Write>
    static void EachFormat(int64_t quantity, int64_t batch, Write&& write)
    {
        batch = std::max<int64_t>(batch, 1);
        for (int64_t start = 0; start < quantity; start += batch) {
            const int64_t count = std::min(batch, quantity - start);
            for (int64_t done = 0; done < count; done += MaxQuantity)
                write(static_cast<int32_t>(start + done), std::min(MaxQuantity, count - done));
        }
    }

    // What the passes of one job share: the page, its counters, the set-up and every object
    // without a variable behind it, as written by the first pass.
    struct Parts : JobParts::LanguageParts {
        bool Ready = false;
        PrintLayout::Page Page;
        std::vector<const CounterVariable*> Counters;
        std::optional<QString> Setup;
        std::vector<std::optional<JobParts::Chunk>> Objects;  // by page position
        // Of the first pass's code, to reserve the later ones'; those may run side by side and only read.
        std::atomic<qsizetype> FirstSize = 0;
    };
    // The job's shared parts for this document, or none outside a job that shares them.
    static Parts* PartsFor(const LabelDocument& document, const PrintJob& job, const CompileOptions& options);

    // The state of one compile pass.
    class Context : public CompileContext {
    public:
        Context(const LabelDocument& document, const PrintJob& job, const CompileOptions& options)
            : CompileContext(document, job, options),
              Cached(PartsFor(document, job, options)),
              Shared(Cached ? options.Parts.get() : nullptr)
        {}

        Parts* Cached = nullptr;
        JobParts* Shared = nullptr;

        QString Output;
        QString RecallFields;  // the field values of the current label in storage mode
        QString StoredFormat;
        QString Recall;
        // Where each format ends, in characters of Output (of Recall in storage mode), and the
        // labels it prints.
        std::vector<LabelEnd> Formats;
        int32_t FieldCounter = 0;
        bool NativeCounters = false;
        bool NeedsComputerCount = false;
        bool StorageMode = false;
        bool TidRead = false;

        // While a record template is made: where each record value went as it stands, in the
        // order written. A writer marks a value only where any other value its slot takes would
        // leave the rest of its code and its warnings as they are.
        enum class SlotKind { Text, BlockText, Code128, Copies };
        struct ValueSlot {
            const ValueSource* Source = nullptr;  // none for the copies
            SlotKind Kind = SlotKind::Text;
            qsizetype From = 0;  // in Output, or in RecallFields in storage mode
            qsizetype To = 0;
        };
        std::vector<ValueSlot>* Slots = nullptr;
        // The value just written, the end of Output (in storage mode, of the recall field just
        // ended); nothing is marked when the code doesn't end with it.
        void MarkValue(const ValueSource* source, SlotKind kind, const QString& value);

        // A formula over a counter can't be counted in the printer.
        QString Resolve(const LabelObject* object, const ValueSource& source) override;
        // The field data of one field: "^FD...", "^FN..." or the recall field in storage mode.
        void FieldData(const ValueSource* source, const QString& text, bool serialAllowed, bool raw);
        void BeginLabel();
        CompileResult Result() const;
    };

    // One barcode being written, after its data was prepared.
    struct BarcodeField {
        Context& Ctx;
        const BarcodeObject& Object;
        FieldOrientation Orientation = FieldOrientation::Normal;
        QString Value;
        const PreparedBarcode& Prepared;
        const SymbologyCommand& Command;  // ZPL's own, from the symbology table
        QString Data;  // in the command's form
        int32_t Module = 1;
        int32_t BarHeight = 1;
        LabelPoint TopLeft;
        // The field origin in dots: where the renderer puts the top-left corner of the drawing.
        int32_t OriginX = 0;
        int32_t OriginY = 0;
        // The drawing's size, which the value decides, moved the field.
        bool PlacedByValue = false;
        // The value written as it stands is a slot of this kind.
        std::optional<Context::SlotKind> Slot;
    };

    // Field text: needs "^FH" when it holds "^", "~", "_" or a control character.
    static bool NeedsEscaping(const QString& text);
    // "^FD" + text, or "^FH_^FD" + the text with those characters as "_" and two hex digits.
    static QString EscapedFieldData(const QString& text);
    static QString OrientationLetter(FieldOrientation orientation);
    // The decimal digits of v appended as QString::number writes them, without a string of their own.
    static void AppendNumber(QString& text, int64_t v);
    // "^FO" + x + "," + y.
    static void AppendOrigin(QString& text, int64_t x, int64_t y);

    // Counters, stored formats and RFID.
    static std::vector<const CounterVariable*> CountersInUse(const LabelDocument& document,
                                                             const std::vector<const LabelObject*>& objects);
    // A reason against counting in the printer, or none when it can.
    static std::optional<QString> NativeCounterProblem(const LabelDocument& document, const PrintJob& job,
                                                       const std::vector<const CounterVariable*>& counters,
                                                       int32_t quantity);
    // The "^SF" command of a field, or none.
    static std::optional<QString> Serialization(const Context& context, const ValueSource& source);
    static QString StoredPath(const FormatStorage& storage, const std::optional<QString>& documentName);
    static CompileResult CompileStored(const LabelDocument& document, const PrintJob& job,
                                       const CompileOptions& options, const PrintLayout::Page& page, int32_t quantity,
                                       const std::vector<const CounterVariable*>& counters);
    static std::unique_ptr<Context> BuildStored(const LabelDocument& document, const PrintJob& job,
                                                const CompileOptions& options, const PrintLayout::Page& page,
                                                const QString& path, int32_t quantity,
                                                const std::vector<const CounterVariable*>& counters,
                                                bool printerCounting, std::vector<Context::ValueSlot>* marks = nullptr);
    static void WriteRfid(Context& context);
    static bool IsTidRead(const LabelDocument& document, const ValueSource& source);
    static void WriteTidRead(Context& context);
    // The antenna as printers take it (a letter and one or two digits), else none.
    static std::optional<QString> AntennaParameter(const std::optional<QString>& antenna);

    // Writers, also used by the storage-mode build.
    static void WriteHeader(Context& context);
    static void WriteSetup(Context& context, const PrintLayout::Page& page);
    static void WriteSetupLines(Context& context, const PrintLayout::Page& page);
    static void WriteObjects(Context& context, const PrintLayout::Page& page);
    static void WriteObject(Context& context, const LabelObject& object);
    // One format, whose quantity text prints labels labels.
    static void WriteFormat(Context& context, const PrintLayout::Page& page, int32_t labelOffset,
                            const QString& quantityText, int64_t labels);
    static void WriteText(Context& context, const TextObject& text);
    static void WriteRectangle(Context& context, const RectangleObject& rectangle);
    static void WriteEllipse(Context& context, const EllipseObject& ellipse);
    static void WriteLine(Context& context, const LineObject& line);
    static void WriteInverse(Context& context, const InverseObject& inverse);
    static void WriteBarcode(Context& context, const BarcodeObject& barcode);
    static void WriteGraphic(Context& context, const LabelObject& object, WarningCode reason);
    // The printer path of the job's stored copy of a graphic field, stored on its first use.
    static QString StoredPicture(JobParts& parts, const QString& field);
};

}  // namespace TarelBarcode::Core
