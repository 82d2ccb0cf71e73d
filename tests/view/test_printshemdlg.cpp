/*
 * Drives the print dialog as a shown widget over a scheme that fills 2 x 2 pages, with its printer
 * writing PDF into a temporary directory and its printer choice replaced by a counter that always
 * accepts. Notices go to a collecting sink, whose confirm answer each test sets before a question
 * can be asked. The tests cover the labels and zoom box, Return in each field, clicks on the
 * preview, the line-width settings kept in the drawing context, printing all or one page, aborting
 * from the progress window, replacing the output file, and relaying the grid when the page size
 * changes.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "platform/notice.h"
#include "platform/safefile.h"
#include "support/fixtures.h"
#include "view/paintpanel.h"
#include "view/printshemdlg.h"
#include "view/visualprintdlg.h"

using platform::Point;
using view::TPrintShemDlg;

namespace {

// Counts page objects: the [^s] keeps the /Pages tree node out of the count. Returns -1 when the
// file cannot be opened, as after a job that wrote nothing.
int pdfPages(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return static_cast<int>(
        QString::fromLatin1(file.readAll()).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

// dlg is declared last, so it is destroyed first, while the list it was given and the notice sink
// it reports to still exist.
class PrintDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixtures::registerClasses(); }

    void SetUp() override {
        // A scheme of 2 x 2 pages: 400 x 300 units a page at print zoom 100.
        list.Items.push_back(fixtures::rect({0, 0}, {790, 590}));
        pdf = dir.file("out.pdf");
        // 300 x 225 points at 600 dpi: 2500 x 1875 pixels, the page of 400 x 300 units.
        QPrinter& p = dlg.printer();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
        p.setResolution(600);
        // 300 x 225 points at 600 dpi is 300 / 72 * 600 = 2500 by 1875 pixels. With zero margins
        // the whole page is printable.
        p.setPageSize(QPageSize(QSizeF(300, 225), QPageSize::Point));
        p.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        // Stands in for the printer choice so that no system dialog opens. Tests read choices to
        // see whether printing was started at all.
        dlg.ChoosePrinter = [this](QPrinter&) {
            ++choices;
            return true;
        };
        dlg.SetList(&list);
        dlg.show();
        // Mouse clicks and keyboard focus only reach the widgets once the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        ASSERT_EQ(dlg.grid().PagesX, 2);
        ASSERT_EQ(dlg.grid().PagesY, 2);
    }

    // Presses the mouse on the preview over a scheme point.
    void pressAt(Point scheme, Qt::KeyboardModifiers mods) {
        // The preview mapping turns scheme units into panel pixels, so a click lands on the
        // intended page whatever the preview zoom is.
        const Point px = dlg.grid().previewMapping().toDevice(scheme);
        QTest::mouseClick(dlg.ShemPanel, Qt::LeftButton, mods, QPoint(px.x, px.y));
    }

    fixtures::TempDir dir;
    platform::CollectingNoticeSink sink;
    platform::NoticeSinkScope scope{sink};
    scheme::DrawScope drawScope;
    scheme::TShemList list;
    std::string pdf;
    int choices = 0;
    TPrintShemDlg dlg;
};

}  // namespace

TEST_F(PrintDialog, OpensWithNothingChosenAndTheWholeSchemeOnItsPages) {
    EXPECT_FALSE(dlg.AllRB->isChecked());
    EXPECT_FALSE(dlg.SelectedRB->isChecked());
    EXPECT_FALSE(dlg.SelectedRB->isEnabled());
    EXPECT_FALSE(dlg.BitBtn2->isDefault());  // Return never prints
    EXPECT_EQ(dlg.ZoomBox->count(), 6);
    EXPECT_EQ(dlg.ZoomBox->currentText(), "100");
    EXPECT_EQ(dlg.PageEnabledLbl->text(), "4");
    // Column : row of the current page.
    EXPECT_EQ(dlg.CurPageLbl->text(), "0 : 0");
    EXPECT_EQ(dlg.CurPageSize->text(), "(0,0) : (400,300)");
    EXPECT_FALSE(dlg.KPEdit->isVisible());
    EXPECT_EQ(dlg.findChild<QLabel*>("CurPageLbl"), dlg.CurPageLbl);
}

TEST_F(PrintDialog, ZoomBoxEntries) {
    struct Case {
        const char* typed;
        const char* shown;
        int32_t zoom;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"abc", "100", 100, {"'abc' не является целым числом"}},
        // Refused zooms: the box shows the zoom still in force.
        {"0", "100", 100, {}},
        {"-5", "100", 100, {}},
        {"1500", "100", 100, {}},
        {"200", "200", 200, {}},
        {"", "200", 200, {"'' не является целым числом"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        sink.entries.clear();
        const int32_t columns = dlg.grid().PagesX;
        dlg.ZoomBox->setEditText(QString::fromUtf8(c.typed));
        dlg.ZoomBoxChanged();
        EXPECT_EQ(dlg.ZoomBox->currentText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(dlg.grid().PrintZoom, c.zoom);
        EXPECT_EQ(sink.texts(), c.messages);
        // A refused zoom leaves the grid as it was, so the column count must not change.
        if (c.zoom == 100) {
            EXPECT_EQ(dlg.grid().PagesX, columns);
        }
    }
    // 790 / 200 rounds up to 4 columns and 590 / 150 to 4 rows, giving 16 pages.
    EXPECT_EQ(dlg.grid().PagesX, 4);  // 200 x 150 units a page
    EXPECT_EQ(dlg.PageEnabledLbl->text(), "16");

    // Return and then leaving the box report the same entry twice: the pages chosen in between stay.
    dlg.SetPageEnabled({1, 1}, false);
    // The same text "200" applied a second time must not re-enable the page switched off just
    // before.
    dlg.ZoomBoxChanged();
    EXPECT_FALSE(dlg.grid().pageEnabled({1, 1}));
}

// Return in the zoom box applies the typed zoom without completing it from the list or adding it
// to the list. 1500 and 0 are refused, so 300 stays in force and is shown.
TEST_F(PrintDialog, TypedZoomStaysAsTypedAndReturnOnlyAppliesIt) {
    QLineEdit* edit = dlg.ZoomBox->lineEdit();
    struct Case {
        const char* typed;
        const char* shown;  // after Return
        int32_t zoom;
    };
    // "20", "10" and "5" begin items of the list ("200", "1000", "500"); they are not completed.
    const Case cases[] = {
        {"20", "20", 20},    {"10", "10", 10},     {"5", "5", 5},
        {"300", "300", 300}, {"1500", "300", 300}, {"0", "300", 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(dlg.ZoomBox->currentText(), QString::fromUtf8(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(dlg.grid().PrintZoom, c.zoom);
        EXPECT_EQ(dlg.ZoomBox->currentText(), QString::fromUtf8(c.shown));
        // Return prints nothing and leaves the dialog open.
        EXPECT_EQ(choices, 0);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.ZoomBox->count(), 6);
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
    EXPECT_TRUE(sink.entries.empty()) << sink.texts().front();
}

TEST_F(PrintDialog, ReturnInAnyFieldAppliesThatFieldAndNeverPrints) {
    // The box is checked first so the two width fields are shown and can take focus and keys.
    dlg.CheckBox1->setChecked(true);
    struct Field {
        const char* name;
        QWidget* widget;
        const char* typed;  // replaces the field's text first, when set
        std::function<void()> applied;
    };
    const Field fields[] = {
        {"zoom", dlg.ZoomBox->lineEdit(), "50", [&] { EXPECT_EQ(dlg.grid().PrintZoom, 50); }},
        {"line width", dlg.KPEdit, "4", [&] { EXPECT_EQ(scheme::DC().ExtraLineWidth, 3); }},
        {"fragment width", dlg.SpinEdit1, "5", [&] { EXPECT_EQ(scheme::DC().ExtraFragmentWidth, 4); }},
        {"colour", dlg.ColorPrn, nullptr, [] {}},
        {"thicker lines", dlg.CheckBox1, nullptr, [&] { EXPECT_TRUE(dlg.CheckBox1->isChecked()); }},
        {"auto plan", dlg.AutoPlanBtn, nullptr, [] {}},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        f.widget->setFocus(Qt::TabFocusReason);
        if (f.typed) {
            // Selecting all first makes the typed digits replace the field's text instead of
            // joining it.
            if (auto* spin = qobject_cast<QAbstractSpinBox*>(f.widget)) spin->selectAll();
            if (auto* edit = qobject_cast<QLineEdit*>(f.widget)) edit->selectAll();
            QTest::keyClicks(f.widget, QString::fromUtf8(f.typed));
        }
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            // Enter comes from the keypad, so it carries the keypad modifier. Each field gets both
            // keys, and neither may start a print or close the dialog.
            QTest::keyClick(f.widget, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            f.applied();
            EXPECT_EQ(choices, 0);
            EXPECT_TRUE(dlg.isVisible());
        }
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
    EXPECT_TRUE(sink.entries.empty()) << sink.texts().front();
}

// Scheme x 500 lies in column 1 (400..800), y 100 in row 0 and y 400 in row 1. Shift-click toggles
// a page on or off; a plain click makes a page current only when it is on.
TEST_F(PrintDialog, ClicksOnThePreviewSelectAndShiftClicksSwitchPages) {
    pressAt({500, 100}, Qt::ShiftModifier);
    EXPECT_EQ(dlg.PageEnabledLbl->text(), "3");
    EXPECT_FALSE(dlg.grid().pageEnabled({1, 0}));
    pressAt({500, 100}, Qt::NoModifier);  // switched off: not made current
    EXPECT_EQ(dlg.grid().CurPage, (Point{0, 0}));
    pressAt({500, 100}, Qt::ShiftModifier);
    EXPECT_EQ(dlg.PageEnabledLbl->text(), "4");
    pressAt({500, 400}, Qt::NoModifier);
    EXPECT_EQ(dlg.grid().CurPage, (Point{1, 1}));
    EXPECT_EQ(dlg.CurPageLbl->text(), "1 : 1");
    EXPECT_EQ(dlg.CurPageSize->text(), "(400,300) : (800,600)");

    // The coordinate box shows the panel pixel first, then the scheme point under it.
    QTest::mouseMove(dlg.ShemPanel, QPoint(10, 20));
    const Point s = dlg.grid().previewMapping().toLogical({10, 20});
    EXPECT_EQ(dlg.CoordBox->text(), QStringLiteral("10 : 20    %1 : %2").arg(s.x).arg(s.y));
}

TEST_F(PrintDialog, PrintSettingsLiveInTheDrawingContextUntilTheDialogCloses) {
    dlg.ColorPrn->setChecked(true);
    EXPECT_TRUE(scheme::DC().ColorPrint);
    dlg.CheckBox1->setChecked(true);
    EXPECT_TRUE(dlg.KPEdit->isVisible());
    EXPECT_TRUE(dlg.SpinEdit1->isVisible());
    // With the box checked but the spin value not yet changed, the extra width is 1. After that
    // each extra width is one less than the spin value: 4 gives 3 and 3 gives 2.
    EXPECT_EQ(scheme::DC().ExtraLineWidth, 1);
    dlg.KPEdit->setValue(4);
    dlg.SpinEdit1->setValue(3);
    EXPECT_EQ(scheme::DC().ExtraLineWidth, 3);
    EXPECT_EQ(scheme::DC().ExtraFragmentWidth, 2);
    dlg.CheckBox1->setChecked(false);
    EXPECT_EQ(scheme::DC().ExtraLineWidth, 0);
    dlg.CheckBox1->setChecked(true);
    // Closing with this button rejects the dialog and sets both extra widths back to 0, while the
    // colour setting stays.
    dlg.BitBtn3->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(scheme::DC().ExtraLineWidth, 0);
    EXPECT_EQ(scheme::DC().ExtraFragmentWidth, 0);
    EXPECT_TRUE(scheme::DC().ColorPrint);
}

// Prints only the enabled pages. The printer is chosen once, the progress labels reach 3 of 3, the
// progress window is hidden afterwards and the Printing flag is cleared.
TEST_F(PrintDialog, PrintsAllEnabledPagesIntoTheChosenPdfAndCloses) {
    dlg.SetPageEnabled({1, 1}, false);
    dlg.BitBtn2->click();
    EXPECT_EQ(choices, 1);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(pdfPages(pdf), 3);
    EXPECT_EQ(dlg.progressWindow()->Label2->text(), "3");
    EXPECT_EQ(dlg.progressWindow()->Label3->text(), "3");
    EXPECT_FALSE(dlg.progressWindow()->isVisible());
    EXPECT_FALSE(scheme::DC().Printing);
    EXPECT_TRUE(sink.entries.empty());
}

// Only the current page (1, 0) is printed, and the dialog stays open.
TEST_F(PrintDialog, PrintsTheCurrentPageAlone) {
    dlg.SelectPage({1, 0});
    dlg.BitBtn1->click();
    EXPECT_EQ(pdfPages(pdf), 1);
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(PrintDialog, AbortConfirmedInTheProgressWindowStopsBeforeTheNextPage) {
    // The sink answers yes to the confirm question, so the click aborts the job.
    sink.confirmAnswer = true;
    // The click arrives while the first page is output.
    QTimer::singleShot(0, dlg.progressWindow()->CancelBtn, &QPushButton::click);
    dlg.PrintAllPages();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Прервать печать ?"});
    // One page was counted before the job stopped.
    EXPECT_EQ(dlg.progressWindow()->Label2->text(), "1");
    EXPECT_FALSE(scheme::DC().Printing);
    EXPECT_FALSE(dlg.progressWindow()->isVisible());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));  // the aborted job leaves no file

    // Answering No lets the job go on.
    sink.entries.clear();
    // With No as the answer, the question is still asked once, but all 4 pages are written.
    sink.confirmAnswer = false;
    QTimer::singleShot(0, dlg.progressWindow()->CancelBtn, &QPushButton::click);
    dlg.PrintAllPages();
    EXPECT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(pdfPages(pdf), 4);
}

// Each case first writes an earlier file at the output path. An aborted job or an injected write
// failure must leave that content as it was; only a whole job replaces it. In every case no other
// file may be left in the directory.
TEST_F(PrintDialog, APdfJobTakesTheFilesPlaceOnlyWhenWhole) {
    const auto leftovers = [this] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename() != "out.pdf") ++n;
        return n;
    };
    struct Case {
        const char* what;
        bool abort;
        int injected;
        bool replaced;
    };
    const Case cases[] = {
        {"aborted", true, 0, false}, {"disk full", false, ENOSPC, false}, {"whole", false, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile old(QString::fromStdString(pdf));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the earlier print");
        }
        sink.entries.clear();
        sink.confirmAnswer = true;
        if (c.abort) QTimer::singleShot(0, dlg.progressWindow()->CancelBtn, &QPushButton::click);
        // The previous injection setting is returned and is restored after the job, so later cases
        // write normally.
        const int saved = platform::setInjectedWriteFailure(c.injected);
        dlg.PrintAllPages();
        platform::setInjectedWriteFailure(saved);
        if (c.replaced) {
            EXPECT_EQ(pdfPages(pdf), 4);
            EXPECT_TRUE(sink.entries.empty());
        } else {
            QFile kept(QString::fromStdString(pdf));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), "the earlier print");
        }
        if (c.injected) {
            ASSERT_EQ(sink.entries.size(), 1u);
            // The failure notice has to name the PDF path.
            EXPECT_NE(sink.texts().front().find(pdf), std::string::npos) << sink.texts().front();
        }
        // After every case the printer still writes to the same output file name.
        EXPECT_EQ(dlg.printer().outputFileName().toStdString(), pdf);
        EXPECT_EQ(leftovers(), 0);
    }
}

// Landscape turns the 400 x 300 unit page into 300 x 400. The dialog warns, prints nothing, stays
// open and shows the grid relaid for the new page size.
TEST_F(PrintDialog, AnotherPageSizeShowsTheNewGridBeforePrinting) {
    dlg.ChoosePrinter = [](QPrinter& p) {
        p.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    dlg.BitBtn2->click();
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{
                  "Размер страницы или разрешение принтера изменились. Проверьте разбивку схемы на "
                  "страницы и повторите печать"});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
    EXPECT_EQ(dlg.grid().PageW(), 300);
    EXPECT_EQ(dlg.grid().PageH(), 400);
}

TEST_F(PrintDialog, AutoPlanButtonSwitchesOffEmptyPages) {
    list.Items.clear();
    list.Items.push_back(fixtures::rect({0, 0}, {100, 590}));
    list.Items.push_back(fixtures::rect({700, 500}, {790, 590}, 1));
    // The list is set again so the layout is rebuilt from the new items. The extent is still 790 x
    // 590, so the grid stays 2 x 2.
    dlg.SetList(&list);
    dlg.AutoPlanBtn->click();
    // Column 0 holds the tall rectangle in both rows, and page (1, 1) holds the small one. Only
    // page (1, 0) is empty, which leaves 3 pages on.
    EXPECT_EQ(dlg.PageEnabledLbl->text(), "3");
    EXPECT_FALSE(dlg.grid().pageEnabled({1, 0}));
}
