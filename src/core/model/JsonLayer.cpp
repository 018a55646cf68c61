#include "core/model/JsonLayer.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>
#include <unordered_map>

namespace TarelBarcode::Core {

namespace {

class DepthExceeded : public std::runtime_error {
public:
    explicit DepthExceeded(int maxDepth)
        : std::runtime_error("The JSON value is nested deeper than " + std::to_string(maxDepth) + " levels.")
    {}
};

// Builds the tree as the parser reads it and refuses nesting past the limit as it opens. A parse
// callback would do the same at a cost that grows with every earlier sibling, and an object's
// member search with every earlier member: both made a long array or a wide object quadratic.
class TreeBuilder {
public:
    TreeBuilder(Json& root, int maxDepth, const CancellationToken& token)
        : root_(root),
          maxDepth_(maxDepth),
          token_(token)
    {}

    bool null() { return Put(Json(nullptr)); }
    bool boolean(bool value) { return Put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return Put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Put(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return Put(Json(value)); }
    bool string(Json::string_t& value) { return Put(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return Put(Json(std::move(value))); }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool key(Json::string_t& name)
    {
        open_.back().Key = std::move(name);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_array() { return Close(); }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error)
    {
        throw error;
    }

private:
    // Past this many members an object finds a repeated name through an index.
    static constexpr size_t Indexed = 16;
    struct Level {
        Json* Value;
        Json::string_t Key;
        std::unordered_map<std::string, size_t> Index;
    };

    bool Open(Json container)
    {
        if (int(open_.size()) >= maxDepth_) throw DepthExceeded(maxDepth_);
        token_.ThrowIfCancellationRequested();
        Json* placed = Place(std::move(container));
        open_.push_back(Level{placed, {}, {}});
        return true;
    }
    bool Close()
    {
        open_.pop_back();
        return true;
    }
    bool Put(Json value)
    {
        Place(std::move(value));
        return true;
    }
    // A repeated name keeps its first place and takes the last value, as the library's own parse does.
    Json* Place(Json value)
    {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Level& level = open_.back();
        if (level.Value->is_array()) {
            auto& items = level.Value->get_ref<Json::array_t&>();
            items.push_back(std::move(value));
            return &items.back();
        }
        auto& members = level.Value->get_ref<Json::object_t&>();
        if (members.size() < Indexed) {
            for (auto& member : members)
                if (member.first == level.Key) return &(member.second = std::move(value));
        } else {
            if (level.Index.empty())
                for (size_t i = 0; i < members.size(); ++i) level.Index.emplace((members.begin() + i)->first, i);
            const auto [at, added] = level.Index.emplace(level.Key, members.size());
            if (!added) return &((members.begin() + at->second)->second = std::move(value));
        }
        members.emplace_back(std::move(level.Key), std::move(value));
        return &members.back().second;
    }

    Json& root_;
    const int maxDepth_;
    const CancellationToken& token_;
    std::vector<Level> open_;
};

}  // namespace

Json ParseJson(const char* begin, const char* end, int maxDepth, const CancellationToken& token)
{
    Json root;
    TreeBuilder builder(root, maxDepth, token);
    Json::sax_parse(begin, end, &builder, Json::input_format_t::json, true, false);
    return root;
}

std::string DumpJson(const Json& value)
{
    return value.dump(2, ' ', true, Json::error_handler_t::replace);
}

std::string ToUtf8(const QString& text)
{
    return text.toStdString();
}

QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

void ContractFailure(const std::string& path, const std::string& what)
{
    throw JsonContractError("The JSON value at '" + path + "' could not be read: " + what + ".");
}

QString FormatDateTime(const QDateTime& value)
{
    if (value.date() == QDate(1, 1, 1) && value.time() == QTime(0, 0)) return QStringLiteral("0001-01-01T00:00:00");
    const QDateTime local = value.toLocalTime();
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("0000")
        + (offset < 0 ? u'-' : u'+')
        + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

std::optional<QDateTime> ParseDateTime(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:\.([0-9]{1,7}))?)?(Z|[+-][0-9]{2}:[0-9]{2})?$)"));
    const auto m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    QString fraction = m.captured(7);
    const int ms = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("00")).left(3).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    const QString zone = m.captured(8);
    if (zone.isEmpty()) return QDateTime(date, time);
    int offset = 0;
    if (zone != u"Z") {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 14 || minutes > 59) return std::nullopt;
        offset = (hours * 60 + minutes) * 60 * (zone.front() == u'-' ? -1 : 1);
    }
    const QDateTime local = QDateTime(date, time, Qt::OffsetFromUTC, offset).toLocalTime();
    // Kept in local time, it is written back with a four-digit year: refuse what could not be.
    const int year = local.date().year();
    if (!local.isValid() || year < 1 || year > 9999) return std::nullopt;
    return local;
}

