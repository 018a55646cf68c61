#include "ui/views/mainview/LiveJobStrip.h"

#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/print/SentJob.h"
#include "ui/viewmodels/printers/PrintProgressViewModel.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace TarelBarcode::UI::Views {

LiveJobStrip::LiveJobStrip(ViewModels::PrintingViewModel& printing, Shape shape, QWidget* parent)
    : QFrame(parent),
      printing_(printing),
      shape_(shape)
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
    ViewModels::SentJob* sent = printing_.LiveJob();
    ViewModels::PrintProgressViewModel* job = sent ? &sent->Progress() : nullptr;
    // Shown only inside its bar: a widget without a parent would open as a window of its own.
    if (!job)
        hide();
    else if (parentWidget())
        show();
    if (!job) return;
    content_ = new QWidget;
    auto* header = Bind::Label(new QLabel, TAREL_GET(*job, Header));
    header->setObjectName(QStringLiteral("LiveJobHeader"));
    auto* count = Bind::Label(new QLabel, TAREL_GET(*job, BigText));
    count->setObjectName(QStringLiteral("LiveJobCount"));
    Styles::SetStyleClasses(count, QStringLiteral("strong"));
    // The count's caveat, as the panel and the history give it.
    auto* note = Bind::Label(new QLabel, TAREL_GET(*job, CountNote));
    note->setObjectName(QStringLiteral("LiveJobNote"));
    note->setWordWrap(true);
    Bind::Follow(
        note, *job, [note, job] { note->setVisible(!job->CountNote().isEmpty()); },
        &ViewModels::PrintProgressViewModel::CountNoteChanged);
    auto* cancel = new QPushButton;
    cancel->setObjectName(QStringLiteral("LiveJobCancel"));
    cancel->setAutoDefault(false);
    Bind::Text(cancel, QStringLiteral("PrintLiveCancel"));
    Bind::Command(cancel, job->CancelCommand());
    // Once the job has ended its figure stays until it is closed here.
    auto* close = new QPushButton;
    close->setObjectName(QStringLiteral("LiveJobClose"));
    close->setAutoDefault(false);
    Bind::Text(close, QStringLiteral("PrintLiveClose"));
    Bind::Command(close, job->CloseCommand());
    if (shape_ == Shape::Column) {
        QVBoxLayout* column = Form::Column(content_, 4);
        header->setWordWrap(true);
        count->setWordWrap(true);
        column->addWidget(header);
        column->addWidget(count);
        column->addWidget(note);
        QHBoxLayout* buttons = Form::Across(nullptr, 8);
        buttons->addWidget(cancel);
        buttons->addWidget(close);
        buttons->addStretch();
        column->addSpacing(4);
        column->addLayout(buttons);
    } else {
        QHBoxLayout* row = Form::Across(content_, 10);
        // The caveat takes the room the row has and wraps only past it; the rest stay whole.
        for (QWidget* whole : {static_cast<QWidget*>(header), static_cast<QWidget*>(count)})
            whole->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        note->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        row->addWidget(header);
        row->addWidget(count);
        row->addWidget(note, 1);
        // Without a caveat (a job still going) the buttons keep their size at the end.
        row->addStretch();
        row->addWidget(cancel);
        row->addWidget(close);
    }
    layout()->addWidget(content_);
}

}  // namespace TarelBarcode::UI::Views
