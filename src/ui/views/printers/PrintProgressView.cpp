/*
 * Lays a panel over its parent page while a print job goes and keeps its card of texts, bar, log
 * and buttons in step with a PrintProgressViewModel. The constructor builds the card, and each
 * part adds functions to one list of bindings; SetModel runs that list for a model under a fresh
 * context object, whose deletion cuts the ties to the model before. On opening, the page is drawn
 * once into a picture, and painting lays that picture, a dark tint and a cached shadow beneath the
 * card. Tab, Alt keys, clicks and the wheel are held by the panel while it is up. The card must be
 * built before SetModel runs, since the bindings and the log lines come from there.
 */
#include "ui/views/printers/PrintProgressView.h"

#include "ui/localization/Texts.h"
#include "ui/styles/StyleSheet.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ScreenWindow.h"
#include "ui/views/common/ViewBindings.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace TarelBarcode::UI::Views {

using ViewModels::PrintProgressViewModel;

namespace {

// The card keeps its own light look over any page: white, slate text and lines, the alert's amber,
// the bar's blue, green and orange, the red of Cancel and the blue of Close.
const char* const kStyle = R"(
#PrintProgressCard { background: #FFFFFF; border-radius: 12px; }
#PrintProgressCard QLabel { background: transparent; }
#PrintProgressHeader {
    background: #FFFFFF; border-bottom: 1px solid #E2E8F0; border-top-left-radius: 12px; border-top-right-radius: 12px;
}
#ProgressAlert { background: #FFF7ED; border: 1px solid #FDBA74; border-radius: 8px; }
#ProgressSentNote { background: #F1F5F9; border: 1px solid #E2E8F0; border-radius: 8px; }
#ProgressLogBox { background: #F8FAFC; border: 1px solid #E2E8F0; border-radius: 8px; }
#ProgressLog, #ProgressLog > QWidget > QWidget { background: transparent; }
#PrintProgressFooter {
    background: #F8FAFC; border-top: 1px solid #E2E8F0;
    border-bottom-left-radius: 12px; border-bottom-right-radius: 12px;
}
QLabel[class~="heading"] { font-size: 15px; font-weight: 600; color: #0F172A; }
QLabel[class~="subtitle"] { font-size: 12px; color: #475569; }
QLabel[class~="big"], QLabel[class~="logLine"] { color: #0F172A; }
QLabel[class~="detail"] { font-size: 14px; color: #475569; }
QLabel[class~="alertTitle"] { font-size: 14px; font-weight: 600; color: #9A3412; }
QLabel[class~="alertText"] { font-size: 13px; color: #7C2D12; }
QLabel[class~="note"] { font-size: 13px; color: #334155; }
QLabel[class~="statHead"] { font-size: 11px; color: #64748B; }
QLabel[class~="statValue"] { font-size: 14px; font-weight: 600; color: #0F172A; }
QProgressBar { background: #E2E8F0; border: none; border-radius: 5px; }
QProgressBar::chunk { background: #1D4ED8; border-radius: 5px; }
QProgressBar[class~="success"]::chunk { background: #16A34A; }
QProgressBar[class~="warning"]::chunk { background: #EA580C; }
QPushButton {
    min-height: 40px; padding: 0px 16px; border-radius: 6px; background: #FFFFFF; border: 1px solid #CBD5E1;
    color: #0F172A; font-size: 13px; font-weight: 600;
}
QPushButton:hover { background: #F1F5F9; }
QPushButton:disabled { color: #94A3B8; }
QPushButton#ProgressCancel { color: #B91C1C; }
QPushButton#ProgressClose { border: none; background: #1D4ED8; color: #FFFFFF; }
QPushButton#ProgressClose:hover { background: #1E40AF; }
)";

constexpr int CardWidth = 480;
constexpr int CardPadding = 20;
constexpr int IconSize = 44;
constexpr int IconGap = 16;

// Both paths are drawn on a 24 by 24 field. The last stroke here is only 0.01 long: with round
// caps it shows as the dot of the exclamation mark.
const char* const AlertPath =
    "M10.3 3.9 L1.8 18 A2 2 0 0 0 3.5 21 L20.5 21 A2 2 0 0 0 22.2 18 L13.7 3.9 A2 2 0 0 0 10.3 3.9 Z "
    "M12 9 L12 13 M12 17 L12.01 17";
// An SVG arc that ends where it starts is not drawn at all, so the circle stops at 11.99 instead
// of 12 and Z closes the tiny gap.
const char* const CheckPath = "M12 2 A10 10 0 1 1 11.99 2 Z M8 12 L11 15 L16 9";

// Wraps the path data in a small SVG whose one element has the id that DrawPath asks for.
// QString::arg fills the lowest marker left, so the values must come in the order of their
// numbers. It writes numbers with a dot whatever the system's language, as SVG needs.
QByteArray PathSvg(const char* data, const QRectF& viewBox, const char* colour, double stroke)
{
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='%1 %2 %3 %4'>"
                          "<path id='p' d='%5' fill='none' stroke='%6' stroke-width='%7' stroke-linecap='round' "
                          "stroke-linejoin='round'/></svg>")
        .arg(viewBox.x())
        .arg(viewBox.y())
        .arg(viewBox.width())
        .arg(viewBox.height())
        .arg(QString::fromLatin1(data), QString::fromLatin1(colour))
        .arg(stroke)
        .toUtf8();
}

// Draws path data scaled uniformly to fit the box, its pen kept at the given width.
void DrawPath(QPainter& painter, const char* data, const QRectF& box, const char* colour, double stroke)
{
    // The first renderer only measures the path. The second gets those bounds as its view box, so
    // the drawing fills the target without the empty edge of the 24 by 24 field.
    QSvgRenderer probe(PathSvg(data, QRectF(0, 0, 24, 24), colour, stroke));
    const QRectF bounds = probe.boundsOnElement(QStringLiteral("p"));
    // Empty bounds would mean a division by zero in the scale, so nothing is drawn then.
    if (bounds.isEmpty()) return;
    // The smaller ratio makes the path fit both ways, and the target is centred in what is left
    // over. A path 20 wide and 16 high in a box of 40 by 40 gets the scale 2, not 2.5, and is
    // drawn 40 by 32.
    const double scale = std::min(box.width() / bounds.width(), box.height() / bounds.height());
    const QSizeF size = bounds.size() * scale;
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                        size.height());
    // The pen is divided by the scale because rendering multiplies it again: at a scale of 2 a pen
    // of 2 is written as 1 and comes out as 2.
    QSvgRenderer renderer(PathSvg(data, bounds, colour, stroke / scale));
    renderer.render(&painter, target);
}

// A line whose font shrinks until its text fits the width it has: a count of hundreds of
// thousands stays whole in the card. Its size is fixed, so a new count repaints the line alone
// and never lays out the card again.
class FittingLine : public QLabel {
public:
    FittingLine(int pixelSize, int width) : pixelSize_(pixelSize)
    {
        setTextFormat(Qt::PlainText);
        Styles::SetStyleClasses(this, QStringLiteral("big"));
        QFont f = font();
        f.setPixelSize(pixelSize);
        f.setWeight(QFont::Bold);
        setFont(f);
        // The height is taken from the largest font, so a line that has shrunk keeps its room and
        // the card does not jump.
        setFixedSize(width, QFontMetrics(f).height());
    }
    // New text must come in through here. With setText alone the line would keep the font size
    // that fitted the text before.
    void Show(const QString& text)
    {
        setText(text);
        Fit();
    }
    // Neither hint asks for any width, so the length of the text cannot make the layout widen the
    // card.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override { return {0, QLabel::sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        Fit();
    }
    // Drawn straight in the label's colour: the styled label's paint looks its sheet up again
    // for every count.
    void paintEvent(QPaintEvent*) override
    {
        // The base paint is not called, so alignment and margins are applied here by hand and
        // nothing fills the background. That is left to OnWhite, which wraps this class in the
        // card.
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(contentsRect(), static_cast<int>(alignment()), text());
    }

private:
    void Fit()
    {
        // Bold again each time: the card's sheet polishes the line anew once it joins the card.
        QFont f = font();
        f.setWeight(QFont::Bold);
        // Each fit starts from the full size, so a shorter text grows back. The size falls one
        // pixel at a time while the text is too wide and stops at 10; a text still too wide at 10
        // is cut off at the edge.
        int size = pixelSize_;
        f.setPixelSize(size);
        while (size > 10 && QFontMetrics(f).horizontalAdvance(text()) > contentsRect().width()) f.setPixelSize(--size);
        // The font is set only when it differs, so counts of the same width cost no further font
        // change.
        if (f != font()) setFont(f);
    }
    int pixelSize_;
};

// The name is more than a label for lookups: the sheet's # selectors give the box its colours and
// borders by it.
QFrame* Box(const QString& name)
{
    auto* box = new QFrame;
    box->setObjectName(name);
    return box;
}

// A part of the card that changes while a job goes, painted over the card's white: a widget
// that paints all of itself is repainted alone, not with the dimmed page and the shadow beneath.
// Styling the widget takes the flag off again, so each paint puts it back.
template <class Widget>
class OnWhite : public Widget {
public:
    using Widget::Widget;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!this->testAttribute(Qt::WA_OpaquePaintEvent)) this->setAttribute(Qt::WA_OpaquePaintEvent);
        // The painter is a temporary that ends with this statement. It must be gone before the
        // base class opens its own, since a widget can have only one active painter at a time. The
        // fill covers the area being repainted, as the opaque flag promises.
        QPainter(this).fillRect(event->rect(), Qt::white);
        Widget::paintEvent(event);
    }
};

}  // namespace

// The status icon: spinner, alert or check, each shown by its own flag of the model.
class ProgressIcon : public QWidget {
public:
    explicit ProgressIcon(QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedSize(IconSize, IconSize);
        // It paints the card's white under itself, so a frame of the spinner repaints it alone,
        // not the dimmed page and the card beneath.
        setAttribute(Qt::WA_OpaquePaintEvent);
        spin_.setStartValue(0.0);
        spin_.setEndValue(360.0);
        spin_.setDuration(900);
        // A loop count of -1 runs without end, so only Refresh and hideEvent stop the spinner.
        spin_.setLoopCount(-1);
        // The spinner turns in steps of 30 degrees: a dozen frames a turn rather than one for
        // every frame of the screen, for the whole of a long job.
        connect(&spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            // The angle is rounded down to a multiple of 30: 47 gives 30, and so does 59, so no
            // repaint is asked for until 60 is reached. A turn of 900 ms thus makes a step every
            // 75 ms.
            const double step = std::floor(value.toDouble() / 30.0) * 30.0;
            if (step == angle_) return;
            angle_ = step;
            update();
        });
    }

    // Writing these flags changes nothing on the screen by itself. Refresh must follow, to start
    // or stop the animation and to repaint.
    bool Spinner = false, Alert = false, Check = false;

    void Refresh()
    {
        // The animation runs only while the icon is in sight; showEvent comes back here, so a flag
        // set while it was hidden takes effect then. A running spinner is not started again,
        // because that would throw it back to its first step at each change of a flag.
        if (Spinner && isVisible()) {
            if (spin_.state() != QAbstractAnimation::Running) spin_.start();
        } else {
            spin_.stop();
            angle_ = 0;
        }
        update();
    }

protected:
    void showEvent(QShowEvent*) override { Refresh(); }
    void hideEvent(QHideEvent*) override { spin_.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The icon has promised to paint all of itself, so each branch must cover the whole
        // square: a spinner frame carries its own white, and without one the white is filled in.
        // At the end of a turn the angle is 360, which is step 12, and the remainder makes it step
        // 0.
        if (Spinner)
            painter.drawImage(QPoint(0, 0), SpinnerFrame(static_cast<int>(angle_ / 30.0) % 12, devicePixelRatioF()));
        else
            painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        // The signs keep 2 pixels free on each side of the 44 pixel icon.
        const QRectF box(2, 2, 40, 40);
        if (Alert) DrawPath(painter, AlertPath, box, "#C2410C", 2);
        if (Check) DrawPath(painter, CheckPath, box, "#15803D", 2.2);
    }

private:
    // The spinner at one of its twelve steps on the card's white, drawn once for the program.
    static const QImage& SpinnerFrame(int step, qreal ratio)
    {
        static std::array<QImage, 12> frames;
        static qreal madeFor = 0;
        // The frames are kept for one pixel ratio at a time. A different ratio, as on another
        // screen, empties them all, and each is drawn again when it is next needed; a null image
        // marks a step not drawn yet.
        if (ratio != madeFor) {
            frames = {};
            madeFor = ratio;
        }
        QImage& frame = frames[static_cast<size_t>(std::clamp(step, 0, 11))];
        if (!frame.isNull()) return frame;
        // The image is made in device pixels, while the painter works in the icon's own units once
        // the ratio is set. At a ratio of 1.5 it has 66 by 66 pixels and is still drawn on as 44
        // by 44.
        frame = QImage(QSize(IconSize, IconSize) * ratio, QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(ratio);
        frame.fill(Qt::white);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        // The ring fills its 40 by 40 box with the stroke inside it.
        painter.setPen(QPen(QColor(0xDB, 0xEA, 0xFE), 5));
        painter.setBrush(Qt::NoBrush);
        // The pen is 5 wide and reaches 2.5 to each side of the line, so an ellipse from 4.5 to
        // 39.5 covers 2 to 42.
        painter.drawEllipse(QRectF(4.5, 4.5, 35, 35));
        // A painter turns about its origin, so the origin is moved to the icon's centre and back
        // again. Without the two moves the arc would swing round the top left corner.
        painter.translate(22, 22);
        painter.rotate(30.0 * step);
        painter.translate(-22, -22);
        QPen arc(QColor(0x1D, 0x4E, 0xD8), 5);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        // The path starts at the top of the arc's circle, just where arcTo begins at 90 degrees,
        // so no joining line is added. A negative sweep goes clockwise in Qt, so this is the
        // quarter from twelve to three o'clock.
        QPainterPath quarter(QPointF(22, 4));
        quarter.arcTo(QRectF(4, 4, 36, 36), 90, -90);
        painter.drawPath(quarter);
        return frame;
    }

    QVariantAnimation spin_;
    double angle_ = 0;
};

PrintProgressView::PrintProgressView(PrintProgressViewModel& model, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PrintProgress"));
    setAttribute(Qt::WA_NoSystemBackground);
    // The panel itself must be able to take the focus: it holds the keys when no button can be
    // used.
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QString::fromLatin1(kStyle));

    auto* card = new QFrame;
    // The pointer is stored before the filter is installed, because eventFilter knows the card by
    // comparing with it.
    card_ = card;
    card->setObjectName(QStringLiteral("PrintProgressCard"));
    card->setFixedWidth(CardWidth);
    card->installEventFilter(this);
    QVBoxLayout* dock = Form::Column(card);
    dock->addWidget(BuildHeader());
    dock->addWidget(BuildBody());
    dock->addWidget(BuildFooter());

    QGridLayout* layer = Form::Grid(this, {}, {.Margins = {24, 24, 24, 24}});
    layer->addWidget(card, 0, 0, Qt::AlignCenter);

    FollowParent();
    // This binding joins the list after those of the header, body and footer, so SetModel runs it
    // after theirs.
    bindings_.push_back([this](PrintProgressViewModel& m, QObject* bound) {
        Bind::Follow(bound, TAREL_GET(m, IsOpen), [this, &m] {
            // The picture is taken while the panel is still hidden, so the first paint already has
            // it. A panel that is up already keeps the one it has.
            if (m.IsOpen() && !isVisible()) TakeBeneath();
            setVisible(m.IsOpen());
            if (m.IsOpen()) {
                FollowParent();
                raise();
                // The panel takes the keys first and hands them to Close second. FocusClose leaves
                // the focus alone when it is elsewhere on the page, so the other order would not
                // reach the button.
                setFocus(Qt::OtherFocusReason);
                if (m.CanClose()) FocusClose();
            }
        });
        // Once every button has followed the end of the job.
        Bind::Follow(bound, TAREL_GET(m, CanClose), [this, &m] {
            // The call is queued and runs after the handlers of the present signal, among them the
            // one that shows the Close button. FocusClose would turn back at a button still
            // hidden.
            if (m.CanClose()) QMetaObject::invokeMethod(this, &PrintProgressView::FocusClose, Qt::QueuedConnection);
        });
    });
    // Both handlers do nothing until the job may be closed. The first asks the model and runs its
    // command; the second asks the button, so it depends on the button being shown and enabled,
    // and its click takes the same way as one with the mouse.
    ScreenKeys::On(
        this,
        [this] {
            if (model_ && model_->CanClose()) model_->CloseCommand()->Execute();
        },
        [this] {
            auto* close = findChild<QPushButton*>(QStringLiteral("ProgressClose"));
            if (close && close->isVisible() && close->isEnabled()) close->click();
        });
    ButtonMnemonics::Keep(card_);
    // This must stay last: SetModel runs the bindings collected above and clears the log layout
    // that BuildBody makes.
    SetModel(&model);
}

PrintProgressView::~PrintProgressView() = default;

void PrintProgressView::SetModel(PrintProgressViewModel* model)
{
    // Binding the same model again would only clear the log and build it anew, so it is skipped. A
    // null model always goes on, to unbind and hide.
    if (model && model == model_ && bound_) return;
    // The connections to a model are made with this object as their context, so deleting it drops
    // them together. Deleting a null pointer does nothing, which covers the first call.
    delete bound_;
    bound_ = nullptr;
    model_ = model;
    // The lines of the job before go with it.
    while (logLines_->count() > 1) {
        QLayoutItem* item = logLines_->takeAt(0);
        delete item->widget();
        delete item;
    }
    // The counter must go back together with the lines. Otherwise FillLog would take the first
    // lines of the next job for lines already shown.
    shownLines_ = 0;
    if (!model) {
        hide();
        return;
    }
    bound_ = new QObject(this);
    // The model is stored before the bindings run, because FillLog reads it from the member and
    // not from an argument.
    for (const Binding& bind : bindings_) bind(*model, bound_);
    // A model that is deleted first takes itself off the panel, so no pointer to it is kept and
    // the panel hides.
    connect(model, &QObject::destroyed, bound_, [this] { SetModel(nullptr); });
}

QWidget* PrintProgressView::BuildHeader()
{
    auto* header = Box(QStringLiteral("PrintProgressHeader"));
    QVBoxLayout* stack = Form::Column(header, 2, {CardPadding, 14, CardPadding, 14});
    auto* headerText = Form::Text(QStringLiteral("heading"));
    headerText->setObjectName(QStringLiteral("ProgressHeader"));
    auto* subtitleText = Form::Text(QStringLiteral("subtitle"));
    subtitleText->setObjectName(QStringLiteral("ProgressSubtitle"));
    stack->addWidget(headerText);
    stack->addWidget(subtitleText);
    bindings_.push_back([headerText, subtitleText](PrintProgressViewModel& m, QObject* bound) {
        Bind::Follow(bound, TAREL_GET(m, Header), [headerText, &m] { headerText->setText(m.Header()); });
        Bind::Follow(bound, TAREL_GET(m, Subtitle), [subtitleText, &m] {
            // The sheet sets the font size only once the label is polished. Measured earlier, the
            // text would be cut for a different font.
            subtitleText->ensurePolished();
            // This comes to 480 - 2 * 20 = 440 pixels. The card's width is fixed, so the text is
            // cut anew only when it changes; the tool tip keeps it whole.
            const int room = CardWidth - 2 * CardPadding;
            subtitleText->setText(QFontMetrics(subtitleText->font()).elidedText(m.Subtitle(), Qt::ElideRight, room));
            subtitleText->setToolTip(m.Subtitle());
        });
    });
    return header;
}

QWidget* PrintProgressView::BuildBody()
{
    auto* body = new QWidget;
    QVBoxLayout* stack = Form::Column(body, 14, {CardPadding, 18, CardPadding, 18});

    auto* status = new QHBoxLayout;
    status->setSpacing(IconGap);
    auto* icon = new ProgressIcon;
    icon->setObjectName(QStringLiteral("ProgressIcon"));
    status->addWidget(icon, 0, Qt::AlignVCenter);
    auto* counts = new QVBoxLayout;
    counts->setSpacing(2);
    // The count gets what the card leaves beside the icon: 480 - 2 * 20 - 44 - 16 = 380 pixels.
    auto* bigText = new OnWhite<FittingLine>(28, CardWidth - 2 * CardPadding - IconSize - IconGap);
    bigText->setObjectName(QStringLiteral("ProgressBigText"));
    auto* subText = Form::Wrapping(QStringLiteral("detail"));
    subText->setObjectName(QStringLiteral("ProgressSubText"));
    counts->addWidget(bigText);
    counts->addWidget(subText);
    status->addLayout(counts, 1);
    stack->addLayout(status);
    bindings_.push_back([bigText, subText, icon](PrintProgressViewModel& m, QObject* bound) {
        Bind::Follow(bound, TAREL_GET(m, BigText), [bigText, &m] { bigText->Show(m.BigText()); });
        Bind::Follow(bound, TAREL_GET(m, SubText), [subText, &m] {
            subText->setText(m.SubText());
            // An empty detail line is hidden, so it leaves no gap under the count.
            subText->setVisible(!m.SubText().isEmpty());
        });
        // One handler serves the three signals and reads the three flags each time, so the icon
        // gets a full set whichever of them changed.
        Bind::Follow(
            bound, m,
            [icon, &m] {
                icon->Spinner = m.ShowSpinner();
                icon->Alert = m.ShowAlert();
                icon->Check = m.ShowCheck();
                icon->Refresh();
            },
            &PrintProgressViewModel::ShowSpinnerChanged, &PrintProgressViewModel::ShowAlertChanged,
            &PrintProgressViewModel::ShowCheckChanged);
    });

    auto* bar = new OnWhite<QProgressBar>;
    bar->setObjectName(QStringLiteral("ProgressBar"));
    bar->setTextVisible(false);
    bar->setFixedHeight(10);
    // Tenths of a percent, so a long job still moves the bar smoothly.
    auto showBar = [bar](PrintProgressViewModel& m) {
        if (m.IsIndeterminate()) {
            // A range from 0 to 0 is how QProgressBar is told to show its busy animation.
            bar->setRange(0, 0);
        } else {
            bar->setRange(0, 1000);
            // Not a number would pass through the clamp unchanged and has no meaningful rounding,
            // so it counts as 0. A share of 37.46 percent becomes 374.6 and is shown as 375 of
            // 1000; values below 0 or above 100 stop at the ends.
            const double percent = std::isnan(m.Percent()) ? 0.0 : m.Percent();
            // A new value repaints the bar at once, with its own flush; an update is painted with
            // the count's, in the same pass.
            const int value = static_cast<int>(std::lround(std::clamp(percent, 0.0, 100.0) * 10));
            if (value != bar->value()) {
                bar->setUpdatesEnabled(false);
                bar->setValue(value);
                bar->setUpdatesEnabled(true);
            }
        }
        // Success is asked first, so it wins should both flags hold. Any other state is blue.
        const char* colour = m.IsSuccess() ? "#16A34A" : m.IsWarning() ? "#EA580C" : "#1D4ED8";
        // A sheet set again styles the bar again: only a new colour sets it.
        if (bar->property("barColour").toString() == QLatin1String(colour)) return;
        bar->setProperty("barColour", QString::fromLatin1(colour));
        const QString state = m.IsSuccess() ? QStringLiteral("success")
            : m.IsWarning()                 ? QStringLiteral("warning")
                                            : QString();
        // The class names are those of the sheet's chunk rules, and no class means blue. On the
        // first plain pass both strings are empty, so the bar is not styled a second time.
        if (bar->property("class").toString() != state) Styles::SetStyleClasses(bar, state);
    };
    // The colour has no signal of its own here: the success and warning flags are read again when
    // the phase, the percentage or the busy state changes.
    bindings_.push_back([showBar](PrintProgressViewModel& m, QObject* bound) {
        Bind::Follow(
            bound, m, [showBar, &m] { showBar(m); }, &PrintProgressViewModel::PercentChanged,
            &PrintProgressViewModel::PhaseChanged, &PrintProgressViewModel::IsIndeterminateChanged);
    });
    stack->addWidget(bar);

    auto* alertBox = Box(QStringLiteral("ProgressAlert"));
    QVBoxLayout* alert = Form::Column(alertBox, 4, {14, 10, 14, 10});
    auto* alertTitle = Form::Wrapping(QStringLiteral("alertTitle"));
    alertTitle->setObjectName(QStringLiteral("ProgressAlertTitle"));
    auto* alertText = Form::Wrapping(QStringLiteral("alertText"));
    alertText->setObjectName(QStringLiteral("ProgressAlertText"));
    alert->addWidget(alertTitle);
    alert->addWidget(alertText);
    bindings_.push_back([alertTitle, alertText, alertBox](PrintProgressViewModel& m, QObject* bound) {
        Bind::Follow(bound, TAREL_GET(m, AlertTitle), [alertTitle, &m] {
            alertTitle->setText(m.AlertTitle());
            alertTitle->setVisible(!m.AlertTitle().isEmpty());
        });
        Bind::Follow(bound, TAREL_GET(m, AlertText), [alertText, &m] {
            alertText->setText(m.AlertText());
            alertText->setVisible(!m.AlertText().isEmpty());
        });
        // The title and the text hide on their own when empty, while the box around them goes by
        // its own flag.
        Bind::Follow(bound, TAREL_GET(m, HasAlert), [alertBox, &m] { Bind::SetShown(alertBox, m.HasAlert()); });
    });
    stack->addWidget(alertBox);

    auto* sentNote = Box(QStringLiteral("ProgressSentNote"));
    auto* note = new QVBoxLayout(sentNote);
    note->setContentsMargins(14, 10, 14, 10);
    QLabel* noteText = Form::Wrapping(QStringLiteral("note"), QStringLiteral("PrintLiveSentNote"));
    note->addWidget(noteText);
    bindings_.push_back([sentNote](PrintProgressViewModel& m, QObject* bound) {
        Bind::Follow(bound, TAREL_GET(m, ShowSentNote), [sentNote, &m] { Bind::SetShown(sentNote, m.ShowSentNote()); });
    });
    stack->addWidget(sentNote);

    auto* statsPane = new QWidget;
    statsPane->setObjectName(QStringLiteral("ProgressStats"));
    QGridLayout* grid = Form::Grid(statsPane, {}, {.RowGap = 2, .ColumnGap = 0});
    // Each row of the table holds a caption key, an object name, the getter and the signal that
    // tells of a change. A further figure needs only another row, as the loop gives it the next
    // column.
    struct Stat {
        const char* Key;
        const char* Name;
        const QString& (PrintProgressViewModel::*Read)() const;
        void (PrintProgressViewModel::*Changed)();
    };
    const Stat stats[] = {
        {"PrintLiveElapsed", "ProgressElapsedText", &PrintProgressViewModel::ElapsedText,
         &PrintProgressViewModel::ElapsedTextChanged},
        {"PrintLiveEta", "ProgressEtaText", &PrintProgressViewModel::EtaText, &PrintProgressViewModel::EtaTextChanged},
        {"PrintLiveSpeedHead", "ProgressSpeedText", &PrintProgressViewModel::SpeedText,
         &PrintProgressViewModel::SpeedTextChanged}};
    int column = 0;
    for (const Stat& stat : stats) {
        QLabel* head = Form::KeyText(QString::fromLatin1(stat.Key), QStringLiteral("statHead"));
        // The times change every second: each paints over the card's white alone.
        auto* value = new OnWhite<QLabel>;
        value->setTextFormat(Qt::PlainText);
        Styles::SetStyleClasses(value, QStringLiteral("statValue"));
        value->setObjectName(QString::fromLatin1(stat.Name));
        // The row is captured by value: the table is a local array, gone by the time SetModel runs
        // this function.
        bindings_.push_back([value, stat](PrintProgressViewModel& m, QObject* bound) {
            Bind::Follow(
                bound, m, [value, stat, &m] { value->setText((m.*stat.Read)()); }, stat.Changed);
        });
        grid->addWidget(head, 0, column);
        grid->addWidget(value, 1, column);
        grid->setColumnStretch(column, 1);
        ++column;
    }
    bindings_.push_back([statsPane](PrintProgressViewModel& m, QObject* bound) {
        Bind::Follow(
            bound, m, [statsPane, &m] { Bind::SetShown(statsPane, m.ShowStats()); },
            &PrintProgressViewModel::TrackingChanged, &PrintProgressViewModel::ShowStatsChanged);
    });
    stack->addWidget(statsPane);

    auto* logBox = Box(QStringLiteral("ProgressLogBox"));
    auto* logLayout = new QVBoxLayout(logBox);
    logLayout->setContentsMargins(12, 8, 6, 8);
    logScroll_ = new QScrollArea;
    logScroll_->setObjectName(QStringLiteral("ProgressLog"));
    logScroll_->setFrameShape(QFrame::NoFrame);
    logScroll_->setWidgetResizable(true);
    logScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* lines = new QWidget;
    logLines_ = new QVBoxLayout(lines);
    logLines_->setContentsMargins(0, 0, 6, 0);
    logLines_->setSpacing(1);
    // The stretch stays the last item for good. It keeps a short log at the top, it is the one
    // item the clearing loops leave, and it makes a line's index in the log its index in the
    // layout.
    logLines_->addStretch();
    logScroll_->setWidget(lines);
    logLayout->addWidget(logScroll_);
    stack->addWidget(logBox);
    bindings_.push_back([this](PrintProgressViewModel& m, QObject* bound) {
        Bind::Follow(
            bound, m, [this] { FillLog(); }, &PrintProgressViewModel::LogChanged);
    });
    return body;
}

void PrintProgressView::FillLog()
{
    if (!model_) return;
    const QStringList& log = model_->Log();
    if (log.size() < shownLines_) {
        while (logLines_->count() > 1) {
            QLayoutItem* item = logLines_->takeAt(0);
            delete item->widget();
            delete item;
        }
        shownLines_ = 0;
    }
    // The families are tried in order until one is found on the system, and the style hint asks
    // for a fixed width font if none is.
    QFont mono;
    mono.setFamilies({QStringLiteral("Consolas"), QStringLiteral("Menlo"), QStringLiteral("DejaVu Sans Mono"),
                      QStringLiteral("monospace")});
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    for (; shownLines_ < log.size(); ++shownLines_) {
        QLabel* line = Form::Wrapping(QStringLiteral("logLine"));
        line->setText(log[shownLines_]);
        logLines_->insertWidget(shownLines_, line);
        line->setFont(mono);  // once in the card, whose sheet would polish an earlier font away
        line->show();  // at once, so the height below counts it
    }
    // At most 110 high; a longer log scrolls and the newest line stays in sight.
    QWidget* content = logScroll_->widget();
    // Before the first layout the view can still be narrower than it will be, and the wrapped
    // lines would seem far too high. The width therefore counts as at least 480 - 40 - 20 = 420.
    const int width = std::max(logScroll_->viewport()->width(), CardWidth - 2 * CardPadding - 20);
    const int wanted =
        std::max(content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height(), 18);
    // The box follows its lines between 18 and 110: an empty log gives 18, lines needing 60 give
    // 60, and lines needing 300 give 110 with a scroll bar.
    logScroll_->setFixedHeight(std::min(wanted, 110));
    logScroll_->verticalScrollBar()->setValue(logScroll_->verticalScrollBar()->maximum());
    // The scroll bar learns its new range only when the layout has run, so the jump to the end is
    // made again from the event loop. With the scroll area as its context, the call is dropped if
    // that is deleted first.
    QMetaObject::invokeMethod(
        logScroll_,
        [scroll = logScroll_] { scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum()); },
        Qt::QueuedConnection);
}

QWidget* PrintProgressView::BuildFooter()
{
    auto* footer = Box(QStringLiteral("PrintProgressFooter"));
    QHBoxLayout* row = Form::Across(footer, 10, {CardPadding, 12, CardPadding, 12});
    row->addStretch();
    struct Button {
        const char* Name;
        const char* Key;
        ViewModels::Command* (*Command)(PrintProgressViewModel&);
        bool (PrintProgressViewModel::*Shown)() const;
        void (PrintProgressViewModel::*Changed)();
    };
    // The order of this table is the order on the card from left to right, after a stretch that
    // pushes the buttons to the right edge. Tab and the Alt keys go through them in the same
    // order, since ShownButtons finds them as they were added.
    const Button buttons[] = {
        {"ProgressCancel", "PrintLiveCancel",
         [](PrintProgressViewModel& m) -> ViewModels::Command* { return m.CancelCommand(); },
         &PrintProgressViewModel::CanCancel, &PrintProgressViewModel::CanCancelChanged},
        {"ProgressPause", "PrintLivePause",
         [](PrintProgressViewModel& m) -> ViewModels::Command* { return m.PauseCommand(); },
         &PrintProgressViewModel::CanPause, &PrintProgressViewModel::CanPauseChanged},
        {"ProgressResume", "PrintLiveResume",
         [](PrintProgressViewModel& m) -> ViewModels::Command* { return m.ResumeCommand(); },
         &PrintProgressViewModel::CanResume, &PrintProgressViewModel::CanResumeChanged},
        {"ProgressClose", "PrintLiveClose",
         [](PrintProgressViewModel& m) -> ViewModels::Command* { return m.CloseCommand(); },
         &PrintProgressViewModel::CanClose, &PrintProgressViewModel::CanCloseChanged},
    };
    for (const Button& spec : buttons) {
        auto* button = new QPushButton;
        button->setObjectName(QString::fromLatin1(spec.Name));
        button->setCursor(Qt::PointingHandCursor);
        Bind::Text(button, QString::fromLatin1(spec.Key));
        // Close is the card's primary button: its Alt key comes first and its ring is drawn in its fill.
        // The card's colours ignore the skin, and so do its rings: white on Close's blue, blue on white.
        const bool close = button->objectName() == QLatin1String("ProgressClose");
        if (close) Styles::AddStyleClass(button, QStringLiteral("accent"));
        button->setProperty("focusRingColour", close ? QColor(Qt::white) : QColor(0x1D, 0x4E, 0xD8));
        // As Bind::Command does, but by the bindings of the model of the moment, so a click
        // reaches that model's command alone.
        bindings_.push_back([button, spec](PrintProgressViewModel& m, QObject* bound) {
            QPointer<QAction> action = spec.Command(m)->Action();
            // The state is read once here because enabledChanged tells only of later changes. The
            // action must therefore exist when a model is bound; the guarded pointer covers a
            // click after it has gone.
            button->setEnabled(action->isEnabled());
            QObject::connect(action, &QAction::enabledChanged, bound, [button](bool on) { button->setEnabled(on); });
            QObject::connect(button, &QAbstractButton::clicked, bound, [action] {
                if (action) action->trigger();
            });
            // Being shown and being enabled are separate: the model's flag decides whether the
            // button is there, the command's action whether it can be pressed.
            Bind::Follow(
                bound, m, [button, spec, &m] { Bind::SetShown(button, (m.*spec.Shown)()); }, spec.Changed);
        });
        row->addWidget(button);
    }
    return footer;
}

void PrintProgressView::FollowParent()
{
    QWidget* page = parentWidget();
    if (!page) return;
    // Taken off and put on again, the filter stands once on the page and is asked before filters
    // installed earlier. The panel is in no layout of the page, so its size is set by hand here
    // and at each resize.
    page->removeEventFilter(this);
    page->installEventFilter(this);
    setGeometry(page->rect());
}

void PrintProgressView::TakeBeneath()
{
    QWidget* page = parentWidget();
    // Without a page to draw there is no picture, and the panel may no longer claim to be opaque.
    // Qt then paints what lies beneath before the tint goes over it.
    if (!page || page->size().isEmpty()) {
        beneath_ = QPixmap();
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(page->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    // Transparent spots in the picture would show through once the panel counts as opaque, so it
    // starts out filled with the page's background colour.
    picture.fill(page->palette().color(page->backgroundRole()));
    {
        // The inner block ends the painter before the picture is copied into the member; a pixmap
        // should not be copied while it is still being painted on.
        QPainter painter(&picture);
        // The page is drawn without its children, which follow one by one. Drawing them along with
        // it would include this panel when it is up, and so its own tint and card.
        page->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        for (QObject* child : page->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            // Hidden widgets and separate windows, such as a dialog whose parent is the page, are
            // no part of what lies beneath. The children come in stacking order, so a higher one
            // covers a lower one as on the screen.
            if (!widget || widget == this || !widget->isVisible() || widget->isWindow()) continue;
            widget->render(&painter, widget->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
    }
    beneath_ = picture;
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

// The picture does not follow the page, so a change beneath an open panel shows only after this
// call. A hidden panel needs none, as opening takes a new picture.
void PrintProgressView::RetakeBeneath()
{
    if (!isVisible()) return;
    TakeBeneath();
    update();
}

// A button counts as shown when nothing up to the panel hides it, even if the panel itself is not
// in sight. The list may be empty, and callers must allow for that.
QList<QPushButton*> PrintProgressView::ShownButtons() const
{
    QList<QPushButton*> shown;
    for (QPushButton* button : card_->findChildren<QPushButton*>())
        if (button->isVisibleTo(this) && button->isEnabled()) shown << button;
    return shown;
}

void PrintProgressView::FocusClose()
{
    auto* close = findChild<QPushButton*>(QStringLiteral("ProgressClose"));
    // The call can arrive from the queue after the panel has closed or the button has gone again,
    // so both are checked at this moment.
    if (!isVisible() || !close || !close->isVisibleTo(this)) return;
    QWidget* focused = QApplication::focusWidget();
    if (focused == close) return;
    // Only when the keys are on the panel already: a panel the user left keeps the keys where they are.
    if (focused && focused != this && !isAncestorOf(focused)) return;
    close->setFocus(Qt::OtherFocusReason);
}

bool PrintProgressView::focusNextPrevChild(bool next)
{
    // A panel going away hands the keys back to the page.
    if (!isVisible()) return QWidget::focusNextPrevChild(next);
    // The page beneath has no stops while the panel covers it.
    const QList<QPushButton*> buttons = ShownButtons();
    // With no button to go to, the panel keeps the keys itself. Returning true tells Qt the move
    // is done, so Tab does not wander to the page.
    if (buttons.isEmpty()) {
        setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    // The cast gives null when the focus is not on a button, and null is not in the list, so the
    // index is then -1. Forward then starts at the first button, backward at the last.
    const qsizetype at = buttons.indexOf(qobject_cast<QPushButton*>(QApplication::focusWidget()));
    qsizetype to = 0;
    // Going back adds one less than the count, which keeps the sum from falling below zero before
    // the remainder. With three buttons, back from 0 gives (0 + 2) % 3 = 2, and forward from 2
    // gives 3 % 3 = 0.
    if (at < 0)
        to = next ? 0 : buttons.size() - 1;
    else
        to = (at + (next ? 1 : buttons.size() - 1)) % buttons.size();
    buttons[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool PrintProgressView::event(QEvent* event)
{
    // Alt keys reach the panel before any shortcut of the page beneath: the card's buttons take
    // their own, the others are used up.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is dropped, so Alt with a keypad key counts as Alt alone. Any further
        // modifier, as in Ctrl+Alt, fails the exact comparison and goes the usual way.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::AltModifier && key->key() != Qt::Key_Alt) {
            // One key comes twice: first as ShortcutOverride, which is only accepted so that Qt
            // sends it on as a key press and starts no shortcut, then as KeyPress. Clicking in the
            // second alone keeps it to one click.
            if (event->type() == QEvent::KeyPress) {
                // A button's mnemonic is the letter after the & in its text, so "&Close" answers
                // to Alt+C. Hidden and disabled buttons are not in the list, and the first match
                // ends the search.
                const QKeySequence pressed(key->keyCombination());
                for (QPushButton* button : ShownButtons())
                    if (QKeySequence::mnemonic(button->text()) == pressed) {
                        button->setFocus(Qt::ShortcutFocusReason);
                        button->click();
                        break;
                    }
            }
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

bool PrintProgressView::eventFilter(QObject* watched, QEvent* event)
{
    // The old picture has the old size, so an open panel takes a new one when the page is resized;
    // a hidden one waits until it opens.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        if (isVisible()) TakeBeneath();
    }
    // The shadow is painted by the panel and not by the card, so a card that moves or grows needs
    // the panel painted again around it.
    if (watched == card_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) update();
    return QWidget::eventFilter(watched, event);
}

namespace {

constexpr int ShadowBlur = 32;
constexpr int ShadowDrop = 12;
// The margin is 32 + 12 = 44. The drop goes only downward, but the same room on each side lets the
// painting code use one offset for both directions.
constexpr int ShadowMargin = ShadowBlur + ShadowDrop;

// The card's white shape with its shadow below, as a drop shadow effect draws them, with room
// for the shadow on every side.
QImage BlurredCard(QSize card)
{
    // The scene owns the shape and the shape owns its effect, so both go when the scene does.
    QGraphicsScene scene;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), card), 12, 12);
    auto* item = scene.addPath(shape, Qt::NoPen, QBrush(Qt::white));
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setOffset(0, ShadowDrop);
    shadow->setBlurRadius(ShadowBlur);
    shadow->setColor(QColor(0x10, 0x18, 0x28, 0x40));
    item->setGraphicsEffect(shadow);
    // The area starts at -44, so the card's corner lands at 44, 44 in the image. A card of 480 by
    // 300 gives an image of 568 by 388.
    const QRectF area(-ShadowMargin, -ShadowMargin, card.width() + 2 * ShadowMargin, card.height() + 2 * ShadowMargin);
    QImage image(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    return image;
}

// The same for any card, cut from one card's blurred once: past the corners each side's shadow
// runs the same along its length, so the middle line of each side is stretched. A card whose
// height changes with its texts, job after job, is never blurred again.
QImage CardShadow(QSize card)
{
    // From a side of the card to where its rounded corner and the blur around it have ended.
    constexpr int Reach = 12 + 2 * ShadowBlur;
    constexpr int Least = 2 * Reach + 1;
    if (card.width() < Least || card.height() < Least) return BlurredCard(card);
    static const QImage base = BlurredCard(QSize(Least, Least));
    constexpr int corner = ShadowMargin + Reach;
    QImage image(card + QSize(2 * ShadowMargin, 2 * ShadowMargin), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // A new QImage holds undefined pixels. Copying instead of blending replaces them, and the nine
    // pieces together cover the whole image, so it needs no clearing first.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // These are the edges of the nine pieces in the new image and in the base. With corner 44 + 76
    // = 120, a card 480 wide gives 0, 120, 448 and 568, against 0, 120, 121 and 241 in the base:
    // the corners are copied as they are, and one pixel is stretched over 328.
    const int to[2][4] = {{0, corner, image.width() - corner, image.width()},
                          {0, corner, image.height() - corner, image.height()}};
    const int from[2][4] = {{0, corner, corner + 1, base.width()}, {0, corner, corner + 1, base.height()}};
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            painter.drawImage(QRect(to[0][x], to[1][y], to[0][x + 1] - to[0][x], to[1][y + 1] - to[1][y]), base,
                              QRect(from[0][x], from[1][y], from[0][x + 1] - from[0][x], from[1][y + 1] - from[1][y]));
    return image;
}

}  // namespace

void PrintProgressView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!beneath_.isNull()) {
        // Only the part asked for is painted. The source is counted in the picture's own pixels,
        // so it is scaled by the ratio: at 1.5, a left edge of 10 is read from 15.
        const QRectF area(event->rect());
        const qreal ratio = beneath_.devicePixelRatio();
        painter.drawPixmap(area.topLeft(), beneath_, QRectF(area.topLeft() * ratio, area.size() * ratio));
    }
    // The tint lets some of the page show through. It can be laid on at each paint without growing
    // darker because the picture, or the page itself, is painted afresh beneath it first.
    painter.fillRect(event->rect(), QColor(0x10, 0x18, 0x28, 0x99));
    if (!card_ || !card_->isVisible()) return;
    const QSize size = card_->size();
    // The shadow is made again only when the card's size has changed. The image is the card plus
    // 44 on each side, so its own size tells which card it was made for.
    if (shadow_.size() != size + QSize(2 * ShadowMargin, 2 * ShadowMargin)) shadow_ = CardShadow(size);
    const QPoint at = card_->pos() - QPoint(ShadowMargin, ShadowMargin);
    const QRect target = event->rect() & QRect(at, shadow_.size());
    // The target is in the panel's coordinates, and moving it back by the image's corner gives the
    // matching part of the image. When only something far from the card changed, the two do not
    // meet and nothing is drawn.
    if (!target.isEmpty()) painter.drawImage(target, shadow_, target.translated(-at));
}

// The layer keeps the page beneath from being clicked or scrolled.
void PrintProgressView::mousePressEvent(QMouseEvent* event)
{
    // A plain QWidget ignores a press, and an ignored press goes on to the parent, which here is
    // the page.
    event->accept();
}

void PrintProgressView::wheelEvent(QWheelEvent* event)
{
    // A scroll area passes the wheel on once it can scroll no further, so a log at its end would
    // otherwise go on to scroll the page.
    event->accept();
}

}  // namespace TarelBarcode::UI::Views
