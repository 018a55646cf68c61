#pragma once

#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/mainview/PartLinks.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace TarelBarcode::Core {
enum class DataProviderKind : int32_t;
}

namespace TarelBarcode::Data {
class DataAccess;
}

namespace TarelBarcode::UI::Services {
class ISecretStore;
}

namespace TarelBarcode::UI::ViewModels {

class AsyncCommand;
class Command;
class DocumentController;

// The open label's data source: the ribbon's data commands, the status bar's text and the data
// access service the print page, the wizard and the viewer share. The label must outlive it.
class DataSourceViewModel : public ObservableObject, public IDataWizard {
    Q_OBJECT

public:
    // The data sources' passwords are kept in the secrets file at the path; none: the store's default file.
    DataSourceViewModel(DocumentController& label, DialogsSource dialogs, std::optional<QString> secretsPath,
                        QObject* parent = nullptr);
    ~DataSourceViewModel() override;

    bool HasDataSource() const;
    bool HasDataCopy() const;
    QString DataSourceText() const;
    QString DataCopyTip() const;
    // The data service's Access provider works on this machine.
    bool AccessAvailable() const;
    void NotifyData();
    QCoro::Task<> EditDataSourceAsync();
    QCoro::Task<> RunDataWizardAsync(Core::DataProviderKind kind) override;
    QCoro::Task<> ViewDataAsync();
    // Unbinds the label: sources showing its database fields become their sample values; one step.
    void RemoveDataSource();
    // Reads the source again into the label's offline copy; one undo step.
    QCoro::Task<> RefreshDataCopyAsync();
    // The data access service shared by the print page, the wizard and the viewer; made on first use.
    Data::DataAccess& Data();

    AsyncCommand* NewDataSourceCommand();  // parameter: a DataProviderKind
    AsyncCommand* EditDataSourceCommand();
    AsyncCommand* ViewDataCommand();
    Command* RemoveDataSourceCommand();
    AsyncCommand* RefreshDataCopyCommand();

private:
    DocumentController& label_;
    DialogsSource dialogs_;
    std::optional<QString> secretsPath_;
    std::unique_ptr<Services::ISecretStore> dataSecrets_;
    std::unique_ptr<Data::DataAccess> data_;

    AsyncCommand* newDataSourceCommand_ = nullptr;
    AsyncCommand* editDataSourceCommand_ = nullptr;
    AsyncCommand* viewDataCommand_ = nullptr;
    Command* removeDataSourceCommand_ = nullptr;
    AsyncCommand* refreshDataCopyCommand_ = nullptr;
signals:
    void DataCopyTipChanged();
    void DataSourceTextChanged();
    void HasDataSourceChanged();
};

}  // namespace TarelBarcode::UI::ViewModels
