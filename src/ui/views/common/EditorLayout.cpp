#include "ui/views/common/EditorLayout.h"

#include "app/localization/Texts.h"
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
    Texts::Current().Bind(placeholderKey).Subscribe(list, [list](const QString& text) {
        list->setPlaceholderText(text);
    });
    return list;
}

namespace {

class WrappingBox : public QCheckBox {
public:
    explicit WrappingBox(const char* key)
    {
        Texts::Current().Bind(QString::fromLatin1(key)).Subscribe(this, [this](const QString& text) {
            full_ = text;
            Rewrap();
        });
    }
    QSize minimumSizeHint() const override { return {80, QCheckBox::minimumSizeHint().height()}; }
    QSize sizeHint() const override { return {80, QCheckBox::sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QCheckBox::resizeEvent(event);
        Rewrap();
    }

private:
    void Rewrap()
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this)
            + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this) + 6;
        const QString wrapped = Bind::Wrap(full_, font(), std::max(40, width() - indicator));
        if (wrapped != text()) setText(wrapped);
    }
    QString full_;
};

}  // namespace

namespace Editor {

QLabel* KeyLabel(const QString& key, const QString& styleClass)
{
    auto* label = new QLabel;
    if (!styleClass.isEmpty()) Styles::SetStyleClasses(label, styleClass);
    Bind::Text(label, key);
    return label;
}

QLabel* Heading(const char* key)
{
    return KeyLabel(QString::fromLatin1(key), QStringLiteral("heading"));
}

QLabel* FieldLabel(const char* key)
{
    return KeyLabel(QString::fromLatin1(key), QStringLiteral("fieldLabel"));
}

QCheckBox* CheckBox(const char* key)
{
    auto* box = new QCheckBox;
    Bind::Text(box, QString::fromLatin1(key));
    return box;
}

QCheckBox* WrappingCheckBox(const char* key)
{
    return new WrappingBox(key);
}

}  // namespace Editor

ButtonBar MakeButtonBar(ViewModels::Command* cancel, ViewModels::Command* accept, QWidget* besides,
                        const QString& acceptKey)
{
    ButtonBar bar;
    bar.Bar = new QFrame;
    bar.Bar->setObjectName(QStringLiteral("EditorButtonBar"));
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
