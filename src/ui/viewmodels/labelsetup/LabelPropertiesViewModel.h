#pragma once

#include "core/model/LabelDocument.h"
#include "ui/services/PrinterStore.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/labelsetup/LabelPreviewModel.h"
#include "ui/viewmodels/labelsetup/LabelSetupForm.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

// The label properties dialog: the open label's printer, print defaults, stored format, size,
// paper, grid, screen style and information, held in fields of its own. The document is written
// only by ApplyTo, after the caller saw Accepted.
class LabelPropertiesViewModel : public LabelSetupForm {
    Q_OBJECT
public:
    // The store must outlive the view model.
    LabelPropertiesViewModel(Services::PrinterStore& store, const Core::LabelDocument& document,
                             QObject* parent = nullptr);

    const QStringList& Sections() const { return sections_; }
    int SectionIndex() const { return sectionIndex_; }
    void SetSectionIndex(int index);
    bool IsPrinterSection() const { return sectionIndex_ == 0; }
    bool IsDimensionsSection() const { return sectionIndex_ == 1; }
    bool IsPaperSection() const { return sectionIndex_ == 2; }
    bool IsFormatsSection() const { return sectionIndex_ == 3; }
    bool IsStyleSection() const { return sectionIndex_ == 4; }
    bool IsInfoSection() const { return sectionIndex_ == 5; }

    bool UseSpeed() const { return useSpeed_; }
    void SetUseSpeed(bool value);
    std::optional<double> Speed() const { return speed_; }
    void SetSpeed(std::optional<double> value);
    bool UseDarkness() const { return useDarkness_; }
    void SetUseDarkness(bool value);
    std::optional<double> Darkness() const { return darkness_; }
    void SetDarkness(std::optional<double> value);

    bool StorageEnabled() const { return storageEnabled_; }
    void SetStorageEnabled(bool value);
    const QStringList& MemoryOptions() const { return memoryOptions_; }
    int MemoryIndex() const { return memoryIndex_; }
    void SetMemoryIndex(int value);
    const QString& StorageName() const { return storageName_; }
    void SetStorageName(const QString& value);
    QString StoredPathText() const;

    Length CornerRadius() const;
    void SetCornerRadius(Length value);

    bool IsSheet() const { return isSheet_; }
    void SetIsSheet(bool value);
    bool IsRoll() const { return !isSheet_; }
    void SetIsRoll(bool value) { SetIsSheet(!value); }
    const QStringList& SensingOptions() const { return sensingOptions_; }
    int SensingIndex() const { return sensingIndex_; }
    void SetSensingIndex(int value);
    const QStringList& MethodOptions() const { return methodOptions_; }
    int MethodIndex() const { return methodIndex_; }
    void SetMethodIndex(int value);

    const QStringList& StartCornerOptions() const { return startCornerOptions_; }
    int StartCornerIndex() const { return startCornerIndex_; }
    void SetStartCornerIndex(int value);
    const QStringList& DirectionOptions() const { return directionOptions_; }
    int DirectionIndex() const { return directionIndex_; }
    void SetDirectionIndex(int value);

    static const QStringList& BackgroundOptions();
    const QString& Background() const { return background_; }
    void SetBackground(const QString& value);
    bool ShowGrid() const { return showGrid_; }
    void SetShowGrid(bool value);
    Length GridSpacing() const;
    void SetGridSpacing(Length value);

    const QString& LabelName() const { return labelName_; }
    void SetLabelName(const QString& value);
    const QString& Description() const { return description_; }
    void SetDescription(const QString& value);
    const QString& Author() const { return author_; }
    void SetAuthor(const QString& value);
    const QString& CreatedText() const { return createdText_; }
    const QString& ModifiedText() const { return modifiedText_; }

    const LabelPreviewModel& Preview() const { return preview_; }
    const QString& PreviewText() const { return previewText_; }

    Command* AcceptCommand();
    bool Accepted() const { return accepted_; }

    // Writes the dialog into the document and gives the chosen printer (remembered by the store).
    const Printing::PrinterProfile* ApplyTo(Core::LabelDocument& document);

    void Accept();

    Core::LabelSetup BuildSetup() const;

signals:
    void AuthorChanged();
    void BackgroundChanged();
    void CornerRadiusChanged();
    void DarknessChanged();
    void DescriptionChanged();
    void DirectionIndexChanged();
    void GridSpacingChanged();
    void IsRollChanged();
    void IsSheetChanged();
    void LabelNameChanged();
    void MemoryIndexChanged();
    void MethodIndexChanged();
    void PreviewChanged();
    void PreviewTextChanged();
    void SectionIndexChanged();
    void SensingIndexChanged();
    void ShowGridChanged();
    void SpeedChanged();
    void StartCornerIndexChanged();
    void StorageEnabledChanged();
    void StorageNameChanged();
    void StoredPathTextChanged();
    void UseDarknessChanged();
    void UseSpeedChanged();

private:
    void Refresh();
    void Edited() override { Refresh(); }
    // The stored path is written in the chosen printer's language.
    void PrinterChosen() override { Notify(&LabelPropertiesViewModel::StoredPathTextChanged); }
    void NumbersShown() override;
    QString NoPrinterDetails() const override;

    QStringList sections_, memoryOptions_, sensingOptions_, methodOptions_, startCornerOptions_, directionOptions_;
    int sectionIndex_ = 0;
    bool useSpeed_ = false;
    std::optional<double> speed_;
    bool useDarkness_ = false;
    std::optional<double> darkness_;
    bool storageEnabled_ = false;
    int memoryIndex_ = 0;
    QString storageName_;
    int32_t cornerRadius_ = 0, gridSpacing_ = 0;
    bool isSheet_ = false;
    int sensingIndex_ = 0, methodIndex_ = 0;
    int startCornerIndex_ = 0, directionIndex_ = 0;
    QString background_ = QStringLiteral("#FFFFFF");
    bool showGrid_ = true;
    QString labelName_, description_, author_, createdText_, modifiedText_;
    LabelPreviewModel preview_;
    QString previewText_;
    bool accepted_ = false;
    // What the dialog does not edit, carried through to the set-up and style it writes.
    Core::LabelSetup original_;
    Core::DesignStyle originalStyle_;
    bool cornerRadiusEdited_ = false;
    Command* acceptCommand_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
