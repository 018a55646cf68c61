#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Widgets and fonts need an application; the tests run on the offscreen platform.
class WidgetEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "tests_ui_controls";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment);

}  // namespace
