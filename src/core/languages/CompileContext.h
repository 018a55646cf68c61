#pragma once

#include "core/barcodes/BarcodeData.h"
#include "core/barcodes/MonoBitmap.h"
#include "core/languages/CompileOptions.h"
#include "core/languages/CompileResult.h"
#include "core/model/LabelDocument.h"
#include "core/model/LabelLayout.h"
#include "core/model/PrintJob.h"
#include "core/model/PrintWarning.h"
#include "core/model/Units.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

namespace TarelBarcode::Core {

class CounterVariable;

// A box in printer dots from the top-left corner of the page.
struct DotBox {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const DotBox&) const = default;
};

// An object drawn as a bitmap, placed on the page in dots.
struct PlacedGraphic {
    std::shared_ptr<const MonoBitmap> Bitmap;
    int32_t X = 0;
    int32_t Y = 0;
};

// What one compile of any language shares: the label, the job, the warnings, the value of each
// object and the way to a bitmap for what the language can't draw itself.
class CompileContext {
public:
    CompileContext(const LabelDocument& document, const PrintJob& job, const CompileOptions& options);
    virtual ~CompileContext() = default;

    const LabelDocument& Document;
    const PrintJob& Job;
    const CompileOptions& Options;
    std::vector<PrintWarning> Warnings;
    PrintWarnings::Index Listed;  // of Warnings
    int32_t Dpi = 203;
    int32_t LabelIndex = 0;  // the first label of the pass being written

    // The value's text; formula errors and missing values become warnings of the object.
    virtual QString Resolve(const LabelObject* object, const ValueSource& source);
    // Added once: an equal warning already listed is not repeated.
    void Warn(WarningCode code, const LabelObject* object = nullptr, std::optional<QString> argument = std::nullopt);
    void Warn(const std::vector<PrintWarning>& warnings);
    int32_t Dots(int32_t micrometres) const;
    int32_t Dots(int64_t micrometres) const;
    // The object's box turned by the orientation, in dots; sideways boxes swap width and height.
    DotBox BoxOf(const LabelObject& object, FieldOrientation orientation) const;

    // The object drawn by the renderer and placed on the page, or none with the reason warned.
    // Data a barcode can't encode is an error whichever way it would print.
    std::optional<PlacedGraphic> Graphic(const LabelObject& object);
};

// A number in a command's text, as every language writes it: plain decimal digits.
namespace CommandText {
inline QString N(int64_t value)
{
    return QString::number(value);
}
}  // namespace CommandText

// Helpers every language frame uses the same way.
class CompileTools {
public:
    static PrintOptimization OptimizationOf(const LabelObject& object);
    static bool IsSideways(FieldOrientation orientation);
    // The warning of a barcode data problem.
    static WarningCode ProblemCode(BarcodeDataProblem problem);
    // The warning when the renderer drew nothing.
    static WarningCode GraphicFailure(GraphicProblem problem);
    // Printers' own Code 128 commands take ASCII only: Latin-1 beyond it goes as a graphic.
    static bool AsciiOnly(const QString& text);
    // The text's length in UTF-8, or -1 when it holds surrogates.
    static qsizetype Utf8Length(QStringView text);
    // Hebrew, Arabic and other right-to-left script: a printer font prints the characters in the
    // order they are stored, unjoined, so such text goes as the renderer's shaped drawing.
    static bool HasRightToLeft(const QString& text);
    // Warns of the characters of a printer-font text's value that the language's printers can't
    // print: they still get the text, and a PC font would print it.
    static void WarnMissingCharacters(CompileContext& context, const TextObject& text, const QString& value,
                                      const QString& language);
    // Code 128 forced to code set C carries pairs of digits only; any other barcode fits.
    static bool FitsForcedSubsetC(const BarcodeObject& barcode, const QString& value);
    // A GS1 element follows a variable-length one, so the symbol needs an FNC1 between them.
    static bool NeedsGs1Separator(const PreparedBarcode& prepared);
    // A level or upright line drawn as a bar width by height dots: the line runs through the
    // middle of its thickness, placed as the renderer draws it (LabelLayout::LineEdgeDots).
    static DotBox LineBar(const CompileContext& context, const LineObject& line, int32_t width, int32_t height,
                          bool level, bool upright);
    // A box written with outline thickness t (a solid block when t reaches its smaller side) cut
    // back to what can show on the page, before a language splits it into pieces: past an edge it
    // keeps a margin of t for an outline, and of twice the radius more for a rounded one, so that
    // what shows stays as it was. A box within the page comes back as it is; none when it lies
    // wholly off the page.
    struct PageBox {
        DotBox Box;
        int32_t Thickness = 0;
    };
    static std::optional<PageBox> OnPage(const CompileContext& context, const DotBox& box, int32_t thickness,
                                         int32_t radius = 0);
    // A line between two points, thickness t, cut back in the same way along its own direction.
    struct Segment {
        int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
        bool operator==(const Segment&) const = default;
    };
    static std::optional<Segment> OnPage(const CompileContext& context, const Segment& line, int32_t thickness);
    // The counters behind the values, each once, in order of first use.
    static std::vector<const CounterVariable*> CountersIn(const LabelDocument& document,
                                                          const std::vector<const ValueSource*>& sources);
    // The values the objects print.
    static std::vector<const ValueSource*> SourcesOf(const std::vector<const LabelObject*>& objects);
    // Labels over which no counter changes: repetitions that don't divide each other (2 and 3)
    // only stay constant together over their greatest common divisor.
    static int32_t CounterBatch(const std::vector<const CounterVariable*>& counters);

