#include "MainViewFixture.h"

#include "support/Widgets.h"
#include "ui/styles/Skins.h"
#include "ui/styles/StyleSheet.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <set>

namespace {

using TarelBarcode::UI::Styles::AppSkin;
using TarelBarcode::UI::Styles::ContrastRatio;
using TarelBarcode::UI::Styles::Skins;

// How many pixels of the control drawn with the keys stand out (3:1) from the same pixels drawn
// without them: a ring, a frame or a caret the eye finds.
int StandingOut(QWidget& control)
{
    const QImage with = control.grab().toImage();
    control.clearFocus();
    Settle();
    const QImage without = control.grab().toImage();
    control.setFocus(Qt::TabFocusReason);
    Settle();
    int count = 0;
    for (int y = 0; y < std::min(with.height(), without.height()); ++y)
        for (int x = 0; x < std::min(with.width(), without.width()); ++x)
            if (ContrastRatio(with.pixelColor(x, y), without.pixelColor(x, y)) >= 3.0) ++count;
    return count;
}

QString Describe(const QWidget& control)
{
    return QString::fromLatin1(control.metaObject()->className()) + QLatin1Char(' ') + control.objectName()
        + QLatin1Char(' ') + control.property("class").toString();
}

// Tab from the start around the window until the focus comes back (or 80 presses); each control
// reached must show it has the keys. The controls that don't are returned.
QStringList WalkWithTab(QWidget& start, int* reached = nullptr)
{
    start.setFocus(Qt::TabFocusReason);
    Settle();
    QStringList unseen;
    std::set<QWidget*> visited;
    for (int press = 0; press < 80; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Settle();
        QWidget* focused = QApplication::focusWidget();
        if (!focused || !visited.insert(focused).second) break;
        // Its ring is at least a line along its shorter side.
        const int needed = std::max(8, std::min(focused->width(), focused->height()) / 2);
        if (const int seen = StandingOut(*focused); seen < needed)
            unseen << Describe(*focused) + QStringLiteral(": %1 of %2").arg(seen).arg(needed);
    }
    if (reached) *reached = static_cast<int>(visited.size());
    return unseen;
}

class FocusRings : public MainViewFixture {};

// The window's controls from the code panel on, in every skin: a Space then presses what the eye
// sees has the keys.
TEST_F(FocusRings, EveryControlTabReachesInTheWindowShowsItHasTheKeys)
{
    vm().Controller().SetDocument(SampleLabel());
    ASSERT_TRUE(ShowActive());
    auto* code = Find<QPlainTextEdit>(QStringLiteral("Code"));
    ASSERT_TRUE(code && code->isVisible());
    for (const AppSkin skin : Skins::All()) {
        SCOPED_TRACE(TarelBarcode::Core::EnumName(skin).toStdString());
        Skins::Apply(skin);
        Pump();
        int reached = 0;
        const QStringList unseen = WalkWithTab(*code, &reached);
        EXPECT_GE(reached, 20);
        EXPECT_TRUE(unseen.isEmpty()) << unseen.join(QLatin1Char('\n')).toStdString();
    }
    Skins::Apply(AppSkin::TarelLight);
}

// Pictures of the window with the keys on a tool button of the code panel, of the status bar and
// of the ribbon, in a light and a dark skin; kept under xvfb-run.
TEST_F(FocusRings, PicturesOfFocusedButtons)
{
    const auto folder = TarelBarcode::Testing::PictureFolder();
    if (!folder) GTEST_SKIP() << "pictures are taken by the run under xvfb-run";
    vm().Controller().SetDocument(SampleLabel());
    ASSERT_TRUE(ShowActive());
    for (const AppSkin skin : {AppSkin::TarelLight, AppSkin::TarelNight}) {
        Skins::Apply(skin);
        Pump();
        for (const char* name : {"Copy", "StatusZoomIn", "Ribbon"}) {
            auto* button = Find<QWidget>(QString::fromLatin1(name));
            if (!button) {
                // The first of the ribbon's buttons that can be pressed.
                for (auto* b : Find<QWidget>(QStringLiteral("RibbonPage"))->findChildren<QToolButton*>())
                    if (b->isVisible() && b->isEnabled()
                        && TarelBarcode::UI::Styles::HasStyleClass(b, QStringLiteral("ribbon"))) {
                        button = b;
                        break;
                    }
            }
            ASSERT_TRUE(button) << name;
            button->setFocus(Qt::TabFocusReason);
            Pump();
            TarelBarcode::Testing::SaveChecked(
                view->grab().toImage(),
                *folder
                    + QStringLiteral("/focus-%1-%2.png")
                          .arg(QString::fromLatin1(name), TarelBarcode::Core::EnumName(skin)));
        }
    }
    Skins::Apply(AppSkin::TarelLight);
}

}  // namespace
