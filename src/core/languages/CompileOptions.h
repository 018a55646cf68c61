#pragma once

#include "core/languages/GraphicRenderer.h"

#include <memory>

namespace TarelBarcode::Core {

// What a compile may use besides the label and the job.
struct CompileOptions {
    // Draws the objects that go out as bitmaps; without one they are left out with a warning.
    std::shared_ptr<const IGraphicRenderer> Renderer;
};

}  // namespace TarelBarcode::Core
