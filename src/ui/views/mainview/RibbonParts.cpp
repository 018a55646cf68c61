#include "ui/views/mainview/RibbonParts.h"

#include "ui/localization/Texts.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"
#include "ui/views/mainview/Ribbon.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using Localization::Texts;

// ---- Building rules

namespace {

// The page of a tab: as high as the row of groups, plus the scroll bar only while the groups
// don't fit sideways.
class PageScroll final : public QScrollArea {
public:
    static constexpr int BarHeight = 104;  // the row of groups and its top margin, on a desktop

    PageScroll()
    {
        setFixedHeight(BarHeight);
        // Captions change their widths with the language: the page is fitted again.
        connect(&Texts::Current(), &Texts::LanguageChanged, this, [this] { FitSoon(); });
    }
    // The tab widget sizes its pages by their hints: the row's height, not the content's.
    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), height()}; }

    // Puts the row of groups of a tab built later in place of the empty one.
    void Fill(QWidget* row)
    {
        setWidget(row);
        row->installEventFilter(this);
        measured_ = false;
        captionWidths_.reset();
        if (isVisible()) {
            Measure();
            FitCaptions();
            FitHeight();
        }
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QScrollArea::showEvent(event);
        Measure();
        FitCaptions();
        FitHeight();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        FitCaptions();
        FitHeight();
    }
    // The content's width changes with the language and the font; the room for the bar follows.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) FitHeight();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    void Measure()
    {
        // The captions took the style sheet's font after the rows were measured: measure again.
        if (measured_ || !widget()) return;
        measured_ = true;
        for (QLayout* layout : widget()->findChildren<QLayout*>()) layout->invalidate();
        for (QWidget* child : widget()->findChildren<QWidget*>()) child->updateGeometry();
        widget()->adjustSize();
    }
    void FitSoon()
    {
        captionWidths_.reset();
        QMetaObject::invokeMethod(
            this,
            [this] {
                FitCaptions();
                FitHeight();
            },
            Qt::QueuedConnection);
    }
    // In a narrow window the groups give up captions until they fit: first the small buttons
    // show their icons only (their names stay in the tips), then the big buttons marked as
    // collapsible. The page scrolls only when even that is too wide. The row's width at each
    // step is measured once for each language, so a resize only picks the step.
    void FitCaptions()
    {
        if (!isVisible() || !widget()) return;
        QList<QToolButton*> small, big;
        for (QToolButton* button : widget()->findChildren<QToolButton*>()) {
            if (button->property("ribbonSmall").toBool()) small << button;
            if (button->property("ribbonCollapsible").toBool()) big << button;
        }
        if (small.isEmpty() && big.isEmpty()) return;
        if (!captionWidths_) {
            std::array<int, 3> widths{};
            for (int level = 0; level < 3; ++level) {
                Collapse(small, big, level);
                widths[static_cast<size_t>(level)] = RowWidth();
            }
            captionWidths_ = widths;
            level_ = -1;
        }
        const int room = viewport()->width();
        int level = 0;
        while (level < 2 && (*captionWidths_)[static_cast<size_t>(level)] > room) ++level;
        if (level == level_) return;
        level_ = level;
        Collapse(small, big, level);
        // The row takes its new width now, not when the queued requests come.
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(this, &request);
    }
    // The row's width as its buttons stand now. The nested layouts keep the sizes they measured
    // before a caption or a button's style changed: they are dropped first.
    int RowWidth() const
    {
        for (QWidget* child : widget()->findChildren<QWidget*>()) child->updateGeometry();
        for (QLayout* layout : widget()->findChildren<QLayout*>()) layout->invalidate();
        return widget()->minimumSizeHint().width();
    }
    static void Collapse(const QList<QToolButton*>& small, const QList<QToolButton*>& big, int level)
    {
        auto show = [](QToolButton* button, Qt::ToolButtonStyle full, bool iconOnly) {
            const Qt::ToolButtonStyle style = iconOnly ? Qt::ToolButtonIconOnly : full;
            // A wrapped caption sets the button's least width: the icon alone needs none of it. A
            // width given while the caption was hidden (a language switch) is the newer one.
            const QVariant captionWidth = button->property("ribbonCaptionWidth");
            if (iconOnly && button->minimumWidth() > 0) {
                button->setProperty("ribbonCaptionWidth", button->minimumWidth());
                button->setMinimumWidth(0);
            } else if (!iconOnly && captionWidth.isValid()) {
                if (button->minimumWidth() == 0) button->setMinimumWidth(captionWidth.toInt());
                button->setProperty("ribbonCaptionWidth", QVariant());
            }
            if (button->toolButtonStyle() == style) return;
            if (iconOnly) {
                // The name the caption showed goes into the tip, before the keys it had.
                button->setProperty("ribbonTip", button->toolTip());
                const QString keys = button->toolTip();
                const QString name =
                    QString(button->text()).remove(QLatin1Char('&')).replace(QLatin1Char('\n'), QLatin1Char(' '));
                button->setToolTip(
                    keys.isEmpty() || keys == name ? name : name + QStringLiteral(" (") + keys + QLatin1Char(')'));
            } else {
                button->setToolTip(button->property("ribbonTip").toString());
            }
            button->setToolButtonStyle(style);
        };
        for (QToolButton* button : small) {
            // A button alike others by its icon (the two magnifiers) keeps its short caption.
            const QString shortKey = button->property("ribbonShortKey").toString();
            if (shortKey.isEmpty()) {
                show(button, Qt::ToolButtonTextBesideIcon, level >= 1);
                continue;
            }
            const QString key = level >= 1 ? shortKey : button->objectName();
            button->setText(Texts::Current()[key]);
        }
        for (QToolButton* button : big) {
            const QString shortKey = button->property("ribbonShortKey").toString();
            if (shortKey.isEmpty()) {
                show(button, Qt::ToolButtonTextUnderIcon, level >= 2);
                continue;
            }
            // A button alike others by its icon keeps a caption: the short one, in lines half as wide.
            const int width = button->property("ribbonWrapWidth").toInt();
            const QString key = level >= 2 ? shortKey : button->property("ribbonCaptionKey").toString();
            Bind::SetWrappedText(button, Texts::Current()[key], level >= 2 ? width / 2 : width);
        }
    }
    void FitHeight()
    {
        // A page not shown yet has no width of its own: it would claim the bar for every tab.
        if (!isVisible()) return;
        const bool overflow = widget() && widget()->minimumSizeHint().width() > width();
        const int height = RowHeight() + (overflow ? horizontalScrollBar()->sizeHint().height() : 0);
        if (height != this->height()) setFixedHeight(height);
    }

    // The row as high as the style sheet makes it: the touch sheet's buttons need a taller one.
    int RowHeight() const
    {
        if (!widget()) return BarHeight;
        widget()->ensurePolished();
        return std::max(BarHeight, widget()->minimumHeight());
    }

    bool measured_ = false;
    std::optional<std::array<int, 3>> captionWidths_;  // the row's width at each step of FitCaptions
    int level_ = -1;
};

}  // namespace

