#pragma once

class QWidget;

// How the editors of a scrolling form share the wheel and the undo keys with the form and the label.
namespace TarelBarcode::UI::Views::EditorInput {

// Every spin box, combo box and slider inside the form takes the wheel only while it has the
// focus; otherwise the wheel scrolls the form. Its text fields leave Ctrl+Z, Ctrl+Y and
// Ctrl+Shift+Z to the window while they have nothing of their own to undo or redo.
void Tame(QWidget* form);

// True when the focused widget is such a field and has nothing of its own to undo (or redo).
bool LeavesUndoToWindow(const QWidget* focused, bool redo);

}  // namespace TarelBarcode::UI::Views::EditorInput