    // Writes each object with write(object). Numbers beyond the printer's dots, or memory that
    // runs out, cost only their object: what it wrote is taken back and it is reported.
    template <class Output, class Write>
    static void WriteEach(CompileContext& context, const std::vector<const LabelObject*>& objects, Output& output,
                          Write&& write)
    {
        for (const LabelObject* o : objects)
            if (o) WriteOne(context, *o, output, write);
    }

    // WriteEach for the passes of one job: an object without a variable behind it writes the
    // same code and warnings in every pass, so the first pass keeps them in chunks (one a page
    // position) and the later ones copy them.
    template <class Output, class Write>
    static void WriteEach(CompileContext& context, const std::vector<const LabelObject*>& objects, Output& output,
                          std::vector<std::optional<JobParts::Chunk>>& chunks, Write&& write)
    {
        constexpr bool text = std::is_same_v<Output, QString>;
        // Later passes, which may run side by side, find the list made and only read it.
        if (chunks.size() != objects.size()) chunks.resize(objects.size());
        for (size_t i = 0; i < objects.size(); ++i) {
            const LabelObject* o = objects[i];
            if (!o) continue;
            if (!IsFixed(*o)) {
                WriteOne(context, *o, output, write);
                continue;
            }
            auto& chunk = chunks[i];
            if (!chunk) {
                const auto mark = MarkOf(output);
                // Written against an empty list, so that the chunk holds every warning it raises.
                std::vector<PrintWarning> raised;
                PrintWarnings::Index listed;
                std::swap(raised, context.Warnings);
                std::swap(listed, context.Listed);
                WriteOne(context, *o, output, write);
                std::swap(raised, context.Warnings);
                std::swap(listed, context.Listed);
                chunk.emplace();
                if constexpr (text) {
                    chunk->Text = output.mid(mark);
                } else {
                    chunk->Bytes = output.Bytes().mid(mark.Bytes);
                    chunk->Text = output.TextFrom(mark.Text);
                }
                chunk->Warnings = std::move(raised);
            } else if constexpr (text) {
                output += chunk->Text;
            } else {
                output.Control(chunk->Bytes, chunk->Text);
            }
            context.Warn(chunk->Warnings);
        }
    }

    // The object's code depends on the label alone: no variable (record field, counter, date) feeds it.
    static bool IsFixed(const LabelObject& object);

private:
    template <class Output>
    static auto MarkOf(const Output& output)
    {
        if constexpr (std::is_same_v<Output, QString>)
            return output.size();
        else
            return output.Position();
    }

    template <class Output, class Write>
    static void WriteOne(CompileContext& context, const LabelObject& o, Output& output, Write& write)
    {
        const auto mark = MarkOf(output);
        try {
            write(o);
        } catch (const ArithmeticOverflowError&) {
            Rewind(output, mark);
            context.Warn(WarningCode::ObjectOutOfRange, &o);
        } catch (const std::bad_alloc&) {
            Rewind(output, mark);
            context.Warn(WarningCode::ObjectTooLarge, &o);
        }
    }
    template <class Output, class Mark>
    static void Rewind(Output& output, const Mark& mark)
    {
        if constexpr (std::is_same_v<Output, QString>)
            output.truncate(mark);
        else
            output.Rewind(mark);
    }
};

}  // namespace TarelBarcode::Core
