// The operator's windows driven as the operator does, on small installations written here:
// directory tables through the table engine's writer, schemes through our stream writer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QWheelEvent>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include <sys/inotify.h>
#include <unistd.h>

#include "app/appsetup.h"
#include "app/elidedlabel.h"
#include "app/filewindows.h"
#include "app/frmadapt.h"
#include "app/frmmain.h"
#include "app/frmshema.h"
#include "app/instancechannel.h"
#include "app/program.h"
#include "app/tablegrid.h"
#include "blocks/equipmentstate.h"
#include "db/paradoxfile.h"
#include "db/paths.h"
#include "db/session.h"
#include "db/table.h"
#include "platform/codec.h"
#include "platform/painterdc.h"
#include "platform/pause.h"
#include "platform/texts.h"
#include "scheme/shapes.h"
#include "scheme/shemfile.h"
#include "site/messages.h"
#include "site/schemefiles.h"
#include "site/settings.h"
#include "site/singleinstance.h"
#include "site/tdm.h"
#include "support/fixtures.h"
#include "view/export.h"
#include "view/guinotice.h"
#include "view/printshemdlg.h"

namespace fs = std::filesystem;
using db::FieldType;

namespace {

using Row = std::map<std::string, std::string>;  // field → value (numbers in decimal, texts in UTF-8)

void makeTable(const std::string& path, const std::vector<db::FieldSpec>& fields, const std::vector<Row>& rows) {
    db::TableImage image = db::makeImage(fields, path);
    for (const auto& row : rows) {
        std::string record(static_cast<std::size_t>(image.recordSize), '\0');
        for (const auto& [name, value] : row) {
            const auto& f = image.fields.at(static_cast<std::size_t>(image.fieldIndex(name)));
            if (f.type == FieldType::Alpha) db::encodeText(f, record, platform::utf8ToCp1251(value), path);
            else db::encodeInteger(f, record, std::stoll(value), path);
            if (f.type == FieldType::AutoInc) image.autoInc = std::max<int32_t>(image.autoInc, std::stoi(value));
        }
        image.records.push_back(record);
    }
    db::writeTable(path, path, image);
}

std::vector<db::FieldSpec> listFields(std::vector<db::FieldSpec> own) {
    own.insert(own.begin(), {{"Doroga", FieldType::Short}, {"NDist", FieldType::Short}, {"NKr", FieldType::Short}});
    return own;
}

const std::vector<db::FieldSpec> kPst = {
    {"Num", FieldType::Short},  {"Naim", FieldType::Alpha, 40}, {"XKs", FieldType::Long},  {"YKS", FieldType::Long},
    {"XLep", FieldType::Long},  {"YLep", FieldType::Long},      {"XVNE", FieldType::Long}, {"YVNE", FieldType::Long},
    {"MKS", FieldType::Short},  {"MLEP", FieldType::Short},     {"MVNE", FieldType::Short},
    {"ECHK_Obsl", FieldType::Alpha, 10}, {"ECHS_Obsl", FieldType::Alpha, 10}};
const std::vector<db::FieldSpec> kObozn = {
    {"NumKP", FieldType::Short},  {"Name", FieldType::Alpha, 10},   {"MestoNah", FieldType::Alpha, 50},
    {"MestoKod", FieldType::Alpha, 4}, {"Xgr", FieldType::Long},   {"Ygr", FieldType::Long},
    {"M", FieldType::Short},      {"XGrLep", FieldType::Long},      {"YGrLEP", FieldType::Long},
    {"XGrVNE", FieldType::Long},  {"YGrVNE", FieldType::Long},      {"MLEP", FieldType::Short},
    {"MVne", FieldType::Short},   {"MyName", FieldType::Alpha, 20}, {"NomerInt", FieldType::Short}};
const std::vector<db::FieldSpec> kRu = {{"Nkp", FieldType::Short},   {"NRu", FieldType::Short},
                                        {"NameRu", FieldType::Alpha, 20}, {"X_P", FieldType::Long},
                                        {"Y_P", FieldType::Long},    {"M", FieldType::Short}};
const std::vector<db::FieldSpec> kNpo = {
    {"Kod", FieldType::Alpha, 1}, {"Num", FieldType::Short}, {"Sost", FieldType::Alpha, 255}};

// A square fragment, so that a click inside a block hits it.
std::unique_ptr<blocks::TFragment> square() {
    return fixtures::lineFragment({{{0, 0}, {40, 0}}, {{40, 0}, {40, 40}}, {{40, 40}, {0, 40}}, {{0, 40}, {0, 0}}});
}

// A scheme of a frame line and equipment blocks with the given codes, side by side.
void writeScheme(const std::string& path, std::vector<int32_t> eqCodes = {}, platform::Point far = {2000, 1000}) {
    fixtures::SchemeSpec drawing;
    drawing.fragLibName = "C:\\SHEM\\FRAG.FRG";
    drawing.objects.push_back(fixtures::line({0, 0}, far, 0x00FF00));
    int32_t x = 100;
    for (const int32_t code : eqCodes) {
        auto b = fixtures::block<blocks::TBlockManual>(1, {x, 100});
        b->EqCode = code;
        b->EqNum = 1;
        drawing.objects.push_back(std::move(b));
        x += 200;
    }
    fixtures::writeScheme(path, drawing);
}

// Railway 1, district 2 with circuits K1 and K2 (and K3 without a directory), district 3 with K9.
// K1 has stations, a substation with two switchgears and every kind of scheme; K2 has one
// station and no schemes at all.
struct Installation {
    fixtures::TempDir tmp;
    std::string dir = tmp.path().string() + "/";
    std::string data = dir + "data";

    explicit Installation(bool secondCircuit = true) {
        fs::create_directory(data);
        makeTable(data + "/Pdor.DB",
                  {{"N", FieldType::AutoInc}, {"KodDor", FieldType::Alpha, 1}, {"NameDor", FieldType::Alpha, 50}},
                  {{{"N", "1"}, {"KodDor", "Л"}, {"NameDor", "Львівська"}},
                   {{"N", "2"}, {"KodDor", "П"}, {"NameDor", "Південна"}}});
        makeTable(data + "/Pdist.DB",
                  {{"Doroga", FieldType::Short}, {"NDist", FieldType::AutoInc}, {"NPP", FieldType::Short},
                   {"KodDor", FieldType::Alpha, 1}, {"NameDist", FieldType::Alpha, 50},
                   {"NameDistPoln", FieldType::Alpha, 100}},
                  {{{"Doroga", "1"}, {"NDist", "2"}, {"NPP", "1"}, {"NameDist", "ЕЧ-2"},
                    {"NameDistPoln", "Самбірська дистанція електропостачання"}},
                   {{"Doroga", "1"}, {"NDist", "3"}, {"NPP", "2"}, {"NameDist", "ЕЧ-3"},
                    {"NameDistPoln", "Стрийська дистанція"}}});
        makeTable(data + "/PKr.DB",
                  {{"Doroga", FieldType::Short}, {"NDist", FieldType::Short}, {"NKr", FieldType::AutoInc},
                   {"KodKr", FieldType::Alpha, 10}, {"NameKr", FieldType::Alpha, 150}},
                  {{{"Doroga", "1"}, {"NDist", "2"}, {"NKr", "1"}, {"KodKr", "K1"}, {"NameKr", "Коло Самбір"}},
                   {{"Doroga", "1"}, {"NDist", "2"}, {"NKr", "2"}, {"KodKr", "K2"}, {"NameKr", "Коло Старий"}},
                   {{"Doroga", "1"}, {"NDist", "2"}, {"NKr", "3"}, {"KodKr", "K3"}, {"NameKr", "Без схем"}},
                   {{"Doroga", "1"}, {"NDist", "3"}, {"NKr", "4"}, {"KodKr", "K9"}, {"NameKr", "Стрий"}}});
        makeTable(data + "/PstAllDist.DB",
                  listFields({{"KodKr", FieldType::Alpha, 10}, {"NameSt", FieldType::Alpha, 80},
                              {"XKS", FieldType::Long}, {"YKS", FieldType::Long}, {"MKS", FieldType::Long},
                              {"N", FieldType::Short}, {"XLEP", FieldType::Long}, {"YLEP", FieldType::Long},
                              {"MLEP", FieldType::Long}}),
                  {});
        makeTable(data + "/PodsAllDist.DB",
                  listFields({{"N", FieldType::Short}, {"NKp", FieldType::Short}, {"KodKr", FieldType::Alpha, 10},
                              {"OboznPods", FieldType::Alpha, 10}, {"NamePods", FieldType::Alpha, 80},
                              {"XVNE", FieldType::Long}, {"YVNE", FieldType::Long}, {"MVNE", FieldType::Long}}),
                  {});
        makeTable(data + "/RUAllDist.DB",
                  listFields({{"N", FieldType::Short}, {"NKp", FieldType::Short}, {"KodKr", FieldType::Alpha, 10},
                              {"NameRU", FieldType::Alpha, 80}, {"XP", FieldType::Long}, {"YP", FieldType::Long},
                              {"MP", FieldType::Long}}),
                  {});

        const std::string k1 = dir + "veskK1/";
        fs::create_directory(k1);
        makeTable(k1 + "PST.DB", kPst,
                  {{{"Num", "1"}, {"Naim", "Самбір"}, {"XKs", "100"}, {"YKS", "50"}, {"MKS", "150"},
                    {"XLep", "40"}, {"YLep", "30"}, {"MLEP", "80"}, {"ECHK_Obsl", "1"}},
                   {{"Num", "2"}, {"Naim", "Рудки"}, {"XKs", "300"}, {"YKS", "60"}, {"MKS", "200"},
                    {"ECHK_Obsl", "1"}}});
        makeTable(k1 + "OBOZN.DB", kObozn,
                  {{{"NumKP", "5"}, {"MyName", "ЕЧЕ-12 Самбір"}, {"NomerInt", "12"}, {"XGrVNE", "70"},
                    {"YGrVNE", "80"}, {"MVne", "90"}}});
        makeTable(k1 + "RU.DB", kRu,
                  {{{"Nkp", "5"}, {"NameRu", "РУ-27,5 кВ"}, {"X_P", "10"}, {"Y_P", "20"}, {"M", "0"}},
                   {{"Nkp", "5"}, {"NameRu", "РУ-10 кВ"}, {"X_P", "500"}, {"Y_P", "20"}, {"M", "120"}}});
        makeTable(k1 + "NPO.DB", kNpo, {{{"Kod", "Q"}, {"Num", "1"}, {"Sost", "1"}}});
        auto frag = square();
        fixtures::writeLibrary(k1 + "frag.frg", {{1, frag.get()}});
        writeScheme(k1 + "ssK1.shm", {799, 800, 801});
        writeScheme(k1 + "saK1.shm");
        writeScheme(k1 + "svK1.shm");
        writeScheme(k1 + "pK1012.shm");
        writeScheme(k1 + "sdK1800.shm", {}, {1190, 640});

        if (secondCircuit) {
            const std::string k2 = dir + "veskK2/";
            fs::create_directory(k2);
            makeTable(k2 + "PST.DB", kPst,
                      {{{"Num", "1"}, {"Naim", "Старий Самбір"}, {"XKs", "5"}, {"YKS", "6"}, {"MKS", "100"},
                        {"ECHS_Obsl", "1"}}});
            makeTable(k2 + "OBOZN.DB", kObozn, {});
            makeTable(k2 + "RU.DB", kRu, {});
            makeTable(k2 + "NPO.DB", kNpo, {});
        }
        std::ofstream(dir + "option.ini") << "[main]\r\nNDor=1\r\nNDist=2\r\n";
        std::ofstream(dir + "session.ini") << "[skorna]\nPath=data\nDriver=Paradox\n";
        site::ProgramDir() = dir;
    }
};

// Types text into a cell editor (QTest types only ASCII).
void typeInto(QWidget* editor, const QString& text) {
    auto* line = qobject_cast<QLineEdit*>(editor);
    ASSERT_TRUE(line);
    line->insert(text);
}

class Windows : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixtures::registerClasses(); }

    // Starts the program on the installation and runs the main window's first activation.
    // The test's thread is the windows' thread: no wait may be made on it.
    void start() {
        platform::markEventLoopThread();
        pausesAtStart = platform::eventLoopPauses();
        program = std::make_unique<app::Program>(inst->dir + "session.ini", "2.5.1");
        main().show();
        main().FormActivate();
    }
    void TearDown() override {
        if (program) {
            EXPECT_EQ(platform::eventLoopPauses(), pausesAtStart) << "a window waited on its thread";
        }
        program.reset();
        blocks::CurrentSchemePath().clear();
    }
    int pausesAtStart = 0;

    app::TFrmMain& main() { return *program->FrmMain; }
    app::TFrmShemaKS& ks() { return *program->FrmShemaKS; }
    app::TFrmShemaPods& pods() { return *program->FrmShemaPods; }

    static QStringList rows(const app::TableGrid* grid) {
        QStringList out;
        for (int r = 0; r < grid->model().rowCount(); ++r) out << grid->model().index(r, 0).data().toString();
        return out;
    }
    // Clicks the row of `grid` showing `text`.
    static void clickRow(app::TableGrid* grid, const QString& text) {
        const int row = static_cast<int>(rows(grid).indexOf(text));
        ASSERT_GE(row, 0) << text.toStdString();
        grid->scrollTo(grid->model().index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model().index(row, 0)).center());
    }
    static void chooseKind(QRadioButton* rb) { QTest::mouseClick(rb, Qt::LeftButton, {}, QPoint(8, rb->height() / 2)); }

    std::unique_ptr<Installation> inst = std::make_unique<Installation>();
    platform::CollectingNoticeSink sink;
    platform::NoticeSinkScope scope{sink};
    std::unique_ptr<app::Program> program;
};

}  // namespace

