#pragma once

#include "ui/viewmodels/shell/StartupStep.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

// The splash's state: the running step's text, the progress and whether every step is done.
class SplashViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds MinimumDisplayTime{1600};

    explicit SplashViewModel(std::vector<StartupStep> steps, QObject* parent = nullptr);

    const std::vector<StartupStep>& Steps() const { return steps_; }
    // Empty before the first step, then the running step's text in the current language.
    QString StepText() const;
    double Progress() const { return progress_; }
    bool IsLoaded() const { return isLoaded_; }
    // "Versión 1.2.3": the program's version as major.minor.build.
    QString Version() const;
    static QString ProductVersion(const QString& applicationVersion);

    // Runs the steps in order, then waits out the rest of the minimum display time. A step that
    // fails ends the run at once with its failure; IsLoaded stays false.
    QCoro::Task<> RunAsync(std::chrono::milliseconds minimum = MinimumDisplayTime);

signals:
    void StepTextChanged();
    void ProgressChanged();
    void IsLoadedChanged();

private:
    void SetStep(const QString& key);

    std::vector<StartupStep> steps_;
    QString stepKey_;
    double progress_ = 0;
    bool isLoaded_ = false;
};

}  // namespace TarelBarcode::UI::ViewModels
