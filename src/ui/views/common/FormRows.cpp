#include "ui/views/common/FormRows.h"

#include "app/localization/Texts.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/StyleSheet.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace TarelBarcode::UI::Views::Form {

using Localization::Texts;

QLabel* Label(const QString& cls)
{
    auto* label = new QLabel;
    Styles::SetStyleClasses(label, cls);
    label->setTextFormat(Qt::PlainText);
    label->setIndent(0);
    if (cls == u"hint") label->setWordWrap(true);
    return label;
}

QLabel* KeyLabel(const QString& key, const QString& cls)
{
    QLabel* label = Label(cls);
    Bind::Text(label, key);
    return label;
}

QPushButton* CommandButton(ViewModels::Command* command, const QString& key, Assets::IconKey icon, QVariant parameter)
{
    auto* button = Captioned(new QPushButton, key);
    Controls::ButtonIcon::Set(button, icon);
    button->setAutoDefault(false);
    if (command) Bind::Command(button, command, std::move(parameter));
    return button;
}

QComboBox* Items(QComboBox* list, const QStringList& items)
{
    list->addItems(items);
    return list;
}

void SetItems(QComboBox* box, const QStringList& items, int index)
{
    const QSignalBlocker block(box);
    QStringList current;
    for (int i = 0; i < box->count(); ++i) current << box->itemText(i);
    if (current != items) {
        box->clear();
        box->addItems(items);
    }
    box->setCurrentIndex(index);
}

QWidget* Row(QLabel* label, QWidget* editor, QWidget* trailing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(0);
    label->setFixedWidth(LabelColumn);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(label);
    layout->addWidget(editor, 1);
    if (trailing) {
        layout->addSpacing(8);
        layout->addWidget(trailing);
    }
    return row;
}

QWidget* Row(const QString& labelKey, QWidget* editor, QWidget* trailing)
{
    return Row(KeyLabel(labelKey, QStringLiteral("label")), editor, trailing);
}

QWidget* Indented(QWidget* widget, int indent)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(indent, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(widget, 1);
    return holder;
}

void MarkError(QLabel* label, bool isError)
{
    if (isError)
        Styles::AddStyleClass(label, QStringLiteral("error"));
    else
        Styles::RemoveStyleClass(label, QStringLiteral("error"));
}

namespace {

// Shows at most the box's decimals, without trailing zeros, in the text service's culture.
class TrimmedNumberBox : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    QString textFromValue(double value) const override
    {
        QString text = locale().toString(value, 'f', decimals());
        const QString point = locale().decimalPoint();
        if (decimals() > 0 && text.contains(point)) {
            while (text.endsWith(u'0')) text.chop(1);
            if (text.endsWith(point)) text.chop(point.size());
        }
        return text;
    }
};

}  // namespace

QDoubleSpinBox* NumberField(double minimum, double maximum, double step, int decimals)
{
    auto* box = new TrimmedNumberBox;
    box->setLocale(Texts::Current().Culture());
    box->setGroupSeparatorShown(false);
    box->setDecimals(decimals);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setKeyboardTracking(false);
    box->setAccelerated(true);
    return box;
}

int Decimals(const QString& format)
{
    const qsizetype point = format.indexOf(u'.');
    return point < 0 ? 0 : static_cast<int>(format.size() - point - 1);
}

void FollowKey(QObject* context, const QString& key, std::function<void(const QString&)> apply)
{
    Texts::Current().Bind(key).Subscribe(context, std::move(apply));
}

QString UnitCaptionText(const QString& key, const QString& suffix)
{
    return Texts::Current()[key] + QStringLiteral(" (") + suffix + QStringLiteral(")");
}

QString ScreenSheet()
{
    return QStringLiteral(R"(
QLabel[class~="label"] { font-size: 12.5px; }
QLabel[class~="section"] { font-size: 12px; font-weight: 600; color: @TarelAccentInk; margin: 12px 0px 4px 0px; }
QLabel[class~="hint"] { font-size: 11.5px; color: @TarelMutedBrush; }
QLabel[class~="error"] { color: @TarelErrorInk; }
QLabel[class~="cell"] { font-size: 12px; padding: 3px 6px; }
QLabel[class~="head"] { font-size: 12px; font-weight: 600; padding: 4px 6px; }
QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox { font-size: 12.5px; }
)");
}

}  // namespace TarelBarcode::UI::Views::Form
