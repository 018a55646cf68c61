#include "ui/views/import/ImportView.h"

#include "ui/assets/Icons.h"
#include "ui/controls/PrintPreview.h"
#include "ui/styles/StyleSheet.h"
#include "ui/views/common/EditorBindings.h"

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

using ViewModels::ImportViewModel;
using ViewModels::Observe;

namespace {

const char* const kStyle = R"(
#ImportView { background: @TarelPanelBrush; }
QLabel[class~="caption"] { font-size: 12px; font-weight: 600; color: @TarelCyanBrush; }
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
    FollowSkin(this, QString::fromLatin1(kStyle));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* split = new QWidget;
    split->setObjectName(QStringLiteral("Split"));
    split_ = new QGridLayout(split);
    split_->setContentsMargins(12, 12, 12, 12);
    split_->setSpacing(0);
    CodePane = BuildCodePane();
    PreviewPane = BuildPreviewPane();
    split_->addWidget(CodePane, 0, 0);
    split_->addWidget(PreviewPane, 0, 2);
    split_->setColumnMinimumWidth(1, 6);
    split_->setColumnStretch(0, 1);
    split_->setColumnStretch(2, 1);
    root->addWidget(split, 1);

    QLabel* footer = Bind::KeyLabel(QStringLiteral("ImpFooter"), QStringLiteral("footer"));
    footer->setWordWrap(true);
    footer->setContentsMargins(0, 0, 16, 0);
    const ButtonBar bar =
        MakeButtonBar(model.CancelCommand(), model.AcceptCommand(), footer, QStringLiteral("ImpAccept"));
    bar.Accept->setMinimumWidth(110);
    // Enter in the code adds a line; the import runs only from its button.
    bar.Accept->setDefault(false);
    bar.Accept->setAutoDefault(false);
    ImportButton = bar.Accept;
    CancelButton = bar.Cancel;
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
    header->addWidget(Bind::KeyLabel(QStringLiteral("ImpCodeCaption"), QStringLiteral("caption")), 1);
    header->addWidget(Bind::KeyLabel(QStringLiteral("ImpResolution"), QStringLiteral("resolution")));
    DpiList = new QComboBox;
    DpiList->setMinimumWidth(100);
    DpiList->addItems(model_.DpiNames());
    Bind::Index(
        DpiList, model_, QStringLiteral("DpiIndex"), [m = &model_] { return m->DpiIndex(); },
        [m = &model_](int v) { m->SetDpiIndex(v); });
    header->addWidget(DpiList);
    stack->addLayout(header);

    CodeBox = new QPlainTextEdit;
    CodeBox->setObjectName(QStringLiteral("CodeBox"));
    QFont mono = MonoFont();
    mono.setPointSizeF(9.5);
    CodeBox->setFont(mono);
    CodeBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    CodeBox->setTabChangesFocus(true);
    Bind::Key(CodeBox, QStringLiteral("ImpPasteHint"), [this](const QString& t) { CodeBox->setPlaceholderText(t); });
    Bind::PlainText(
        CodeBox, model_, QStringLiteral("Code"), [m = &model_] { return m->Code(); },
        [m = &model_](const QString& v) { m->SetCode(v); });
    stack->addWidget(CodeBox, 1);
    return pane;
}

