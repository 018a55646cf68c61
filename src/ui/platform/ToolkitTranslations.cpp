#include "ui/platform/ToolkitTranslations.h"

#include "ui/localization/Texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace TarelBarcode::UI::Platform {

using Localization::AppLanguage;
using Localization::Texts;

namespace {

QPointer<QTranslator>& Installed()
{
    static QPointer<QTranslator> translator;
    return translator;
}

void Apply()
{
    auto* app = QCoreApplication::instance();
    if (!app) return;
    if (QTranslator* old = Installed()) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    switch (Texts::Current().Language()) {
    case AppLanguage::English:
        return;
    case AppLanguage::Spanish:
        break;
    }
    auto* translator = new QTranslator(app);
    // A missing file leaves Qt's texts in English, as before.
    if (!translator->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    Installed() = translator;
}

}  // namespace

void ToolkitTranslations::FollowLanguage()
{
    static bool following = false;
    Apply();
    if (following || !QCoreApplication::instance()) return;
    following = true;
    QObject::connect(&Texts::Current(), &Texts::LanguageChanged, QCoreApplication::instance(), [] { Apply(); });
}

bool ToolkitTranslations::IsLoaded()
{
    return !Installed().isNull();
}

}  // namespace TarelBarcode::UI::Platform
