#pragma once

#include "core/model/EnumNames.h"
#include "core/model/LabelObjects.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

struct LabelSetup;

// The clockwise quarter turn of a printed field (the label's y axis points down).
TAREL_ENUM(FieldOrientation, Normal, Rotated90, Inverted180, Rotated270)

// Rounds half away from zero into int32: NaN gives 0, values past either end give that end.
int32_t SaturateToInt32(double value);

// Where an anchor sits in an object's box, as fractions of its width and height.
struct AnchorFractions {
    double Horizontal = 0.0;
    double Vertical = 0.0;
    bool operator==(const AnchorFractions&) const = default;
};

// A point on the label in micrometres.
struct LabelPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const LabelPoint&) const = default;
};

// The axis-aligned box of an object on the label, in micrometres.
struct Box {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    int64_t Right() const { return int64_t{X} + Width; }
    int64_t Bottom() const { return int64_t{Y} + Height; }
    bool operator==(const Box&) const = default;
};

// A slanting line as the printers draw a diagonal, in dots: the box from one end to the other,
// at least the thickness each way, and in each of its rows a run of the thickness's dots along
// the diagonal, from the top left corner when it falls to the right, from the top right else.
struct DiagonalDots {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Thickness = 1;
    bool Falling = true;
    // Where the run of the row (0 at the top) starts, from the box's left edge.
    int32_t RunStart(int32_t row) const;
};

// Object geometry that the design surface, editing, renderer, compilers and importers share.
class LabelLayout {
public:
    // Negative angles fold into 0..359; anything but a quarter turn gives none.
    static std::optional<FieldOrientation> ToOrientation(int32_t degrees);

    static AnchorFractions AnchorFactors(AnchorPoint anchor);

    // The top-left corner of the object's box once it is turned about its anchor point (X, Y).
    static LabelPoint TopLeft(const LabelObject& object, FieldOrientation orientation);

    // The axis-aligned box the object covers once turned; a line's includes its thickness.
    static Box Bounds(const LabelObject& object);
    // Moves groups with all their children; Locked is the caller's business.
    static void MoveBy(LabelObject& object, int32_t dx, int32_t dy);

    // The objects that print, in drawing order; printable groups are replaced by their printable children.
    static std::vector<const LabelObject*> PrintableObjects(const ObjectList& objects);
    static std::vector<const LabelObject*> PrintableObjects(const std::vector<const LabelObject*>& objects);

    // More cells than this on one page is no printer's page (a hundred by a hundred labels).
    static constexpr int64_t MaxCellsPerPage = 10000;
    // Whether the set-up's grid fits one printer page: at most MaxCellsPerPage cells, and a page
    // (cells, gaps and margins) whose width and length stay within 32 bits of micrometres.
    // Counted, never laid out, so a hostile grid costs nothing.
    static bool GridFitsAPage(const LabelSetup& setup);
    // Whether a length in micrometres converts to the printer's dots within 32 bits, as the
    // compilers convert it.
    static bool FitsInDots(int64_t micrometres, int32_t dpi);
    // The first dot across a level or upright line of that thickness whose middle is at the
    // position: the edge itself rounded once, so the languages' bars and the renderer's drawing
    // cover the same dots.
    static int32_t LineEdgeDots(double middle, int32_t thickness, int32_t dpi);
    // The diagonal a line prints as; none for a line whose ends share a column or a row of dots.
    static std::optional<DiagonalDots> Diagonal(const LineObject& line, int32_t dpi);
    // Whether the set-up's sizes, margins and grid can be compiled at this resolution.
    static bool SetupFits(const LabelSetup& setup, int32_t dpi);
};

}  // namespace TarelBarcode::Core
