#include "ui/views/print/PrintSendView.h"

#include "ui/assets/Icons.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/print/PrintSendViewModel.h"
#include "ui/viewmodels/printers/PrintProgressViewModel.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSvgRenderer>

#include <memory>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;

namespace {

// The drawing of the key in white, for the dark Print button.
QIcon WhiteIcon(IconKey key, int side)
{
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer renderer(Assets::IconSvg(key, Qt::white));
    renderer.setViewBox(Assets::IconExtent(key));
    renderer.render(&painter, QRectF(0, 0, side, side));
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

PrintSendView::PrintSendView(ViewModels::PrintSendViewModel& send, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TopBar"));
    QHBoxLayout* row = Form::Across(this, 16, {0, 0, 0, 14});

    auto* print = new QPushButton;
    print->setObjectName(QStringLiteral("PrintButton"));
    Styles::SetStyleClasses(print, QStringLiteral("big"));
    print->setAutoDefault(false);
    print->setIcon(WhiteIcon(IconKey::IconPrint, 26));
    print->setIconSize(QSize(26, 26));
    print->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    print->setToolTip(send.PrintCommand()->ShortcutText());
    Bind::Key(print, QStringLiteral("CmdPrint"),
              [print](const QString& t) { print->setText(QStringLiteral(" ") + t); });
    Bind::Command(static_cast<QAbstractButton*>(print), send.PrintCommand());
    row->addWidget(print, 0, Qt::AlignLeft | Qt::AlignVCenter);

    auto* busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("BusyBar"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(70, 8);
    // A job's open panel shows its own progress over the page: a bar turning beneath the panel's
    // dimmed layer would repaint the layer and the card with every frame, for the whole job.
    auto panelHook = std::make_shared<QMetaObject::Connection>();
    auto showBusy = [busy, &send] {
        const ViewModels::PrintProgressViewModel* progress = send.Progress();
        Bind::SetShown(busy, send.IsBusy() && !(progress && progress->IsOpen()));
    };
    Bind::Follow(
        busy, send,
        [busy, &send, panelHook, showBusy] {
            QObject::disconnect(*panelHook);
            if (ViewModels::PrintProgressViewModel* progress = send.Progress())
                *panelHook =
                    QObject::connect(progress, &ViewModels::PrintProgressViewModel::IsOpenChanged, busy, showBusy);
            showBusy();
        },
        &ViewModels::PrintSendViewModel::IsBusyChanged, &ViewModels::PrintSendViewModel::JobChanged);
    row->addWidget(busy, 0, Qt::AlignVCenter);

    QLabel* status = Bind::Label(Form::Text(), TAREL_GET(send, Status));
    status->setObjectName(QStringLiteral("Status"));
    status->setWordWrap(true);
    status->setMaximumWidth(700);
    Form::FollowError(status, TAREL_GET(send, StatusIsError));
    row->addWidget(status, 1, Qt::AlignVCenter);
}

}  // namespace TarelBarcode::UI::Views
