#pragma once

#include "core/model/EnumNames.h"
#include "rendering/PrintedMeasure.h"
#include "support/Looks.h"
#include "support/PictureChecks.h"
#include "ui/localization/Texts.h"
#include "ui/services/PrinterStore.h"
#include "ui/styles/AppStyle.h"
#include "ui/styles/Skins.h"
#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/viewmodels/mainview/EditingViewModel.h"
#include "ui/viewmodels/mainview/GlobalStoreViewModel.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/mainview/VariablesPanelViewModel.h"
#include "ui/viewmodels/mainview/ViewOptionsViewModel.h"
#include "ui/viewmodels/properties/PropertiesViewModel.h"
#include "ui/views/mainview/CodePanelBridge.h"
#include "ui/views/mainview/MainView.h"
#include "ui/views/shell/ShellModel.h"

#include <QTemporaryDir>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <cstdlib>
#include <optional>
#include <vector>

inline QApplication& ViewsApp()
{
    static int argc = 1;
    static char name[] = "tests_ui_views";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // The offscreen platform's one screen is 800 × 600, and screen windows keep inside a screen:
        // the screens open at their own sizes on one of a desktop's size.
        static QTemporaryDir folder;
        if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && folder.isValid()) {
            const QString config = folder.filePath(QStringLiteral("screens.json"));
            QFile file(config);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(R"({"screens": [{"name": "Desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,
                               "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
                file.close();
                qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
            }
        }
        auto* a = new QApplication(argc, argv);
        QApplication::setStyle(TarelBarcode::UI::Styles::CreateAppStyle());
        TarelBarcode::UI::Styles::Skins::Apply(TarelBarcode::UI::Styles::AppSkin::TarelLight);
        return a;
    }();
    return *app;
}

// A few rounds of the events: what a click or a change queued has run and been laid out.
inline void Settle()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// A screen's test in English with a folder of its own; the language goes back to Spanish after.
class EnglishScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ViewsApp();
        TarelBarcode::UI::Localization::Texts::Current().Use(TarelBarcode::UI::Localization::AppLanguage::English);
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override
    {
        TarelBarcode::UI::Localization::Texts::Current().Use(TarelBarcode::UI::Localization::AppLanguage::Spanish);
    }

    QTemporaryDir dir_;
};

// The same with a printer store whose settings file is in the folder.
class PrinterStoreScreenTest : public EnglishScreenTest {
protected:
    QString SettingsPath() const { return dir_.filePath(QStringLiteral("settings.json")); }

    TarelBarcode::UI::Services::PrinterStore& Store(std::vector<TarelBarcode::Printing::PrinterProfile> printers = {})
    {
        settings_.Printers = std::move(printers);
        store_.emplace(settings_, SettingsPath());
        return *store_;
    }

    TarelBarcode::UI::Services::AppSettings settings_;
    std::optional<TarelBarcode::UI::Services::PrinterStore> store_;
};

// The widget drawn once the events ran and checked (not blank, nothing outside its parent, no
// text cut, text legible) in every look, at its window's size and with the window at 1100 by 720
// (as far as its own limits let it), then in the test's own look; under xvfb-run the pictures
// are kept in the folder TAREL_SCREENSHOT_DIR names, as name.png, name-TarelNight-es.png,
// name-1100-TarelNight-es.png and so on. The picture in the test's own look is returned.
inline QImage SavePicture(QWidget& widget, const QString& name)
{
    QWidget* window = widget.window();
    const QSize own = window->size();
    for (const bool small : {false, true}) {
        if (small) window->resize(SmallWindow);
        const QString size = small ? QStringLiteral("-1100") : QString();
        for (const Look& look : EveryLook()) {
            SCOPED_TRACE((name + size + look.Suffix).toStdString());
            const UseLook used(look);
            TarelBarcode::Testing::CheckedPicture(widget, name + size + look.Suffix);
        }
    }
    window->resize(own);
    Settle();
    return TarelBarcode::Testing::CheckedPicture(widget, name);
}

// Some pixel of the drawn widget is within 24 of the colour in each channel.
inline bool HasColour(QWidget* widget, const QColor& colour)
{
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24
                && std::abs(c.blue() - colour.blue()) < 24)
                return true;
        }
    return false;
}

// Keeps the result of a running task, so a test can look at it once the events ran.
template <class T>
struct Outcome {
    std::optional<T> Value;
    bool Ready() const { return Value.has_value(); }
};

template <class T>
void Watch(QCoro::Task<T>&& task, Outcome<T>& outcome)
{
    std::move(task).then([&outcome](T value) { outcome.Value = std::move(value); });
}

inline void Watch(QCoro::Task<>&& task, Outcome<bool>& outcome)
{
    std::move(task).then([&outcome]() { outcome.Value = true; });
}

// The theme's skins, applied to the application, as the program's model has them.
class AppliedSkins final : public TarelBarcode::UI::ViewModels::ISkins {
public:
    std::vector<TarelBarcode::UI::Services::AppSkin> All() const override
    {
        return TarelBarcode::UI::Styles::Skins::All();
    }
    TarelBarcode::UI::Services::AppSkin Current() const override { return TarelBarcode::UI::Styles::Skins::Current(); }
    void Apply(TarelBarcode::UI::Services::AppSkin skin) override { TarelBarcode::UI::Styles::Skins::Apply(skin); }
};

