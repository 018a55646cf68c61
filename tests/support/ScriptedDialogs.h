#pragma once

#include "ui/services/StorageFile.h"
#include "ui/viewmodels/common/IDialogs.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QStringList>

#include <qcoro/qcorofuture.h>

#include <any>
#include <deque>
#include <memory>

namespace TarelBarcode::Testing {

// A dialog service that answers from a script, in order, and records every call. A call whose
// kind is not the next one scripted fails the test and gets an empty answer. An answer may be
// held back until its gate is opened, so a test can look at a command while it waits.
class ScriptedDialogs final : public UI::ViewModels::IDialogs, public UI::Services::IStorageProvider {
public:
    struct Answer {
        QString Kind;
        std::any Value;
        std::shared_ptr<QPromise<void>> Gate = nullptr;
    };
    struct Call {
        QString Kind;
        QStringList Arguments;
        UI::Services::PickerOptions Picker;  // file dialogs only
    };

    // Kinds: "AskSaveChanges" (SaveChoice), "AskQuitWhilePrinting" (QuitChoice), "LabelSetup"
    // (optional<LabelSetupResult>), "LabelProperties" (optional<LabelPropertiesResult>), "StandardGallery" and
    // "ImportZpl" (optional<LabelDocument>), "ManagePrinters", "OpenDataFile" (optional<QString>), "DataWizard"
    // (optional<DataWizardResult>), "ViewData", "DataPassword" (optional<PasswordAnswer>), "EditVariable"
    // (optional<VariableEditResult>), "EditRfid" (optional<RfidTag>), "ShowMessage", "Confirm" (bool), "OpenFile" and
    // "SaveFile" (StorageFile).
    ScriptedDialogs& Then(QString kind, std::any value = {}, std::shared_ptr<QPromise<void>> gate = nullptr)
    {
        script.push_back({std::move(kind), std::move(value), std::move(gate)});
        return *this;
    }
    static std::shared_ptr<QPromise<void>> NewGate()
    {
        auto gate = std::make_shared<QPromise<void>>();
        gate->start();
        return gate;
    }

    bool Done() const { return script.empty(); }
    QStringList Kinds() const
    {
        QStringList kinds;
        for (const Call& c : calls) kinds << c.Kind;
        return kinds;
    }

    std::deque<Answer> script;
    std::vector<Call> calls;
    Core::ClonePtr<Core::Variable> lastVariable;  // what the variable editor was opened with
    std::optional<UI::ViewModels::ImportRequest> lastImport;  // what the import dialog was opened with

    UI::Services::IStorageProvider& Storage() override { return *this; }

