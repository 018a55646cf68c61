#include "ZplTestSupport.h"

#include "core/editing/StandardLabels.h"
#include "core/languages/PrinterLanguages.h"
#include "support/Rows.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;
using TarelBarcode::Testing::RowPicked;

namespace {

struct Case {
    const char* language;
    QByteArray end;  // the bytes that end every label's job
    bool graphicWarned;  // the language has no command for a graphic and says so
};

}  // namespace

// Every standard label compiles without errors in each line language and ends as its printer expects.
TEST(EveryLanguage, EveryStandardLabelCompiles)
{
    const Case cases[] = {
        {"cpcl", "PRINT\r\n", false}, {"dpl", "\rE\r", false},      {"escpos", QByteArray("\x1dV\x42\x00", 4), true},
        {"ezpl", "\r\nE\r\n", false}, {"sbpl", "\x1bZ\r\n", false},
    };
    const CompileOptions options{std::make_shared<FakeRenderer>()};
    for (const Case& c : cases) {
        if (!RowPicked(c.language)) continue;
        const IPrinterLanguage* language = PrinterLanguages::Find(QString::fromLatin1(c.language));
        ASSERT_NE(language, nullptr) << c.language;
        for (const auto& entry : StandardLabels::All()) {
            const std::string row = std::string(c.language) + ' ' + entry.Id.toStdString();
            const auto r = language->Compile(StandardLabels::Create(entry), Job(), options);
            EXPECT_FALSE(r.HasErrors()) << row;
            EXPECT_TRUE(r.Data.endsWith(c.end)) << row;
            if (c.graphicWarned) {
                EXPECT_TRUE(Has(r, WarningCode::GraphicNoCommand)) << row;
            }
        }
    }
}
