#include "ui/views/mainview/StatusBarView.h"

#include "ui/assets/Icons.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/viewmodels/mainview/DocumentController.h"
#include "ui/viewmodels/mainview/Panels.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/mainview/VariablesPanelViewModel.h"
#include "ui/viewmodels/mainview/ViewOptionsViewModel.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"
#include "ui/views/mainview/LiveJobStrip.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <vector>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;

namespace {

// The status bar's facts, left to right at their own widths: those that don't fit beside the
// printer chooser and the zoom are left out whole, from the end, rather than squeezed and cut.
class FittingRow : public QWidget {
public:
    static constexpr int Spacing = 18;

    FittingRow() { setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); }

    // The item keeps its own visibility (a binding may hide it); the row shows or leaves out its holder.
    void Add(QWidget* item)
    {
        auto* holder = new QWidget(this);
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(item);
        holder->installEventFilter(this);
        item->installEventFilter(this);
        holders_.push_back(holder);
        ArrangeSoon();
    }
    QSize sizeHint() const override
    {
        int height = 0;
        for (const QWidget* holder : holders_) height = std::max(height, holder->sizeHint().height());
        return {0, height};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            ArrangeSoon();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent*) override { Arrange(); }
    void showEvent(QShowEvent*) override { Arrange(); }

private:
    void ArrangeSoon()
    {
        if (pending_) return;
        pending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                pending_ = false;
                Arrange();
            },
            Qt::QueuedConnection);
    }
    void Arrange()
    {
        int x = 0;
        bool full = false;
        for (QWidget* holder : holders_) {
            QWidget* item = holder->layout()->itemAt(0)->widget();
            const QSize hint = holder->sizeHint();
            const bool fits = !full && !item->isHidden() && x + hint.width() <= width();
            if (!item->isHidden() && !fits) full = true;
            if (!fits) {
                holder->hide();
                continue;
            }
            holder->setGeometry(x, (height() - hint.height()) / 2, hint.width(), hint.height());
            holder->show();
            x += hint.width() + Spacing;
        }
    }

    std::vector<QWidget*> holders_;
    bool pending_ = false;
};

QLabel* StrongLabel()
{
    return Form::Text(QStringLiteral("strong"), Qt::AutoText);
}

// The widgets side by side, vertically centred, the spacing apart.
QWidget* Group(int spacing, const QList<QWidget*>& widgets)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : widgets) layout->addWidget(w, 0, Qt::AlignVCenter);
    return box;
}

// A fact after its caption by key; the value under the name given.
QWidget* Captioned(const char* key, QLabel* value, const QString& name)
{
    auto* caption = new QLabel;
    Bind::Text(caption, QString::fromLatin1(key));
    value->setObjectName(name);
    return Group(4, {caption, value});
}

// A fact after its small icon.
QWidget* IconFact(IconKey icon, QLabel* value)
{
    return Group(5, {Form::IconImage(icon, 14), value});
}

// A small button of the bar with its icon, running the command.
QToolButton* ZoomButton(const char* name, IconKey icon, ViewModels::Command* command)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(Assets::Icon(icon));
    button->setIconSize(QSize(14, 14));
    Styles::SetStyleClasses(button, QStringLiteral("ribbon"));
    Bind::Command(button, command);
    return button;
}

}  // namespace

