#pragma once

#include "core/model/DataSourceBinding.h"
#include "data/OdbcClient.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

// The data wizard's first step: where the data is and how to sign in.
class DataConnectionStep : public ObservableObject {
    Q_OBJECT
public:
    // The machine's ODBC sources; the real list unless a test gives its own.
    using ListSources = std::function<std::vector<Data::OdbcDataSource>()>;

    DataConnectionStep(Core::DataProviderKind kind, const Core::DataConnection& connection, QString password,
                       ListSources listSources, QObject* parent = nullptr);

    Core::DataProviderKind Kind() const { return kind_; }
    bool IsFile() const;
    bool IsSheet() const;
    bool IsCsv() const { return kind_ == Core::DataProviderKind::Csv; }
    bool IsServer() const;
    bool IsSqlServer() const { return kind_ == Core::DataProviderKind::SqlServer; }
    bool IsDb2i() const { return kind_ == Core::DataProviderKind::Db2i; }
    bool IsOdbc() const { return kind_ == Core::DataProviderKind::Odbc; }
    bool CanQuery() const { return !IsSheet(); }

    const QString& FilePath() const { return filePath_; }
    void SetFilePath(const QString& v) { SetProperty(filePath_, v, &DataConnectionStep::FilePathChanged); }
    int DelimiterIndex() const { return delimiterIndex_; }
    void SetDelimiterIndex(int v) { SetProperty(delimiterIndex_, v, &DataConnectionStep::DelimiterIndexChanged); }
    bool HasHeader() const { return hasHeader_; }
    void SetHasHeader(bool v) { SetProperty(hasHeader_, v, &DataConnectionStep::HasHeaderChanged); }
    int EncodingIndex() const { return encodingIndex_; }
    void SetEncodingIndex(int v) { SetProperty(encodingIndex_, v, &DataConnectionStep::EncodingIndexChanged); }
    const QString& Server() const { return server_; }
    void SetServer(const QString& v) { SetProperty(server_, v, &DataConnectionStep::ServerChanged); }
    const std::optional<double>& Port() const { return port_; }
    void SetPort(std::optional<double> v) { SetProperty(port_, v, &DataConnectionStep::PortChanged); }
    const QString& Database() const { return database_; }
    void SetDatabase(const QString& v) { SetProperty(database_, v, &DataConnectionStep::DatabaseChanged); }
    const QString& User() const { return user_; }
    void SetUser(const QString& v) { SetProperty(user_, v, &DataConnectionStep::UserChanged); }
    const QString& Password() const { return password_; }
    void SetPassword(const QString& v) { SetProperty(password_, v, &DataConnectionStep::PasswordChanged); }
    bool RememberPassword() const { return rememberPassword_; }
    void SetRememberPassword(bool v)
    {
        SetProperty(rememberPassword_, v, &DataConnectionStep::RememberPasswordChanged);
    }
    bool IntegratedSecurity() const { return integratedSecurity_; }
    void SetIntegratedSecurity(bool v);
    bool TrustServerCertificate() const { return trustServerCertificate_; }
    void SetTrustServerCertificate(bool v)
    {
        SetProperty(trustServerCertificate_, v, &DataConnectionStep::TrustServerCertificateChanged);
    }
    bool Secure() const { return secure_; }
    void SetSecure(bool v);
    bool UseOdbcDriver() const { return useOdbcDriver_; }
    void SetUseOdbcDriver(bool v) { SetProperty(useOdbcDriver_, v, &DataConnectionStep::UseOdbcDriverChanged); }
    const QString& Dsn() const { return dsn_; }
    void SetDsn(const QString& v);
    const std::vector<Data::OdbcDataSource>& DsnSources() const { return dsnSources_; }
    void SetDsnSources(std::vector<Data::OdbcDataSource> v);
    QStringList DsnNames() const;
    QString DsnInfo() const;
    const QString& Options() const { return options_; }
    void SetOptions(const QString& v) { SetProperty(options_, v, &DataConnectionStep::OptionsChanged); }
    const QString& TableName() const { return tableName_; }
    void SetTableName(const QString& v) { SetProperty(tableName_, v, &DataConnectionStep::TableNameChanged); }
    QString TypedTable() const;

    bool ProviderAvailable() const;
    QString DatabaseLabel() const;
    QString ServerHint() const;
    bool UsesLogin() const;
    bool ShowTrustCertificate() const;
    bool PasswordIsEncrypted() const { return true; }
    static QStringList DelimiterOptions();
    static QStringList EncodingOptions();

    void RefreshDsn();
    Command* RefreshDsnCommand();

    Core::DataConnection Build() const;
    std::optional<QString> PasswordOrNull() const;

signals:
    void DatabaseChanged();
    void DelimiterIndexChanged();
    void DsnChanged();
    void DsnInfoChanged();
    void DsnNamesChanged();
    void DsnSourcesChanged();
    void EncodingIndexChanged();
    void FilePathChanged();
    void HasHeaderChanged();
    void IntegratedSecurityChanged();
    void OptionsChanged();
    void PasswordChanged();
    void PortChanged();
    void RememberPasswordChanged();
    void SecureChanged();
    void ServerChanged();
    void ShowTrustCertificateChanged();
    void TableNameChanged();
    void TrustServerCertificateChanged();
    void UseOdbcDriverChanged();
    void UserChanged();
    void UsesLoginChanged();

private:
    Core::DataProviderKind kind_;
    ListSources listSources_;
    QString filePath_, server_, database_, user_, password_, dsn_, options_, tableName_;
    int delimiterIndex_ = 0, encodingIndex_ = 0;
    std::optional<double> port_;
    bool hasHeader_ = true, rememberPassword_ = true, integratedSecurity_ = false, trustServerCertificate_ = true,
         secure_ = false, useOdbcDriver_ = false;
    std::vector<Data::OdbcDataSource> dsnSources_;
    Command* refreshDsn_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
