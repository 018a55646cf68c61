#pragma once

// The editor screens' layout pieces. Their fields bind with the one vocabulary of ViewBindings.h.
#include "ui/views/common/ViewBindings.h"

#include "ui/viewmodels/common/Command.h"

#include <QFont>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QWidget;

namespace TarelBarcode::UI::Views {

// The monospaced font of code-like fields.
QFont MonoFont();
// A drop-down list that shows a placeholder text while nothing is selected.
QComboBox* ListWithPlaceholder(const QString& placeholderKey);

// The editors' section heading and field caption, each with its text key.
namespace Editor {
QLabel* Heading(const char* key);
QLabel* FieldLabel(const char* key);
// The editor's name and background, and its sheet after the rules every editor shares: captions,
// headings, hints, fields and the body's background.
void Dress(QWidget* editor, const QString& name, const QString& sheet);
// The editor's scrolling body by its name: on the editor's background, without a frame or a
// sideways bar.
QScrollArea* Body(QScrollArea* area, const QString& name);
}  // namespace Editor

// The bottom bar of the editor screens: Cancel (Escape) and the main button (Enter) at the right.
struct ButtonBar {
    QFrame* Bar = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Accept = nullptr;
};
ButtonBar MakeButtonBar(ViewModels::Command* cancel, ViewModels::Command* accept, QWidget* besides = nullptr,
                        const QString& acceptKey = QStringLiteral("Accept"));

}  // namespace TarelBarcode::UI::Views