QWidget* ImportView::BuildPreviewPane()
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("PreviewPane"));
    auto* stack = new QVBoxLayout(pane);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    QLabel* caption = Bind::KeyLabel(QStringLiteral("ImpPreviewCaption"), QStringLiteral("caption"));
    caption->setContentsMargins(0, 0, 0, 10);
    // Level with the code pane's caption, whose row also holds the resolution list.
    caption->setMinimumHeight(DpiList->sizeHint().height() + 10);
    stack->addWidget(caption);

    StatusBox = new QFrame;
    Styles::SetStyleClasses(StatusBox, QStringLiteral("status"));
    auto* statusLayout = new QVBoxLayout(StatusBox);
    statusLayout->setContentsMargins(10, 7, 10, 7);
    StatusText = new QLabel;
    StatusText->setObjectName(QStringLiteral("ImpStatus"));
    StatusText->setWordWrap(true);
    StatusText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusLayout->addWidget(StatusText);
    Bind::Label(StatusText, model_, QStringLiteral("Status"), [m = &model_] { return m->Status(); });
    Bind::Visible(StatusBox, model_, QStringLiteral("HasCode"), [m = &model_] { return m->HasCode(); });
    Observe(model_, QStringLiteral("IsValid"), StatusBox, [this] {
        if (model_.IsValid())
            Styles::AddStyleClass(StatusBox, QStringLiteral("ok"));
        else
            Styles::RemoveStyleClass(StatusBox, QStringLiteral("ok"));
        Repolish(StatusText);
    });
    stack->addWidget(StatusBox);
    stack->addSpacing(8);

    auto* area = new QFrame;
    area->setObjectName(QStringLiteral("ImpPreviewArea"));
    auto* layers = new QStackedLayout(area);
    layers->setStackingMode(QStackedLayout::StackAll);
    Preview = new Controls::PrintPreview;
    Preview->setAttribute(Qt::WA_TranslucentBackground);
    EmptyPreview = new QLabel;
    EmptyPreview->setObjectName(QStringLiteral("ImpEmptyPreview"));
    EmptyPreview->setAlignment(Qt::AlignCenter);
    EmptyPreview->setWordWrap(true);
    EmptyPreview->setContentsMargins(24, 24, 24, 24);
    layers->addWidget(Preview);
    layers->addWidget(EmptyPreview);
    Observe(model_, QStringLiteral("PreviewDocument"), Preview, [this] {
        const bool valid = model_.IsValid() && model_.PreviewDocument();
        Preview->SetDocument(valid ? model_.PreviewDocument().get() : nullptr);
        Preview->SetJob(valid ? model_.PreviewJob() : std::nullopt);
        Preview->setVisible(valid);
        EmptyPreview->setVisible(!valid);
        EmptyPreview->setText(model_.EmptyPreviewText());
    });
    Bind::Label(EmptyPreview, model_, QStringLiteral("EmptyPreviewText"),
                [m = &model_] { return m->EmptyPreviewText(); });
    stack->addWidget(area, 1);

    NotesPane = new QWidget;
    auto* notes = new QVBoxLayout(NotesPane);
    notes->setContentsMargins(0, 8, 0, 0);
    notes->setSpacing(4);
    notes->addWidget(Bind::KeyLabel(QStringLiteral("ImpNotesCaption"), QStringLiteral("caption")));
    NotesList = new QListWidget;
    NotesList->setObjectName(QStringLiteral("ImpNotes"));
    NotesList->setWordWrap(true);
    NotesList->setMaximumHeight(120);
    NotesList->setSelectionMode(QAbstractItemView::NoSelection);
    NotesList->setFocusPolicy(Qt::NoFocus);
    NotesList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notes->addWidget(NotesList);
    Observe(model_, QStringLiteral("Notes"), NotesList, [this] {
        NotesList->clear();
        for (const QString& note : model_.Notes()) NotesList->addItem(QStringLiteral("\u2022 ") + note);
        // As high as the notes need, up to the cap.
        int height = 2 * NotesList->frameWidth();
        for (int i = 0; i < NotesList->count(); ++i) height += NotesList->sizeHintForRow(i);
        NotesList->setFixedHeight(std::min(120, std::max(height, 20)));
    });
    Bind::Visible(NotesPane, model_, QStringLiteral("HasNotes"), [m = &model_] { return m->HasNotes(); });
    stack->addWidget(NotesPane);
    return pane;
}

void ImportView::Arrange(bool narrow)
{
    if (narrow == narrow_) return;
    narrow_ = narrow;
    split_->removeWidget(PreviewPane);
    if (narrow) {
        split_->setColumnMinimumWidth(1, 0);
        split_->setColumnStretch(2, 0);
        split_->setRowMinimumHeight(1, 8);
        split_->setRowStretch(0, 1);
        split_->setRowStretch(2, 1);
        split_->addWidget(PreviewPane, 2, 0);
    } else {
        split_->setRowMinimumHeight(1, 0);
        split_->setRowStretch(2, 0);
        split_->setColumnMinimumWidth(1, 6);
        split_->setColumnStretch(2, 1);
        split_->addWidget(PreviewPane, 0, 2);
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
    CodeBox->setFocus(Qt::OtherFocusReason);
}

// ---- Window

ImportWindow::ImportWindow(ImportViewModel& model, QWidget* owner)
    : ScreenWindow(new ImportView(model), {Assets::IconKey::IconBarcode, {1180, 720}, {820, 480}}, owner)
{
    SetTitle(QStringLiteral("ImpWindowTitle"), [m = &model] { return m->Title(); });
    CloseOn(&model, &ImportViewModel::CloseRequested);
}

}  // namespace TarelBarcode::UI::Views
