#pragma once

#include "ui/services/AppSkin.h"

#include <QColor>
#include <QString>

#include <array>

namespace TarelBarcode::UI::Styles {

using Services::AppSkin;

// The members of a palette in declaration order, listed once for the record, its text form and its table.
// clang-format off
#define TAREL_SKIN_COLOURS(X) \
    X(Window) X(Panel) X(Ribbon) X(Surface) X(Line) X(Ink) X(Muted) X(Brand) X(Accent) X(Gold) X(OnAccent) \
    X(Canvas) X(Paper) X(Ruler) X(RulerInk) X(Code) X(CodeInk)
// clang-format on

// A skin: the dark flag and seventeen opaque colours.
struct SkinPalette {
    bool IsDark = false;
#define TAREL_SKIN_MEMBER(name) QColor name;
    TAREL_SKIN_COLOURS(TAREL_SKIN_MEMBER)
#undef TAREL_SKIN_MEMBER

    bool operator==(const SkinPalette&) const = default;
    // "SkinPalette { IsDark = True, Window = #ffffffff, ... }", colours alpha first.
    QString ToString() const;
};

inline constexpr int32_t SkinCount = 12;

// The fixed palette of every skin, in the order of AppSkin.
const std::array<SkinPalette, SkinCount>& SkinPalettes();

}  // namespace TarelBarcode::UI::Styles
