#pragma once

#include "core/model/LabelDocument.h"
#include "core/model/LabelObjects.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace TarelBarcode::Core {

// How labels sit on the printed medium: printed size, multi-column pages and cells.
class PrintLayout {
public:
    // What prints on one page, in page coordinates. Objects either point into the
    // document (a plain portrait label) or into copies the page keeps alive itself.
    struct Page {
        std::vector<const LabelObject*> Objects;
        int32_t PageWidth = 0;  // across the print head
        int32_t PageLength = 0;  // along the feed
        std::shared_ptr<const ObjectList> Owned;

        // A page holding the given objects.
        static Page Of(ObjectList objects, int32_t pageWidth, int32_t pageLength);

        bool operator==(const Page& other) const
        {
            return Objects == other.Objects && PageWidth == other.PageWidth && PageLength == other.PageLength;
        }
    };

    // A landscape label is designed W x H and prints H across the head, W along the feed.
    static int32_t PrintedWidth(const LabelSetup& setup);
    static int32_t PrintedLength(const LabelSetup& setup);
    // A single label has no page margins: its own margins are design guides only.
    static Margins PageMargins(const LabelSetup& setup);
    static int32_t PageWidth(const LabelSetup& setup);
    static int32_t PageLength(const LabelSetup& setup);
    static int32_t CellsPerPage(const LabelSetup& setup);
    // Position of the cell (counted from the top left) in the fill order.
    static int32_t CellSequence(const LabelSetup& setup, int32_t column, int32_t row);

    static Page Prepare(const LabelDocument& document);
    // Copies of the printable objects, turned for landscape and moved into the cell.
    static ObjectList PlaceCell(const ObjectList& objects, const LabelSetup& setup, int32_t column, int32_t row);
    static ObjectList PlaceCell(const std::vector<const LabelObject*>& objects, const LabelSetup& setup, int32_t column,
                                int32_t row);
    // Turns the object in place a quarter turn clockwise about the label: (x, y) goes to (H - y, x).
    static LabelObject& Rotate(LabelObject& object, int32_t labelHeight);
    // Deep copies that share nothing with the originals, identifiers included.
    static ObjectList Copy(const std::vector<const LabelObject*>& objects);
};

}  // namespace TarelBarcode::Core
