#include "core/editing/LabelEditing.h"

#include "core/editing/GroupNesting.h"
#include "core/model/LabelLayout.h"
#include "core/model/TlabSerializer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace TarelBarcode::Core {

namespace {

int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

struct IgnoreCaseLess {
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};

void FlattenInto(LabelObject* object, ObjectRefs& out)
{
    if (!object) return;
    out.push_back(object);
    if (auto* group = ObjectAs<GroupObject>(object))
        for (const auto& child : group->Children) FlattenInto(child.get(), out);
}

void UpdateGroup(GroupObject& group)
{
    for (const auto& child : group.Children)
        if (auto* inner = ObjectAs<GroupObject>(child.get())) UpdateGroup(*inner);

    bool any = false;
    int64_t minX = 0, minY = 0, maxRight = 0, maxBottom = 0;
    for (const auto& child : group.Children) {
        if (!child) continue;
        const Box b = LabelLayout::Bounds(*child);
        if (!any) {
            minX = b.X;
            minY = b.Y;
            maxRight = b.Right();
            maxBottom = b.Bottom();
            any = true;
            continue;
        }
        minX = std::min<int64_t>(minX, b.X);
        minY = std::min<int64_t>(minY, b.Y);
        maxRight = std::max(maxRight, b.Right());
        maxBottom = std::max(maxBottom, b.Bottom());
    }
    if (!any) return;
    group.X = Clamp32(minX);
    group.Y = Clamp32(minY);
    group.Width = Clamp32(maxRight - minX);
    group.Height = Clamp32(maxBottom - minY);
    group.Rotation = 0;
}

bool Contains(const ObjectRefs& refs, const LabelObject* object)
{
    return std::find(refs.begin(), refs.end(), object) != refs.end();
}

}  // namespace

void LabelEditing::UpdateGroupBounds(const ObjectRefs& objects)
{
    for (auto* object : objects)
        if (auto* group = ObjectAs<GroupObject>(object)) UpdateGroup(*group);
}

void LabelEditing::UpdateGroupBounds(const ObjectList& objects)
{
    UpdateGroupBounds(Refs(objects));
}

void LabelEditing::SyncStoredSizes(LabelDocument& document, const IObjectMeasure& measure)
{
    for (LabelObject* object : Flatten(document.Objects)) {
        MeasuredSize size{object->Width, object->Height};
        if (const auto* text = ObjectAs<TextObject>(object))
            size = measure.MeasureText(*text, document);
        else if (const auto* barcode = ObjectAs<BarcodeObject>(object))
            size = measure.MeasureBarcode(*barcode, document);
        object->Width = size.Width;
        object->Height = size.Height;
    }
    UpdateGroupBounds(document.Objects);
}

bool LabelEditing::Align(const ObjectRefs& objects, AlignMode mode)
{
    if (objects.size() < 2 || !objects.front()) return false;
    const Box ref = LabelLayout::Bounds(*objects.front());
    bool moved = false;
    for (size_t i = 1; i < objects.size(); ++i) {
        LabelObject* object = objects[i];
        if (!object || object->Locked) continue;
        const Box box = LabelLayout::Bounds(*object);
        int64_t dx = 0, dy = 0;
        switch (mode) {
        case AlignMode::Left:
            dx = int64_t{ref.X} - box.X;
            break;
        case AlignMode::Center:
            dx = int64_t{ref.X} + ref.Width / 2 - box.X - box.Width / 2;
            break;
        case AlignMode::Right:
            dx = ref.Right() - box.Right();
            break;
        case AlignMode::Top:
            dy = int64_t{ref.Y} - box.Y;
            break;
        case AlignMode::Middle:
            dy = int64_t{ref.Y} + ref.Height / 2 - box.Y - box.Height / 2;
            break;
        case AlignMode::Bottom:
            dy = ref.Bottom() - box.Bottom();
            break;
        }
        if (dx == 0 && dy == 0) continue;
        LabelLayout::MoveBy(*object, Clamp32(dx), Clamp32(dy));
        moved = true;
    }
    return moved;
}

