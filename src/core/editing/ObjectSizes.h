#pragma once

#include "core/model/LabelObjects.h"

namespace TarelBarcode::Core {

// Who sets an object kind's size, one row per kind: the properties panel's width and height
// fields, the canvas's resize handles, and for a barcode its symbology (its modules give the size,
// and handles show only where the symbology has no fixed size).
struct KindSize {
    bool Fields = false;  // width and height in the properties panel
    bool Handles = false;  // resize handles on the canvas
    bool BySymbology = false;  // the handles only for a symbology that is not of a fixed size
};
KindSize SizeOf(ObjectKind kind);

// The canvas offers resize handles for the object as it stands: unlocked, not turned, its kind
// (and a barcode's symbology) resizable.
bool IsResizable(const LabelObject& object);

}  // namespace TarelBarcode::Core
