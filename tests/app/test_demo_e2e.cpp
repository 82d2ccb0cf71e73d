// End to end on the demo installation: the program starts, every kind of scheme opens through the
// main window and shows, device states colour their squares as NPO.DB says, a device of code 800
// and above opens its detail scheme, and a scheme prints to PDF.

#include <gtest/gtest.h>

#include <QPdfWriter>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "app/frmmain.h"
#include "app/frmshema.h"
#include "app/program.h"
#include "app/tablegrid.h"
#include "blocks/equipmentstate.h"
#include "blocks/kinds.h"
#include "cli/demo.h"
#include "scheme/geometry.h"
#include "site/settings.h"
#include "support/fixtures.h"
#include "view/printlayout.h"
#include "view/shempanel.h"

namespace {

// Runs each test on a fresh demo installation with the program's main window shown and activated.
class Demo : public ::testing::Test {
protected:
    // Runs once per test suite, before any test in it.
    static void SetUpTestSuite() { fixtures::registerClasses(); }

    void SetUp() override {
        root = dir.path().string() + "/demo/";
        cli::writeDemoInstallation(root, false);
        // ProgramDir is process-wide, so it points at this test's installation before the Program
        // is built.
        site::ProgramDir() = root;
        program = std::make_unique<app::Program>(root + "session.ini", "demo");
        program->FrmMain->show();
        // Activation is what fills the circuit, station and substation grids that the test clicks
        // in.
        program->FrmMain->FormActivate();
    }
    void TearDown() override {
        // The Program is destroyed before the shared scheme path is cleared, so no window still
        // uses it.
        program.reset();
        blocks::CurrentSchemePath().clear();
    }

    // Collects the column-0 text of every row in the grid's model.
    static QStringList rows(const app::TableGrid* grid) {
        QStringList out;
        for (int r = 0; r < grid->model().rowCount(); ++r) out << grid->model().index(r, 0).data().toString();
        return out;
    }
    static void clickRow(app::TableGrid* grid, const QString& text) {
        const int row = static_cast<int>(rows(grid).indexOf(text));
        // A failed ASSERT here returns only from this helper, not from the test that called it.
        ASSERT_GE(row, 0) << text.toStdString() << " in " << rows(grid).join(",").toStdString();
        // The row is scrolled into view first, so its visual rectangle lies inside the viewport
        // the click goes to.
        grid->scrollTo(grid->model().index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model().index(row, 0)).center());
    }
    // The click lands 8 pixels from the left edge at half height.
    static void chooseKind(QRadioButton* rb) { QTest::mouseClick(rb, Qt::LeftButton, {}, QPoint(8, rb->height() / 2)); }

    // Pixels of the panel that are not its background.
    static int drawnPixels(view::TShemPanel& panel) {
        const QImage img = panel.grab().toImage();
        int n = 0;
        // Only every second pixel in each direction is sampled, so the count is about a quarter of
        // the pixels that differ from the background.
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2)
                if (img.pixelColor(x, y) != QColor(0, 96, 96)) ++n;
        return n;
    }

    fixtures::TempDir dir;
    std::string root;
    platform::CollectingNoticeSink sink;
    // The scope sends notices to sink for the fixture's lifetime. program is declared last, so it
    // is destroyed before the scope and the sink.
    platform::NoticeSinkScope scope{sink};
    std::unique_ptr<app::Program> program;
};

}  // namespace

