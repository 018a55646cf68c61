#include "core/model/EnumNames.h"

namespace TarelBarcode::Core {

EnumNameList::EnumNameList(std::string_view declaration)
{
    size_t start = 0;
    while (start <= declaration.size()) {
        size_t end = declaration.find(',', start);
        if (end == std::string_view::npos) end = declaration.size();
        std::string_view part = declaration.substr(start, end - start);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\n' || part.front() == '\t'))
            part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\n' || part.back() == '\t'))
            part.remove_suffix(1);
        if (!part.empty()) names_.push_back(QString::fromLatin1(part.data(), static_cast<qsizetype>(part.size())));
        start = end + 1;
    }
}

std::optional<int32_t> EnumNameList::Find(QStringView name) const
{
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int32_t>(i);
    return std::nullopt;
}

}  // namespace TarelBarcode::Core