TEST_F(Windows, StartUpWithSeveralCircuitsListsTheFirstCircuitAndFollowsTheKinds) {
    start();
    EXPECT_EQ(main().windowTitle(), QStringLiteral("Просмотр схем дистанции (версия: 2.5.1)"));
    EXPECT_EQ(main().LblDist->text(), QStringLiteral("Самбірська дистанція електропостачання"));
    EXPECT_EQ(main().LblVidSh->text(), QStringLiteral("Схема секціювання"));
    EXPECT_FALSE(main().CircuitGrid->isHidden());
    EXPECT_FALSE(main().Label3->isHidden());
    EXPECT_EQ(rows(main().CircuitGrid), (QStringList{"Коло Самбір", "Коло Старий", "Без схем"}));
    EXPECT_EQ(rows(main().StationGrid), (QStringList{"Самбір", "Рудки", ""}));
    EXPECT_EQ(main().StationGrid->currentIndex().row(), 2);  // parked on the closing row
    EXPECT_TRUE(main().LblKr->text().startsWith(QStringLiteral("Коло Самбір (остання дата корегування ")));
    EXPECT_FALSE(main().RB3->isHidden());
    EXPECT_FALSE(main().RB4->isHidden());
    // The station list was empty at start, so both lists were rebuilt without a question.
    EXPECT_TRUE(sink.entries.empty()) << sink.texts().front();

    struct Case {
        QRadioButton* rb;
        bool stations, substations, switchgears, lblRu, image2;
        const char* filter;
        QStringList stationRows;
    };
    const Case cases[] = {
        {main().RB2, false, true, true, true, false, "(XLEP<>0)or(YLEP<>0)", {"Самбір", ""}},
        {main().RB4, false, true, false, false, true, "(XLEP<>0)or(YLEP<>0)", {"Самбір", ""}},
        {main().RB3, true, false, false, false, true, "(XLEP<>0)or(YLEP<>0)", {"Самбір", ""}},
        {main().RB1, true, false, false, false, true, "(XKS<>0)or(YKS<>0)", {"Самбір", "Рудки", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rb->text().toStdString());
        chooseKind(c.rb);
        EXPECT_EQ(main().LblVidSh->text(), c.rb->text());
        EXPECT_EQ(!main().StationGrid->isHidden(), c.stations);
        EXPECT_EQ(!main().LblST->isHidden(), c.stations);
        EXPECT_EQ(!main().SubstationGrid->isHidden(), c.substations);
        EXPECT_EQ(!main().SwitchgearGrid->isHidden(), c.switchgears);
        EXPECT_EQ(!main().LblRU->isHidden(), c.lblRu);
        EXPECT_EQ(!main().Image2->isHidden(), c.image2);
        EXPECT_EQ(program->DM->TblPSTAll.filter(), c.filter);
        EXPECT_EQ(rows(main().StationGrid), c.stationRows);
    }

    // The second circuit: its stations, and the kinds it has no schemes for disappear.
    clickRow(main().CircuitGrid, "Коло Старий");
    EXPECT_EQ(rows(main().StationGrid), (QStringList{"Старий Самбір", ""}));
    EXPECT_EQ(main().LblKr->text(), QStringLiteral("Коло Старий"));
    EXPECT_TRUE(main().RB3->isHidden());
    EXPECT_TRUE(main().RB4->isHidden());

    // F9 shows and hides the adaptation button; Escape closes the window and ends the program.
    EXPECT_TRUE(main().SpeedButton26->isHidden());
    QTest::keyClick(main().StationGrid, Qt::Key_F9);
    EXPECT_FALSE(main().SpeedButton26->isHidden());
    QTest::keyClick(main().StationGrid, Qt::Key_F9);
    EXPECT_TRUE(main().SpeedButton26->isHidden());
    bool closed = false;
    QObject::connect(&main(), &app::TFrmMain::closed, [&] { closed = true; });
    QTest::keyClick(main().CircuitGrid, Qt::Key_Escape);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(main().isVisible());
}

TEST_F(Windows, StartUpWithOneCircuitHidesTheCircuitGrid) {
    inst = std::make_unique<Installation>(false);
    start();
    EXPECT_TRUE(main().CircuitGrid->isHidden());
    EXPECT_TRUE(main().Label3->isHidden());
    EXPECT_EQ(program->DM->TblPKr.asString("KodKr"), "K1");
    EXPECT_EQ(rows(main().StationGrid), (QStringList{"Самбір", "Рудки", ""}));
    // The alias of the circuit was registered in the session's configuration.
    db::Session saved(inst->dir + "session.ini");
    EXPECT_TRUE(saved.hasAlias("skornaK1"));
    EXPECT_FALSE(saved.hasAlias("skornaK2"));
}

TEST_F(Windows, StationClicksOpenTheSectioningSchemeAtTheStationsZoomAndShift) {
    start();
    clickRow(main().StationGrid, "Самбір");
    ASSERT_TRUE(sink.entries.empty()) << sink.texts().front();
    EXPECT_TRUE(ks().isVisible());
    EXPECT_FALSE(ks().SP->isHidden());
    EXPECT_TRUE(ks().SP->Opened());
    EXPECT_EQ(ks().SP->ShemFileName(), inst->dir + "veskK1/ssK1.shm");
    EXPECT_EQ(blocks::CurrentSchemePath(), inst->dir + "veskK1/ssK1.shm");
    EXPECT_EQ(ks().SP->Zoom(), 150);
    EXPECT_EQ(ks().SP->ShiftScreenX(), 100);
    EXPECT_EQ(ks().SP->ShiftScreenY(), 50);
    EXPECT_EQ(ks().LabelM->text(), "150");
    EXPECT_EQ(ks().windowTitle(), main().LblVidSh->text() + " " + main().LblKr->text());
    EXPECT_EQ(ks().LblPnl->text(), ks().windowTitle());
    EXPECT_EQ(program->NpoCircuitCode, "K1");
    EXPECT_EQ(program->DM->TblNPO.databaseName(), "skornaK1");
    EXPECT_FALSE(program->DM->TblNPO.active());
    EXPECT_EQ(main().StationGrid->currentIndex().row(), 2);  // the list went back to its closing row
    // Scroll bars: the scheme spans (0,0)-(2000,1000) and more; positions count in steps of 2.
    const platform::Rect bounds = ks().savedBounds;
    EXPECT_EQ(ks().ScrollBar1->minimum(), 0);
    EXPECT_EQ(ks().ScrollBar1->value(), (100 - bounds.left) / 2);
    EXPECT_EQ(ks().ScrollBar2->value(), (50 - bounds.top) / 2);
    // Moving a bar moves the view: two units a step from the scheme's left edge.
    ks().ScrollBar1->setValue(60);
    EXPECT_EQ(ks().SP->ShiftScreenX(), 120 + bounds.left);
    EXPECT_EQ(ks().SP->ShiftScreenY(), 50);
    ks().ScrollBar1->setValue(60);

    // The second station of the same circuit only moves the view: the file is not read again.
    fs::remove(inst->dir + "veskK1/ssK1.shm");
    clickRow(main().StationGrid, "Рудки");
    EXPECT_TRUE(sink.entries.empty()) << sink.texts().front();
    EXPECT_TRUE(ks().SP->Opened());
    EXPECT_EQ(ks().SP->Zoom(), 200);
    EXPECT_EQ(ks().SP->ShiftScreenX(), 300);
    EXPECT_EQ(ks().SP->ShiftScreenY(), 60);

    // Zoom buttons and their limits.
    ks().SBM1Click();
    EXPECT_EQ(ks().SP->Zoom(), 210);
    EXPECT_EQ(ks().LabelM->text(), "210");
    QTest::mouseClick(ks().LabelM, Qt::LeftButton);
    EXPECT_EQ(ks().SP->Zoom(), 100);
    ks().SP->SetZoom(10);
    ks().SBM2Click();
    EXPECT_EQ(ks().LabelM->text(), "10");
    ks().SP->SetZoom(10000);
    ks().SBM1Click();
    EXPECT_EQ(ks().SP->Zoom(), 10000);

    // The line-scheme kind loads the "sa" file in the same window, at the line-scheme zoom.
    chooseKind(main().RB3);
    clickRow(main().StationGrid, "Самбір");
    EXPECT_EQ(ks().SP->ShemFileName(), inst->dir + "veskK1/saK1.shm");
    EXPECT_EQ(ks().SP->Zoom(), 80);
    EXPECT_EQ(ks().SP->ShiftScreenX(), 40);

    // The print button lends the panel's objects to a modal print dialog.
    const scheme::TShemList* lent = nullptr;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<view::TPrintShemDlg*>(QApplication::activeModalWidget())) {
            lent = dialog->grid().List;
            dialog->reject();
        }
    });
    ks().BtnPrint->click();
    EXPECT_EQ(lent, &ks().SP->document().objects());

    // Escape hides the window; its panel keeps the scheme.
    QTest::keyClick(ks().SP, Qt::Key_Escape);
    EXPECT_FALSE(ks().isVisible());
    EXPECT_TRUE(ks().SP->Opened());
}

TEST_F(Windows, MissingSchemeFilesGiveTheMessageOnlyInTheSectioningWindow) {
    start();
    clickRow(main().CircuitGrid, "Коло Старий");
    clickRow(main().StationGrid, "Старий Самбір");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Ошибка при открытии схемы секционирования"});
    EXPECT_TRUE(ks().isVisible());
    EXPECT_TRUE(ks().SP->isHidden());
    EXPECT_TRUE(program->DM->TblNPO.active());  // left open after the failure
    // Asking again tries again, rather than showing an empty panel without a word.
    sink.entries.clear();
    clickRow(main().StationGrid, "Старий Самбір");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Ошибка при открытии схемы секционирования"});
    EXPECT_TRUE(ks().SP->isHidden());
    EXPECT_FALSE(ks().SP->Opened());

    // A substation whose scheme is missing: an empty window and no message.
    sink.entries.clear();
    clickRow(main().CircuitGrid, "Коло Самбір");
    chooseKind(main().RB2);
    fs::remove(inst->dir + "veskK1/pK1012.shm");
    clickRow(main().SwitchgearGrid, "РУ-27,5 кВ");
    EXPECT_TRUE(sink.entries.empty()) << sink.texts().front();
    EXPECT_TRUE(pods().isVisible());
    EXPECT_FALSE(pods().SP->isHidden());
    EXPECT_FALSE(pods().SP->Opened());
}

// NPO.DB that cannot be read: the message names it, the circuit and why; the scheme is not shown
// with states it could not have, and the next request reads the table again.
TEST_F(Windows, AStateTableThatCannotBeReadIsNamedAndReadAgainNextTime) {
    start();
    const std::string npo = inst->dir + "veskK1/NPO.DB";
    const auto good = fixtures::readBytes(npo);
    fs::resize_file(npo, 0);
    clickRow(main().StationGrid, "Самбір");
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_NE(sink.entries[0].detail.find("Не могу прочитать состояния оборудования NPO.DB круга K1: "),
              std::string::npos)
        << sink.entries[0].detail;
    EXPECT_TRUE(ks().SP->isHidden());

    fixtures::writeBytes(npo, good);
    sink.entries.clear();
    clickRow(main().StationGrid, "Самбір");
    EXPECT_TRUE(sink.entries.empty()) << sink.texts().front();
    EXPECT_FALSE(ks().SP->isHidden());
    EXPECT_TRUE(ks().SP->Opened());
}

