#include "ui/styles/ButtonIcon.h"

#include "ui/assets/Icons.h"
#include "ui/localization/Texts.h"

#include <QAbstractButton>
#include <QCoreApplication>

namespace TarelBarcode::UI::Controls {

namespace {

using Assets::IconKey;

constexpr const char* kSourceProperty = "ButtonIconSource";

struct Caption {
    const char* TextKey;
    IconKey Icon;
};

const Caption kCaptions[] = {
    {"Accept", IconKey::IconCheck}, {"Cancel", IconKey::IconCancel},       {"Close", IconKey::IconClose},
    {"CmdSave", IconKey::IconSave}, {"FileDontSave", IconKey::IconDelete},
};

}  // namespace

QIcon ButtonIcon::Source(const QAbstractButton* button)
{
    return button->property(kSourceProperty).value<QIcon>();
}

void ButtonIcon::SetSource(QAbstractButton* button, const QIcon& icon)
{
    if (icon.isNull()) {
        button->setProperty(kSourceProperty, QVariant());
        button->setIcon(QIcon());
        return;
    }
    button->setProperty(kSourceProperty, QVariant::fromValue(icon));
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
}

void ButtonIcon::Set(QAbstractButton* button, IconKey key)
{
    if (!QCoreApplication::instance() || Assets::Art(key).Kind != Assets::IconKind::Image) return;
    SetSource(button, Assets::Icon(key));
}

void ButtonIcon::Set(QAbstractButton* button, QStringView key)
{
    if (const auto found = Assets::FindIcon(key)) Set(button, *found);
}

void ButtonIcon::SetForText(QAbstractButton* button, const QString& text)
{
    const auto& texts = Localization::Texts::Current();
    for (const auto& caption : kCaptions) {
        if (texts[QString::fromLatin1(caption.TextKey)] == text) {
            Set(button, caption.Icon);
            return;
        }
    }
}

}  // namespace TarelBarcode::UI::Controls
