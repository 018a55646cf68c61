#include "ui/viewmodels/shell/SplashViewModel.h"

#include "ui/localization/Texts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QVersionNumber>

#include <qcoro/qcorotimer.h>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;

SplashViewModel::SplashViewModel(std::vector<StartupStep> steps, QObject* parent)
    : QObject(parent),
      steps_(std::move(steps))
{
    connect(&Texts::Current(), &Texts::LanguageChanged, this, [this] { emit StepTextChanged(); });
}

QString SplashViewModel::StepText() const
{
    return stepKey_.isEmpty() ? QString() : Texts::Current()[stepKey_];
}

QString SplashViewModel::ProductVersion(const QString& applicationVersion)
{
    const QVersionNumber number = QVersionNumber::fromString(applicationVersion);
    if (number.isNull()) return QStringLiteral("1.0.0");
    return QStringLiteral("%1.%2.%3").arg(number.majorVersion()).arg(number.minorVersion()).arg(number.microVersion());
}

QString SplashViewModel::Version() const
{
    return Texts::Current().Format(QStringLiteral("SplashVersion"),
                                   ProductVersion(QCoreApplication::applicationVersion()));
}

void SplashViewModel::SetStep(const QString& key)
{
    stepKey_ = key;
    emit StepTextChanged();
}

QCoro::Task<> SplashViewModel::RunAsync(std::chrono::milliseconds minimum)
{
    QElapsedTimer clock;
    clock.start();
    const auto count = steps_.size();
    for (size_t i = 0; i < count; ++i) {
        SetStep(steps_[i].TextKey);
        co_await steps_[i].Run();
        progress_ = static_cast<double>(i + 1) * 100.0 / static_cast<double>(count);
        emit ProgressChanged();
    }
    SetStep(QStringLiteral("SplashReady"));
    isLoaded_ = true;
    emit IsLoadedChanged();
    const auto remaining = minimum - std::chrono::milliseconds(clock.elapsed());
    if (remaining > std::chrono::milliseconds::zero()) co_await QCoro::sleepFor(remaining);
}

}  // namespace TarelBarcode::UI::ViewModels
