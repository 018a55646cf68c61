#include "ui/views/import/ImportView.h"

#include "app/localization/Texts.h"
#include "ui/assets/Icons.h"
#include "ui/controls/PrintPreview.h"
#include "ui/styles/StyleSheet.h"
#include "ui/views/common/EditorLayout.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace TarelBarcode::UI::Views {

using Localization::Texts;
using ViewModels::ImportViewModel;

namespace {

const char* const kStyle = R"(
#ImportView { background: @TarelPanelBrush; }
QLabel[class~="caption"] { font-size: 12px; font-weight: 600; color: @TarelAccentInk; }
QLabel[class~="footer"] { font-size: 11.5px; color: @TarelMutedBrush; }
QFrame[class~="status"] { background: #FDECEC; border: 1px solid #E5A3A3; border-radius: 4px; }
QFrame[class~="status"][class~="ok"] { background: #E8F6EC; border: 1px solid #9BD3AC; }
QFrame[class~="status"] QLabel { color: #9B1C1C; font-size: 12.5px; background: transparent; border: none; }
QFrame[class~="status"][class~="ok"] QLabel { color: #1E6B34; }
#ImpPreviewArea { background: @TarelSurfaceBrush; border: 1px solid @TarelLineBrush; border-radius: 4px; }
QLabel#ImpEmptyPreview { color: @TarelMutedBrush; font-size: 13px; background: transparent; border: none; }
QListWidget#ImpNotes { font-size: 12px; background: transparent; border: none; }
QListWidget#ImpNotes::item { padding: 1px 0px 1px 0px; }
#EditorButtonBar { background: @TarelSurfaceBrush; border: none; border-top: 1px solid @TarelLineBrush; }
QLabel[class~="resolution"] { font-size: 12px; }
)";

// A text of the key in one of the view's style classes.
QLabel* Caption(const char* key, const QString& cls)
{
    return Form::KeyText(QString::fromLatin1(key), cls);
}

template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

void Repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

}  // namespace

ImportView::ImportView(ImportViewModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("ImportView"));
    setAttribute(Qt::WA_StyledBackground);
    Bind::LocalStyle(this, QString::fromLatin1(kStyle));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* split = new QWidget;
    split->setObjectName(QStringLiteral("Split"));
    split_ = new QGridLayout(split);
    split_->setContentsMargins(12, 12, 12, 12);
    split_->setSpacing(0);
    codePane_ = BuildCodePane();
    previewPane_ = BuildPreviewPane();
    split_->addWidget(codePane_, 0, 0);
    split_->addWidget(previewPane_, 0, 2);
    split_->setColumnMinimumWidth(1, 6);
    split_->setColumnStretch(0, 1);
    split_->setColumnStretch(2, 1);
    root->addWidget(split, 1);

    QLabel* footer = Caption("ImpFooter", QStringLiteral("footer"));
    footer->setWordWrap(true);
    footer->setContentsMargins(0, 0, 16, 0);
    const ButtonBar bar =
        MakeButtonBar(model.CancelCommand(), model.AcceptCommand(), footer, QStringLiteral("ImpAccept"));
    bar.Accept->setMinimumWidth(110);
    // Enter in the code adds a line; the import runs only from its button.
    bar.Accept->setDefault(false);
    bar.Accept->setAutoDefault(false);
    // Escape cancels through the view model, also where no dialog hosts the view.
    ScreenKeys::On(this, [cancel = bar.Cancel] { cancel->click(); }, {});
    Named(bar.Accept, "ImportButton");
    Named(bar.Cancel, "CancelButton");
    root->addWidget(bar.Bar);
}

QWidget* ImportView::BuildCodePane()
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("CodePane"));
    auto* stack = new QVBoxLayout(pane);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(Caption("ImpCodeCaption", QStringLiteral("caption")), 1);
    header->addWidget(Caption("ImpResolution", QStringLiteral("resolution")));
    dpiList_ = Named(new QComboBox, "DpiList");
    dpiList_->setMinimumWidth(100);
    dpiList_->addItems(model_.DpiNames());
    Bind::Choice(dpiList_, TAREL_PROP(model_, DpiIndex));
    header->addWidget(dpiList_);
    stack->addLayout(header);

    codeBox_ = new QPlainTextEdit;
    codeBox_->setObjectName(QStringLiteral("CodeBox"));
    QFont mono = MonoFont();
    mono.setPointSizeF(9.5);
    codeBox_->setFont(mono);
    codeBox_->setLineWrapMode(QPlainTextEdit::NoWrap);
    codeBox_->setTabChangesFocus(true);
    Bind::Key(codeBox_, QStringLiteral("ImpPasteHint"), [this](const QString& t) { codeBox_->setPlaceholderText(t); });
    Bind::Text(codeBox_, TAREL_PROP(model_, Code));
    stack->addWidget(codeBox_, 1);
    return pane;
}

