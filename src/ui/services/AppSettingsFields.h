#pragma once

// The members of "settings.json", listed once for the writer and the reader.

#include "core/model/JsonLayer.h"
#include "printing/PrinterProfileFields.h"
#include "ui/services/AppSettings.h"

#include <type_traits>

namespace TarelBarcode::UI::Services {

// The settings' connection object writes every member, null ones as null, unlike the label file.
struct StoredConnection {
    Core::DataConnection Connection;
};

template <class V>
void VisitFields(V& v, StoredConnection& s)
{
    auto& c = s.Connection;
    v.Nullable("filePath", c.FilePath);
    v.Nullable("delimiter", c.Delimiter);
    v("hasHeader", c.HasHeader);
    v.Nullable("encoding", c.Encoding);
    v.Nullable("server", c.Server);
    v.Nullable("port", c.Port);
    v.Nullable("database", c.Database);
    v.Nullable("user", c.User);
    v("integratedSecurity", c.IntegratedSecurity);
    v("trustServerCertificate", c.TrustServerCertificate);
    v("secure", c.Secure);
    v("useOdbcDriver", c.UseOdbcDriver);
    v.Nullable("dsn", c.Dsn);
    v.Nullable("options", c.Options);
}

template <class V>
constexpr bool IsSettingsReader = std::is_same_v<V, Core::JsonReader>;

// A collection that a file holds as null reads as empty: its users expect it to exist.
template <class V, class T>
void CollectionField(V& v, const char* name, T& value)
{
    if constexpr (IsSettingsReader<V>) {
        const auto it = v.In().find(name);
        if (it != v.In().end() && it->is_null()) {
            value = T{};
            return;
        }
    }
    v(name, value);
}

template <class V>
void StoredFormatsField(V& v, const char* name, QMap<QString, QString>& map)
{
    if constexpr (IsSettingsReader<V>) {
        const auto it = v.In().find(name);
        if (it == v.In().end()) return;
        const std::string path = v.Path() + "." + name;
        QMap<QString, QString> read;
        if (!it->is_null()) {
            if (!it->is_object()) Core::ContractFailure(path, "expected an object");
            for (const auto& [key, value] : it->items()) {
                QString text;
                Core::FromJson(value, text, path + "." + key);
                read.insert(Core::FromUtf8(key), text);
            }
        }
        map = std::move(read);
    } else {
        Core::Json out = Core::Json::object();
        for (auto it = map.cbegin(); it != map.cend(); ++it) out[Core::ToUtf8(it.key())] = Core::ToJson(it.value());
        v.out[name] = std::move(out);
    }
}

template <class V>
void GlobalStoreField(V& v, const char* name, std::optional<Core::DataConnection>& connection)
{
    std::optional<StoredConnection> stored;
    if (connection) stored = StoredConnection{*connection};
    v.Nullable(name, stored);
    if constexpr (IsSettingsReader<V>) {
        if (stored)
            connection = stored->Connection;
        else if (v.In().contains(name))
            connection.reset();
    }
}

template <class V>
void VisitFields(V& v, AppSettings& s)
{
    v("language", s.Language);
    v("skin", s.Skin);
    v("showSplash", s.ShowSplash);
    CollectionField(v, "printers", s.Printers);
    v.Nullable("lastPrinter", s.LastPrinter);
    StoredFormatsField(v, "storedFormats", s.StoredFormats);
    CollectionField(v, "recentFiles", s.RecentFiles);
    v("viewShowNames", s.ViewShowNames);
    v("viewShowPrinterElements", s.ViewShowPrinterElements);
    v("viewShowDataSources", s.ViewShowDataSources);
    v("viewSnap", s.ViewSnap);
    v("viewRotation", s.ViewRotation);
    v("unit", s.Unit);
    GlobalStoreField(v, "globalStore", s.GlobalStore);
}

}  // namespace TarelBarcode::UI::Services
