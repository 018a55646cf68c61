#include "ui/viewmodels/common/DialogsSource.h"

#include "ui/viewmodels/common/IDialogs.h"

namespace TarelBarcode::UI::ViewModels {

namespace {

class QuietStorage final : public Services::IStorageProvider {
public:
    QCoro::Task<Services::StorageFile> OpenFileAsync(Services::PickerOptions) override
    {
        co_return Services::StorageFile();
    }
    QCoro::Task<Services::StorageFile> SaveFileAsync(Services::PickerOptions) override
    {
        co_return Services::StorageFile();
    }
    QCoro::Task<Services::StorageFile> FileFromPathAsync(QString) override { co_return Services::StorageFile(); }
};

// Every screen cancelled at once, every message unseen, every question answered no.
class Quiet final : public IDialogs {
public:
    Services::IStorageProvider& Storage() override { return storage_; }
    QCoro::Task<SaveChoice> AskSaveChangesAsync(QString) override { co_return SaveChoice::Cancel; }
    QCoro::Task<std::optional<LabelSetupResult>> LabelSetupAsync(LabelSetupRequest) override { co_return std::nullopt; }
    QCoro::Task<std::optional<LabelPropertiesResult>> LabelPropertiesAsync(Core::LabelDocument) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<Core::LabelDocument>> StandardGalleryAsync() override { co_return std::nullopt; }
    QCoro::Task<std::optional<Core::LabelDocument>> ImportAsync(ImportRequest) override { co_return std::nullopt; }
    QCoro::Task<> ManagePrintersAsync() override { co_return; }
    QCoro::Task<std::optional<VariableEditResult>> EditVariableAsync(VariableEditRequest) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<Core::RfidTag>> EditRfidAsync(RfidEditRequest) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> OpenDataFileAsync(Core::DataProviderKind) override { co_return std::nullopt; }
    QCoro::Task<std::optional<DataWizardResult>> DataWizardAsync(Core::LabelDocument, Core::DataProviderKind) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<> ViewDataAsync(Core::LabelDocument) override { co_return; }
    QCoro::Task<std::optional<Data::PasswordAnswer>> AskDataPasswordAsync(Core::DataSourceBinding) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<> ShowMessageAsync(QString, QString) override { co_return; }
    QCoro::Task<bool> ConfirmAsync(QString, QString, QString, QString) override { co_return false; }
    // Nobody to ask, and nobody to keep from leaving: the job stops as Cancel stops it.
    QCoro::Task<QuitChoice> AskQuitWhilePrintingAsync(QString) override { co_return QuitChoice::Stop; }

private:
    QuietStorage storage_;
};

}  // namespace

IDialogs& QuietDialogs()
{
    static Quiet quiet;
    return quiet;
}

IDialogs& DialogsSource::operator()() const
{
    IDialogs* host = host_ ? host_() : nullptr;
    return host ? *host : QuietDialogs();
}

}  // namespace TarelBarcode::UI::ViewModels
