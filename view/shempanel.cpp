#include "view/shempanel.h"

#include <QAbstractSlider>
#include <QEnterEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QWheelEvent>

#include "scheme/drawcontext.h"

namespace view {

namespace {
constexpr int32_t kWheelStep = 20;
}

TShemPanel::TShemPanel(QWidget* owner) : TPaintPanel(owner) {
    SetColor(platform::toQColor(kPanelBackground));
    setFocusPolicy(Qt::ClickFocus);
    syncClientSize();
}

TShemPanel::~TShemPanel() {
    SetOpened(false);
    if (scheme::DC().CurDC == &m_canvasDc) scheme::DC().CurDC = nullptr;
}

void TShemPanel::SetOpened(bool value) {
    syncClientSize();
    if (value && !Opened()) PrepareDraw();
    ShemDocument::SetOpened(value);
}

void TShemPanel::SetZoom(uint32_t value) {
    syncClientSize();
    ShemDocument::SetZoom(value);
}

void TShemPanel::PrepareDraw() {
    syncClientSize();
    ShemDocument::PrepareDraw(m_canvasDc);
}

void TShemPanel::scrolled(int32_t dx, int32_t dy) {
    // Qt moves what is on screen and asks to paint only the strip the move uncovered.
    scroll(dx, dy);
}

void TShemPanel::invalidated() { update(); }

void TShemPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintPanel(painter, event->rect());
    if (!Opened()) return;
    syncClientSize();
    try {
        const QRect r = event->rect();
        // The picture has a pixel a point: a target with more device pixels (a high-resolution
        // screen, a grab or render into such a picture) is painted on directly.
        if (!OnPaint && painter.paintEngine()->paintDevice()->devicePixelRatioF() == 1.0) {
            // Whole repaints (zoom, resize, a new scheme) and strips uncovered by scrolling are
            // drawn into a picture from the objects that can reach them, and shown.
            paintArea(painter, r, Color(), m_frame);
            return;
        }
        platform::PainterDc dc(&painter);
        if (r == rect())
            paint(dc);
        else
            paint(dc, platform::fromQRect(r));
    } catch (const std::exception&) {
        // Painting stops at the first error; the next paint tries again.
    }
}

void TShemPanel::resizeEvent(QResizeEvent* event) {
    syncClientSize();
    TPaintPanel::resizeEvent(event);
}

void TShemPanel::wheelEvent(QWheelEvent* event) {
    if (!MouseInside) {
        event->ignore();
        return;
    }
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // Touchpads open and close a scroll with events that carry no turn at all.
    if (delta == 0) {
        event->accept();
        return;
    }
    const int32_t step = delta > 0 ? kWheelStep : -kWheelStep;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const Qt::MouseButtons buttons = event->buttons();
    const bool vertical = (mods == Qt::ShiftModifier && buttons == Qt::NoButton) ||
                          (mods == Qt::NoModifier && buttons == Qt::RightButton);
    if (vertical) {
        if (ScrollBarY)
            ScrollBarY->setValue(ScrollBarY->value() + step);
        else
            SetShiftScreenY(ShiftScreenY() + step);
    } else {
        if (ScrollBarX)
            ScrollBarX->setValue(ScrollBarX->value() + step);
        else
            SetShiftScreenX(ShiftScreenX() + step);
    }
    event->accept();
}

void TShemPanel::enterEvent(QEnterEvent* event) {
    TPaintPanel::enterEvent(event);
    if (focusPolicy() == Qt::NoFocus || !isEnabled() || !isVisible()) return;
    setFocus(Qt::MouseFocusReason);
    MouseInside = true;
}

void TShemPanel::leaveEvent(QEvent* event) {
    TPaintPanel::leaveEvent(event);
    MouseInside = false;
}

}  // namespace view
