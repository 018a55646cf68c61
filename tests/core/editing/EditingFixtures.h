/*
 * Builds named or unnamed rectangles for the editing tests, owned by the caller and with their
 * other fields at the defaults, and reads back the names in a list.
 */
#pragma once

#include "core/model/LabelDocument.h"
#include "core/model/LabelObjects.h"

#include <QString>

#include <memory>
#include <vector>

namespace TarelBarcode::Core::Testing {

inline std::unique_ptr<RectangleObject> Rect(const QString& name, int32_t x, int32_t y, int32_t w, int32_t h)
{
    auto r = std::make_unique<RectangleObject>();
    r->Name = name;
    r->X = x;
    r->Y = y;
    r->Width = w;
    r->Height = h;
    return r;
}

inline std::unique_ptr<RectangleObject> Rect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return Rect(QString(), x, y, w, h);
}

// Reads the top level; names inside groups are left out.
inline std::vector<QString> NamesOf(const ObjectList& list)
{
    std::vector<QString> names;
    for (const auto& p : list) names.push_back(p->Name);
    return names;
}

}  // namespace TarelBarcode::Core::Testing
