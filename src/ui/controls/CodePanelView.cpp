/*
 * Shows a view model's generated code with its language, size, send status and print warnings,
 * under a header whose buttons copy, export, send and fold the body. The constructor builds the
 * fixed widgets once and ends by setting a null view model, so the empty state comes from the same
 * path as a real one. SetViewModel swaps the connections and refreshes everything; after that,
 * each signal reruns just the part it concerns. The Show methods read the view model afresh and
 * fall back to defaults for null, so they can run again at any time. Clicks and language choices
 * go back to the view model.
 */
#include "ui/controls/CodePanelView.h"

#include "ui/assets/Icons.h"
#include "ui/localization/Texts.h"
#include "ui/styles/Skins.h"
#include "ui/styles/StyleSheet.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace TarelBarcode::UI::Controls {

using namespace Core;
using Localization::Texts;
using ViewModels::CodePanelViewModel;

namespace {

// Both the label's widest size and the width its text is cut to, in pixels; the two must agree or
// the ellipsis would be clipped or come too early.
constexpr int kStatusWidth = 460;

// Shows a text key and follows language switches for as long as the widget lives.
template <class Setter>
void Translate(QWidget* widget, const char* key, Setter setter)
{
    Texts::Current().Bind(QString::fromLatin1(key)).Subscribe(widget, [widget, setter](const QString& text) {
        setter(widget, text);
    });
}

// The button has no parent yet: it gets one when the layout it is added to belongs to a widget.
QToolButton* RibbonButton(const QString& name, Assets::IconKey icon)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    Styles::SetStyleClasses(button, QStringLiteral("ribbon"));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(Assets::Icon(icon));
    button->setIconSize(QSize(14, 14));
    button->setAutoRaise(true);
    return button;
}