    // The coroutines below build their argument lists with Args: GCC 12 can't keep a braced list
    // in a coroutine's frame.
    QCoro::Task<UI::ViewModels::SaveChoice> AskSaveChangesAsync(QString name) override
    {
        co_return co_await Next<UI::ViewModels::SaveChoice>("AskSaveChanges", Args(name),
                                                            UI::ViewModels::SaveChoice::Cancel);
    }
    QCoro::Task<UI::ViewModels::QuitChoice> AskQuitWhilePrintingAsync(QString printer) override
    {
        co_return co_await Next<UI::ViewModels::QuitChoice>("AskQuitWhilePrinting", Args(printer),
                                                            UI::ViewModels::QuitChoice::Stay);
    }
    QCoro::Task<std::optional<UI::ViewModels::LabelSetupResult>>
    LabelSetupAsync(UI::ViewModels::LabelSetupRequest request) override
    {
        co_return co_await Next<std::optional<UI::ViewModels::LabelSetupResult>>(
            "LabelSetup", Args(Core::EnumName(request.Unit)), std::nullopt);
    }
    QCoro::Task<std::optional<UI::ViewModels::LabelPropertiesResult>> LabelPropertiesAsync(Core::LabelDocument) override
    {
        co_return co_await Next<std::optional<UI::ViewModels::LabelPropertiesResult>>("LabelProperties", Args(),
                                                                                      std::nullopt);
    }
    QCoro::Task<std::optional<Core::LabelDocument>> StandardGalleryAsync() override
    {
        co_return co_await Next<std::optional<Core::LabelDocument>>("StandardGallery", Args(), std::nullopt);
    }
    QCoro::Task<std::optional<Core::LabelDocument>> ImportAsync(UI::ViewModels::ImportRequest request) override
    {
        lastImport = request;
        const QString content = request.Content ? QString::fromUtf8(*request.Content) : QStringLiteral("<none>");
        co_return co_await Next<std::optional<Core::LabelDocument>>(
            "ImportZpl", Args(request.Name, content, QString::number(request.Dpi)), std::nullopt);
    }
    QCoro::Task<std::optional<UI::ViewModels::VariableEditResult>>
    EditVariableAsync(UI::ViewModels::VariableEditRequest request) override
    {
        lastVariable = request.Variable;
        co_return co_await Next<std::optional<UI::ViewModels::VariableEditResult>>(
            "EditVariable", Args(request.Variable->Name, request.IsNew ? QStringLiteral("new") : QStringLiteral("old")),
            std::nullopt);
    }
    QCoro::Task<std::optional<Core::RfidTag>> EditRfidAsync(UI::ViewModels::RfidEditRequest request) override
    {
        co_return co_await Next<std::optional<Core::RfidTag>>("EditRfid", Args(request.PrinterName.value_or("-")),
                                                              std::nullopt);
    }
    QCoro::Task<> ManagePrintersAsync() override { co_await Next<bool>("ManagePrinters", Args(), false); }
    QCoro::Task<std::optional<QString>> OpenDataFileAsync(Core::DataProviderKind provider) override
    {
        co_return co_await Next<std::optional<QString>>("OpenDataFile", Args(Core::EnumName(provider)), std::nullopt);
    }
    QCoro::Task<std::optional<UI::ViewModels::DataWizardResult>> DataWizardAsync(Core::LabelDocument,
                                                                                 Core::DataProviderKind kind) override
    {
        co_return co_await Next<std::optional<UI::ViewModels::DataWizardResult>>(
            "DataWizard", Args(Core::EnumName(kind)), std::nullopt);
    }
    QCoro::Task<> ViewDataAsync(Core::LabelDocument) override { co_await Next<bool>("ViewData", Args(), false); }
    QCoro::Task<std::optional<Data::PasswordAnswer>> AskDataPasswordAsync(Core::DataSourceBinding binding) override
    {
        co_return co_await Next<std::optional<Data::PasswordAnswer>>("DataPassword", Args(binding.DisplayName()),
                                                                     std::nullopt);
    }
    QCoro::Task<> ShowMessageAsync(QString title, QString text) override
    {
        co_await Next<bool>("ShowMessage", Args(title, text), false);
    }
    QCoro::Task<bool> ConfirmAsync(QString title, QString text, QString yes, QString no) override
    {
        co_return co_await Next<bool>("Confirm", Args(title, text, yes, no), false);
    }

    QCoro::Task<UI::Services::StorageFile> OpenFileAsync(UI::Services::PickerOptions options) override
    {
        co_return co_await Next<UI::Services::StorageFile>("OpenFile", Args(options.Title), nullptr, options);
    }
    QCoro::Task<UI::Services::StorageFile> SaveFileAsync(UI::Services::PickerOptions options) override
    {
        co_return co_await Next<UI::Services::StorageFile>("SaveFile", Args(options.Title, options.SuggestedName),
                                                           nullptr, options);
    }
    QCoro::Task<UI::Services::StorageFile> FileFromPathAsync(QString path) override
    {
        co_return QFileInfo(path).isFile() ? UI::Services::LocalStorageFile::Of(path) : nullptr;
    }

private:
    template <class... A>
    static QStringList Args(const A&... a)
    {
        QStringList list;
        (list.append(a), ...);
        return list;
    }

    template <class T>
    // The kind is a literal: GCC 12 can't convert a string literal for a coroutine's parameter.
    QCoro::Task<T> Next(const char* kindName, QStringList arguments, T fallback,
                        UI::Services::PickerOptions picker = {})
    {
        const QString kind = QString::fromLatin1(kindName);
        calls.push_back({kind, arguments, picker});
        if (script.empty() || script.front().Kind != kind) {
            ADD_FAILURE() << "unexpected dialog " << kind.toStdString()
                          << (script.empty() ? std::string(" (script is done)")
                                             : " (expected " + script.front().Kind.toStdString() + ")");
            co_return fallback;
        }
        Answer answer = std::move(script.front());
        script.pop_front();
        if (answer.Gate) {
            QFuture<void> opened = answer.Gate->future();
            co_await opened;
        }
        if (!answer.Value.has_value()) co_return fallback;
        co_return std::any_cast<T>(answer.Value);
    }
};

}  // namespace TarelBarcode::Testing
