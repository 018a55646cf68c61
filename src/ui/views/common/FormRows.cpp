#include "ui/views/common/FormRows.h"

#include "app/localization/Texts.h"
#include "ui/assets/Icons.h"
#include "ui/controls/OptionalDecimalBox.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/StyleSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <algorithm>

namespace TarelBarcode::UI::Views::Form {

using Localization::Texts;

QLabel* Text(const QString& classes, Qt::TextFormat format)
{
    auto* label = new QLabel;
    label->setTextFormat(format);
    if (!classes.isEmpty()) Styles::SetStyleClasses(label, classes);
    return label;
}

QLabel* KeyText(const QString& key, const QString& classes)
{
    QLabel* label = Text(classes);
    Bind::Text(label, key);
    return label;
}

QLabel* Label(const QString& cls)
{
    QLabel* label = Text(cls);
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

namespace {

class WrappingBox : public QCheckBox {
public:
    explicit WrappingBox(const QString& key)
    {
        Bind::Key(this, key, [this](const QString& text) {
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

QCheckBox* CheckBox(const QString& key)
{
    return Captioned(new QCheckBox, key);
}

QCheckBox* WrappingCheckBox(const QString& key)
{
    return new WrappingBox(key);
}

QLabel* IconImage(Assets::IconKey icon, int size)
{
    auto* label = new QLabel;
    label->setPixmap(Assets::Icon(icon).pixmap(size, size));
    label->setFixedSize(size, size);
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

QWidget* Row(QWidget* caption, QWidget* editor, QWidget* trailing, RowShape shape)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, shape.Margin, 0, shape.Margin);
    layout->setSpacing(0);
    if (caption) {
        caption->setFixedWidth(shape.CaptionWidth);
        if (auto* text = qobject_cast<QLabel*>(caption)) {
            text->setWordWrap(true);
            text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        layout->addWidget(caption);
    } else {
        layout->addSpacing(shape.CaptionWidth);
    }
    if (shape.Gap > 0) layout->addSpacing(shape.Gap);
    layout->addWidget(editor, 1);
    if (trailing) {
        layout->addSpacing(8);
        layout->addWidget(trailing);
    }
    return row;
}

QWidget* Row(const QString& labelKey, QWidget* editor, QWidget* trailing, RowShape shape)
{
    return Row(KeyLabel(labelKey, QStringLiteral("label")), editor, trailing, shape);
}

template <class Layout>
QWidget* BareBox(Layout*& layout, int spacing)
{
    auto* widget = new QWidget;
    layout = new Layout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

QWidget* Stack(QVBoxLayout*& layout, int spacing)
{
    return BareBox(layout, spacing);
}

QWidget* Stack(QHBoxLayout*& layout, int spacing)
{
    return BareBox(layout, spacing);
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

Controls::OptionalDecimalBox* DecimalBox(const Core::Decimal& minimum, const Core::Decimal& maximum,
                                         const QString& format, const Core::Decimal& step)
{
    auto* box = new Controls::OptionalDecimalBox;
    box->SetRange(minimum, maximum);
    box->SetStep(step);
    box->SetFormat(format);
    return box;
}

int Decimals(const QString& format)
{
    const qsizetype point = format.indexOf(u'.');
    return point < 0 ? 0 : static_cast<int>(format.size() - point - 1);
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
