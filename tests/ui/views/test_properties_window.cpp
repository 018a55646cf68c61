// The panel inside the controller with the real code panel: each edit through the widgets is one
// undo step and the printer code follows.
#include "PropertiesViewFixture.h"

#include "app/services/AppSettingsStore.h"
#include "core/languages/PrinterLanguages.h"
#include "rendering/GraphicRenderer.h"
#include "ui/viewmodels/CodePanelViewModel.h"
#include "ui/viewmodels/MainViewModel.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using UI::ViewModels::CodePanelViewModel;
using UI::ViewModels::PropertiesViewModel;

namespace {

// What the main view model needs of the code panel, over the code panel's own view model.
class CodePanelOver final : public UI::ViewModels::ICodePanel {
public:
    explicit CodePanelOver(CodePanelViewModel& panel) : panel_(panel) {}
    void Show(const Core::LabelDocument& document) override { panel_.Show(&document); }
    void Recompile() override { panel_.Recompile(); }
    const Core::IPrinterLanguage* SelectedLanguage() const override { return panel_.SelectedLanguage(); }
    void SetSelectedLanguage(const Core::IPrinterLanguage* language) override { panel_.SetSelectedLanguage(language); }
    const std::vector<Core::PrintWarning>& Warnings() const override { return panel_.Warnings()->Items(); }
    const QByteArray& Bytes() const override { return panel_.Bytes(); }
    void OnWarningsChanged(std::function<void()>) override {}
    void SetSendToPrinter(UI::ViewModels::Command*) override {}
    std::optional<bool> PrinterHasRfid() const override { return panel_.PrinterHasRfid(); }
    void SetPrinterHasRfid(std::optional<bool> hasRfid) override { panel_.SetPrinterHasRfid(hasRfid); }

private:
    CodePanelViewModel& panel_;
};

class PropertiesInWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureViewsApp();
        UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::English);
        code = std::make_unique<CodePanelViewModel>(Core::PrinterLanguages::All(), false);
        code->SetCompileOptions(Core::CompileOptions{std::make_shared<Rendering::GraphicRenderer>()});
        UI::ViewModels::MainViewModelParts parts;
        parts.CodePanel = std::make_unique<CodePanelOver>(*code);
        auto panel = std::make_unique<PropertiesViewModel>();
        props = panel.get();
        parts.Properties = std::move(panel);
        parts.SettingsPath = dir.filePath(QStringLiteral("settings.json"));
        main = std::make_unique<UI::ViewModels::MainViewModel>(settings, std::move(parts));
        view = std::make_unique<UI::Views::PropertiesView>(*props);
        view->resize(320, 760);
        view->show();
    }
    void TearDown() override
    {
        view.reset();
        main.reset();
    }

    // Puts the object on the label as one recorded step and selects it, as the canvas would.
    template <class T>
    T& Place(std::function<void(T&)> setUp)
    {
        auto object = std::make_unique<T>();
        T& ref = *object;
        ref.Name = QStringLiteral("Obj%1").arg(main->Document().Objects.size() + 1);
        ref.X = ref.Y = 2000;
        ref.Width = 20000;
        ref.Height = 8000;
        setUp(ref);
        main->Document().Objects.emplace_back(std::move(object));
        main->Commit();
        main->OnSelectionChanged({&ref});
        return ref;
    }

    QTemporaryDir dir;
    UI::Services::AppSettings settings;
    std::unique_ptr<CodePanelViewModel> code;
    std::unique_ptr<UI::ViewModels::MainViewModel> main;
    PropertiesViewModel* props = nullptr;
    std::unique_ptr<UI::Views::PropertiesView> view;
};

TEST_F(PropertiesInWindow, PickingASymbologyIsOneUndoStepAndTheCodeFollows)
{
    auto& b = Place<Core::BarcodeObject>([](auto& b) { b.Source = Core::ValueSource::Fixed(QStringLiteral("ABC")); });
    const QString before = code->Code();
    const int steps = main->History().UndoCount();
    view->SymbologyButton()->click();
    QApplication::processEvents();
    QTest::keyClicks(view->SymbologyPicker()->Search(), QStringLiteral("qr code"));
    QTest::keyClick(view->SymbologyPicker()->Search(), Qt::Key_Return);
    EXPECT_EQ(b.Symbology, Core::Symbology::QrCode);
    EXPECT_EQ(main->History().UndoCount(), steps + 1);
    EXPECT_NE(code->Code(), before);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("SymbologyName"))->text(), QStringLiteral("QR Code"));
}

TEST_F(PropertiesInWindow, ChoosingAFontIsOneUndoStepAndTheCodeFollows)
{
    ASSERT_FALSE(UI::ViewModels::PropertiesTables::SystemFontNames().isEmpty());
    auto& t = Place<Core::TextObject>([](auto& t) { t.Source = Core::ValueSource::Fixed(QStringLiteral("Hello")); });
    const QString before = code->Code();
    const int steps = main->History().UndoCount();
    view->TextTabs()->setCurrentIndex(1);
    view->findChild<QCheckBox*>(QStringLiteral("PrinterFontsOnlyBox"))->click();  // widens the list
    EXPECT_EQ(main->History().UndoCount(), steps);
    auto* fonts = view->findChild<QListWidget*>(QStringLiteral("FontList"));
    ASSERT_GT(fonts->count(), 1);
    fonts->setCurrentRow(1);
    EXPECT_FALSE(t.Font.IsPrinterFont);
    EXPECT_EQ(t.Font.Family, fonts->item(1)->text());
    EXPECT_EQ(main->History().UndoCount(), steps + 1);
    EXPECT_NE(code->Code(), before);
}

TEST_F(PropertiesInWindow, ChangingTheDitheringIsOneUndoStepAndTheCodeFollows)
{
    QImage ramp(48, 16, QImage::Format_RGB32);
    for (int x = 0; x < ramp.width(); ++x)
        for (int y = 0; y < ramp.height(); ++y) ramp.setPixel(x, y, qRgb(x * 5, x * 5, x * 5));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ramp.save(&buffer, "PNG");
    Core::EmbeddedResource resource;
    resource.FileName = QStringLiteral("ramp.png");
    resource.MediaType = QStringLiteral("image/png");
    resource.Data = png;
    main->Document().Resources.push_back(resource);
    auto& image = Place<Core::ImageObject>([&](auto& i) {
        i.ResourceId = resource.Id;
        i.Dithering = Core::DitheringMode::Threshold;
    });
    const QString before = code->Code();
    const int steps = main->History().UndoCount();
    auto* dithering = view->findChild<QComboBox*>(QStringLiteral("DitheringBox"));
    dithering->setCurrentIndex(3);
    emit dithering->activated(3);
    EXPECT_EQ(image.Dithering, Core::DitheringMode::Ordered);
    EXPECT_EQ(main->History().UndoCount(), steps + 1);
    EXPECT_NE(code->Code(), before);
    EXPECT_TRUE(view->findChild<QFrame*>(QStringLiteral("PreviewFrame"))->isVisibleTo(view.get()));
}

}  // namespace
