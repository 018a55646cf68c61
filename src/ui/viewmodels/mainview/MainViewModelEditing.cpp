/*
 * Carries out the editing commands of the main view: placing objects, clipboard work, arranging,
 * locking and pictures. Most commands change the document or selection held by label_, then call
 * Commit, and where the set of objects changes they request a new selection afterwards. Placing
 * runs over two steps, as a tool is chosen first and a later click supplies the position;
 * pendingVariable_ carries a variable from one to the other. Copies from Paste and Duplicate meet
 * in AddCopies, and new pictures come through PickImageAsync.
 */
#include "ui/viewmodels/mainview/MainViewModel.h"

#include "app/localization/Texts.h"
#include "app/services/FilePickers.h"
#include "core/model/LabelLayout.h"
#include "core/model/TlabSerializer.h"
#include "ui/viewmodels/common/IDialogs.h"
#include "ui/viewmodels/common/Rounding.h"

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
    // Empty until the first copy, which is what CanPaste tests. Being a function static, it is
    // shared by all view models in the process.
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

// Maps the kind of an existing object to the same key its tool uses, so a copy and a newly placed
// object share a prefix. Groups have no tool and get their own key.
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
    // An object without a name gets the prefix of its kind instead of an empty base.
    if (base.isEmpty()) return current;
    // The importers' names are matched whatever the object's kind, while the program's own names
    // are matched only against the prefix for this kind.
    bool made = importerNames.contains(base, Qt::CaseInsensitive);
    for (const auto language : {Localization::AppLanguage::Spanish, Localization::AppLanguage::English})
        made = made || Texts::Get(key, language).compare(base, Qt::CaseInsensitive) == 0;
    return made ? current : base;
}

