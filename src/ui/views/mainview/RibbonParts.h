#pragma once

#include "ui/assets/Icons.h"

#include <QList>
#include <QString>

class QCheckBox;
class QFrame;
class QToolButton;
class QWidget;

namespace TarelBarcode::UI::ViewModels {
class Command;
}

namespace TarelBarcode::UI::Views::RibbonParts {

// The shared building rules of the ribbon's tabs. Object names are the caption or tip keys, so
// tests and hosts find a control by the key it shows.
// A command's button shows the face of the command's action: its icon, its caption by the text key
// (wrapped to the width if one is given) and its key tip; it is enabled while the action is and a
// click triggers it.
QToolButton* BigButton(ViewModels::Command* command, int wrapWidth = 0);
QToolButton* SmallButton(ViewModels::Command* command);
// Buttons of a command run with a parameter, or of none, show their own face.
QToolButton* BigButton(Assets::IconKey icon, const QString& captionKey, int wrapWidth = 0);
QToolButton* SmallButton(Assets::IconKey icon, const QString& captionKey);
// A big button of its own face that, where the row is too narrow for every caption, shows the
// shorter caption of its short key instead of its icon alone.
QToolButton* BigButton(Assets::IconKey icon, const QString& captionKey, int wrapWidth, const QString& shortKey);
// Where the row is too narrow for every caption, the button shows the shorter caption of the key
// instead of its icon alone; a big one wraps it at half the width.
void GiveShortCaption(QToolButton* button, const QString& shortKey, int wrapWidth = 0);
// Only the icon; the label key is its tip.
QToolButton* IconButton(Assets::IconKey icon, const QString& tipKey);

enum class Stack { Horizontal, Vertical };
// The widgets in a row or a column; alignment is that of each widget inside the box. A row of big
// buttons whose captions take different numbers of lines needs Qt::AlignTop: unaligned fixed-size
// widgets cap the row at the shortest of them, clipping the taller captions.
QWidget* Box(Stack direction, int spacing, const QList<QWidget*>& widgets, Qt::Alignment align = {});
// The group label at the bottom, the content above it, aligned to the top; the last group of a
// tab has no separator.
QFrame* Group(const QString& labelKey, QWidget* content, bool border = true);
// The scrolling page of a tab with its groups left to right.
QWidget* TabPage(const QList<QWidget*>& groups);
// Moves the groups of a page built later into the empty page the tab widget shows, and drops the rest.
void FillPage(QWidget* holder, QWidget* built);
// A check box named and captioned by its text key.
QCheckBox* CheckBox(const QString& key);

}  // namespace TarelBarcode::UI::Views::RibbonParts
