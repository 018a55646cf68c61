#include "ui/views/mainview/LiveJobStrip.h"

#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/printers/PrintProgressViewModel.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace TarelBarcode::UI::Views {

LiveJobStrip::LiveJobStrip(ViewModels::PrintingViewModel& printing, QWidget* parent)
    : QFrame(parent),
      printing_(printing)
{
    setObjectName(QStringLiteral("LiveJob"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    Bind::Follow(
        this, printing_, [this] { Follow(); }, &ViewModels::PrintingViewModel::LiveJobChanged);
}

void LiveJobStrip::Follow()
{
    // The old job's bindings go with its widgets, before its progress can go.
    delete content_;
    content_ = nullptr;
    ViewModels::PrintProgressViewModel* job = printing_.LiveJob();
    // Shown only inside its bar: a widget without a parent would open as a window of its own.
    if (!job)
        hide();
    else if (parentWidget())
        show();
    if (!job) return;
    content_ = new QWidget;
    QHBoxLayout* row = Form::Across(content_, 8);
    auto* header = Bind::Label(new QLabel, TAREL_GET(*job, Header));
    header->setObjectName(QStringLiteral("LiveJobHeader"));
    auto* count = Bind::Label(new QLabel, TAREL_GET(*job, BigText));
    count->setObjectName(QStringLiteral("LiveJobCount"));
    Styles::SetStyleClasses(count, QStringLiteral("strong"));
    auto* cancel = new QPushButton;
    cancel->setObjectName(QStringLiteral("LiveJobCancel"));
    cancel->setAutoDefault(false);
    Bind::Text(cancel, QStringLiteral("PrintLiveCancel"));
    Bind::Command(cancel, job->CancelCommand());
    row->addWidget(header);
    row->addWidget(count);
    row->addWidget(cancel);
    layout()->addWidget(content_);
}

}  // namespace TarelBarcode::UI::Views
