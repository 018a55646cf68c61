#pragma once

#include "ui/services/AppSkin.h"

#include <QColor>
#include <QObject>
#include <QString>

namespace TarelBarcode::UI::Styles {

using Services::AppSkin;

// One entry of a skin picker: the skin, its name in the current language and three swatches.
class SkinOption : public QObject {
    Q_OBJECT
    Q_PROPERTY(AppSkin Skin READ Skin CONSTANT)
    Q_PROPERTY(QString Name READ Name NOTIFY NameChanged)
    Q_PROPERTY(QColor WindowSwatch READ WindowSwatch CONSTANT)
    Q_PROPERTY(QColor BrandSwatch READ BrandSwatch CONSTANT)
    Q_PROPERTY(QColor AccentSwatch READ AccentSwatch CONSTANT)
public:
    explicit SkinOption(AppSkin skin, QObject* parent = nullptr);

    AppSkin Skin() const { return skin_; }
    // Read afresh each time, so a language switch shows at once.
    QString Name() const;
    // The surface colour, not the window's: white swatches would vanish on a white list.
    QColor WindowSwatch() const { return window_; }
    QColor BrandSwatch() const { return brand_; }
    QColor AccentSwatch() const { return accent_; }

signals:
    void NameChanged();

private:
    AppSkin skin_;
    QColor window_, brand_, accent_;
};

}  // namespace TarelBarcode::UI::Styles