QIcon TurnedIcon(const QIcon& icon, double angle)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // Sized in device pixels, so the turned icon stays sharp: at a ratio of 2 the pixmap is 28 by
    // 28, while the painter still works in 14 by 14.
    QPixmap pixmap(QSize(14, 14) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Turns about the centre: it is moved to the origin, turned and moved back. At 90 degrees the
    // top middle (7, 0) lands at the right middle (14, 7), and (7, 7) stays put.
    painter.translate(7, 7);
    painter.rotate(angle);
    painter.translate(-7, -7);
    icon.paint(&painter, QRect(0, 0, 14, 14));
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

CodePanelView::CodePanelView(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("Header"));
    Styles::SetStyleClasses(header, QStringLiteral("panelHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(12);
    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("Title"));
    Styles::SetStyleClasses(title, QStringLiteral("panelTitle"));
    // The setter gets a plain QWidget and casts it back unchecked, so the type it names must be
    // the one the widget was made as.
    Translate(title, "PanelGeneratedCode", [](QWidget* w, const QString& t) { static_cast<QLabel*>(w)->setText(t); });
    language_ = new QComboBox;
    language_->setObjectName(QStringLiteral("Language"));
    language_->setMinimumWidth(110);
    byteCount_ = new QLabel;
    byteCount_->setObjectName(QStringLiteral("ByteCount"));
    Styles::SetStyleClasses(byteCount_, QStringLiteral("muted byteCount"));
    row->addWidget(title);
    row->addWidget(language_);
    row->addWidget(byteCount_);
    row->addStretch(1);

    // Belongs to no widget yet; what is put in it becomes a child of the header when the row takes
    // this layout in below.
    auto* right = new QHBoxLayout;
    right->setSpacing(6);
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("SendStatus"));
    status_->setMaximumWidth(kStatusWidth);
    Styles::SetStyleClasses(status_, QStringLiteral("sendStatus"));
    copy_ = RibbonButton(QStringLiteral("Copy"), Assets::IconKey::IconCopy);
    Translate(copy_, "CmdCopy", [](QWidget* w, const QString& t) { static_cast<QToolButton*>(w)->setText(t); });
    export_ = RibbonButton(QStringLiteral("Export"), Assets::IconKey::IconExport);
    Translate(export_, "CmdExport", [](QWidget* w, const QString& t) { static_cast<QToolButton*>(w)->setText(t); });
    extension_ = new QLabel;
    extension_->setObjectName(QStringLiteral("ExportExtension"));
    // In the ink, not muted: 12 px of muted ink on the panel's bar reads below 4.5:1.
    Styles::SetStyleClasses(extension_, QStringLiteral("fine"));
    send_ = RibbonButton(QStringLiteral("Send"), Assets::IconKey::IconSend);
    Translate(send_, "CmdSendToPrinter",
              [](QWidget* w, const QString& t) { static_cast<QToolButton*>(w)->setText(t); });
    collapse_ = new QToolButton;
    collapse_->setObjectName(QStringLiteral("Collapse"));
    Styles::SetStyleClasses(collapse_, QStringLiteral("ribbon"));
    collapse_->setIconSize(QSize(14, 14));
    collapse_->setAutoRaise(true);
    Translate(collapse_, "CmdCollapseExpand",
              [](QWidget* w, const QString& t) { static_cast<QToolButton*>(w)->setToolTip(t); });
    // The turned chevron is a picture in the skin's ink of the moment: drawn again for a new skin.
    connect(&Styles::Skins::Notifier(), &Styles::Skins::Changed, collapse_, [this] { ShowExpanded(); });
    right->addWidget(status_, 0, Qt::AlignVCenter);
    right->addWidget(copy_, 0, Qt::AlignVCenter);
    auto* exportPair = new QHBoxLayout;
    exportPair->setSpacing(2);
    exportPair->addWidget(export_);
    exportPair->addWidget(extension_);
    right->addLayout(exportPair);
    right->addWidget(send_, 0, Qt::AlignVCenter);
    right->addWidget(collapse_, 0, Qt::AlignVCenter);
    row->addLayout(right);
    outer->addWidget(header);

    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("Body"));
    body_->setFixedHeight(BodyHeight);
    auto* columns = new QHBoxLayout(body_);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    code_ = new QPlainTextEdit;
    code_->setObjectName(QStringLiteral("Code"));
    code_->setReadOnly(true);
    // Set after setReadOnly, which resets these flags and would leave selection to the mouse
    // alone.
    code_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    code_->setLineWrapMode(QPlainTextEdit::NoWrap);
    code_->setFrameShape(QFrame::NoFrame);
    Styles::SetStyleClasses(code_, QStringLiteral("code"));
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    // Where the named family is missing, the hint asks for another fixed-width face, which keeps
    // the code's columns in line.
    mono.setStyleHint(QFont::Monospace);
    // At 96 dpi a pixel is 0.75 points, so this is 9.375 points.
    mono.setPointSizeF(12.5 * 0.75);  // 12.5 px
    code_->setFont(mono);
    columns->addWidget(code_, 1);

    auto* pane = new QFrame;
    pane->setObjectName(QStringLiteral("WarningsPane"));
    pane->setFixedWidth(360);
    Styles::SetStyleClasses(pane, QStringLiteral("warningsPane"));
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(10, 8, 10, 8);
    paneLayout->setSpacing(6);
    auto* heading = new QLabel;
    heading->setObjectName(QStringLiteral("WarningsHeading"));
    Styles::SetStyleClasses(heading, QStringLiteral("muted paneHeading"));
    Translate(heading, "PanelPrintWarnings", [](QWidget* w, const QString& t) { static_cast<QLabel*>(w)->setText(t); });
    noWarnings_ = new QLabel;
    noWarnings_->setObjectName(QStringLiteral("NoWarnings"));
    noWarnings_->setWordWrap(true);
    Styles::SetStyleClasses(noWarnings_, QStringLiteral("allClear"));
    Translate(noWarnings_, "NoWarnings", [](QWidget* w, const QString& t) { static_cast<QLabel*>(w)->setText(t); });
    auto* scroll = new QScrollArea;
    warningsScroll_ = scroll;
    // A holder of controls, not one itself: Tab goes to what it holds.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The list takes the viewport's width, so long warnings wrap within it; that is why no
    // horizontal bar is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("WarningList"));
    warningItems_ = new QVBoxLayout(list);
    warningItems_->setContentsMargins(0, 0, 0, 0);
    warningItems_->setSpacing(6);
    // This stretch stays the last item and holds the rows at the top. FillWarnings counts on it:
    // it clears all items but the last and inserts the rows before it.
    warningItems_->addStretch(1);
    scroll->setWidget(list);
    paneLayout->addWidget(heading);
    paneLayout->addWidget(noWarnings_);
    paneLayout->addWidget(scroll, 1);
    columns->addWidget(pane);
    outer->addWidget(body_);
    // Takes up the room left when the body is hidden, so the header stays at the top.
    outer->addStretch(1);

    connect(copy_, &QToolButton::clicked, this, &CodePanelView::OnCopy);
    connect(export_, &QToolButton::clicked, this, &CodePanelView::OnExport);
    // The command is asked for on each click, since the view model can change it while it stays
    // the same itself.
    connect(send_, &QToolButton::clicked, this, [this] {
        if (viewModel_ && viewModel_->SendToPrinter()) viewModel_->SendToPrinter()->Action()->trigger();
    });
    connect(collapse_, &QToolButton::clicked, this, [this] {
        if (viewModel_) viewModel_->ToggleExpandedCommand()->Execute();
    });
    // Runs for the user's choice only, as LoadLanguages and ShowLanguage block the box's signals.
    // The index is a place in Languages(), whose order the box's items keep; -1, no choice, is
    // passed over.
    connect(language_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!viewModel_) return;
        const auto& languages = viewModel_->Languages();
        if (index >= 0 && index < static_cast<int>(languages.size()))
            viewModel_->SetSelectedLanguage(languages[static_cast<size_t>(index)]);
    });
    // Serves as the signal of a language switch. The text handed over is ignored, because it still
    // needs its count put in, and the warning rows are built again because their texts were fixed
    // when they were made.
    Texts::Current().Bind(QStringLiteral("CodeByteCount")).Subscribe(this, [this](const QString&) {
        ShowByteCount();
        ShowWarnings();
    });

    // Comes last, as the refresh touches the widgets made above.
    SetViewModel(nullptr);
}

