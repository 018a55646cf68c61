#pragma once

#include "ui/assets/IconKeys.h"

#include <QIcon>
#include <QString>
#include <QStringView>

class QAbstractButton;

namespace TarelBarcode::UI::Controls {

// Puts an icon in front of a button's caption. The icon is the button's "ButtonIconSource"
// property; setting it shows the icon at 16 by 16, a null icon returns the plain caption.
class ButtonIcon {
public:
    ButtonIcon() = delete;

    static QIcon Source(const QAbstractButton* button);
    static void SetSource(QAbstractButton* button, const QIcon& icon);

    // The drawn icon of the key; a plain geometry (the globe, the chevron) or an unknown key leaves
    // the button as it is.
    static void Set(QAbstractButton* button, Assets::IconKey key);
    static void Set(QAbstractButton* button, QStringView key);

    // The icon of the common caption the text reads in the current language ("Aceptar" takes the
    // check mark, "No guardar" the bin, ...), compared exactly; any other text changes nothing.
    static void SetForText(QAbstractButton* button, const QString& text);
};

}  // namespace TarelBarcode::UI::Controls
