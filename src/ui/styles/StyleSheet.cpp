#include "ui/styles/StyleSheet.h"

#include <QRegularExpression>
#include <QStyle>
#include <QWidget>

#include <cmath>

namespace TarelBarcode::UI::Styles {

namespace {

// Qt has no opacity for a whole widget in a style sheet: disabled ribbon text takes the ink at
// 45 %; disabled icons are faded by the icon engine itself.
constexpr QStringView kTemplate = uR"qss(
QDialog { background: @TarelPanelBrush; }
QFrame[class~="panel"] { background: @TarelPanelBrush; }
QLabel[class~="muted"] { color: @TarelMutedBrush; }
*[class~="strong"] { font-weight: 600; }
QLabel[class~="message"] { font-size: 12.5px; }
QLabel[class~="fine"], QCheckBox[class~="fine"], QRadioButton[class~="fine"], QComboBox[class~="fine"],
QAbstractSpinBox[class~="fine"] { font-size: 12px; }
QLabel[class~="tiny"] { font-size: 11px; }
QCheckBox[class~="aside"] { margin-left: 8px; }
QComboBox[class~="zoom"] { margin-left: 4px; margin-top: 1px; }
QCheckBox[class~="marker"], QRadioButton[class~="marker"] { padding-left: 4px; min-height: 24px; max-height: 24px; }
QToolButton[class~="noIndicator"]::menu-indicator { image: none; width: 0px; }
QToolButton[class~="boldLetter"] { font-weight: 700; }
QToolButton[class~="italicLetter"] { font-style: italic; }
QToolButton[class~="underlineLetter"] { text-decoration: underline; }
QLabel[class~="rowName"] { font-weight: 600; font-size: 12.5px; }
QToolButton[class~="ribbon"][class~="rowAction"] { padding: 3px; }
QLineEdit[class~="dots"] { lineedit-password-character: 9679; }
QLineEdit[class~="inlineEdit"] {
    padding: 0px 2px 0px 2px; border: 2px solid @TarelCyanBrush; background: #FFFFFF; color: #000000;
}
QScrollArea[class~="clear"] { background: transparent; }

QFrame[class~="dialogFrame"] { background: @TarelPanelBrush; border-radius: 0px; }
QFrame[class~="dialogFrame"][class~="dialogCard"] { border-radius: 10px; }
QFrame[class~="dialogBar"] { background: @TarelNightBrush; }
QFrame[class~="dialogBar"][class~="dialogCard"] { border-top-left-radius: 10px; border-top-right-radius: 10px; }
QToolButton[class~="dialogBack"] {
    background: transparent; color: #FFFFFF; border: none; font-size: 24px; padding: 0px 14px 4px 14px;
}
QLabel[class~="dialogTitle"] { color: #FFFFFF; font-size: 16px; font-weight: 600; background: transparent; }
QFrame[class~="languageSwitch"] {
    border-radius: 12px; padding: 2px; background: rgba(127, 140, 165, 31); border: 1px solid rgba(127, 140, 165, 89);
}
QFrame[class~="buttonBar"] { background: @TarelSurfaceBrush; border: none; border-top: 1px solid @TarelLineBrush; }

QLabel[class~="icon"] { min-width: 18px; max-width: 18px; min-height: 18px; max-height: 18px; }
QLabel[class~="icon"][class~="big"] { min-width: 28px; max-width: 28px; min-height: 28px; max-height: 28px; }

QToolButton[class~="ribbon"], QPushButton[class~="ribbon"] {
    background: transparent; border: none; padding: 1px 6px 1px 6px; min-height: 22px;
    border-radius: 5px; font-size: 12px; color: @TarelInkBrush; icon-size: 16px; qproperty-iconSize: 16px 16px;
}
QToolButton[class~="ribbon"]:hover, QPushButton[class~="ribbon"]:hover { background: @TarelHoverBrush; }
QToolButton[class~="ribbon"]:pressed, QPushButton[class~="ribbon"]:pressed { background: @TarelSelectedBrush; }
QToolButton[class~="ribbon"]:checked, QPushButton[class~="ribbon"]:checked {
    background: rgba(34, 195, 230, 51); color: @TarelCheckedInk;
}
QToolButton[class~="ribbon"]:disabled, QPushButton[class~="ribbon"]:disabled {
    background: transparent; color: @TarelInkBrush/45;
}
QToolButton[class~="big"], QPushButton[class~="big"] {
    min-width: 58px; padding: 4px 6px 4px 6px; icon-size: 28px; qproperty-iconSize: 28px 28px;
}

QFrame[class~="group"] { background: transparent; border: none; border-right: 1px solid @TarelLineBrush; padding: 0px 8px 0px 8px; }
QFrame[class~="group"][class~="last"] { border: none; }
QLabel[class~="groupLabel"] { font-size: 11px; color: @TarelMutedBrush; margin: 2px 0px 4px 0px; qproperty-alignment: AlignCenter; }
QWidget[class~="ribbonPanel"] { background: @TarelRibbonBrush; }
QFrame[class~="rule"] { background: @TarelLineBrush; border: none; }
QFrame[class~="ribbonBar"] { background: @TarelRibbonBrush; min-height: 100px; max-height: 100px; margin: 4px 6px 0px 6px; }

QFrame[class~="panelHeader"] {
    background: @TarelSurfaceBrush; border: none; border-bottom: 1px solid @TarelLineBrush;
    min-height: 32px; max-height: 32px; padding: 0px 12px 0px 12px;
}
QToolButton[class~="panelToggle"], QPushButton[class~="panelToggle"] {
    background: @TarelSurfaceBrush; border: none; border-bottom: 1px solid @TarelLineBrush; border-radius: 0px;
    min-height: 32px; max-height: 32px; padding: 0px 12px 0px 12px; text-align: left; color: @TarelInkBrush;
}
QToolButton[class~="panelToggle"]:hover, QPushButton[class~="panelToggle"]:hover { background: @TarelSelectedBrush; }
QLabel[class~="chevron"] { font-size: 13px; color: @TarelMutedBrush; background: transparent; }
QLabel[class~="panelTitle"] { font-size: 12px; font-weight: 600; color: @TarelInkBrush; background: transparent; }

QToolButton[class~="lang"], QPushButton[class~="lang"] {
    padding: 2px 10px 2px 10px; min-width: 38px; font-size: 12px; font-weight: 600; border-radius: 10px;
    background: transparent; border: none;
}
QToolButton[class~="lang"]:checked, QPushButton[class~="lang"]:checked { background: @TarelAccentFill; color: @TarelOnAccentBrush; }

QTabWidget[class~="ribbon"]::pane { border: none; padding: 0px; background: @TarelRibbonBrush; }
QTabWidget[class~="ribbon"] > QTabBar { background: @TarelRibbonBrush; }
QTabWidget[class~="ribbon"] > QTabBar::tab {
    font-size: 13px; min-height: 32px; padding: 0px 14px 0px 14px; color: @TarelInkBrush;
    background: transparent; border: none; border-bottom: 2px solid transparent;
}
QTabWidget[class~="ribbon"] > QTabBar::tab:hover { background: @TarelHoverBrush; }
QTabWidget[class~="ribbon"] > QTabBar::tab:selected { background: @TarelRibbonBrush; border-bottom: 2px solid @TarelCyanBrush; }
QTabWidget[class~="ribbon"] > QTabBar::tab:first, QTabWidget[class~="ribbon"] > QTabBar::tab:first:hover {
    background: @TarelNightColor; color: #FFFFFF;
}
QTabWidget[class~="ribbon"] > QTabBar::tab:first:selected { background: @TarelNightColor; color: #FFFFFF; border-bottom: 2px solid @TarelGoldColor; }

QPushButton[class~="accent"] {
    background: @TarelAccentFill; color: @AccentButtonForeground; border: 1px solid @SystemAccentColorDark1;
    border-radius: 4px; padding: 4px 12px 4px 12px;
}
QPushButton[class~="accent"]:hover { border-color: @TarelInkBrush; color: @AccentButtonForegroundPointerOver; }
QPushButton[class~="accent"]:pressed { background: @SystemAccentColorDark1; color: @AccentButtonForegroundPressed; }
QPushButton[class~="accent"]:disabled { background: @TarelSurfaceBrush; color: @TarelMutedBrush; border-color: @TarelLineBrush; }

QPlainTextEdit[class~="code"], QTextEdit[class~="code"] {
    background: @TarelCodeBrush; color: @TarelCodeInkBrush; font-family: "DejaVu Sans Mono", "Liberation Mono", monospace;
}
QPlainTextEdit#Code[class~="code"] { font-size: 12.5px; selection-background-color: @TarelCyanBrush/25; }
QLabel[class~="muted"][class~="byteCount"] { font-size: 12px; }
QLabel[class~="sendStatus"] { font-size: 11.5px; }
QLabel[class~="sendStatus"][class~="error"] { color: @TarelErrorInk; }
QFrame[class~="warningsPane"] { border: none; border-left: 1px solid @TarelLineBrush; }
QLabel[class~="muted"][class~="paneHeading"] { font-size: 11px; font-weight: 600; }
QLabel[class~="allClear"] { font-size: 12px; color: @TarelGoodInk; }
QLabel[class~="warningItem"] {
    background: #EEF2F7; border-radius: 6px; padding: 6px 8px 6px 8px; font-size: 12px; color: #1A2335;
}
QLabel[class~="warningItem"][class~="Warning"] { background: #FFF3DD; }
QLabel[class~="warningItem"][class~="Error"] { background: #FDECEC; }
)qss";

// The keyboard's place on a control the style sheet draws without Fusion's frame, where no ring
// of its own (FocusRing) is drawn over it. It comes after every other rule of a sheet.
constexpr QStringView kFocusTemplate = uR"qss(
QPlainTextEdit:focus, QTextEdit:focus { border: 2px solid @TarelFocusBrush; }
QPlainTextEdit[class~="code"]:focus { border: 2px solid @TarelCodeInkBrush; }
)qss";

// Fingers need larger targets: taller fields and buttons, wider scroll bars, larger boxes. The
// sizes are those of StyleSheet.h's Touch constants. A view's own sheet gets this one after it.
// A spin box whose arrows the sheet sizes loses Fusion's frame: the sheet gives it one of its own.
constexpr QStringView kTouchTemplate = uR"qss(
QPushButton, QComboBox, QLineEdit, QAbstractSpinBox, QCheckBox, QRadioButton { min-height: 34px; }
QCheckBox[class~="marker"], QRadioButton[class~="marker"] { min-height: 34px; max-height: 34px; }
QCheckBox::indicator, QRadioButton::indicator { width: 22px; height: 22px; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { width: 22px; }
QAbstractSpinBox {
    border: 1px solid @TarelMutedBrush; border-radius: 3px; padding: 1px 1px 1px 3px;
    background: palette(base); color: palette(text);
}
QAbstractSpinBox:focus { border: 2px solid @TarelFocusBrush; padding: 0px 0px 0px 2px; }
QAbstractSpinBox:disabled { border-color: @TarelLineBrush; color: @TarelMutedBrush; }
QToolButton[class~="ribbon"][class~="rowAction"] { min-width: 34px; }
QScrollBar:vertical { width: 18px; }
QScrollBar:horizontal { height: 18px; }
QMenu::item { padding: 10px 24px 10px 24px; }
QTabBar::tab { min-height: 40px; }
QListView::item, QTreeView::item, QTableView::item { min-height: 36px; }
QToolButton { min-height: 34px; }
QToolButton[class~="ribbon"], QPushButton[class~="ribbon"] { min-height: 34px; }
QToolButton[class~="panelEdge"] { min-width: 34px; min-height: 34px; }
QFrame[class~="panelHeader"], QToolButton[class~="panelToggle"], QPushButton[class~="panelToggle"] {
    min-height: 40px; max-height: 40px;
}
QTabWidget[class~="ribbon"] > QTabBar::tab { min-height: 44px; }
QFrame[class~="ribbonBar"] { min-height: 136px; max-height: 136px; }
QToolButton[class~="lang"], QPushButton[class~="lang"] { min-height: 30px; }
QFrame[class~="languageSwitch"] { padding: 0px; }
)qss";

}  // namespace

QStringView StyleSheetTemplate()
{
    return kTemplate;
}

QStringView TouchStyleSheetTemplate()
{
    return kTouchTemplate;
}

QStringView FocusStyleSheetTemplate()
{
    return kFocusTemplate;
}

QString RenderStyleSheet(const QHash<QString, QColor>& resources)
{
    return RenderStyleSheet(resources, kTemplate) + RenderStyleSheet(resources, kFocusTemplate);
}

QString RenderStyleSheet(const QHash<QString, QColor>& resources, QStringView sheetTemplate)
{
    static const QRegularExpression reference(QStringLiteral(R"(@([A-Za-z0-9]+)(?:/(\d+))?)"));
    QString sheet;
    qsizetype last = 0;
    const QString source = sheetTemplate.toString();
    for (auto it = reference.globalMatch(source); it.hasNext();) {
        const auto match = it.next();
        sheet += QStringView(source).mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        const auto found = resources.constFind(match.captured(1));
        if (found == resources.constEnd()) {
            sheet += match.captured();
            continue;
        }
        const QColor& c = *found;
        if (match.hasCaptured(2)) {
            const int alpha = static_cast<int>(std::lround(match.captured(2).toInt() * 2.55));
            sheet += QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
        } else {
            sheet += c.name(QColor::HexRgb);
        }
    }
    sheet += QStringView(source).mid(last);
    return sheet;
}

namespace {

QStringList Classes(const QWidget* widget)
{
    return widget->property("class").toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void Repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

}  // namespace

void SetStyleClasses(QWidget* widget, const QString& classes)
{
    widget->setProperty("class", classes.simplified());
    Repolish(widget);
}

void AddStyleClass(QWidget* widget, const QString& name)
{
    QStringList classes = Classes(widget);
    if (classes.contains(name)) return;
    classes << name;
    SetStyleClasses(widget, classes.join(QLatin1Char(' ')));
}

void RemoveStyleClass(QWidget* widget, const QString& name)
{
    QStringList classes = Classes(widget);
    if (classes.removeAll(name) == 0) return;
    SetStyleClasses(widget, classes.join(QLatin1Char(' ')));
}

bool HasStyleClass(const QWidget* widget, const QString& name)
{
    return Classes(widget).contains(name);
}

}  // namespace TarelBarcode::UI::Styles
