#include "ui/styles/Skins.h"

#include "ui/styles/FocusRing.h"
#include "ui/styles/StyleSheet.h"

#include <QApplication>
#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace TarelBarcode::UI::Styles {

namespace {

struct State {
    AppSkin Current = AppSkin::TarelLight;
    ThemeVariant Variant = ThemeVariant::Light;
    QHash<QString, QColor> Published;
    bool Touch = false;
};

QString ApplicationSheet(const State& state)
{
    QString sheet = RenderStyleSheet(state.Published);
    if (state.Touch) sheet += RenderStyleSheet(state.Published, TouchStyleSheetTemplate());
    return sheet;
}

State& Shared()
{
    static State state;
    return state;
}

int RoundChannel(double v)
{
    return static_cast<int>(std::nearbyint(v));
}  // default mode: halves to even

QColor CheckedInk(const SkinPalette& p)
{
    // The brand colour is dark in every skin: on a dark ribbon the checked text takes the ink.
    return p.IsDark ? p.Ink : p.Brand;
}

QColor AccentFill(const SkinPalette& p)
{
    // The nearest shade of the accent on which the on-accent text is legible.
    const QColor white(255, 255, 255), black(0, 0, 0);
    const std::pair<QColor, double> shades[] = {{black, 0.0}, {black, 0.15}, {white, 0.2}, {black, 0.3},
                                                {white, 0.4}, {black, 0.45}, {white, 0.6}};
    for (const auto& [toward, t] : shades) {
        const QColor fill = Skins::Mix(p.Accent, toward, t);
        if (ContrastRatio(p.OnAccent, fill) >= MinimumTextContrast) return fill;
    }
    return p.Accent;
}

// A text colour moved toward the ink until it reads on every background of the skin: a dim
// green on a navy panel does not, nor the cyan accent on white.
QColor ReadableInk(const SkinPalette& p, const QColor& wanted)
{
    for (int step = 0; step <= 10; ++step) {
        const QColor ink = Skins::Mix(wanted, p.Ink, step / 10.0);
        const bool readable = std::ranges::all_of(std::array{p.Window, p.Panel, p.Surface}, [&ink](const QColor& back) {
            return ContrastRatio(ink, back) >= MinimumTextContrast;
        });
        if (readable) return ink;
    }
    return p.Ink;
}

QColor GoodInk(const SkinPalette& p)
{
    return ReadableInk(p, p.IsDark ? QColor(0x4A, 0xDE, 0x80) : QColor(0x14, 0x70, 0x4C));
}

// Secondary text: the skin's muted colour, where it reads on the skin's backgrounds.
QColor MutedInk(const SkinPalette& p)
{
    return ReadableInk(p, p.Muted);
}

// The focus ring: the accent, moved toward the ink until it stands out (3:1) from every
// background a focused control sits on.
QColor FocusInk(const SkinPalette& p)
{
    for (int step = 0; step <= 10; ++step) {
        const QColor ink = Skins::Mix(p.Accent, p.Ink, step / 10.0);
        const bool seen = std::ranges::all_of(std::array{p.Window, p.Panel, p.Ribbon, p.Surface},
                                              [&ink](const QColor& back) { return ContrastRatio(ink, back) >= 3.0; });
        if (seen) return ink;
    }
    return p.Ink;
}

QColor SelectedFill(const SkinPalette& p)
{
    return Skins::Mix(p.Accent, p.Window, 0.7);
}

// A text colour that keeps its hue (an error's red, a warning's amber, the default star's gold):
// darkened on a light skin, lightened on a dark one, until it reads on each of the backgrounds.
QColor HueInk(const SkinPalette& p, const QColor& wanted, std::initializer_list<QColor> backgrounds)
{
    const QColor toward = p.IsDark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    for (int step = 0; step <= 20; ++step) {
        const QColor ink = Skins::Mix(wanted, toward, step / 20.0);
        const bool readable = std::ranges::all_of(
            backgrounds, [&ink](const QColor& back) { return ContrastRatio(ink, back) >= MinimumTextContrast; });
        if (readable) return ink;
    }
    return p.Ink;
}

QColor ErrorInk(const SkinPalette& p)
{
    return HueInk(p, QColor(0xD6, 0x45, 0x45), {p.Window, p.Panel, p.Ribbon, p.Surface});
}

QColor WarningInk(const SkinPalette& p)
{
    return HueInk(p, QColor(0xB7, 0x79, 0x1F), {p.Window, p.Panel, p.Ribbon, p.Surface});
}

// The default printer's star sits on a selected row too.
QColor GoldInk(const SkinPalette& p)
{
    return HueInk(p, p.Gold, {p.Window, p.Panel, p.Surface, SelectedFill(p)});
}

}  // namespace

