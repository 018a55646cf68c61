#pragma once

#include "ViewsApp.h"
#include "ui/controls/OptionalDecimalBox.h"
#include "ui/localization/Texts.h"
#include "ui/views/properties/PropertiesView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace TarelBarcode::Testing {

inline void EnsureViewsApp()
{
    if (!QCoreApplication::instance())
        ViewsApp();
    else
        UI::Styles::Skins::Apply(UI::Styles::AppSkin::TarelLight);
}

inline Core::Decimal Dec(const char* text)
{
    return *Core::Decimal::Parse(QString::fromLatin1(text));
}

// The panel's view over its view model and one document; applied edits reload the panel as the
// controller does.
class PropertiesViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureViewsApp();
        UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::English);
        vm = std::make_unique<UI::ViewModels::PropertiesViewModel>([this](const QString& key) {
            keys.push_back(key);
            vm->Refresh();
        });
        view = std::make_unique<UI::Views::PropertiesView>(*vm);
        view->resize(320, 760);
        view->show();
    }
    void TearDown() override
    {
        view.reset();
        vm.reset();
    }

    template <class T>
    T& Add()
    {
        auto object = std::make_unique<T>();
        T& ref = *object;
        ref.Name = QStringLiteral("Obj%1").arg(doc.Objects.size() + 1);
        ref.Width = 20000;
        ref.Height = 10000;
        doc.Objects.emplace_back(std::move(object));
        return ref;
    }
    void Select(Core::LabelObject& object)
    {
        vm->Show(doc, {&object});
        keys.clear();
    }

    static QString T(const char* key) { return UI::Localization::Texts::Current()[QLatin1String(key)]; }

    template <class W = QWidget>
    W* Find(const char* name) const
    {
        auto* w = view->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    bool Shown(const char* name) const
    {
        const QWidget* w = Find(name);
        return w && w->isVisibleTo(view.get());
    }

    Core::LabelDocument doc;
    std::unique_ptr<UI::ViewModels::PropertiesViewModel> vm;
    std::unique_ptr<UI::Views::PropertiesView> view;
    std::vector<QString> keys;
};

}  // namespace TarelBarcode::Testing
