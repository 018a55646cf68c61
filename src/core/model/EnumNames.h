#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace TarelBarcode::Core {

// The member names of an enumeration whose values run 0, 1, 2 ... in declaration order.
class EnumNameList {
public:
    explicit EnumNameList(std::string_view declaration);
    int32_t Count() const { return static_cast<int32_t>(names_.size()); }
    const QString& Name(int32_t value) const { return names_[static_cast<size_t>(value)]; }
    std::optional<int32_t> Find(QStringView name) const;

private:
    std::vector<QString> names_;
};

// The members of a declaration list "A, B, C" (a trailing comma allowed), counted at compile time.
constexpr int32_t CountEnumMembers(std::string_view declaration)
{
    int32_t count = 0;
    bool inMember = false;
    for (const char c : declaration) {
        if (c == ',') {
            inMember = false;
        } else if (c != ' ' && c != '\n' && c != '\t' && !inMember) {
            inMember = true;
            ++count;
        }
    }
    return count;
}

// Declares `enum class Name : int32_t`, its member count and the list of its member names,
// found by ADL.
#define TAREL_ENUM(Name, ...)                                                                                          \
    enum class Name : int32_t { __VA_ARGS__ };                                                                         \
    constexpr int32_t EnumCountOf(Name)                                                                                \
    {                                                                                                                  \
        return ::TarelBarcode::Core::CountEnumMembers(#__VA_ARGS__);                                                   \
    }                                                                                                                  \
    inline const ::TarelBarcode::Core::EnumNameList& EnumNamesOf(Name)                                                 \
    {                                                                                                                  \
        static const ::TarelBarcode::Core::EnumNameList list(#__VA_ARGS__);                                            \
        return list;                                                                                                   \
    }

// How many members the enumeration has; tables with one row per member are checked against it.
template <class E>
inline constexpr int32_t EnumCount = EnumCountOf(E{});

template <class E>
inline constexpr size_t EnumSize = static_cast<size_t>(EnumCount<E>);

template <class E>
bool IsDefined(E value)
{
    const auto v = static_cast<int32_t>(value);
    return v >= 0 && v < EnumCount<E>;
}

// The member's name; a value outside the enumeration gives its number.
template <class E>
QString EnumName(E value)
{
    if (!IsDefined(value)) return QString::number(static_cast<int32_t>(value));
    return EnumNamesOf(E{}).Name(static_cast<int32_t>(value));
}

// Exact, case-sensitive match of a member name.
template <class E>
std::optional<E> ParseEnumName(QStringView name)
{
    if (auto v = EnumNamesOf(E{}).Find(name)) return static_cast<E>(*v);
    return std::nullopt;
}

template <class E>
std::optional<E> EnumFromValue(int64_t value)
{
    if (value < 0 || value >= EnumCount<E>) return std::nullopt;
    return static_cast<E>(value);
}

}  // namespace TarelBarcode::Core
