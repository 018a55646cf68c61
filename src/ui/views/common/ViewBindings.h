#pragma once

#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"

#include <QString>
#include <QVariant>

#include <functional>

class QAbstractButton;
class QLabel;
class QWidget;

namespace TarelBarcode::UI::Views::Bind {

// The widget's text follows the key's text in the current language.
void Text(QLabel* label, const QString& key);
void Text(QAbstractButton* button, const QString& key);
void Tip(QWidget* widget, const QString& key);
// The caption broken into lines no wider than the width, each line centred by the button.
void WrappedText(QAbstractButton* button, const QString& key, int width);
// Breaks text at spaces so no line is wider than the width in the font (a single long word stays).
QString Wrap(const QString& text, const QFont& font, int width);

// Enabled exactly while the command can run with the parameter; a click runs it.
void Command(QAbstractButton* button, ViewModels::Command* command, QVariant parameter = {});
// Calls the observer now and after every change of the property.
void Property(ViewModels::ObservableObject& source, const QString& name, QObject* context,
              std::function<void()> observer);
// A check box, radio or toggle button bound both ways to a boolean property.
void Checked(QAbstractButton* button, ViewModels::ObservableObject& source, const QString& name,
             std::function<bool()> read, std::function<void(bool)> write);
void Visible(QWidget* widget, ViewModels::ObservableObject& source, const QString& name, std::function<bool()> read);
// setVisible, but a widget that has no parent yet is never shown as a window of its own: it shows
// with the parent it is put into.
void SetShown(QWidget* widget, bool shown);

// The widget's tip stays visible while it is disabled; every other tip of the main screen shows
// only on enabled controls.
void TipWhenDisabled(QWidget* widget);
// Tips of disabled controls inside the scope are not shown, unless marked by TipWhenDisabled.
void HideDisabledTipsIn(QWidget* scope);
void InstallDisabledTipFilter();

// A style sheet of the view's own, whose "@Name" colours are the current skin's; it follows every
// skin change.
void LocalStyle(QWidget* widget, QString sheet);

}  // namespace TarelBarcode::UI::Views::Bind
