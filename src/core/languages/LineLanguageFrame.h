#pragma once

#include "core/barcodes/BarcodeData.h"
#include "core/barcodes/MonoBitmap.h"
#include "core/languages/CompileContext.h"
#include "core/languages/PrintLayout.h"
#include "core/languages/PrinterLanguage.h"
#include "core/languages/SymbologyCommands.h"
#include "core/model/LabelLayout.h"

#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

class CounterVariable;

// The code of one compile, kept twice: the bytes to send and a text to show.
class PrinterOutput {
public:
    explicit PrinterOutput(QStringConverter::Encoding encoding) : encoding_(encoding) {}

    // A character the encoding lacks becomes one "?" per code point in single-byte encodings.
    PrinterOutput& Append(const QString& text);
    // Append followed by CR LF.
    PrinterOutput& Line(const QString& text);
    // Raw bytes; the display text only says how many.
    PrinterOutput& Binary(const QByteArray& bytes);
    // Control bytes go out as they are; the display text names them ("<ESC>").
    PrinterOutput& Control(const QByteArray& bytes, const QString& shown)
    {
        bytes_ += bytes;
        text_ += shown;
        return *this;
    }

    const QByteArray& Bytes() const { return bytes_; }
    QString ToString() const { return text_; }
    QString TextFrom(qsizetype position) const { return text_.mid(position); }
    void Reserve(qsizetype bytes, qsizetype characters)
    {
        bytes_.reserve(bytes);
        text_.reserve(characters);
    }

    // Where the output stands, to take back what was written after it.
    struct Mark {
        qsizetype Bytes = 0;
        qsizetype Text = 0;
    };
    Mark Position() const { return {bytes_.size(), text_.size()}; }
    void Rewind(Mark mark)
    {
        bytes_.truncate(mark.Bytes);
        text_.truncate(mark.Text);
    }
    // Code put back at an earlier position; what was written after it moves along.
    void Insert(Mark at, const QByteArray& bytes, const QString& text)
    {
        bytes_.insert(at.Bytes, bytes);
        text_.insert(at.Text, text);
    }

private:
    QStringConverter::Encoding encoding_;
    QByteArray bytes_;
    QString text_;
};

// Breaks a bitmap into filled black rectangles, for languages that draw images as boxes.
class BitmapRuns {
public:
    struct Run {
        int32_t X = 0;
        int32_t Y = 0;
        int32_t Width = 0;
        int32_t Height = 0;
        bool operator==(const Run&) const = default;
    };

    // Maximal vertical stacks of equal horizontal runs; together they cover exactly the black pixels.
    static std::vector<Run> Find(const MonoBitmap& bitmap);
};

// The frame of the line-oriented languages: it walks the page, decides per object between the
// language's own command and a bitmap, and collects the warnings. A language says what it can't
// print by answering false; the frame then sends the object as a graphic.
class LineLanguageFrame : public IPrinterLanguage {
public:
    struct DotPoint {
        int32_t X = 0;
        int32_t Y = 0;
        bool operator==(const DotPoint&) const = default;
    };

    // What a language keeps for the length of one compile (see NewState).
    class CompileState {
    public:
        virtual ~CompileState() = default;
    };

    // One compile: what is being printed and where the code and warnings go.
    class Context : public CompileContext {
    public:
        Context(const LabelDocument& document, const PrintJob& job, const CompileOptions& options,
                const PrintLayout::Page& page, PrinterOutput& output, std::unique_ptr<CompileState> state)
            : CompileContext(document, job, options),
              Page(page),
              Output(output),
              state_(std::move(state))
        {}

        const PrintLayout::Page& Page;
        PrinterOutput& Output;
        // Where each label's code ends in Output's bytes. The frame marks the end of each label
        // pass; a language that writes a pass's copies one by one marks each of them in EndLabel.
        std::vector<LabelEnd> Ends;

        // While a record template is made: where each record value and the copies went as they
        // stand, in the order written.
        struct ValueSlot {
            const ValueSource* Source = nullptr;  // none for the copies
            std::function<bool(const QString&)> Takes;  // the values that leave the rest of the code as it is
            PrinterOutput::Mark From;
            PrinterOutput::Mark To;
            int32_t Digits = 0;  // the copies zero-padded
        };
        std::vector<ValueSlot>* Slots = nullptr;

