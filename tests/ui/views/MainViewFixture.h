#pragma once

#include "ViewsApp.h"

#include "core/editing/LabelEditing.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/viewmodels/mainview/EditingViewModel.h"
#include "ui/viewmodels/mainview/GlobalStoreViewModel.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/mainview/VariablesPanelViewModel.h"
#include "ui/viewmodels/mainview/ViewOptionsViewModel.h"
#include "ui/views/mainview/MainView.h"

#include <QAbstractButton>
#include <QApplication>

// A main view over a scripted model, shown at the desktop's size; the label holds a text, a
// rectangle and a line.
class MainViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ViewsApp();
        TarelBarcode::UI::Localization::Texts::Current().Use(TarelBarcode::UI::Localization::AppLanguage::English);
    }
    void TearDown() override
    {
        view.reset();
        TarelBarcode::UI::Localization::Texts::Current().Use(TarelBarcode::UI::Localization::AppLanguage::Spanish);
    }

    static TarelBarcode::Core::LabelDocument SampleLabel()
    {
        using TarelBarcode::Core::NewObjectKind;
        using TarelBarcode::Core::ObjectFactory;
        TarelBarcode::Core::LabelDocument label;
        label.Name = QStringLiteral("Envio");
        label.Objects.emplace_back(
            ObjectFactory::Create(NewObjectKind::Text, 4000, 4000, QStringLiteral("Titulo"), QStringLiteral("Hola")));
        label.Objects.emplace_back(
            ObjectFactory::Create(NewObjectKind::Rectangle, 2000, 2000, QStringLiteral("Marco")));
        label.Objects.emplace_back(ObjectFactory::Create(NewObjectKind::Line, 2000, 18000, QStringLiteral("Raya")));
        return label;
    }

    TarelBarcode::UI::Views::MainView& Show(QSize size = {1280, 760})
    {
        if (!view) view = std::make_unique<TarelBarcode::UI::Views::MainView>(model, model.Main());
        view->resize(size);
        view->show();
        Pump();
        return *view;
    }
    // Shown and made the active window, for tests of keys and focus; false if it never became active.
    [[nodiscard]] bool ShowActive(QSize size = {1280, 760})
    {
        auto& v = Show(size);
        v.activateWindow();
        return QTest::qWaitForWindowActive(&v);
    }
    // The File tab with one page of the backstage shown.
    void OpenBackstage(int page)
    {
        vm().SetRibbonIndex(0);
        vm().SetBackstagePage(page);
        Pump();
    }
    // A job that printed all it was asked, as the history keeps it.
    static TarelBarcode::Printing::PrintHistoryEntry CompletedJob()
    {
        TarelBarcode::Printing::PrintHistoryEntry job;
        job.When = QDateTime(QDate(2026, 3, 5), QTime(9, 41));
        job.User = QStringLiteral("ana");
        job.Label = QStringLiteral("Envio");
        job.Printer = QStringLiteral("Almacen 1");
        job.Language = QStringLiteral("ZPL");
        job.Requested = 24;
        job.Printed = 24;
        return job;
    }
    static void Pump()
    {
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    }
    template <class W = QWidget>
    W* Find(const QString& name, QWidget* in = nullptr) const
    {
        return (in ? in : static_cast<QWidget*>(view.get()))->findChild<W*>(name);
    }
    TarelBarcode::UI::ViewModels::MainViewModel& vm() { return model.Main(); }

    ScriptedModel model;
    std::unique_ptr<TarelBarcode::UI::Views::MainView> view;
};
