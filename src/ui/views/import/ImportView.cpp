#include "ui/views/import/ImportView.h"

#include "ui/assets/Icons.h"
#include "ui/controls/PrintPreview.h"
#include "ui/localization/Texts.h"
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
QLabel[class~="resolution"] { font-size: 12px; }
)";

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

    QVBoxLayout* root = Form::Column(this);
    auto* split = new QWidget;
    split->setObjectName(QStringLiteral("Split"));
    split_ = Form::Grid(split, {}, {.Margins = {12, 12, 12, 12}, .RowGap = 0, .ColumnGap = 0});
    auto* codePane = BuildCodePane();
    previewPane_ = BuildPreviewPane();
    split_->addWidget(codePane, 0, 0);
    split_->addWidget(previewPane_, 0, 2);
    split_->setColumnMinimumWidth(1, 6);
    split_->setColumnStretch(0, 1);
    split_->setColumnStretch(2, 1);
    root->addWidget(split, 1);

    QLabel* footer = Form::KeyText(QStringLiteral("ImpFooter"), QStringLiteral("footer"));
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
    QVBoxLayout* stack = Form::Column(pane, 6);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(Form::KeyText(QStringLiteral("ImpCodeCaption"), QStringLiteral("caption")), 1);
    header->addWidget(Form::KeyText(QStringLiteral("ImpResolution"), QStringLiteral("resolution")));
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
    QVBoxLayout* stack = Form::Column(pane);
    QLabel* caption = Form::KeyText(QStringLiteral("ImpPreviewCaption"), QStringLiteral("caption"));
    caption->setContentsMargins(0, 0, 0, 10);
    // Level with the code pane's caption, whose row also holds the resolution list.
    caption->setMinimumHeight(dpiList_->sizeHint().height() + 10);
    stack->addWidget(caption);

    auto* statusBox = Named(new QFrame, "StatusBox");
    Styles::SetStyleClasses(statusBox, QStringLiteral("status"));
    auto* statusLayout = new QVBoxLayout(statusBox);
    statusLayout->setContentsMargins(10, 7, 10, 7);
    auto* statusText = new QLabel;
    statusText->setObjectName(QStringLiteral("ImpStatus"));
    statusText->setWordWrap(true);
    statusText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusLayout->addWidget(statusText);
    Bind::Label(statusText, TAREL_GET(model_, Status));
    Bind::Visible(statusBox, TAREL_GET(model_, HasCode));
    Bind::Follow(statusBox, TAREL_GET(model_, IsValid), [this, statusBox, statusText] {
        if (model_.IsValid())
            Styles::AddStyleClass(statusBox, QStringLiteral("ok"));
        else
            Styles::RemoveStyleClass(statusBox, QStringLiteral("ok"));
        Repolish(statusText);
    });
    stack->addWidget(statusBox);
    stack->addSpacing(8);

    auto* area = new QFrame;
    area->setObjectName(QStringLiteral("ImpPreviewArea"));
    auto* layers = new QStackedLayout(area);
    layers->setStackingMode(QStackedLayout::StackAll);
    auto* preview = Named(new Controls::PrintPreview, "Preview");
    preview->setAttribute(Qt::WA_TranslucentBackground);
    auto* emptyPreview = new QLabel;
    emptyPreview->setObjectName(QStringLiteral("ImpEmptyPreview"));
    emptyPreview->setAlignment(Qt::AlignCenter);
    emptyPreview->setWordWrap(true);
    emptyPreview->setContentsMargins(24, 24, 24, 24);
    layers->addWidget(preview);
    layers->addWidget(emptyPreview);
    Bind::Follow(preview, TAREL_GET(model_, PreviewDocument), [this, emptyPreview, preview] {
        const bool valid = model_.IsValid() && model_.PreviewDocument();
        preview->SetDocument(valid ? model_.PreviewDocument().get() : nullptr);
        preview->SetJob(valid ? model_.PreviewJob() : std::nullopt);
        preview->setVisible(valid);
        emptyPreview->setVisible(!valid);
        emptyPreview->setText(model_.EmptyPreviewText());
    });
    Bind::Label(emptyPreview, TAREL_GET(model_, EmptyPreviewText));
    stack->addWidget(area, 1);

    auto* notesPane = Named(new QWidget, "NotesPane");
    QVBoxLayout* notes = Form::Column(notesPane, 4, {0, 8, 0, 0});
    notes->addWidget(Form::KeyText(QStringLiteral("ImpNotesCaption"), QStringLiteral("caption")));
    auto* notesList = new QListWidget;
    notesList->setObjectName(QStringLiteral("ImpNotes"));
    notesList->setWordWrap(true);
    notesList->setMaximumHeight(120);
    notesList->setSelectionMode(QAbstractItemView::NoSelection);
    notesList->setFocusPolicy(Qt::NoFocus);
    notesList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notes->addWidget(notesList);
    Bind::Follow(notesList, TAREL_GET(model_, Notes), [this, notesList] {
        notesList->clear();
        for (const QString& note : model_.Notes()) notesList->addItem(QStringLiteral("\u2022 ") + note);
        // As high as the notes need, up to the cap.
        int height = 2 * notesList->frameWidth();
        for (int i = 0; i < notesList->count(); ++i) height += notesList->sizeHintForRow(i);
        notesList->setFixedHeight(std::min(120, std::max(height, 20)));
    });
    Bind::Visible(notesPane, TAREL_GET(model_, HasNotes));
    stack->addWidget(notesPane);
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
