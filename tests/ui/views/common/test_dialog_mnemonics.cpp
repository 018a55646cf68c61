#include "ViewsApp.h"

#include "ui/localization/Texts.h"
#include "ui/viewmodels/labelsetup/LabelPropertiesViewModel.h"
#include "ui/viewmodels/labelsetup/NewLabelWizardViewModel.h"
#include "ui/viewmodels/labelsetup/StandardGalleryViewModel.h"
#include "ui/viewmodels/printers/PrintersViewModel.h"
#include "ui/views/labelsetup/LabelPropertiesView.h"
#include "ui/views/labelsetup/NewLabelWizardView.h"
#include "ui/views/labelsetup/StandardGalleryView.h"
#include "ui/views/printers/PrintersView.h"

#include <QKeySequence>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace TarelBarcode {
namespace {

using UI::Localization::AppLanguage;
using UI::Localization::Texts;

class DialogMnemonics : public PrinterStoreScreenTest {
protected:
    // Each screen in its desktop window, over a store with one printer; the model lives as long
    // as the window.
    struct Screen {
        const char* Name;
        std::function<std::unique_ptr<QWidget>(DialogMnemonics&)> Open;
    };

    template <class Model, class Window, class... Args>
    static std::unique_ptr<QWidget> Hold(Args&&... args)
    {
        struct Held : Window {
            explicit Held(std::unique_ptr<Model> m) : Window(*m), model(std::move(m)) {}
            std::unique_ptr<Model> model;
        };
        return std::make_unique<Held>(std::make_unique<Model>(std::forward<Args>(args)...));
    }

    static std::vector<Screen> Screens()
    {
        using namespace UI::ViewModels;
        using namespace UI::Views;
        return {
            {"printers", [](DialogMnemonics& t) { return Hold<PrintersViewModel, PrintersWindow>(t.Store(t.One())); }},
            {"new label",
             [](DialogMnemonics& t) {
                 return Hold<NewLabelWizardViewModel, NewLabelWindow>(t.Store(t.One()), Core::LengthUnit::Millimeter);
             }},
            {"label properties",
             [](DialogMnemonics& t) {
                 return Hold<LabelPropertiesViewModel, LabelPropertiesWindow>(t.Store(t.One()), Core::LabelDocument());
             }},
            {"gallery", [](DialogMnemonics&) { return Hold<StandardGalleryViewModel, StandardGalleryWindow>(); }},
        };
    }

    std::vector<Printing::PrinterProfile> One() const
    {
        Printing::PrinterProfile p;
        p.Name = QStringLiteral("Bodega");
        p.Host = QStringLiteral("127.0.0.1");
        return {p};
    }

    static QKeySequence AltKey(const QPushButton& button) { return QKeySequence::mnemonic(button.text()); }
};

// Every button with a letter has an Alt key, and no screen gives one twice, in either language.
TEST_F(DialogMnemonics, EveryButtonHasAnAltKeyOfItsOwnInBothLanguages)
{
    for (const AppLanguage language : {AppLanguage::Spanish, AppLanguage::English}) {
        Texts::Current().Use(language);
        for (const Screen& screen : Screens()) {
            SCOPED_TRACE(std::string(screen.Name) + (language == AppLanguage::English ? " en" : " es"));
            std::unique_ptr<QWidget> window = screen.Open(*this);
            window->show();
            Settle();
            // A switch there and back gives the same keys as the first showing.
            const AppLanguage other = language == AppLanguage::English ? AppLanguage::Spanish : AppLanguage::English;
            Texts::Current().Use(other);
            Settle();
            Texts::Current().Use(language);
            Settle();
            QMap<QKeySequence, QString> seen;
            for (const QPushButton* button : window->findChildren<QPushButton*>()) {
                const QString text = QString(button->text()).remove(QLatin1Char('&'));
                if (!std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128 && c.isLetter(); }))
                    continue;
                const QKeySequence key = AltKey(*button);
                EXPECT_FALSE(key.isEmpty()) << button->objectName().toStdString() << " \"" << text.toStdString() << '"';
                if (key.isEmpty()) continue;
                EXPECT_FALSE(seen.contains(key))
                    << key.toString().toStdString() << " is both \"" << seen.value(key).toStdString() << "\" and \""
                    << text.toStdString() << '"';
                seen.insert(key, text);
            }
            EXPECT_GE(seen.size(), 2);
        }
    }
}

// Alt and a button's letter press that button, on the printers screen and the new-label wizard.
TEST_F(DialogMnemonics, AltAndTheLetterPressesTheButton)
{
    for (const Screen& screen : Screens()) {
        if (std::string(screen.Name) != "printers" && std::string(screen.Name) != "new label") continue;
        SCOPED_TRACE(screen.Name);
        std::unique_ptr<QWidget> window = screen.Open(*this);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        Settle();
        int pressed = 0;
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            const QKeySequence key = AltKey(*button);
            if (key.isEmpty() || !button->isVisible() || !button->isEnabled()) continue;
            SCOPED_TRACE(button->text().toStdString());
            // Only the press is looked for: what the button would do stays undone.
            QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
            QSignalSpy clicks(button, &QAbstractButton::clicked);
            QTest::keyClick(window.get(), static_cast<Qt::Key>(key[0].key()), Qt::AltModifier);
            EXPECT_TRUE(clicks.count() == 1 || clicks.wait(2000));
            ++pressed;
        }
        EXPECT_GE(pressed, 3);
    }
}

// A wizard's Back and Next keep the keys a desktop's wizards have, whatever letters its pages'
// buttons would take first: Alt+B and Alt+N in English, Alt+R and Alt+S in Spanish.
TEST_F(DialogMnemonics, AWizardsBackAndNextKeepTheirUsualKeys)
{
    struct Case {
        AppLanguage language;
        QKeySequence back, next;
    };
    const Case cases[] = {
        {AppLanguage::English, QKeySequence(Qt::ALT | Qt::Key_B), QKeySequence(Qt::ALT | Qt::Key_N)},
        {AppLanguage::Spanish, QKeySequence(Qt::ALT | Qt::Key_R), QKeySequence(Qt::ALT | Qt::Key_S)},
    };
    for (const Case& c : cases) {
        Texts::Current().Use(c.language);
        for (const Screen& screen : Screens()) {
            if (std::string(screen.Name) != "new label") continue;
            SCOPED_TRACE(c.language == AppLanguage::English ? "en" : "es");
            std::unique_ptr<QWidget> window = screen.Open(*this);
            window->show();
            Settle();
            EXPECT_EQ(AltKey(*window->findChild<QPushButton*>(QStringLiteral("BackButton"))), c.back);
            EXPECT_EQ(AltKey(*window->findChild<QPushButton*>(QStringLiteral("NextButton"))), c.next);
        }
    }
}

}  // namespace
}  // namespace TarelBarcode
