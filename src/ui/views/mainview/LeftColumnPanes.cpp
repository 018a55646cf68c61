#include "ui/views/mainview/LeftColumnPanes.h"

#include "core/editing/LabelEditing.h"
#include "ui/assets/Icons.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/mainview/EditingViewModel.h"
#include "ui/viewmodels/mainview/VariablesPanelViewModel.h"
#include "ui/views/common/ElidedLabel.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;

namespace {

// Double clicks on a variable row edit that row's variable.
class VariableRow : public QFrame {
public:
    VariableRow(QString name, std::function<void(const QString&)> edit) : name_(std::move(name)), edit_(std::move(edit))
    {}

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        edit_(name_);
        event->accept();
    }

private:
    QString name_;
    std::function<void(const QString&)> edit_;
};

// A tool of the palette: never narrower than 60 nor lower than 62, and never lower than its caption
// needs. A fixed minimum height would win over the caption's, and a scrolling column gives its rows
// only their minimum: a caption of two lines ("Código de / barras") would lose its second.
class ToolButton : public QToolButton {
public:
    QSize minimumSizeHint() const override { return {60, std::max(62, sizeHint().height())}; }
    // A sheet's least height (a finger's) becomes the button's minimum, which a layout takes over
    // the hint: the caption's is put back over it.
    void KeepCaptionHeight() { setMinimumHeight(minimumSizeHint().height()); }

protected:
    bool event(QEvent* event) override
    {
        const bool done = QToolButton::event(event);
        if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange
            || event->type() == QEvent::FontChange)
            KeepCaptionHeight();
        return done;
    }
};

}  // namespace

ToolPaletteView::ToolPaletteView(ViewModels::EditingViewModel& editing, QWidget* parent)
    : QWidget(parent),
      editing_(editing)
{
    struct Tool {
        IconKey Icon;
        const char* Key;
    };
    // In the order of the object kinds.
    const Tool tools[] = {
        {IconKey::IconText, "ToolText"},       {IconKey::IconBarcode, "ToolBarcode"},
        {IconKey::IconImage, "ToolImage"},     {IconKey::IconRectangle, "ToolRectangle"},
        {IconKey::IconLine, "ToolLine"},       {IconKey::IconEllipse, "ToolEllipse"},
        {IconKey::IconInverse, "ToolInverse"},
    };
    setObjectName(QStringLiteral("ToolPalette"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(3, 6, 3, 6);
    grid->setSpacing(0);
    int i = 0;
    for (const auto& tool : tools) {
        const auto kind = static_cast<Core::NewObjectKind>(i);
        const QString name = Core::EnumName(kind);
        auto* button = new ToolButton;
        button->setObjectName(QStringLiteral("Tool") + name);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(Assets::Icon(tool.Icon));
        button->setIconSize(QSize(28, 28));
        // 72 wide with room to spare; narrower when the column's scroll bar shows, never cut. A
        // row grows when a caption takes two lines.
        button->setMaximumWidth(72);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        Styles::SetStyleClasses(button, QStringLiteral("tool"));
        Bind::Key(button, QString::fromLatin1(tool.Key), [button](const QString& text) {
            button->setText(Bind::Wrap(text, button->font(), 56));
            button->KeepCaptionHeight();
        });
        Bind::Command(button, editing_.SelectToolCommand(), QVariant::fromValue(kind));
        Bind::Follow(
            button, editing_,
            [this, button, kind] {
                const bool active = editing_.ActiveTool() == kind;
                if (active)
                    Styles::AddStyleClass(button, QStringLiteral("active"));
                else
                    Styles::RemoveStyleClass(button, QStringLiteral("active"));
            },
            &ViewModels::EditingViewModel::ActiveToolChanged);
        grid->addWidget(button, i / 3, i % 3);
        ++i;
    }
    for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, 1);
}

NewVariablesView::NewVariablesView(ViewModels::VariablesPanelViewModel& panel, QWidget* parent)
    : QWidget(parent),
      panel_(panel)
{
    struct Kind {
        ViewModels::NewVariableKind Made;
        const char* Name;
        IconKey Icon;
        const char* Key;
        const char* Tip;
    };
    using ViewModels::NewVariableKind;
    const Kind kinds[] = {
        {NewVariableKind::Keyboard, "Keyboard", IconKey::IconKeyboard, "VarKeyboard", "VarAddTip"},
        {NewVariableKind::Date, "Date", IconKey::IconCalendar, "VarDate", "VarAddTip"},
        {NewVariableKind::Time, "Time", IconKey::IconClock, "VarTime", "VarAddTip"},
        {NewVariableKind::Counter, "Counter", IconKey::IconCounter, "VarCounter", "VarAddTip"},
        {NewVariableKind::Formula, "Formula", IconKey::IconFormula, "VarFormula", "VarFormulaTip"},
        // A new RFID variable starts with the tag's default value, the EPC in hex.
        {NewVariableKind::RfidEpcHex, "Rfid", IconKey::IconRfid, "VarRfid", "VarRfidTip"},
        {NewVariableKind::Database, "Database", IconKey::IconDatabase, "VarDatabase", "VarDatabaseTip"},
    };
    setObjectName(QStringLiteral("NewVariables"));
    QVBoxLayout* column = Form::Column(this, 0, {0, 4, 0, 4});
    for (const auto& kind : kinds) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("Var") + QString::fromLatin1(kind.Name));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIcon(Assets::Icon(kind.Icon));
        button->setIconSize(QSize(16, 16));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        Styles::SetStyleClasses(button, QStringLiteral("ds"));
        Bind::Text(button, QString::fromLatin1(kind.Key));
        Bind::Tip(button, QString::fromLatin1(kind.Tip));
        Bind::Command(button, panel_.AddVariableCommand(), QVariant::fromValue(kind.Made));
        column->addWidget(button);
    }
}

