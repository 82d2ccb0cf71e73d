#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "platform/notice.h"
#include "support/fixtures.h"
#include "support/recordingdc.h"
#include "view/shempanel.h"

using platform::Point;
using view::TShemPanel;

namespace {

// A panel that remembers the regions it was asked to paint.
class WatchedPanel : public TShemPanel {
public:
    QRegion painted;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        painted += event->region();
        ++paints;
        TShemPanel::paintEvent(event);
    }
};

class Panel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixtures::registerClasses(); }

    // Shows the panel and waits until its first paint is over.
    static void showAndSettle(WatchedPanel& panel, int w, int h) {
        panel.resize(w, h);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        QCoreApplication::processEvents();
        panel.painted = QRegion();
    }

    // A block with a label, a green line near the corner and a blue one far outside a small panel.
    void writeSmallScheme() {
        auto frag = fixtures::lineFragment({{{0, 0}, {20, 0}}});
        fixtures::writeLibrary(dir.file("frag.frg"), {{1, frag.get()}});
        fixtures::SchemeSpec spec;
        spec.fragLibName = "C:\\SCHEMES\\FRAG.FRG";
        auto manual = fixtures::block<blocks::TBlockManual>(1, {30, 30}, 0xFFFFFF);
        manual->Label = "QS1";
        spec.objects.push_back(std::move(manual));
        spec.objects.push_back(fixtures::line({10, 10}, {60, 10}, 0x00FF00));
        spec.objects.push_back(fixtures::line({5000, 10}, {5100, 10}, 0x0000FF));
        fixtures::writeScheme(dir.file("ss1.shm"), spec);
    }
    void open(TShemPanel& panel) {
        panel.document().setProgramDir(dir.path().string() + "/");
        panel.SetShemFileName(dir.file("ss1.shm"));
        panel.SetOpened(true);
    }

    fixtures::TempDir dir;
    platform::CollectingNoticeSink sink;
    platform::NoticeSinkScope scope{sink};
    scheme::DrawScope drawScope;
};

QRegion paintedAfter(WatchedPanel& panel, const std::function<void()>& change) {
    panel.painted = QRegion();
    change();
    QCoreApplication::processEvents();
    return panel.painted;
}

}  // namespace

TEST_F(Panel, ShiftsScrollTheContentAndRepaintOnlyTheUncoveredStrip) {
    WatchedPanel panel;
    showAndSettle(panel, 200, 100);
    EXPECT_EQ(paintedAfter(panel, [&] { panel.SetShiftScreenX(20); }), QRegion(180, 0, 20, 100));
    EXPECT_EQ(paintedAfter(panel, [&] { panel.SetShiftScreenX(0); }), QRegion(0, 0, 20, 100));
    EXPECT_EQ(paintedAfter(panel, [&] { panel.SetShiftScreenY(-10); }), QRegion(0, 0, 200, 10));
    EXPECT_EQ(paintedAfter(panel, [&] { panel.SetShiftScreenY(-10); }), QRegion());  // same value
    // A zoom change repaints everything; at 200 % a shift of 10 units is 20 pixels.
    EXPECT_EQ(paintedAfter(panel, [&] { panel.SetZoom(200); }), QRegion(0, 0, 200, 100));
    EXPECT_EQ(paintedAfter(panel, [&] { panel.SetShiftScreenY(panel.ShiftScreenY() + 10); }), QRegion(0, 80, 200, 20));
}

TEST_F(Panel, ZoomKeepsTheCentreOfTheWidget) {
    WatchedPanel panel;
    showAndSettle(panel, 800, 600);
    panel.SetZoom(200);
    EXPECT_EQ(panel.ShiftScreenX(), 200);
    EXPECT_EQ(panel.ShiftScreenY(), 150);
    Point p{400, 300};
    panel.ShemToScreen(&p, 1);
    EXPECT_EQ(p, (Point{400, 300}));
}

TEST_F(Panel, WheelNotchesMoveShiftsOrScrollBars) {
    struct Case {
        const char* what;
        Qt::KeyboardModifiers mods;
        Qt::MouseButtons buttons;
        int delta;
        int32_t dx;
        int32_t dy;
    };
    const Case cases[] = {
        {"forward", Qt::NoModifier, Qt::NoButton, 120, 20, 0},
        {"backward", Qt::NoModifier, Qt::NoButton, -120, -20, 0},
        {"shift", Qt::ShiftModifier, Qt::NoButton, 120, 0, 20},
        {"shift backward", Qt::ShiftModifier, Qt::NoButton, -240, 0, -20},
        {"right button", Qt::NoModifier, Qt::RightButton, 120, 0, 20},
        {"shift and control", Qt::ShiftModifier | Qt::ControlModifier, Qt::NoButton, 120, 20, 0},
        {"shift and right button", Qt::ShiftModifier, Qt::RightButton, 120, 20, 0},
        {"left button", Qt::NoModifier, Qt::LeftButton, 120, 20, 0},
        {"no turn (touchpad phases)", Qt::NoModifier, Qt::NoButton, 0, 0, 0},
    };
    TShemPanel panel;
    panel.resize(100, 100);
    const auto wheel = [&](Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, int delta) {
        QWheelEvent e(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta), buttons, mods, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&panel, &e);
        return e.isAccepted();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t x = panel.ShiftScreenX();
        const int32_t y = panel.ShiftScreenY();
        EXPECT_TRUE(wheel(c.mods, c.buttons, c.delta));
        EXPECT_EQ(panel.ShiftScreenX() - x, c.dx);
        EXPECT_EQ(panel.ShiftScreenY() - y, c.dy);
    }

    // With scroll bars the bars move, and whoever listens to them sets the shift.
    QScrollBar barX(Qt::Horizontal), barY(Qt::Vertical);
    barX.setRange(-1000, 1000);
    barY.setRange(-1000, 1000);
    panel.ScrollBarX = &barX;
    panel.ScrollBarY = &barY;
    const int32_t x = panel.ShiftScreenX();
    wheel(Qt::NoModifier, Qt::NoButton, 120);
    wheel(Qt::ShiftModifier, Qt::NoButton, -120);
    EXPECT_EQ(barX.value(), 20);
    EXPECT_EQ(barY.value(), -20);
    EXPECT_EQ(panel.ShiftScreenX(), x);

    // Outside the panel the notch is left to the window.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&panel, &leave);
    EXPECT_FALSE(panel.MouseInside);
    EXPECT_FALSE(wheel(Qt::NoModifier, Qt::NoButton, 120));
    EXPECT_EQ(barX.value(), 20);
}

