#pragma once

#include "core/languages/GraphicRenderer.h"
#include "core/languages/JobParts.h"
#include "core/model/MachineMemory.h"

#include <cstdint>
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
    // The bytes and text one compile may hold; a job that would need more is refused before it is built.
    int64_t MemoryBudget = MachineMemory::Budget();
    // The caller held the job to the budget already, as a stream does once before its first
    // slice: its compiles are not measured again.
    bool Measured = false;
};

}  // namespace TarelBarcode::Core
