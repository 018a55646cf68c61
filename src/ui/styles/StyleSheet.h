#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringView>

class QWidget;

namespace TarelBarcode::UI::Styles {

// The application style sheet, its focus rings last, with every "@Key" replaced by that resource's colour ("@Key/45"
// gives the colour at 45 % opacity). A key the resources lack stays as written.
QString RenderStyleSheet(const QHash<QString, QColor>& resources);
// The same for a sheet of a view's own.
QString RenderStyleSheet(const QHash<QString, QColor>& resources, QStringView sheetTemplate);
// The template itself, for tests that check every key it names exists.
QStringView StyleSheetTemplate();
// The touch sheet that tablets add after the application's sheet.
QStringView TouchStyleSheetTemplate();
// The touch sheet's sizes, for the rows and boxes that a view draws or sizes itself.
inline constexpr int TouchHeight = 34;  // every control a finger uses
inline constexpr int TouchRowHeight = 36;  // a row of a list or table
inline constexpr int TouchIndicator = 22;  // a check box's or radio button's box, a spin box's arrows
inline constexpr int TouchScrollBar = 18;
// The focus rings that end the application's sheet and every sheet of a view's own (which would
// otherwise win over them).
QStringView FocusStyleSheetTemplate();

// Style classes are the space-separated dynamic property "class", matched as [class~="name"].
// Changing them re-polishes the widget so the sheet's rules follow at once.
void SetStyleClasses(QWidget* widget, const QString& classes);
void AddStyleClass(QWidget* widget, const QString& name);
void RemoveStyleClass(QWidget* widget, const QString& name);
bool HasStyleClass(const QWidget* widget, const QString& name);

}  // namespace TarelBarcode::UI::Styles
