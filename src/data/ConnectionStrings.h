#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace TarelBarcode::Data {

// ODBC-style connection strings: key=value pairs joined by semicolons.
class ConnectionStrings {
public:
    using Pairs = std::vector<std::pair<QString, QString>>;

    // A value wrapped in braces (a closing brace doubled) when it holds anything that could end
    // it or start another pair.
    static QString QuoteValue(const QString& value);
    // The pairs in order; a later key replaces an earlier one of the same name (case ignored).
    static QString Build(const Pairs& pairs);
    static void Set(Pairs& pairs, const QString& key, const QString& value);

    // Keys that name the endpoint, the identity, the driver or transport security: in a label's
    // extra options they could redirect the connection (or load a library through Driver=), so
    // they only come from the typed fields.
    static bool IsRefusedOptionKey(const QString& key);
    // Throws a DataSourceException("DataBadOptions") naming the first refused key.
    static void RefuseEndpointKeys(const Pairs& options);
};

}  // namespace TarelBarcode::Data
