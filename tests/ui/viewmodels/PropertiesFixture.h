#pragma once

#include "app/localization/Texts.h"
#include "ui/viewmodels/properties/PropertiesViewModel.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <memory>

namespace TarelBarcode::Testing {

inline Core::Decimal Dec(const char* text)
{
    return *Core::Decimal::Parse(QString::fromLatin1(text));
}

// The font list needs a GUI application; the rest is happy with it too.
inline void EnsureGuiApplication()
{
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
}

// A panel over one document, answering every applied edit as the controller does: the key is
// recorded and the panel reloads.
class PropertiesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureGuiApplication(); }

    void SetUp() override
    {
        UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::English);
        vm = std::make_unique<UI::ViewModels::PropertiesViewModel>([this](const QString& key) {
            keys.push_back(key);
            vm->Refresh();
        });
        QObject::connect(vm.get(), &UI::ViewModels::ObservableObject::PropertyChanged,
                         [this](const QString& property) { notices.push_back(property); });
    }

    template <class T>
    T& Add(int32_t x = 5000, int32_t y = 5000, int32_t width = 20000, int32_t height = 10000)
    {
        auto object = std::make_unique<T>();
        T& ref = *object;
        ref.Name = QStringLiteral("Obj%1").arg(doc.Objects.size() + 1);
        ref.X = x;
        ref.Y = y;
        ref.Width = width;
        ref.Height = height;
        doc.Objects.emplace_back(std::move(object));
        return ref;
    }

    void Select(std::vector<Core::LabelObject*> objects)
    {
        vm->Show(doc, objects);
        keys.clear();
        notices.clear();
    }
    void Select(Core::LabelObject& object) { Select(std::vector<Core::LabelObject*>{&object}); }

    QString KeyOf(const Core::LabelObject& object, const char* property) const
    {
        return object.Id + QLatin1Char(':') + QLatin1String(property);
    }
    int Count(const QString& property) const
    {
        return static_cast<int>(std::count(notices.begin(), notices.end(), property));
    }

    Core::LabelDocument doc;
    std::unique_ptr<UI::ViewModels::PropertiesViewModel> vm;
    std::vector<QString> keys;
    std::vector<QString> notices;
};

}  // namespace TarelBarcode::Testing
