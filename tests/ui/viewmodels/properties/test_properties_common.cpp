#include "PropertiesFixture.h"

#include "rendering/PrintedMeasure.h"
#include "ui/services/AppSettingsStore.h"
#include "ui/viewmodels/mainview/MainViewModel.h"

#include <QTemporaryDir>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::Decimal;
using UI::ViewModels::OptionalDecimal;
using UI::ViewModels::PropertiesViewModel;

namespace {

class PropertiesCommon : public PropertiesTest {};

TEST_F(PropertiesCommon, SelectionStatesDecideWhatShowsAndWhetherEditsApply)
{
    auto& a = Add<Core::RectangleObject>();
    auto& b = Add<Core::RectangleObject>();
    auto& c = Add<Core::RectangleObject>();

    EXPECT_TRUE(vm->IsEmpty());
    EXPECT_EQ(vm->TypeName(), QString());

    Select({&a, &b, &c});
    EXPECT_TRUE(vm->IsMany());
    EXPECT_FALSE(vm->IsEmpty());
    EXPECT_EQ(vm->ManyText(),
              QStringLiteral("3 objects selected. Use the ribbon to align, distribute, arrange or group."));
    vm->SetX(Dec("1"));
    vm->SetName(QStringLiteral("Other"));
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(a.X, 5000);
    EXPECT_EQ(a.Name, QStringLiteral("Obj1"));

    Select(b);
    EXPECT_FALSE(vm->IsMany());
    EXPECT_TRUE(vm->IsNotText());
    EXPECT_EQ(vm->TypeName(), QStringLiteral("Rectangle"));
    EXPECT_EQ(vm->Name(), QStringLiteral("Obj2"));
}

TEST_F(PropertiesCommon, ALockedObjectTakesOnlyItsUnlocking)
{
    auto& r = Add<Core::RectangleObject>();
    r.Locked = true;
    Select(r);
    EXPECT_FALSE(vm->IsEditable());

    vm->SetX(Dec("1"));
    vm->SetWidth(Dec("3"));
    vm->SetName(QStringLiteral("Moved"));
    vm->Shape().SetFilled(true);
    vm->SetLineAngle(Dec("90"));
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(r.X, 5000);
    EXPECT_EQ(r.Rotation, 0);
    EXPECT_EQ(r.Fill, Core::FillStyle::None);

    vm->SetLocked(false);
    EXPECT_EQ(keys, std::vector<QString>{KeyOf(r, "Locked")});
    EXPECT_FALSE(r.Locked);
    EXPECT_TRUE(vm->IsEditable());
    EXPECT_GE(Count(&PropertiesViewModel::IsEditableChanged), 1);
}

TEST_F(PropertiesCommon, NamesLoseSpacesAndStayUniqueIgnoringCaseAtAnyDepth)
{
    auto& group = Add<Core::GroupObject>();
    auto inner = std::make_unique<Core::TextObject>();
    inner->Name = QStringLiteral("Box1");
    group.Children.emplace_back(std::move(inner));
    auto& r = Add<Core::RectangleObject>();

    struct Case {
        const char* name;
        QString typed;
        QString stored;
        bool applied;
    } cases[] = {
        {"spaces are removed", QStringLiteral("Lot A 1"), QStringLiteral("LotA1"), true},
        {"other white space stays", QStringLiteral("Lot\tB"), QStringLiteral("Lot\tB"), true},
        {"a grouped object's name in other case is taken", QStringLiteral("box 1"), QStringLiteral("Lot\tB"), false},
        {"only spaces", QStringLiteral("   "), QStringLiteral("Lot\tB"), false},
        {"empty", QString(), QStringLiteral("Lot\tB"), false},
        {"its own name in other case", QStringLiteral("LOT\tb"), QStringLiteral("LOT\tb"), true},
    };
    Select(r);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keys.clear();
        vm->SetName(c.typed);
        EXPECT_EQ(r.Name, c.stored);
        EXPECT_EQ(keys.size(), c.applied ? 1u : 0u);
    }
    // The accepted edit reloads the box, so a typed space vanishes at once.
    vm->SetName(QStringLiteral("Obj 9"));
    EXPECT_EQ(vm->Name(), QStringLiteral("Obj9"));
}