TEST_F(Panel, EnteringTakesTheFocusWhenThePanelCanHaveIt) {
    WatchedPanel panel;
    QEvent leave(QEvent::Leave);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    EXPECT_TRUE(panel.MouseInside);
    QCoreApplication::sendEvent(&panel, &leave);
    QCoreApplication::sendEvent(&panel, &enter);  // hidden: it cannot take the focus
    EXPECT_FALSE(panel.MouseInside);

    showAndSettle(panel, 100, 100);
    panel.activateWindow();
    QCoreApplication::sendEvent(&panel, &enter);
    EXPECT_TRUE(panel.MouseInside);
    EXPECT_TRUE(panel.hasFocus());
}

TEST_F(Panel, OpensThroughItsOwnCanvasAndPaintsOnlyWhatIsInView) {
    // A block with a label measures its text while it loads: the panel lends its canvas.
    writeSmallScheme();
    scheme::DC().CurDC = nullptr;
    {
        WatchedPanel panel;
        open(panel);
        ASSERT_TRUE(panel.Opened());
        EXPECT_TRUE(sink.entries.empty()) << sink.texts().front();
        EXPECT_EQ(scheme::DC().CurPanel, &panel.view());

        showAndSettle(panel, 200, 100);
        platform::RecordingDc rec;
        panel.document().paint(rec, panel.viewport());
        const auto drew = [&](const std::string& call) {
            return std::find(rec.calls.begin(), rec.calls.end(), call) != rec.calls.end();
        };
        EXPECT_TRUE(drew("moveTo 10 10"));
        EXPECT_FALSE(drew("moveTo 5000 10"));  // far outside the panel: not even asked to draw
        rec.calls.clear();
        panel.SetShiftScreenX(4990);
        panel.document().paint(rec, panel.viewport());
        EXPECT_TRUE(drew("moveTo 5000 10"));
        EXPECT_FALSE(drew("moveTo 10 10"));

        // On screen: the green line at its place after scrolling back.
        panel.SetShiftScreenX(0);
        const QImage shot = panel.grab().toImage();
        EXPECT_EQ(shot.pixelColor(30, 10), QColor(0, 255, 0));
        EXPECT_EQ(shot.pixelColor(30, 60), QColor(0, 96, 96));

        // A whole repaint goes through a picture kept by the panel: the pixels are those of
        // painting straight onto the panel's background.
        QImage expected(panel.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(QColor(0, 96, 96));
        {
            QPainter p(&expected);
            platform::PainterDc direct(&p);
            panel.document().paint(direct, panel.viewport());
        }
        EXPECT_EQ(shot.convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);

        // A strip (as scrolling uncovers it) is painted from the objects near it alone, and
        // comes out as the whole repaint has it.
        for (const QRect strip : {QRect(20, 0, 20, 100), QRect(0, 5, 200, 10), QRect(25, 8, 13, 5)}) {
            QImage part(panel.size(), QImage::Format_ARGB32_Premultiplied);
            part.fill(Qt::magenta);
            panel.render(&part, strip.topLeft(), QRegion(strip));  // placed where it belongs
            EXPECT_EQ(part.copy(strip), expected.copy(strip)) << strip.x() << "," << strip.y();
            EXPECT_EQ(part.pixelColor(strip.right() + 1 < part.width() ? strip.right() + 1 : 0, 99),
                      QColor(Qt::magenta));  // nothing painted outside it
        }
    }
    // Nothing keeps pointing at the panel's canvas or fragments once it is gone.
    EXPECT_EQ(scheme::DC().CurDC, nullptr);
    EXPECT_EQ(scheme::DC().CurPanel, nullptr);
    EXPECT_EQ(scheme::DC().Fragments, nullptr);
}

TEST_F(Panel, PaintsAtTheFullResolutionOfATargetWithTwoDevicePixelsAPoint) {
    // On a screen (or into a picture) of two device pixels a point, every device pixel is drawn:
    // the picture is that of painting straight onto it, not a picture of half the size scaled up.
    writeSmallScheme();
    WatchedPanel panel;
    open(panel);
    ASSERT_TRUE(panel.Opened());
    showAndSettle(panel, 200, 100);
    const auto picture = [&panel](const QColor& fill) {
        QImage image(panel.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(fill);
        return image;
    };
    QImage shot = picture(Qt::magenta);
    panel.render(&shot);
    QImage expected = picture(platform::toQColor(view::kPanelBackground));
    {
        QPainter p(&expected);
        platform::PainterDc direct(&p);
        panel.document().paint(direct, panel.viewport());
    }
    EXPECT_EQ(shot, expected);
}
