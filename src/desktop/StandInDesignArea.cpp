#include "StandInDesignArea.h"

#include "ui/viewmodels/MainViewModel.h"

#include <QAction>
#include <QListWidget>
#include <QVBoxLayout>

namespace TarelBarcode::Desktop {

StandInDesignArea::StandInDesignArea(UI::ViewModels::MainViewModel& model) : model_(model)
{
    setObjectName(QStringLiteral("StandInDesignArea"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("LabelObjects"));
    column->addWidget(list_);
    connect(&model, &UI::ViewModels::MainViewModel::SurfaceRefreshRequested, this, &StandInDesignArea::Fill);
    connect(&model, &UI::ViewModels::MainViewModel::PropertyChanged, this, [this](const QString& name) {
        if (name == QStringLiteral("Document") || name == QStringLiteral("WindowTitle")) Fill();
    });
    auto* remove = new QAction(this);
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(remove, &QAction::triggered, this, [this] {
        const int row = list_->currentRow();
        auto& objects = model_.Document().Objects;
        if (row < 0 || row >= static_cast<int>(objects.size())) return;
        model_.OnSelectionChanged({objects[static_cast<size_t>(row)].get()});
        model_.Delete();
    });
    addAction(remove);
    Fill();
}

void StandInDesignArea::Fill()
{
    list_->clear();
    for (const auto& object : model_.Document().Objects)
        list_->addItem(object->Name.isEmpty() ? Core::EnumName(object->Kind()) : object->Name);
    if (list_->count() > 0) list_->setCurrentRow(0);
    list_->setFocus();
}

}  // namespace TarelBarcode::Desktop
