#pragma once
// TShemPanel: the widget that shows one scheme. Loading, zoom and scroll arithmetic and painting
// live in ShemDocument; the panel scrolls its window content when a shift changes (only the
// uncovered strip is painted again), repaints everything when the zoom changes, and turns wheel
// notches into shifts.

#include <QPointer>
#include <optional>

#include <QImage>
#include <QPainter>

#include "platform/painterdc.h"
#include "view/paintpanel.h"
#include "view/shemdocument.h"

class QAbstractSlider;

namespace view {

class TShemPanel : public TPaintPanel, public ShemDocument {
    Q_OBJECT
public:
    explicit TShemPanel(QWidget* owner = nullptr);
    ~TShemPanel() override;

    /// When set, a wheel notch moves this bar (and whoever listens to it) instead of the shift.
    QPointer<QAbstractSlider> ScrollBarX;
    QPointer<QAbstractSlider> ScrollBarY;
    /// Kept for the windows that set it; the panel does not use it.
    QPointer<QWidget> Memo;
    /// The mouse is over the panel; true after construction.
    bool MouseInside = true;

    /// Loads or closes. The panel measures the texts of a loading scheme on its own canvas.
    /// File and stream errors before the objects are read pass to the caller.
    void SetOpened(bool value) override;
    /// Zooms around the centre of the widget as it is now, shown or not.
    void SetZoom(uint32_t value) override;
    /// Makes this panel the target of the drawing context, on its canvas, with its fragments.
    void PrepareDraw();
    using ShemDocument::PrepareDraw;

signals:
    /// The panel's own navigation changed the zoom or shift: a Ctrl+wheel notch, a middle-button drag.
    void viewChanged();

public:
protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    void scrolled(int32_t dx, int32_t dy) override;
    void invalidated() override;

private:
    // A hidden widget hears of its size only when it is shown; the arithmetic needs it before.
    void syncClientSize() { setClientSize(width(), height()); }

    // The panel's canvas outside painting: texts are measured on it while a scheme loads.
    QImage m_canvasImage{1, 1, QImage::Format_ARGB32_Premultiplied};
    QImage m_frame;  ///< what is repainted is drawn here, then shown
    QPainter m_canvasPainter{&m_canvasImage};
    // A middle-button drag: the pixel and the shift it began at.
    std::optional<QPoint> m_dragFrom;
    Point m_dragShift{};
    platform::PainterDc m_canvasDc{&m_canvasPainter};
};

}  // namespace view