        // The language's own state of this compile, of the type its NewState makes.
        template <class State>
        State& StateAs() const
        {
            return static_cast<State&>(*state_);
        }
        // The same, or none when the language made no state for this compile.
        template <class State>
        State* StateIfAny() const
        {
            return static_cast<State*>(state_.get());
        }

    private:
        std::unique_ptr<CompileState> state_;
    };

    struct TextField {
        const TextObject& Text;
        FieldOrientation Orientation = FieldOrientation::Normal;
        DotBox Box;
        QStringList Lines;
        int32_t HeightDots = 1;
        // The record value of the one line, while a template is made; the writer marks it (MarkText).
        const ValueSource* Slot = nullptr;
    };

    struct BarcodeField {
        const BarcodeObject& Barcode;
        FieldOrientation Orientation = FieldOrientation::Normal;
        DotBox Box;  // where the renderer draws the symbol
        DotBox ObjectBox;  // the object's own box, turned
        QString Value;  // as resolved, before preparation
        PreparedBarcode Prepared;
        const SymbologyCommand& Command;  // the language's own, from the symbology table
        QString Data;  // in the command's form
        int32_t Module = 1;  // 1 to 10 dots
        int32_t BarHeight = 1;
        bool ShowText = false;
        int32_t BarTop = 0;  // from the top of the box; 0 unless unrotated
        // The record value, when any other printable ASCII value would leave the field where it is
        // and the data the value: the printer's automatic Code 128, unturned, from its top left.
        const ValueSource* Slot = nullptr;
    };

    // The interpretation line is shown and set above the bars.
    static bool TextAbove(const BarcodeObject& barcode, bool shown);

    using IPrinterLanguage::Compile;
    CompileResult Compile(const LabelDocument& document, const PrintJob& job,
                          const CompileOptions& options) const final;
    std::shared_ptr<const RecordTemplate> TemplateFor(const LabelDocument& document, const PrintJob& pass,
                                                      const CompileOptions& options) const final;

protected:
    virtual QStringConverter::Encoding TextEncoding() const = 0;
    // The language's column of the symbology table; none: every symbol goes as a graphic.
    virtual std::optional<SymbologyColumn> CommandColumn() const { return std::nullopt; }
    // The state a language keeps per compile at the resolution, made once before the job header;
    // none by default. The one shared instance of a language serves concurrent compiles, so state
    // lives here.
    virtual std::unique_ptr<CompileState> NewState(int32_t /*dpi*/) const { return nullptr; }
    // The largest label count one label pass can print; larger passes are split.
    virtual int64_t MaxQuantity() const { return std::numeric_limits<int32_t>::max(); }

    virtual void WriteJobHeader(Context& context) const = 0;
    virtual void BeginLabel(Context& context, int32_t count) const = 0;
    virtual void EndLabel(Context& context, int32_t count) const = 0;
    virtual bool WriteText(Context& context, const TextField& field) const = 0;
    // Called only for a symbology with a command in the language's column that takes the data, and
    // never with the interpretation line above the bars: no language of the frame sets it there.
    virtual bool WriteBarcode(Context& context, const BarcodeField& field) const = 0;
    // Whether the command carries the field's data as it is; by default nothing below a space,
    // which the commands' quoting drops. Refused data goes as the renderer's drawing.
    virtual bool CarriesData(const BarcodeField& field) const;
    // thickness equal to the smaller side is a solid block; white clears instead of blackening.
    virtual bool WriteBox(Context& context, int32_t x, int32_t y, int32_t width, int32_t height, int32_t thickness,
                          bool white, int32_t radius) const = 0;
    virtual bool WriteDiagonal(Context& context, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t thickness) const;
    virtual bool WriteEllipse(Context& context, int32_t x, int32_t y, int32_t width, int32_t height,
                              int32_t thickness) const;
    virtual bool WriteInverse(Context& context, int32_t x, int32_t y, int32_t width, int32_t height) const = 0;
    virtual void WriteBitmap(Context& context, int32_t x, int32_t y, const MonoBitmap& bitmap) const = 0;
    // False for a bitmap the language's graphic command can't carry; the frame reports it and writes nothing.
    virtual bool CanWriteBitmap(const MonoBitmap&) const { return true; }
    // Whether WriteBox draws white bars over black. Where it can't, black bars are written with
    // holes where white lines drawn later cross them.
    virtual bool DrawsWhiteBars() const { return true; }

