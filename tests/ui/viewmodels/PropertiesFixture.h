#pragma once

#include "ui/localization/Texts.h"
#include "ui/viewmodels/properties/PropertiesViewModel.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMetaMethod>
#include <QSignalSpy>

#include <map>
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
        // Every change signal of the panel and its groups is counted, so a test asks how often one was sent.
        for (QObject* source : std::initializer_list<QObject*>{vm.get(), &vm->Image(), &vm->Shape(), &vm->Line(),
                                                               &vm->Data(), &vm->Barcode(), &vm->Text()}) {
            const QMetaObject& meta = *source->metaObject();
            for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
                const QMetaMethod method = meta.method(i);
                if (method.methodType() == QMetaMethod::Signal && method.parameterCount() == 0)
                    notices.emplace(SignalKey(method), std::make_unique<QSignalSpy>(source, method));
            }
        }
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
        for (auto& [signal, spy] : notices) spy->clear();
    }
    void Select(Core::LabelObject& object) { Select(std::vector<Core::LabelObject*>{&object}); }

    QString KeyOf(const Core::LabelObject& object, const char* property) const
    {
        return object.Id + QLatin1Char(':') + QLatin1String(property);
    }
    // How often the change signal was sent since the last Select.
    template <class Owner>
    int Count(void (Owner::*changed)()) const
    {
        return static_cast<int>(notices.at(SignalKey(QMetaMethod::fromSignal(changed)))->count());
    }
    static QByteArray SignalKey(const QMetaMethod& method)
    {
        return QByteArray(method.enclosingMetaObject()->className()) + "::" + method.methodSignature();
    }

    Core::LabelDocument doc;
    std::unique_ptr<UI::ViewModels::PropertiesViewModel> vm;
    std::vector<QString> keys;
    std::map<QByteArray, std::unique_ptr<QSignalSpy>> notices;
};

}  // namespace TarelBarcode::Testing