VariablesListView::VariablesListView(ViewModels::VariablesPanelViewModel& panel, QWidget* parent)
    : QWidget(parent),
      panel_(panel)
{
    setObjectName(QStringLiteral("VariablesList"));

    QVBoxLayout* column = Form::Column(this);
    auto* none = new QLabel;
    none->setObjectName(QStringLiteral("VarNone"));
    none->setWordWrap(true);
    none->setContentsMargins(12, 8, 12, 8);
    Styles::SetStyleClasses(none, QStringLiteral("muted fine"));
    Bind::Text(none, QStringLiteral("VarNone"));
    Bind::Visible(none,
                  Bind::Of(
                      panel_, [](const ViewModels::VariablesPanelViewModel& panel) { return !panel.HasVariables(); },
                      &ViewModels::VariablesPanelViewModel::HasVariablesChanged));
    column->addWidget(none);
    rows_ = new QVBoxLayout;
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    column->addLayout(rows_);
    column->addStretch();
    Bind::Follow(
        this, panel_, [this] { Fill(); }, &ViewModels::VariablesPanelViewModel::VariableItemsChanged);
}

QSize VariablesListView::minimumSizeHint() const
{
    // At least the height of a few rows, and never less than its rows need: a fixed minimum would
    // squash them.
    QSize size = QWidget::minimumSizeHint();
    size.setHeight(std::max(size.height(), 120));
    return size;
}

void VariablesListView::Fill()
{
    while (auto* item = rows_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (const auto& item : panel_.VariableItems()) {
        const QString name = item.Name();
        auto* row =
            new VariableRow(name, [this](const QString& variable) { panel_.EditVariableCommand()->Execute(variable); });
        row->setObjectName(QStringLiteral("VarRow:") + name);
        Styles::SetStyleClasses(row, QStringLiteral("varItem"));
        // Each row keeps its full height; the column scrolls instead.
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        QHBoxLayout* layout = Form::Across(row, 4, {12, 5, 12, 5});
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        // Long names are cut with "…" so the row's buttons stay in view.
        auto* title = new ElidedLabel;
        title->setObjectName(QStringLiteral("VarRowName"));
        Styles::SetStyleClasses(title, QStringLiteral("rowName"));
        title->setTextFormat(Qt::PlainText);
        title->SetFullText(name);
        auto* details = new ElidedLabel;
        details->setObjectName(QStringLiteral("VarRowDetails"));
        details->setTextFormat(Qt::PlainText);
        Styles::SetStyleClasses(details, QStringLiteral("muted tiny"));
        details->SetFullText(item.TypeName() + QStringLiteral(" \u00B7 ") + item.Details());
        texts->addWidget(title);
        texts->addWidget(details);
        layout->addLayout(texts, 1);
        struct Action {
            ViewModels::Command* Command;
            IconKey Icon;
            const char* Tip;
        };
        for (const Action& action : {Action{panel_.InsertVariableCommand(), IconKey::IconText, "VarInsert"},
                                     Action{panel_.EditVariableCommand(), IconKey::IconBrush, "VarEdit"},
                                     Action{panel_.DeleteVariableCommand(), IconKey::IconDelete, "CmdDelete"}}) {
            auto* button = new QToolButton;
            button->setObjectName(QString::fromLatin1(action.Tip));
            button->setIcon(Assets::Icon(action.Icon));
            button->setIconSize(QSize(14, 14));
            button->setAutoRaise(true);
            Styles::SetStyleClasses(button, QStringLiteral("ribbon rowAction"));
            Bind::Tip(button, QString::fromLatin1(action.Tip));
            Bind::Command(button, action.Command, name);
            layout->addWidget(button, 0, Qt::AlignVCenter);
        }
        rows_->addWidget(row);
    }
}

}  // namespace TarelBarcode::UI::Views
