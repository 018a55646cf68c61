#include "ui/converters/Converters.h"

#include "ui/assets/Icons.h"
#include "ui/localization/Texts.h"

#include <QCoreApplication>

namespace TarelBarcode::UI::Converters {

using Localization::Texts;

bool ToolActive(std::optional<Core::NewObjectKind> activeTool, const QVariant& parameter)
{
    if (!activeTool || parameter.typeId() != QMetaType::QString) return false;
    return Core::EnumName(*activeTool) == parameter.toString();
}

Assets::IconKey FontIconKey(const QVariant& entry)
{
    const bool printerFont =
        entry.typeId() == QMetaType::QString && entry.toString() == Texts::Current()[QStringLiteral("PrinterFontZero")];
    return printerFont ? Assets::IconKey::IconPrint : Assets::IconKey::IconText;
}

QIcon FontIcon(const QVariant& entry)
{
    if (!QCoreApplication::instance()) return {};
    return Assets::Icon(FontIconKey(entry));
}

QString WarningArgument(const Core::PrintWarning& warning)
{
    if (warning.Code == Core::WarningCode::RfidInvalid && warning.Argument) return Texts::Current()[*warning.Argument];
    return warning.Argument.value_or(QString());
}

QString WarningText(const Core::PrintWarning& warning)
{
    return Texts::Current().Format(
        warning.TextKey(), QVariantList{warning.ObjectName.value_or(QStringLiteral("—")), WarningArgument(warning)});
}

QString WarningText(const QVariant& warning)
{
    if (!warning.canConvert<Core::PrintWarning>() || warning.metaType() != QMetaType::fromType<Core::PrintWarning>())
        return {};
    return WarningText(warning.value<Core::PrintWarning>());
}

std::optional<QColor> WarningBrush(const QVariant& severity)
{
    if (severity.metaType() != QMetaType::fromType<Core::WarningSeverity>()) return std::nullopt;
    switch (severity.value<Core::WarningSeverity>()) {
    case Core::WarningSeverity::Warning:
        return QColor(QStringLiteral("#FFF3DD"));
    case Core::WarningSeverity::Error:
        return QColor(QStringLiteral("#FDECEC"));
    case Core::WarningSeverity::Info:
        break;
    }
    return QColor(QStringLiteral("#EEF2F7"));
}

double ExpandAngle(const QVariant& expanded)
{
    return expanded.typeId() == QMetaType::Bool && expanded.toBool() ? 0.0 : 180.0;
}

}  // namespace TarelBarcode::UI::Converters
