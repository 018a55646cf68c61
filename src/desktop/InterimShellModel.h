#pragma once

#include "app/services/AppSettings.h"
#include "core/model/LabelDocument.h"
#include "ui/views/ShellModel.h"

#include <QWidget>

#include <optional>

class QListWidget;

namespace TarelBarcode::Desktop {

// Stands in for the main view model until it joins the program: it opens one label file, shows
// its objects, takes one kind of change (removing an object) and saves back to the same file.
class InterimShellModel : public UI::Views::ShellModel {
    Q_OBJECT
public:
    explicit InterimShellModel(UI::Services::AppSettings& settings);

    QString WindowTitle() const override;
    bool IsDirty() const override { return dirty_; }
    void SetDialogs(UI::Views::ShellDialogs* dialogs) override { dialogs_ = dialogs; }
    QCoro::Task<bool> ConfirmDiscardAsync() override;
    QCoro::Task<> OpenFileAsync(QString path) override;
    QCoro::Task<> OfferUpdateAsync() override { co_return; }
    void UseLanguage(const QString& code) override;
    UI::Services::AppSkin SelectedSkin() const override { return settings_.Skin; }
    void SetSelectedSkin(UI::Services::AppSkin skin) override;

    const Core::LabelDocument& Document() const { return document_; }
    void RemoveObject(int index);

signals:
    void DocumentChanged();

private:
    void SetDirty(bool dirty);
    bool Save();

    UI::Services::AppSettings& settings_;
    UI::Views::ShellDialogs* dialogs_ = nullptr;
    Core::LabelDocument document_;
    std::optional<QString> path_;
    bool dirty_ = false;
};

// The design area's stand-in: the label's objects in a list; Delete removes the selected one.
class InterimDesignArea : public QWidget {
    Q_OBJECT
public:
    explicit InterimDesignArea(InterimShellModel& model);

private:
    void Fill();

    InterimShellModel& model_;
    QListWidget* list_;
};

}  // namespace TarelBarcode::Desktop