StatusBarView::StatusBarView(StatusBarParts parts, QWidget* parent) : QFrame(parent), parts_(parts)
{
    setObjectName(QStringLiteral("StatusBar"));
    Bind::LocalStyle(this, QStringLiteral(R"(
QFrame#StatusBar { background: @TarelSurfaceBrush; border: none; }
QFrame#StatusBar QFrame#StatusLine, QFrame#StatusBar QFrame#LiveJob { border: none; border-top: 1px solid @TarelLineBrush; }
QFrame#StatusBar QLabel { font-size: 12px; }
QFrame#StatusBar QComboBox#StatusPrinter { font-size: 12px; padding: 0px 8px 0px 8px; }
QFrame#StatusBar QToolButton#StatusManagePrinters { padding: 0px 4px 0px 4px; }
QFrame#StatusBar QLabel[class~="rfid"] { color: @TarelCyanBrush; }
QFrame#StatusBar QLabel#StatusCursor { font-family: "DejaVu Sans Mono", monospace; font-size: 11.5px; }
QFrame#StatusBar QFrame#LiveJob { padding: 3px 12px; }
)"));
    QVBoxLayout* rows = Form::Column(this);
    // The window's job has a row of its own over the bar's line, as tall as its words need.
    rows->addWidget(new LiveJobStrip(parts_.Printing));
    line_ = new QFrame;
    line_->setObjectName(QStringLiteral("StatusLine"));
    rows->addWidget(line_);
    QHBoxLayout* dock = Form::Across(line_, 18, {12, 0, 12, 0});
    // The chooser always keeps its room; the facts after it give way.
    dock->addWidget(BuildPrinterChooser());
    dock->addWidget(BuildFacts(), 1);
    dock->addWidget(BuildZoom());
}

void StatusBarView::SetLineHeight(int height)
{
    line_->setFixedHeight(height);
}

QWidget* StatusBarView::BuildPrinterChooser()
{
    auto* printers = new QComboBox;
    printers->setObjectName(QStringLiteral("StatusPrinter"));
    printers->setMinimumWidth(170);
    printers->setMaximumWidth(260);
    printers->setFixedHeight(24);
    printers->setModel(&parts_.Printing.PrinterStore().Printers());
    printers->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Bind::Key(printers, QStringLiteral("StatusNoPrinter"), [printers](const QString& text) {
        printers->setPlaceholderText(text);
        // The chooser keeps the width it measured for the first text; a new policy measures again.
        printers->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        printers->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    });
    Bind::Tip(printers, QStringLiteral("StatusChoosePrinter"));
    Bind::Follow(
        printers, parts_.Printing,
        [this, printers] {
            const QSignalBlocker block(printers);
            int index = -1;
            const auto& list = parts_.Printing.PrinterStore().Printers();
            if (const std::optional<QString> shown = parts_.Printing.ShownPrinterName())
                for (qsizetype i = 0; i < list.Count(); ++i)
                    if (list.At(i).Name == *shown) index = static_cast<int>(i);
            printers->setCurrentIndex(index);
        },
        &ViewModels::PrintingViewModel::ShownPrinterChanged);
    connect(printers, &QComboBox::activated, this, [this](int index) {
        const auto& list = parts_.Printing.PrinterStore().Printers();
        if (index >= 0 && index < list.Count()) parts_.Printing.SetActivePrinter(&list.At(index));
    });
    auto* manage = new QToolButton;
    manage->setObjectName(QStringLiteral("StatusManagePrinters"));
    manage->setText(QString::fromUtf8("\u2026"));
    Styles::SetStyleClasses(manage, QStringLiteral("ribbon"));
    Bind::Tip(manage, QStringLiteral("PrintersTitleEllipsis"));
    Bind::Command(manage, parts_.Printing.ManagePrintersCommand());
    return Group(6, {Form::IconImage(IconKey::IconPrint, 14), printers, manage});
}

QWidget* StatusBarView::BuildFacts()
{
    auto* info = new FittingRow;
    info->setObjectName(QStringLiteral("StatusInfo"));
    auto* language = StrongLabel();
    auto showLanguage = [this, language] {
        const auto* selected = parts_.CodePanel.SelectedLanguage();
        language->setText(selected ? selected->DisplayName() : QString::fromUtf8("\u2014"));
    };
    showLanguage();
    Bind::Follow(language, parts_.ViewOptions, showLanguage, &ViewModels::ViewOptionsViewModel::GraphicObjectsChanged);
    Bind::Follow(language, parts_.Printing, showLanguage, &ViewModels::PrintingViewModel::ActivePrinterChanged);
    info->Add(Captioned("StatusLanguage", language, QStringLiteral("StatusLanguageValue")));
    info->Add(Captioned("StatusResolution", Bind::Label(StrongLabel(), TAREL_GET(parts_.ViewOptions, DpiText)),
                        QStringLiteral("StatusDpi")));
    info->Add(Captioned("StatusLabel", Bind::Label(StrongLabel(), TAREL_GET(parts_.ViewOptions, LabelSizeText)),
                        QStringLiteral("StatusLabelSize")));

    auto* dataText = Bind::Label(StrongLabel(), TAREL_GET(parts_.DataSource, DataSourceText));
    dataText->setObjectName(QStringLiteral("StatusDataSource"));
    info->Add(Bind::Visible(IconFact(IconKey::IconDatabase, dataText), TAREL_GET(parts_.DataSource, HasDataSource)));
    auto* rfidText = StrongLabel();
    Styles::AddStyleClass(rfidText, QStringLiteral("rfid"));
    Bind::Text(rfidText, QStringLiteral("StatusRfidEnabled"));
    QWidget* rfid = IconFact(IconKey::IconRfid, rfidText);
    rfid->setObjectName(QStringLiteral("StatusRfid"));
    info->Add(Bind::Visible(rfid, TAREL_GET(parts_.Variables, IsRfidEnabled)));
    auto* cursor = Bind::Label(new QLabel, TAREL_GET(parts_.ViewOptions, CursorText));
    cursor->setObjectName(QStringLiteral("StatusCursor"));
    info->Add(cursor);
    auto* selection = new QLabel;
    selection->setObjectName(QStringLiteral("StatusSelection"));
    Styles::SetStyleClasses(selection, QStringLiteral("muted"));
    info->Add(Bind::Label(selection, TAREL_GET(parts_.Label, SelectionText)));
    return info;
}

QWidget* StatusBarView::BuildZoom()
{
    QToolButton* zoomOut = ZoomButton("StatusZoomOut", IconKey::IconZoomOut, parts_.ViewOptions.ZoomOutCommand());
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("ZoomSlider"));
    slider->setFixedWidth(140);
    // Hundredths of the zoom factor: 0.25 to 8.
    slider->setRange(25, 800);
    Bind::Follow(
        slider, parts_.ViewOptions,
        [this, slider] {
            const QSignalBlocker block(slider);
            slider->setValue(static_cast<int>(std::lround(parts_.ViewOptions.Zoom() * 100)));
        },
        &ViewModels::ViewOptionsViewModel::ZoomChanged);
    connect(slider, &QSlider::valueChanged, this, [this](int value) { parts_.ViewOptions.SetZoom(value / 100.0); });
    QToolButton* zoomIn = ZoomButton("StatusZoomIn", IconKey::IconZoomIn, parts_.ViewOptions.ZoomInCommand());
    auto* percent = StrongLabel();
    percent->setObjectName(QStringLiteral("ZoomPercent"));
    percent->setFixedWidth(44);
    Bind::Label(percent, TAREL_GET(parts_.ViewOptions, ZoomPercentText));
    return Group(8, {zoomOut, slider, zoomIn, percent});
}

}  // namespace TarelBarcode::UI::Views