TEST_F(Demo, EveryKindOfSchemeOpensAndShowsItsDevicesStates) {
    app::TFrmMain& main = *program->FrmMain;
    app::TFrmShemaKS& ks = *program->FrmShemaKS;
    // The demo has three circuits.
    ASSERT_EQ(rows(main.CircuitGrid).size(), 3);

    // Sectioning scheme at the station's place.
    clickRow(main.StationGrid, QString::fromUtf8("Самбір"));
    ASSERT_TRUE(sink.entries.empty()) << sink.texts().front();
    ASSERT_TRUE(ks.SP->Opened());
    // The resize only takes effect on screen after events are processed, so the grab that follows
    // sees the new size.
    ks.resize(1600, 900);
    QCoreApplication::processEvents();
    EXPECT_GT(drawnPixels(*ks.SP), 500);

    // The state squares: red for "1", green for "0", silver otherwise, at each block's mark point.
    ks.SP->SetZoom(300);
    int seen[3] = {0, 0, 0};
    for (const auto& o : ks.SP->document().objects().Items) {
        const auto* m = dynamic_cast<const blocks::TBlockManual*>(o.get());
        if (!m) continue;
        const blocks::TFragment* f = program->FrmShemaKS->SP->document().fragments().get(m->FragmentNo);
        ASSERT_NE(f, nullptr);
        // The fragment's mark point is rotated by the block's rotation step and then moved by the
        // block's origin, which gives the point in scheme coordinates.
        platform::Point mark = scheme::RotateByStep(m->rotationStep(), f->MarkPoint);
        mark = {mark.x + m->Origin.x, mark.y + m->Origin.y};
        // The view is shifted so the mark lies near the top-left of the panel and inside the
        // grabbed image.
        ks.SP->SetShiftScreenX(mark.x - 100);
        ks.SP->SetShiftScreenY(mark.y - 100);
        const QImage img = ks.SP->grab().toImage();
        platform::Point p = mark;
        // ShemToScreen converts the point in place to panel pixels for the colour lookup.
        ks.SP->ShemToScreen(&p, 1);
        const QColor c = img.pixelColor(p.x, p.y);
        if (m->StateCode == blocks::kStateOn) {
            EXPECT_EQ(c, QColor(255, 0, 0)) << m->EqCode;
            ++seen[0];
        } else if (m->StateCode == blocks::kStateOff) {
            EXPECT_EQ(c, QColor(0, 255, 0)) << m->EqCode;
            ++seen[1];
        } else {
            EXPECT_EQ(c, QColor(192, 192, 192)) << m->EqCode;
            ++seen[2];
        }
    }
    // All three colours must appear at least once, so each branch was actually exercised.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);

    // A transformer of code 801 opens its detail scheme.
    ks.SP->SetZoom(100);
    for (const auto& o : ks.SP->document().objects().Items) {
        const auto* b = dynamic_cast<const blocks::TBlockEquipment*>(o.get());
        // The first block with code 801 is clicked at the centre of its rectangle. The break stops
        // after that single click.
        if (!b || b->EqCode != 801) continue;
        const platform::Rect r = b->rect();
        ks.SP->SetShiftScreenX(r.left - 50);
        ks.SP->SetShiftScreenY(r.top - 50);
        platform::Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ks.SP->ShemToScreen(&p, 1);
        QTest::mouseClick(ks.SP, Qt::LeftButton, {}, QPoint(p.x, p.y));
        break;
    }
    app::TFrmDopSh& dop = *program->FrmDopSh;
    ASSERT_TRUE(dop.isVisible());
    EXPECT_TRUE(dop.ShemPanel1->Opened());
    EXPECT_GT(drawnPixels(*dop.ShemPanel1), 100);

    // The line scheme of the same station.
    chooseKind(main.RB3);
    // With RB3 chosen, the same station row opens the line scheme file instead of the sectioning
    // scheme.
    clickRow(main.StationGrid, QString::fromUtf8("Самбір"));
    EXPECT_TRUE(ks.SP->ShemFileName().ends_with("sa101.shm"));
    EXPECT_TRUE(ks.SP->Opened());
    EXPECT_GT(drawnPixels(*ks.SP), 200);

    // External supply through a substation row.
    chooseKind(main.RB4);
    // With RB4 chosen, the substation row opens the external-supply scheme.
    clickRow(main.SubstationGrid, QString::fromUtf8("ТП Самбір"));
    EXPECT_TRUE(ks.SP->ShemFileName().ends_with("sv101.shm"));
    EXPECT_TRUE(ks.SP->Opened());

    // A substation scheme through a switchgear row.
    chooseKind(main.RB2);
    clickRow(main.SubstationGrid, QString::fromUtf8("ТП Самбір"));
    // With RB2 chosen, the substation row selects and the switchgear row opens its scheme in the
    // substation window.
    clickRow(main.SwitchgearGrid, QString::fromUtf8("РУ-27,5 кВ"));
    app::TFrmShemaPods& pods = *program->FrmShemaPods;
    ASSERT_TRUE(pods.isVisible());
    EXPECT_TRUE(pods.SP->ShemFileName().ends_with("p101007.shm"));
    EXPECT_TRUE(pods.SP->Opened());
    pods.resize(1600, 900);
    QCoreApplication::processEvents();
    EXPECT_GT(drawnPixels(*pods.SP), 500);
    // None of these openings raised a notice.
    EXPECT_TRUE(sink.entries.empty()) << sink.texts().front();

    // The substation scheme printed to PDF on the page grid of the print dialog.
    const QString pdfPath = QString::fromStdString(dir.file("pods.pdf"));
    {
        // A 300 dpi A4 PDF with zero margins. Its pixel size and dpi are passed to the layout.
        QPdfWriter pdf(pdfPath);
        pdf.setResolution(300);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        view::PrintLayout layout({pdf.width(), pdf.height(), pdf.logicalDpiX()}, 96);
        layout.List = &pods.SP->document().objects();
        // The print area is the bounding rectangle of all scheme objects.
        pods.SP->document().objects().GetRect(layout.ShemRect);
        ASSERT_TRUE(layout.SetPrintZoom(100));
        view::PaintDeviceSink pages(&pdf, dir.file("pods.pdf"));
        // PrintAllPages returns the number of pages printed, which must be at least one.
        EXPECT_GT(layout.PrintAllPages(pages), 0);
    }
    // The writer and the page sink end with the scope above, before the file size is read.
    EXPECT_GT(QFileInfo(pdfPath).size(), 1000);
}
