#pragma once

#include "core/model/LabelDocument.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/editors/VariableEditorViewModel.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

// The picker of one value of the tag: a fixed text or a variable of the label. A picker the user
// never touched gives back the source it was made from, so a binding is never lost.
class SourceEditor : public ObservableObject {
    Q_OBJECT
public:
    SourceEditor(const QStringList& names, Core::ValueSource source, QObject* parent = nullptr);

    const QStringList& Options() const { return options_; }
    int Index() const { return index_; }
    void SetIndex(int index);
    bool IsFixed() const { return index_ <= 0; }
    const QString& Fixed() const { return fixed_; }
    void SetFixed(const QString& text);
    Core::ValueSource ToSource() const;

signals:
    void FixedChanged();
    void IndexChanged();
    void IsFixedChanged();

private:
    QStringList options_;
    Core::ValueSource original_;
    int index_ = 0;
    QString fixed_;
    bool touched_ = false;
};

// The editor of the label's RFID tag: it edits a copy, previews the EPC and what would stop the
// write, and builds a complete new tag on request.
class RfidViewModel : public ObservableObject {
    Q_OBJECT
public:
    struct Fields {
        int SectionIndex = 0;
        bool Enabled = false;
        int TagTypeIndex = 0;
        bool EpcEnabled = true;
        int EpcFormatIndex = 0;
        int CompanyPrefixLength = 7;
        int Filter = 1;
        bool UserEnabled = false;
        int UserFormatIndex = 0;
        OptionalNumber UserStartBlock;
        QString AccessCode;
        QString KillCode;
        QString CurrentAccessCode;
        int KillLockIndex = 0, AccessLockIndex = 0, EpcLockIndex = 0, UserLockIndex = 0;
        bool AutoReadPower = true;
        OptionalNumber ReadPower = 16;
        bool AutoWritePower = true;
        OptionalNumber WritePower = 16;
        bool AutoAntenna = true;
        QString Antenna = QStringLiteral("A1");
        bool AutoPosition = true;
        OptionalNumber PositionMm = 0;
        bool PositionBackward = false;
        bool AutoTries = true;
        OptionalNumber Tries = 3;
        bool AutoErrorHandling = true;
        int ErrorHandlingIndex = 0;
        QString EpcPreview;
        QString EpcUriPreview;
        QString Problems;
        bool operator==(const Fields&) const = default;
    };

    RfidViewModel(Core::LabelDocument document, std::optional<QString> printerName, std::optional<bool> printerHasRfid,
                  QObject* parent = nullptr);

    TAREL_EDITOR_FIELD(int, SectionIndex)
    TAREL_EDITOR_FIELD(bool, Enabled)
    TAREL_EDITOR_FIELD(int, TagTypeIndex)
    TAREL_EDITOR_FIELD(bool, EpcEnabled)
    TAREL_EDITOR_FIELD(int, EpcFormatIndex)
    TAREL_EDITOR_FIELD(int, CompanyPrefixLength)
    TAREL_EDITOR_FIELD(int, Filter)
    TAREL_EDITOR_FIELD(bool, UserEnabled)
    TAREL_EDITOR_FIELD(int, UserFormatIndex)
    TAREL_EDITOR_FIELD(OptionalNumber, UserStartBlock)
    TAREL_EDITOR_FIELD(QString, AccessCode)
    TAREL_EDITOR_FIELD(QString, KillCode)
    TAREL_EDITOR_FIELD(QString, CurrentAccessCode)
    TAREL_EDITOR_FIELD(int, KillLockIndex)
    TAREL_EDITOR_FIELD(int, AccessLockIndex)
    TAREL_EDITOR_FIELD(int, EpcLockIndex)
    TAREL_EDITOR_FIELD(int, UserLockIndex)
    TAREL_EDITOR_FIELD(bool, AutoReadPower)
    TAREL_EDITOR_FIELD(OptionalNumber, ReadPower)
    TAREL_EDITOR_FIELD(bool, AutoWritePower)
    TAREL_EDITOR_FIELD(OptionalNumber, WritePower)
    TAREL_EDITOR_FIELD(bool, AutoAntenna)
    TAREL_EDITOR_FIELD(QString, Antenna)
    TAREL_EDITOR_FIELD(bool, AutoPosition)
    TAREL_EDITOR_FIELD(OptionalNumber, PositionMm)
    TAREL_EDITOR_FIELD(bool, PositionBackward)
    TAREL_EDITOR_FIELD(bool, AutoTries)
    TAREL_EDITOR_FIELD(OptionalNumber, Tries)
    TAREL_EDITOR_FIELD(bool, AutoErrorHandling)
    TAREL_EDITOR_FIELD(int, ErrorHandlingIndex)
    const QString& EpcPreview() const { return fields_.EpcPreview; }
    const QString& EpcUriPreview() const { return fields_.EpcUriPreview; }
    const QString& Problems() const { return fields_.Problems; }

