/*
 * Checks the editing operations on a label's objects: bounds, moving, aligning, distributing,
 * grouping, reordering, copying and naming. An ObjectList owns its objects while the operations
 * take raw pointers to them, so the tests keep the owner alive and can compare addresses to see
 * that objects were moved and not replaced. List order is stacking order, with the last object in
 * front. Objects in a group keep absolute coordinates, so moving a group must move its children
 * too, and its box has to be recomputed from theirs. Coordinates are whole numbers, which makes
 * rounding part of the expected results.
 */
#include "core/editing/LabelEditing.h"

#include "EditingFixtures.h"
#include "core/editing/GroupNesting.h"
#include "core/model/TlabSerializer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

// X and Y are the start point and the length goes into Width. The angle turns the line about its
// start, with 90 pointing down.
std::unique_ptr<LineObject> Line(int32_t x, int32_t y, int32_t length, int32_t thickness, int32_t rotation = 0)
{
    auto line = std::make_unique<LineObject>();
    line->X = x;
    line->Y = y;
    line->Width = length;
    line->Thickness = thickness;
    line->Rotation = rotation;
    return line;
}

// The five boxes are identical, so the tests tell them apart by name or by index, 0 being the back
// of the stack.
ObjectList FiveNamed()
{
    ObjectList list;
    for (const char* name : {"a", "b", "c", "d", "e"}) list.push_back(Rect(name, 0, 0, 10, 10));
    return list;
}

}  // namespace

