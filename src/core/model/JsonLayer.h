#pragma once

// The JSON layer of the label file and of the other per-user JSON files: members are
// listed once per record in a VisitFields function, which both the writer and the reader walk,
// so that member order, names and the rules for absent values can't drift apart.

#include "core/model/Cancellation.h"
#include "core/model/ClonePtr.h"
#include "core/model/EnumNames.h"

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace TarelBarcode::Core {

using Json = nlohmann::ordered_json;

// A member that does not fit the model; the caller turns it into its own failure kind.
class JsonContractError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses JSON text; syntax failures and nesting deeper than maxDepth throw std::exception kinds,
// a cancelled token OperationCanceledException.
Json ParseJson(const char* begin, const char* end, int maxDepth, const CancellationToken& token = {});
// Two spaces per level, LF line ends, pure ASCII.
std::string DumpJson(const Json& value);

std::string ToUtf8(const QString& text);
QString FromUtf8(const std::string& text);
// ISO 8601 with fractional seconds and the local UTC offset.
QString FormatDateTime(const QDateTime& value);
std::optional<QDateTime> ParseDateTime(const QString& text);

[[noreturn]] void ContractFailure(const std::string& path, const std::string& what);

// --- conversions of plain values ---
inline Json ToJson(int32_t v)
{
    return v;
}
inline Json ToJson(int64_t v)
{
    return v;
}
inline Json ToJson(bool v)
{
    return v;
}
inline Json ToJson(double v)
{
    return v;
}
inline Json ToJson(const QString& v)
{
    return ToUtf8(v);
}
inline Json ToJson(QChar v)
{
    return ToUtf8(QString(v));
}
inline Json ToJson(const QDateTime& v)
{
    return ToUtf8(FormatDateTime(v));
}
inline Json ToJson(const QByteArray& v)
{
    return v.toBase64().toStdString();
}
inline Json ToJson(const QStringList& v)
{
    Json a = Json::array();
    for (const auto& s : v) a.push_back(ToJson(s));
    return a;
}
inline Json ToJson(const QList<QStringList>& v)
{
    Json a = Json::array();
    for (const auto& row : v) a.push_back(ToJson(row));
    return a;
}

void FromJson(const Json& j, int32_t& v, const std::string& path);
void FromJson(const Json& j, int64_t& v, const std::string& path);
void FromJson(const Json& j, bool& v, const std::string& path);
void FromJson(const Json& j, double& v, const std::string& path);
void FromJson(const Json& j, QString& v, const std::string& path);
void FromJson(const Json& j, QChar& v, const std::string& path);
void FromJson(const Json& j, QDateTime& v, const std::string& path);
void FromJson(const Json& j, QByteArray& v, const std::string& path);
void FromJson(const Json& j, QStringList& v, const std::string& path);
void FromJson(const Json& j, QList<QStringList>& v, const std::string& path);

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e)
{
    EnumNamesOf(e);
};

// Enumerations are written by member name and read by name or by number.
template <NamedEnum E>
Json ToJson(E v)
{
    return ToUtf8(EnumName(v));
}

template <NamedEnum E>
void FromJson(const Json& j, E& v, const std::string& path)
{
    if (j.is_string()) {
        if (auto e = ParseEnumName<E>(FromUtf8(j.get_ref<const std::string&>()))) {
            v = *e;
            return;
        }
        ContractFailure(path, "the value '" + j.get_ref<const std::string&>() + "' names no member");
    }
    if (j.is_number_integer()) {
        const auto n = j.is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(j.get<uint64_t>(), INT64_MAX))
                                              : j.get<int64_t>();
        if (auto e = EnumFromValue<E>(n)) {
            v = *e;
            return;
        }
        ContractFailure(path, "the number " + std::to_string(n) + " names no member");
    }
    ContractFailure(path, "expected a member name or number");
}

class JsonWriter;
class JsonReader;

template <class T>
concept JsonRecord = requires(JsonWriter& w, JsonReader& r, T& t)
{
    VisitFields(w, t);
    VisitFields(r, t);
};

