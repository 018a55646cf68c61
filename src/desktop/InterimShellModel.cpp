/*
 * Keeps one label document with its path and unsaved-changes flag, and shows its objects in a
 * list. Opening a file replaces all three together; removing an object changes the document and
 * sets the flag, and a successful save clears it. DocumentChanged makes the list refill, while
 * WindowTitleChanged follows the name, the flag and the language. ConfirmDiscardAsync answers
 * whether the current document may be dropped. Language and skin choices are stored as soon as
 * they take effect.
 */
#include "InterimShellModel.h"

#include "app/localization/Texts.h"
#include "app/services/AppSettingsStore.h"
#include "core/model/TlabSerializer.h"
#include "ui/styles/Skins.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QSaveFile>
#include <QVBoxLayout>

namespace TarelBarcode::Desktop {

using Localization = UI::Localization::Texts;
using UI::Views::SaveChoice;

InterimShellModel::InterimShellModel(UI::Services::AppSettings& settings) : settings_(settings)
{
    // The title may contain the translated word for "Untitled", so it changes with the language.
    connect(&Localization::Current(), &Localization::PropertyChanged, this, &InterimShellModel::WindowTitleChanged);
}

QString InterimShellModel::WindowTitle() const
{
    const QString name = document_.Name.value_or(Localization::Current()[QStringLiteral("Untitled")]);
    return QStringLiteral("TAREL Dorivur — ") + name + QStringLiteral(".tlab")
        + (dirty_ ? QStringLiteral(" *") : QString());
}

void InterimShellModel::SetDirty(bool dirty)
{
    if (dirty_ == dirty) return;
    dirty_ = dirty;
    emit WindowTitleChanged();
}

QCoro::Task<> InterimShellModel::OpenFileAsync(QString path)
{
    QFile file(path);
    // Carries the error out of the catch block, because co_await isn't allowed inside a handler.
    QString problem;
    if (file.open(QIODevice::ReadOnly)) {
        try {
            // Reads into a local first: if this throws, the open document, its path and its flag
            // stay as they were.
            Core::LabelDocument opened = Core::TlabSerializer::Deserialize(file.readAll());
            if (!opened.Name) opened.Name = QFileInfo(path).completeBaseName();
            document_ = std::move(opened);
            path_ = path;
            // Set directly, not through SetDirty, which would stay silent if the flag was already
            // false although the name has changed.
            dirty_ = false;
            emit DocumentChanged();
            emit WindowTitleChanged();
            co_return;
        } catch (const std::exception& error) {
            problem = QString::fromUtf8(error.what());
        }
    } else {
        problem = file.errorString();
    }
    if (dialogs_) {
        const auto& texts = Localization::Current();
        co_await dialogs_->ShowMessageAsync(texts[QStringLiteral("CmdOpen")],
                                            texts.Format(QStringLiteral("FileOpenFailed"), path, problem));
    }
}

void InterimShellModel::RemoveObject(int index)
{
    // The list passes -1 when no row is selected.
    if (index < 0 || index >= static_cast<int>(document_.Objects.size())) return;
    document_.Objects.erase(document_.Objects.begin() + index);
    emit DocumentChanged();
    SetDirty(true);
}

bool InterimShellModel::Save()
{
    if (!path_) return false;
    // QSaveFile writes to a temporary file and replaces the target only in commit, which also
    // fails after a write error. The old file then survives and the document stays dirty.
    QSaveFile file(*path_);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(Core::TlabSerializer::Serialize(document_));
    if (!file.commit()) return false;
    SetDirty(false);
    return true;
}

QCoro::Task<bool> InterimShellModel::ConfirmDiscardAsync()
{
    if (!dirty_) co_return true;
    // With nobody to ask, unsaved changes are kept.
    if (!dialogs_) co_return false;
    const SaveChoice choice = co_await dialogs_->AskSaveChangesAsync(
        document_.Name.value_or(Localization::Current()[QStringLiteral("Untitled")]));
    switch (choice) {
    case SaveChoice::Save:
        // A failed save answers false, so the caller doesn't drop unsaved work.
        co_return Save();
    case SaveChoice::Discard:
        co_return true;
    case SaveChoice::Cancel:
        break;
    }
    co_return false;
}

void InterimShellModel::UseLanguage(const QString& code)
{
    // Any code other than "en" selects Spanish.
    const auto language =
        code == QStringLiteral("en") ? UI::Localization::AppLanguage::English : UI::Localization::AppLanguage::Spanish;
    if (!Localization::Current().Use(language)) return;
    settings_.Language = language;
    UI::Services::AppSettingsStore::Save(settings_);
}

void InterimShellModel::SetSelectedSkin(UI::Services::AppSkin skin)
{
    if (skin == settings_.Skin) return;
    UI::Styles::Skins::Apply(skin);
    settings_.Skin = skin;
    UI::Services::AppSettingsStore::Save(settings_);
}

InterimDesignArea::InterimDesignArea(InterimShellModel& model) : model_(model)
{
    setObjectName(QStringLiteral("InterimDesignArea"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("LabelObjects"));
    column->addWidget(list_);
    list_->installEventFilter(this);
    connect(&model, &InterimShellModel::DocumentChanged, this, &InterimDesignArea::Fill);
    // The document may have been loaded before the connection was made, so the list is filled once
    // here.
    Fill();
    // Delete removes the selected object: the one change this stand-in offers.
    auto* remove = new QAction(this);
    remove->setShortcut(QKeySequence::Delete);
    // The focus is on the list, a child, so the shortcut must reach beyond this widget itself.
    remove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(remove, &QAction::triggered, this, [this] { model_.RemoveObject(list_->currentRow()); });
    addAction(remove);
}

// Rows must match the order of Objects one to one, because the row number is the index given to
// RemoveObject. Each refill selects the first row again, also after a removal.
void InterimDesignArea::Fill()
{
    list_->clear();
    for (const auto& object : model_.Document().Objects)
        list_->addItem(object->Name.isEmpty() ? Core::EnumName(object->Kind()) : object->Name);
    if (list_->count() > 0) list_->setCurrentRow(0);
    list_->setFocus();
}

}  // namespace TarelBarcode::Desktop
