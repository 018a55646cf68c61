#pragma once

#include "core/editing/ObjectFactory.h"
#include "core/model/PrintWarning.h"
#include "ui/assets/IconKeys.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <QVariant>

#include <optional>

// The small one-way conversions the views apply to bound values. Each gives a neutral result for
// a value of an unexpected type instead of failing.
namespace TarelBarcode::UI::Converters {

// True when the active tool's name equals the parameter exactly (case-sensitive); no tool, or a
// parameter that is not a text, gives false.
bool ToolActive(std::optional<Core::NewObjectKind> activeTool, const QVariant& parameter);

// The icon of a font-list entry: the printer for the printer's own font (its text in the current
// language), the text icon for everything else.
Assets::IconKey FontIconKey(const QVariant& entry);
// The icon itself; a null icon without a running application.
QIcon FontIcon(const QVariant& entry);

// The localised text of a warning ("Warn" + its code), the object's name or "—" as {0} and its
// argument as {1}; a null text for a value that is not a warning.
QString WarningText(const QVariant& warning);
QString WarningText(const Core::PrintWarning& warning);
// The argument shown as {1}: for an invalid RFID tag it is itself a text key.
QString WarningArgument(const Core::PrintWarning& warning);

// The light background of a warning row by its severity; none for a value that is not a severity.
std::optional<QColor> WarningBrush(const QVariant& severity);

// The code panel's chevron: upright when expanded, turned 180 degrees otherwise.
double ExpandAngle(const QVariant& expanded);

}  // namespace TarelBarcode::UI::Converters
