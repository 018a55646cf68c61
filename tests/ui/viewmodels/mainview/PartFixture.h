/*
 * Gives each test a document controller wired to fake panels, scripted dialogs and a temporary
 * folder. Signals from the controller are recorded, and its selection requests are fed straight
 * back as selection changes, standing in for a design surface. Tests drive the controller through
 * the helpers, then check the counters and fakes; teardown fails a test that leaves scripted
 * dialogs unused.
 */
#pragma once

#include "core/editing/ObjectFactory.h"
#include "rendering/PrintedMeasure.h"
#include "support/AwaitTask.h"
#include "support/QtTestApp.h"
#include "support/ScriptedDialogs.h"
#include "ui/localization/Texts.h"
#include "ui/services/AppSettingsStore.h"
#include "ui/viewmodels/PanelFakes.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/mainview/DocumentController.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

namespace TarelBarcode::Testing {

// One part of the main window over a label of its own, recording panels, settings in a temporary
// folder and scripted dialogs; the design surface's selection follows the label's requests.
class LabelPartTest : public ::testing::Test {
protected:
    // Runs before the first fixture is constructed, so the application object exists before the
    // QObject members do.
    static void SetUpTestSuite() { EnsureCoreApplication(); }

    void SetUp() override
    {
        UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::Spanish);
        // The default locale is set apart from the Spanish texts, so default-locale numbers use a
        // decimal point, as in 1.5, on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QObject::connect(&label, &UI::ViewModels::DocumentController::SurfaceRefreshRequested, [this] { ++refreshes; });
        // With no context object the lambda runs directly inside the emit, so the selection has
        // already been passed on when the emitting call continues.
        QObject::connect(&label, &UI::ViewModels::DocumentController::SelectRequested,
                         [this](const Core::ObjectRefs& objects) {
                             selectRequests.push_back(objects);
                             label.OnSelectionChanged(objects);
                         });
    }

    void TearDown() override { EXPECT_TRUE(dialogs.Done()) << "dialogs left in the script"; }

    QString SettingsPath() const { return dir.filePath("settings.json"); }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Replaces existing content. A failed open records a fatal failure but returns only from this
    // helper, so the calling test carries on.
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that can't be opened and an empty file both give an empty array.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The dialogs the parts ask for, attached until a test detaches them.
    std::function<UI::ViewModels::IDialogs*()> DialogsSource()
    {
        // The flag is read on each call, so changing it also affects sources already handed out.
        // The captured pointer ties them to the fixture's lifetime.
        return [this]() -> UI::ViewModels::IDialogs* { return attached ? &dialogs : nullptr; };
    }

    template <class T>
    static T Wait(QCoro::Task<T> task)
    {
        return TarelBarcode::Testing::Await(std::move(task));
    }

    // Commits once per object; the returned pointer is non-owning, as the document keeps the
    // object.
    Core::LabelObject* Add(Core::NewObjectKind kind, int32_t x, int32_t y, const QString& name)
    {
        label.Document().Objects.emplace_back(Core::ObjectFactory::Create(kind, x, y, name, QStringLiteral("t")));
        Core::LabelObject* object = label.Document().Objects.back().get();
        label.Commit();
        return object;
    }

    // Bypasses the request signal, so selectRequests gains no entry from this call itself.
    void Select(Core::ObjectRefs objects) { label.OnSelectionChanged(objects); }

    QTemporaryDir dir;
    UI::Services::AppSettings settings;
    ScriptedDialogs dialogs;
    bool attached = true;
    FakeCodePanel codePanel;
    FakePropertiesPanel properties;
    const Rendering::PrintedMeasure measure;  // the program's
    // Must stay declared after the panels and measure it is constructed with: members are built in
    // declaration order and destroyed in reverse.
    UI::ViewModels::DocumentController label{codePanel, properties, measure};
    int refreshes = 0;
    std::vector<Core::ObjectRefs> selectRequests;
};

}  // namespace TarelBarcode::Testing
