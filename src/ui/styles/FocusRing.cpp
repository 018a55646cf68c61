#include "ui/styles/FocusRing.h"

#include "ui/styles/Skins.h"
#include "ui/styles/StyleSheet.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>

namespace TarelBarcode::UI::Styles {

namespace {

// Fusion marks a check box's or a list's keys too faintly to find (under 3:1): they get the ring.
bool Ringed(const QWidget* widget)
{
    return qobject_cast<const QToolButton*>(widget) || qobject_cast<const QPushButton*>(widget)
        || qobject_cast<const QTabBar*>(widget) || qobject_cast<const QCheckBox*>(widget)
        || qobject_cast<const QRadioButton*>(widget) || qobject_cast<const QAbstractItemView*>(widget);
}

// On a dark bar of a light skin (the backstage menu, the compact bar, a dialog's title bar) the
// ring is white.
bool OnDarkBar(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property("darkBar").toBool()) return true;
    return false;
}

}  // namespace

FocusRing::FocusRing()
{
    setObjectName(QStringLiteral("FocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

// Watches every focus change of the program and keeps the ring on the widget that has the keys.
// The ring is a child of that widget, so it goes with it; a new one is made when needed.
class FocusRingKeeper : public QObject {
public:
    using QObject::QObject;

    QWidget* Target() const { return ring_ && ring_->isVisible() ? ring_->parentWidget() : nullptr; }
    void Repaint()
    {
        if (ring_) ring_->update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWidget* target = Target();
        switch (event->type()) {
        case QEvent::FocusIn:
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget != ring_) {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                if (!Ringed(widget) || reason == Qt::MouseFocusReason)
                    Detach();
                else if (reason != Qt::ActiveWindowFocusReason || widget == target)
                    Attach(widget);
            }
            break;
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (watched == target && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) Detach();
            break;
        }
        case QEvent::MouseButtonPress:
            if (watched == target) Detach();
            break;
        case QEvent::Resize:
        case QEvent::Paint:
            // A tab strip's current tab moves without a resize.
            if (watched == target) Place();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Attach(QWidget* target)
    {
        if (!ring_) ring_ = new FocusRing;
        if (ring_->parentWidget() != target) ring_->setParent(target);
        Place();
        ring_->show();
        ring_->raise();
    }
    void Detach()
    {
        if (ring_) ring_->hide();
    }
    void Place()
    {
        QWidget* target = ring_ ? ring_->parentWidget() : nullptr;
        if (!target) return;
        QRect area = target->rect();
        if (auto* tabs = qobject_cast<QTabBar*>(target); tabs && tabs->currentIndex() >= 0)
            area = tabs->tabRect(tabs->currentIndex());
        if (ring_->geometry() != area) ring_->setGeometry(area);
    }

    QPointer<FocusRing> ring_;
};

namespace {

FocusRingKeeper* Keeper = nullptr;

}  // namespace

void FocusRing::Follow()
{
    if (Keeper || !qApp) return;
    Keeper = new FocusRingKeeper(qApp);
    qApp->installEventFilter(Keeper);
    QObject::connect(&Skins::Notifier(), &Skins::Changed, Keeper, [] { Keeper->Repaint(); });
}

void FocusRing::paintEvent(QPaintEvent*)
{
    const QWidget* target_ = parentWidget();
    if (!target_) return;
    QColor ring = Skins::Resource(QStringLiteral("TarelFocusBrush"));
    const auto* button = qobject_cast<const QAbstractButton*>(target_);
    // On an accent fill (the primary button, the chosen language, the open page's entry) the
    // accent's own text colour, inside the fill so that the fill shows around it on a dark skin too.
    qreal inset = 1;
    if (HasStyleClass(target_, QStringLiteral("accent")) || HasStyleClass(target_, QStringLiteral("active"))
        || (button && button->isChecked() && HasStyleClass(target_, QStringLiteral("lang")))) {
        ring = Skins::Resource(QStringLiteral("TarelOnAccentBrush"));
        inset = 3;
    } else if (OnDarkBar(target_) && !Skins::CurrentPalette().IsDark)
        ring = QColor(255, 255, 255);
    // A control whose colours ignore the skin (the job's card) names its ring's own.
    if (const QVariant own = target_->property("focusRingColour"); own.isValid()) ring = own.value<QColor>();
    if (!ring.isValid()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 4, 4);
}

}  // namespace TarelBarcode::UI::Styles
