#include "core/editing/GroupNesting.h"

#include <algorithm>

namespace TarelBarcode::Core::GroupNesting {

int DepthOf(const LabelObject& object)
{
    const auto* group = ObjectAs<GroupObject>(&object);
    if (!group) return 0;
    int deepest = 0;
    for (const auto& child : group->Children)
        if (child) deepest = std::max(deepest, DepthOf(*child));
    return deepest + 1;
}

bool CanGroup(const ObjectRefs& objects)
{
    return std::all_of(objects.begin(), objects.end(),
                       [](const LabelObject* o) { return !o || DepthOf(*o) < MaxDepth; });
}

}  // namespace TarelBarcode::Core::GroupNesting
