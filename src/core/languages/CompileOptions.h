#pragma once

#include "core/languages/GraphicRenderer.h"
#include "core/languages/JobParts.h"

#include <memory>
#include <utility>

namespace TarelBarcode::Core {

// What a compile may use besides the label and the job.
struct CompileOptions {
    CompileOptions(std::shared_ptr<const IGraphicRenderer> renderer = nullptr) : Renderer(std::move(renderer)) {}

    // Draws the objects that go out as bitmaps; without one they are left out with a warning.
    std::shared_ptr<const IGraphicRenderer> Renderer;
    // Set for the passes of one job (records, slices of a stream): what they share is built once.
    std::shared_ptr<JobParts> Parts;
};

}  // namespace TarelBarcode::Core