    // The corner where a field turned clockwise by the orientation starts.
    static DotPoint ClockwiseOrigin(const DotBox& box, FieldOrientation orientation);
    // Where a field's next line starts: the offset further along the field's own down.
    static DotPoint LineStart(DotPoint start, FieldOrientation orientation, int64_t offset);
    // WriteBox for a language whose only box is a filled black bar: an outline of thickness t is
    // one bar when it fills the box, else its four sides; a white or rounded box is refused, so
    // it goes as the renderer's drawing.
    using FillBar = void (*)(Context& context, int64_t x, int64_t y, int64_t width, int64_t height);
    static bool BoxAsBars(Context& context, int32_t x, int32_t y, int32_t w, int32_t h, int32_t t, bool white,
                          int32_t radius, FillBar fill);
    static int32_t Degrees(FieldOrientation orientation);
    // The value clamped to what the language's command takes; a changed value is warned with the code
    // (ModuleSizeAdjusted, BarHeightAdjusted) and the dots that print.
    static int32_t Adjusted(Context& context, const BarcodeField& field, int32_t value, int32_t least, int32_t most,
                            WarningCode code = WarningCode::ModuleSizeAdjusted);
    // The wide-to-narrow ratio to the nearest half, within 2.0 to 3.0.
    static double Ratio(const BarcodeObject& barcode);
    // Rows of the bitmap with every byte inverted: these languages send black as 0 bits.
    static QByteArray InvertedRows(const MonoBitmap& bitmap);

    // Marks for a record template, each called right after the value went out followed by after
    // ASCII characters. A text's line as written, where the language's escaping leaves every
    // character plain takes as it stands; a barcode's data, with what else the command needs of a
    // value; the copies of the pass, zero-padded to digits.
    using Takes = std::function<bool(const QString&)>;
    void MarkText(Context& context, const TextField& field, qsizetype after, bool (*plain)(char16_t) = nullptr) const;
    void MarkData(Context& context, const BarcodeField& field, qsizetype after, Takes also = {}) const;
    void MarkCopies(Context& context, int32_t count, qsizetype after, int32_t digits = 0) const;

private:
    CompileResult Run(const LabelDocument& document, const PrintJob& job, const CompileOptions& options,
                      std::vector<Context::ValueSlot>* marks) const;
    void Mark(Context& context, const ValueSource* source, Takes takes, const QString& value, qsizetype after,
              int32_t digits) const;
    void WriteLabel(Context& context, int32_t firstLabel, int32_t count,
                    std::vector<std::optional<JobParts::Chunk>>* chunks) const;
    void WriteObject(Context& context, const LabelObject& object) const;
    void WriteTextObject(Context& context, const TextObject& text, FieldOrientation orientation,
                         const DotBox& box) const;
    void WriteBarcodeObject(Context& context, const BarcodeObject& barcode, FieldOrientation orientation,
                            const DotBox& box) const;
    void WriteRectangle(Context& context, const RectangleObject& rectangle, const DotBox& box) const;
    void WriteEllipseObject(Context& context, const EllipseObject& ellipse, const DotBox& box) const;
    void WriteLine(Context& context, const LineObject& line) const;
    // WriteBox of the part of the box on the page (CompileTools::OnPage); nothing when it is off the page.
    bool WriteBoxOnPage(Context& context, const DotBox& box, int32_t thickness, bool white, int32_t radius) const;
    // A white slanting line as white bars; false, with nothing written, where the language has none.
    bool WriteWhiteDiagonal(Context& context, const DiagonalDots& diagonal) const;
    // A black bar as bars around the holes that white lines drawn after the object make in it, in
    // a language without white bars; none where no white line crosses it.
    std::optional<std::vector<DotBox>> WithHoles(Context& context, const LabelObject& object, const DotBox& bar) const;
    bool WriteBars(Context& context, const std::vector<DotBox>& bars) const;
    // Whether every object before the white line that it crosses was written with its hole.
    bool HolesMadeUnder(Context& context, const LineObject& white, const std::vector<DotBox>& covered) const;
    void WriteGraphic(Context& context, const LabelObject& object, WarningCode code) const;
};

}  // namespace TarelBarcode::Core