TEST_F(PropertiesCommon, DescriptionOfBlanksRemovesIt)
{
    auto& r = Add<Core::RectangleObject>();
    r.Description = QStringLiteral("old");
    Select(r);
    vm->SetDescription(QStringLiteral("   "));
    EXPECT_FALSE(r.Description.has_value());
    EXPECT_EQ(vm->Description(), QString());
    EXPECT_EQ(keys.size(), 1u);
}

TEST_F(PropertiesCommon, PositionMovesTheObjectAndAGroupWithItsChildren)
{
    auto& r = Add<Core::RectangleObject>(12000, 3000);
    Select(r);
    vm->SetX(Dec("10"));
    EXPECT_EQ(r.X, 10000);
    vm->SetY(Dec("4.5"));
    EXPECT_EQ(r.Y, 4500);
    vm->SetX(std::nullopt);
    EXPECT_EQ(r.X, 10000);

    auto& group = Add<Core::GroupObject>(12000, 12000);
    auto child = std::make_unique<Core::RectangleObject>();
    child->X = 14000;
    child->Y = 13000;
    Core::LabelObject* inner = child.get();
    group.Children.emplace_back(std::move(child));
    Select(group);
    vm->SetX(Dec("10"));
    EXPECT_EQ(group.X, 10000);
    EXPECT_EQ(inner->X, 12000);
    EXPECT_EQ(inner->Y, 13000);
}

