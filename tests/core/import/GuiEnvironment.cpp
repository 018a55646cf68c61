#include "core/barcodes/GraphicOutput.h"
#include "rendering/GraphicRenderer.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fonts need a GUI application; the tests run on the offscreen platform. The compilers draw
// what a language has no command for with the renderer, as the program does.
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "tests_core_import";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
        TarelBarcode::Core::GraphicOutput::Renderer = std::make_shared<TarelBarcode::Rendering::GraphicRenderer>();
    }
    void TearDown() override
    {
        TarelBarcode::Core::GraphicOutput::Renderer.reset();
        app_.reset();
    }

private:
    std::unique_ptr<QGuiApplication> app_;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace
