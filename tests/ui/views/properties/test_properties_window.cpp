// The panel inside the controller with the real code panel: each edit through the widgets is one
// undo step and the printer code follows.
#include "PropertiesViewFixture.h"
#include "support/Widgets.h"

#include "core/languages/PrinterLanguages.h"
#include "rendering/GraphicRenderer.h"
#include "rendering/PrintedMeasure.h"
#include "ui/controls/CodePanelView.h"
#include "ui/controls/DesignSurface.h"
#include "ui/services/AppSettingsStore.h"
#include "ui/viewmodels/mainview/CodePanelViewModel.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/views/mainview/MainView.h"
#include "ui/views/shell/MainWindow.h"
#include "ui/views/shell/ScreenRouter.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using UI::ViewModels::CodePanelViewModel;
namespace PropertiesTables = UI::ViewModels::PropertiesTables;
using UI::ViewModels::PropertiesViewModel;

namespace {

// A grey ramp as an embedded PNG: each dithering mode turns it into different dots.
Core::EmbeddedResource GreyRamp()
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
    return resource;
}

// What the main view model needs of the code panel, over the code panel's own view model.
class CodePanelOver final : public UI::ViewModels::ICodePanel {
public:
    explicit CodePanelOver(CodePanelViewModel& panel) : panel_(panel) {}
    void Show(const Core::LabelDocument& document) override { panel_.Show(&document); }
    void Recompile() override { panel_.Recompile(); }
    void RecompileSoon() override { panel_.RecompileSoon(); }
    const Core::IPrinterLanguage* SelectedLanguage() const override { return panel_.SelectedLanguage(); }
    void SetSelectedLanguage(const Core::IPrinterLanguage* language) override { panel_.SetSelectedLanguage(language); }
    const std::vector<Core::PrintWarning>& Warnings() const override { return panel_.Warnings()->Items(); }
    const QByteArray& Bytes() const override { return panel_.Bytes(); }
    void OnWarningsChanged(std::function<void()>) override {}
    void SetSendToPrinter(UI::ViewModels::Command*) override {}
    std::optional<bool> PrinterHasRfid() const override { return panel_.PrinterHasRfid(); }
    void SetPrinterHasRfid(std::optional<bool> hasRfid) override { panel_.SetPrinterHasRfid(hasRfid); }
    void SetSendStatus(const QString& status, bool isError) override
    {
        panel_.SetSendIsError(isError);
        panel_.SetSendStatus(status);
    }
    // The test gives the panel its renderer itself.
    void SetCompileOptions(Core::CompileOptions) override {}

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
        UI::ViewModels::MainViewModelServices parts;
        parts.CodePanel = std::make_unique<CodePanelOver>(*code);
        auto panel = std::make_unique<PropertiesViewModel>();
        props = panel.get();
        parts.Properties = std::move(panel);
        parts.SettingsPath = dir.filePath(QStringLiteral("settings.json"));
        main = std::make_unique<UI::ViewModels::MainViewModel>(settings, measure, std::move(parts));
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
        ref.Name = QStringLiteral("Obj%1").arg(main->Controller().Document().Objects.size() + 1);
        ref.X = ref.Y = 2000;
        ref.Width = 20000;
        ref.Height = 8000;
        setUp(ref);
        main->Controller().Document().Objects.emplace_back(std::move(object));
        main->Controller().Commit();
        main->Controller().OnSelectionChanged({&ref});
        return ref;
    }

    QTemporaryDir dir;
    UI::Services::AppSettings settings;
    const Rendering::PrintedMeasure measure;
    std::unique_ptr<CodePanelViewModel> code;
    std::unique_ptr<UI::ViewModels::MainViewModel> main;
    PropertiesViewModel* props = nullptr;
    std::unique_ptr<UI::Views::PropertiesView> view;
};

TEST_F(PropertiesInWindow, PickingASymbologyIsOneUndoStepAndTheCodeFollows)
{
    auto& b = Place<Core::BarcodeObject>([](auto& b) { b.Source = Core::ValueSource::Fixed(QStringLiteral("ABC")); });
    const QString before = code->Code();
    const int steps = main->Controller().History().UndoCount();
    Child<QPushButton>(*view, QStringLiteral("SymbologyButton"))->click();
    QApplication::processEvents();
    QTest::keyClicks(Child<QLineEdit>(*view, QStringLiteral("SymbologySearchBox")), QStringLiteral("qr code"));
    QTest::keyClick(Child<QLineEdit>(*view, QStringLiteral("SymbologySearchBox")), Qt::Key_Return);
    EXPECT_EQ(b.Symbology, Core::Symbology::QrCode);
    EXPECT_EQ(main->Controller().History().UndoCount(), steps + 1);
    // The code follows once the edits pause.
    EXPECT_TRUE(QTest::qWaitFor([&] { return code->Code() != before; }, 3000));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("SymbologyName"))->text(), QStringLiteral("QR Code"));
}