bool LabelEditing::Distribute(const ObjectRefs& objects, bool horizontal)
{
    struct Item {
        LabelObject* Object;
        int64_t Start;
        int64_t Size;
    };
    std::vector<Item> items;
    for (auto* object : objects) {
        if (!object) continue;
        const Box b = LabelLayout::Bounds(*object);
        items.push_back({object, horizontal ? b.X : b.Y, horizontal ? b.Width : b.Height});
    }
    if (items.size() < 3) return false;
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.Start < b.Start; });

    const Item& first = items.front();
    const Item& last = items.back();
    int64_t sizes = 0;
    for (const auto& item : items) sizes += item.Size;
    const double space = static_cast<double>(last.Start + last.Size - first.Start - sizes);
    const double gap = space / static_cast<double>(items.size() - 1);

    bool moved = false;
    double position = static_cast<double>(first.Start + first.Size);
    for (size_t i = 1; i + 1 < items.size(); ++i) {
        const Item& item = items[i];
        const int32_t target = SaturateToInt32(position + gap);
        if (target != item.Start && !item.Object->Locked) {
            const int32_t delta = Clamp32(target - item.Start);
            if (horizontal)
                LabelLayout::MoveBy(*item.Object, delta, 0);
            else
                LabelLayout::MoveBy(*item.Object, 0, delta);
            moved = true;
        }
        position = static_cast<double>(target) + static_cast<double>(item.Size);
    }
    return moved;
}

GroupObject* LabelEditing::Group(ObjectList& list, const ObjectRefs& selected, const QString& name)
{
    std::vector<size_t> members;
    ObjectRefs objects;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] && Contains(selected, list[i].get())) {
            members.push_back(i);
            objects.push_back(list[i].get());
        }
    if (members.size() < 2 || !GroupNesting::CanGroup(objects)) return nullptr;

    auto group = std::make_unique<GroupObject>();
    group->Name = name;
    for (size_t i : members) group->Children.push_back(std::move(list[i]));
    const size_t insertAt = members.back() - members.size() + 1;
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(*it));
    UpdateGroup(*group);

    GroupObject* result = group.get();
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(insertAt), ClonePtr<LabelObject>(std::move(group)));
    return result;
}

ObjectRefs LabelEditing::Ungroup(ObjectList& list, const GroupObject* group)
{
    if (!group) return {};
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == group; });
    if (it == list.end()) return {};
    const auto index = it - list.begin();
    ClonePtr<LabelObject> owned = std::move(*it);
    list.erase(it);

    auto& children = static_cast<GroupObject&>(*owned).Children;
    ObjectRefs result;
    for (const auto& child : children) result.push_back(child.get());
    list.insert(list.begin() + index, std::make_move_iterator(children.begin()),
                std::make_move_iterator(children.end()));
    return result;
}

bool LabelEditing::Reorder(ObjectList& list, const ObjectRefs& selected, bool toFront)
{
    std::vector<const LabelObject*> before;
    for (const auto& p : list) before.push_back(p.get());

    ObjectList moving, staying;
    for (auto& p : list) (p && Contains(selected, p.get()) ? moving : staying).push_back(std::move(p));
    const bool any = !moving.empty();
    list.clear();
    if (toFront) {
        for (auto& p : staying) list.push_back(std::move(p));
        for (auto& p : moving) list.push_back(std::move(p));
    } else {
        for (auto& p : moving) list.push_back(std::move(p));
        for (auto& p : staying) list.push_back(std::move(p));
    }
    if (!any) return false;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() != before[i]) return true;
    return false;
}

QByteArray LabelEditing::Copy(const ObjectRefs& objects, const std::vector<EmbeddedResource>& resources)
{
    LabelDocument clip;
    for (auto* object : objects)
        if (object) clip.Objects.push_back(ClonePtr<LabelObject>(CloneOf(*object)));

    // Pictures of pasted images would be lost in another document without their resources.
    std::set<QString> used;
    for (auto* object : Flatten(clip.Objects))
        if (const auto* image = ObjectAs<ImageObject>(object); image && image->ResourceId)
            used.insert(*image->ResourceId);
    for (const auto& resource : resources)
        if (used.erase(resource.Id)) clip.Resources.push_back(resource);
    return TlabSerializer::Serialize(clip);
}