// The host's dialogs for tests that only answer questions: the password prompt and the user guide
// are counted, the prompt answers "cancelled".
class QuestionDialogs : public TarelBarcode::UI::Views::ShellDialogs {
public:
    QCoro::Task<std::optional<TarelBarcode::Data::PasswordAnswer>>
    AskDataPasswordAsync(TarelBarcode::Core::DataSourceBinding) override
    {
        ++passwordPrompts;
        co_return std::nullopt;
    }
    QCoro::Task<> OpenManualAsync() override
    {
        ++manualOpens;
        co_return;
    }
    int passwordPrompts = 0, manualOpens = 0;
};

// A model that does what the test tells it: dirty or clean, and a discard answer taken from the
// host's own save question.
class ScriptedModel : public TarelBarcode::UI::Views::ShellModel {
public:
    QString WindowTitle() const override { return title; }
    bool IsDirty() const override { return dirty; }
    void SetDialogs(TarelBarcode::UI::Views::ShellDialogs* d) override { dialogs = d; }
    void SetHostWindow(QWidget* window) override { hostWindow = window; }
    QCoro::Task<bool> ConfirmDiscardAsync() override
    {
        ++discardQuestions;
        if (!dirty) co_return true;
        const auto choice = co_await dialogs->AskSaveChangesAsync(QStringLiteral("Envio"));
        if (choice == TarelBarcode::UI::Views::SaveChoice::Cancel) co_return false;
        // As the real model: a save leaves the label clean, "Don't save" leaves it as it is.
        if (choice == TarelBarcode::UI::Views::SaveChoice::Save) {
            ++saves;
            dirty = false;
        }
        co_return true;
    }
    bool IsPrinting() const override { return main && main->Printing().IsPrinting(); }
    QCoro::Task<bool> ConfirmQuitAsync() override
    {
        const bool agreed = co_await ConfirmDiscardAsync();
        co_return agreed;
    }
    void EndJobs(std::chrono::milliseconds within) override
    {
        if (main) main->Printing().EndJobs(within);
    }
    QCoro::Task<> OpenFileAsync(QString path) override
    {
        opened << path;
        co_return;
    }
    QCoro::Task<> OpenBytesAsync(QString name, QByteArray) override
    {
        opened << name;
        dirty = false;
        co_return;
    }
    QCoro::Task<> OfferUpdateAsync() override
    {
        ++updateOffers;
        co_return;
    }
    void UseLanguage(const QString& code) override { languages << code; }
    TarelBarcode::UI::Services::AppSkin SelectedSkin() const override
    {
        return TarelBarcode::UI::Services::AppSkin::TarelLight;
    }
    void SetSelectedSkin(TarelBarcode::UI::Services::AppSkin) override {}
    // Made on first use, so a test can fill parts (a properties panel, the tablet flag) before.
    TarelBarcode::UI::ViewModels::MainViewModel& Main() const
    {
        if (!main) {
            parts.SettingsPath = home.filePath(QStringLiteral("settings.json"));
            if (!parts.IsTablet) parts.IsTablet = false;
            if (!parts.CodePanel) {
                auto bridge = std::make_unique<TarelBarcode::UI::Views::CodePanelBridge>();
                panels.Code = &bridge->Panel();
                parts.CodePanel = std::move(bridge);
            }
            if (!parts.Skins) parts.Skins = std::make_unique<AppliedSkins>();
            if (!parts.LoadHistory) parts.LoadHistory = [this] { return history; };
            main =
                std::make_unique<TarelBarcode::UI::ViewModels::MainViewModel>(settingsStore, measure, std::move(parts));
            panels.Printing = &main->Printing();
        }
        return *main;
    }
    TarelBarcode::UI::Views::MainView* CreateMainView(QWidget* parent) override
    {
        return new TarelBarcode::UI::Views::MainView(*this, Main(), parent);
    }
    TarelBarcode::UI::Views::MainWindowPanels Panels() const override
    {
        Main();
        return panels;
    }
    TarelBarcode::UI::Views::ScreenRequest AboutScreen() override
    {
        return TarelBarcode::UI::Views::AboutScreenOver(&Main());
    }
    // The real properties panel for the main view model, before it is made.
    TarelBarcode::UI::ViewModels::PropertiesViewModel& UseRealProperties()
    {
        auto properties = std::make_unique<TarelBarcode::UI::ViewModels::PropertiesViewModel>();
        panels.Properties = properties.get();
        parts.Properties = std::move(properties);
        return *panels.Properties;
    }

    QString title = QStringLiteral("TAREL Dorivur — Envio.tlab");
    bool dirty = false;
    TarelBarcode::UI::Views::ShellDialogs* dialogs = nullptr;
    QWidget* hostWindow = nullptr;
    int discardQuestions = 0, saves = 0, updateOffers = 0;
    QStringList opened, languages;
    // The controller the main view shows; its settings stay in a folder of the test's own.
    QTemporaryDir home;
    std::vector<TarelBarcode::Printing::PrintHistoryEntry> history;  // what the history page loads
    mutable TarelBarcode::UI::ViewModels::MainViewModelServices parts;
    mutable TarelBarcode::UI::Views::MainWindowPanels panels;
    mutable TarelBarcode::UI::Services::AppSettings settingsStore;
    const TarelBarcode::Rendering::PrintedMeasure measure;  // as the program's: the sizes the surface draws
    mutable std::unique_ptr<TarelBarcode::UI::ViewModels::MainViewModel> main;
};