// ---- Live states ----
// Blocks of codes 3 and 5 take their states from characters 3 and 5 of the Sost of "T" 1.

namespace {

// Runs the event loop until `done` or `ms` milliseconds passed; whether `done` came true.
bool pumpUntil(const std::function<bool()>& done, int ms) {
    return QTest::qWaitFor(done, ms);
}

// Puts `source` in place of `target` as another program does: copied over it ("cp", written in
// place) or renamed over it ("mv").
void byAnotherProgram(const char* tool, const std::string& source, const std::string& target) {
    const std::string command = std::string(tool) + " '" + source + "' '" + target + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void writeStates(const std::string& path, const std::string& sost) {
    makeTable(path, kNpo,
              {{{"Kod", "T"}, {"Num", "1"}, {"Sost", sost}}, {{"Kod", "Q"}, {"Num", "1"}, {"Sost", "1"}}});
}

const blocks::TBlockManual* blockOf(const view::TShemPanel& panel, int32_t code) {
    for (const auto& o : panel.document().objects().Items)
        if (const auto* b = dynamic_cast<const blocks::TBlockManual*>(o.get()); b && b->EqCode == code)
            return b;
    return nullptr;
}

// The colour on screen at the middle of a block's state square.
QColor squareColour(view::TShemPanel& panel, int32_t code) {
    const auto* b = blockOf(panel, code);
    if (!b) return {};
    platform::Point p = b->Origin;
    panel.ShemToScreen(&p, 1);
    return panel.grab().toImage().pixelColor(p.x, p.y);
}

const QColor kOnColour = platform::toQColor(blocks::TBlockManual::stateColor(blocks::kStateOn));
const QColor kOffColour = platform::toQColor(blocks::TBlockManual::stateColor(blocks::kStateOff));

// What must not change when only the states do.
struct ViewState {
    std::string file;
    uint32_t zoom;
    int32_t shiftX, shiftY;
    std::vector<const void*> objects;
    bool operator==(const ViewState&) const = default;
};
ViewState viewOf(const view::TShemPanel& panel) {
    ViewState v{panel.ShemFileName(), panel.Zoom(), panel.ShiftScreenX(), panel.ShiftScreenY(), {}};
    for (const auto& o : panel.document().objects().Items) v.objects.push_back(o.get());
    return v;
}

}  // namespace

// Another program writes new states while a scheme is shown, in each window that shows states:
// within a second every square takes its new colour, and nothing else changes (no reload, the
// same zoom and scroll).
TEST_F(Windows, NewStatesShowInEverySchemeWindowWithinASecond) {
    const std::string k1 = inst->dir + "veskK1/";
    writeScheme(k1 + "ssK1.shm", {3, 5, 800});
    writeScheme(k1 + "pK1012.shm", {3, 5});
    writeScheme(k1 + "sdK1800.shm", {3, 5});
    writeStates(k1 + "NPO.DB", "00100");
    start();
    const struct Case {
        const char* name;
        std::function<view::TShemPanel*()> open;
    } cases[] = {
        {"sectioning scheme",
         [&] {
             chooseKind(main().RB1);
             clickRow(main().StationGrid, "Самбір");
             return ks().SP;
         }},
        {"substation scheme",
         [&] {
             chooseKind(main().RB2);
             clickRow(main().SwitchgearGrid, "РУ-27,5 кВ");
             return pods().SP;
         }},
        {"detail scheme",
         [&] {
             chooseKind(main().RB1);
             clickRow(main().StationGrid, "Самбір");
             ks().SP->SetZoom(100);
             ks().SP->SetShiftScreenX(0);
             ks().SP->SetShiftScreenY(0);
             platform::Point p = blockOf(*ks().SP, 800)->Origin;
             p.x += 20;
             p.y += 20;
             ks().SP->ShemToScreen(&p, 1);
             QTest::mouseClick(ks().SP, Qt::LeftButton, {}, QPoint(p.x, p.y));
             return program->FrmDopSh->ShemPanel1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeStates(inst->dir + "old.DB", "00100");
        byAnotherProgram("cp", inst->dir + "old.DB", k1 + "NPO.DB");
        view::TShemPanel* panel = c.open();
        ASSERT_TRUE(sink.entries.empty()) << sink.texts().front();
        ASSERT_TRUE(panel->Opened());
        // Earlier windows may still be taking the version just written.
        pumpUntil([] { return false; }, 200);
        ASSERT_EQ(blockOf(*panel, 3)->StateCode, blocks::kStateOn);
        ASSERT_EQ(blockOf(*panel, 5)->StateCode, blocks::kStateOff);
        EXPECT_EQ(squareColour(*panel, 3), kOnColour);
        EXPECT_EQ(squareColour(*panel, 5), kOffColour);
        const ViewState before = viewOf(*panel);

        writeStates(inst->dir + "new.DB", "00001");
        byAnotherProgram("cp", inst->dir + "new.DB", k1 + "NPO.DB");
        EXPECT_TRUE(pumpUntil([&] { return blockOf(*panel, 3)->StateCode == blocks::kStateOff; }, 1000));
        EXPECT_EQ(blockOf(*panel, 5)->StateCode, blocks::kStateOn);
        EXPECT_EQ(squareColour(*panel, 3), kOffColour);
        EXPECT_EQ(squareColour(*panel, 5), kOnColour);
        EXPECT_TRUE(viewOf(*panel) == before);
        EXPECT_TRUE(sink.entries.empty());
    }
}

// A state file caught half-written, damaged or gone for a moment: the squares keep the last good
// states and the window's status line says why (no message box, not even at the next looks);
// the next good version shows and clears the line.
TEST_F(Windows, AnUnreadableStateFileKeepsTheLastGoodStatesAndSaysSo) {
    const std::string k1 = inst->dir + "veskK1/";
    const std::string npo = k1 + "NPO.DB";
    const std::string next = inst->dir + "next.DB";
    writeScheme(k1 + "ssK1.shm", {3, 5});
    writeStates(npo, "00100");
    start();
    clickRow(main().StationGrid, "Самбір");
    view::TShemPanel& panel = *ks().SP;
    ASSERT_TRUE(panel.Opened());
    const struct Case {
        const char* name;
        std::function<void()> spoil;
    } cases[] = {
        {"half-written",
         [&] {
             writeStates(next, "00001");
             fs::resize_file(next, fs::file_size(next) / 2);
             byAnotherProgram("mv", next, npo);
         }},
        {"damaged",
         [&] {
             writeStates(next, "00001");
             auto bytes = fixtures::readBytes(next);
             for (std::size_t i = 0; i < 16 && i < bytes.size(); ++i) bytes[i] = 0xFF;
             fixtures::writeBytes(next, bytes);
             byAnotherProgram("cp", next, npo);
         }},
        {"gone", [&] { fs::remove(npo); }},
    };
    std::string good = "00100";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewState before = viewOf(panel);
        const QColor on3 = squareColour(panel, 3);
        c.spoil();
        ASSERT_TRUE(pumpUntil([&] { return ks().StateStatus->isVisible(); }, 1000));
        const QString status = ks().StateStatus->text();
        EXPECT_TRUE(
            status.startsWith(QStringLiteral("Не могу прочитать состояния оборудования NPO.DB круга K1: ")))
            << status.toStdString();
        EXPECT_TRUE(status.contains(QStringLiteral(" На схеме состояния на "))) << status.toStdString();
        EXPECT_EQ(squareColour(panel, 3), on3);
        EXPECT_TRUE(viewOf(panel) == before);
        // The looks every two seconds try again and keep quiet.
        pumpUntil([] { return false; }, 2300);
        EXPECT_EQ(ks().StateStatus->text(), status);
        EXPECT_TRUE(sink.entries.empty()) << sink.texts().front();

        good = good == "00100" ? "00001" : "00100";
        writeStates(next, good);
        byAnotherProgram("mv", next, npo);
        EXPECT_TRUE(pumpUntil([&] { return !ks().StateStatus->isVisible(); }, 1000));
        EXPECT_TRUE(ks().StateStatus->text().isEmpty());
        EXPECT_EQ(blockOf(panel, 3)->StateCode, good[2] == '1' ? blocks::kStateOn : blocks::kStateOff);
        EXPECT_EQ(squareColour(panel, 3), good[2] == '1' ? kOnColour : kOffColour);
        EXPECT_TRUE(viewOf(panel) == before);
    }
}

// Another program keeps writing NPO.DB (over and over, so that every look catches it fresh or
// changing) while the operator scrolls: the window answers every key at once, and the
// squares take the last version once the writing stops.
TEST_F(Windows, AChangingStateFileLeavesTheWindowAnsweringKeys) {
    const std::string k1 = inst->dir + "veskK1/";
    const std::string npo = k1 + "NPO.DB";
    writeScheme(k1 + "ssK1.shm", {3, 5});
    writeStates(npo, "00100");
    writeStates(inst->dir + "a.DB", "00100");
    writeStates(inst->dir + "b.DB", "00001");
    const std::vector<uint8_t> versions[] = {fixtures::readBytes(inst->dir + "a.DB"),
                                             fixtures::readBytes(inst->dir + "b.DB")};
    start();
    clickRow(main().StationGrid, "Самбір");
    view::TShemPanel& panel = *ks().SP;
    ASSERT_TRUE(panel.Opened());
    ASSERT_EQ(blockOf(panel, 3)->StateCode, blocks::kStateOn);

    std::atomic<bool> writing = true;
    std::thread writer([&] {
        for (int i = 0; writing; ++i) {
            std::ofstream out(npo, std::ios::binary | std::ios::trunc);
            const auto& v = versions[i % 2];
            // In two pieces, as a program that writes its blocks one by one.
            out.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() / 2));
            out.flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            out.write(reinterpret_cast<const char*>(v.data() + v.size() / 2),
                      static_cast<std::streamsize>(v.size() - v.size() / 2));
            out.close();
        }
        fixtures::writeBytes(npo, versions[1]);
    });
    // Keys every 20 ms for three seconds, longer than the two seconds a read may keep trying:
    // each key is answered, and the window's thread never waits for the file to settle.
    const int pausesBefore = platform::eventLoopPauses();
    QElapsedTimer clock;
    clock.start();
    int keys = 0, answered = 0;
    while (clock.elapsed() < 3000) {
        const int32_t shift = panel.ShiftScreenX();
        QTest::keyClick(&panel, keys % 2 == 0 ? Qt::Key_Right : Qt::Key_Left);
        ++keys;
        if (panel.ShiftScreenX() != shift) ++answered;
        QTest::qWait(20);
    }
    writing = false;
    writer.join();
    EXPECT_EQ(answered, keys);
    EXPECT_EQ(platform::eventLoopPauses(), pausesBefore) << "the window's thread waited for NPO.DB";
    EXPECT_TRUE(pumpUntil([&] { return blockOf(panel, 3)->StateCode == blocks::kStateOff; }, 10000));
    EXPECT_EQ(blockOf(panel, 5)->StateCode, blocks::kStateOn);
}

