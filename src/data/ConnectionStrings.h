#pragma once

#include "core/model/DataSourceBinding.h"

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
    // Only the password may hold ";", "{" or "}": drivers that read no braces would split any
    // other value into pairs of its own, so such a value is a "DataBadOptions" failure, as is a
    // NUL in any value.
    static QString Build(const Pairs& pairs);
    static void Set(Pairs& pairs, const QString& key, const QString& value);

    // The keys a label's extra options may set for the provider: driver settings that neither
    // move the connection, name the identity, weaken transport security, run SQL, load code nor
    // write files.
    static bool IsAllowedOptionKey(Core::DataProviderKind kind, const QString& key);
    // Throws a DataSourceException("DataBadOptions") naming the first key outside the list, a key
    // of anything but letters, digits, blanks and "_", or a value holding ";", "{", "}" or a NUL.
    static void CheckOptions(Core::DataProviderKind kind, const Pairs& options);
};

}  // namespace TarelBarcode::Data