// Clamps instead of wrapping, so a huge coordinate or offset stops at the int32 limit and does not
// change sign.
int32_t Saturated(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The nearest multiple of 250 µm, a half going to the even multiple.
int32_t OnPlacingGrid(double micrometres)
{
    // 1130 µm gives 4.52, rounds to 5 and lands on 1250; 625 µm gives 2.5 and lands on 500. The
    // product is taken in 64 bits because 250 times a large int32 would overflow before the clamp.
    return Saturated(int64_t{250} * NearestInt32(micrometres / 250.0));
}

bool NameTaken(const Core::LabelDocument& document, const QString& name)
{
    for (const LabelObject* object : LabelEditing::Flatten(document.Objects))
        if (object->Name.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Looks the picture up by id and returns null when it is gone, which lets a caller find its object
// again after a wait in which a pointer could have become invalid.
Core::ImageObject* FindImage(Core::LabelDocument& document, const QString& id)
{
    for (LabelObject* object : LabelEditing::Flatten(document.Objects))
        if (auto* image = Core::ObjectAs<Core::ImageObject>(object); image && image->Id == id) return image;
    return nullptr;
}

}  // namespace

bool MainViewModel::CanPaste()
{
    return Clipboard().has_value();
}

// ---- Placing tools

void MainViewModel::SetActiveTool(std::optional<NewObjectKind> tool)
{
    if (tool == activeTool_) return;
    activeTool_ = tool;
    // Leaving placing mode drops the variable waiting to be linked, so it cannot attach itself to
    // a text placed later.
    if (!tool) pendingVariable_.reset();
    Notify(&MainViewModel::ActiveToolChanged);
    Notify(&MainViewModel::IsPlacingChanged);
}

void MainViewModel::SelectTool(const QString& kindName)
{
    const auto kind = Core::ParseEnumName<NewObjectKind>(kindName);
    if (!kind) return;
    // Choosing the active tool again switches it off. An unknown name has already returned above
    // and leaves the current tool as it is.
    SetActiveTool(activeTool_ == kind ? std::nullopt : kind);
    label_->SetSelectionText(activeTool_ ? Texts::Current()["ToolPlaceHint"] : QString());
}

// Returns false when no tool was active, so the caller can tell whether there was anything to
// cancel.
bool MainViewModel::CancelTool()
{
    if (!activeTool_) return false;
    SetActiveTool(std::nullopt);
    label_->SetSelectionText(QString());
    return true;
}

// Only pictures need a wait, for the file picker. The kind is copied first because activeTool_ is
// cleared before the picker opens; cancelling the picker then places nothing.
QCoro::Task<> MainViewModel::PlaceObjectAsync(QPointF at)
{
    if (!activeTool_) co_return;
    const NewObjectKind kind = *activeTool_;
    std::optional<PickedImage> picked;
    if (kind == NewObjectKind::Image) {
        // Placing mode ends with the click, before the picker opens.
        SetActiveTool(std::nullopt);
        label_->SetSelectionText(QString());
        picked = co_await PickImageAsync();
        if (!picked) co_return;
    }
    PlaceObject(kind, at, std::move(picked));
}

// Creates the object on the 250 µm grid, adds it to the document, ends placing mode, commits and
// selects the new object.
void MainViewModel::PlaceObject(NewObjectKind kind, QPointF at, std::optional<PickedImage> picked)
{
    const QString name = LabelEditing::UniqueName(label_->Document(), Texts::Current()[NamePrefixKey(kind)]);
    std::unique_ptr<LabelObject> object = Core::ObjectFactory::Create(
        kind, OnPlacingGrid(at.x()), OnPlacingGrid(at.y()), name, Texts::Current()["DefaultTextValue"]);
    if (auto* image = Core::ObjectAs<Core::ImageObject>(object.get()); image && picked) {
        // The id has to be read before the resource is moved into the document below.
        image->ResourceId = picked->Resource.Id;
        image->Width = picked->Width;
        image->Height = picked->Height;
        label_->Document().Resources.push_back(std::move(picked->Resource));
    }
    // Must come before SetActiveTool(std::nullopt), which clears pendingVariable_. It also runs
    // before the object joins the document, so the object's own name does not count as taken.
    LinkPending(*object);
    // The raw pointer is taken before ownership moves to the document, since object is null
    // afterwards and the selection still needs it.
    LabelObject* placed = object.get();
    label_->Document().Objects.emplace_back(std::move(object));
    SetActiveTool(std::nullopt);
    label_->Commit(std::nullopt, true);
    label_->RequestSelection({placed});
}

// Binds a newly placed text to the waiting variable and names it after that variable. With the
// variable "Price" the text becomes "Price"; if an object already has that name, UniqueName starts
// from "Price_".
void MainViewModel::LinkPending(LabelObject& placed)
{
    const std::optional<QString> variable = std::move(pendingVariable_);
    // Moving from an optional leaves it engaged, so it needs an explicit reset. This happens for
    // other kinds of object too: the variable is used up by the first placement.
    pendingVariable_.reset();
    auto* text = Core::ObjectAs<Core::TextObject>(&placed);
    if (!variable || !text) return;
    text->Source = Core::ValueSource::Variable(*variable);
    text->Name = NameTaken(label_->Document(), *variable)
        ? LabelEditing::UniqueName(label_->Document(), *variable + QLatin1Char('_'))
        : *variable;
}

// ---- Clipboard

void MainViewModel::Copy()
{
    Clipboard() = LabelEditing::Copy(label_->TopLevelSelection(), label_->Document().Resources);
    // Starts the paste offsets afresh, so the first paste after a copy is again moved by 2000.
    pasteCount_ = 0;
    if (pasteCommand_) pasteCommand_->NotifyCanExecuteChanged();
}

// Delete skips locked objects, so a locked one is copied to the clipboard but also stays on the
// label.
void MainViewModel::Cut()
{
    Copy();
    Delete();
}

void MainViewModel::Paste()
{
    if (!Clipboard()) return;
    // Raised before use, so repeated pastes land at 2000, 4000, 6000 and so on instead of covering
    // each other.
    ++pasteCount_;
    AddCopies(LabelEditing::Restore(*Clipboard(), &label_->Document().Resources),
              Saturated(int64_t{pasteCount_} * 2000));
}

// Takes the same copy and restore route as the clipboard but leaves Clipboard() and pasteCount_
// untouched, so the offset is 2000 each time.
void MainViewModel::Duplicate()
{
    const QByteArray copied = LabelEditing::Copy(label_->TopLevelSelection(), label_->Document().Resources);
    AddCopies(LabelEditing::Restore(copied, &label_->Document().Resources), 2000);
}

void MainViewModel::AddCopies(Core::ObjectList copies, int32_t offset)
{
    ObjectRefs added;
    for (auto& copy : copies) {
        // Copies of locked objects start unlocked; otherwise Delete, for one, would pass over
        // them.
        copy->Locked = false;
        LabelLayout::MoveBy(*copy, offset, offset);
        // The pointer is noted before the copy is moved into the document, as copy is empty after
        // the move.
        added.push_back(copy.get());
        label_->Document().Objects.push_back(std::move(copy));
    }
    // Runs once all copies are in the document, so names can be checked against the existing
    // objects and among the copies alike.
    LabelEditing::EnsureUniqueNames(label_->Document(), added, CopyNameBase);
    label_->Commit(std::nullopt, true);
    label_->RequestSelection(added);
}

// Deletes the selected top-level objects that are not locked. If only locked ones are selected,
// nothing is committed and the selection stays.
void MainViewModel::Delete()
{
    ObjectRefs doomed = label_->TopLevelSelection();
    std::erase_if(doomed, [](const LabelObject* o) { return o->Locked; });
    if (doomed.empty()) return;
    // Destroys the objects, so the pointers in doomed are only good for comparison up to this
    // point.
    std::erase_if(label_->Document().Objects,
                  [&](const auto& o) { return std::find(doomed.begin(), doomed.end(), o.get()) != doomed.end(); });
    label_->Commit(std::nullopt, true);
    label_->RequestSelection({});
}

// ---- Arranging

void MainViewModel::Align(const QString& modeName)
{
    const auto mode = Core::ParseEnumName<Core::AlignMode>(modeName);
    // An unknown mode name, or a false result from Align, ends without a commit. The distributing
    // and reordering commands below treat their results the same way.
    if (mode && LabelEditing::Align(label_->Selection(), *mode)) label_->Commit(std::nullopt, true);
}

void MainViewModel::DistributeHorizontally()
{
    if (LabelEditing::Distribute(label_->Selection(), true)) label_->Commit(std::nullopt, true);
}

void MainViewModel::DistributeVertically()
{
    if (LabelEditing::Distribute(label_->Selection(), false)) label_->Commit(std::nullopt, true);
}

void MainViewModel::BringToFront()
{
    if (LabelEditing::Reorder(label_->Document().Objects, label_->Selection(), true))
        label_->Commit(std::nullopt, true);
}

void MainViewModel::SendToBack()
{
    if (LabelEditing::Reorder(label_->Document().Objects, label_->Selection(), false))
        label_->Commit(std::nullopt, true);
}

void MainViewModel::Group()
{
    const QString name = LabelEditing::UniqueName(label_->Document(), Texts::Current()["NamePrefixGroup"]);
    Core::GroupObject* group = LabelEditing::Group(label_->Document().Objects, label_->Selection(), name);
    // No group was made, so there is nothing to commit or select.
    if (!group) return;
    label_->Commit(std::nullopt, true);
    label_->RequestSelection({group});
}

void MainViewModel::Ungroup()
{
    // The groups are gathered before any is dissolved, because Ungroup alters the document's
    // objects and the selection should not be walked meanwhile.
    std::vector<const Core::GroupObject*> groups;
    for (const LabelObject* object : label_->Selection())
        if (const auto* group = Core::ObjectAs<Core::GroupObject>(object)) groups.push_back(group);
    ObjectRefs freed;
    for (const Core::GroupObject* group : groups) {
        const ObjectRefs children = LabelEditing::Ungroup(label_->Document().Objects, group);
        freed.insert(freed.end(), children.begin(), children.end());
    }
    if (freed.empty()) return;
    label_->Commit(std::nullopt, true);
    label_->RequestSelection(freed);
}

void MainViewModel::ToggleLock()
{
    // A mixed selection is locked as a whole: with one of three objects locked, all three become
    // locked. Only when all are locked does the call unlock them.
    const bool lock = !std::all_of(label_->Selection().begin(), label_->Selection().end(),
                                   [](const LabelObject* o) { return o->Locked; });
    for (LabelObject* object : label_->Selection()) object->Locked = lock;
    label_->Commit(std::nullopt, true);
}

void MainViewModel::SetTextValue(Core::TextObject& text, const QString& value)
{
    // An unchanged value returns early, so it causes no commit.
    if (text.Source.FixedValue == value) return;
    text.Source.FixedValue = value;
    label_->Commit(std::nullopt, true);
}

// ---- Pictures

QString MainViewModel::MediaType(const QString& fileName)
{
    // Goes by the last extension only, in any case, and not by the content: "logo.old.PNG" gives
    // image/png. Other extensions fall back to the general binary type.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("png")) return QStringLiteral("image/png");
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return QStringLiteral("image/jpeg");
    if (suffix == QLatin1String("bmp")) return QStringLiteral("image/bmp");
    if (suffix == QLatin1String("gif")) return QStringLiteral("image/gif");
    if (suffix == QLatin1String("webp")) return QStringLiteral("image/webp");
    return QStringLiteral("application/octet-stream");
}

// Decodes the picture to check that it is readable and to get its size, yet keeps the file's
// original bytes as the resource. Data that cannot be decoded gives nullopt.
std::optional<MainViewModel::PickedImage> MainViewModel::ReadPicture(Services::IStorageFile& file) const
{
    const QByteArray bytes = file.ReadAll();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    if (image.isNull()) return std::nullopt;

    // One pixel of the picture is one printer dot; longer than 40 mm it shrinks to 40 mm.
    const int32_t dpi = label_->Document().Printer.Dpi;
    const double w = Core::UnitConverter::FromDots(image.width(), dpi);
    const double h = Core::UnitConverter::FromDots(image.height(), dpi);
    // The cap at 1.0 means small pictures are not enlarged. At 203 dpi, 800 by 400 pixels are
    // about 100 by 50 mm; the scale is about 0.4 and the result about 40 by 20 mm.
    const double scale = std::min(1.0, 40000.0 / std::max(w, h));
    PickedImage picked;
    // Each side is held to at least 250 µm, so a very thin picture does not shrink to nothing. In
    // that case the proportions are no longer exact.
    picked.Width = std::max(250, NearestInt32(w * scale));
    picked.Height = std::max(250, NearestInt32(h * scale));
    picked.Resource.FileName = QFileInfo(file.Name()).fileName();
    picked.Resource.MediaType = MediaType(file.Name());
    picked.Resource.Data = bytes;
    return picked;
}

// Gives nullopt when there is no host, when the picker is cancelled and when reading fails; only
// the failure shows a message, so callers can simply stop.
QCoro::Task<std::optional<MainViewModel::PickedImage>> MainViewModel::PickImageAsync()
{
    std::optional<PickedImage> picked;
    if (!dialogs_) co_return picked;
    const Services::StorageFile file = co_await Services::FilePickers::OpenImageAsync(dialogs_->Storage());
    if (!file) co_return picked;
    try {
        // The exceptions caught below leave picked empty, so a failed read and an undecodable
        // picture end in the same message.
        picked = ReadPicture(*file);
    } catch (const Services::StorageError&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {}
    if (!picked) {
        const QString title = Texts::Current()["ToolImage"];
        const QString text = Texts::Current().Format("ImageOpenFailed", file->Name());
        co_await ShowMessageAsync(title, text);
    }
    co_return picked;
}

// Swaps the picture of an existing object and keeps its width, fitting the height to the new
// proportions.
QCoro::Task<> MainViewModel::ChangeImageAsync(Core::ImageObject* image)
{
    if (!image) co_return;
    // The label may change while the picker is open: the object is looked up again afterwards.
    const QString id = image->Id;
    const std::optional<PickedImage> picked = co_await PickImageAsync();
    if (!picked) co_return;
    Core::ImageObject* target = FindImage(label_->Document(), id);
    if (!target) co_return;
    target->ResourceId = picked->Resource.Id;
    // The object now uses the embedded resource, so the path to a file is dropped.
    target->FilePath.reset();
    // With a width of 30000 and a new picture of 40000 by 20000, the height becomes 15000. The
    // cast to double keeps the product from overflowing int32, and the picked width is at least
    // 250, so the division is defined.
    target->Height = std::max(250, NearestInt32(static_cast<double>(target->Width) * picked->Height / picked->Width));
    label_->Document().Resources.push_back(picked->Resource);
    label_->Commit(std::nullopt, true);
    label_->RequestSelection({target});
}

}  // namespace TarelBarcode::UI::ViewModels
