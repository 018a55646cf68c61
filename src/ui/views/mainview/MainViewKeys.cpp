// The main view's keyboard shortcuts, inline text editor and ruler unit menu.
#include "core/model/LabelObjects.h"
#include "ui/controls/DesignSurface.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/mainview/EditingViewModel.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/mainview/ViewOptionsViewModel.h"
#include "ui/viewmodels/properties/PropertiesViewModel.h"
#include "ui/views/common/EditorInput.h"
#include "ui/views/mainview/MainView.h"
#include "ui/views/properties/PropertiesView.h"
#include "ui/views/shell/DialogLayer.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace TarelBarcode::UI::Views {

using Localization::Texts;

namespace {

bool IsTextInput(const QWidget* widget)
{
    // An editable combo box holds the focus for its line edit.
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

}  // namespace

void MainView::BuildShortcuts()
{
    // The window's commands hold their keys in the whole window, text boxes included; every key
    // comes from its command, where it is made. An action whose command cannot run is off, so its
    // key passes on.
    auto hold = [this](QAction* action) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        windowKeys_ << action;
    };
    for (ViewModels::Command* command : std::initializer_list<ViewModels::Command*>{
             vm_.NewCommand(), vm_.OpenCommand(), vm_.Printing().PrintCommand(), vm_.SaveCommand(), vm_.SaveAsCommand(),
             vm_.OpenManualCommand(), vm_.ExitCommand()})
        hold(command->Action());
    auto* f4 = new QAction(this);
    f4->setShortcut(QKeySequence(Qt::Key_F4));
    connect(f4, &QAction::triggered, this, &MainView::FocusProperties);
    hold(f4);

    // The editing keys: a text box takes its own keys first (it claims them through
    // ShortcutOverride); those it leaves alone are looked at as they reach the action.
    for (ViewModels::Command* command :
         {vm_.Editing().DeleteCommand(), vm_.Editing().CopyCommand(), vm_.Editing().CutCommand(),
          vm_.Editing().PasteCommand(), vm_.Editing().DuplicateCommand(), vm_.Editing().GroupCommand(),
          vm_.Editing().UngroupCommand(), vm_.Controller().UndoCommand(), vm_.Controller().RedoCommand()}) {
        hold(command->Action());
        command->Action()->installEventFilter(this);
    }
    undoKeys_ = vm_.Controller().UndoCommand()->Action();
    redoKeys_ = vm_.Controller().RedoCommand()->Action();
}

bool MainView::EditingKeyLeftAlone(QAction* action) const
{
    // Keys a text box leaves alone still never edit the label from inside it, but for the undo
    // keys of a properties field with nothing of its own to undo.
    QWidget* focused = QApplication::focusWidget();
    if (!IsTextInput(focused)) return false;
    const bool undo = action == undoKeys_ || action == redoKeys_;
    return !(undo && EditorInput::LeavesUndoToWindow(focused, action == redoKeys_));
}

void MainView::FollowLayer()
{
    // The view's keys are taken off while the layer covers, so they reach the layer's frame; a
    // frame's own keys are the frame's business. The print page has a Print key of its own.
    const bool covered = layer_->IsCovering();
    QAction* print = vm_.Printing().PrintCommand()->Action();
    const bool pageKeys = vm_.IsBackstageOpen() && vm_.IsBackstagePrint() && vm_.Printing().PrintPage();
    for (QAction* action : std::as_const(windowKeys_)) {
        if (!action) continue;
        if (covered || (pageKeys && action == print))
            removeAction(action);
        else
            addAction(action);
    }
}

void MainView::keyPressEvent(QKeyEvent* event)
{
    // Escape reaches here when nothing before it used the key: it leaves placing mode.
    if (event->key() == Qt::Key_Escape) {
        if (vm_.Editing().CancelTool()) {
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void MainView::FocusProperties()
{
    if (!propertiesPanel_) return;
    // The real panel knows its first field and selects its text; a stand-in gets its first child.
    if (propertiesView_) {
        propertiesView_->FocusFirstField();
        return;
    }
    if (propertiesPanel_->focusPolicy() & Qt::TabFocus) {
        propertiesPanel_->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    const auto children = propertiesPanel_->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if ((child->focusPolicy() & Qt::TabFocus) && child->isEnabled() && child->isVisibleTo(propertiesPanel_)) {
            child->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

// ---- Inline text editor

void MainView::BeginInlineEdit(Core::TextObject* text)
{
    if (!text) return;
    editedText_ = text;
    const QRectF box = surface_->WorldMatrix().mapRect(surface_->ObjectBounds(*text));
    QFont font = inlineEditor_->font();
    font.setPixelSize(static_cast<int>(std::clamp(box.height() * 0.7, 11.0, 72.0)));
    inlineEditor_->setFont(font);
    inlineEditor_->setGeometry(static_cast<int>(std::round(box.x() - 4)), static_cast<int>(std::round(box.y() - 3)),
                               static_cast<int>(std::round(std::max(120.0, box.width() + 24))),
                               static_cast<int>(std::round(std::max(26.0, box.height() + 6))));
    inlineEditor_->setText(ViewModels::PropertiesViewModel::ToDisplay(text->Source.FixedValue.value_or(QString())));
    inlineEditor_->show();
    inlineEditor_->raise();
    inlineEditor_->setFocus(Qt::OtherFocusReason);
    inlineEditor_->selectAll();
}

void MainView::EndInlineEdit(bool commit)
{
    if (!editedText_) return;
    Core::TextObject* text = editedText_;
    editedText_ = nullptr;
    inlineEditor_->hide();
    if (commit) vm_.Editing().SetTextValue(*text, ViewModels::PropertiesViewModel::FromDisplay(inlineEditor_->text()));
    surface_->setFocus(Qt::OtherFocusReason);
}

bool MainView::eventFilter(QObject* watched, QEvent* event)
{
    // An editing key used up without touching the label.
    if (event->type() == QEvent::Shortcut) {
        if (auto* action = qobject_cast<QAction*>(watched); action && EditingKeyLeftAlone(action)) return true;
    }
    if (watched == inlineEditor_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                EndInlineEdit(true);
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                EndInlineEdit(false);
                vm_.Editing().CancelTool();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            EndInlineEdit(true);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Ruler unit menu

QMenu* MainView::BuildRulerUnitMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("RulerUnitMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    struct Unit {
        const char* Key;
        Core::LengthUnit Value;
    };
    const Core::LengthUnit current = vm_.Controller().Document().Setup.DisplayUnit;
    for (const Unit& unit : {Unit{"UnitMm", Core::LengthUnit::Millimeter}, Unit{"UnitCm", Core::LengthUnit::Centimeter},
                             Unit{"UnitIn", Core::LengthUnit::Inch}}) {
        auto* action = menu->addAction(Texts::Current()[QString::fromLatin1(unit.Key)]);
        action->setObjectName(QString::fromLatin1(unit.Key));
        action->setCheckable(true);
        action->setChecked(unit.Value == current);
        group->addAction(action);
        const Core::LengthUnit value = unit.Value;
        connect(action, &QAction::triggered, this, [this, value] { vm_.ViewOptions().SetDisplayUnit(value); });
    }
    return menu;
}

void MainView::ShowRulerUnitMenu()
{
    BuildRulerUnitMenu()->popup(QCursor::pos());
}

}  // namespace TarelBarcode::UI::Views
