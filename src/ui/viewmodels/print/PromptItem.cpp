#include "ui/viewmodels/print/PromptItem.h"

#include "core/values/PromptCheck.h"
#include "ui/localization/Texts.h"

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;

PromptItem::PromptItem(QString name, QString label, const Core::Variable& variable, QString value, QObject* parent)
    : ObservableObject(parent),
      name_(std::move(name)),
      label_(std::move(label)),
      variable_(Core::CloneOf(variable)),
      value_(std::move(value))
{}

bool PromptItem::IsCounter() const
{
    return dynamic_cast<const Core::CounterVariable*>(variable_.get()) != nullptr;
}

void PromptItem::SetError(const QString& error)
{
    if (SetProperty(error_, error, &PromptItem::ErrorChanged)) Notify(&PromptItem::HasErrorChanged);
}

QString PromptItem::Validate() const
{
    std::optional<Core::PromptProblem> problem;
    if (IsCounter())
        problem = Core::PromptCheck::CounterStart(value_);
    else if (const auto* keyboard = dynamic_cast<const Core::KeyboardInputVariable*>(variable_.get()))
        problem = Core::PromptCheck::Keyboard(*keyboard, value_);
    if (!problem) return {};
    const Texts& texts = Texts::Current();
    return problem->Argument ? texts.Format(problem->Key, *problem->Argument) : texts[problem->Key];
}

}  // namespace TarelBarcode::UI::ViewModels
