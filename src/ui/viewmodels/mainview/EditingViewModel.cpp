#include "ui/viewmodels/mainview/EditingViewModel.h"

#include "core/editing/GroupNesting.h"
#include "core/model/LabelLayout.h"
#include "core/model/TlabSerializer.h"
#include "ui/localization/Texts.h"
#include "ui/services/FilePickers.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/IDialogs.h"
#include "ui/viewmodels/common/Rounding.h"
#include "ui/viewmodels/mainview/DocumentController.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <limits>

namespace TarelBarcode::UI::ViewModels {

using Core::LabelEditing;
using Core::LabelLayout;
using Core::LabelObject;
using Core::NewObjectKind;
using Core::ObjectRefs;
using Localization::Texts;

namespace {

// One object clipboard for the whole process, in memory only.
std::optional<QByteArray>& Clipboard()
{
    static std::optional<QByteArray> clipboard;
    return clipboard;
}

// The composed keys are spelled out: the barcode tool's member name is not the key's.
QString NamePrefixKey(NewObjectKind kind)
{
    switch (kind) {
    case NewObjectKind::Text:
        return QStringLiteral("NamePrefixText");
    case NewObjectKind::Barcode:
        return QStringLiteral("NamePrefixBarcode");
    case NewObjectKind::Image:
        return QStringLiteral("NamePrefixImage");
    case NewObjectKind::Rectangle:
        return QStringLiteral("NamePrefixRectangle");
    case NewObjectKind::Line:
        return QStringLiteral("NamePrefixLine");
    case NewObjectKind::Ellipse:
        return QStringLiteral("NamePrefixEllipse");
    case NewObjectKind::Inverse:
        return QStringLiteral("NamePrefixInverse");
    }
    return QStringLiteral("NamePrefixText");
}

QString NamePrefixKey(Core::ObjectKind kind)
{
    switch (kind) {
    case Core::ObjectKind::Text:
        return NamePrefixKey(NewObjectKind::Text);
    case Core::ObjectKind::Barcode:
        return NamePrefixKey(NewObjectKind::Barcode);
    case Core::ObjectKind::Image:
        return NamePrefixKey(NewObjectKind::Image);
    case Core::ObjectKind::Rectangle:
        return NamePrefixKey(NewObjectKind::Rectangle);
    case Core::ObjectKind::Ellipse:
        return NamePrefixKey(NewObjectKind::Ellipse);
    case Core::ObjectKind::Line:
        return NamePrefixKey(NewObjectKind::Line);
    case Core::ObjectKind::Inverse:
        return NamePrefixKey(NewObjectKind::Inverse);
    case Core::ObjectKind::Group:
        return QStringLiteral("NamePrefixGroup");
    }
    return NamePrefixKey(NewObjectKind::Text);
}

// A copy that needs a new name and carries a name the program made (in either language, or one
// of the importers' fixed names) is named in the current language; a name the user chose keeps its base.
QString CopyNameBase(const LabelObject& object, const QString& base)
{
    static const QStringList importerNames = {QStringLiteral("Texto"),    QString::fromUtf8("Código"),
                                              QStringLiteral("Codigo"),   QString::fromUtf8("Rectángulo"),
                                              QString::fromUtf8("Línea"), QStringLiteral("Elipse"),
                                              QStringLiteral("Imagen"),   QStringLiteral("Inverso")};
    const QString key = NamePrefixKey(object.Kind());
    const QString current = Texts::Current()[key];
    if (base.isEmpty()) return current;
    bool made = importerNames.contains(base, Qt::CaseInsensitive);
    for (const auto language : {Localization::AppLanguage::Spanish, Localization::AppLanguage::English})
        made = made || Texts::Get(key, language).compare(base, Qt::CaseInsensitive) == 0;
    return made ? current : base;
}

int32_t Saturated(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The nearest multiple of 250 µm, a half going to the even multiple.
int32_t OnPlacingGrid(double micrometres)
{
    return Saturated(int64_t{250} * NearestInt32(micrometres / 250.0));
}

bool NameTaken(const Core::LabelDocument& document, const QString& name)
{
    for (const LabelObject* object : LabelEditing::Flatten(document.Objects))
        if (object->Name.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

Core::ImageObject* FindImage(Core::LabelDocument& document, const QString& id)
{
    for (LabelObject* object : LabelEditing::Flatten(document.Objects))
        if (auto* image = Core::ObjectAs<Core::ImageObject>(object); image && image->Id == id) return image;
    return nullptr;
}

}  // namespace

EditingViewModel::EditingViewModel(DocumentController& label, DialogsSource dialogs, QObject* parent)
    : ObservableObject(parent),
      label_(label),
      dialogs_(std::move(dialogs))
{
    connect(&label_, &DocumentController::StateChanged, this, &EditingViewModel::NotifyCommands);
}

void EditingViewModel::NotifyCommands()
{
    // Only commands that exist can have views bound to them.
    for (Command* command : {copyCommand_, cutCommand_, pasteCommand_, duplicateCommand_, deleteCommand_, alignCommand_,
                             distributeHorizontallyCommand_, distributeVerticallyCommand_, bringToFrontCommand_,
                             sendToBackCommand_, groupCommand_, ungroupCommand_, toggleLockCommand_})
        if (command) command->NotifyCanExecuteChanged();
}

bool EditingViewModel::CanPaste()
{
    return Clipboard().has_value();
}

// ---- Placing tools

void EditingViewModel::SetActiveTool(std::optional<NewObjectKind> tool)
{
    if (tool == activeTool_) return;
    activeTool_ = tool;
    if (!tool) pendingVariable_.reset();
    Notify(&EditingViewModel::ActiveToolChanged);
    Notify(&EditingViewModel::IsPlacingChanged);
}

void EditingViewModel::SelectTool(NewObjectKind kind)
{
    SetActiveTool(activeTool_ == kind ? std::nullopt : std::optional(kind));
    label_.SetSelectionText(activeTool_ ? Texts::Current()["ToolPlaceHint"] : QString());
}

bool EditingViewModel::CancelTool()
{
    if (!activeTool_) return false;
    SetActiveTool(std::nullopt);
    label_.SetSelectionText(QString());
    return true;
}

QCoro::Task<> EditingViewModel::PlaceObjectAsync(QPointF at)
{
    if (!activeTool_) co_return;
    const NewObjectKind kind = *activeTool_;
    std::optional<PickedImage> picked;
    if (kind == NewObjectKind::Image) {
        // Placing mode ends with the click, before the picker opens.
        SetActiveTool(std::nullopt);
        label_.SetSelectionText(QString());
        picked = co_await PickImageAsync();
        if (!picked) co_return;
    }
    PlaceObject(kind, at, std::move(picked));
}

void EditingViewModel::PlaceObject(NewObjectKind kind, QPointF at, std::optional<PickedImage> picked)
{
    const QString name = LabelEditing::UniqueName(label_.Document(), Texts::Current()[NamePrefixKey(kind)]);
    std::unique_ptr<LabelObject> object = Core::ObjectFactory::Create(
        kind, OnPlacingGrid(at.x()), OnPlacingGrid(at.y()), name, Texts::Current()["DefaultTextValue"]);
    if (auto* image = Core::ObjectAs<Core::ImageObject>(object.get()); image && picked) {
        image->ResourceId = picked->Resource.Id;
        image->Width = picked->Width;
        image->Height = picked->Height;
        label_.Document().Resources.push_back(std::move(picked->Resource));
    }
    LinkPending(*object);
    LabelObject* placed = object.get();
    label_.Document().Objects.emplace_back(std::move(object));
    SetActiveTool(std::nullopt);
    label_.Commit(std::nullopt, true);
    label_.RequestSelection({placed});
}

void EditingViewModel::LinkPending(LabelObject& placed)
{
    const std::optional<QString> variable = std::move(pendingVariable_);
    pendingVariable_.reset();
    auto* text = Core::ObjectAs<Core::TextObject>(&placed);
    if (!variable || !text) return;
    text->Source = Core::ValueSource::Variable(*variable);
    text->Name = NameTaken(label_.Document(), *variable)
        ? LabelEditing::UniqueName(label_.Document(), *variable + QLatin1Char('_'))
        : *variable;
}

// ---- Clipboard

void EditingViewModel::Copy()
{
    Clipboard() = LabelEditing::Copy(label_.TopLevelSelection(), label_.Document().Resources);
    pasteCount_ = 0;
    if (pasteCommand_) pasteCommand_->NotifyCanExecuteChanged();
}

void EditingViewModel::Cut()
{
    Copy();
    Delete();
}

void EditingViewModel::Paste()
{
    if (!Clipboard()) return;
    ++pasteCount_;
    AddCopies(LabelEditing::Restore(*Clipboard(), &label_.Document().Resources),
              Saturated(int64_t{pasteCount_} * 2000));
}

void EditingViewModel::Duplicate()
{
    const QByteArray copied = LabelEditing::Copy(label_.TopLevelSelection(), label_.Document().Resources);
    AddCopies(LabelEditing::Restore(copied, &label_.Document().Resources), 2000);
}

void EditingViewModel::AddCopies(Core::ObjectList copies, int32_t offset)
{
    ObjectRefs added;
    for (auto& copy : copies) {
        copy->Locked = false;
        LabelLayout::MoveBy(*copy, offset, offset);
        added.push_back(copy.get());
        label_.Document().Objects.push_back(std::move(copy));
    }
    LabelEditing::EnsureUniqueNames(label_.Document(), added, CopyNameBase);
    label_.Commit(std::nullopt, true);
    label_.RequestSelection(added);
}

void EditingViewModel::Delete()
{
    ObjectRefs doomed = label_.TopLevelSelection();
    std::erase_if(doomed, [](const LabelObject* o) { return o->Locked; });
    if (doomed.empty()) return;
    std::erase_if(label_.Document().Objects,
                  [&](const auto& o) { return std::find(doomed.begin(), doomed.end(), o.get()) != doomed.end(); });
    label_.Commit(std::nullopt, true);
    label_.RequestSelection({});
}

// ---- Arranging

void EditingViewModel::Align(Core::AlignMode mode)
{
    if (LabelEditing::Align(label_.Selection(), mode)) label_.Commit(std::nullopt, true);
}

void EditingViewModel::DistributeHorizontally()
{
    if (LabelEditing::Distribute(label_.Selection(), true)) label_.Commit(std::nullopt, true);
}

void EditingViewModel::DistributeVertically()
{
    if (LabelEditing::Distribute(label_.Selection(), false)) label_.Commit(std::nullopt, true);
}

void EditingViewModel::BringToFront()
{
    if (LabelEditing::Reorder(label_.Document().Objects, label_.Selection(), true)) label_.Commit(std::nullopt, true);
}

void EditingViewModel::SendToBack()
{
    if (LabelEditing::Reorder(label_.Document().Objects, label_.Selection(), false)) label_.Commit(std::nullopt, true);
}

void EditingViewModel::Group()
{
    const QString name = LabelEditing::UniqueName(label_.Document(), Texts::Current()["NamePrefixGroup"]);
    Core::GroupObject* group = LabelEditing::Group(label_.Document().Objects, label_.Selection(), name);
    if (!group) return;
    label_.Commit(std::nullopt, true);
    label_.RequestSelection({group});
}

void EditingViewModel::Ungroup()
{
    std::vector<const Core::GroupObject*> groups;
    for (const LabelObject* object : label_.Selection())
        if (const auto* group = Core::ObjectAs<Core::GroupObject>(object)) groups.push_back(group);
    ObjectRefs freed;
    for (const Core::GroupObject* group : groups) {
        const ObjectRefs children = LabelEditing::Ungroup(label_.Document().Objects, group);
        freed.insert(freed.end(), children.begin(), children.end());
    }
    if (freed.empty()) return;
    label_.Commit(std::nullopt, true);
    label_.RequestSelection(freed);
}

void EditingViewModel::ToggleLock()
{
    const bool lock = !std::all_of(label_.Selection().begin(), label_.Selection().end(),
                                   [](const LabelObject* o) { return o->Locked; });
    for (LabelObject* object : label_.Selection()) object->Locked = lock;
    label_.Commit(std::nullopt, true);
}

void EditingViewModel::SetTextValue(Core::TextObject& text, const QString& value)
{
    if (text.Source.FixedValue == value) return;
    text.Source.FixedValue = value;
    label_.Commit(std::nullopt, true);
}

// ---- Pictures

QString EditingViewModel::MediaType(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("png")) return QStringLiteral("image/png");
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return QStringLiteral("image/jpeg");
    if (suffix == QLatin1String("bmp")) return QStringLiteral("image/bmp");
    if (suffix == QLatin1String("gif")) return QStringLiteral("image/gif");
    if (suffix == QLatin1String("webp")) return QStringLiteral("image/webp");
    return QStringLiteral("application/octet-stream");
}

std::optional<EditingViewModel::PickedImage> EditingViewModel::ReadPicture(Services::IStorageFile& file) const
{
    const QByteArray bytes = file.ReadAll();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    if (image.isNull()) return std::nullopt;

    // One pixel of the picture is one printer dot; longer than 40 mm it shrinks to 40 mm.
    const int32_t dpi = label_.Document().Printer.Dpi;
    const double w = Core::UnitConverter::FromDots(image.width(), dpi);
    const double h = Core::UnitConverter::FromDots(image.height(), dpi);
    const double scale = std::min(1.0, 40000.0 / std::max(w, h));
    PickedImage picked;
    picked.Width = std::max(250, NearestInt32(w * scale));
    picked.Height = std::max(250, NearestInt32(h * scale));
    picked.Resource.FileName = QFileInfo(file.Name()).fileName();
    picked.Resource.MediaType = MediaType(file.Name());
    picked.Resource.Data = bytes;
    return picked;
}

QCoro::Task<std::optional<EditingViewModel::PickedImage>> EditingViewModel::PickImageAsync()
{
    std::optional<PickedImage> picked;
    const Services::StorageFile file = co_await Services::FilePickers::OpenImageAsync(dialogs_().Storage());
    if (!file) co_return picked;
    try {
        picked = ReadPicture(*file);
    } catch (const Services::StorageError&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {}
    if (!picked) {
        const QString title = Texts::Current()["ToolImage"];
        const QString text = Texts::Current().Format("ImageOpenFailed", file->Name());
        // The host may have gone while the picker was open: the source answers for the one there now.
        co_await dialogs_().ShowMessageAsync(title, text);
    }
    co_return picked;
}

QCoro::Task<> EditingViewModel::ChangeImageAsync(Core::ImageObject* image)
{
    if (!image) co_return;
    // The label may change while the picker is open: the object is looked up again afterwards.
    const QString id = image->Id;
    const std::optional<PickedImage> picked = co_await PickImageAsync();
    if (!picked) co_return;
    Core::ImageObject* target = FindImage(label_.Document(), id);
    if (!target) co_return;
    target->ResourceId = picked->Resource.Id;
    target->FilePath.reset();
    target->Height = std::max(250, NearestInt32(static_cast<double>(target->Width) * picked->Height / picked->Width));
    label_.Document().Resources.push_back(picked->Resource);
    label_.Commit(std::nullopt, true);
    label_.RequestSelection({target});
}

// ---- Commands

Command* EditingViewModel::SelectToolCommand()
{
    return LazyCommand(selectToolCommand_, this,
                       Taking<NewObjectKind>([this](NewObjectKind kind) { SelectTool(kind); }));
}

Command* EditingViewModel::CopyCommand()
{
    return LazyCommand(
        copyCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+C"))}}, [this] { Copy(); },
        [this](const QVariant&) { return label_.HasSelection(); });
}

Command* EditingViewModel::CutCommand()
{
    return LazyCommand(
        cutCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+X"))}}, [this] { Cut(); },
        [this](const QVariant&) { return label_.HasSelection(); });
}

Command* EditingViewModel::PasteCommand()
{
    return LazyCommand(
        pasteCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+V"))}}, [this] { Paste(); },
        [](const QVariant&) { return CanPaste(); });
}

Command* EditingViewModel::DuplicateCommand()
{
    return LazyCommand(
        duplicateCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+D"))}}, [this] { Duplicate(); },
        [this](const QVariant&) { return label_.HasSelection(); });
}

Command* EditingViewModel::DeleteCommand()
{
    return LazyCommand(
        deleteCommand_, this,
        Keys{{QKeySequence(QStringLiteral("Delete")), QKeySequence(QStringLiteral("Shift+Delete")),
              QKeySequence(QStringLiteral("Ctrl+Delete"))}},
        [this] { Delete(); }, [this](const QVariant&) { return label_.HasSelection(); });
}

Command* EditingViewModel::AlignCommand()
{
    return LazyCommand(alignCommand_, this, Taking<Core::AlignMode>([this](Core::AlignMode mode) { Align(mode); }),
                       [this](const QVariant&) { return label_.HasTwoOrMore(); });
}

Command* EditingViewModel::DistributeHorizontallyCommand()
{
    return LazyCommand(
        distributeHorizontallyCommand_, this, [this] { DistributeHorizontally(); },
        [this](const QVariant&) { return label_.HasThreeOrMore(); });
}

Command* EditingViewModel::DistributeVerticallyCommand()
{
    return LazyCommand(
        distributeVerticallyCommand_, this, [this] { DistributeVertically(); },
        [this](const QVariant&) { return label_.HasThreeOrMore(); });
}

Command* EditingViewModel::BringToFrontCommand()
{
    return LazyCommand(
        bringToFrontCommand_, this, [this] { BringToFront(); },
        [this](const QVariant&) { return label_.HasSelection(); });
}

Command* EditingViewModel::SendToBackCommand()
{
    return LazyCommand(
        sendToBackCommand_, this, [this] { SendToBack(); }, [this](const QVariant&) { return label_.HasSelection(); });
}

Command* EditingViewModel::GroupCommand()
{
    return LazyCommand(
        groupCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+G"))}}, [this] { Group(); },
        [this](const QVariant&) { return label_.HasTwoOrMore() && Core::GroupNesting::CanGroup(label_.Selection()); });
}

Command* EditingViewModel::UngroupCommand()
{
    return LazyCommand(
        ungroupCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+Shift+G"))}}, [this] { Ungroup(); },
        [this](const QVariant&) { return label_.HasGroupSelected(); });
}

Command* EditingViewModel::ToggleLockCommand()
{
    return LazyCommand(
        toggleLockCommand_, this, [this] { ToggleLock(); }, [this](const QVariant&) { return label_.HasSelection(); });
}

}  // namespace TarelBarcode::UI::ViewModels
