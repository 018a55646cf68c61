// A label's connection options and typed fields, made into the connection string of each
// provider that builds one. The oracle reads that string twice, on its own: by the ODBC grammar
// (braced values, "}}" for a brace) and as a driver that knows no braces splits it (at every ";"
// and the first "="). Both readings must give the same pairs: the provider's own keys with the
// typed values, and only the options the label set; a string the grammar can't read is a
// finding too. The MySQL client's option list is split as Qt's driver splits it.

#include "FuzzSupport.h"

#include "data/DataSourceException.h"
#include "data/DbProvider.h"
#include "data/MySqlProvider.h"
#include "data/OdbcProvider.h"
#include "data/SqlServerProvider.h"
#include "data/ibmi/Db2iProvider.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <optional>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Data;
using namespace TarelBarcode::Fuzzing;

namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

// The ODBC grammar: keyword=value or keyword={value}, joined by ";". A keyword never holds
// []{}(),;?*=!@ and a braced value ends at a "}" that is not doubled.
std::optional<Pairs> ReadOdbc(const QString& text)
{
    Pairs pairs;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        QString key;
        while (i < n && text[i] != u'=') {
            if (QStringView(u"[]{}(),;?*!@").contains(text[i])) return std::nullopt;
            key += text[i++];
        }
        if (i >= n || key.isEmpty()) return std::nullopt;
        ++i;
        QString value;
        if (i < n && text[i] == u'{') {
            ++i;
            for (;;) {
                if (i >= n) return std::nullopt;
                if (text[i] == u'}') {
                    if (i + 1 < n && text[i + 1] == u'}') {
                        value += u'}';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            if (i < n && text[i] != u';') return std::nullopt;
        } else {
            while (i < n && text[i] != u';') value += text[i++];
        }
        if (i < n) ++i;
        pairs.emplace_back(key, value);
    }
    return pairs;
}

// A driver that reads no braces: every ";" ends a pair, the first "=" ends its key.
Pairs ReadPlain(const QString& text)
{
    Pairs pairs;
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(u'=');
        pairs.emplace_back(part.left(equals), equals < 0 ? QString() : part.mid(equals + 1));
    }
    return pairs;
}

QString Unbraced(const QString& value)
{
    if (value.size() >= 2 && value.front() == u'{' && value.back() == u'}')
        return value.mid(1, value.size() - 2).replace(QStringLiteral("}}"), QStringLiteral("}"));
    return value;
}

const QString* Find(const Pairs& pairs, const QString& key)
{
    for (const auto& [k, v] : pairs)
        if (k.compare(key, Qt::CaseInsensitive) == 0) return &v;
    return nullptr;
}

// Who wins when an option names one of the provider's own keys.
enum class Clash { Refused, OptionWins, OwnWins };

// The pairs the string must hold: the provider's own (typed values), then the options.
void Check(QString text, const Pairs& own, const Pairs& options, Clash clash, bool plainPassword)
{
    // The driver gets the string up to its first NUL.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0) text.truncate(nul);
    const std::optional<Pairs> read = ReadOdbc(text);
    if (!read) Finding("a connection string the ODBC grammar can't read:", text);
    Pairs expected = own;
    for (const auto& [k, v] : options) {
        const bool ownKey = Find(own, k) != nullptr;
        if (ownKey && clash == Clash::Refused) Finding("an option names the provider's own key:", k);
        if (ownKey && clash == Clash::OwnWins) continue;
        bool replaced = false;
        for (auto& [ek, ev] : expected)
            if (ek.compare(k, Qt::CaseInsensitive) == 0) {
                ev = v;
                replaced = true;
            }
        if (!replaced) expected.emplace_back(k, v);
    }
    if (read->size() != expected.size()) Finding("the string holds other pairs than those set:", text);
    for (const auto& [k, v] : expected) {
        const QString* got = Find(*read, k);
        if (!got || *got != v) Finding("a pair's value is not the one set:", k + u' ' + text);
    }
    if (!plainPassword) return;
    const Pairs plain = ReadPlain(text);
    if (plain.size() != read->size()) Finding("a reader without braces sees other pairs:", text);
    for (size_t i = 0; i < plain.size(); ++i)
        if (plain[i].first != (*read)[i].first || Unbraced(plain[i].second) != (*read)[i].second)
            Finding("a reader without braces reads another pair:", plain[i].first + u'=' + plain[i].second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const int provider = in.ConsumeIntegralInRange<int>(0, 3);
    const bool plainPassword = in.ConsumeBool();
    DataConnection c;
    c.Dsn = QString::fromStdString(in.ConsumeRandomLengthString(40));
    c.Server = QString::fromStdString(in.ConsumeRandomLengthString(40));
    c.Database = QString::fromStdString(in.ConsumeRandomLengthString(40));
    c.User = QString::fromStdString(in.ConsumeRandomLengthString(40));
    c.Secure = in.ConsumeBool();
    // The password is the user's own, never the label's: a driver that reads no braces is not
    // asked to read one that holds ";".
    const QString password =
        plainPassword ? QStringLiteral("clave") : QString::fromStdString(in.ConsumeRandomLengthString(40));
    c.Options = QString::fromStdString(in.ConsumeRemainingBytesAsString());

    Pairs options;
    try {
        options = DbProvider::ParseOptions(*c.Options);
    } catch (const BadOptions&) {}
    try {
        switch (provider) {
        case 0: {
            const QString text = OdbcProvider().ConnectionString(c, password);
            Pairs own{{QStringLiteral("DSN"), *c.Dsn}};
            if (!c.User->trimmed().isEmpty()) own.insert(own.end(), {{"UID", *c.User}, {"PWD", password}});
            Check(text, own, options, Clash::Refused, plainPassword);
            break;
        }
        case 1: {
            const QString text = SqlServerProvider().ConnectionString(c, password);
            Pairs own{{QStringLiteral("Driver"), SqlServerProvider::DriverName}, {"Server", c.Server->trimmed()}};
            if (!c.Database->trimmed().isEmpty()) own.emplace_back("Database", *c.Database);
            own.insert(own.end(),
                       {{"UID", *c.User},
                        {"PWD", password},
                        {"Encryption", "require"},
                        {"ca file", "system"},
                        {"check certificate hostname", "yes"},
                        {"APP", SqlServerProvider::ApplicationName},
                        {"ClientCharset", "UTF-8"},
                        {"Timeout", "15"}});
            Check(text, own, options, Clash::OwnWins, plainPassword);
            break;
        }
        case 2: {
            const QString text =
                Db2iProvider::OdbcConnectionString(QStringLiteral("IBM i Access ODBC Driver"), c, password);
            Pairs own{
                {"Driver", "IBM i Access ODBC Driver"}, {"SYSTEM", *c.Server}, {"UID", *c.User}, {"PWD", password}};
            if (!c.Database->trimmed().isEmpty()) own.emplace_back("DBQ", *c.Database);
            own.insert(own.end(), {{"NAM", "0"}, {"UNICODESQL", "1"}});
            if (c.Secure) own.emplace_back("SSL", "1");
            // Only the driver's settings the provider gives a default may be set again.
            for (const auto& [k, v] : options)
                if (Find(own, k) && k.compare(u"NAM", Qt::CaseInsensitive) != 0
                    && k.compare(u"UNICODESQL", Qt::CaseInsensitive) != 0)
                    Finding("an option names the provider's own key:", k);
            Check(text, own, options, Clash::OptionWins, plainPassword);
            break;
        }
        case 3: {
            // Qt's MySQL driver splits at ";" and "=" and takes the names it knows.
            static const QStringList known{"MYSQL_OPT_CONNECT_TIMEOUT",
                                           "MYSQL_OPT_READ_TIMEOUT",
                                           "MYSQL_OPT_WRITE_TIMEOUT",
                                           "CLIENT_COMPRESS",
                                           "SSL_CA",
                                           "SSL_CERT",
                                           "SSL_KEY"};
            const QString text = MySqlProvider::ClientOptions(c);
            for (const QString& part : text.split(u';')) {
                const QStringList nameValue = part.split(u'=');
                if (nameValue.size() > 2 || !known.contains(nameValue.front()))
                    Finding("a client option the provider did not mean:", part);
            }
            break;
        }
        default:
            break;
        }
    } catch (const DataSourceException&) {
    } catch (const BadOptions&) {}
    return 0;
}
