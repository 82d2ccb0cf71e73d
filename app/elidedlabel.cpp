/*
 * Draws a QLabel's text cut to its present width with a trailing ellipsis, keeps the full text as
 * the tooltip, and asks for only a few characters' width as its minimum.
 */
#include "app/elidedlabel.h"

#include <QPainter>
#include <QStyle>

namespace app {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setText(text);
}

void ElidedLabel::setText(const QString& text) {
    QLabel::setText(text);
    setToolTip(text);
}

QString ElidedLabel::shownText() const {
    // The width is the contents rectangle, so frame and margins are already left out; text that
    // fits comes back whole.
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const {
    // Room for a few characters and the ellipsis; the height of one line.
    const QMargins m = contentsMargins();
    // "Ww…" is just a sample width: two wide letters and the ellipsis, plus the left and right
    // margins.
    return {fontMetrics().horizontalAdvance(QStringLiteral("Ww…")) + m.left() + m.right(),
            QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    // QLabel's own painting is bypassed so the full text is never drawn; the label's alignment,
    // palette and enabled state are still used.
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(),
                          shownText(), foregroundRole());
}

}  // namespace app