double RelativeLuminance(const QColor& c)
{
    auto channel = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Skins& Skins::Notifier()
{
    static Skins* notifier = new Skins;  // lives as long as the process; handlers may outlive any window
    return *notifier;
}

const std::vector<AppSkin>& Skins::All()
{
    static const std::vector<AppSkin> all = [] {
        std::vector<AppSkin> skins;
        for (int32_t i = 0; i < SkinCount; ++i) skins.push_back(static_cast<AppSkin>(i));
        return skins;
    }();
    return all;
}

const SkinPalette& Skins::Palette(AppSkin skin)
{
    const auto index = Core::IsDefined(skin) ? static_cast<size_t>(skin) : size_t{0};
    return SkinPalettes()[index];
}

AppSkin Skins::Current()
{
    return Shared().Current;
}

ThemeVariant Skins::RequestedVariant()
{
    return Shared().Variant;
}

QColor Skins::Mix(const QColor& a, const QColor& b, double t)
{
    const double keep = 1.0 - t;
    auto channel = [&](int x, int y) { return std::clamp(RoundChannel(x * keep + y * t), 0, 255); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()), 255);
}

std::vector<SkinResource> Skins::Resources(const SkinPalette& p)
{
    const QColor white(255, 255, 255), black(0, 0, 0);
    return {
        {QStringLiteral("TarelNightColor"), p.Brand},
        {QStringLiteral("TarelGoldColor"), p.Gold},
        {QStringLiteral("TarelWindowBrush"), p.Window},
        {QStringLiteral("TarelPanelBrush"), p.Panel},
        {QStringLiteral("TarelRibbonBrush"), p.Ribbon},
        {QStringLiteral("TarelSurfaceBrush"), p.Surface},
        {QStringLiteral("TarelLineBrush"), p.Line},
        {QStringLiteral("TarelInkBrush"), p.Ink},
        {QStringLiteral("TarelMutedBrush"), MutedInk(p)},
        {QStringLiteral("TarelNightBrush"), p.Brand},
        {QStringLiteral("TarelCyanBrush"), p.Accent},
        {QStringLiteral("TarelGoldBrush"), p.Gold},
        {QStringLiteral("TarelOnAccentBrush"), p.OnAccent},
        {QStringLiteral("TarelCodeBrush"), p.Code},
        {QStringLiteral("TarelCodeInkBrush"), p.CodeInk},
        {QStringLiteral("TarelHoverBrush"), Mix(p.Accent, p.Window, 0.82)},
        {QStringLiteral("TarelSelectedBrush"), SelectedFill(p)},
        {QStringLiteral("SystemAccentColor"), p.Accent},
        {QStringLiteral("SystemAccentColorLight1"), Mix(p.Accent, white, 0.2)},
        {QStringLiteral("SystemAccentColorLight2"), Mix(p.Accent, white, 0.4)},
        {QStringLiteral("SystemAccentColorLight3"), Mix(p.Accent, white, 0.6)},
        {QStringLiteral("SystemAccentColorDark1"), Mix(p.Accent, black, 0.15)},
        {QStringLiteral("SystemAccentColorDark2"), Mix(p.Accent, black, 0.3)},
        {QStringLiteral("SystemAccentColorDark3"), Mix(p.Accent, black, 0.45)},
        {QStringLiteral("AccentButtonForeground"), p.OnAccent},
        {QStringLiteral("AccentButtonForegroundPointerOver"), p.OnAccent},
        {QStringLiteral("AccentButtonForegroundPressed"), p.OnAccent},
        // Derived for legibility: text of a checked ribbon toggle, and an accent fill that keeps
        // on-accent text readable.
        {QStringLiteral("TarelCheckedInk"), CheckedInk(p)},
        {QStringLiteral("TarelAccentFill"), AccentFill(p)},
        {QStringLiteral("TarelGoodInk"), GoodInk(p)},
        {QStringLiteral("TarelAccentInk"), ReadableInk(p, p.Accent)},
        {QStringLiteral("TarelErrorInk"), ErrorInk(p)},
        {QStringLiteral("TarelWarningInk"), WarningInk(p)},
        {QStringLiteral("TarelGoldInk"), GoldInk(p)},
        {QStringLiteral("TarelFocusBrush"), FocusInk(p)},
    };
}

