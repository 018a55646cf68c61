#include "ui/views/shell/LanguageSwitch.h"

#include "ui/assets/Icons.h"
#include "ui/localization/Texts.h"
#include "ui/styles/StyleSheet.h"
#include "ui/views/common/FormRows.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolButton>

namespace TarelBarcode::UI::Views {

using Localization::AppLanguage;
using Localization::Texts;

namespace {

// The globe, stroked in the colour the host gives the switch.
class Globe : public QWidget {
public:
    Globe() { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor ink = parentWidget()->palette().color(parentWidget()->foregroundRole());
        QSvgRenderer renderer(Assets::IconSvg(Assets::IconKey::IconGlobe, ink));
        renderer.setViewBox(Assets::IconExtent(Assets::IconKey::IconGlobe));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(rect()));
    }
};

}  // namespace

LanguageSwitch::LanguageSwitch(std::function<void(const QString&)> use, QWidget* parent)
    : QFrame(parent),
      use_(std::move(use))
{
    setObjectName(QStringLiteral("LanguageSwitch"));
    Styles::SetStyleClasses(this, QStringLiteral("languageSwitch"));
    Texts::Current().Bind(QStringLiteral("LanguageTip")).Subscribe(this, [this](const QString& tip) {
        setToolTip(tip);
    });
    QHBoxLayout* row = Form::Across(this, 2, {2, 2, 2, 2});
    auto* globe = new Globe;
    row->addSpacing(6);
    row->addWidget(globe);
    row->addSpacing(2);
    auto make = [this, row](const QString& text, const QString& code) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("Language") + text);
        button->setText(text);
        button->setCheckable(true);
        Styles::SetStyleClasses(button, QStringLiteral("lang"));
        connect(button, &QToolButton::clicked, this, [this, code] {
            use_(code);
            Sync();  // a click on the language in use must not uncheck it
        });
        row->addWidget(button);
        return button;
    };
    spanish_ = make(QStringLiteral("ES"), QStringLiteral("es"));
    english_ = make(QStringLiteral("EN"), QStringLiteral("en"));
    connect(&Texts::Current(), &Texts::LanguageChanged, this, &LanguageSwitch::Sync);
    Sync();
}

void LanguageSwitch::Sync()
{
    const bool spanish = Texts::Current().Language() == AppLanguage::Spanish;
    spanish_->setChecked(spanish);
    english_->setChecked(!spanish);
}

}  // namespace TarelBarcode::UI::Views