    int DirectionIndex() const { return fields_.PositionBackward ? 1 : 0; }
    void SetDirectionIndex(int index) { SetPositionBackward(index == 1); }
    bool IsLabelSection() const { return fields_.SectionIndex == 0; }
    bool IsContentSection() const { return fields_.SectionIndex == 1; }
    bool IsSecuritySection() const { return fields_.SectionIndex == 2; }
    bool IsSettingsSection() const { return fields_.SectionIndex == 3; }
    int EpcBits() const;
    bool IsGs1Epc() const { return fields_.EpcFormatIndex == 0 || fields_.EpcFormatIndex == 1; }
    bool IsSgtin() const { return fields_.EpcFormatIndex == 0; }
    QString EpcValueLabel() const;
    QString EpcValueHint() const;
    bool HasProblems() const { return !fields_.Problems.isEmpty(); }
    const QString& PrinterNote() const { return printerNote_; }

    const QStringList& Sections() const { return sections_; }
    const QStringList& TagTypeOptions() const { return tagTypeOptions_; }
    const QStringList& EpcFormatOptions() const { return epcFormatOptions_; }
    const QStringList& UserFormatOptions() const { return userFormatOptions_; }
    const QStringList& LockOptions() const { return lockOptions_; }
    const QStringList& AntennaOptions() const { return antennaOptions_; }
    const QStringList& DirectionOptions() const { return directionOptions_; }
    const QStringList& ErrorHandlingOptions() const { return errorHandlingOptions_; }
    static std::vector<int> CompanyPrefixOptions() { return {6, 7, 8, 9, 10, 11, 12}; }
    static std::vector<int> FilterOptions() { return {0, 1, 2, 3, 4, 5, 6, 7}; }

    SourceEditor* EpcSource() const { return epcSource_; }
    SourceEditor* EpcSerial() const { return epcSerial_; }
    SourceEditor* UserSource() const { return userSource_; }

    Command* AcceptCommand();
    Command* CancelCommand();
    bool Accepted() const { return accepted_; }

    Core::RfidTag Build() const;
    void Refresh();
    void Accept();
    void Cancel();

    static Core::RfidTag Clone(const Core::RfidTag& tag);
    static QString Capitalize(const QString& text);

signals:
    void SectionIndexChanged();
    void EnabledChanged();
    void TagTypeIndexChanged();
    void EpcEnabledChanged();
    void EpcFormatIndexChanged();
    void CompanyPrefixLengthChanged();
    void FilterChanged();
    void UserEnabledChanged();
    void UserFormatIndexChanged();
    void UserStartBlockChanged();
    void AccessCodeChanged();
    void KillCodeChanged();
    void CurrentAccessCodeChanged();
    void KillLockIndexChanged();
    void AccessLockIndexChanged();
    void EpcLockIndexChanged();
    void UserLockIndexChanged();
    void AutoReadPowerChanged();
    void ReadPowerChanged();
    void AutoWritePowerChanged();
    void WritePowerChanged();
    void AutoAntennaChanged();
    void AntennaChanged();
    void AutoPositionChanged();
    void PositionMmChanged();
    void PositionBackwardChanged();
    void AutoTriesChanged();
    void TriesChanged();
    void AutoErrorHandlingChanged();
    void ErrorHandlingIndexChanged();
    void EpcPreviewChanged();
    void EpcUriPreviewChanged();
    void ProblemsChanged();
    void DirectionIndexChanged();
    void EpcValueHintChanged();
    void EpcValueLabelChanged();
    void HasProblemsChanged();
    void IsGs1EpcChanged();
    void IsSgtinChanged();
    void CloseRequested();

private:
    using Signal = void (RfidViewModel::*)();
    // What follows a field's change once it is announced.
    void AfterChange(Signal changed);
    Core::ValueSource CodeSource(const QString& typed, const QString& loaded, const Core::ValueSource& original) const;

    Core::LabelDocument document_;
    Core::RfidTag loadedTag_;
    Fields fields_;
    QString loadedAccessCode_;
    QString loadedKillCode_;
    bool loading_ = true;
    bool accepted_ = false;
    QString printerNote_;
    QStringList sections_, tagTypeOptions_, epcFormatOptions_, userFormatOptions_, lockOptions_, antennaOptions_,
        directionOptions_, errorHandlingOptions_;
    SourceEditor* epcSource_ = nullptr;
    SourceEditor* epcSerial_ = nullptr;
    SourceEditor* userSource_ = nullptr;
    Command* acceptCommand_ = nullptr;
    Command* cancelCommand_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
