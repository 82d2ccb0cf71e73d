#include "view/shempanel.h"

#include <QAbstractSlider>
#include <QEnterEvent>
#include <QMouseEvent>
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
    // Qt moves what is on screen and asks to paint only the strip the move uncovered.
    m_view.onScrolled = [this](int32_t dx, int32_t dy) { scroll(dx, dy); };
    m_view.onInvalidated = [this] { update(); };
    syncClientSize();
}

TShemPanel::~TShemPanel() {
    SetOpened(false);
    if (scheme::DC().CurDC == &m_canvasDc) scheme::DC().CurDC = nullptr;
}

const LoadResult& TShemPanel::SetOpened(bool value) {
    syncClientSize();
    if (value == Opened()) return m_doc.lastLoad();
    if (value) PrepareDraw();
    const LoadResult& result = m_doc.SetOpened(value);
    // The view follows the loaded scheme: the zoom its header stores.
    if (value && result.headerRead) m_view.applyHeaderZoom(m_doc.header().zoom());
    update();
    return result;
}

void TShemPanel::SetZoom(uint32_t value) {
    syncClientSize();
    m_view.SetZoom(value);
}

void TShemPanel::centreOn(Point scheme) {
    syncClientSize();
    m_view.centreOn(scheme);
}

void TShemPanel::fitTo(const Rect& area) {
    syncClientSize();
    m_view.fitTo(area);
}

void TShemPanel::PrepareDraw() {
    syncClientSize();
    m_doc.PrepareDraw(m_canvasDc);
    auto& c = scheme::DC();
    c.CurPanel = &m_view;
    c.ViewRect = {0, 0, width(), height()};
}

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
            m_view.paintArea(m_doc, painter, r, Color(), m_frame);
            return;
        }
        m_view.Overlay.paintUnder(painter, m_doc.objects(), viewport(), r);
        {
            platform::PainterDc dc(&painter);
            if (r == rect())
                m_doc.paint(dc, viewport());
            else
                m_doc.paint(dc, viewport(), platform::fromQRect(r));
        }
        m_view.Overlay.paintOver(painter, viewport());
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
    const Qt::KeyboardModifiers mods = event->modifiers();
    const Qt::MouseButtons buttons = event->buttons();
    if (mods == Qt::ControlModifier && buttons == Qt::NoButton) {
        // Zoom at the cursor: the scheme point under it stays there.
        if (!Opened()) return event->accept();
        const QPoint at = event->position().toPoint();
        syncClientSize();
        m_view.zoomAround(zoomStepped(Zoom(), delta > 0 ? 1 : -1), Point{at.x(), at.y()});
        update();
        emit viewChanged();
        event->accept();
        return;
    }
    const int32_t step = delta > 0 ? kWheelStep : -kWheelStep;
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

void TShemPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::MiddleButton) return TPaintPanel::mousePressEvent(event);
    m_dragFrom = event->position().toPoint();
    m_dragShift = {ShiftScreenX(), ShiftScreenY()};
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void TShemPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragFrom || !(event->buttons() & Qt::MiddleButton)) return TPaintPanel::mouseMoveEvent(event);
    // The scheme point first grabbed follows the cursor.
    const QPoint d = event->position().toPoint() - *m_dragFrom;
    const int64_t z = Zoom();
    SetShiftScreenX(static_cast<int32_t>(m_dragShift.x - int64_t{d.x()} * 100 / z));
    SetShiftScreenY(static_cast<int32_t>(m_dragShift.y - int64_t{d.y()} * 100 / z));
    emit viewChanged();
    event->accept();
}

void TShemPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::MiddleButton || !m_dragFrom) return TPaintPanel::mouseReleaseEvent(event);
    m_dragFrom.reset();
    unsetCursor();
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