QColor Skins::Resource(const QString& key)
{
    return Shared().Published.value(key);
}

QPalette Skins::ToQPalette(const SkinPalette& p)
{
    QPalette palette;
    auto all = [&](QPalette::ColorRole role, const QColor& colour) { palette.setColor(role, colour); };
    all(QPalette::Window, p.Window);
    all(QPalette::WindowText, p.Ink);
    all(QPalette::Base, p.Window);
    all(QPalette::AlternateBase, p.Surface);
    all(QPalette::Text, p.Ink);
    all(QPalette::Button, p.Surface);
    all(QPalette::ButtonText, p.Ink);
    all(QPalette::BrightText, p.OnAccent);
    all(QPalette::ToolTipBase, p.Surface);
    all(QPalette::ToolTipText, p.Ink);
    all(QPalette::PlaceholderText, p.Muted);
    all(QPalette::Highlight, p.Accent);
    all(QPalette::HighlightedText, p.OnAccent);
    // On a light window the accent is too pale for link text; the brand colour reads.
    all(QPalette::Link, p.IsDark ? p.Accent : p.Brand);
    all(QPalette::LinkVisited, p.IsDark ? p.Accent : p.Brand);
    // Fusion draws its bevels and frames from these.
    all(QPalette::Light, Mix(p.Surface, p.Window, 0.5));
    all(QPalette::Midlight, Mix(p.Surface, p.Line, 0.5));
    all(QPalette::Mid, p.Line);
    all(QPalette::Dark, Mix(p.Line, p.Ink, 0.3));
    all(QPalette::Shadow, Mix(p.Line, p.Ink, 0.6));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, p.Muted);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, p.Line);
    return palette;
}

void Skins::Apply(AppSkin skin)
{
    State& state = Shared();
    state.Current = Core::IsDefined(skin) ? skin : AppSkin::TarelLight;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;

    const SkinPalette& palette = Palette(state.Current);
    state.Published.clear();
    for (const auto& resource : Resources(palette)) state.Published.insert(resource.Key, resource.Value);
    state.Variant = palette.IsDark ? ThemeVariant::Dark : ThemeVariant::Light;

    QGuiApplication::setPalette(ToQPalette(palette));
    if (auto* widgets = qobject_cast<QApplication*>(app)) {
        widgets->setStyleSheet(ApplicationSheet(state));
        FocusRing::Follow();
    }
    emit Notifier().Changed();
}

void Skins::UseTouchStyles(bool on)
{
    State& state = Shared();
    if (state.Touch == on) return;
    state.Touch = on;
    // Before the first Apply there is no sheet yet: Apply adds it.
    if (state.Published.isEmpty()) return;
    if (auto* widgets = qobject_cast<QApplication*>(QCoreApplication::instance()))
        widgets->setStyleSheet(ApplicationSheet(state));
    // The views' own sheets take the touch sheet after them too.
    emit Notifier().Changed();
}

bool Skins::TouchStyles()
{
    return Shared().Touch;
}

}  // namespace TarelBarcode::UI::Styles