TEST_F(Windows, SwitchgearAndSubstationRowsOpenTheirSchemes) {
    start();
    chooseKind(main().RB2);
    EXPECT_EQ(rows(main().SubstationGrid), QStringList{"ЕЧЕ-12 Самбір"});
    EXPECT_EQ(rows(main().SwitchgearGrid), (QStringList{"РУ-27,5 кВ", "РУ-10 кВ", ""}));
    // In kind 2 a substation row opens nothing.
    clickRow(main().SubstationGrid, "ЕЧЕ-12 Самбір");
    EXPECT_FALSE(ks().isVisible());

    clickRow(main().SwitchgearGrid, "РУ-27,5 кВ");  // MP 0 stands for 100
    ASSERT_TRUE(sink.entries.empty()) << sink.texts().front();
    EXPECT_TRUE(pods().isVisible());
    EXPECT_EQ(pods().SP->ShemFileName(), inst->dir + "veskK1/pK1012.shm");
    EXPECT_EQ(pods().SP->Zoom(), 100);
    EXPECT_EQ(pods().LabelM->text(), "100");
    EXPECT_EQ(pods().SP->ShiftScreenX(), 10);
    EXPECT_EQ(pods().windowTitle(), QStringLiteral("ЕЧЕ-12 Самбір"));
    EXPECT_EQ(main().SwitchgearGrid->currentIndex().row(), 2);

    // Every activation puts the view back at the request.
    pods().SP->SetShiftScreenX(777);
    pods().FormActivate();
    EXPECT_EQ(pods().SP->ShiftScreenX(), 10);
    clickRow(main().SwitchgearGrid, "РУ-10 кВ");
    EXPECT_EQ(pods().SP->Zoom(), 120);
    EXPECT_EQ(pods().SP->ShiftScreenX(), 500);

    // Kind 4: a substation row opens the external-supply scheme in the sectioning window.
    chooseKind(main().RB4);
    clickRow(main().SubstationGrid, "ЕЧЕ-12 Самбір");
    EXPECT_TRUE(ks().isVisible());
    EXPECT_EQ(ks().SP->ShemFileName(), inst->dir + "veskK1/svK1.shm");
    EXPECT_EQ(ks().SP->Zoom(), 90);
    EXPECT_EQ(ks().SP->ShiftScreenX(), 70);
    EXPECT_EQ(ks().SP->ShiftScreenY(), 80);
    EXPECT_EQ(ks().windowTitle(), main().LblKr->text() + " " + main().LblDist->text());
}

TEST_F(Windows, DeviceClicksOpenDetailSchemesFromCode800) {
    start();
    clickRow(main().StationGrid, "Самбір");
    ks().SP->SetZoom(100);
    ks().SP->SetShiftScreenX(0);
    ks().SP->SetShiftScreenY(0);
    app::TFrmDopSh& dop = *program->FrmDopSh;
    const auto pressOn = [&](int32_t code) {
        for (const auto& o : ks().SP->document().objects().Items) {
            const auto* b = dynamic_cast<const blocks::TBlockEquipment*>(o.get());
            if (!b || b->EqCode != code) continue;
            const platform::Rect r = b->rect();
            platform::Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            EXPECT_EQ(ks().SP->document().objects().ObjectAt(p), b);
            ks().SP->ShemToScreen(&p, 1);
            QTest::mouseClick(ks().SP, Qt::LeftButton, {}, QPoint(p.x, p.y));
            return;
        }
        FAIL() << "no block " << code;
    };
    pressOn(799);
    EXPECT_FALSE(dop.isVisible());
    pressOn(800);
    ASSERT_TRUE(dop.isVisible());
    EXPECT_EQ(dop.ShemPanel1->ShemFileName(), inst->dir + "veskK1/sdK1800.shm");
    EXPECT_TRUE(dop.ShemPanel1->Opened());
    // The detail scheme spans about (0,0)-(1190,640): the panel gets it whole with a margin of 10
    // at the top left, in a window cut to 900 wide and, being over 600 high, made 700 high.
    platform::Rect r;
    dop.ShemPanel1->document().objects().GetRect(r);
    EXPECT_EQ(dop.ShemPanel1->size(), QSize(r.right - r.left + 10, r.bottom - r.top + 10));
    EXPECT_EQ(dop.ShemPanel1->pos(), QPoint(40, 32));
    EXPECT_EQ(dop.size(), QSize(900, 700));
    EXPECT_EQ(dop.ShemPanel1->ShiftScreenX(), r.left - 10);
    EXPECT_EQ(dop.ShemPanel1->ShiftScreenY(), r.top - 10);
    // A device whose detail scheme is missing leaves only the exit button.
    pressOn(801);
    EXPECT_TRUE(dop.isVisible());
    EXPECT_EQ(dop.size(), QSize(400, 70));
    QTest::mouseClick(dop.ExitButton, Qt::LeftButton);
    EXPECT_FALSE(dop.isVisible());

    // The detail window goes with its scheme window, however that is closed; it does not stay on
    // top of the main window.
    const std::function<void()> closers[] = {
        [&] { QTest::keyClick(ks().SP, Qt::Key_Escape); },
        [&] { QTest::mouseClick(ks().ExitButton, Qt::LeftButton); },
        [&] { ks().close(); },
    };
    for (const auto& closeKs : closers) {
        clickRow(main().StationGrid, "Самбір");
        ks().SP->SetZoom(100);
        ks().SP->SetShiftScreenX(0);
        ks().SP->SetShiftScreenY(0);
        pressOn(800);
        ASSERT_TRUE(dop.isVisible());
        closeKs();
        EXPECT_FALSE(ks().isVisible());
        EXPECT_FALSE(dop.isVisible());
    }
}

TEST_F(Windows, RebuildsAskFirst) {
    start();
    // A third station appears in K1's list of stations.
    {
        db::Session s(inst->dir + "session.ini");
        s.addStandardAlias("k1", inst->dir + "veskK1", "Paradox");
        db::Table pst(s, "k1", "PST.DB");
        pst.open();
        pst.append();
        pst.setText("Naim", platform::utf8ToCp1251("Хирів"));
        pst.setInteger("XKs", 900);
        pst.setInteger("YKS", 9);
        pst.setText("ECHK_Obsl", "1");
        pst.post();
    }
    sink.confirmAnswer = false;
    main().SBZjRab->click();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{site::messages::kConfirmStationRebuild});
    EXPECT_EQ(rows(main().StationGrid), (QStringList{"Самбір", "Рудки", ""}));
    sink.entries.clear();
    sink.confirmAnswer = true;
    main().SBZjRab->click();
    // Asked first, then told what was written.
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{site::messages::kConfirmStationRebuild,
                                                      "Перелік станцій оновлено: записано рядків: 6"}));
    EXPECT_EQ(rows(main().StationGrid), (QStringList{"Самбір", "Рудки", "Хирів", ""}));

    sink.entries.clear();
    chooseKind(main().RB2);
    main().SpeedButton2->click();
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{
                  "Ця функція використовується при появі нового кола або при зміні переліку підстацій "
                  "на існуючому колі. Виконати оновлення?",
                  "Перелік підстанцій оновлено: записано рядків: 1, розподільчих пристроїв: 3"}));
    EXPECT_EQ(rows(main().SubstationGrid), QStringList{"ЕЧЕ-12 Самбір"});
}

// A rebuild refused on a read-only installation leaves the window's lists as they were: no blank
// station or substation list, no switchgear list showing every row.
TEST_F(Windows, ARefusedRebuildKeepsTheListsShown) {
    start();
    chooseKind(main().RB2);
    const QStringList substations = rows(main().SubstationGrid);
    const QStringList switchgears = rows(main().SwitchgearGrid);
    ASSERT_FALSE(substations.isEmpty());
    sink.confirmAnswer = true;
    const db::WritableCheck previous = db::setWritableCheck([](const std::string&) { return false; });
    main().SpeedButton2->click();
    chooseKind(main().RB1);
    const QStringList stations = rows(main().StationGrid);
    main().SBZjRab->click();
    db::setWritableCheck(previous);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{
                  site::messages::kConfirmSubstationRebuild, site::messages::kReadOnlyInstallation,
                  site::messages::kConfirmStationRebuild, site::messages::kReadOnlyInstallation}));
    // The box unfolds to the file that could not be written, and why.
    EXPECT_NE(sink.entries[3].detail.find("PstAllDist.DB: the folder "), std::string::npos)
        << sink.entries[3].detail;
    EXPECT_EQ(rows(main().StationGrid), stations);
    chooseKind(main().RB2);
    EXPECT_EQ(rows(main().SubstationGrid), substations);
    EXPECT_EQ(rows(main().SwitchgearGrid), switchgears);
}

TEST_F(Windows, AdaptationFixesTheDistrictForTheNextStart) {
    start();
    auto adaptWindow = std::make_unique<app::TFrmAdapt>(*program, &main());
    app::TFrmAdapt& adapt = *adaptWindow;
    adapt.show();
    EXPECT_EQ(adapt.LblDor->text(), QStringLiteral("Львівська"));
    EXPECT_EQ(adapt.LblDist->text(), QStringLiteral("Самбірська дистанція електропостачання"));
    EXPECT_EQ(rows(adapt.RailwayGrid), QStringList{"Л"});  // only the configured railway
    EXPECT_TRUE(adapt.BitBtn1->isHidden());
    QTest::keyClick(adapt.RailwayGrid, Qt::Key_F9);
    EXPECT_FALSE(adapt.BitBtn1->isHidden());
    EXPECT_EQ(rows(adapt.RailwayGrid), (QStringList{"Л", "П"}));  // any key opens every railway
    EXPECT_EQ(rows(adapt.DistrictGrid), (QStringList{"1", "2"}));

    // A new circuit takes the current district's numbers.
    clickRow(adapt.DistrictGrid, "2");
    db::Table& kr = adapt.tables().TblPKr;
    EXPECT_EQ(rows(adapt.AdaptCircuitGrid), QStringList{"K9"});
    const auto add = [&](int bar) {
        // The record bars are in the order railway, district, circuit: insert then delete.
        const auto buttons = adapt.findChildren<QToolButton*>();
        std::vector<QToolButton*> inserts;
        for (auto* b : buttons)
            if (b->toolTip() == QStringLiteral("Добавить")) inserts.push_back(b);
        ASSERT_EQ(inserts.size(), 3u);
        inserts[static_cast<std::size_t>(bar)]->click();
    };
    add(2);
    auto& model = adapt.AdaptCircuitGrid->model();
    EXPECT_TRUE(model.setData(model.index(1, 0), "K5", Qt::EditRole));
    EXPECT_TRUE(model.post());
    EXPECT_EQ(kr.recordCount(), 2);
    EXPECT_EQ(kr.asInteger("Doroga"), 1);
    EXPECT_EQ(kr.asInteger("NDist"), 3);
    EXPECT_EQ(kr.asInteger("NKr"), 5);
    EXPECT_EQ(kr.asString("KodKr"), "K5");

    QTest::keyClick(adapt.RailwayGrid, Qt::Key_F9);
    EXPECT_TRUE(adapt.BitBtn1->isHidden());
    adapt.BitBtn1Click();
    EXPECT_EQ(adapt.LblDist->text(), QStringLiteral("Стрийська дистанція"));
    EXPECT_EQ(site::readSettings(site::settingsPath(inst->dir)).NDist, 3);
    adaptWindow.reset();

    // After a restart the main window shows the newly fixed district.
    program.reset();
    start();
    EXPECT_EQ(main().LblDist->text(), QStringLiteral("Стрийська дистанція"));
    EXPECT_EQ(rows(main().CircuitGrid), (QStringList{"Стрий", ""}));
}