void CodePanelView::SetBodyHeight(int height)
{
    // height() is the size the body has now, minimumHeight() the one it was told to keep. Both
    // must match before the call can be skipped.
    if (body_->height() != height || body_->minimumHeight() != height) body_->setFixedHeight(height);
}

void CodePanelView::SetViewModel(CodePanelViewModel* viewModel)
{
    // The old connections go first, or the former view model would go on driving the panel
    // alongside the new one.
    for (const auto& binding : std::as_const(bindings_)) disconnect(binding);
    bindings_.clear();
    // Kept apart from the list because it hangs on the send command's action, which can be
    // replaced while the view model stays.
    disconnect(sendBinding_);
    viewModel_ = viewModel;
    if (viewModel_) {
        CodePanelViewModel* vm = viewModel_;
        // The status text and its error flag both lead to ShowStatus, and rows added, removed or
        // reset to ShowWarnings. A view model destroyed while it is shown sets the view back to
        // null, so that nothing reads it any more.
        bindings_ << connect(vm, &CodePanelViewModel::SelectedLanguageChanged, this, &CodePanelView::ShowLanguage)
                  << connect(vm, &CodePanelViewModel::CodeChanged, this, &CodePanelView::ShowCode)
                  << connect(vm, &CodePanelViewModel::ByteCountChanged, this, &CodePanelView::ShowByteCount)
                  << connect(vm, &CodePanelViewModel::SendStatusChanged, this, &CodePanelView::ShowStatus)
                  << connect(vm, &CodePanelViewModel::SendIsErrorChanged, this, &CodePanelView::ShowStatus)
                  << connect(vm, &CodePanelViewModel::IsExpandedChanged, this, &CodePanelView::ShowExpanded)
                  << connect(vm, &CodePanelViewModel::SendToPrinterChanged, this, &CodePanelView::ShowSendCommand)
                  << connect(vm->Warnings(), &QAbstractItemModel::rowsInserted, this, &CodePanelView::ShowWarnings)
                  << connect(vm->Warnings(), &QAbstractItemModel::rowsRemoved, this, &CodePanelView::ShowWarnings)
                  << connect(vm->Warnings(), &QAbstractItemModel::modelReset, this, &CodePanelView::ShowWarnings)
                  << connect(vm, &QObject::destroyed, this, [this] { SetViewModel(nullptr); });
    }
    // The signals report later changes only, so the present state is shown once by hand; with null
    // this clears the panel.
    LoadLanguages();
    ShowCode();
    ShowByteCount();
    ShowStatus();
    ShowExpanded();
    ShowSendCommand();
    ShowWarnings();
}