template <JsonRecord T>
Json ToJson(const T& record);
template <JsonRecord T>
void FromJson(const Json& j, T& record, const std::string& path);
template <class T>
Json ToJson(const std::optional<T>& v);
template <class T>
void FromJson(const Json& j, std::optional<T>& v, const std::string& path);
template <class T>
Json ToJson(const std::vector<T>& v);
template <class T>
void FromJson(const Json& j, std::vector<T>& v, const std::string& path);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsOptional<ClonePtr<T>> : std::true_type {};

// Writes members in the order they are visited; none is left out.
class JsonWriter {
public:
    template <class T>
    void operator()(const char* name, const T& value)
    {
        if constexpr (IsOptional<T>::value) {
            if (!value) return;
        }
        out[name] = ToJson(value);
    }
    // An optional member whose constructor default is not none: none is written as null,
    // because an absent member would read back as that default.
    template <class T>
    void Nullable(const char* name, const T& value)
    {
        if (!value) {
            out[name] = nullptr;
            return;
        }
        out[name] = ToJson(value);
    }
    // A number the model takes only from low to high; written as it is.
    void Within(const char* name, const double& value, double, double) { (*this)(name, value); }
    // Information for readers of the file; never read back.
    template <class T>
    void WriteOnly(const char* name, const T& value)
    {
        out[name] = ToJson(value);
    }
    void Type(const char* discriminator) { out["$type"] = discriminator; }

    Json out = Json::object();
};

// Reads the members that are there; an absent member keeps the constructor's value.
class JsonReader {
public:
    JsonReader(const Json& in, const std::string& path) : in_(in), path_(path) {}

    template <class T>
    void operator()(const char* name, T& value)
    {
        const auto it = in_.find(name);
        if (it == in_.end()) return;
        FromJson(*it, value, MemberPath(name));
    }
    template <class T>
    void Nullable(const char* name, T& value)
    {
        (*this)(name, value);
    }
    void Within(const char* name, double& value, double low, double high)
    {
        const auto it = in_.find(name);
        if (it == in_.end()) return;
        const std::string& path = MemberPath(name);
        FromJson(*it, value, path);
        if (value < low || value > high) ContractFailure(path, "the number is out of range");
    }
    template <class T>
    void WriteOnly(const char*, const T&)
    {}
    void Type(const char*) {}

    const Json& In() const { return in_; }
    const std::string& Path() const { return path_; }

private:
    // The members' paths share one buffer instead of each making a text of its own: a path is
    // only needed while its member is read, and a nested record has a reader of its own.
    const std::string& MemberPath(const char* name)
    {
        member_.assign(path_).append(1, '.').append(name);
        return member_;
    }

    const Json& in_;
    const std::string& path_;
    std::string member_;
};

template <JsonRecord T>
Json ToJson(const T& record)
{
    JsonWriter w;
    VisitFields(w, const_cast<T&>(record));
    // A member is not moved from on return by itself: a copy here would copy every record's
    // tree once more for each record it is nested in.
    return std::move(w.out);
}

template <JsonRecord T>
void FromJson(const Json& j, T& record, const std::string& path)
{
    if (!j.is_object()) ContractFailure(path, "expected an object");
    // A nested record starts from its own constructor's values, not from its owner's.
    T fresh{};
    JsonReader r(j, path);
    VisitFields(r, fresh);
    record = std::move(fresh);
}

template <class T>
Json ToJson(const std::optional<T>& v)
{
    return ToJson(*v);
}

// JSON null sets the value to none.
template <class T>
void FromJson(const Json& j, std::optional<T>& v, const std::string& path)
{
    if (j.is_null()) {
        v.reset();
        return;
    }
    T value{};
    FromJson(j, value, path);
    v = std::move(value);
}

template <class T>
Json ToJson(const std::vector<T>& v)
{
    Json a = Json::array();
    for (const auto& item : v) a.push_back(ToJson(item));
    return a;
}

template <class T>
void FromJson(const Json& j, std::vector<T>& v, const std::string& path)
{
    if (!j.is_array()) ContractFailure(path, "expected an array");
    std::vector<T> items;
    items.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        T item{};
        FromJson(j[i], item, path + "[" + std::to_string(i) + "]");
        items.push_back(std::move(item));
    }
    v = std::move(items);
}

}  // namespace TarelBarcode::Core
