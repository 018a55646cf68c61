// The four tabs of a text object.
#include "ui/views/properties/PropertiesView.h"

#include "ui/views/common/EditorLayout.h"
#include "ui/views/common/RowDelegate.h"
#include "ui/views/properties/PropertiesViewParts.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>

#include "ui/assets/Icons.h"

namespace TarelBarcode::UI::Views {

using namespace PropertiesParts;
using ViewModels::PropertiesViewModel;
using VM = PropertiesViewModel;
using TextVM = ViewModels::TextPropertiesViewModel;

namespace {

// Nine circles on a frame's corners, edge middles and centre. The circles are spaced and the
// picker sized by the circles as the sheet draws them, so a finger's larger ones neither overlap
// nor are cut at the picker's edge.
class AnchorPicker : public QWidget {
public:
    AnchorPicker()
    {
        setObjectName(QStringLiteral("AnchorPicker"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        frame_ = new QFrame(this);
        frame_->setObjectName(QStringLiteral("AnchorFrame"));
    }
    void Add(QRadioButton* radio)
    {
        radio->setParent(this);
        radios_ << radio;
        updateGeometry();
    }
    QSize sizeHint() const override
    {
        const Grid grid = Measure();
        return {2 * grid.Margin + 2 * grid.StepX, 2 * grid.Margin + 2 * grid.StepY};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override
    {
        // A circle's size follows the sheet, which may come after the picker was laid out.
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::StyleChange) {
            updateGeometry();
            Place();
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        Place();
    }

private:
    struct Grid {
        QSize Circle;
        int Margin = 0;
        int StepX = 0;
        int StepY = 0;
    };
    // The mouse's picker is 132 × 78: circles 55 apart across, 28 down.
    Grid Measure() const
    {
        Grid grid;
        for (QRadioButton* radio : radios_) grid.Circle = grid.Circle.expandedTo(radio->sizeHint());
        const int side = std::max(grid.Circle.width(), grid.Circle.height());
        grid.Margin = std::max(11, (side + 1) / 2);
        grid.StepX = std::max(55, side + 8);
        grid.StepY = std::max(28, side + 4);
        return grid;
    }
    void Place()
    {
        const Grid grid = Measure();
        frame_->setGeometry(grid.Margin, grid.Margin, 2 * grid.StepX, 2 * grid.StepY);
        for (int n = 0; n < radios_.size(); ++n) {
            const QSize hint = radios_[n]->sizeHint();
            const QPoint centre(grid.Margin + n % 3 * grid.StepX, grid.Margin + n / 3 * grid.StepY);
            radios_[n]->setGeometry(QRect(centre - QPoint(hint.width() / 2, hint.height() / 2), hint));
        }
    }

    QFrame* frame_ = nullptr;
    QList<QRadioButton*> radios_;
};

QWidget* Scrolled(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

// A font row: the kind's icon, the name, and a sample in that family.
class FontRowDelegate : public RowDelegate {
public:
    using RowDelegate::RowDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        DrawBackground(painter, option, index);
        const QString name = index.data(Qt::DisplayRole).toString();

        const bool printer = name == TextVM::PrinterEntry();
        const QRect r = option.rect.adjusted(8, 0, -8, 0);
        const QIcon icon = Assets::Icon(printer ? Assets::IconKey::IconPrint : Assets::IconKey::IconText);
        icon.paint(painter, QRect(r.left(), r.center().y() - 7, 14, 14));
        QFont sampleFont(printer ? option.font.family() : name);
        sampleFont.setPixelSize(11);
        const QString sample = QStringLiteral("Abc 123");
        const int sampleWidth = QFontMetrics(sampleFont).horizontalAdvance(sample);
        painter->save();
        painter->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                              : option.palette.text().color());
        const QRect nameRect(r.left() + 20, r.top(), r.width() - 26 - sampleWidth, r.height());
        painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                          option.fontMetrics.elidedText(name, Qt::ElideRight, nameRect.width()));
        painter->setFont(sampleFont);
        painter->setPen(option.palette.placeholderText().color());
        painter->drawText(QRect(r.right() - sampleWidth, r.top(), sampleWidth, r.height()),
                          Qt::AlignVCenter | Qt::AlignRight, sample);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        return {size.width(), std::max(size.height(), 22)};
    }
};

}  // namespace

QWidget* PropertiesView::BuildTextTabs()
{
    textTabs_ = new QTabWidget;
    textTabs_->setObjectName(QStringLiteral("TextTabs"));
    Styles::SetStyleClasses(textTabs_, QStringLiteral("props"));
    textTabs_->setContentsMargins(4, 0, 0, 0);
    textTabs_->setDocumentMode(true);
    const std::pair<const char*, QWidget*> tabs[] = {{"TabFont", BuildFontTab()},
                                                     {"TabStyle", BuildStyleTab()},
                                                     {"TabPosition", BuildPositionTab()},
                                                     {"TabGeneral", BuildGeneralTab()}};
    for (const auto& [key, content] : tabs) {
        const int index = textTabs_->addTab(Scrolled(content), QString());
        Bind::Key(textTabs_, QString::fromLatin1(key),
                  [this, index](const QString& t) { textTabs_->setTabText(index, t); });
    }
    return textTabs_;
}

QWidget* PropertiesView::BuildFontTab()
{
    QVBoxLayout* stack = nullptr;
    QWidget* tab = Tab(stack, {8, 6, 12, 12}, TAREL_GET(vm_, IsEditable));

    auto* caption = Caption("DataLabel");
    caption->setContentsMargins(0, 2, 0, 2);
    stack->addWidget(caption);
    dataButton_ = new QPushButton;
    dataButton_->setObjectName(QStringLiteral("DataButton"));
    Styles::SetStyleClasses(dataButton_, QStringLiteral("picker"));
    auto* inside = new QHBoxLayout(dataButton_);
    inside->setContentsMargins(8, 0, 6, 0);
    auto* icon = new QLabel;
    icon->setFixedSize(16, 16);
    auto* text = new QLabel;
    text->setObjectName(QStringLiteral("CurrentDataText"));
    auto* chevron = new QLabel(QStringLiteral("\u25BE"));
    Styles::SetStyleClasses(chevron, QStringLiteral("pickerChevron"));
    for (QLabel* l : {icon, text, chevron}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    Bind::Follow(
        text, vm_.Data(),
        [icon, text, this] {
            const auto& current = vm_.Data().CurrentData();
            text->setText(current ? current->Text : QString());
            const auto key = current ? Assets::FindIcon(current->IconKey) : std::nullopt;
            icon->setPixmap(key ? Assets::Icon(*key).pixmap(16, 16) : QPixmap());
        },
        &ViewModels::DataPropertiesViewModel::CurrentDataChanged);
    inside->addWidget(icon);
    inside->addSpacing(7);
    inside->addWidget(text, 1);
    inside->addWidget(chevron);
    stack->addWidget(dataButton_);

    auto* fixed = new QWidget;
    fixed->setObjectName(QStringLiteral("FixedValueArea"));
    QHBoxLayout* fixedGrid = Form::Across(fixed, 2, {0, 10, 0, 0});
    textValueBox_ = new QPlainTextEdit;
    textValueBox_->setObjectName(QStringLiteral("TextValueBox"));
    textValueBox_->setMinimumHeight(150);
    textValueBox_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Bind::Text(textValueBox_, TAREL_PROP(vm_.Text(), TextValue));
    specialCharButton_ = new QPushButton(QStringLiteral("\u25B6"));
    specialCharButton_->setObjectName(QStringLiteral("SpecialCharButton"));
    specialCharButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    Bind::Tip(specialCharButton_, QStringLiteral("InsertSpecialTip"));
    fixedGrid->addWidget(textValueBox_, 1);
    fixedGrid->addWidget(specialCharButton_);
    Bind::Visible(fixed, TAREL_GET(vm_, IsFixedSource));
    stack->addWidget(fixed);

    QVBoxLayout* variableStack = nullptr;
    QWidget* variable = Stack(variableStack, 4);
    variable->setObjectName(QStringLiteral("VariableArea"));
    Margins(variable, 0, 10, 0, 0);
    auto* sample = Form::Wrapping(QStringLiteral("sampleBig"), {}, {}, Qt::AutoText);
    sample->setObjectName(QStringLiteral("TextSample"));
    Bind::Label(
        sample,
        Bind::Of(
            vm_, [](const VM& v) { return QStringLiteral("= ") + v.VariableSample(); }, &VM::VariableSampleChanged));
    variableStack->addWidget(sample);
    variableStack->addWidget(
        Form::Wrapping(QStringLiteral("hint"), QStringLiteral("DataVariableHint"), {}, Qt::AutoText));
    Bind::Visible(variable, TAREL_GET(vm_, IsVariableSource));
    stack->addWidget(variable);
    stack->addStretch(1);
    return tab;
}

namespace {

// The font's name, searched and picked from the list, and its size, typed or picked.
QGridLayout* FontPicker(TextVM& font)
{
    QGridLayout* grid = Form::Grid(nullptr, {0, 74}, {.RowGap = 4, .ColumnGap = 6});
    auto* search = new QLineEdit;
    search->setObjectName(QStringLiteral("FontSearchBox"));
    Bind::Key(search, QStringLiteral("FontSearch"), [search](const QString& t) { search->setPlaceholderText(t); });
    Bind::Text(search, TAREL_PROP(font, FontSearch));
    auto* size = Box("2", "400", "1", "0.#");
    size->setObjectName(QStringLiteral("FontSizeBox"));
    size->SetShowButtons(false);
    size->setFixedWidth(74);
    Bind::Number(size, TAREL_PROP(font, FontSize));

    auto* fonts = new QListWidget;
    fonts->setObjectName(QStringLiteral("FontList"));
    Styles::SetStyleClasses(fonts, QStringLiteral("pick"));
    fonts->setFixedHeight(170);
    fonts->setItemDelegate(new FontRowDelegate(fonts));
    auto selectFont = [fonts, &font] {
        const QSignalBlocker block(fonts);
        const auto& selected = font.SelectedFont();
        const int row = selected ? static_cast<int>(font.FilteredFonts().indexOf(*selected)) : -1;
        fonts->setCurrentRow(row);
        if (row < 0) fonts->clearSelection();
    };
    Bind::Follow(
        fonts, font,
        [fonts, &font, selectFont] {
            const QSignalBlocker block(fonts);
            fonts->clear();
            fonts->addItems(font.FilteredFonts());
            selectFont();
        },
        &TextVM::FilteredFontsChanged);
    Bind::Follow(fonts, font, selectFont, &TextVM::SelectedFontChanged);
    QObject::connect(fonts, &QListWidget::currentRowChanged, fonts, [&font](int row) {
        if (row >= 0 && row < font.FilteredFonts().size()) font.SetSelectedFont(font.FilteredFonts()[row]);
    });

    auto* sizes = new QListWidget;
    sizes->setObjectName(QStringLiteral("FontSizeList"));
    Styles::SetStyleClasses(sizes, QStringLiteral("pick"));
    sizes->setFixedSize(74, 170);
    for (int32_t s : font.FontSizes()) sizes->addItem(QString::number(s));
    Bind::Follow(
        sizes, font,
        [sizes, &font] {
            const QSignalBlocker block(sizes);
            const auto& selected = font.SelectedFontSize();
            const auto& all = font.FontSizes();
            const auto found = selected ? std::find(all.begin(), all.end(), *selected) : all.end();
            if (found == all.end()) {
                sizes->setCurrentRow(-1);
                sizes->clearSelection();
            } else {
                sizes->setCurrentRow(static_cast<int>(found - all.begin()));
            }
        },
        &TextVM::SelectedFontSizeChanged);
    QObject::connect(sizes, &QListWidget::currentRowChanged, sizes, [&font](int row) {
        if (row >= 0 && row < static_cast<int>(font.FontSizes().size()))
            font.SetSelectedFontSize(font.FontSizes()[static_cast<size_t>(row)]);
    });
    grid->addWidget(search, 0, 0);
    grid->addWidget(size, 0, 1);
    grid->addWidget(fonts, 1, 0);
    grid->addWidget(sizes, 1, 1);
    return grid;
}

// Bold, underline, italic and strikeout, two by two; only a PC font has them.
QWidget* StyleBoxes(TextVM& font)
{
    auto* styles = new QWidget;
    styles->setObjectName(QStringLiteral("StyleBoxes"));
    QGridLayout* styleGrid = Form::Grid(styles, {}, {.Margins = {0, 2, 0, 0}});
    auto* bold = CheckBox("StyleBold");
    Bind::Check(bold, TAREL_PROP(font, Bold));
    auto* underline = CheckBox("StyleUnderline");
    Bind::Check(underline, TAREL_PROP(font, Underline));
    auto* italic = CheckBox("StyleItalic");
    Bind::Check(italic, TAREL_PROP(font, Italic));
    auto* strikeout = CheckBox("StyleStrikeout");
    Bind::Check(strikeout, TAREL_PROP(font, Strikeout));
    styleGrid->addWidget(bold, 0, 0);
    styleGrid->addWidget(underline, 0, 1);
    styleGrid->addWidget(italic, 1, 0);
    styleGrid->addWidget(strikeout, 1, 1);
    Bind::Enabled(styles, TAREL_GET(font, IsSystemFontText));
    return styles;
}

// The three alignments, one of them on.
QWidget* Alignments(TextVM& font)
{
    auto* alignments = new QWidget;
    QHBoxLayout* alignRow = Form::Across(alignments, 14);
    auto* alignGroup = new QButtonGroup(alignments);
    const struct {
        const char* key;
        const char* name;
        bool (TextVM::*read)() const;
        void (TextVM::*write)(bool);
        void (TextVM::*changed)();
    } aligns[] = {
        {"AlignLeftOption", "AlignLeft", &TextVM::AlignLeft, &TextVM::SetAlignLeft, &TextVM::AlignLeftChanged},
        {"AlignCenterOption", "AlignCenter", &TextVM::AlignCenter, &TextVM::SetAlignCenter,
         &TextVM::AlignCenterChanged},
        {"AlignRightOption", "AlignRight", &TextVM::AlignRight, &TextVM::SetAlignRight, &TextVM::AlignRightChanged}};
    for (const auto& a : aligns) {
        auto* radio = new QRadioButton;
        radio->setObjectName(QLatin1String(a.name));
        Bind::Text(radio, QString::fromLatin1(a.key));
        alignGroup->addButton(radio);
        Bind::Check(radio, Bind::Of(font, a.read, a.write, a.changed));
        alignRow->addWidget(radio);
    }
    alignRow->addStretch(1);
    return alignments;
}

}  // namespace

QWidget* PropertiesView::BuildStyleTab()
{
    QVBoxLayout* stack = nullptr;
    QWidget* tab = Tab(stack, {8, 4, 12, 12}, TAREL_GET(vm_, IsEditable));
    TextVM& font = vm_.Text();
    stack->addWidget(Section("TabFont"));

    stack->addLayout(FontPicker(font));

    auto* printerOnly = Bind::Check(Form::WrappingCheckBox("FontShowPrinterOnly"), TAREL_PROP(font, PrinterFontsOnly));
    printerOnly->setObjectName(QStringLiteral("PrinterFontsOnlyBox"));
    printerOnly->setContentsMargins(0, 6, 0, 0);
    stack->addWidget(printerOnly);

    stack->addWidget(StyleBoxes(font));
    auto* onlyPc = Form::Wrapping(QStringLiteral("hint"), QStringLiteral("FontStyleOnlySystem"), {}, Qt::AutoText);
    onlyPc->setObjectName(QStringLiteral("PcFontNote"));
    Bind::Visible(onlyPc, TAREL_GET(font, IsPrinterFontText));
    stack->addWidget(onlyPc);

    QWidget* scaleRow = Field("StyleWidthScale", Box("1", "1000", "5", "0"), TAREL_PROP(font, WidthScale), {}, 150);
    scaleRow->setContentsMargins(0, 6, 0, 0);
    stack->addWidget(scaleRow);

    stack->addWidget(Section("StyleAlignment"));
    stack->addWidget(Alignments(font));

    stack->addWidget(Section("StyleSpacing"));
    stack->addWidget(Field("StyleLineSpacing", Box("0", "200", "0.5", "0.##"), TAREL_PROP(font, LineSpacing), {}, 150));
    stack->addWidget(
        Field("StyleCharSpacing", Box("0", "200", "0.5", "0.##"), TAREL_PROP(font, CharacterSpacing), {}, 150));

    stack->addWidget(Section("StyleEffects"));
    stack->addWidget(Bind::Check(CheckBox("StyleInverse"), TAREL_PROP(font, Inverse)));
    stack->addWidget(Bind::Check(CheckBox("StyleRightToLeft"), TAREL_PROP(font, RightToLeft)));
    stack->addStretch(1);
    return tab;
}

QWidget* PropertiesView::BuildPositionTab()
{
    QVBoxLayout* outer = nullptr;
    QWidget* tab = Stack(outer);
    Margins(tab, 8, 4, 12, 12);
    QVBoxLayout* stack = nullptr;
    QWidget* editable = Stack(stack);
    editable->setObjectName(QStringLiteral("TextPositionFields"));
    Bind::Enabled(editable, TAREL_GET(vm_, IsEditable));
    stack->addWidget(Section("TabPosition"));

    auto lengthRow = [&](const auto& caption, const auto& value, bool editableBox) {
        auto* label = Bind::Label(Caption(), caption);
        auto* box = editableBox ? LengthBox(vm_, "-1000", "10000") : LengthBox(vm_, "-100000000", "100000000");
        if (!editableBox) box->SetShowButtons(false);
        return Row(label, Bind::Number(box, value));
    };
    stack->addWidget(lengthRow(TAREL_GET(vm_, LabelX), TAREL_PROP(vm_, X), true));
    stack->addWidget(lengthRow(TAREL_GET(vm_, LabelY), TAREL_PROP(vm_, Y), true));

    stack->addWidget(Section("PosSize"));
    QVBoxLayout* sizeStack = nullptr;
    QWidget* sizes = Stack(sizeStack);
    sizes->setObjectName(QStringLiteral("TextSizeFields"));
    sizes->setEnabled(false);  // a text's size comes from its font and value
    sizeStack->addWidget(lengthRow(TAREL_GET(vm_, LabelWidth), TAREL_PROP(vm_, Width), false));
    sizeStack->addWidget(lengthRow(TAREL_GET(vm_, LabelHeight), TAREL_PROP(vm_, Height), false));
    sizeStack->addWidget(CheckBox("PosKeepAspect"));
    stack->addWidget(sizes);
    stack->addWidget(Form::Wrapping(QStringLiteral("hint"), QStringLiteral("PosTextSizeHint"), {}, Qt::AutoText));

    stack->addWidget(Section("PosRotation"));
    auto* rotation = new QWidget;
    QHBoxLayout* rotationRow = Form::Across(rotation);
    auto* angle = Box("0", "360", "90", "0");
    angle->setObjectName(QStringLiteral("TextAngleBox"));
    angle->setFixedWidth(118);
    Bind::Number(angle, TAREL_PROP(vm_, LineAngle));
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("RotationSlider"));
    slider->setRange(0, 270);
    slider->setSingleStep(90);
    slider->setPageStep(90);
    slider->setTickInterval(90);
    slider->setTickPosition(QSlider::TicksBelow);
    Bind::Follow(
        slider, vm_,
        [slider, this] {
            const QSignalBlocker block(slider);
            slider->setValue(static_cast<int>(vm_.RotationSlider()));
        },
        &VM::RotationSliderChanged);
    connect(slider, &QSlider::valueChanged, slider, [this](int value) { vm_.SetRotationSlider(value); });
    auto* from = Caption();
    from->setText(QStringLiteral("0"));
    auto* to = Caption();
    to->setText(QStringLiteral("270"));
    rotationRow->addWidget(angle);
    rotationRow->addSpacing(10);
    rotationRow->addWidget(from);
    rotationRow->addSpacing(6);
    rotationRow->addWidget(slider, 1);
    rotationRow->addSpacing(6);
    rotationRow->addWidget(to);
    stack->addWidget(rotation);

    stack->addWidget(Section("PosAnchor"));
    auto* anchor = new AnchorPicker;
    auto* anchorGroup = new QButtonGroup(anchor);
    for (int n = 0; n < 9; ++n) {
        auto* radio = new QRadioButton;
        radio->setObjectName(QStringLiteral("Anchor%1").arg(n));
        Styles::SetStyleClasses(radio, QStringLiteral("anchor"));
        anchorGroup->addButton(radio, n);
        anchor->Add(radio);
        Bind::Check(radio,
                    Bind::Of(
                        vm_, [n](const VM& v) { return v.IsAnchor(n); }, [n](VM& v, bool on) { v.SetIsAnchor(n, on); },
                        VM::AnchorSignal(n)));
    }
    auto* anchorHolder = new QWidget;
    auto* holderRow = new QHBoxLayout(anchorHolder);
    holderRow->setContentsMargins(4, 2, 0, 0);
    holderRow->addWidget(anchor);
    holderRow->addStretch(1);
    stack->addWidget(anchorHolder);
    auto* hint = Form::Wrapping(QStringLiteral("hint"), QStringLiteral("PosAnchorHint"), {}, Qt::AutoText);
    hint->setContentsMargins(0, 4, 0, 0);
    stack->addWidget(hint);
    outer->addWidget(editable);

    outer->addWidget(Section("PosBehavior"));
    auto* lock = CheckBox("PosLock");
    lock->setObjectName(QStringLiteral("TextLockBox"));
    Bind::Check(lock, TAREL_PROP(vm_, Locked));
    outer->addWidget(lock);
    outer->addStretch(1);
    return tab;
}

QWidget* PropertiesView::BuildGeneralTab()
{
    QVBoxLayout* stack = nullptr;
    QWidget* tab = Tab(stack, {8, 4, 12, 12}, TAREL_GET(vm_, IsEditable));
    stack->addWidget(Section("TabGeneral"));
    auto* nameCaption = Caption("PropName");
    nameCaption->setContentsMargins(0, 2, 0, 2);
    stack->addWidget(nameCaption);
    textNameBox_ = new QLineEdit;
    textNameBox_->setObjectName(QStringLiteral("TextNameBox"));
    Bind::Text(textNameBox_, TAREL_PROP(vm_, Name));
    stack->addWidget(textNameBox_);
    auto* descriptionCaption = Caption("VarDescription");
    descriptionCaption->setContentsMargins(0, 8, 0, 2);
    stack->addWidget(descriptionCaption);
    auto* description = new QPlainTextEdit;
    description->setObjectName(QStringLiteral("DescriptionBox"));
    description->setMinimumHeight(60);
    description->setMaximumHeight(90);
    Bind::Text(description, TAREL_PROP(vm_, Description));
    stack->addWidget(description);
    stack->addWidget(Section("GenState"));
    auto* notPrintable = CheckBox("PropNotPrintable");
    Bind::Check(notPrintable, TAREL_PROP(vm_, NotPrintable));
    auto* visible = CheckBox("GenVisible");
    Bind::Check(visible, TAREL_PROP(vm_, IsVisible));
    stack->addWidget(notPrintable);
    stack->addWidget(visible);
    stack->addStretch(1);
    return tab;
}

}  // namespace TarelBarcode::UI::Views