TEST_F(PropertiesCommon, SizesNeedAKindWithASizeAndAreAtLeastAQuarterMillimetre)
{
    struct Case {
        const char* name;
        Core::ObjectKind kind;
        OptionalDecimal width;
        int32_t stored;  // the width afterwards
        bool reported;
    } cases[] = {
        {"a rectangle takes 12.5 mm", Core::ObjectKind::Rectangle, Dec("12.5"), 12500, true},
        {"0.1 mm becomes the minimum", Core::ObjectKind::Rectangle, Dec("0.1"), 250, true},
        {"zero is refused", Core::ObjectKind::Rectangle, Dec("0"), 20000, false},
        {"empty is refused", Core::ObjectKind::Rectangle, std::nullopt, 20000, false},
        {"a line's width is its length", Core::ObjectKind::Line, Dec("30"), 30000, true},
        {"an image", Core::ObjectKind::Image, Dec("7"), 7000, true},
        {"an inverse area", Core::ObjectKind::Inverse, Dec("7"), 7000, true},
        {"a text has no size", Core::ObjectKind::Text, Dec("7"), 20000, false},
        {"a barcode has no size", Core::ObjectKind::Barcode, Dec("7"), 20000, false},
        {"a group has no size", Core::ObjectKind::Group, Dec("7"), 20000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core::LabelObject* o = nullptr;
        switch (c.kind) {
        case Core::ObjectKind::Rectangle:
            o = &Add<Core::RectangleObject>();
            break;
        case Core::ObjectKind::Line:
            o = &Add<Core::LineObject>();
            break;
        case Core::ObjectKind::Image:
            o = &Add<Core::ImageObject>();
            break;
        case Core::ObjectKind::Inverse:
            o = &Add<Core::InverseObject>();
            break;
        case Core::ObjectKind::Text:
            o = &Add<Core::TextObject>();
            break;
        case Core::ObjectKind::Barcode:
            o = &Add<Core::BarcodeObject>();
            break;
        case Core::ObjectKind::Group:
            o = &Add<Core::GroupObject>();
            break;
        case Core::ObjectKind::Ellipse:
            o = &Add<Core::EllipseObject>();
            break;
        }
        Select(*o);
        vm->SetWidth(c.width);
        EXPECT_EQ(o->Width, c.stored);
        EXPECT_EQ(keys.size(), c.reported ? 1u : 0u);
    }
}

TEST_F(PropertiesCommon, HeightIsHiddenForLinesAndTheLineStepsByFifteen)
{
    auto& line = Add<Core::LineObject>();
    Select(line);
    EXPECT_TRUE(vm->HasSize());
    EXPECT_FALSE(vm->HasHeight());
    EXPECT_EQ(vm->AngleIncrement(), Decimal(15));
    auto& r = Add<Core::RectangleObject>();
    Select(r);
    EXPECT_TRUE(vm->HasHeight());
    EXPECT_EQ(vm->AngleIncrement(), Decimal(90));
}

TEST_F(PropertiesCommon, AnglesFoldIntoAFullTurn)
{
    struct Load {
        int32_t rotation;
        int64_t shown;
    } loads[] = {{-90, 270}, {405, 45}, {0, 0}, {-720, 0}};
    auto& r = Add<Core::RectangleObject>();
    for (const Load& l : loads) {
        r.Rotation = l.rotation;
        Select(r);
        EXPECT_EQ(vm->LineAngle(), Decimal(l.shown)) << l.rotation;
    }

    struct Edit {
        const char* typed;
        int32_t stored;
    } edits[] = {{"45", 45}, {"359.5", 0}, {"450", 90}, {"0.5", 0}, {"1.5", 2}, {"-30", 330}};
    for (const Edit& e : edits) {
        r.Rotation = 7;
        Select(r);
        vm->SetLineAngle(Dec(e.typed));
        EXPECT_EQ(r.Rotation, e.stored) << e.typed;
    }

    auto& group = Add<Core::GroupObject>();
    Select(group);
    EXPECT_FALSE(vm->CanRotate());
    vm->SetLineAngle(Dec("90"));
    EXPECT_EQ(group.Rotation, 0);
}

TEST_F(PropertiesCommon, TheRotationSliderSnapsToQuarterTurnsTiesToEven)
{
    struct Case {
        double slider;
        int32_t stored;
    } cases[] = {{130, 90}, {135, 180}, {45, 0}, {225, 180}, {270, 270}};
    auto& t = Add<Core::TextObject>();
    for (const Case& c : cases) {
        t.Rotation = 0;
        if (c.slider == 45) t.Rotation = 90;  // so that 0 is a change
        Select(t);
        vm->SetRotationSlider(c.slider);
        EXPECT_EQ(t.Rotation, c.stored) << c.slider;
        EXPECT_EQ(vm->RotationSlider(), static_cast<double>(c.stored));
    }
}

TEST_F(PropertiesCommon, ChangingTheAnchorKeepsTheBoxWhereItIs)
{
    struct Case {
        const char* name;
        int32_t rotation;
        int anchor;
        int32_t x, y;
    } cases[] = {
        {"unturned, to bottom right", 0, 8, 25000, 15000},
        {"quarter turn, to bottom right", 90, 8, -5000, 25000},
        {"unturned, to the middle", 0, 4, 15000, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& r = Add<Core::RectangleObject>(5000, 5000, 20000, 10000);
        r.Rotation = c.rotation;
        Select(r);
        vm->SetIsAnchor(c.anchor, true);
        EXPECT_EQ(r.X, c.x);
        EXPECT_EQ(r.Y, c.y);
        EXPECT_EQ(static_cast<int>(r.Anchor), c.anchor);
        EXPECT_TRUE(vm->IsAnchor(c.anchor));
        EXPECT_EQ(keys, std::vector<QString>{KeyOf(r, "AnchorIndex")});
    }
}

TEST_F(PropertiesCommon, LengthsShowInTheDocumentUnitRoundedHalfToEven)
{
    struct Case {
        Core::LengthUnit unit;
        int32_t um;
        const char* shown;
        const char* suffix;
    } cases[] = {
        {Core::LengthUnit::Millimeter, 12345, "12.34", "mm"}, {Core::LengthUnit::Millimeter, 12355, "12.36", "mm"},
        {Core::LengthUnit::Inch, 12345, "0.486", "in"},       {Core::LengthUnit::Centimeter, 500, "0.05", "cm"},
        {Core::LengthUnit::Point, 12345, "12.34", "mm"},      {Core::LengthUnit::Dot, 1000, "1", "mm"},
    };
    auto& r = Add<Core::RectangleObject>();
    for (const Case& c : cases) {
        doc.Setup.DisplayUnit = c.unit;
        r.X = c.um;
        Select(r);
        EXPECT_EQ(vm->X(), Dec(c.shown)) << c.um;
        EXPECT_EQ(vm->UnitSuffix(), QLatin1String(c.suffix));
    }
    doc.Setup.DisplayUnit = Core::LengthUnit::Inch;
    Select(r);
    EXPECT_EQ(vm->LabelWidth(), QStringLiteral("Width (in)"));
    vm->SetX(Dec("1"));
    EXPECT_EQ(r.X, 25400);
}

TEST_F(PropertiesCommon, ALanguageSwitchAnnouncesTheCaptionsWithUnits)
{
    auto& r = Add<Core::RectangleObject>();
    Select(r);
    UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::Spanish);
    vm->RefreshTexts();
    EXPECT_EQ(Count(&PropertiesViewModel::LabelWidthChanged), 1);
    EXPECT_EQ(vm->LabelWidth(), QStringLiteral("Ancho (mm)"));
    EXPECT_EQ(vm->TypeName(), QStringLiteral("Rectángulo"));
}

TEST_F(PropertiesCommon, ChoosingFixedKeepsWhatAVariableShowedNow)
{
    auto date = std::make_unique<Core::CurrentDateVariable>();
    date->Name = QStringLiteral("Today");
    doc.Variables.emplace_back(std::move(date));
    auto& b = Add<Core::BarcodeObject>();
    b.Source = Core::ValueSource::Variable(QStringLiteral("today"));
    Select(b);
    EXPECT_EQ(vm->SourceIndex(), 1);
    EXPECT_TRUE(vm->IsVariableSource());
    const QString sample = vm->VariableSample();
    EXPECT_FALSE(sample.isEmpty());
    EXPECT_EQ(vm->SourceOptions(), (QStringList{QStringLiteral("Fixed value"), QStringLiteral("Today")}));

    vm->SetSourceIndex(0);
    EXPECT_EQ(b.Source.Kind, Core::ValueSourceKind::Fixed);
    EXPECT_EQ(b.Source.FixedValue, sample);
    EXPECT_FALSE(b.Source.VariableName.has_value());
    EXPECT_EQ(keys, std::vector<QString>{KeyOf(b, "SourceIndex")});

    vm->SetSourceIndex(1);
    EXPECT_EQ(b.Source.Kind, Core::ValueSourceKind::Variable);
    EXPECT_EQ(b.Source.VariableName, QStringLiteral("Today"));
    vm->SetSourceIndex(2);
    EXPECT_EQ(b.Source.VariableName, QStringLiteral("Today"));
    EXPECT_EQ(keys.size(), 2u);
}

TEST_F(PropertiesCommon, ASourceNamingAMissingVariableLoadsAsFixed)
{
    auto& t = Add<Core::TextObject>();
    t.Source = Core::ValueSource::Variable(QStringLiteral("Gone"));
    Select(t);
    EXPECT_EQ(vm->SourceIndex(), 0);
    EXPECT_EQ(vm->VariableSample(), QString());
}

TEST_F(PropertiesCommon, OutlineFillAndCornerRadiusFollowTheKind)
{
    auto& e = Add<Core::EllipseObject>();
    e.Fill = Core::FillStyle::Percent50;
    Select(e);
    EXPECT_EQ(vm->Shape().CornerRadius(), Decimal(0));
    EXPECT_FALSE(vm->Shape().Filled());
    vm->Shape().SetCornerRadius(Dec("2"));
    EXPECT_TRUE(keys.empty());
    vm->Shape().SetFilled(true);
    EXPECT_EQ(e.Fill, Core::FillStyle::Solid);
    vm->Shape().SetThickness(Dec("1.5"));
    EXPECT_EQ(e.OutlineThickness, 1500);
    vm->Shape().SetThickness(Dec("0"));
    EXPECT_EQ(e.OutlineThickness, 1500);

    auto& r = Add<Core::RectangleObject>();
    Select(r);
    vm->Shape().SetCornerRadius(Dec("-1"));
    EXPECT_EQ(r.CornerRadius, 0);
    vm->Shape().SetCornerRadius(Dec("2.25"));
    EXPECT_EQ(r.CornerRadius, 2250);

    auto& line = Add<Core::LineObject>();
    Select(line);
    vm->Line().SetThickness(Dec("0.8"));
    EXPECT_EQ(line.Thickness, 800);
    vm->Shape().SetFilled(true);
    EXPECT_EQ(keys.size(), 1u);
}

TEST_F(PropertiesCommon, AnEditThatChangesNothingKeepsTheTypedValue)
{
    auto& r = Add<Core::RectangleObject>(0, 0, 250, 250);
    Select(r);
    vm->SetWidth(Dec("0.2"));
    EXPECT_EQ(r.Width, 250);
    EXPECT_EQ(keys.size(), 1u);  // the closure accepts; the controller then records nothing
}

TEST_F(PropertiesCommon, LoadingNeverWritesIntoTheObject)
{
    auto& r = Add<Core::RectangleObject>(1234, 5678, 9999, 8888);
    r.Rotation = 405;
    Select(r);
    vm->Refresh();
    vm->RefreshTexts();
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(r.Rotation, 405);
    EXPECT_EQ(r.X, 1234);
}

// The panel inside the real controller: an applied edit is one undo step per field and object.
class PropertiesInMainViewModel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureGuiApplication(); }
    void SetUp() override
    {
        UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::English);
        UI::ViewModels::MainViewModelServices parts;
        auto panel = std::make_unique<PropertiesViewModel>();
        props = panel.get();
        parts.Properties = std::move(panel);
        parts.SettingsPath = dir.filePath(QStringLiteral("settings.json"));
        main = std::make_unique<UI::ViewModels::MainViewModel>(settings, measure, std::move(parts));
    }
    QTemporaryDir dir;
    UI::Services::AppSettings settings;
    const Rendering::PrintedMeasure measure;
    std::unique_ptr<UI::ViewModels::MainViewModel> main;
    PropertiesViewModel* props = nullptr;
};

TEST_F(PropertiesInMainViewModel, RepeatedEditsOfOneFieldAreOneUndoStep)
{
    auto rect = std::make_unique<Core::RectangleObject>();
    rect->Width = rect->Height = 10000;
    Core::LabelObject* r = rect.get();
    main->Controller().Document().Objects.emplace_back(std::move(rect));
    main->Controller().Commit();
    const int before = main->Controller().History().UndoCount();
    main->Controller().OnSelectionChanged({r});

    props->SetX(Dec("1"));
    props->SetX(Dec("1.5"));
    props->SetX(Dec("2"));
    EXPECT_EQ(r->X, 2000);
    EXPECT_EQ(main->Controller().History().UndoCount(), before + 1);
    props->SetY(Dec("3"));
    EXPECT_EQ(main->Controller().History().UndoCount(), before + 2);
    EXPECT_EQ(props->Y(), Dec("3"));

    main->Controller().Undo();
    EXPECT_EQ(main->Controller().Document().Objects.front()->Y, 0);
    EXPECT_EQ(main->Controller().Document().Objects.front()->X, 2000);
}

}  // namespace
