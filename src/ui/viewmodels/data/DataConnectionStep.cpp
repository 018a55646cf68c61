#include "ui/viewmodels/data/DataConnectionStep.h"

#include "data/ProviderList.h"
#include "ui/localization/Texts.h"

#include <algorithm>
#include <cmath>

namespace TarelBarcode::UI::ViewModels {

using namespace Core;
using Localization::Texts;

namespace {

QString T(const char* key)
{
    return Texts::Current()[QString::fromLatin1(key)];
}

}  // namespace

DataConnectionStep::DataConnectionStep(DataProviderKind kind, const DataConnection& connection, QString password,
                                       ListSources listSources, QObject* parent)
    : ObservableObject(parent),
      kind_(kind),
      listSources_(std::move(listSources))
{
    if (!listSources_) listSources_ = [] { return Data::OdbcClient::ListDataSources(); };
    filePath_ = connection.FilePath.value_or(QString());
    const QString delimiter = connection.Delimiter.value_or(QString());
    delimiterIndex_ = delimiter == QStringLiteral(";")                            ? 1
        : delimiter == QStringLiteral(",")                                        ? 2
        : delimiter == QStringLiteral("\\t") || delimiter == QStringLiteral("\t") ? 3
        : delimiter == QStringLiteral("|")                                        ? 4
                                                                                  : 0;
    hasHeader_ = connection.HasHeader;
    const QString encoding = connection.Encoding.value_or(QString());
    encodingIndex_ = encoding == QStringLiteral("utf-8") ? 1
        : encoding == QStringLiteral("windows-1252")     ? 2
        : encoding == QStringLiteral("utf-16")           ? 3
                                                         : 0;
    server_ = connection.Server.value_or(QString());
    if (connection.Port) port_ = *connection.Port;
    database_ = connection.Database.value_or(QString());
    user_ = connection.User.value_or(QString());
    integratedSecurity_ = connection.IntegratedSecurity;
    trustServerCertificate_ = connection.TrustServerCertificate;
    secure_ = connection.Secure;
    useOdbcDriver_ = connection.UseOdbcDriver;
    dsn_ = connection.Dsn.value_or(QString());
    if (IsOdbc()) RefreshDsn();
    options_ = connection.Options.value_or(QString());
    password_ = std::move(password);
}

bool DataConnectionStep::IsFile() const
{
    return kind_ == DataProviderKind::Csv || kind_ == DataProviderKind::Excel || kind_ == DataProviderKind::Sqlite
        || kind_ == DataProviderKind::Access;
}
bool DataConnectionStep::IsSheet() const
{
    return kind_ == DataProviderKind::Csv || kind_ == DataProviderKind::Excel;
}
bool DataConnectionStep::IsServer() const
{
    return kind_ == DataProviderKind::SqlServer || kind_ == DataProviderKind::MySql || kind_ == DataProviderKind::Db2i;
}

void DataConnectionStep::SetIntegratedSecurity(bool v)
{
    if (SetProperty(integratedSecurity_, v, &DataConnectionStep::IntegratedSecurityChanged))
        Notify(&DataConnectionStep::UsesLoginChanged);
}
void DataConnectionStep::SetSecure(bool v)
{
    if (SetProperty(secure_, v, &DataConnectionStep::SecureChanged))
        Notify(&DataConnectionStep::ShowTrustCertificateChanged);
}
void DataConnectionStep::SetDsn(const QString& v)
{
    if (SetProperty(dsn_, v, &DataConnectionStep::DsnChanged)) Notify(&DataConnectionStep::DsnInfoChanged);
}
void DataConnectionStep::SetDsnSources(std::vector<Data::OdbcDataSource> v)
{
    dsnSources_ = std::move(v);
    Notify(&DataConnectionStep::DsnSourcesChanged);
    Notify(&DataConnectionStep::DsnNamesChanged);
    Notify(&DataConnectionStep::DsnInfoChanged);
}

QStringList DataConnectionStep::DsnNames() const
{
    QStringList names;
    for (const auto& source : dsnSources_) names << source.Name;
    return names;
}

QString DataConnectionStep::DsnInfo() const
{
    const QString wanted = dsn_.trimmed();
    for (const auto& source : dsnSources_) {
        if (source.Name.compare(wanted, Qt::CaseInsensitive) == 0)
            return Texts::Current().Format(source.IsSystem ? QStringLiteral("DataDsnDriverSystem")
                                                           : QStringLiteral("DataDsnDriverUser"),
                                           source.Driver);
    }
    if (!dsnSources_.empty())
        return Texts::Current().Format(QStringLiteral("DataDsnCount"), static_cast<int>(dsnSources_.size()));
    return T("DataDsnNone");
}

QString DataConnectionStep::TypedTable() const
{
    const QString name = tableName_.trimmed();
    if (IsDb2i() && !name.contains(QLatin1Char('"'))) return name.toUpper();
    return name;
}

bool DataConnectionStep::ProviderAvailable() const
{
    for (const Data::IDataProvider* provider : Data::Providers())
        if (provider->Kind() == kind_) return provider->IsAvailable();
    return false;
}

QString DataConnectionStep::DatabaseLabel() const
{
    return IsDb2i() ? T("DataLibrary") : T("DataDatabase");
}
QString DataConnectionStep::ServerHint() const
{
    return Texts::Current()[QStringLiteral("DataServerHint") + EnumName(kind_)];
}
bool DataConnectionStep::UsesLogin() const
{
    return !IsSqlServer() || !integratedSecurity_;
}
bool DataConnectionStep::ShowTrustCertificate() const
{
    return IsSqlServer() || (IsDb2i() && secure_);
}

QStringList DataConnectionStep::DelimiterOptions()
{
    return {T("DataDetect"), T("DataSepSemicolon"), T("DataSepComma"), T("DataSepTab"), T("DataSepPipe")};
}
QStringList DataConnectionStep::EncodingOptions()
{
    return {T("DataDetect"), QStringLiteral("UTF-8"), QStringLiteral("Windows-1252 (ANSI)"), QStringLiteral("UTF-16")};
}

void DataConnectionStep::RefreshDsn()
{
    SetDsnSources(listSources_());
    if (dsn_.trimmed().isEmpty() && dsnSources_.size() == 1) SetDsn(dsnSources_.front().Name);
}

Command* DataConnectionStep::RefreshDsnCommand()
{
    return LazyCommand(refreshDsn_, this, [this] { RefreshDsn(); });
}

DataConnection DataConnectionStep::Build() const
{
    DataConnection c;
    if (IsFile()) c.FilePath = filePath_.trimmed();
    if (IsCsv()) {
        static const char* const delimiters[] = {nullptr, ";", ",", "\\t", "|"};
        if (delimiterIndex_ >= 1 && delimiterIndex_ <= 4)
            c.Delimiter = QString::fromLatin1(delimiters[delimiterIndex_]);
        if (encodingIndex_ == 1) c.Encoding = QStringLiteral("utf-8");
        if (encodingIndex_ == 2) c.Encoding = QStringLiteral("windows-1252");
        if (encodingIndex_ == 3) c.Encoding = QStringLiteral("utf-16");
    }
    c.HasHeader = hasHeader_;
    if (IsServer()) {
        c.Server = server_.trimmed();
        if (port_ && *port_ > 0) c.Port = static_cast<int32_t>(std::min(std::trunc(*port_), 2147483647.0));
        if (!database_.trimmed().isEmpty()) c.Database = database_.trimmed();
    }
    if (!IsFile() && !user_.trimmed().isEmpty() && UsesLogin()) c.User = user_.trimmed();
    c.IntegratedSecurity = IsSqlServer() && integratedSecurity_;
    c.TrustServerCertificate = trustServerCertificate_;
    c.Secure = IsDb2i() && secure_;
    c.UseOdbcDriver = IsDb2i() && useOdbcDriver_;
    if (IsOdbc()) c.Dsn = dsn_.trimmed();
    if (!IsFile() && !options_.trimmed().isEmpty()) c.Options = options_.trimmed();
    return c;
}

std::optional<QString> DataConnectionStep::PasswordOrNull() const
{
    if (!password_.isEmpty() && !IsFile() && UsesLogin()) return password_;
    return std::nullopt;
}

}  // namespace TarelBarcode::UI::ViewModels
