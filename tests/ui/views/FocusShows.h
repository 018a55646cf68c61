#pragma once

#include "ui/styles/Skins.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <algorithm>

namespace TarelBarcode::Testing {

// How many pixels of the control drawn with the keys stand out (3:1) from the same pixels drawn
// without them: a ring, a frame or a caret the eye finds. The control has the keys again after.
inline int StandingOut(QWidget& control, Qt::FocusReason reason = Qt::TabFocusReason)
{
    const auto settle = [] {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    };
    const QImage with = control.grab().toImage();
    control.clearFocus();
    settle();
    const QImage without = control.grab().toImage();
    control.setFocus(reason);
    settle();
    int count = 0;
    for (int y = 0; y < std::min(with.height(), without.height()); ++y)
        for (int x = 0; x < std::min(with.width(), without.width()); ++x)
            if (UI::Styles::ContrastRatio(with.pixelColor(x, y), without.pixelColor(x, y)) >= 3.0) ++count;
    return count;
}

// A ring is at least a line along the control's shorter side.
inline bool ShowsItHasTheKeys(QWidget& control)
{
    return StandingOut(control) >= std::max(8, std::min(control.width(), control.height()) / 2);
}

}  // namespace TarelBarcode::Testing
