#include "ui/styles/AppStyle.h"

#include "ui/styles/Skins.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace TarelBarcode::UI::Styles {

namespace {

class AppStyle : public QProxyStyle {
public:
    AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        // Fusion's focus on a list or a slider is a faint line of the accent; the skin's focus
        // ring reads on every skin, as on the buttons.
        const bool ringed = control == CC_ComboBox || control == CC_Slider;
        if (!ringed || !option || !option->state.testFlag(State_HasFocus) || !option->state.testFlag(State_Enabled))
            return;
        const QColor ring = Skins::Resource(QStringLiteral("TarelFocusBrush"));
        if (!ring.isValid()) return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(ring, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(option->rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const bool ring = element == PE_IndicatorRadioButton || element == PE_IndicatorCheckBox;
        if (!ring || !option || option->palette.color(QPalette::Window).lightness() >= 96) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // Fusion outlines the indicator in the window colour darkened by 40 to 50 %; a window
        // colour that darkens to the muted ink gives a ring that reads on a dark window.
        QStyleOptionButton copy;
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option))
            copy = *button;
        else
            static_cast<QStyleOption&>(copy) = *option;
        const QColor ink = option->palette.color(QPalette::PlaceholderText);
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            copy.palette.setColor(group, QPalette::Window, ink.lighter(145));
        QProxyStyle::drawPrimitive(element, &copy, painter, widget);
    }
};

}  // namespace

QStyle* CreateAppStyle()
{
    return new AppStyle;
}

}  // namespace TarelBarcode::UI::Styles
