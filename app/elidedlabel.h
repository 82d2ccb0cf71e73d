#pragma once
// A one-line label that never asks for the width of its whole text: what does not fit ends in
// "…", and the hint always holds the whole text. Long captions (a circuit's name with the date of
// its scheme, a district's full name) so cannot push a window past the edge of a small screen.

#include <QLabel>

namespace app {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    /// The whole text; it is also the hint.
    void setText(const QString& text);
    /// The text as drawn at the label's present width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace app
