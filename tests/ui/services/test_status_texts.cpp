#include "ui/localization/Texts.h"
#include "ui/services/PrintErrors.h"
#include "ui/services/PrinterStatusText.h"

#include <gtest/gtest.h>

using namespace TarelBarcode;
using namespace TarelBarcode::Printing;
using namespace TarelBarcode::UI;
using Localization::AppLanguage;
using Localization::Texts;

namespace {

class StatusTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = Texts::Current().Language();
        Texts::Current().Use(AppLanguage::English);
    }
    void TearDown() override { Texts::Current().Use(previous_); }
    AppLanguage previous_ = AppLanguage::Spanish;
};

TEST_F(StatusTexts, PrintErrorWithAndWithoutDetail)
{
    const QString timeout = Texts::Get("PrintErrorTimeout", AppLanguage::English);
    ASSERT_NE(timeout, "PrintErrorTimeout");
    struct Case {
        const char* name;
        std::optional<QString> detail;
        QString expected;
    };
    const Case cases[] = {
        {"endpoint", QStringLiteral("10.0.0.5:9100"), timeout + "\n10.0.0.5:9100"},
        {"blank detail", QStringLiteral("  "), timeout},
        {"no detail", std::nullopt, timeout},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintErrors::Describe(PrintException(PrintError::Timeout, c.detail)), c.expected) << c.name;
}

TEST_F(StatusTexts, ProblemsJoinedOrReadyWithQueuedFormats)
{
    EXPECT_EQ(PrinterStatusText::Describe(PrinterStatus{{PrinterProblem::PaperOut, PrinterProblem::HeadOpen}, 0, 0}),
              QString::fromUtf8("paper out · head open"));
    EXPECT_EQ(PrinterStatusText::Describe(PrinterStatus{{}, 2, 0}), "Ready to print (2 jobs queued).");
    for (int i = 0; i < EnumNamesOf(PrinterProblem{}).Count(); ++i) {
        const auto problem = static_cast<PrinterProblem>(i);
        EXPECT_FALSE(PrinterStatusText::Problem(problem).startsWith("PrinterProblem"))
            << Core::EnumName(problem).toStdString();
    }
    Texts::Current().Use(AppLanguage::Spanish);
    EXPECT_EQ(PrinterStatusText::Problem(PrinterProblem::PaperOut), "sin papel");
}

}  // namespace