void FromJson(const Json& j, int64_t& v, const std::string& path)
{
    if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            ContractFailure(path, "the number is out of range");
        v = static_cast<int64_t>(j.get<uint64_t>());
        return;
    }
    if (!j.is_number_integer()) ContractFailure(path, "expected an integer");
    v = j.get<int64_t>();
}

void FromJson(const Json& j, int32_t& v, const std::string& path)
{
    int64_t wide = 0;
    FromJson(j, wide, path);
    if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max())
        ContractFailure(path, "the number is out of range");
    v = static_cast<int32_t>(wide);
}

void FromJson(const Json& j, bool& v, const std::string& path)
{
    if (!j.is_boolean()) ContractFailure(path, "expected true or false");
    v = j.get<bool>();
}

void FromJson(const Json& j, double& v, const std::string& path)
{
    if (!j.is_number()) ContractFailure(path, "expected a number");
    v = j.get<double>();
    if (!std::isfinite(v)) ContractFailure(path, "the number is out of range");
}

void FromJson(const Json& j, QString& v, const std::string& path)
{
    if (!j.is_string()) ContractFailure(path, "expected a text");
    v = FromUtf8(j.get_ref<const std::string&>());
}

void FromJson(const Json& j, QChar& v, const std::string& path)
{
    QString text;
    FromJson(j, text, path);
    if (text.size() != 1) ContractFailure(path, "expected one character");
    v = text.front();
}

void FromJson(const Json& j, QDateTime& v, const std::string& path)
{
    QString text;
    FromJson(j, text, path);
    const auto parsed = ParseDateTime(text);
    if (!parsed) ContractFailure(path, "not an ISO 8601 date and time");
    v = *parsed;
}

void FromJson(const Json& j, QByteArray& v, const std::string& path)
{
    if (!j.is_string()) ContractFailure(path, "expected a Base64 text");
    const std::string& text = j.get_ref<const std::string&>();
    if (text.size() % 4 != 0) ContractFailure(path, "not valid Base64");
    auto decoded =
        QByteArray::fromBase64Encoding(QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) ContractFailure(path, "not valid Base64");
    v = std::move(*decoded);
}

void FromJson(const Json& j, QStringList& v, const std::string& path)
{
    if (!j.is_array()) ContractFailure(path, "expected an array");
    QStringList items;
    for (size_t i = 0; i < j.size(); ++i) {
        QString s;
        FromJson(j[i], s, path + "[" + std::to_string(i) + "]");
        items.push_back(s);
    }
    v = std::move(items);
}

void FromJson(const Json& j, QList<QStringList>& v, const std::string& path)
{
    if (!j.is_array()) ContractFailure(path, "expected an array");
    QList<QStringList> rows;
    for (size_t i = 0; i < j.size(); ++i) {
        QStringList row;
        FromJson(j[i], row, path + "[" + std::to_string(i) + "]");
        rows.push_back(row);
    }
    v = std::move(rows);
}

}  // namespace TarelBarcode::Core