void CodePanelView::LoadLanguages()
{
    // Filling an empty box selects its first item. Unblocked, that would reach the view model as
    // the user's choice and replace the language it had.
    const QSignalBlocker blocker(language_);
    language_->clear();
    if (viewModel_)
        for (const IPrinterLanguage* language : viewModel_->Languages()) language_->addItem(language->DisplayName());
    ShowLanguage();
}

void CodePanelView::ShowLanguage()
{
    // Stays -1, an empty box, without a view model or when the selected language isn't in its
    // list.
    int index = -1;
    const IPrinterLanguage* selected = viewModel_ ? viewModel_->SelectedLanguage() : nullptr;
    if (viewModel_) {
        const auto& languages = viewModel_->Languages();
        for (size_t i = 0; i < languages.size(); ++i)
            if (languages[i] == selected) index = static_cast<int>(i);
    }
    {
        // Blocked so that showing the view model's language isn't sent back to it as a new choice.
        const QSignalBlocker blocker(language_);
        language_->setCurrentIndex(index);
    }
    extension_->setText(selected ? selected->FileExtension() : QString());
}

void CodePanelView::ShowCode()
{
    const QString text = viewModel_ ? viewModel_->Code() : QString();
    // The editor turns CR LF into line breaks, so compare with what was last given to it.
    if (shownCode_ == text) return;
    // setPlainText drops the reader's selection and scroll position, which is why an unchanged
    // text has already returned.
    shownCode_ = text;
    code_->setPlainText(text);
}

void CodePanelView::ShowByteCount()
{
    const int count = viewModel_ ? viewModel_->ByteCount() : 0;
    byteCount_->setText(Texts::Current().Format(QStringLiteral("CodeByteCount"), count));
}

void CodePanelView::ShowStatus()
{
    const QString text = viewModel_ ? viewModel_->SendStatus() : QString();
    const bool error = viewModel_ && viewModel_->SendIsError();
    // A status wider than the limit ends in an ellipsis; the tooltip carries it whole.
    status_->setText(status_->fontMetrics().elidedText(text, Qt::ElideRight, kStatusWidth));
    status_->setToolTip(text);
    // The class is touched only when the error state flips, so further texts of the same kind
    // leave the styling alone.
    if (error != Styles::HasStyleClass(status_, QStringLiteral("error"))) {
        if (error)
            Styles::AddStyleClass(status_, QStringLiteral("error"));
        else
            Styles::RemoveStyleClass(status_, QStringLiteral("error"));
    }
}

void CodePanelView::ShowExpanded()
{
    // Without a view model the body counts as expanded.
    const bool expanded = !viewModel_ || viewModel_->IsExpanded();
    body_->setVisible(expanded);
    collapse_->setIcon(TurnedIcon(Assets::Icon(Assets::IconKey::IconChevron), ExpandAngle(expanded)));
    // The angle can't be read back from the finished picture, so the button carries it as a
    // property.
    collapse_->setProperty("ExpandAngle", ExpandAngle(expanded));
}

