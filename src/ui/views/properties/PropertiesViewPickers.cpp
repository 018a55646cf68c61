// The symbology and data pickers and the special-character menu.
#include "ui/views/properties/PropertiesView.h"

#include "ui/assets/Icons.h"
#include "ui/styles/Skins.h"
#include "ui/views/properties/PropertiesViewParts.h"

#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <optional>

namespace TarelBarcode::UI::Views {

using namespace PropertiesParts;
using ViewModels::DataChoice;
using ViewModels::PropertiesViewModel;
using ViewModels::SymbologyChoice;
using VM = PropertiesViewModel;

namespace {

// Enter picks the row the arrows moved to, else the first choice listed; captions are never picked.
// The choice is copied first: picking rebuilds the list it came from.
template <class Choice, class Pick>
void PickHighlightedOrFirst(PickerPopup& picker, const std::vector<Choice>& choices, Pick pick)
{
    const int row = picker.HighlightedRow();
    std::optional<Choice> picked;
    if (row >= 0 && row < static_cast<int>(choices.size()) && !choices[static_cast<size_t>(row)].IsHeader())
        picked = choices[static_cast<size_t>(row)];
    for (size_t i = 0; !picked && i < choices.size(); ++i)
        if (!choices[i].IsHeader()) picked = choices[i];
    if (!picked) return;
    picker.hide();
    pick(*picked);
}

// A header row titles the rows under it and can't be picked.
QListWidgetItem* HeaderItem(const QString& text, const QColor& muted)
{
    auto* item = new QListWidgetItem(text);
    QFont font = item->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    item->setFont(font);
    item->setForeground(muted);
    item->setFlags(Qt::ItemIsEnabled);
    item->setData(Qt::UserRole, true);
    return item;
}

QColor Muted()
{
    return Styles::Skins::Resource(QStringLiteral("TarelMutedBrush"));
}

}  // namespace

void PropertiesView::BuildSymbologyPicker()
{
    symbologyPicker_ = new PickerPopup(symbologyButton_);
    symbologyPicker_->setObjectName(QStringLiteral("SymbologyPicker"));
    ViewModels::BarcodePropertiesViewModel& barcode = vm_.Barcode();
    QLineEdit* search = symbologyPicker_->Search();
    search->setObjectName(QStringLiteral("SymbologySearchBox"));
    Bind::Key(search, QStringLiteral("PropSymbologySearch"),
              [search](const QString& t) { search->setPlaceholderText(t); });
    Bind::Text(search, TAREL_PROP(barcode, SymbologySearch));
    QListWidget* list = symbologyPicker_->List();
    list->setObjectName(QStringLiteral("SymbologyList"));
    Bind::Follow(
        list, barcode,
        [list, &barcode] {
            const QSignalBlocker block(list);
            list->clear();
            for (const SymbologyChoice& choice : barcode.SymbologyChoices()) {
                if (choice.IsHeader()) {
                    list->addItem(HeaderItem(choice.Text, Muted()));
                    continue;
                }
                auto* item = new QListWidgetItem(QStringLiteral("   ") + choice.Text);
                QFont font = item->font();
                font.setPixelSize(12);
                item->setFont(font);
                list->addItem(item);
            }
        },
        &ViewModels::BarcodePropertiesViewModel::SymbologyChoicesChanged);
    connect(symbologyButton_, &QPushButton::clicked, symbologyPicker_, &PickerPopup::Open);
    connect(symbologyPicker_, &PickerPopup::Opened, this, [&barcode] { barcode.SetSymbologySearch(QString()); });
    // A click on a row picks it; the list never keeps a selection.
    connect(list, &QListWidget::itemClicked, this, [this, list, &barcode](QListWidgetItem* item) {
        const int row = list->row(item);
        list->clearSelection();
        const auto& choices = barcode.SymbologyChoices();
        if (row < 0 || row >= static_cast<int>(choices.size()) || choices[static_cast<size_t>(row)].IsHeader()) return;
        const SymbologyChoice choice = choices[static_cast<size_t>(row)];
        symbologyPicker_->hide();
        barcode.PickSymbology(choice);
    });
    connect(symbologyPicker_, &PickerPopup::EnterPressed, this, [this, &barcode] {
        PickHighlightedOrFirst(*symbologyPicker_, barcode.SymbologyChoices(),
                               [&barcode](const SymbologyChoice& picked) { barcode.PickSymbology(picked); });
    });
}

void PropertiesView::BuildDataPicker()
{
    dataPicker_ = new PickerPopup(dataButton_);
    dataPicker_->setObjectName(QStringLiteral("DataPicker"));
    ViewModels::DataPropertiesViewModel& data = vm_.Data();
    QLineEdit* search = dataPicker_->Search();
    search->setObjectName(QStringLiteral("DataSearchBox"));
    Bind::Key(search, QStringLiteral("DataSearch"), [search](const QString& t) { search->setPlaceholderText(t); });
    Bind::Text(search, TAREL_PROP(data, DataSearch));
    QListWidget* list = dataPicker_->List();
    list->setObjectName(QStringLiteral("DataList"));
    Styles::SetStyleClasses(list, QStringLiteral("pick"));
    list->setIconSize(QSize(16, 16));
    Bind::Follow(
        list, data,
        [list, &data] {
            const QSignalBlocker block(list);
            list->clear();
            for (const DataChoice& choice : data.DataChoices()) {
                if (choice.IsHeader()) {
                    list->addItem(HeaderItem(choice.Text, Muted()));
                    continue;
                }
                auto* item = new QListWidgetItem(choice.Text);
                if (const auto key = Assets::FindIcon(choice.IconKey)) item->setIcon(Assets::Icon(*key));
                list->addItem(item);
            }
        },
        &ViewModels::DataPropertiesViewModel::DataChoicesChanged);
    connect(dataButton_, &QPushButton::clicked, dataPicker_, &PickerPopup::Open);
    connect(dataPicker_, &PickerPopup::Opened, this, [&data] { data.SetDataSearch(QString()); });
    connect(list, &QListWidget::itemClicked, this, [this, list, &data](QListWidgetItem* item) {
        const int row = list->row(item);
        list->clearSelection();
        const auto& choices = data.DataChoices();
        if (row < 0 || row >= static_cast<int>(choices.size()) || choices[static_cast<size_t>(row)].IsHeader()) return;
        const DataChoice choice = choices[static_cast<size_t>(row)];
        dataPicker_->hide();
        data.PickData(choice);
    });
    connect(dataPicker_, &PickerPopup::EnterPressed, this, [this, &data] {
        PickHighlightedOrFirst(*dataPicker_, data.DataChoices(),
                               [&data](const DataChoice& picked) { data.PickData(picked); });
    });
}

void PropertiesView::BuildSpecialCharMenu()
{
    specialCharMenu_ = new QMenu(specialCharButton_);
    specialCharMenu_->setObjectName(QStringLiteral("SpecialCharMenu"));
    QMenu* insert = specialCharMenu_->addMenu(QString());
    Bind::Key(insert, QStringLiteral("InsertSpecialChar"), [insert](const QString& t) { insert->setTitle(t); });
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    insert->setFont(mono);
    for (const ViewModels::SpecialCharacter& character : PropertiesViewModel::SpecialCharacters()) {
        QAction* action = insert->addAction(character.Text());
        action->setFont(mono);
        connect(action, &QAction::triggered, this, [this, character] { InsertSpecialCharacter(character); });
    }
    connect(specialCharButton_, &QPushButton::clicked, this, [this] {
        // Below the button, aligned with its right edge.
        const QSize size = specialCharMenu_->sizeHint();
        specialCharMenu_->popup(specialCharButton_->mapToGlobal(
            QPoint(specialCharButton_->width() - size.width(), specialCharButton_->height())));
    });
}

}  // namespace TarelBarcode::UI::Views