TEST_F(PropertiesInWindow, ChoosingAFontIsOneUndoStepAndTheCodeFollows)
{
    ASSERT_FALSE(PropertiesTables::SystemFontNames().isEmpty());
    auto& t = Place<Core::TextObject>([](auto& t) { t.Source = Core::ValueSource::Fixed(QStringLiteral("Hello")); });
    const QString before = code->Code();
    const int steps = main->Controller().History().UndoCount();
    Child<QTabWidget>(*view, QStringLiteral("TextTabs"))->setCurrentIndex(1);
    view->findChild<QCheckBox*>(QStringLiteral("PrinterFontsOnlyBox"))->click();  // widens the list
    EXPECT_EQ(main->Controller().History().UndoCount(), steps);
    auto* fonts = view->findChild<QListWidget*>(QStringLiteral("FontList"));
    ASSERT_GT(fonts->count(), 1);
    fonts->setCurrentRow(1);
    EXPECT_FALSE(t.Font.IsPrinterFont);
    EXPECT_EQ(t.Font.Family, fonts->item(1)->text());
    EXPECT_EQ(main->Controller().History().UndoCount(), steps + 1);
    // The code follows once the edits pause.
    EXPECT_TRUE(QTest::qWaitFor([&] { return code->Code() != before; }, 3000));
}

TEST_F(PropertiesInWindow, ChangingTheDitheringIsOneUndoStepAndTheCodeFollows)
{
    const Core::EmbeddedResource resource = GreyRamp();
    main->Controller().Document().Resources.push_back(resource);
    auto& image = Place<Core::ImageObject>([&](auto& i) {
        i.ResourceId = resource.Id;
        i.Dithering = Core::DitheringMode::Threshold;
    });
    const QString before = code->Code();
    const int steps = main->Controller().History().UndoCount();
    auto* dithering = view->findChild<QComboBox*>(QStringLiteral("DitheringBox"));
    dithering->setCurrentIndex(3);
    emit dithering->activated(3);
    EXPECT_EQ(image.Dithering, Core::DitheringMode::Ordered);
    EXPECT_EQ(main->Controller().History().UndoCount(), steps + 1);
    // The code follows once the edits pause.
    EXPECT_TRUE(QTest::qWaitFor([&] { return code->Code() != before; }, 3000));
    EXPECT_TRUE(view->findChild<QFrame*>(QStringLiteral("PreviewFrame"))->isVisibleTo(view.get()));
}

