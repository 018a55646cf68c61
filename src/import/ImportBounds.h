#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <set>

namespace TarelBarcode::Core::ImportBounds {

// Code from outside can ask for millions of objects in a few bytes each; a label past this many is
// refused as soon as the reading gets there, before the memory for the rest is spent.
inline constexpr size_t MaxObjects = 100000;
// Notes raised while reading (a label of many texts raises one for each); the rest are only counted,
// and one note says how many were left out.
inline constexpr size_t MaxNotes = 1000;
// Names one closing note lists (commands, values): code can hold millions of different ones.
inline constexpr size_t MaxListed = 50;

// The names of one closing note, each once, in ordinal order; past MaxListed the last in that
// order are dropped and the list ends in an ellipsis.
class NameList {
public:
    NameList() = default;
    NameList(std::initializer_list<QString> names)
    {
        for (const QString& name : names) insert(name);
    }

    void insert(const QString& name)
    {
        names_.insert(name);
        if (names_.size() <= MaxListed) return;
        names_.erase(std::prev(names_.end()));
        cut_ = true;
    }
    bool empty() const { return names_.empty(); }
    auto begin() const { return names_.begin(); }
    auto end() const { return names_.end(); }

    QString Joined(const QString& separator) const
    {
        QStringList list;
        for (const QString& name : names_) list << name;  // std::set<QString> orders ordinally
        if (cut_) list << QStringLiteral("…");
        return list.join(separator);
    }

private:
    std::set<QString> names_;
    bool cut_ = false;
};

}  // namespace TarelBarcode::Core::ImportBounds