TEST_F(Windows, AdaptationShowsARecordBarAboveEachGrid) {
    start();
    app::TFrmAdapt adapt(*program, &main());
    adapt.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&adapt));
    const auto buttons = adapt.findChildren<QToolButton*>();
    for (app::TableGrid* grid : {adapt.RailwayGrid, adapt.DistrictGrid, adapt.AdaptCircuitGrid}) {
        SCOPED_TRACE(grid->model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
        const QRect gridRect(grid->mapTo(&adapt, QPoint(0, 0)), grid->size());
        // Over the grid, inside its width: one insert and one delete button, each whole on screen
        // and the first thing under the mouse at its centre.
        std::map<QString, QToolButton*> bar;
        for (QToolButton* b : buttons) {
            const QRect r(b->mapTo(&adapt, QPoint(0, 0)), b->size());
            if (r.left() >= gridRect.left() && r.right() <= gridRect.right() && r.bottom() < gridRect.top() &&
                r.bottom() > gridRect.top() - 40)
                bar[b->toolTip()] = b;
        }
        ASSERT_EQ(bar.size(), 2u);
        ASSERT_TRUE(bar.count(QStringLiteral("Добавить")));
        ASSERT_TRUE(bar.count(QStringLiteral("Удалить")));
        for (const auto& [hint, b] : bar) {
            SCOPED_TRACE(hint.toStdString());
            EXPECT_TRUE(b->isVisible());
            EXPECT_EQ(b->visibleRegion().boundingRect(), b->rect());
            EXPECT_EQ(adapt.childAt(b->mapTo(&adapt, b->rect().center())), b);
        }
    }

    // The railway bar adds a railway and deletes it again after the question.
    db::Table& railways = adapt.tables().TblPDor;
    QTest::keyClick(adapt.RailwayGrid, Qt::Key_Shift);  // any key lists every railway
    ASSERT_EQ(rows(adapt.RailwayGrid), (QStringList{"Л", "П"}));
    QToolButton* insert = nullptr;
    QToolButton* remove = nullptr;
    const QPoint gridAt = adapt.RailwayGrid->mapTo(&adapt, QPoint(0, 0));
    for (QToolButton* b : buttons) {
        const QPoint at = b->mapTo(&adapt, QPoint(0, 0)) - gridAt;
        if (at.x() < 0 || at.x() > adapt.RailwayGrid->width() || at.y() > 0 || at.y() < -40) continue;
        (b->toolTip() == QStringLiteral("Добавить") ? insert : remove) = b;
    }
    ASSERT_TRUE(insert && remove);
    QTest::mouseClick(insert, Qt::LeftButton);
    EXPECT_EQ(adapt.RailwayGrid->model().rowCount(), 3);
    EXPECT_EQ(railways.recordCount(), 2);  // written once it is filled in
    QWidget* editor = adapt.RailwayGrid->indexWidget(adapt.RailwayGrid->currentIndex());
    ASSERT_TRUE(editor);
    typeInto(editor, QStringLiteral("Ю"));
    QTest::keyClick(editor, Qt::Key_Tab);
    editor = adapt.RailwayGrid->indexWidget(adapt.RailwayGrid->currentIndex());
    ASSERT_TRUE(editor);
    typeInto(editor, QStringLiteral("Південна"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate posts Enter to the event loop
    EXPECT_EQ(railways.recordCount(), 3);
    sink.confirmAnswer = true;
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{site::messages::kConfirmDelete});
    EXPECT_EQ(railways.recordCount(), 2);
    EXPECT_EQ(rows(adapt.RailwayGrid), (QStringList{"Л", "П"}));
}

TEST_F(Windows, AdaptationLeavesTheMainWindowOnItsDistrictUntilTheNextStart) {
    start();
    clickRow(main().CircuitGrid, "Коло Старий");
    const QString district = main().LblDist->text();
    const QString circuit = main().LblKr->text();
    const QStringList circuits = rows(main().CircuitGrid);
    const QStringList stations = rows(main().StationGrid);
    ASSERT_EQ(stations, (QStringList{"Старий Самбір", ""}));

    // The administrator browses another district and another circuit, tries Escape, and leaves
    // by the exit button.
    bool driven = false;
    QTimer::singleShot(0, [&] {
        auto* adapt = qobject_cast<app::TFrmAdapt*>(QApplication::activeModalWidget());
        if (!adapt) {
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        driven = true;
        EXPECT_EQ(rows(adapt->AdaptCircuitGrid), (QStringList{"K1", "K2", "K3"}));
        EXPECT_EQ(adapt->AdaptCircuitGrid->currentIndex().row(), 1);  // where the main window stands
        clickRow(adapt->AdaptCircuitGrid, "K3");
        EXPECT_EQ(program->DM->TblPKr.asString("KodKr"), "K2");
        QTest::keyClick(adapt->DistrictGrid, Qt::Key_F9);  // any key lists every district
        clickRow(adapt->DistrictGrid, "2");
        EXPECT_EQ(rows(adapt->AdaptCircuitGrid), QStringList{"K9"});
        EXPECT_EQ(program->DM->TblPDist.asInteger("NDist"), 2);
        QTest::keyClick(adapt->AdaptCircuitGrid, Qt::Key_Escape);
        EXPECT_TRUE(adapt->isVisible());
        adapt->SpeedButton1->click();
    });
    main().SpeedButton26Click();
    ASSERT_TRUE(driven);

    EXPECT_EQ(main().LblDist->text(), district);
    EXPECT_EQ(main().LblKr->text(), circuit);
    EXPECT_EQ(rows(main().CircuitGrid), circuits);
    EXPECT_EQ(main().CircuitGrid->currentIndex().row(), 1);
    EXPECT_EQ(rows(main().StationGrid), stations);
    EXPECT_EQ(program->DM->TblPKr.asString("KodKr"), "K2");
    EXPECT_EQ(program->DM->TblPDor.filter(), "N=1");
    EXPECT_TRUE(sink.entries.empty()) << sink.texts().front();
}

TEST_F(Windows, CaptionsAreTheWindowsOwnTexts) {
    app::setUpApplication("2.5.1");
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Skorna"));
    EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("2.5.1"));
    // A display name set by the program is appended by Qt to every caption; left unset, it
    // only follows the application name.
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    QCoreApplication::setApplicationName(QStringLiteral("Skorna"));

    start();
    clickRow(main().StationGrid, "Самбір");
    app::TFrmAdapt adapt(*program, &main());
    view::TPrintShemDlg print(&ks());
    const std::pair<QWidget*, QString> cases[] = {
        {&main(), QStringLiteral("Просмотр схем дистанции (версия: 2.5.1)")},
        {&ks(), QStringLiteral("Схема секціювання ") + main().LblKr->text()},
        {&adapt, QStringLiteral("Адаптація")},
        {&print, QStringLiteral("Печать схемы")},
    };
    for (const auto& [window, caption] : cases) {
        SCOPED_TRACE(caption.toStdString());
        EXPECT_EQ(window->windowTitle(), caption);
    }
}

TEST_F(Windows, EveryWindowFitsA1024By768Screen) {
    start();
    // Captions as long as the demo installation's, and longer.
    const QString caption = QStringLiteral(
        "Схеми зовнішнього електропостачання Коло Самбір — Старий Самбір — Хирів — Нижанковичі (остання дата "
        "корегування 12.03.2024 14:22:11) Самбірська дистанція електропостачання Львівської залізниці");
    main().LblDist->setText(caption);
    main().LblVidSh->setText(caption);
    ks().setTitle(caption);
    pods().setTitle(caption);
    app::TFrmAdapt adapt(*program, &main());
    adapt.show();
    view::TPrintShemDlg print(&ks());
    const std::pair<QWidget*, const char*> windows[] = {
        {&main(), "main"},      {&ks(), "sectioning"}, {&pods(), "substation"},
        {&adapt, "adaptation"}, {&print, "print"},     {program->FrmDopSh.get(), "detail"},
    };
    for (const auto& [window, name] : windows) {
        SCOPED_TRACE(name);
        if (window->layout()) window->layout()->activate();
        const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
        EXPECT_LE(least.width(), 1024);
        EXPECT_LE(least.height(), 768 - 40);  // a caption bar and a task bar take some
        window->showNormal();
        window->resize(1024, 728);
        EXPECT_LE(window->width(), 1024);
    }
    // What does not fit ends in an ellipsis; the hint holds the whole caption.
    for (app::ElidedLabel* label : {ks().LblPnl, pods().LblPnl, main().LblDist}) {
        EXPECT_EQ(label->text(), caption);
        EXPECT_EQ(label->toolTip(), caption);
        EXPECT_TRUE(label->shownText().endsWith(QStringLiteral("…"))) << label->shownText().toStdString();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->shownText()), label->contentsRect().width());
    }
    ks().setTitle(QStringLiteral("Коло"));
    EXPECT_EQ(ks().LblPnl->shownText(), QStringLiteral("Коло"));
}

TEST_F(Windows, ZoomLabelsShowTheZoomInForce) {
    start();
    chooseKind(main().RB2);
    clickRow(main().SwitchgearGrid, "РУ-10 кВ");
    ASSERT_EQ(pods().SP->Zoom(), 120);
    pods().SBM1Click();
    EXPECT_EQ(pods().LabelM->text(), "130");
    // Coming back to the window puts the view back at the request, and the label with it.
    pods().FormActivate();
    EXPECT_EQ(pods().SP->Zoom(), 120);
    EXPECT_EQ(pods().LabelM->text(), "120");

    // A station whose zoom is 0: the panel keeps the zoom it has, and the label shows that one.
    chooseKind(main().RB1);
    clickRow(main().StationGrid, "Самбір");
    ASSERT_EQ(ks().SP->Zoom(), 150);
    {
        db::Table& st = program->DM->TblPSTAll;
        ASSERT_TRUE(st.locate("NameSt", platform::utf8ToCp1251("Рудки")));
        st.edit();
        st.setInteger("MKS", 0);
        st.post();
        main().refreshGrids();
    }
    clickRow(main().StationGrid, "Рудки");
    EXPECT_EQ(ks().SP->ShiftScreenX(), 300);
    EXPECT_EQ(ks().SP->Zoom(), 150);
    EXPECT_EQ(ks().LabelM->text(), "150");
}

namespace {

// How many times the file is opened while `act` runs, as the kernel saw it (its opens and closes
// are watched in its folder, so that no two opens in a row merge into one event).
int opensOf(const std::string& file, const std::function<void()>& act) {
    const fs::path p(file);
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_GE(inotify_add_watch(fd, p.parent_path().c_str(), IN_OPEN | IN_CLOSE), 0);
    act();
    int opens = 0;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        for (const char* at = buffer; at < buffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(at);
            if ((e->mask & IN_OPEN) && e->len > 0 && p.filename() == e->name) ++opens;
            at += sizeof(inotify_event) + e->len;
        }
    ::close(fd);
    return opens;
}

}  // namespace

