// Each part view of the print page built over its part alone, without the page's view model.
#include "ViewsApp.h"

#include "core/model/Variables.h"
#include "support/Widgets.h"
#include "ui/viewmodels/print/PrintPartFixture.h"
#include "ui/views/print/PrintPreviewView.h"
#include "ui/views/print/PrintRecordsView.h"
#include "ui/views/print/PrintSendView.h"
#include "ui/views/print/PrintSettingsView.h"

#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <functional>
#include <memory>

namespace {

using namespace TarelBarcode;
using Testing::Child;

// The page's results as the test sets them.
class PageResults final : public UI::ViewModels::IPrintResults {
public:
    const QString& RowsText() const override { return rows; }
    const QString& TooWideText() const override { return tooWide; }
    bool IsTooWide() const override { return false; }
    const QString& Code() const override { return code; }
    const QString& Summary() const override { return summary; }
    const QString& StorageNote() const override { return storageNote; }
    bool IsStorageMode() const override { return false; }
    const QString& LabelsToPrintText() const override { return labelsToPrint; }

    QString rows, tooWide, code, summary, storageNote, labelsToPrint;
};

class PrintPartViews : public Testing::SettingsPartTest,
                       public Testing::RecordsPartTest,
                       public Testing::PreviewPartTest,
                       public Testing::SendPartTest {
protected:
    static void SetUpTestSuite()
    {
        // The widgets' application, before the parts' fixture makes a core one.
        ViewsApp();
        PrintLabelTest::SetUpTestSuite();
    }
    void TearDown() override
    {
        UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::Spanish);
        QLocale::setDefault(locale);
    }

    QLocale locale;
};

TEST_F(PrintPartViews, EachViewFollowsThePartItIsBuiltOver)
{
    auto lot = std::make_unique<Core::KeyboardInputVariable>();
    lot->Name = QStringLiteral("Lote");
    lot->PromptAtPrint = true;
    document.Variables.emplace_back(std::move(lot));
    auto settingsPart = MakeSettings();
    auto recordsPart = MakeRecords(nullptr);
    auto previewPart = MakePreview();
    auto sendPart = MakeSend();
    PageResults page;
    ASSERT_EQ(recordsPart->Prompts().size(), 1);

    using Text = std::function<QString(const QWidget&)>;
    const auto textOf = [](const char* name) -> Text {
        return [name](const QWidget& view) { return Child<QLabel>(view, QString::fromLatin1(name))->text(); };
    };
    const auto boxText = [](const char* name) -> Text {
        return [name](const QWidget& view) { return Child<QLineEdit>(view, QString::fromLatin1(name))->text(); };
    };
    struct Case {
        const char* name;
        std::function<QWidget*()> build;
        std::function<void()> change;
        Text shown;
        QString expected;
    };
    const Case cases[] = {
        {"the send's status line", [&] { return new UI::Views::PrintSendView(*sendPart); },
         [&] { sendPart->SetStatus(QStringLiteral("Sent"), false); }, textOf("Status"), QStringLiteral("Sent")},
        {"the settings' copies",
         [&] {
             return new UI::Views::PrintSettingsView(*settingsPart,
                                                     {page, *recordsPart, sendPart->StoreFormatCommand()});
         },
         [&] { settingsPart->SetCopies(Core::Decimal(3)); },
         [](const QWidget& view) { return Child<QAbstractSpinBox>(view, QStringLiteral("CopiesBox"))->text(); },
         QStringLiteral("3")},
        {"a prompt's value", [&] { return new UI::Views::PrintPromptsView(*recordsPart); },
         [&] { recordsPart->Prompts().front()->SetValue(QStringLiteral("L7")); }, boxText("PromptValue"),
         QStringLiteral("L7")},
        {"the records' search", [&] { return new UI::Views::PrintRecordsView(*recordsPart, *previewPart, page); },
         [&] { recordsPart->SetRecordSearch(QStringLiteral("ana")); }, boxText("RecordSearch"), QStringLiteral("ana")},
        {"the page's labels to print beside the records",
         [&] { return new UI::Views::PrintRecordsView(*recordsPart, *previewPart, page); },
         [&] {
             page.labelsToPrint = QStringLiteral("12 labels");
             emit page.LabelsToPrintTextChanged();
         },
         textOf("LabelsToPrint"), QStringLiteral("12 labels")},
        {"the preview's tab", [&] { return new UI::Views::PrintPreviewView(*previewPart, page); },
         [&] { previewPart->SetPreviewTab(2); },
         [](const QWidget& view) { return QString::number(static_cast<const QTabWidget&>(view).currentIndex()); },
         QStringLiteral("2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> view(c.build());
        EXPECT_NE(c.shown(*view), c.expected) << "shown before the change";
        c.change();
        EXPECT_EQ(c.shown(*view), c.expected);
    }
}

}  // namespace
