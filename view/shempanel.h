#pragma once
// TShemPanel: the widget that shows one scheme. It owns the loaded scheme (a ShemDocument) and its
// view of it (a ShemView: zoom, shifts, what the windows draw over the scheme); the panel scrolls
// its window content when a shift changes (only the uncovered strip is painted again), repaints
// everything when the zoom changes, and turns wheel notches into shifts.

#include <QPointer>
#include <optional>

#include <QImage>
#include <QPainter>

#include "platform/painterdc.h"
#include "view/paintpanel.h"
#include "view/shemdocument.h"
#include "view/shemview.h"

class QAbstractSlider;

namespace view {

class TShemPanel : public TPaintPanel {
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

    /// The scheme the panel shows, and how it shows it.
    [[nodiscard]] ShemDocument& document() { return m_doc; }
    [[nodiscard]] const ShemDocument& document() const { return m_doc; }
    [[nodiscard]] ShemView& view() { return m_view; }
    [[nodiscard]] const ShemView& view() const { return m_view; }

    [[nodiscard]] uint16_t Zoom() const { return m_view.Zoom(); }
    [[nodiscard]] int32_t ShiftScreenX() const { return m_view.ShiftScreenX(); }
    [[nodiscard]] int32_t ShiftScreenY() const { return m_view.ShiftScreenY(); }
    [[nodiscard]] const Viewport& viewport() const { return m_view.viewport(); }
    [[nodiscard]] const std::string& ShemFileName() const { return m_doc.ShemFileName(); }
    [[nodiscard]] bool Opened() const { return m_doc.Opened(); }

    /// Loads or closes. The panel measures the texts of a loading scheme on its own canvas and,
    /// once the header is read, shows the scheme at the zoom the header stores. What kept the
    /// scheme closed, and the lists that could not be read, are in the result.
    const LoadResult& SetOpened(bool value);
    /// Zooms around the centre of the widget as it is now, shown or not.
    void SetZoom(uint32_t value);
    void SetShiftScreenX(int32_t value) { m_view.SetShiftScreenX(value); }
    void SetShiftScreenY(int32_t value) { m_view.SetShiftScreenY(value); }
    /// Shifts so that the scheme point is at the centre of the widget.
    void centreOn(Point scheme);
    /// Zoom and shifts that show the scheme area whole and centred in the widget.
    void fitTo(const Rect& area);
    void SetShemFileName(const std::string& name) { m_doc.SetShemFileName(name); }
    void setStates(std::shared_ptr<const blocks::StateMap> states) { m_doc.setStates(std::move(states)); }
    static bool CheckShemFile(const std::string& fileName, std::array<uint8_t, 28>& block) {
        return ShemDocument::CheckShemFile(fileName, block);
    }
    void ShemToScreen(Point* pts, int n) const { m_view.ShemToScreen(pts, n); }
    void ScreenToShem(Point* pts, int n) const { m_view.ScreenToShem(pts, n); }
    void SetMapping(platform::Dc& dc, bool scale, bool origin) const { m_view.SetMapping(dc, scale, origin); }
    /// Makes this panel the target of the drawing context, on its canvas, with its fragments.
    void PrepareDraw();

signals:
    /// The panel's own navigation changed the zoom or shift: a Ctrl+wheel notch, a middle-button drag.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // A hidden widget hears of its size only when it is shown; the arithmetic needs it before.
    void syncClientSize() { m_view.setClientSize(width(), height()); }

    ShemDocument m_doc;
    ShemView m_view;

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
