/*
 * Draws the start-up splash and plays its opening animation from a single clock. The first show
 * starts that clock and a frame timer; each tick sets the label opacities and repaints the mark,
 * and both derive every value from the elapsed time, so a late or skipped frame changes nothing
 * but smoothness. Step text and progress take a separate path, from the model's change signals
 * into the labels and the bar. A click or key press only emits a request, and only once dismissal
 * is allowed; closing the window is left to the receiver.
 */
#include "ui/views/shell/SplashWindow.h"

#include "ui/viewmodels/shell/SplashViewModel.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ScreenWindow.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace TarelBarcode::UI::Views {

namespace {

const QColor kGold(0xF2, 0xB3, 0x3D);
const QColor kCyan(0x22, 0xC3, 0xE6);

struct Bar {
    double X, Width;
};
// Left edges and widths in the mark's 180-unit square. The paint loop counts to a literal 15, so
// table and loop must change together.
const Bar kBars[] = {{34, 5.51},     {43.18, 1.84},  {48.69, 7.34},  {57.87, 3.67},  {67.05, 1.84},
                     {70.72, 5.51},  {79.9, 3.67},   {85.41, 7.34},  {96.43, 1.84},  {103.77, 3.67},
                     {109.28, 1.84}, {114.79, 5.51}, {122.13, 3.67}, {133.15, 1.84}, {138.66, 5.51}};

// Half is the distance from the centre to a tip, in the same 180-unit square.
struct Star {
    QPointF Centre;
    double Half;
};
const Star kStars[] = {{{50, 76}, 17}, {{90, 57}, 20}, {{130, 38}, 17}};

// Progress of an animation that starts after `delay` ms and lasts `duration` ms, eased.
double Phase(qint64 now, int delay, int duration, QEasingCurve::Type easing)
{
    // Clamping holds the value at its start before the delay and at its end afterwards, so callers
    // may pass any time. With delay 100 and duration 350, now = 275 gives t = 0.5, which OutCubic
    // turns into 0.875.
    const double t = std::clamp((now - delay) / double(duration), 0.0, 1.0);
    return QEasingCurve(easing).valueForProgress(t);
}

QPainterPath StarPath(const Star& s)
{
    // Four points with a waist at 0.28 of the half-size, as the outline of the mark.
    const double w = s.Half * 0.2824;
    // Tips and waist points alternate clockwise from the top. For the star at (50, 76) with
    // half-size 17, w is about 4.8: the path starts at (50, 59) and goes on to about (54.8, 71.2).
    QPainterPath path;
    const QPointF c = s.Centre;
    path.moveTo(c.x(), c.y() - s.Half);
    path.lineTo(c.x() + w, c.y() - w);
    path.lineTo(c.x() + s.Half, c.y());
    path.lineTo(c.x() + w, c.y() + w);
    path.lineTo(c.x(), c.y() + s.Half);
    path.lineTo(c.x() - w, c.y() + w);
    path.lineTo(c.x() - s.Half, c.y());
    path.lineTo(c.x() - w, c.y() - w);
    path.closeSubpath();
    return path;
}

// The animated mark on a 180-unit square, drawn into 150 pixels.
class Mark : public QWidget {
public:
    // The clock is held by reference because it is started only later, when the window is shown.
    explicit Mark(const QElapsedTimer& clock) : clock_(clock) { setFixedSize(150, 150); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Until the clock starts, time counts as 0: the stars are transparent and the bars have no
        // height, so only the plate shows.
        const qint64 now = clock_.isValid() ? clock_.elapsed() : 0;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(150.0 / 180.0, 150.0 / 180.0);
        p.setPen(QPen(QColor(0x22, 0xC3, 0xE6, 0x47), 1.5));
        p.setBrush(QColor(0x13, 0x26, 0x4F));
        p.drawRoundedRect(QRectF(0, 0, 180, 180), 36, 36);
        p.setPen(Qt::NoPen);
        for (int k = 0; k < 3; ++k) {
            const double opacity = Phase(now, 100 + 200 * k, 350, QEasingCurve::OutCubic);
            // OutBack overshoots 1 before settling, so a star briefly grows past full size. The
            // third one starts at 500 ms, is opaque at 850 and settles at 950.
            const double scale = 0.1 + 0.9 * Phase(now, 100 + 200 * k, 450, QEasingCurve::OutBack);
            p.save();
            p.setOpacity(opacity);
            // Moving the origin to the star's centre and back makes it grow in place; scaling
            // alone would also slide it away from the square's corner.
            p.translate(kStars[k].Centre);
            p.scale(scale, scale);
            p.translate(-kStars[k].Centre);
            p.fillPath(StarPath(kStars[k]), kGold);
            p.restore();
        }
        for (int j = 0; j < 15; ++j) {
            const double grow = Phase(now, 600 + 30 * j, 220, QEasingCurve::OutCubic);
            // Top and height change together so the foot stays at 146: at grow = 0.5 the bar runs
            // from 124 to 146.
            p.fillRect(QRectF(kBars[j].X, 102 + 44 * (1 - grow), kBars[j].Width, 44 * grow), kCyan);
        }
        const double sweep = Phase(now, 1100, 500, QEasingCurve::InOutSine);
        // The fade uses linear time, not the eased sweep, so it takes 60 ms at each end: at 1130
        // ms t is 0.06 and the opacity 0.5.
        const double t = std::clamp((now - 1100) / 500.0, 0.0, 1.0);
        const double scanOpacity = t < 0.12 ? t / 0.12 : t > 0.88 ? (1 - t) / 0.12 : 1.0;
        if (now >= 1100 && now <= 1600) {
            p.setOpacity(scanOpacity);
            p.setBrush(kGold);
            p.drawRoundedRect(QRectF(31 + 114 * sweep, 96, 2.6, 56), 1.3, 1.3);
        }
    }

private:
    const QElapsedTimer& clock_;
};

// The splash draws its own dark banner before any skin is applied: its colours are its own.
const char* const kSplashStyle = R"(
QLabel[class~="title"] { color: white; font-size: 30px; margin-top: 14px; margin-bottom: 2px; }
QLabel[class~="version"] { color: #9FB0CF; font-size: 12px; }
QLabel[class~="company"] { color: #F2B33D; font-size: 12px; margin-top: 4px; }
QLabel[class~="step"] { color: #B9C6DD; font-size: 11.5px; }
QProgressBar { background: rgba(255, 255, 255, 31); border: none; }
QProgressBar::chunk { background: #22C3E6; }
)";

QLabel* FadingLabel(const QString& text, const QString& cls)
{
    QLabel* label = Form::Text(cls, Qt::AutoText);
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    // Starts invisible; the frame timer raises the opacity and relies on finding exactly this
    // effect type on the label.
    auto* effect = new QGraphicsOpacityEffect(label);
    effect->setOpacity(0);
    label->setGraphicsEffect(effect);
    return label;
}

}  // namespace

// The model is kept by reference and must outlive the window.
SplashWindow::SplashWindow(ViewModels::SplashViewModel& model, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      model_(model)
{
    setWindowTitle(QStringLiteral("TAREL Dorivur"));
    setFixedSize(640, 400);
    setFocusPolicy(Qt::StrongFocus);
    ScreenKeys::On(this,
                   [this] {
                       if (canDismiss_) emit DismissRequested();
                   },
                   {});
    setStyleSheet(QString::fromLatin1(kSplashStyle));
    QVBoxLayout* root = Form::Column(this, 0, {48, 44, 48, 30});
    icon_ = new Mark(clock_);
    root->addWidget(icon_, 0, Qt::AlignHCenter);
    title_ = FadingLabel(QStringLiteral("<span style='font-weight:800; letter-spacing:3px'>TAREL</span> "
                                        "<span style='font-weight:300; color:#22C3E6'>Dorivur</span>"),
                         QStringLiteral("title"));
    root->addWidget(title_);
    version_ = FadingLabel(model.Version(), QStringLiteral("version"));
    root->addWidget(version_);
    company_ = FadingLabel(QCoreApplication::organizationName(), QStringLiteral("company"));
    root->addWidget(company_);
    root->addStretch();
    auto* line = new QHBoxLayout;
    step_ = Form::Text(QStringLiteral("step"), Qt::AutoText);
    percent_ = Form::Text(QStringLiteral("step"), Qt::AutoText);
    line->addWidget(step_, 1);
    line->addWidget(percent_);
    root->addLayout(line);
    root->addSpacing(7);
    bar_ = new QProgressBar;
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(3);
    root->addWidget(bar_);

    connect(&model, &ViewModels::SplashViewModel::StepTextChanged, this, &SplashWindow::Refresh);
    connect(&model, &ViewModels::SplashViewModel::ProgressChanged, this, &SplashWindow::Refresh);
    frames_.setInterval(16);
    // The fades end at 1100 ms and the scan line at 1600, so stopping after 1700 leaves time for a
    // last repaint without the line.
    connect(&frames_, &QTimer::timeout, this, [this] {
        const qint64 now = clock_.elapsed();
        auto fade = [now](QLabel* label, int delay) {
            static_cast<QGraphicsOpacityEffect*>(label->graphicsEffect())
                ->setOpacity(Phase(now, delay, 500, QEasingCurve::OutCubic));
        };
        fade(title_, 300);
        fade(version_, 450);
        fade(company_, 600);
        icon_->update();
        if (now > 1700) frames_.stop();
    });
    // The signals report only changes, so the initial values are fetched here.
    Refresh();
}

QString SplashWindow::StepText() const
{
    return step_->text();
}

void SplashWindow::Refresh()
{
    step_->setText(model_.StepText());
    // Text and bar round the same way, so they agree: 66.6 shows as 67% and sets the bar to 67.
    percent_->setText(QString::number(std::lround(model_.Progress())) + QLatin1Char('%'));
    bar_->setValue(static_cast<int>(std::lround(model_.Progress())));
}

void SplashWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A valid clock means the animation has already begun, so showing the window again does not
    // replay it.
    if (!clock_.isValid()) {
        clock_.start();
        frames_.start();
    }
    // Key presses reach the window only while it has the focus.
    setFocus();
}

void SplashWindow::mousePressEvent(QMouseEvent*)
{
    if (canDismiss_) emit DismissRequested();
}

void SplashWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // At 640 by 400 the glow is centred at (320, 120) with radius 416; beyond that the outer
    // colour continues.
    QRadialGradient glow(QPointF(width() * 0.5, height() * 0.3), width() * 0.65);
    glow.setColorAt(0, QColor(0x1A, 0x30, 0x62));
    glow.setColorAt(1, QColor(0x0F, 0x1E, 0x3D));
    painter.fillRect(rect(), glow);
}

}  // namespace TarelBarcode::UI::Views