// The desktop window as the program builds it, with the real panel in its column: an edit made
// through the panel's widgets changes the label, adds one undo step and shows in the code panel.
TEST(PropertiesInMainWindow, EachPanelEditIsOneStepAndTheShownCodeFollows)
{
    EnsureViewsApp();
    UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::English);
    ASSERT_FALSE(PropertiesTables::SystemFontNames().isEmpty());
    QTemporaryDir home;
    UI::Services::AppSettings settings;
    const Rendering::PrintedMeasure measure;
    UI::ViewModels::MainViewModelServices parts;
    parts.SettingsPath = home.filePath(QStringLiteral("settings.json"));
    parts.IsTablet = false;
    parts.CheckForUpdate = []() -> QCoro::Task<std::optional<UI::ViewModels::UpdateOffer>> { co_return std::nullopt; };
    parts.Compile.Renderer = std::make_shared<Rendering::GraphicRenderer>();
    auto shell = std::make_unique<UI::Views::ScreenRouter>(settings, measure, std::move(parts),
                                                           std::make_unique<PropertiesViewModel>());
    UI::ViewModels::MainViewModel& main = shell->ViewModel();
    PropertiesViewModel& props = *shell->Panels().Properties;
    UI::Views::MainWindow window(std::move(shell));
    auto* panel = new UI::Views::PropertiesView(props);
    window.View()->SetPropertiesPanel(panel);

    Core::LabelDocument label;
    const Core::EmbeddedResource ramp = GreyRamp();
    label.Resources.push_back(ramp);
    auto barcode = std::make_unique<Core::BarcodeObject>();
    barcode->Source = Core::ValueSource::Fixed(QStringLiteral("ABC"));
    auto text = std::make_unique<Core::TextObject>();
    text->Source = Core::ValueSource::Fixed(QStringLiteral("Hello"));
    auto image = std::make_unique<Core::ImageObject>();
    image->ResourceId = ramp.Id;
    image->Dithering = Core::DitheringMode::Threshold;
    int y = 2000;
    for (Core::LabelObject* o : std::initializer_list<Core::LabelObject*>{barcode.get(), text.get(), image.get()}) {
        o->Name = QStringLiteral("Obj%1").arg(y);
        o->X = 2000;
        o->Y = y;
        o->Width = 20000;
        o->Height = 8000;
        y += 10000;
    }
    label.Objects.emplace_back(std::move(barcode));
    label.Objects.emplace_back(std::move(text));
    label.Objects.emplace_back(std::move(image));
    main.Controller().SetDocument(std::move(label));
    window.show();
    auto pump = [] {
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    };
    pump();
    auto* codeView = window.findChild<UI::Controls::CodePanelView*>(QStringLiteral("CodePanelView"));
    ASSERT_NE(codeView, nullptr);
    auto* shownCode = codeView->findChild<QPlainTextEdit*>(QStringLiteral("Code"));
    ASSERT_NE(shownCode, nullptr);
    ASSERT_EQ(main.CodePanel().SelectedLanguage()->Id(), QStringLiteral("zpl"));

    using Objects = Core::ObjectList;
    struct Case {
        const char* name;
        size_t object;
        std::function<void(UI::Views::PropertiesView&)> edit;
        std::function<bool(const Core::LabelObject&)> edited;
        const char* codeHolds;  // a command the new code must hold
    };
    const Case cases[] = {
        {"symbology", 0,
         [&](UI::Views::PropertiesView& v) {
             Child<QPushButton>(v, QStringLiteral("SymbologyButton"))->click();
             pump();
             QTest::keyClicks(Child<QLineEdit>(v, QStringLiteral("SymbologySearchBox")), QStringLiteral("qr code"));
             QTest::keyClick(Child<QLineEdit>(v, QStringLiteral("SymbologySearchBox")), Qt::Key_Return);
         },
         [](const Core::LabelObject& o) {
             return static_cast<const Core::BarcodeObject&>(o).Symbology == Core::Symbology::QrCode;
         },
         "^BQ"},
        {"font", 1,
         [&](UI::Views::PropertiesView& v) {
             Child<QTabWidget>(v, QStringLiteral("TextTabs"))->setCurrentIndex(1);
             pump();
             v.findChild<QCheckBox*>(QStringLiteral("PrinterFontsOnlyBox"))->click();  // widens the list
             pump();
             auto* fonts = v.findChild<QListWidget*>(QStringLiteral("FontList"));
             ASSERT_GT(fonts->count(), 1);
             fonts->scrollToItem(fonts->item(1));
             QTest::mouseClick(fonts->viewport(), Qt::LeftButton, {}, fonts->visualItemRect(fonts->item(1)).center());
         },
         [](const Core::LabelObject& o) {
             const auto& font = static_cast<const Core::TextObject&>(o).Font;
             return !font.IsPrinterFont && font.Family && PropertiesTables::SystemFontNames().contains(*font.Family);
         },
         // Drawn by the renderer: a graphic field.
         "^GFA"},
        {"dithering", 2,
         [&](UI::Views::PropertiesView& v) {
             auto* dithering = v.findChild<QComboBox*>(QStringLiteral("DitheringBox"));
             dithering->showPopup();
             pump();
             QAbstractItemView* list = dithering->view();
             list->setCurrentIndex(list->model()->index(3, 0));
             QTest::keyClick(list, Qt::Key_Return);
         },
         [](const Core::LabelObject& o) {
             return static_cast<const Core::ImageObject&>(o).Dithering == Core::DitheringMode::Ordered;
         },
         "^GFA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Objects& objects = main.Controller().Document().Objects;
        Core::LabelObject* object = objects[c.object].get();
        window.View()->Surface()->Select({object});
        pump();
        ASSERT_EQ(props.SelectedObject(), object);
        const QString before = shownCode->toPlainText();
        const int steps = main.Controller().History().UndoCount();
        c.edit(*panel);
        pump();
        EXPECT_TRUE(c.edited(*main.Controller().Document().Objects[c.object]));
        EXPECT_EQ(main.Controller().History().UndoCount(), steps + 1);
        // The shown code follows once the edits pause.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownCode->toPlainText() != before; }, 3000));
        const QString after = shownCode->toPlainText();
        EXPECT_TRUE(after.contains(QLatin1String(c.codeHolds))) << after.left(400).toStdString();
    }
}

}  // namespace