TEST_F(Windows, SchemeOpenFailuresNameTheFileAndTheCause) {
    const std::string k1 = inst->dir + "veskK1/";
    std::ofstream(k1 + "saK1.shm", std::ios::binary) << "ACSTREAM broken";
    // A sectioning scheme whose section list is damaged: that window wants the scheme whole.
    {
        scheme::TShemFileObjStream s("", "");
        s.Header = scheme::TShemHeader::standard();
        s.OpenWrite();
        scheme::TShemList list;
        list.Items.push_back(fixtures::line({0, 0}, {10, 0}));
        s.WriteObject(&list);
        s.WriteObject(fixtures::line({0, 0}, {1, 1}).get());  // where the section list belongs
        scheme::TQuickPoint quick;
        s.WriteObject(&quick);
        s.Close();
        fixtures::writeBytes(k1 + "ssK1.shm", s.bytes());
    }
    start();
    struct Case {
        const char* what;
        std::function<void()> prepare;
        QRadioButton* kind;
        const char* station;
        std::string file;
        const char* cause;  // a part of the detail
    };
    const Case cases[] = {
        {"missing sectioning scheme", [&] { clickRow(main().CircuitGrid, "Коло Старий"); }, main().RB1,
         "Старий Самбір", inst->dir + "veskK2/ssK2.shm", "No such file or directory"},
        {"broken line scheme", [&] { clickRow(main().CircuitGrid, "Коло Самбір"); }, main().RB3, "Самбір",
         k1 + "saK1.shm", "Read beyond end of file (at byte 15)"},
        {"damaged section list", [] {}, main().RB1, "Самбір", k1 + "ssK1.shm", "(at byte "},
        {"missing equipment states", [&] { fs::remove(k1 + "NPO.DB"); }, main().RB1, "Самбір", k1 + "NPO.DB",
         "NPO.DB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        chooseKind(c.kind);
        sink.entries.clear();
        // The window reports what the load kept: it does not read the file again to find out.
        const int opens = opensOf(c.file, [&] { clickRow(main().StationGrid, c.station); });
        ASSERT_FALSE(sink.entries.empty());
        const auto& notice = sink.entries.back();
        EXPECT_EQ(notice.text, site::messages::kSchemeOpenError);
        // The detail: the file being opened on its first line, then the cause, which names the
        // file at fault when that is another one.
        const auto lineEnd = notice.detail.find('\n');
        ASSERT_NE(lineEnd, std::string::npos) << notice.detail;
        EXPECT_EQ(notice.detail.rfind(inst->dir, 0), 0u) << notice.detail;
        EXPECT_NE(notice.detail.find(c.file), std::string::npos) << notice.detail;
        EXPECT_NE(notice.detail.find(c.cause, lineEnd), std::string::npos) << notice.detail;
        EXPECT_TRUE(ks().SP->isHidden());
        if (c.file.ends_with(".shm")) {
            const int alone = opensOf(c.file, [&] {
                view::ShemDocument doc;
                doc.SetShemFileName(c.file);
                doc.SetOpened(true);
            });
            EXPECT_EQ(opens, alone);
            if (fs::exists(c.file)) {
                EXPECT_GT(alone, 0);  // the watch sees the opens
            }
        }
    }
}

TEST_F(Windows, AKindWhoseSchemeTheNextCircuitLacksStaysChosenWhileItsButtonHides) {
    start();
    chooseKind(main().RB4);
    ASSERT_EQ(rows(main().SubstationGrid), QStringList{"ЕЧЕ-12 Самбір"});
    // The second circuit has no external-supply scheme: its button hides, and the kind, its
    // heading and the substation list stay as they were until another kind is chosen.
    clickRow(main().CircuitGrid, "Коло Старий");
    EXPECT_TRUE(main().RB4->isHidden());
    EXPECT_TRUE(main().RB4->isChecked());
    EXPECT_EQ(program->ViewKind, 4);
    EXPECT_EQ(main().LblVidSh->text(), main().RB4->text());
    EXPECT_FALSE(main().SubstationGrid->isHidden());
    EXPECT_TRUE(main().StationGrid->isHidden());
    // Back on the first circuit the button shows again, still chosen.
    clickRow(main().CircuitGrid, "Коло Самбір");
    EXPECT_FALSE(main().RB4->isHidden());
    EXPECT_TRUE(main().RB4->isChecked());
    EXPECT_EQ(rows(main().SubstationGrid), QStringList{"ЕЧЕ-12 Самбір"});
}

TEST(QtTranslations, QtsOwnButtonsSpeakTheSystemsLanguage) {
    struct Case {
        QLocale locale;
        const char* yes;  // null: Qt ships no translation, its texts stay English
    };
    const Case cases[] = {
        {QLocale(QLocale::Ukrainian, QLocale::Ukraine), "Т&ак"},
        {QLocale(QLocale::Russian, QLocale::Russia), "&Да"},
        {QLocale(QLocale::Zulu, QLocale::SouthAfrica), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QTranslator* translator = app::installQtTranslations(c.locale);
        QMessageBox box(QMessageBox::Question, {}, {}, QMessageBox::Yes | QMessageBox::No);
        if (c.yes) {
            ASSERT_NE(translator, nullptr) << "Qt's translations are needed (package qt6-translations-l10n)";
            EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8(c.yes));
        } else {
            EXPECT_EQ(translator, nullptr);
            EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
        }
        if (translator) QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

// The windows speak Ukrainian whatever the system's locale: the message box of a Russian message
// with an English cause, and Qt's own buttons and "Show Details...", under LANG=C.
TEST(QtTranslations, MessageBoxesAreUkrainianUnderTheCLocale) {
    const QLocale systemLocale = QLocale();
    QLocale::setDefault(QLocale::c());
    QTranslator* translator = app::useTexts(platform::viewerTextMode());
    ASSERT_NE(translator, nullptr) << "Qt's translations are needed (package qt6-translations-l10n)";
    view::GuiNoticeSink sink;
    QString text, details;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QMessageBox::ActionRole) details = b->text();
            box->done(QMessageBox::Ok);
        }
    });
    sink.showDetailed(platform::NoticeKind::Notice, site::messages::kSchemeOpenError,
                      "/d/ss101.shm\nInvalid acStream Format (string of 300 bytes)");
    EXPECT_EQ(text, QString::fromUtf8("Помилка під час відкриття схеми секціювання"));
    EXPECT_EQ(details, QString::fromUtf8("Показати деталі..."));
    QMessageBox question(QMessageBox::Question, {}, {}, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(question.button(QMessageBox::Yes)->text(), QString::fromUtf8("Т&ак"));
    QCoreApplication::removeTranslator(translator);
    delete translator;
    platform::useTexts(platform::TextMode::Original);
    QLocale::setDefault(systemLocale);
}

TEST(SingleInstance, ASecondHolderIsRefusedUntilTheFirstEnds) {
    fixtures::TempDir runtime;
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    {
        site::SingleInstanceLock first("Skorna");
        ASSERT_TRUE(first.acquired());
        site::SingleInstanceLock second("Skorna");
        EXPECT_FALSE(second.acquired());
        EXPECT_TRUE(site::SingleInstanceLock("Other").acquired());
    }
    // The file stays behind, as after a crash; it does not block the next start.
    EXPECT_TRUE(fs::exists(runtime.path() / "Skorna.lock"));
    EXPECT_TRUE(site::SingleInstanceLock("Skorna").acquired());
    if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
}

namespace {

// The sectioning scheme the operator's tools are tried on: a network of two conductors, one apart,
// two texts reading the same word in different cases and a device of code 800.
struct ToolsScheme {
    int lineA = -1, lineB = -1, apart = -1, text1 = -1, text2 = -1, device = -1;
};

ToolsScheme writeToolsScheme(const std::string& path) {
    fixtures::SchemeSpec drawing;
    drawing.fragLibName = "C:\\SHEM\\FRAG.FRG";
    ToolsScheme t;
    const auto add = [&](std::unique_ptr<scheme::TShemObject> o) {
        drawing.objects.push_back(std::move(o));
        return static_cast<int>(drawing.objects.size()) - 1;
    };
    const auto label = [](const char* utf8, int32_t x, int32_t y) {
        auto text = std::make_unique<scheme::TShemText>();
        text->Text = platform::utf8ToCp1251(utf8);
        text->Font.height = -19;
        text->Font.setFace("Arial");
        text->Color = 0x00FFFF;
        text->X = x;
        text->Y = y;
        return text;
    };
    t.text2 = add(label("ЖИВЛЕННЯ Т2", 1200, 900));
    t.lineA = add(fixtures::line({200, 300}, {600, 300}));
    t.apart = add(fixtures::line({1500, 1500}, {1600, 1500}));
    t.lineB = add(fixtures::line({600, 300}, {600, 500}));
    t.text1 = add(label("Живлення Т1", 200, 100));
    auto b = fixtures::block<blocks::TBlockManual>(1, {800, 700});
    b->EqCode = 800;
    b->EqNum = 1;
    t.device = add(std::move(b));
    fixtures::writeScheme(path, drawing);
    return t;
}

QPoint onScreen(const app::TFrmShemaBase& w, platform::Point p) {
    w.SP->ShemToScreen(&p, 1);
    return {p.x, p.y};
}

platform::Point centreOf(const platform::Rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class OperatorTools : public Windows {
protected:
    void openScheme() {
        t = writeToolsScheme(inst->dir + "veskK1/ssK1.shm");
        start();
        clickRow(main().StationGrid, "Самбір");
        ASSERT_TRUE(sink.entries.empty()) << sink.texts().front();
        ASSERT_TRUE(ks().SP->Opened());
    }
    ToolsScheme t;
};

}  // namespace

TEST_F(OperatorTools, FindStepsThroughCyrillicMatchesInBothCasesAndCentresEach) {
    openScheme();
    app::TFrmShemaKS& w = ks();
    EXPECT_FALSE(w.FindBar->isVisible());
    QTest::keyClick(w.SP, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(w.FindBar->isVisible());

    const auto rectOf = [&](int i) {
        return w.SP->document().objects().Items[static_cast<size_t>(i)]->rect();
    };
    const QPoint middle(w.SP->width() / 2, w.SP->height() / 2);
    for (const char* sought : {"живлення", "ЖИВЛЕННЯ"}) {
        SCOPED_TRACE(sought);
        w.FindEdit->setText(QString::fromUtf8(sought));
        EXPECT_EQ(w.FindCount->text(), QString::fromUtf8("0 з 2"));
        EXPECT_FALSE(w.SP->view().Overlay.mark);
        struct Step {
            int key;
            Qt::KeyboardModifiers mods;
            int object;
            const char* count;
        };
        // Reading order: the text at the top first, though it comes later in the list.
        const Step steps[] = {{Qt::Key_Return, {}, t.text1, "1 з 2"},
                              {Qt::Key_F3, {}, t.text2, "2 з 2"},
                              {Qt::Key_F3, {}, t.text1, "1 з 2"},
                              {Qt::Key_F3, Qt::ShiftModifier, t.text2, "2 з 2"}};
        for (const auto& s : steps) {
            QTest::keyClick(w.FindEdit, static_cast<Qt::Key>(s.key), s.mods);
            EXPECT_EQ(w.FindCount->text(), QString::fromUtf8(s.count));
            ASSERT_TRUE(w.SP->view().Overlay.mark);
            EXPECT_EQ(*w.SP->view().Overlay.mark, rectOf(s.object));
            const QPoint at = onScreen(w, centreOf(rectOf(s.object)));
            EXPECT_LE((at - middle).manhattanLength(), 2) << at.x() << "," << at.y();
            EXPECT_EQ(w.LabelM->text(), QString::number(w.SP->Zoom()));
        }
    }
    // Esc drops the bar and the mark; the window stays until the next Esc.
    QTest::keyClick(w.FindEdit, Qt::Key_Escape);
    EXPECT_FALSE(w.FindBar->isVisible());
    EXPECT_FALSE(w.SP->view().Overlay.mark);
    EXPECT_TRUE(w.isVisible());
    QTest::keyClick(w.SP, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(OperatorTools, CtrlClickTracesTheNetworkWithoutTouchingWhatIsPrinted) {
    openScheme();
    app::TFrmShemaKS& w = ks();
    std::vector<uint16_t> flags;
    for (const auto& o : w.SP->document().objects().Items) flags.push_back(o->flags);
    const auto currentFlags = [&] {
        std::vector<uint16_t> now;
        for (const auto& o : w.SP->document().objects().Items) now.push_back(o->flags);
        return now;
    };

    QTest::mouseClick(w.SP, Qt::LeftButton, Qt::ControlModifier, onScreen(w, {400, 300}));
    EXPECT_EQ(w.SP->view().Overlay.traced, (std::vector<int>{t.lineA, t.lineB}));
    EXPECT_TRUE(w.StatusLine->text().contains("2")) << w.StatusLine->text().toStdString();
    EXPECT_EQ(currentFlags(), flags);
    EXPECT_FALSE(program->FrmDopSh->isVisible());

    // The halo shows beside the traced conductor, not beside the one apart.
    w.SP->SetZoom(100);
    w.SP->SetShiftScreenX(0);
    w.SP->SetShiftScreenY(0);
    const QImage shown = w.SP->grab().toImage();
    const QPoint nearTraced = onScreen(w, {400, 300}) + QPoint(0, 4);
    EXPECT_NE(shown.pixelColor(nearTraced), platform::toQColor(view::kPanelBackground));

    // Ctrl+click on empty space clears; so does Esc, before it closes the window.
    QTest::mouseClick(w.SP, Qt::LeftButton, Qt::ControlModifier, onScreen(w, {1000, 50}));
    EXPECT_TRUE(w.SP->view().Overlay.traced.empty());
    EXPECT_TRUE(w.StatusLine->text().isEmpty());
    QTest::mouseClick(w.SP, Qt::LeftButton, Qt::ControlModifier, onScreen(w, {1550, 1500}));
    EXPECT_EQ(w.SP->view().Overlay.traced, (std::vector<int>{t.apart}));
    QTest::keyClick(w.SP, Qt::Key_Escape);
    EXPECT_TRUE(w.SP->view().Overlay.traced.empty());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(currentFlags(), flags);

    // A plain click on the device still opens its detail scheme; a Ctrl+click traces instead.
    const platform::Point device =
        centreOf(w.SP->document().objects().Items[static_cast<size_t>(t.device)]->rect());
    QTest::mouseClick(w.SP, Qt::LeftButton, Qt::ControlModifier, onScreen(w, device));
    EXPECT_FALSE(program->FrmDopSh->isVisible());
    EXPECT_FALSE(w.SP->view().Overlay.traced.empty());
    QTest::mouseClick(w.SP, Qt::LeftButton, {}, onScreen(w, device));
    EXPECT_TRUE(program->FrmDopSh->isVisible());
    EXPECT_EQ(program->FrmDopSh->ShemPanel1->ShemFileName(), inst->dir + "veskK1/sdK1800.shm");
}

TEST_F(OperatorTools, NavigationKeepsTheZoomBoxAndScrollBarsWithTheView) {
    openScheme();
    app::TFrmShemaKS& w = ks();
    const auto barsFollow = [&] {
        const platform::Rect v = w.SP->viewport().visible();
        const site::ScrollSetup s = site::scrollSetup(w.savedBounds, v.right - v.left, v.bottom - v.top,
                                                      w.SP->ShiftScreenX(), w.SP->ShiftScreenY());
        EXPECT_EQ(w.ScrollBar1->value(), s.pos1);
        EXPECT_EQ(w.ScrollBar2->value(), s.pos2);
        EXPECT_EQ(w.LabelM->text(), QString::number(w.SP->Zoom()));
    };

    // Ctrl+wheel zooms at the cursor: the scheme point under it stays there.
    const QPoint cursor(137, 91);
    for (const int delta : {120, 120, -120, 120}) {
        const platform::Point before = w.SP->viewport().toScheme(platform::Point{cursor.x(), cursor.y()});
        const uint16_t zoom = w.SP->Zoom();
        QWheelEvent wheel(cursor, w.SP->mapToGlobal(cursor), {}, {0, delta}, Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.SP, &wheel);
        EXPECT_EQ(w.SP->Zoom(), view::zoomStepped(zoom, delta > 0 ? 1 : -1));
        const platform::Point after = w.SP->viewport().toScheme(platform::Point{cursor.x(), cursor.y()});
        EXPECT_LE(std::abs(after.x - before.x), 1);
        EXPECT_LE(std::abs(after.y - before.y), 1);
        barsFollow();
    }
    // A plain notch still moves the horizontal bar by 20, and the view with it.
    const int bar = w.ScrollBar1->value();
    QWheelEvent plain(cursor, w.SP->mapToGlobal(cursor), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.SP, &plain);
    EXPECT_EQ(w.ScrollBar1->value(), bar + 20);

    struct Key {
        int key;
        Qt::KeyboardModifiers mods;
        std::function<void(uint16_t zoomBefore, platform::Point shiftBefore)> check;
    };
    const auto visible = [&] { return w.SP->viewport().visible(); };
    const Key keys[] = {
        {Qt::Key_1, Qt::ControlModifier,
         [&](uint16_t, platform::Point) {
             const platform::Rect v = visible();
             EXPECT_LE(v.left, w.savedBounds.left);
             EXPECT_LE(v.top, w.savedBounds.top);
             EXPECT_GE(v.right, w.savedBounds.right);
             EXPECT_GE(v.bottom, w.savedBounds.bottom);
         }},
        {Qt::Key_0, Qt::ControlModifier, [&](uint16_t, platform::Point) { EXPECT_EQ(w.SP->Zoom(), 100); }},
        {Qt::Key_Plus,
         {},
         [&](uint16_t z, platform::Point) { EXPECT_EQ(w.SP->Zoom(), view::zoomStepped(z, 1)); }},
        {Qt::Key_Minus,
         {},
         [&](uint16_t z, platform::Point) { EXPECT_EQ(w.SP->Zoom(), view::zoomStepped(z, -1)); }},
        // Scrolling by keys stops where the bars do, at the scheme's far edge.
        {Qt::Key_Right,
         {},
         [&](uint16_t, platform::Point s) {
             const int32_t width = visible().right - visible().left;
             EXPECT_EQ(w.SP->ShiftScreenX(), site::scrollWithin(w.savedBounds.left, w.savedBounds.right,
                                                                width, s.x, s.x + width / 10));
         }},
        {Qt::Key_PageDown,
         {},
         [&](uint16_t, platform::Point s) {
             const int32_t height = visible().bottom - visible().top;
             EXPECT_EQ(w.SP->ShiftScreenY(), site::scrollWithin(w.savedBounds.top, w.savedBounds.bottom,
                                                                height, s.y, s.y + height * 9 / 10));
         }},
        {Qt::Key_Home,
         {},
         [&](uint16_t, platform::Point) {
             EXPECT_EQ(w.SP->ShiftScreenX(), w.savedBounds.left);
             EXPECT_EQ(w.SP->ShiftScreenY(), w.savedBounds.top);
         }},
        {Qt::Key_End,
         {},
         [&](uint16_t, platform::Point) {
             EXPECT_EQ(visible().right, w.savedBounds.right);
             EXPECT_EQ(visible().bottom, w.savedBounds.bottom);
         }},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(QKeySequence(k.key | k.mods.toInt()).toString().toStdString());
        const uint16_t zoom = w.SP->Zoom();
        const platform::Point shift{w.SP->ShiftScreenX(), w.SP->ShiftScreenY()};
        QTest::keyClick(w.SP, static_cast<Qt::Key>(k.key), k.mods);
        k.check(zoom, shift);
        barsFollow();
    }

    // The middle button drags the scheme with the cursor, and opens nothing on a device.
    w.SP->SetZoom(200);
    const platform::Point device =
        centreOf(w.SP->document().objects().Items[static_cast<size_t>(t.device)]->rect());
    w.SP->centreOn(device);
    const QPoint from = onScreen(w, device);
    const QPoint to = from + QPoint(-60, 40);
    QMouseEvent press(QEvent::MouseButtonPress, from, w.SP->mapToGlobal(from), Qt::MiddleButton,
                      Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(w.SP, &press);
    QMouseEvent move(QEvent::MouseMove, to, w.SP->mapToGlobal(to), Qt::NoButton, Qt::MiddleButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w.SP, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, w.SP->mapToGlobal(to), Qt::MiddleButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w.SP, &release);
    EXPECT_EQ(onScreen(w, device), to);
    EXPECT_FALSE(program->FrmDopSh->isVisible());
    barsFollow();

    // Ctrl+P opens the print dialog with the panel's objects.
    const scheme::TShemList* lent = nullptr;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<view::TPrintShemDlg*>(QApplication::activeModalWidget())) {
            lent = dialog->grid().List;
            dialog->reject();
        }
    });
    QTest::keyClick(w.SP, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(lent, &w.SP->document().objects());
}

TEST_F(OperatorTools, ScrollBarsOfferThePartOfTheSchemeNotInView) {
    openScheme();
    app::TFrmShemaKS& w = ks();
    const platform::Rect b = w.savedBounds;
    ASSERT_GT(b.right - b.left, 1000);
    const auto visible = [&] { return w.SP->viewport().visible(); };
    // Some of the scheme is in view, whatever the position.
    const auto showsScheme = [&] {
        const platform::Rect v = visible();
        EXPECT_LT(v.left, b.right);
        EXPECT_GT(v.right, b.left);
        EXPECT_LT(v.top, b.bottom);
        EXPECT_GT(v.bottom, b.top);
    };
    for (const uint16_t zoom : {100, 250, 1000}) {
        SCOPED_TRACE(zoom);
        w.SP->SetZoom(zoom);
        w.syncViewControls();
        const platform::Rect v = visible();
        const struct {
            QScrollBar* bar;
            int32_t low, high, seen;
            std::function<int32_t()> near, far;
        } axes[] = {
            {w.ScrollBar1, b.left, b.right, v.right - v.left, [&] { return visible().left; },
             [&] { return visible().right; }},
            {w.ScrollBar2, b.top, b.bottom, v.bottom - v.top, [&] { return visible().top; },
             [&] { return visible().bottom; }},
        };
        for (const auto& a : axes) {
            // The thumb is the fraction in view; the range is the rest.
            const int32_t step = site::ScrollSetup::kSmallChange;
            EXPECT_EQ(a.bar->pageStep(), a.seen / step);
            if (a.seen >= a.high - a.low) {
                EXPECT_EQ(a.bar->maximum(), a.bar->minimum());
                continue;
            }
            EXPECT_NEAR(a.bar->maximum() - a.bar->minimum(), (a.high - a.low - a.seen) / step, 1);
            // Dragged to its ends the thumb shows the scheme's edges, and at the far end the thumb
            // sits at the end of its groove.
            a.bar->setValue(a.bar->maximum());
            EXPECT_GE(a.far(), a.high);
            EXPECT_LT(a.far() - a.high, 2 * step);
            showsScheme();
            a.bar->setValue(a.bar->minimum());
            EXPECT_EQ(a.near(), a.low);
            showsScheme();
            // The keys bring the view to the same end and the thumb with it.
            a.bar->setValue(a.bar->minimum());
            QTest::keyClick(w.SP, Qt::Key_End);
            EXPECT_EQ(a.bar->value(), a.bar->maximum());
            // A notch of the wheel or a key past the end moves nothing.
            const int32_t at = a.near();
            QWheelEvent notch(QPointF(10, 10), w.SP->mapToGlobal(QPointF(10, 10)), {}, {0, 120}, Qt::NoButton,
                              a.bar == w.ScrollBar2 ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(w.SP, &notch);
            QTest::keyClick(w.SP, a.bar == w.ScrollBar2 ? Qt::Key_Down : Qt::Key_Right);
            EXPECT_EQ(a.near(), at);
            showsScheme();
        }
    }

    // The whole scheme fitted: nothing to scroll, the thumbs fill their grooves, and neither the
    // wheel nor the keys move the view.
    QTest::keyClick(w.SP, Qt::Key_1, Qt::ControlModifier);
    const platform::Point fitted{w.SP->ShiftScreenX(), w.SP->ShiftScreenY()};
    for (QScrollBar* bar : {w.ScrollBar1, w.ScrollBar2}) EXPECT_EQ(bar->maximum(), bar->minimum());
    for (const Qt::KeyboardModifier mods : {Qt::NoModifier, Qt::ShiftModifier}) {
        QWheelEvent notch(QPointF(10, 10), w.SP->mapToGlobal(QPointF(10, 10)), {}, {0, -120}, Qt::NoButton,
                          mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.SP, &notch);
    }
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Left})
        QTest::keyClick(w.SP, key);
    EXPECT_EQ(w.SP->ShiftScreenX(), fitted.x);
    EXPECT_EQ(w.SP->ShiftScreenY(), fitted.y);

    // A larger window shows more: the thumbs grow with it.
    w.SP->SetZoom(1000);
    w.syncViewControls();
    const int page = w.ScrollBar1->pageStep();
    const int panel = w.SP->width();
    w.showNormal();
    w.resize(w.width() + 400, w.height());
    QApplication::processEvents();
    ASSERT_GT(w.SP->width(), panel);
    EXPECT_GT(w.ScrollBar1->pageStep(), page);
}

TEST_F(OperatorTools, ExportWritesTheVisibleAreaOrTheWholeScheme) {
    openScheme();
    app::TFrmShemaKS& w = ks();
    const std::string visible = inst->dir + "visible.png";
    ASSERT_TRUE(w.exportTo(QString::fromStdString(visible), false));
    EXPECT_EQ(QImage(QString::fromStdString(visible)).size(), w.SP->size());

    const std::string whole = inst->dir + "whole.png";
    ASSERT_TRUE(w.exportTo(QString::fromStdString(whole), true));
    const QImage image(QString::fromStdString(whole));
    const view::Viewport v =
        view::wholeAreaView(w.savedBounds, w.SP->Zoom(), app::TFrmShemaBase::kMaxExportSide);
    EXPECT_EQ(image.size(), QSize(v.width, v.height));
    for (const char* name : {"whole.svg", "whole.pdf"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(w.exportTo(QString::fromStdString(inst->dir + name), true));
        EXPECT_GT(fs::file_size(inst->dir + name), 0u);
    }
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_FALSE(w.exportTo(QString::fromStdString(inst->dir + "no/such/dir/a.png"), false));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_TRUE(sink.texts().front().starts_with(site::messages::kExportFailed));
}

namespace {

QStringList g_qtWarnings;
void keepQtWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg) g_qtWarnings << text;
}

// Sets an environment variable for the scope.
class EnvScope {
public:
    EnvScope(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvScope() {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// A scheme file outside any installation, with its fragment library beside it.
std::string looseScheme(const fixtures::TempDir& dir, const std::string& name) {
    auto frag = square();
    fixtures::writeLibrary(dir.file("frag.frg"), {{1, frag.get()}});
    writeScheme(dir.file(name), {800});
    return dir.file(name);
}

// Hands `files` to the server at `path` from another thread, as a second start does, while this
// thread serves; the answer of the running copy.
bool handOver(const QString& path, const QStringList& files) {
    std::atomic<bool> done = false;
    bool taken = false;
    std::thread second([&] {
        taken = app::sendRequest(path, files, 3000);
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    second.join();
    QCoreApplication::processEvents();
    return taken;
}

}  // namespace

// The adaptation grids edit like database grids: "+" opens a row in insert mode, Esc drops it, a
// row without its code is not written and says which field is missing, Tab keeps what was typed,
// and the row is written when Enter is pressed or the row is left.
TEST_F(Windows, AdaptationGridsInsertPostAndCancelLikeDatabaseGrids) {
    start();
    app::TFrmAdapt adapt(*program, &main());
    adapt.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&adapt));
    g_qtWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepQtWarnings);
    app::TableGrid* grid = adapt.AdaptCircuitGrid;
    db::Table& kr = adapt.tables().TblPKr;
    const auto written = [&] {
        db::Session s(inst->dir + "session.ini");
        db::Table t(s, "skorna", "PKr.DB");
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << platform::fromCp1251(t.asString("KodKr") + "|" + t.asString("NameKr"));
        return out;
    };
    const QStringList before = written();
    const int shown = grid->model().rowCount();
    QToolButton* insert = nullptr;
    for (QToolButton* b : adapt.findChildren<QToolButton*>())
        if (b->toolTip() == QStringLiteral("Добавить")) insert = b;  // the last bar: circuits
    ASSERT_TRUE(insert);
    const auto editor = [&] { return grid->indexWidget(grid->currentIndex()); };

    // "+" then Esc: the row comes and goes, nothing is written.
    insert->click();
    EXPECT_EQ(grid->model().rowCount(), shown + 1);
    EXPECT_EQ(kr.state(), db::Table::State::Insert);
    ASSERT_TRUE(editor());
    QTest::keyClicks(editor(), "K7");
    QTest::keyClick(editor(), Qt::Key_Escape);
    EXPECT_EQ(grid->model().rowCount(), shown);
    EXPECT_EQ(kr.state(), db::Table::State::Browse);
    EXPECT_EQ(written(), before);

    // "+" then Enter with the code empty: told which field, the row stays in insert.
    insert->click();
    ASSERT_TRUE(editor());
    QTest::keyClick(editor(), Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate posts Enter to the event loop
    ASSERT_EQ(sink.texts().size(), 1u);
    EXPECT_NE(sink.texts()[0].find("«Код кола»"), std::string::npos) << sink.texts()[0];
    EXPECT_EQ(kr.state(), db::Table::State::Insert);
    EXPECT_EQ(grid->model().rowCount(), shown + 1);
    EXPECT_EQ(written(), before);
    sink.entries.clear();

    // Code, Tab, name, Enter: one record with both.
    grid->edit(grid->model().index(shown, 0));
    ASSERT_TRUE(editor());
    QTest::keyClicks(editor(), "K7");
    QTest::keyClick(editor(), Qt::Key_Tab);
    ASSERT_TRUE(editor());
    EXPECT_EQ(grid->currentIndex().column(), 1);
    EXPECT_EQ(grid->model().index(shown, 0).data().toString(), "K7");  // kept while the next cell is typed
    typeInto(editor(), QStringLiteral("Сьоме коло"));
    QTest::keyClick(editor(), Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate posts Enter to the event loop
    EXPECT_EQ(kr.state(), db::Table::State::Browse);
    EXPECT_EQ(written(), before + QStringList{QStringLiteral("K7|Сьоме коло")});

    // An existing row: Esc drops a change (after Tab too); leaving the row writes it.
    const QModelIndex name = grid->model().index(0, 1);
    grid->setCurrentIndex(name);
    grid->edit(name);
    ASSERT_TRUE(editor());
    typeInto(editor(), QStringLiteral("Змінене"));
    QTest::keyClick(editor(), Qt::Key_Tab);  // on to the next row's code: leaving the row writes it
    EXPECT_EQ(kr.state(), db::Table::State::Browse);
    QStringList expected = written();
    EXPECT_TRUE(expected.contains(QStringLiteral("K9|Змінене")) ||
                expected.first().endsWith(QStringLiteral("|Змінене")))
        << expected.join(' ').toStdString();
    if (editor()) QTest::keyClick(editor(), Qt::Key_Escape);
    grid->setCurrentIndex(name);
    grid->edit(name);
    ASSERT_TRUE(editor());
    typeInto(editor(), QStringLiteral("Ще раз"));
    EXPECT_EQ(kr.state(), db::Table::State::Browse);  // the cell is typed, the row not yet changed
    QTest::keyClick(editor(), Qt::Key_Escape);
    EXPECT_EQ(kr.state(), db::Table::State::Browse);
    EXPECT_EQ(written(), expected);
    EXPECT_TRUE(sink.entries.empty()) << sink.texts().front();

    // Another program holds the table: writing the row says so at once, naming the lock file, and
    // the row stays in edit; once the holder lets go it is written.
    {
        db::Session other(inst->dir + "session.ini");
        db::Table holder(other, "skorna", "PKr.DB");
        holder.setExclusive(true);
        holder.open();
        grid->setCurrentIndex(name);
        grid->edit(name);
        ASSERT_TRUE(editor());
        typeInto(editor(), QStringLiteral("Зайнято"));
        QTest::keyClick(editor(), Qt::Key_Return);
        QCoreApplication::processEvents();  // the delegate posts Enter to the event loop
        ASSERT_EQ(sink.texts().size(), 1u);
        EXPECT_EQ(sink.texts()[0].rfind(site::messages::kTableBusy, 0), 0u) << sink.texts()[0];
        EXPECT_NE(sink.texts()[0].find("PKr.DB.lock"), std::string::npos) << sink.texts()[0];
        EXPECT_EQ(kr.state(), db::Table::State::Edit);
        EXPECT_EQ(written(), expected);
    }
    sink.entries.clear();
    EXPECT_TRUE(grid->model().post());
    EXPECT_TRUE(written().join('\n').contains(QStringLiteral("|Зайнято")))
        << written().join(' ').toStdString();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_qtWarnings.isEmpty()) << g_qtWarnings.join('\n').toStdString();
}

TEST(HandOver, RequestsSurviveAnyFileNameAndRefuseWhatIsNotOne) {
    const QStringList files{"/srv/a.shm", "/home/оператор/схема 1.shm", "/x/line\nbreak%20.shm"};
    bool complete = false;
    EXPECT_EQ(app::decodeRequest(app::encodeRequest(files), &complete).value_or(QStringList{"?"}), files);
    EXPECT_TRUE(complete);
    EXPECT_EQ(app::decodeRequest(app::encodeRequest({}), &complete).value_or(QStringList{"?"}),
              QStringList{});
    const QByteArray whole = app::encodeRequest(files);
    // Still arriving: every cut of a request short of its end.
    for (const qsizetype cut : {qsizetype{0}, qsizetype{5}, whole.size() / 2, whole.size() - 1}) {
        EXPECT_FALSE(app::decodeRequest(whole.left(cut), &complete));
        EXPECT_FALSE(complete) << cut;
    }
    // Not a request at all.
    EXPECT_FALSE(app::decodeRequest("GET / HTTP/1.0\r\n\r\n", &complete));
    EXPECT_TRUE(complete);
    QByteArray many = "skorna-open 1\n";
    for (int i = 0; i <= app::kMaxRequestFiles; ++i) many += "/f.shm\n";
    EXPECT_FALSE(app::decodeRequest(many + "\n", &complete));
    EXPECT_TRUE(complete);
    EXPECT_EQ(app::channelPath("/run/user/1000/Skorna.lock"), "/run/user/1000/Skorna.socket");
}

TEST_F(Windows, ASecondStartsFilesOpenInTheRunningCopy) {
    start();
    fixtures::TempDir loose;
    const std::string alone = looseScheme(loose, "ss101.shm");
    fixtures::TempDir runtime;
    const QString path = QString::fromStdString(runtime.file("Skorna.socket"));
    app::InstanceServer server;
    ASSERT_TRUE(server.listen(path)) << server.errorString().toStdString();
    app::FileWindows windows(program.get());
    int raised = 0;
    QObject::connect(&server, &app::InstanceServer::requested, [&](const QStringList& files) {
        windows.open(files);
        if (files.isEmpty()) ++raised;
    });

    // A file outside the installation: its own library, no states, its name as the caption.
    const std::string inCircuit = inst->dir + "veskK1/ssK1.shm";
    ASSERT_TRUE(handOver(path, {QString::fromStdString(alone), QString::fromStdString(inCircuit)}));
    ASSERT_EQ(windows.windows().size(), 2U);
    app::TFrmShemaFile& a = *windows.windows()[0];
    EXPECT_TRUE(a.isVisible());
    EXPECT_TRUE(a.SP->Opened());
    EXPECT_EQ(a.windowTitle(), "ss101.shm");
    EXPECT_EQ(a.circuit(), "");
    EXPECT_FALSE(a.SP->document().objects().Items.empty());
    // The whole scheme in view at the start.
    EXPECT_EQ(a.SP->ShiftScreenX(), a.savedBounds.left);
    // A file of a circuit of the installation shows that circuit's states.
    app::TFrmShemaFile& b = *windows.windows()[1];
    EXPECT_TRUE(b.SP->Opened());
    EXPECT_EQ(b.circuit(), "K1");
    EXPECT_EQ(program->NpoCircuitCode, "K1");
    EXPECT_TRUE(sink.entries.empty()) << sink.texts().front();

    // The same file again brings its window back; nothing asks only for the front.
    a.close();
    ASSERT_TRUE(handOver(path, {QString::fromStdString(alone)}));
    EXPECT_EQ(windows.windows().size(), 2U);
    EXPECT_TRUE(a.isVisible());
    ASSERT_TRUE(handOver(path, {}));
    EXPECT_EQ(raised, 1);

    // A file that cannot be opened says so, naming it.
    ASSERT_TRUE(handOver(path, {QString::fromStdString(loose.file("missing.shm"))}));
    ASSERT_EQ(sink.entries.size(), 1U);
    EXPECT_EQ(sink.entries.front().text, site::messages::kSchemeOpenError);
    EXPECT_NE(sink.entries.front().detail.find("missing.shm"), std::string::npos)
        << sink.entries.front().detail;

    // What is not a request is answered with nothing and opens nothing.
    QLocalSocket stranger;
    stranger.connectToServer(path);
    ASSERT_TRUE(stranger.waitForConnected(2000));
    stranger.write("GET / HTTP/1.0\r\n\r\n");
    stranger.flush();
    for (int i = 0; i < 20 && stranger.state() == QLocalSocket::ConnectedState; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(stranger.bytesAvailable(), 0);
    EXPECT_EQ(windows.windows().size(), 3U);
    // Nobody listening: the second start learns it at once.
    EXPECT_FALSE(app::sendRequest(QString::fromStdString(runtime.file("none.socket")), {}, 500));
}

TEST(Viewer, WithoutADisplayItSaysSoInOneSentenceAndEndsWithStatus1) {
    fixtures::TempDir runtime;
    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path().string()));
    env.insert("SKORNA_TEXTS", "original");  // the sentence as written, whatever the locale
    viewer.setProcessEnvironment(env);
    viewer.start(SKORNA_VIEWER_PATH, {});
    ASSERT_TRUE(viewer.waitForFinished(20000));
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(viewer.readAllStandardError());
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_TRUE(err.startsWith("skorna: no display")) << err.toStdString();

    // What decides it, before Qt is asked.
    const struct {
        bool platformGiven;
        std::map<std::string, std::string> env;
        bool shows;
    } cases[] = {
        {false, {}, false},
        {true, {}, true},
        {false, {{"DISPLAY", ":0"}}, true},
        {false, {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {false, {{"DISPLAY", ""}}, false},
        {false, {{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {false, {{"QT_QPA_PLATFORM", "xcb"}}, false},
        {false, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}, true},
        {false, {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":1"}}, false},
    };
    for (const auto& c : cases) {
        const std::string problem =
            app::displayProblem(c.platformGiven, [&](const char* name) -> const char* {
                const auto it = c.env.find(name);
                return it == c.env.end() ? nullptr : it->second.c_str();
            });
        EXPECT_EQ(problem.empty(), c.shows) << problem;
    }
}

TEST_F(Windows, TheAboutBoxNamesVersionLicenceAndInstallation) {
    app::setUpApplication("2.5.1");  // as the program does before its windows
    start();
    const QString text = app::aboutText("2.5.1", inst->dir);
    EXPECT_TRUE(text.contains("Skorna 2.5.1"));
    EXPECT_TRUE(text.contains("GPL-3.0-or-later"));
    EXPECT_TRUE(text.contains(QString::fromStdString(inst->dir)));
    EXPECT_FALSE(app::aboutText("1", "").contains("<p>Папка встановлення: </p>"));
    // F1 on the main window shows it.
    QString shown;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    QTest::keyClick(&main(), Qt::Key_F1);
    EXPECT_EQ(shown, app::aboutText("2.5.1", inst->dir));
    // The windows carry the program's icon (the theme's, else the program's own copy).
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_FALSE(ks().windowIcon().isNull());
}
