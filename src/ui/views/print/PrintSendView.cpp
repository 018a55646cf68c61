#include "ui/views/print/PrintSendView.h"

#include "ui/assets/Icons.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/print/PrintSendViewModel.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSvgRenderer>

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
    Bind::Visible(busy, TAREL_GET(send, IsBusy));
    row->addWidget(busy, 0, Qt::AlignVCenter);

    QLabel* status = Bind::Label(Form::Text(), TAREL_GET(send, Status));
    status->setObjectName(QStringLiteral("Status"));
    status->setWordWrap(true);
    status->setMaximumWidth(700);
    Form::FollowError(status, TAREL_GET(send, StatusIsError));
    row->addWidget(status, 1, Qt::AlignVCenter);
}

}  // namespace TarelBarcode::UI::Views
