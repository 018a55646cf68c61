#pragma once

#include "core/model/EnumNames.h"
#include "core/model/LabelObjects.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace TarelBarcode::Core {

TAREL_ENUM(NewObjectKind, Text, Barcode, Image, Rectangle, Line, Ellipse, Inverse)

// New objects with typical sizes.
class ObjectFactory {
public:
    static std::unique_ptr<LabelObject> Create(NewObjectKind kind, int32_t x, int32_t y, const QString& name,
                                               const QString& text = {});
};

}  // namespace TarelBarcode::Core
