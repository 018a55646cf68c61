#include "ui/views/common/FormRows.h"

#include "ui/assets/Icons.h"
#include "ui/controls/OptionalDecimalBox.h"
#include "ui/localization/Texts.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/StyleSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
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

namespace {

QLabel* Keyed(QLabel* label, const QString& key)
{
    if (!key.isEmpty()) Bind::Text(label, key);
    return label;
}

}  // namespace

QLabel* KeyText(const QString& key, const QString& classes)
{
    return Keyed(Text(classes), key);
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
    return Keyed(Label(cls), key);
}

QLabel* Caption(const QString& key)
{
    return KeyLabel(key, QStringLiteral("label"));
}

QLabel* Section(const QString& key)
{
    return KeyLabel(key, QStringLiteral("section"));
}

QLabel* Wrapping(const QString& classes, const QString& key, QMargins margins, Qt::TextFormat format)
{
    QLabel* label = Text(classes, format);
    label->setIndent(0);
    label->setWordWrap(true);
    label->setContentsMargins(margins);
    return Keyed(label, key);
}

QLabel* Hint(const QString& key, QMargins margins, const QString& cls)
{
    return Wrapping(cls, key, margins);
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

namespace {

template <class List, class ItemText>
void Refill(List* list, const QStringList& items, ItemText itemText)
{
    QStringList current;
    for (int i = 0; i < list->count(); ++i) current << itemText(list, i);
    if (current == items) return;
    list->clear();
    list->addItems(items);
}

QString ComboText(const QComboBox* box, int i)
{
    return box->itemText(i);
}

}  // namespace

void SetItems(QComboBox* box, const QStringList& items, int index)
{
    const QSignalBlocker block(box);
    Refill(box, items, ComboText);
    box->setCurrentIndex(index);
}

void SetItems(QComboBox* box, const QStringList& items, const QString& text)
{
    const QSignalBlocker block(box);
    Refill(box, items, ComboText);
    if (box->currentText() != text) box->setEditText(text);
}

void SetItems(QListWidget* list, const QStringList& items, int row)
{
    const QSignalBlocker block(list);
    Refill(list, items, [](const QListWidget* l, int i) { return l->item(i)->text(); });
    list->setCurrentRow(row);
}

QWidget* Row(QWidget* caption, QWidget* editor, QWidget* trailing, RowShape shape)
{
    auto* row = new QWidget;
    QHBoxLayout* layout = Form::Across(row, 0, {0, shape.Margin, 0, shape.Margin});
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
    if (shape.Fill) {
        layout->addWidget(editor, 1);
    } else {
        layout->addWidget(editor, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (trailing) {
        layout->addSpacing(8);
        layout->addWidget(trailing);
    }
    if (!shape.Fill) layout->addStretch(1);
    return row;
}

QWidget* Row(const QString& labelKey, QWidget* editor, QWidget* trailing, RowShape shape)
{
    return Row(KeyLabel(labelKey, QStringLiteral("label")), editor, trailing, shape);
}

QWidget* FieldRow(const QString& captionKey, QWidget* editor, const FieldParts& parts)
{
    if (!parts.Name.isEmpty()) editor->setObjectName(parts.Name);
    if (!parts.Tip.isEmpty()) Bind::Tip(editor, parts.Tip);
    if (captionKey.isEmpty()) return Row(static_cast<QWidget*>(nullptr), editor, parts.Trailing, parts.Shape);
    return Row(captionKey, editor, parts.Trailing, parts.Shape);
}

template <class Layout>
Layout* Laid(QWidget* owner, int spacing, QMargins margins)
{
    auto* layout = new Layout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout* Column(QWidget* owner, int spacing, QMargins margins)
{
    return Laid<QVBoxLayout>(owner, spacing, margins);
}

QHBoxLayout* Across(QWidget* owner, int spacing, QMargins margins)
{
    return Laid<QHBoxLayout>(owner, spacing, margins);
}

QWidget* Stack(QVBoxLayout*& layout, int spacing)
{
    auto* widget = new QWidget;
    layout = Column(widget, spacing);
    return widget;
}

QWidget* Stack(QHBoxLayout*& layout, int spacing)
{
    auto* widget = new QWidget;
    layout = Across(widget, spacing);
    return widget;
}

QGridLayout* Grid(QWidget* owner, std::initializer_list<int> columns, GridShape shape)
{
    auto* grid = owner ? new QGridLayout(owner) : new QGridLayout;
    grid->setContentsMargins(shape.Margins);
    if (shape.RowGap >= 0) grid->setVerticalSpacing(shape.RowGap);
    if (shape.ColumnGap >= 0) grid->setHorizontalSpacing(shape.ColumnGap);
    int c = 0;
    for (int width : columns) {
        if (width > 0) grid->setColumnMinimumWidth(c, width);
        if (width >= 0) grid->setColumnStretch(c, width > 0 ? 0 : 1);
        ++c;
    }
    return grid;
}

QWidget* Titled(QVBoxLayout*& layout, const QString& sectionKey, int spacing)
{
    return Titled(layout, Section(sectionKey), spacing);
}

QWidget* Titled(QVBoxLayout*& layout, QLabel* title, int spacing)
{
    QWidget* widget = Stack(layout, spacing);
    layout->addWidget(title);
    return widget;
}

QWidget* Indented(QWidget* widget, int indent)
{
    auto* holder = new QWidget;
    QHBoxLayout* layout = Form::Across(holder, 0, {indent, 0, 0, 0});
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
        return Localization::TrimmedNumber(value, decimals(), locale());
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

Controls::OptionalDecimalBox* WholeBox(int64_t minimum, int64_t maximum, bool buttons)
{
    auto* box = new Controls::OptionalDecimalBox;
    box->SetRange(Core::Decimal(minimum), Core::Decimal(maximum));
    box->SetWholeNumbers(true);
    box->SetShowButtons(buttons);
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
QLabel[class~="hint"][class~="sample"], QLabel[class~="status"] { font-size: 12px; }
QLabel[class~="error"] { color: @TarelErrorInk; }
QLabel[class~="cell"] { font-size: 12px; padding: 3px 6px; }
QLabel[class~="head"] { font-size: 12px; font-weight: 600; padding: 4px 6px; }
QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox { font-size: 12.5px; }
)");
}

}  // namespace TarelBarcode::UI::Views::Form