void CodePanelView::ShowSendCommand()
{
    // Otherwise a replaced command's action would still switch the button on and off.
    disconnect(sendBinding_);
    // The button follows the command's face, as every button bound to a command does.
    ViewModels::Command* command = viewModel_ ? viewModel_->SendToPrinter() : nullptr;
    QAction* action = command ? command->Action() : nullptr;
    // enabledChanged reports later changes only, so the present state is set by hand first.
    // Without a command the button stays disabled.
    send_->setEnabled(action && action->isEnabled());
    if (action) sendBinding_ = connect(action, &QAction::enabledChanged, send_, &QWidget::setEnabled);
}

void CodePanelView::ShowWarnings()
{
    // The rows are built and laid out before the list draws again: never half laid out.
    QWidget* list = warningItems_->parentWidget();
    list->setUpdatesEnabled(false);
    FillWarnings();
    warningItems_->activate();
    // The scroll area sizes the list to its new rows now, not when its queued request comes.
    QEvent request(QEvent::LayoutRequest);
    // sendEvent returns once the event is handled, so it may live on the stack; a posted one would
    // have to be on the heap.
    QCoreApplication::sendEvent(warningsScroll_, &request);
    list->setUpdatesEnabled(true);
}

// Builds the rows anew from the view model's list instead of matching them to the old ones.
// ShowWarnings calls it with the list's updates off and then settles the layout.
void CodePanelView::FillWarnings()
{
    // Stops at the trailing stretch: three rows make four items, and three rounds leave one.
    while (warningItems_->count() > 1) {
        QLayoutItem* item = warningItems_->takeAt(0);
        // takeAt hands over the layout's item but doesn't delete the widget in it, so both are
        // deleted here.
        delete item->widget();
        delete item;
    }
    const ViewModels::PrintWarningList* warnings = viewModel_ ? viewModel_->Warnings() : nullptr;
    const bool none = !warnings || warnings->IsEmpty();
    noWarnings_->setVisible(none);
    // The old rows are gone by now, so an empty list is left beside the all-clear text.
    if (none) return;
    int at = 0;
    for (const PrintWarning& warning : warnings->Items()) {
        auto* box = new QLabel(ViewModels::PrintWarningList::Text(warning));
        box->setObjectName(QStringLiteral("WarningItem"));
        box->setWordWrap(true);
        // The severity's name becomes a second style class, so a style sheet can tell the kinds
        // apart.
        Styles::SetStyleClasses(box, QStringLiteral("warningItem ") + Core::EnumName(warning.Severity));
        // Each row goes in after the last one and before the stretch: the first at 0, the second
        // at 1.
        warningItems_->insertWidget(at++, box);
        // The layout itself would show the row only through a queued call, and a hidden row gets
        // no room when ShowWarnings activates the layout.
        box->show();
    }
}

void CodePanelView::OnCopy()
{
    // Comes before Code() is read, so that a compile still waiting can reach the clipboard. If the
    // code is empty after it, the clipboard keeps what it had.
    if (viewModel_) viewModel_->CompletePendingCompile();
    if (!viewModel_ || viewModel_->Code().isEmpty()) return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(viewModel_->Code());
}

void CodePanelView::OnExport()
{
    // Without a picker there is nowhere to ask for a path, so the click does nothing.
    if (!viewModel_ || !picker_) return;
    // Done before the request is made, so that both the request and the export come after a
    // compile still waiting.
    viewModel_->CompletePendingCompile();
    const auto request = viewModel_->ExportRequest();
    if (!request) return;
    // The answer may come after the panel has moved to another view model or this one is gone. The
    // callback holds the one that asked, not the view, and the QPointer turns null if it is
    // destroyed; no path means no export.
    QPointer<CodePanelViewModel> target = viewModel_;
    picker_->PickSaveFile(*request, [target](std::optional<QString> path) {
        if (target && path) target->ExportTo(*path);
    });
}

}  // namespace TarelBarcode::UI::Controls
