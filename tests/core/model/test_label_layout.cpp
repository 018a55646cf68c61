#include "core/model/LabelLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace TarelBarcode::Core;

TEST(LabelLayout, ToOrientationFoldsQuarterTurns)
{
    struct Case {
        const char* name;
        int32_t degrees;
        std::optional<FieldOrientation> expected;
    };
    const Case cases[] = {
        {"zero", 0, FieldOrientation::Normal},
        {"quarter", 90, FieldOrientation::Rotated90},
        {"half", 180, FieldOrientation::Inverted180},
        {"three quarters", 270, FieldOrientation::Rotated270},
        {"full turn", 360, FieldOrientation::Normal},
        {"negative quarter", -90, FieldOrientation::Rotated270},
        {"more than a turn", 450, FieldOrientation::Rotated90},
        {"negative more than a turn", -630, FieldOrientation::Rotated90},
        {"not a quarter turn", 45, std::nullopt},
        {"smallest int", std::numeric_limits<int32_t>::min(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(LabelLayout::ToOrientation(c.degrees), c.expected) << c.name;
}

TEST(LabelLayout, AnchorFactors)
{
    struct Case {
        AnchorPoint anchor;
        AnchorFractions expected;
    };
    const Case cases[] = {
        {AnchorPoint::TopLeft, {0, 0}},          {AnchorPoint::TopCenter, {0.5, 0}},
        {AnchorPoint::TopRight, {1, 0}},         {AnchorPoint::MiddleLeft, {0, 0.5}},
        {AnchorPoint::MiddleCenter, {0.5, 0.5}}, {AnchorPoint::MiddleRight, {1, 0.5}},
        {AnchorPoint::BottomLeft, {0, 1}},       {AnchorPoint::BottomCenter, {0.5, 1}},
        {AnchorPoint::BottomRight, {1, 1}},      {static_cast<AnchorPoint>(42), {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LabelLayout::AnchorFactors(c.anchor), c.expected) << EnumName(c.anchor).toStdString();
}

TEST(LabelLayout, TopLeftTurnsTheBoxAboutTheAnchor)
{
    struct Case {
        const char* name;
        AnchorPoint anchor;
        int32_t x, y, w, h;
        FieldOrientation orientation;
        LabelPoint expected;
    };
    const Case cases[] = {
        {"centre, normal",
         AnchorPoint::MiddleCenter,
         50000,
         30000,
         20000,
         10000,
         FieldOrientation::Normal,
         {40000, 25000}},
        {"centre, 90",
         AnchorPoint::MiddleCenter,
         50000,
         30000,
         20000,
         10000,
         FieldOrientation::Rotated90,
         {45000, 20000}},
        {"centre, 180",
         AnchorPoint::MiddleCenter,
         50000,
         30000,
         20000,
         10000,
         FieldOrientation::Inverted180,
         {40000, 25000}},
        {"centre, 270",
         AnchorPoint::MiddleCenter,
         50000,
         30000,
         20000,
         10000,
         FieldOrientation::Rotated270,
         {45000, 20000}},
        {"top left, 90 swings left",
         AnchorPoint::TopLeft,
         5000,
         5000,
         20000,
         10000,
         FieldOrientation::Rotated90,
         {-5000, 5000}},
        {"top left, 180",
         AnchorPoint::TopLeft,
         5000,
         5000,
         20000,
         10000,
         FieldOrientation::Inverted180,
         {-15000, -5000}},
        {"top left, 270 swings up",
         AnchorPoint::TopLeft,
         5000,
         5000,
         20000,
         10000,
         FieldOrientation::Rotated270,
         {5000, -15000}},
        {"bottom right, normal",
         AnchorPoint::BottomRight,
         5000,
         5000,
         20000,
         10000,
         FieldOrientation::Normal,
         {-15000, -5000}},
        {"odd size halves away from zero", AnchorPoint::MiddleCenter, 0, 0, 3, 5, FieldOrientation::Normal, {-2, -3}},
        {"saturates below int32",
         AnchorPoint::TopRight,
         std::numeric_limits<int32_t>::min(),
         0,
         1000,
         10,
         FieldOrientation::Normal,
         {std::numeric_limits<int32_t>::min(), 0}},
    };
    for (const auto& c : cases) {
        RectangleObject r;
        r.Anchor = c.anchor;
        r.X = c.x;
        r.Y = c.y;
        r.Width = c.w;
        r.Height = c.h;
        const auto p = LabelLayout::TopLeft(r, c.orientation);
        EXPECT_EQ(p, c.expected) << c.name << ": got " << p.X << ", " << p.Y;
    }
}

TEST(LabelLayout, SaturateToInt32)
{
    struct Case {
        const char* name;
        double value;
        int32_t expected;
    };
    constexpr int32_t max = std::numeric_limits<int32_t>::max();
    constexpr int32_t min = std::numeric_limits<int32_t>::min();
    const Case cases[] = {
        {"half up", 2.5, 3},
        {"half down", -2.5, -3},
        {"below half", 2.4999, 2},
        {"not a number", std::nan(""), 0},
        {"above the range", 3e9, max},
        {"rounds onto the top", 2147483646.6, max},
        {"infinity", INFINITY, max},
        {"below the range", -3e9, min},
        {"rounds past the bottom", -2147483648.6, min},
        {"minus infinity", -INFINITY, min},
    };
    for (const auto& c : cases) EXPECT_EQ(SaturateToInt32(c.value), c.expected) << c.name;
}

TEST(LabelLayout, PrintableObjectsOpenGroups)
{
    auto named = [](const char* name, bool visible = true, bool printable = true) {
        auto r = std::make_unique<RectangleObject>();
        r->Name = name;
        r->Visible = visible;
        r->NotPrintable = !printable;
        return r;
    };
    ObjectList objects;
    objects.push_back(named("first"));
    objects.push_back(named("hidden", false));
    {
        auto hiddenGroup = std::make_unique<GroupObject>();
        hiddenGroup->Visible = false;
        hiddenGroup->Children.push_back(named("in hidden group"));
        objects.push_back(std::move(hiddenGroup));
    }
    {
        auto inner = std::make_unique<GroupObject>();
        inner->Children.push_back(named("inner"));
        auto group = std::make_unique<GroupObject>();
        group->Name = "group";
        group->Children.push_back(named("child one"));
        group->Children.push_back(named("not printable child", true, false));
        group->Children.push_back(std::move(inner));
        group->Children.push_back(named("child two"));
        objects.push_back(std::move(group));
    }
    objects.push_back(named("not printable", true, false));
    objects.push_back(named("last"));

    std::vector<QString> names;
    for (const auto* o : LabelLayout::PrintableObjects(objects)) names.push_back(o->Name);
    EXPECT_EQ(names, (std::vector<QString>{"first", "child one", "inner", "child two", "last"}));
}
