#include "ui/views/common/EditorLayout.h"

#include "ui/views/common/FormRows.h"

#include "ui/localization/Texts.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/StyleSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace TarelBarcode::UI::Views {

using Localization::Texts;

QFont MonoFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Cascadia Mono"), QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"),
                      QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

QComboBox* ListWithPlaceholder(const QString& placeholderKey)
{
    auto* list = new QComboBox;
    Bind::Key(list, placeholderKey, [list](const QString& text) { list->setPlaceholderText(text); });
    return list;
}

namespace Editor {

QLabel* Heading(const char* key)
{
    return Form::KeyText(QString::fromLatin1(key), QStringLiteral("heading"));
}

QLabel* FieldLabel(const char* key)
{
    return Form::KeyText(QString::fromLatin1(key), QStringLiteral("fieldLabel"));
}

void Dress(QWidget* editor, const QString& name, const QString& sheet)
{
    editor->setObjectName(name);
    editor->setAttribute(Qt::WA_StyledBackground);
    Styles::AddStyleClass(editor, QStringLiteral("editor"));
    Bind::LocalStyle(editor, QStringLiteral(R"(
QWidget[class~="editor"], QScrollArea[class~="editorBody"], QScrollArea[class~="editorBody"] > QWidget > QWidget {
    background: @TarelPanelBrush;
}
QLabel[class~="fieldLabel"] { font-size: 12.5px; }
QLabel[class~="heading"] { font-size: 12px; font-weight: 600; color: @TarelAccentInk; margin: 12px 0px 4px 0px; }
QLabel[class~="hint"] { font-size: 11.5px; color: @TarelMutedBrush; }
QLineEdit, QComboBox, QAbstractSpinBox { font-size: 12.5px; }
)") + sheet);
}

QScrollArea* Body(QScrollArea* area, const QString& name)
{
    area->setObjectName(name);
    Styles::SetStyleClasses(area, QStringLiteral("editorBody"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

}  // namespace Editor

ButtonBar MakeButtonBar(ViewModels::Command* cancel, ViewModels::Command* accept, QWidget* besides,
                        const QString& acceptKey)
{
    ButtonBar bar;
    bar.Bar = new QFrame;
    bar.Bar->setObjectName(QStringLiteral("EditorButtonBar"));
    Styles::SetStyleClasses(bar.Bar, QStringLiteral("buttonBar"));
    auto* row = new QHBoxLayout(bar.Bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(8);
    if (besides)
        row->addWidget(besides, 1);
    else
        row->addStretch(1);
    bar.Cancel = new QPushButton;
    bar.Cancel->setObjectName(QStringLiteral("CancelButton"));
    bar.Accept = new QPushButton;
    bar.Accept->setObjectName(QStringLiteral("AcceptButton"));
    const std::pair<QPushButton*, QString> buttons[] = {{bar.Cancel, QStringLiteral("Cancel")},
                                                        {bar.Accept, acceptKey}};
    for (const auto& [button, key] : buttons) {
        button->setMinimumWidth(90);
        Controls::ButtonIcon::Set(button,
                                  button == bar.Cancel ? QStringLiteral("IconCancel") : QStringLiteral("IconCheck"));
        Bind::Text(button, key);
        row->addWidget(button);
    }
    Styles::SetStyleClasses(bar.Accept, QStringLiteral("accent"));
    bar.Accept->setDefault(true);
    bar.Accept->setAutoDefault(true);
    bar.Cancel->setAutoDefault(false);
    Bind::Command(bar.Cancel, cancel);
    Bind::Command(bar.Accept, accept);
    return bar;
}

}  // namespace TarelBarcode::UI::Views
