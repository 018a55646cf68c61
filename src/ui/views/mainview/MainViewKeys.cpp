// The main view's keyboard shortcuts, inline text editor and ruler unit menu.
#include "app/localization/Texts.h"
#include "core/model/LabelObjects.h"
#include "ui/controls/DesignSurface.h"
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
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShortcut>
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
    // The file shortcuts act wherever the focus is, text boxes included. Every key comes from
    // its command, where it is made.
    for (ViewModels::Command* command :
         {vm_.NewCommand(), vm_.OpenCommand(), vm_.Printing().PrintCommand(), vm_.SaveCommand(), vm_.SaveAsCommand()}) {
        for (const QKeySequence& keys : command->Shortcuts()) {
            auto* shortcut = new QShortcut(keys, this);
            shortcut->setObjectName(keys.toString());
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, command, [command] { command->Execute(); });
        }
    }
    auto* f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    f4->setContext(Qt::WindowShortcut);
    connect(f4, &QShortcut::activated, this, &MainView::FocusProperties);

    // The editing shortcuts: a text box takes its own keys first (it claims them through
    // ShortcutOverride), and a shortcut whose command cannot run is off, so its key passes on.
    struct EditKey {
        ViewModels::Command* Command;
        int Undo = 0;  // 1: undo, 2: redo
    };
    const EditKey editKeys[] = {
        {vm_.Editing().DeleteCommand()},  {vm_.Editing().CopyCommand()},      {vm_.Editing().CutCommand()},
        {vm_.Editing().PasteCommand()},   {vm_.Editing().DuplicateCommand()}, {vm_.Editing().GroupCommand()},
        {vm_.Editing().UngroupCommand()}, {vm_.Label().UndoCommand(), 1},     {vm_.Label().RedoCommand(), 2},
    };
    for (const auto& key : editKeys) {
        ViewModels::Command* command = key.Command;
        const int undo = key.Undo;
        for (const QKeySequence& keys : command->Shortcuts()) {
            auto* shortcut = new QShortcut(keys, this);
            shortcut->setObjectName(keys.toString());
            shortcut->setContext(Qt::WindowShortcut);
            shortcutGates_.insert(shortcut, [command] { return command->CanExecute(); });
            auto follow = [this, shortcut, command] {
                shortcut->setEnabled(command->CanExecute() && !(layer_ && layer_->IsCovering()));
            };
            follow();
            connect(command, &ViewModels::Command::CanExecuteChanged, shortcut, follow);
            connect(shortcut, &QShortcut::activated, command, [command, undo] {
                // Keys a text box leaves alone still never edit the label from inside it, but for the
                // undo keys of a properties field with nothing of its own to undo.
                QWidget* focused = QApplication::focusWidget();
                if (IsTextInput(focused) && !(undo != 0 && EditorInput::LeavesUndoToWindow(focused, undo == 2))) return;
                if (command->CanExecute()) command->Execute();
            });
        }
    }
}

void MainView::FollowLayer()
{
    const bool covered = layer_->IsCovering();
    static const char* const kHeld = "enabledBelowLayer";
    for (QShortcut* shortcut : findChildren<QShortcut*>()) {
        // A frame's own keys are the frame's business.
        if (auto* owner = qobject_cast<QWidget*>(shortcut->parent()); owner && layer_->isAncestorOf(owner)) continue;
        if (auto gate = shortcutGates_.constFind(shortcut); gate != shortcutGates_.constEnd()) {
            shortcut->setEnabled(!covered && (*gate)());
            continue;
        }
        const QVariant held = shortcut->property(kHeld);
        if (covered && !held.isValid()) {
            shortcut->setProperty(kHeld, shortcut->isEnabled());
            shortcut->setEnabled(false);
        } else if (!covered && held.isValid()) {
            shortcut->setEnabled(held.toBool());
            shortcut->setProperty(kHeld, QVariant());
        }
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
    const Core::LengthUnit current = vm_.Label().Document().Setup.DisplayUnit;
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