QWidget* ImportView::BuildPreviewPane()
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("PreviewPane"));
    auto* stack = new QVBoxLayout(pane);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    QLabel* caption = Caption("ImpPreviewCaption", QStringLiteral("caption"));
    caption->setContentsMargins(0, 0, 0, 10);
    // Level with the code pane's caption, whose row also holds the resolution list.
    caption->setMinimumHeight(dpiList_->sizeHint().height() + 10);
    stack->addWidget(caption);

    statusBox_ = Named(new QFrame, "StatusBox");
    Styles::SetStyleClasses(statusBox_, QStringLiteral("status"));
    auto* statusLayout = new QVBoxLayout(statusBox_);
    statusLayout->setContentsMargins(10, 7, 10, 7);
    statusText_ = new QLabel;
    statusText_->setObjectName(QStringLiteral("ImpStatus"));
    statusText_->setWordWrap(true);
    statusText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusLayout->addWidget(statusText_);
    Bind::Label(statusText_, TAREL_GET(model_, Status));
    Bind::Visible(statusBox_, TAREL_GET(model_, HasCode));
    Bind::Follow(statusBox_, TAREL_GET(model_, IsValid), [this] {
        if (model_.IsValid())
            Styles::AddStyleClass(statusBox_, QStringLiteral("ok"));
        else
            Styles::RemoveStyleClass(statusBox_, QStringLiteral("ok"));
        Repolish(statusText_);
    });
    stack->addWidget(statusBox_);
    stack->addSpacing(8);

    auto* area = new QFrame;
    area->setObjectName(QStringLiteral("ImpPreviewArea"));
    auto* layers = new QStackedLayout(area);
    layers->setStackingMode(QStackedLayout::StackAll);
    preview_ = Named(new Controls::PrintPreview, "Preview");
    preview_->setAttribute(Qt::WA_TranslucentBackground);
    emptyPreview_ = new QLabel;
    emptyPreview_->setObjectName(QStringLiteral("ImpEmptyPreview"));
    emptyPreview_->setAlignment(Qt::AlignCenter);
    emptyPreview_->setWordWrap(true);
    emptyPreview_->setContentsMargins(24, 24, 24, 24);
    layers->addWidget(preview_);
    layers->addWidget(emptyPreview_);
    Bind::Follow(preview_, TAREL_GET(model_, PreviewDocument), [this] {
        const bool valid = model_.IsValid() && model_.PreviewDocument();
        preview_->SetDocument(valid ? model_.PreviewDocument().get() : nullptr);
        preview_->SetJob(valid ? model_.PreviewJob() : std::nullopt);
        preview_->setVisible(valid);
        emptyPreview_->setVisible(!valid);
        emptyPreview_->setText(model_.EmptyPreviewText());
    });
    Bind::Label(emptyPreview_, TAREL_GET(model_, EmptyPreviewText));
    stack->addWidget(area, 1);

    notesPane_ = Named(new QWidget, "NotesPane");
    auto* notes = new QVBoxLayout(notesPane_);
    notes->setContentsMargins(0, 8, 0, 0);
    notes->setSpacing(4);
    notes->addWidget(Caption("ImpNotesCaption", QStringLiteral("caption")));
    notesList_ = new QListWidget;
    notesList_->setObjectName(QStringLiteral("ImpNotes"));
    notesList_->setWordWrap(true);
    notesList_->setMaximumHeight(120);
    notesList_->setSelectionMode(QAbstractItemView::NoSelection);
    notesList_->setFocusPolicy(Qt::NoFocus);
    notesList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notes->addWidget(notesList_);
    Bind::Follow(notesList_, TAREL_GET(model_, Notes), [this] {
        notesList_->clear();
        for (const QString& note : model_.Notes()) notesList_->addItem(QStringLiteral("\u2022 ") + note);
        // As high as the notes need, up to the cap.
        int height = 2 * notesList_->frameWidth();
        for (int i = 0; i < notesList_->count(); ++i) height += notesList_->sizeHintForRow(i);
        notesList_->setFixedHeight(std::min(120, std::max(height, 20)));
    });
    Bind::Visible(notesPane_, TAREL_GET(model_, HasNotes));
    stack->addWidget(notesPane_);
    return pane;
}

void ImportView::Arrange(bool narrow)
{
    if (narrow == narrow_) return;
    narrow_ = narrow;
    split_->removeWidget(previewPane_);
    if (narrow) {
        split_->setColumnMinimumWidth(1, 0);
        split_->setColumnStretch(2, 0);
        split_->setRowMinimumHeight(1, 8);
        split_->setRowStretch(0, 1);
        split_->setRowStretch(2, 1);
        split_->addWidget(previewPane_, 2, 0);
    } else {
        split_->setRowMinimumHeight(1, 0);
        split_->setRowStretch(2, 0);
        split_->setColumnMinimumWidth(1, 6);
        split_->setColumnStretch(2, 1);
        split_->addWidget(previewPane_, 0, 2);
    }
}

void ImportView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Arrange(event->size().width() < NarrowBelow);
}

void ImportView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    codeBox_->setFocus(Qt::OtherFocusReason);
}

// ---- Window

ImportWindow::ImportWindow(ImportViewModel& model, QWidget* owner)
    : ScreenWindow(new ImportView(model), {Assets::IconKey::IconBarcode, {1180, 720}, {820, 480}}, owner)
{
    SetTitle(QStringLiteral("ImpWindowTitle"), [m = &model] { return m->Title(); });
    CloseOn(&model, &ImportViewModel::CloseRequested);
}

}  // namespace TarelBarcode::UI::Views
