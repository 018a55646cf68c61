#pragma once

#include "core/editing/LabelEditing.h"
#include "data/SqlServerProvider.h"
#include "rendering/PrintedMeasure.h"
#include "support/AwaitTask.h"
#include "support/QtTestApp.h"
#include "support/ScriptedDialogs.h"
#include "ui/localization/Texts.h"
#include "ui/services/AppSettingsStore.h"
#include "ui/viewmodels/PanelFakes.h"
#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/viewmodels/mainview/EditingViewModel.h"
#include "ui/viewmodels/mainview/GlobalStoreViewModel.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/mainview/VariablesPanelViewModel.h"
#include "ui/viewmodels/mainview/ViewOptionsViewModel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

namespace TarelBarcode::Testing {

// A main view model over settings in a temporary folder, with scripted dialogs attached and its
// events recorded.
class MainViewModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureCoreApplication(); }

    void SetUp() override
    {
        UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::Spanish);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Make();
    }

    void TearDown() override { EXPECT_TRUE(dialogs.Done()) << "dialogs left in the script"; }

    void Make()
    {
        UI::ViewModels::MainViewModelServices parts;
        auto code = std::make_unique<FakeCodePanel>();
        auto props = std::make_unique<FakePropertiesPanel>();
        codePanel = code.get();
        properties = props.get();
        parts.CodePanel = std::move(code);
        parts.Properties = std::move(props);
        parts.SettingsPath = SettingsPath();
        parts.UserName = [] { return QStringLiteral("ana"); };
        parts.Now = [] { return QDateTime(QDate(2026, 3, 4), QTime(10, 30)); };
        parts.InstalledVersion = QStringLiteral("1.2.3");
        parts.SecretsPath = Path("secretos.dat");
        parts.GlobalSessions = globalSessions;
        parts.CheckForUpdate = [this]() -> QCoro::Task<std::optional<UI::ViewModels::UpdateOffer>> {
            co_return updateOffer;
        };
        vm = std::make_unique<UI::ViewModels::MainViewModel>(settings, measure, std::move(parts));
        vm->SetDialogs(&dialogs);
        QObject::connect(&vm->Controller(), &UI::ViewModels::DocumentController::SurfaceRefreshRequested,
                         [this] { ++refreshes; });
        QObject::connect(&vm->ViewOptions(), &UI::ViewModels::ViewOptionsViewModel::FitRequested, [this] { ++fits; });
        QObject::connect(vm.get(), &UI::ViewModels::MainViewModel::AboutWindowRequested, [this] { ++abouts; });
        QObject::connect(&vm->Controller(), &UI::ViewModels::DocumentController::SelectRequested,
                         [this](const Core::ObjectRefs& objects) {
                             selectRequests.push_back(objects);
                             vm->Controller().OnSelectionChanged(objects);  // as the design surface would
                         });
    }

    QString SettingsPath() const { return dir.filePath("settings.json"); }
    QString Path(const QString& name) const { return dir.filePath(name); }

    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    template <class T>
    static T Wait(QCoro::Task<T> task)
    {
        return TarelBarcode::Testing::Await(std::move(task));
    }

    Core::LabelObject* Add(Core::NewObjectKind kind, int32_t x, int32_t y, const QString& name)
    {
        vm->Controller().Document().Objects.emplace_back(
            Core::ObjectFactory::Create(kind, x, y, name, QStringLiteral("t")));
        Core::LabelObject* object = vm->Controller().Document().Objects.back().get();
        vm->Controller().Commit();
        return object;
    }

    void Select(Core::ObjectRefs objects) { vm->Controller().OnSelectionChanged(objects); }

    QTemporaryDir dir;
    UI::Services::AppSettings settings;
    const Rendering::PrintedMeasure measure;  // the program's
    ScriptedDialogs dialogs;
    FakeCodePanel* codePanel = nullptr;
    FakePropertiesPanel* properties = nullptr;
    std::optional<UI::ViewModels::UpdateOffer> updateOffer;
    // Set before Make: the global-counter store the view model talks to.
    Data::SqlServerProvider::SessionFactory globalSessions;
    std::unique_ptr<UI::ViewModels::MainViewModel> vm;
    int refreshes = 0;
    int fits = 0;
    int abouts = 0;
    std::vector<Core::ObjectRefs> selectRequests;
};

}  // namespace TarelBarcode::Testing