ObjectList LabelEditing::Restore(const QByteArray& bytes, std::vector<EmbeddedResource>* targetResources)
{
    LabelDocument clip = TlabSerializer::Deserialize(bytes);
    for (auto* object : Flatten(clip.Objects)) object->Id = NewId();
    if (targetResources) {
        for (auto& resource : clip.Resources) {
            const bool known = std::any_of(targetResources->begin(), targetResources->end(),
                                           [&](const EmbeddedResource& r) { return r.Id == resource.Id; });
            if (!known) targetResources->push_back(std::move(resource));
        }
    }
    return std::move(clip.Objects);
}

QString LabelEditing::UniqueName(const LabelDocument& document, const QString& base)
{
    std::set<QString, IgnoreCaseLess> names;
    for (auto* object : Flatten(document.Objects)) names.insert(object->Name);
    for (int64_t n = 1;; ++n) {
        QString candidate = base + QString::number(n);
        if (!names.contains(candidate)) return candidate;
    }
}

void LabelEditing::EnsureUniqueNames(const LabelDocument& document, const ObjectRefs& objects, const NameBase& baseFor)
{
    for (auto* object : Flatten(objects)) {
        if (!object->Name.isEmpty()) {
            bool taken = false;
            for (auto* other : Flatten(document.Objects)) {
                if (other != object && other->Name.compare(object->Name, Qt::CaseInsensitive) == 0) {
                    taken = true;
                    break;
                }
            }
            if (!taken) continue;
        }
        QString base = object->Name;
        while (!base.isEmpty() && base.back() >= u'0' && base.back() <= u'9') base.chop(1);
        if (baseFor) base = baseFor(*object, base);
        if (base.isEmpty()) base = EnumName(object->Kind());
        object->Name = UniqueName(document, base);
    }
}

ObjectRefs LabelEditing::Flatten(const ObjectRefs& objects)
{
    ObjectRefs out;
    for (auto* object : objects) FlattenInto(object, out);
    return out;
}

ObjectRefs LabelEditing::Flatten(const ObjectList& objects)
{
    return Flatten(Refs(objects));
}

std::vector<ValueSource*> LabelEditing::ValueSources(LabelDocument& document)
{
    std::vector<ValueSource*> sources;
    for (LabelObject* object : Flatten(document.Objects)) {
        if (auto* text = ObjectAs<TextObject>(object))
            sources.push_back(&text->Source);
        else if (auto* barcode = ObjectAs<BarcodeObject>(object))
            sources.push_back(&barcode->Source);
        else if (auto* image = ObjectAs<ImageObject>(object))
            sources.push_back(&image->Source);
    }
    RfidTag& tag = document.Rfid;
    for (ValueSource* source :
         {&tag.Epc.Source, &tag.Epc.Serial, &tag.User.Source, &tag.Security.AccessCode, &tag.Security.KillCode})
        sources.push_back(source);
    if (document.DataSource)
        for (DataFilter& filter : document.DataSource->Filters) sources.push_back(&filter.Value);
    return sources;
}

std::vector<ValueSource*> LabelEditing::SourcesShowing(LabelDocument& document, const QString& variableName)
{
    std::vector<ValueSource*> showing;
    for (ValueSource* source : ValueSources(document))
        if (source->Kind == ValueSourceKind::Variable && source->VariableName
            && source->VariableName->compare(variableName, Qt::CaseInsensitive) == 0)
            showing.push_back(source);
    return showing;
}

ObjectRefs LabelEditing::Refs(const ObjectList& objects)
{
    ObjectRefs out;
    out.reserve(objects.size());
    for (const auto& p : objects)
        if (p) out.push_back(p.get());
    return out;
}

}  // namespace TarelBarcode::Core
