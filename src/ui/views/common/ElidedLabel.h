#pragma once

#include <QEvent>
#include <QLabel>

namespace TarelBarcode::UI::Views {

// A one-line text cut with an ellipsis when it does not fit; the whole text is its tooltip. It asks
// for no width of its own, so a long text never pushes its neighbours aside.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    void SetFullText(const QString& text)
    {
        full_ = text;
        setToolTip(text);
        Elide();
    }
    QString FullText() const { return full_; }
    QSize minimumSizeHint() const override { return {20, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override { return {20, QLabel::sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        Elide();
    }
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        // A style sheet's font arrives after the text was first cut.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) Elide();
    }

private:
    void Elide()
    {
        const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, contentsRect().width()));
        if (shown != text()) setText(shown);
    }
    QString full_;
};

}  // namespace TarelBarcode::UI::Views
