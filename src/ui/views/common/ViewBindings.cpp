#include "ui/views/common/ViewBindings.h"

#include "ui/localization/Texts.h"
#include "ui/styles/Skins.h"
#include "ui/styles/StyleSheet.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>

namespace TarelBarcode::UI::Views::Bind {

using Localization::Texts;

void Key(QObject* context, const QString& key, std::function<void(const QString&)> apply)
{
    Texts::Current().Bind(key).Subscribe(context, std::move(apply));
}

void Text(QLabel* label, const QString& key)
{
    Key(label, key, [label](const QString& text) { label->setText(text); });
}

void Text(QAbstractButton* button, const QString& key)
{
    Key(button, key, [button](const QString& text) { button->setText(text); });
}

Controls::OptionalDecimalBox::Value DecimalOf(std::optional<double> value)
{
    if (!value || !std::isfinite(*value)) return std::nullopt;
    QString text = QString::number(*value, 'f', 6);
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
    return Core::Decimal::Parse(text);
}

std::optional<double> DoubleOf(const Controls::OptionalDecimalBox::Value& value)
{
    if (!value) return std::nullopt;
    return value->ToPlainString().toDouble();
}

void Tip(QWidget* widget, const QString& key)
{
    Key(widget, key, [widget](const QString& text) { widget->setToolTip(text); });
}

QString Wrap(const QString& text, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
            lines << line;
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines.join(QLatin1Char('\n'));
}

void SetWrappedText(QAbstractButton* button, const QString& text, int width)
{
    // Measured in the style sheet's font.
    button->ensurePolished();
    const QString wrapped = Wrap(text, button->font(), width);
    button->setText(wrapped);
    // The style's own measure would elide the longer line.
    int widest = 0;
    for (const QString& line : wrapped.split(QLatin1Char('\n')))
        widest = std::max(widest, QFontMetrics(button->font()).horizontalAdvance(line));
    button->setMinimumWidth(widest + 14);
}

void WrappedText(QAbstractButton* button, const QString& key, int width)
{
    Key(button, key, [button, width](const QString& text) { SetWrappedText(button, text, width); });
}

QAbstractButton* Command(QAbstractButton* button, ViewModels::Command* command, QVariant parameter)
{
    if (parameter.isNull()) {
        QAction* action = command->Action();
        button->setEnabled(action->isEnabled());
        QObject::connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
        QObject::connect(button, &QAbstractButton::clicked, action, [action] { action->trigger(); });
        return button;
    }
    auto update = [button, command, parameter] { button->setEnabled(command->CanExecute(parameter)); };
    update();
    QObject::connect(command, &ViewModels::Command::CanExecuteChanged, button, update);
    if (auto* async = qobject_cast<ViewModels::AsyncCommand*>(command))
        QObject::connect(async, &ViewModels::AsyncCommand::IsRunningChanged, button, update);
    QObject::connect(button, &QAbstractButton::clicked, command, [command, parameter] { command->Execute(parameter); });
    return button;
}

void SetShown(QWidget* widget, bool shown)
{
    if (!shown || widget->parentWidget()) {
        widget->setVisible(shown);
        return;
    }
    // Not placed yet: shown now it would open as a window of its own for a moment. Cleared of an
    // earlier hide, it shows with the parent it is put into.
    if (widget->isHidden()) widget->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
}

namespace {

constexpr char kTipWhenDisabled[] = "tarelTipWhenDisabled";
constexpr char kTipScope[] = "tarelDisabledTipsHidden";

class DisabledTipFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isEnabled() || widget->property(kTipWhenDisabled).toBool()) return false;
        for (QWidget* w = widget; w; w = w->parentWidget())
            if (w->property(kTipScope).toBool()) return true;
        return false;
    }
};

}  // namespace

void TipWhenDisabled(QWidget* widget)
{
    widget->setProperty(kTipWhenDisabled, true);
}

void HideDisabledTipsIn(QWidget* scope)
{
    scope->setProperty(kTipScope, true);
    InstallDisabledTipFilter();
}

void InstallDisabledTipFilter()
{
    static QPointer<DisabledTipFilter> filter;
    if (filter || !qApp) return;
    filter = new DisabledTipFilter(qApp);
    qApp->installEventFilter(filter);
}

void LocalStyle(QWidget* widget, QString sheet)
{
    auto apply = [widget, sheet] {
        QHash<QString, QColor> resources;
        for (const auto& resource : Styles::Skins::Resources(Styles::Skins::CurrentPalette()))
            resources.insert(resource.Key, resource.Value);
        // A view's own rule would win over the application's touch sheet and focus rings: they follow it.
        QString rendered = Styles::RenderStyleSheet(resources, sheet);
        if (Styles::Skins::TouchStyles())
            rendered += Styles::RenderStyleSheet(resources, Styles::TouchStyleSheetTemplate());
        rendered += Styles::RenderStyleSheet(resources, Styles::FocusStyleSheetTemplate());
        widget->setStyleSheet(rendered);
    };
    apply();
    QObject::connect(&Styles::Skins::Notifier(), &Styles::Skins::Changed, widget, apply);
}

}  // namespace TarelBarcode::UI::Views::Bind
