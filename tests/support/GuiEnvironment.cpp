#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fonts need a GUI application; the tests run on the offscreen platform. Test programs that
// draw text add this file to their sources (a static library would drop the registration).
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace
