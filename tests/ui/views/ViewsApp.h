#pragma once

#include "ui/styles/Skins.h"
#include "ui/views/ShellModel.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <optional>

inline QApplication& ViewsApp()
{
    static int argc = 1;
    static char name[] = "tests_ui_views";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        TarelBarcode::UI::Styles::Skins::Apply(TarelBarcode::UI::Styles::AppSkin::TarelLight);
        return a;
    }();
    return *app;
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

// A model that does what the test tells it: dirty or clean, and a discard answer taken from the
// host's own save question.
class ScriptedModel : public TarelBarcode::UI::Views::ShellModel {
public:
    QString WindowTitle() const override { return title; }
    bool IsDirty() const override { return dirty; }
    void SetDialogs(TarelBarcode::UI::Views::ShellDialogs* d) override { dialogs = d; }
    QCoro::Task<bool> ConfirmDiscardAsync() override
    {
        ++discardQuestions;
        if (!dirty) co_return true;
        const auto choice = co_await dialogs->AskSaveChangesAsync(QStringLiteral("Envio"));
        if (choice == TarelBarcode::UI::Views::SaveChoice::Cancel) co_return false;
        if (choice == TarelBarcode::UI::Views::SaveChoice::Save) ++saves;
        dirty = false;
        co_return true;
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

    QString title = QStringLiteral("TAREL Dorivur — Envio.tlab");
    bool dirty = false;
    TarelBarcode::UI::Views::ShellDialogs* dialogs = nullptr;
    int discardQuestions = 0, saves = 0, updateOffers = 0;
    QStringList opened, languages;
};