namespace RibbonParts {

namespace {

QToolButton* Big(const QIcon& icon, const QString& captionKey, int wrapWidth)
{
    auto* button = new QToolButton;
    button->setObjectName(captionKey);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Styles::SetStyleClasses(button, QStringLiteral("ribbon big"));
    if (wrapWidth > 0)
        Bind::WrappedText(button, captionKey, wrapWidth);
    else
        Bind::Text(button, captionKey);
    return button;
}

QToolButton* Small(const QIcon& icon, const QString& captionKey)
{
    auto* button = new QToolButton;
    button->setObjectName(captionKey);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    Styles::SetStyleClasses(button, QStringLiteral("ribbon"));
    Bind::Text(button, captionKey);
    // Its page shows the icon only while the window is too narrow for every caption.
    button->setProperty("ribbonSmall", true);
    return button;
}

// The tip names the keys in the language of the moment; a collapsed page puts the caption before
// it and takes it back, so there the keys wait until the caption shows again.
QToolButton* ShowCommand(QToolButton* button, ViewModels::Command* command)
{
    Bind::Command(button, command);
    auto showKeys = [button, command] {
        const QString keys = command->KeyTip();
        if (keys.isEmpty()) return;
        if (button->toolButtonStyle() == Qt::ToolButtonIconOnly && button->property("ribbonTip").isValid())
            button->setProperty("ribbonTip", keys);
        else
            button->setToolTip(keys);
    };
    showKeys();
    QObject::connect(&Texts::Current(), &Texts::LanguageChanged, button, showKeys);
    return button;
}

}  // namespace

// The caption stays the button's own text: the ribbon wraps and collapses it, the action keeps the
// text menus show.
QToolButton* BigButton(ViewModels::Command* command, int wrapWidth)
{
    return ShowCommand(Big(command->Action()->icon(), command->TextKey(), wrapWidth), command);
}

QToolButton* SmallButton(ViewModels::Command* command)
{
    return ShowCommand(Small(command->Action()->icon(), command->TextKey()), command);
}

QToolButton* BigButton(IconKey icon, const QString& captionKey, int wrapWidth)
{
    return Big(Assets::Icon(icon), captionKey, wrapWidth);
}

QToolButton* BigButton(IconKey icon, const QString& captionKey, int wrapWidth, const QString& shortKey)
{
    QToolButton* button = Big(Assets::Icon(icon), captionKey, wrapWidth);
    button->setProperty("ribbonCollapsible", true);
    button->setProperty("ribbonCaptionKey", captionKey);
    button->setProperty("ribbonWrapWidth", wrapWidth);
    button->setProperty("ribbonShortKey", shortKey);
    return button;
}

void GiveShortCaption(QToolButton* button, const QString& shortKey, int wrapWidth)
{
    button->setProperty("ribbonShortKey", shortKey);
    if (button->property("ribbonSmall").toBool()) return;
    button->setProperty("ribbonCollapsible", true);
    button->setProperty("ribbonCaptionKey", button->objectName());
    button->setProperty("ribbonWrapWidth", wrapWidth);
}

QToolButton* SmallButton(IconKey icon, const QString& captionKey)
{
    return Small(Assets::Icon(icon), captionKey);
}

QToolButton* IconButton(IconKey icon, const QString& tipKey)
{
    auto* button = new QToolButton;
    button->setObjectName(tipKey);
    button->setIcon(Assets::Icon(icon));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setAutoRaise(true);
    Styles::SetStyleClasses(button, QStringLiteral("ribbon"));
    Bind::Tip(button, tipKey);
    return button;
}

QWidget* Box(Stack direction, int spacing, const QList<QWidget*>& widgets, Qt::Alignment align)
{
    QHBoxLayout* row = nullptr;
    QVBoxLayout* column = nullptr;
    QWidget* box = direction == Stack::Horizontal ? Form::Stack(row, spacing) : Form::Stack(column, spacing);
    QBoxLayout* layout = row ? static_cast<QBoxLayout*>(row) : column;
    for (QWidget* w : widgets) layout->addWidget(w, 0, align);
    layout->addStretch();
    return box;
}

QFrame* Group(const QString& labelKey, QWidget* content, bool border)
{
    auto* frame = new QFrame;
    frame->setObjectName(labelKey);
    Styles::SetStyleClasses(frame, border ? QStringLiteral("group") : QStringLiteral("group last"));
    auto* column = new QVBoxLayout(frame);
    // The style sheet's padding keeps groups apart.
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(0);
    column->addWidget(content, 1, Qt::AlignTop | Qt::AlignLeft);
    auto* label = new QLabel;
    Styles::SetStyleClasses(label, QStringLiteral("groupLabel"));
    Bind::Text(label, labelKey);
    column->addWidget(label);
    return frame;
}

QWidget* TabPage(const QList<QWidget*>& groups)
{
    auto* bar = new QFrame;
    Styles::SetStyleClasses(bar, QStringLiteral("ribbonBar"));
    QHBoxLayout* row = Form::Across(bar);
    for (QWidget* g : groups) {
        // Groups keep their natural width and the page scrolls instead: squeezed, the buttons
        // would fall back to the style's minimum width and elide their captions.
        g->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        row->addWidget(g);
    }
    row->addStretch();
    auto* scroll = new PageScroll;
    scroll->setObjectName(QStringLiteral("RibbonPage"));
    // A holder of controls, not one itself: Tab goes to what it holds.
    scroll->setFocusPolicy(Qt::NoFocus);
    // A thin bar in the skin's colours, not the platform's light one.
    Bind::LocalStyle(
        scroll,
        QStringLiteral("QScrollBar:horizontal { height: 8px; background: transparent; border: none; "
                       "margin: 0px 6px 0px 6px; }"
                       "QScrollBar::handle:horizontal { background: @TarelLineBrush; border-radius: 4px; "
                       "min-width: 40px; }"
                       "QScrollBar::handle:horizontal:hover { background: @TarelMutedBrush; }"
                       "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0px; "
                       "border: none; background: none; }"
                       "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(bar);
    bar->installEventFilter(scroll);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

QCheckBox* CheckBox(const QString& key)
{
    auto* box = new QCheckBox;
    box->setObjectName(key);
    Bind::Text(box, key);
    return box;
}

void FillPage(QWidget* holder, QWidget* built)
{
    std::unique_ptr<QWidget> page(built);
    static_cast<PageScroll*>(holder)->Fill(static_cast<QScrollArea*>(page.get())->takeWidget());
}

}  // namespace RibbonParts

}  // namespace TarelBarcode::UI::Views