TEST(LabelEditing, Bounds)
{
    struct Case {
        const char* name;
        std::unique_ptr<LabelObject> object;
        Box expected;
    };
    // The anchor point at (5000, 5000) stays in place while the rectangle turns about it: at 90
    // the height of 10000 reaches left to x = -5000 and the width of 20000 reaches down to y =
    // 25000. With the centred anchor half of each size lies before the point, so the box starts at
    // (-5000, 0).
    auto turned = [](int32_t rotation, AnchorPoint anchor = AnchorPoint::TopLeft) {
        auto r = Rect(5000, 5000, 20000, 10000);
        r->Rotation = rotation;
        r->Anchor = anchor;
        return r;
    };
    auto group = std::make_unique<GroupObject>();
    group->X = 1;
    group->Y = 2;
    group->Width = 3;
    group->Height = 4;
    // The child lies outside the box set above, so bounds taken from the children would not give
    // {1, 2, 3, 4}.
    group->Children.push_back(Rect(100, 100, 100, 100));

    // Edges are rounded one by one and the size is their difference. At 45 degrees half the
    // thickness gives 500 * 0.7071 = 353.6 and the length 7071.1, so the edges -353.6 and 7424.6
    // become -354 and 7425 and the size 7779, although the exact size of 7778.2 would round to
    // 7778. Likewise zero thickness leaves a height of 1, as 1999.5 and 2000.5 become 2000 and
    // 2001.
    Case cases[] = {
        // Flat ends, as the surface draws them: half the thickness on either side, none past the ends.
        {"horizontal line pads across by half the thickness", Line(1000, 2000, 10000, 500), {1000, 1750, 10000, 500}},
        {"line without thickness pads half a micrometre", Line(1000, 2000, 10000, 0), {1000, 2000, 10000, 1}},
        {"line pointing down", Line(1000, 2000, 10000, 500, 90), {750, 2000, 500, 10000}},
        {"line pointing left", Line(1000, 2000, 10000, 500, 180), {-9000, 1750, 10000, 500}},
        {"diagonal line's corners", Line(0, 0, 10000, 1000, 45), {-354, -354, 7779, 7779}},
        {"rectangle unturned", turned(0), {5000, 5000, 20000, 10000}},
        {"rectangle at 90 swaps width and height", turned(90), {-5000, 5000, 10000, 20000}},
        {"rectangle at -90", turned(-90), {5000, -15000, 10000, 20000}},
        {"an angle that is not a quarter turn is no turn", turned(45), {5000, 5000, 20000, 10000}},
        {"centred anchor", turned(0, AnchorPoint::MiddleCenter), {-5000, 0, 20000, 10000}},
        {"group keeps its stored box", std::move(group), {1, 2, 3, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(LabelLayout::Bounds(*c.object), c.expected) << c.name;
}

// The shift has to reach each level of nesting, and each object once: the innermost rectangle goes
// from 10 to 110, and would land on 210 if both groups moved it.
TEST(LabelEditing, MoveByCarriesGroupChildren)
{
    auto inner = std::make_unique<GroupObject>();
    inner->Children.push_back(Rect(10, 10, 5, 5));
    auto group = std::make_unique<GroupObject>();
    group->Children.push_back(Rect(0, 0, 5, 5));
    group->Children.push_back(std::move(inner));
    group->Locked = true;  // moving is not refused for locked objects
    LabelLayout::MoveBy(*group, 100, -50);

    EXPECT_EQ(group->X, 100);
    EXPECT_EQ(group->Y, -50);
    EXPECT_EQ(group->Children[0]->X, 100);
    const auto& moved = static_cast<GroupObject&>(*group->Children[1]);
    EXPECT_EQ(moved.X, 100);
    EXPECT_EQ(moved.Children[0]->X, 110);
    EXPECT_EQ(moved.Children[0]->Y, -40);
}

// The outer box is the union of its children's boxes, so the inner group must be measured first.
// Its box is still empty at the start, and using that would pull the outer box to the origin. The
// outer right edge is 50000 + 10000 = 60000, which less the left edge of 1000 gives the width
// 59000.
TEST(LabelEditing, UpdateGroupBoundsInnermostFirst)
{
    auto inner = std::make_unique<GroupObject>();
    inner->Children.push_back(Rect(50000, 40000, 10000, 5000));
    auto group = std::make_unique<GroupObject>();
    // The recomputed box is upright, so this angle must be back at 0 afterwards.
    group->Rotation = 90;
    group->Children.push_back(Rect(1000, 2000, 3000, 4000));
    group->Children.push_back(std::move(inner));
    auto empty = std::make_unique<GroupObject>();
    empty->X = 7;
    empty->Width = 9;

    ObjectList list;
    list.push_back(std::move(group));
    list.push_back(std::move(empty));
    LabelEditing::UpdateGroupBounds(list);

    EXPECT_EQ(LabelLayout::Bounds(*list[0]), (Box{1000, 2000, 59000, 43000}));
    EXPECT_EQ(list[0]->Rotation, 0);
    EXPECT_EQ(LabelLayout::Bounds(*static_cast<GroupObject&>(*list[0]).Children[1]), (Box{50000, 40000, 10000, 5000}));
    EXPECT_EQ(LabelLayout::Bounds(*list[1]), (Box{7, 0, 9, 0})) << "a group without children keeps its box";
}

TEST(LabelEditing, Align)
{
    struct Case {
        const char* name;
        AlignMode mode;
        Box reference;
        Box object;
        bool moves;
        int32_t x, y;  // where the object ends up
    };
    // The first object passed is the reference. Right gives 100 + 50 - 10 = 140. Halves lose their
    // fraction: Center would be 1.5 and lands on 1, Middle would be 105.5 and lands on 105. An
    // object already in place makes the result false.
    const Case cases[] = {
        {"left", AlignMode::Left, {100, 100, 50, 20}, {300, 400, 10, 10}, true, 100, 400},
        {"center halves truncate", AlignMode::Center, {0, 0, 5, 5}, {0, 50, 2, 2}, true, 1, 50},
        {"right", AlignMode::Right, {100, 100, 50, 20}, {300, 400, 10, 10}, true, 140, 400},
        {"top", AlignMode::Top, {100, 100, 50, 20}, {300, 400, 10, 10}, true, 300, 100},
        {"middle", AlignMode::Middle, {100, 100, 50, 21}, {300, 400, 10, 10}, true, 300, 105},
        {"bottom", AlignMode::Bottom, {100, 100, 50, 20}, {300, 400, 10, 10}, true, 300, 110},
        {"already aligned", AlignMode::Left, {100, 100, 50, 20}, {100, 400, 10, 10}, false, 100, 400},
    };
    for (const auto& c : cases) {
        auto ref = Rect(c.reference.X, c.reference.Y, c.reference.Width, c.reference.Height);
        auto object = Rect(c.object.X, c.object.Y, c.object.Width, c.object.Height);
        EXPECT_EQ(LabelEditing::Align({ref.get(), object.get()}, c.mode), c.moves) << c.name;
        EXPECT_EQ(object->X, c.x) << c.name;
        EXPECT_EQ(object->Y, c.y) << c.name;
        EXPECT_EQ(LabelLayout::Bounds(*ref), c.reference) << c.name << ": the reference never moves";
    }
}

// A locked object can serve as the reference, since that one stays put, but is skipped as a
// target. The result tells whether something moved, so it is false for a lone object, which has no
// reference to follow, and when the one other object is locked.
TEST(LabelEditing, AlignLeavesLockedObjectsAndSingleObjects)
{
    auto ref = Rect(0, 0, 10, 10);
    ref->Locked = true;
    auto locked = Rect(50, 0, 10, 10);
    locked->Locked = true;
    auto free = Rect(70, 0, 10, 10);
    EXPECT_TRUE(LabelEditing::Align({ref.get(), locked.get(), free.get()}, AlignMode::Left));
    EXPECT_EQ(locked->X, 50);
    EXPECT_EQ(free->X, 0);

    EXPECT_FALSE(LabelEditing::Align({free.get()}, AlignMode::Right));
    EXPECT_FALSE(LabelEditing::Align({ref.get(), locked.get()}, AlignMode::Right));
}

TEST(LabelEditing, Distribute)
{
    struct Case {
        const char* name;
        bool horizontal;
        std::vector<int32_t> starts;  // in the order given
        std::vector<int32_t> sizes;
        int lockedIndex;  // -1: none
        bool moves;
        std::vector<int32_t> expected;
    };
    // The outermost objects stay and the free space between is split evenly. For starts 0, 12, 40
    // and sizes of 10, the span of 50 leaves 20 free, a gap of 10, so the middle one goes to 20.
    // In the rounding row 9 free over two gaps is 4.5, and 1 + 4.5 = 5.5 becomes 6. In the locked
    // row the places are 0, 30, 60 and 90: the locked object stays at 15, yet the third goes to
    // 60.
    const Case cases[] = {
        {"already even", true, {0, 20, 40}, {10, 10, 10}, -1, false, {0, 20, 40}},
        {"middle one moves", true, {0, 12, 40}, {10, 10, 10}, -1, true, {0, 20, 40}},
        {"sorted by position, not by order given", true, {40, 0, 12}, {10, 10, 10}, -1, true, {40, 0, 20}},
        {"vertical with mixed sizes", false, {0, 5, 100}, {10, 30, 20}, -1, true, {0, 40, 100}},
        {"half a gap rounds away from zero", true, {0, 0, 11}, {1, 1, 1}, -1, true, {0, 6, 11}},
        // A locked object stays, but the ones after it are placed as if it had moved.
        {"locked middle", true, {0, 15, 50, 90}, {10, 10, 10, 10}, 1, true, {0, 15, 60, 90}},
        {"two objects", true, {0, 50}, {10, 10}, -1, false, {0, 50}},
    };
    for (const auto& c : cases) {
        // owned keeps the rectangles alive, while refs holds their addresses in the order given.
        // Moving a unique_ptr into the list leaves the address as it was.
        ObjectList owned;
        ObjectRefs refs;
        for (size_t i = 0; i < c.starts.size(); ++i) {
            // The other axis is the same for each object, 7 with a size of 5, so the result
            // depends on the tested axis alone.
            auto r = c.horizontal ? Rect(c.starts[i], 7, c.sizes[i], 5) : Rect(7, c.starts[i], 5, c.sizes[i]);
            r->Locked = static_cast<int>(i) == c.lockedIndex;
            refs.push_back(r.get());
            owned.push_back(std::move(r));
        }
        EXPECT_EQ(LabelEditing::Distribute(refs, c.horizontal), c.moves) << c.name;
        std::vector<int32_t> got;
        for (auto* o : refs) got.push_back(c.horizontal ? o->X : o->Y);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// The members leave the list and the group takes the topmost one's place: d was at index 3, and
// with b gone from below it that is index 2. Here d is passed before b, so the order of the
// children can't come from the argument.
TEST(LabelEditing, GroupPutsTheGroupWhereTheTopmostMemberWas)
{
    ObjectList list = FiveNamed();
    list[1]->X = 100;
    list[3]->X = 300;
    list[3]->Y = 20;
    GroupObject* group = LabelEditing::Group(list, {list[3].get(), list[1].get()}, "Grupo1");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(NamesOf(list), (std::vector<QString>{"a", "c", "Grupo1", "e"}));
    EXPECT_EQ(list[2].get(), group);
    EXPECT_EQ(NamesOf(group->Children), (std::vector<QString>{"b", "d"})) << "children keep list order";
    // From b's left edge at 100 to d's right edge at 310 is 210, and from b's top at 0 to d's
    // lower edge at 30 is 30.
    EXPECT_EQ(LabelLayout::Bounds(*group), (Box{100, 0, 210, 30}));
    EXPECT_EQ(group->Children[1]->X, 300) << "children keep absolute coordinates";
}

TEST(LabelEditing, GroupNeedsTwoMembersOfTheList)
{
    ObjectList list = FiveNamed();
    // Addresses are kept and not names, so a refused call that put equal copies in the list would
    // fail too.
    const LabelObject* before[5];
    for (int i = 0; i < 5; ++i) before[i] = list[i].get();

    EXPECT_EQ(LabelEditing::Group(list, {list[2].get()}, "G"), nullptr);
    auto outsider = Rect("x", 0, 0, 1, 1);
    EXPECT_EQ(LabelEditing::Group(list, {list[2].get(), outsider.get()}, "G"), nullptr)
        << "objects not in the list are not members";
    ASSERT_EQ(list.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i].get(), before[i]);
}

TEST(LabelEditing, GroupsNestOnlyAsDeepAsALabelFileReopens)
{
    // Grouping the last group with a new box, again and again, until grouping is refused.
    LabelDocument doc;
    doc.Objects.push_back(Rect("r0", 0, 0, 10, 10));
    int levels = 0;
    // 600 ends the loop if grouping is never refused. Each accepted round adds one level, so
    // levels equals the depth of the group built so far.
    for (; levels < 600; ++levels) {
        doc.Objects.push_back(Rect("r", 0, 0, 10, 10));
        // Grouping changes the list, so the pointers are taken anew each round: the group built so
        // far and the new box.
        const ObjectRefs both = LabelEditing::Refs(doc.Objects);
        if (!GroupNesting::CanGroup(both)) {
            EXPECT_EQ(LabelEditing::Group(doc.Objects, both, "G"), nullptr);
            break;
        }
        ASSERT_NE(LabelEditing::Group(doc.Objects, both, "G"), nullptr);
    }
    EXPECT_EQ(levels, GroupNesting::MaxDepth);
    ASSERT_EQ(doc.Objects.size(), 2u) << "a refused group leaves the list as it was";
    EXPECT_EQ(GroupNesting::DepthOf(*doc.Objects[0]), GroupNesting::MaxDepth);
    // The answer depends on the objects passed, not on the document: a plain box has no depth that
    // could break the limit.
    EXPECT_TRUE(GroupNesting::CanGroup({doc.Objects[1].get()}));

    // Drops the box left from the refused round, so the file holds just the deepest group.
    doc.Objects.pop_back();
    const QByteArray bytes = TlabSerializer::Serialize(doc);
    EXPECT_LT(bytes.size(), 200000) << "the file stays small";
    LabelDocument reopened;
    // The reader has to accept MaxDepth levels; raising that constant beyond what the reader takes
    // makes this throw.
    ASSERT_NO_THROW(reopened = TlabSerializer::Deserialize(bytes)) << "what saves reopens";
    EXPECT_EQ(GroupNesting::DepthOf(*reopened.Objects[0]), GroupNesting::MaxDepth);
}

TEST(LabelEditing, UngroupPutsChildrenAtTheGroupsPlace)
{
    ObjectList list = FiveNamed();
    LabelEditing::Group(list, {list[1].get(), list[2].get()}, "G");
    ASSERT_EQ(NamesOf(list), (std::vector<QString>{"a", "G", "d", "e"}));
    auto* group = ObjectAs<GroupObject>(list[1].get());

    // A group that isn't in the list is refused: no children come back and the list keeps its four
    // entries.
    GroupObject stranger;
    EXPECT_TRUE(LabelEditing::Ungroup(list, &stranger).empty());
    EXPECT_EQ(list.size(), 4u);

    const auto children = LabelEditing::Ungroup(list, group);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(NamesOf(list), (std::vector<QString>{"a", "b", "c", "d", "e"}));
    // The result points to the very objects that now stand in the list. The list has let go of the
    // group, so its pointer must not be used from here on.
    EXPECT_EQ(children[0], list[1].get());
    EXPECT_EQ(children[1], list[2].get());
}

TEST(LabelEditing, Reorder)
{
    struct Case {
        const char* name;
        std::vector<int> selected;
        bool toFront;
        bool changed;
        std::vector<QString> expected;
    };
    // Front is the end of the list. The selected objects move as a block in their list order, so
    // picking d before b still gives b, d. The result is false when the block already sits at the
    // wanted end or nothing is selected.
    const Case cases[] = {
        {"to front keeps order", {3, 1}, true, true, {"a", "c", "e", "b", "d"}},
        {"to back keeps order", {3, 1}, false, true, {"b", "d", "a", "c", "e"}},
        {"already in front", {3, 4}, true, false, {"a", "b", "c", "d", "e"}},
        {"already at the back", {0}, false, false, {"a", "b", "c", "d", "e"}},
        {"nothing selected", {}, true, false, {"a", "b", "c", "d", "e"}},
    };
    for (const auto& c : cases) {
        ObjectList list = FiveNamed();
        ObjectRefs selected;
        for (int i : c.selected) selected.push_back(list[i].get());
        EXPECT_EQ(LabelEditing::Reorder(list, selected, c.toFront), c.changed) << c.name;
        EXPECT_EQ(NamesOf(list), c.expected) << c.name;
    }
}

TEST(LabelEditing, CopyAndRestoreGiveFreshIdsAndCarryImageResources)
{
    LabelDocument source;
    EmbeddedResource logo;
    logo.FileName = "logo.png";
    // Nine bytes: 0x89 and the eight characters after it, the first of which ends the hex escape.
    logo.Data = QByteArray("\x89PNG-logo", 9);
    EmbeddedResource unused;
    unused.Data = "unused";
    source.Resources = {logo, unused};

    auto image = std::make_unique<ImageObject>();
    image->Name = "Logo";
    // The image names its resource by id from inside a group, so Copy has to look below the top
    // level to find the resources in use.
    image->ResourceId = logo.Id;
    auto group = std::make_unique<GroupObject>();
    group->Name = "Grupo";
    group->Children.push_back(std::move(image));
    group->Children.push_back(Rect("Caja", 1, 2, 3, 4));
    source.Objects.push_back(std::move(group));
    std::vector<QString> oldIds;
    // Flatten gives a group before its children, here Grupo, Logo, Caja, so these ids match the
    // restored objects index by index.
    for (auto* o : LabelEditing::Flatten(source.Objects)) oldIds.push_back(o->Id);

    const QByteArray clip = LabelEditing::Copy(LabelEditing::Refs(source.Objects), source.Resources);
    // The copied bytes are a label file in themselves, and the ordinary reader opens them.
    const LabelDocument asFile = TlabSerializer::Deserialize(clip);
    ASSERT_EQ(asFile.Resources.size(), 1u) << "only the resources the images use";
    EXPECT_EQ(asFile.Resources[0], logo);

    // The target already holds one copy of the picture: pasting twice must not duplicate it.
    LabelDocument target;
    // The target starts empty: the first call adds the logo and the second finds it there. The
    // resource keeps its id, while the objects get new ones.
    ObjectList first = LabelEditing::Restore(clip, &target.Resources);
    ObjectList second = LabelEditing::Restore(clip, &target.Resources);
    ASSERT_EQ(target.Resources.size(), 1u);
    EXPECT_EQ(target.Resources[0], logo);

    const QRegularExpression hex32("^[0-9a-f]{32}$");
    const auto restored = LabelEditing::Flatten(first);
    // ASSERT, because the loop uses the same index for oldIds and for the second copy.
    ASSERT_EQ(restored.size(), 3u);
    std::vector<QString> names;
    for (size_t i = 0; i < restored.size(); ++i) {
        names.push_back(restored[i]->Name);
        EXPECT_NE(restored[i]->Id, oldIds[i]);
        EXPECT_NE(restored[i]->Id, LabelEditing::Flatten(second)[i]->Id);
        EXPECT_TRUE(hex32.match(restored[i]->Id).hasMatch());
    }
    EXPECT_EQ(names, (std::vector<QString>{"Grupo", "Logo", "Caja"}));
    // This link must not be renewed along with the object ids, or the image would no longer find
    // its picture.
    EXPECT_EQ(ObjectAs<ImageObject>(restored[1])->ResourceId, logo.Id);

    EXPECT_EQ(LabelEditing::Restore(clip).size(), 1u) << "without a target only the objects come back";
    // Bytes that are no label throw, so a caller can tell them from a label without objects.
    EXPECT_THROW(LabelEditing::Restore(QByteArray("not a label")), TlabFormatException);
}

// The number counts up from 1 until the name is free: Texto1 is taken, Texto2 is blocked by TEXTO2
// inside the group, so Texto3 is next. A number is added even if the bare word is free, as Caja1
// shows.
TEST(LabelEditing, UniqueNameIgnoresCaseAndLooksIntoGroups)
{
    LabelDocument doc;
    doc.Objects.push_back(Rect("Texto1", 0, 0, 1, 1));
    auto group = std::make_unique<GroupObject>();
    group->Children.push_back(Rect("TEXTO2", 0, 0, 1, 1));
    doc.Objects.push_back(std::move(group));
    EXPECT_EQ(LabelEditing::UniqueName(doc, "Texto"), "Texto3");
    EXPECT_EQ(LabelEditing::UniqueName(doc, "Caja"), "Caja1");
}

TEST(LabelEditing, EnsureUniqueNames)
{
    struct Case {
        const char* name;
        QString pasted;
        QString expected;
    };
    // A taken name loses its trailing digits and gets the first free number, so Logo12 becomes
    // Logo and then Logo1. When nothing is left, as with 123, or the name was empty, the object's
    // kind supplies the word. The pasted spelling stays, so LOGO12 gives LOGO1.
    const Case cases[] = {
        {"taken name loses its digits", "Logo12", "Logo1"},
        {"taken name ignoring case", "LOGO12", "LOGO1"},
        {"free name stays", "Sello", "Sello"},
        {"only digits take the kind's name", "123", "Rectangle1"},
        {"empty takes the kind's name", "", "Rectangle1"},
    };
    for (const auto& c : cases) {
        LabelDocument doc;
        doc.Objects.push_back(Rect("Logo12", 0, 0, 1, 1));
        doc.Objects.push_back(Rect("123", 0, 0, 1, 1));
        doc.Objects.push_back(Rect(c.pasted, 0, 0, 1, 1));
        // The pasted object is already in the document, so its own name must not count as taken,
        // or Sello would not stay. Objects that aren't passed keep their names, even one that
        // clashes.
        LabelEditing::EnsureUniqueNames(doc, {doc.Objects.back().get()});
        EXPECT_EQ(doc.Objects.back()->Name, c.expected) << c.name;
        EXPECT_EQ(doc.Objects[0]->Name, "Logo12") << c.name;
    }

    // Two pasted copies of one name: each sees the names already given.
    LabelDocument doc;
    doc.Objects.push_back(Rect("Caja", 0, 0, 1, 1));
    doc.Objects.push_back(Rect("Caja", 0, 0, 1, 1));
    doc.Objects.push_back(Rect("Caja", 0, 0, 1, 1));
    // Names are given one after another: the first copy becomes Caja1, which is then taken, so the
    // second becomes Caja2.
    LabelEditing::EnsureUniqueNames(doc, {doc.Objects[1].get(), doc.Objects[2].get()});
    EXPECT_EQ(NamesOf(doc.Objects), (std::vector<QString>{"Caja", "Caja1", "Caja2"}));
}
