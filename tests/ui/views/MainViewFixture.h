#pragma once

#include "ViewsApp.h"

#include "app/localization/Texts.h"
#include "core/editing/LabelEditing.h"
#include "ui/viewmodels/MainViewModel.h"
#include "ui/views/MainView.h"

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
        if (!view) view = std::make_unique<TarelBarcode::UI::Views::MainView>(model);
        view->resize(size);
        view->show();
        Pump();
        return *view;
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
