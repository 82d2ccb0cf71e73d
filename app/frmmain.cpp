/*
 * Main window of the viewer: four scheme kinds as radio buttons and read-only grids of circuits,
 * stations, substations and switchgears over the data module handed to setDataModule. The
 * MainLogic made in the constructor fills them on first activation and reports captions back
 * through the caption methods. A click in a grid copies zoom and shift from the current row into
 * the Program's request, sets the circuit code and shows the matching scheme window. Database
 * errors inside handlers become information notices through guarded, so a failed query never
 * leaves the window.
 */
#include "app/frmmain.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/appsetup.h"
#include "app/frmadapt.h"
#include "app/frmshema.h"
#include "app/keypreview.h"
#include "app/program.h"
#include "app/rebuildprogress.h"
#include "app/tablegrid.h"
#include "db/error.h"
#include "platform/codec.h"
#include "platform/texts.h"
#include "scheme/drawcontext.h"
#include "site/messages.h"
#include "site/settings.h"

namespace app {

namespace {

const QColor kWindowColor(183, 208, 230);
const QColor kGridColor(218, 234, 248);
const QColor kMaroon(128, 0, 0);

QString utf8(const std::string& text) { return QString::fromStdString(text); }

template <class Label = QLabel>
Label* heading(const QString& text, QWidget* parent, int pointSize, bool italic = false) {
    auto* label = new Label(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setItalic(italic);
    f.setPointSize(pointSize);
    label->setFont(f);
    return label;
}

QPushButton* button(const QString& text, const QString& hint, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Read-only, one bold column, light blue, no horizontal scroll bar, no titles.
TableGrid* makeGrid(db::Table& table, const char* field, QWidget* parent) {
    // Passing false makes the grid read-only; the field list has one column with no title.
    auto* grid = new TableGrid(table, {{field, {}}}, false, parent);
    QFont f("Arial");
    f.setBold(true);
    f.setPointSize(10);
    grid->setFont(f);
    // Row height is the font's line height plus 6 pixels.
    grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
    grid->horizontalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setShowGrid(true);
    QPalette p = grid->palette();
    p.setColor(QPalette::Base, kGridColor);
    // The inactive highlight copies the active one, so the current row stays marked after the
    // focus leaves the grid.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    grid->setPalette(p);
    return grid;
}

// Keeps at most three characters: "12345" gives "123", "12" stays "12", and an empty code gives
// "".
std::string first3(const std::string& code) { return code.substr(0, std::min<std::size_t>(3, code.size())); }

}  // namespace

TFrmMain::TFrmMain(Program& program) : m_program(program) {
    // The caption prefix is expected to open a parenthesis that the version closes.
    setWindowTitle(utf8(platform::tx(site::messages::kMainCaptionPrefix) + program.VersionText + ")"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWindowColor);
    setPalette(pal);
    resize(1280, 860);

    TitleLabel = heading(platform::ui("Перегляд електричних схем "), this, 16, true);
    QPalette tp = TitleLabel->palette();
    tp.setColor(QPalette::WindowText, kMaroon);
    TitleLabel->setPalette(tp);
    LblDist = heading<ElidedLabel>({}, this, 12);
    LblVidSh = heading<ElidedLabel>({}, this, 12);
    // Hidden: it only holds the current circuit's caption, used in the titles of the scheme
    // windows.
    LblKr = new QLabel(this);
    LblKr->hide();
    for (QLabel* l : {TitleLabel, static_cast<QLabel*>(LblDist), static_cast<QLabel*>(LblVidSh)})
        l->setAlignment(Qt::AlignCenter);

    SpeedButton1 = button(platform::ui("Вихід"), platform::ui("Выход"), this);
    SpeedButton1->setMinimumSize(90, 40);
    connect(SpeedButton1, &QPushButton::clicked, this, &QWidget::close);
    AboutButton =
        button(platform::ui("Про програму"), platform::ui("Версія, ліцензія, папка встановлення (F1)"), this);
    connect(AboutButton, &QPushButton::clicked, this, &TFrmMain::showAbout);

    RB1 = new QRadioButton(platform::ui("Схема секціювання"), this);
    RB2 = new QRadioButton(platform::ui("Схеми ЕЧЕ"), this);
    RB3 = new QRadioButton(platform::ui("Схеми АБ, ПЕ (ДПР)"), this);
    RB4 = new QRadioButton(platform::ui("Схеми зовнішнього електропостачання"), this);
    // Index 0 is null so that a tag from 1 to 4 indexes its button directly.
    RB = {nullptr, RB1, RB2, RB3, RB4};
    RB1->setChecked(true);
    for (int tag = 1; tag <= 4; ++tag) {
        QFont f = RB[tag]->font();
        f.setBold(true);
        RB[tag]->setFont(f);
        connect(RB[tag], &QRadioButton::clicked, this, [this, tag] { radioClicked(tag); });
    }

    Label3 = heading(platform::ui("Коло"), this, 11);
    LblST = heading(platform::ui("Станції"), this, 11);
    LblPods = heading(platform::ui("Підстанції"), this, 11);
    LblRU = heading(platform::ui("РУ"), this, 11);
    const QString rebuildHint = platform::ui("Використовувати тільки при зміні переліку станцій");
    SBZjRab = button(platform::ui("Оновити станції"), rebuildHint, this);
    SpeedButton2 = button(platform::ui("Оновити ЕЧЕ"), rebuildHint, this);
    SpeedButton26 = button(
        platform::ui("Адаптація"),
        platform::ui("Використовувати при зміні переліку дистацій або енергодиспетчерських кіл"), this);
    // Shown only after F9; see keyPressed.
    SpeedButton26->hide();
    for (QPushButton* b : {SBZjRab, SpeedButton2, SpeedButton26}) b->setMinimumSize(150, 34);
    connect(SBZjRab, &QPushButton::clicked, this, &TFrmMain::SBZjRabClick);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFrmMain::SpeedButton2Click);
    connect(SpeedButton26, &QPushButton::clicked, this, &TFrmMain::SpeedButton26Click);
    Image2 = new QWidget(this);
    Image2->setMinimumSize(1, 1);

    // Exit button top left, headings centred across the top; kinds down the left; circuits in
    // the middle; stations or substations right of them; switchgears further right with the
    // update buttons at the bottom right.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(16);
    auto* headings = new QVBoxLayout;
    headings->addWidget(LblDist);
    headings->addWidget(TitleLabel);
    headings->addWidget(LblVidSh);
    auto* corner = new QVBoxLayout;
    corner->addWidget(SpeedButton1, 0, Qt::AlignLeft);
    corner->addWidget(AboutButton, 0, Qt::AlignLeft);
    grid->addLayout(corner, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addLayout(headings, 0, 1, 1, 3);

    auto* kinds = new QVBoxLayout;
    kinds->addSpacing(20);
    for (int tag = 1; tag <= 4; ++tag) kinds->addWidget(RB[tag]);
    kinds->addStretch(1);
    kinds->addWidget(Image2);
    grid->addLayout(kinds, 1, 0);

    m_circuitColumn = new QVBoxLayout;
    m_circuitColumn->addWidget(Label3);
    grid->addLayout(m_circuitColumn, 1, 1);

    m_listColumn = new QVBoxLayout;
    m_listColumn->addWidget(LblST);
    m_listColumn->addWidget(LblPods);
    grid->addLayout(m_listColumn, 1, 2);

    m_switchgearColumn = new QVBoxLayout;
    m_switchgearColumn->addWidget(LblRU);
    auto* buttons = new QGridLayout;
    buttons->addWidget(SpeedButton26, 1, 0, Qt::AlignBottom);
    buttons->addWidget(SBZjRab, 0, 1);
    buttons->addWidget(SpeedButton2, 1, 1);
    grid->addLayout(m_switchgearColumn, 1, 3);
    grid->addLayout(buttons, 2, 3, Qt::AlignRight | Qt::AlignBottom);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 3);
    grid->setColumnStretch(3, 3);
    grid->setRowStretch(1, 1);

    m_keys = new KeyPreview(this, [this](QKeyEvent& key) { return keyPressed(key); });

    // The logic is made after the widgets and reads the settings file of the program's own folder.
    Logic = std::make_unique<site::MainLogic>(program.session, site::settingsPath(site::ProgramDir()),
                                              program.notices);
    Logic->progress = rebuildProgress(this);
    program.NpoCircuitCode.clear();
    // Kind 1 matches RB1, checked above.
    program.ViewKind = 1;
    // No data module yet, so every grid pointer is null and only the headings are laid out.
    placeGrids();
}

// Deletes the grids, with their event filters removed, before the rest of the window is taken
// down.
TFrmMain::~TFrmMain() { setDataModule(nullptr); }

void TFrmMain::setDataModule(site::TDM* dm) {
    // Grids of an earlier data module are deleted first, so no grid ever reads tables of a module
    // that is gone.
    for (TableGrid** g : {&CircuitGrid, &StationGrid, &SubstationGrid, &SwitchgearGrid}) {
        // A grid that has the focus loses it while it is destroyed: not a leaving to handle.
        if (*g) (*g)->removeEventFilter(this);
        delete *g;
        *g = nullptr;
    }
    m_dm = dm;
    if (!dm) return;
    CircuitGrid = makeGrid(dm->TblPKr, "NameKr", this);
    CircuitGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StationGrid = makeGrid(dm->TblPSTAll, "NameSt", this);
    SubstationGrid = makeGrid(dm->TblPodsAll, "NamePods", this);
    SwitchgearGrid = makeGrid(dm->TblRUAll, "NameRU", this);
    m_circuitColumn->addWidget(CircuitGrid, 1);
    // Index 1 puts the station grid between its heading and the substations heading.
    m_listColumn->insertWidget(1, StationGrid, 1);
    m_listColumn->addWidget(SubstationGrid, 1);
    m_switchgearColumn->addWidget(SwitchgearGrid, 1);
    for (TableGrid* g : {CircuitGrid, StationGrid, SubstationGrid, SwitchgearGrid}) {
        // A move refreshes the other grids, since the tables can depend on each other.
        connect(g, &TableGrid::moved, this, [this, g] { guarded([&] { refreshGrids(g); }); });
        g->installEventFilter(this);
    }
    connect(StationGrid, &TableGrid::cellClicked, this, &TFrmMain::StationGridCellClick);
    connect(SubstationGrid, &TableGrid::cellClicked, this, &TFrmMain::SubstationGridCellClick);
    connect(SwitchgearGrid, &TableGrid::cellClicked, this, &TFrmMain::SwitchgearGridCellClick);
    // New grids take the visibility chosen for the present kind.
    placeGrids();
    refreshGrids();
}

void TFrmMain::placeGrids() {
    Label3->setVisible(m_circuitsShown);
    LblST->setVisible(m_stationsShown);
    LblPods->setVisible(m_substationsShown);
    if (CircuitGrid) CircuitGrid->setVisible(m_circuitsShown);
    if (StationGrid) StationGrid->setVisible(m_stationsShown);
    if (SubstationGrid) SubstationGrid->setVisible(m_substationsShown);
    if (SwitchgearGrid) SwitchgearGrid->setVisible(m_switchgearsShown);
    // The picture fills the place whenever the switchgear grid is hidden.
    Image2->setVisible(!m_switchgearsShown);
}

template <class F>
void TFrmMain::guarded(F&& f) {
    try {
        f();
    } catch (const db::DbError& e) {
        m_program.notices.show(platform::NoticeKind::Information, e.what());
    }
}

void TFrmMain::refreshGrids(const TableGrid* except) {
    for (TableGrid* g : {CircuitGrid, StationGrid, SubstationGrid, SwitchgearGrid})
        if (g && g != except) g->refresh();
}

bool TFrmMain::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        // Deferred so that message boxes of the first activation open over a window on screen.
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
    return QWidget::event(e);
}

void TFrmMain::FormActivate() {
    // Later activations leave the grids alone: refilling them between the press and the release
    // of the click that activated the window would swallow that click.
    if (!m_dm || !Logic->firstActivationPending) return;
    guarded([&] { Logic->FirstActivation(*m_dm, *this); });
    // Refreshed even when FirstActivation failed, so the grids match the tables.
    refreshGrids();
}

void TFrmMain::showAbout() {
    app::showAbout(this, m_program.VersionText, site::ProgramDir());
}

void TFrmMain::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    // closed is emitted only when no handler refused the close.
    if (e->isAccepted()) emit closed();
}

bool TFrmMain::keyPressed(QKeyEvent& key) {
    if (key.key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (key.key() == Qt::Key_F1) {
        showAbout();
        return true;
    }
    if (key.key() == Qt::Key_F9) {
        // Toggles the hidden adaptation button.
        SpeedButton26->setVisible(SpeedButton26->isHidden());
        return true;
    }
    return false;
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* e) {
    // Leaving the station or switchgear grid parks the list on its closing row.
    if (e->type() == QEvent::FocusOut && m_dm) {
        if (watched == StationGrid)
            guarded([&] {
                // Only an active table is moved, so focus leaving an unopened grid does nothing.
                if (m_dm->TblPSTAll.active()) m_dm->TblPSTAll.last();
                StationGrid->refresh();
            });
        else if (watched == SwitchgearGrid)
            guarded([&] {
                if (m_dm->TblRUAll.active()) m_dm->TblRUAll.last();
                SwitchgearGrid->refresh();
            });
    }
    // The event is not consumed: the grid still gets its FocusOut.
    return QWidget::eventFilter(watched, e);
}

void TFrmMain::radioClicked(int tag) {
    m_program.ViewKind = tag;
    // Switching filters can fail in the database; guarded reports that and the radio stays
    // checked.
    guarded([&] { ApplyViewKind(); });
}

void TFrmMain::ApplyViewKind() {
    const int k = m_program.ViewKind;
    if (!m_dm) return;
    // For substation kinds the substation list is parked on its last row first.
    if ((k == 2 || k == 4) && m_dm->TblPodsAll.active()) m_dm->TblPodsAll.last();
    m_stationsShown = RB1->isChecked() || RB3->isChecked();
    m_substationsShown = RB2->isChecked() || RB4->isChecked();
    // Switchgears appear only with kind 2, the substation schemes: kind 4 shows substations
    // without them.
    m_switchgearsShown = m_substationsShown && k != 4;
    placeGrids();
    LblRU->setVisible(k == 2);
    // The middle heading names the chosen kind, copied from its radio button.
    if (k >= 1 && k <= 4) LblVidSh->setText(RB[static_cast<std::size_t>(k)]->text());
    // Kind 1 keeps stations that have a section-scheme position, nonzero "XKS" or "YKS"; every
    // other kind keys on the "LEP" coordinates instead.
    m_dm->TblPSTAll.setFilter(k == 1 ? "(XKS<>0)or(YKS<>0)" : "(XLEP<>0)or(YLEP<>0)");
    if ((k == 1 || k == 3) && m_dm->TblPSTAll.active()) m_dm->TblPSTAll.last();
    refreshGrids();
}

void TFrmMain::StationGridCellClick() {
    if (!m_dm) return;
    guarded([&] {
        db::Table& st = m_dm->TblPSTAll;
        if (!st.active() || st.isEmpty()) return;
        platform::LogFont font = scheme::DrawContext::defaultSchemeFont();
        // Character set 1 is forced on the default scheme font before the scheme window draws.
        font.charSet = 1;  // the default character set
        scheme::DC().SchemeFont = font;
        site::SchemeRequest& r = m_program.KsRequest;
        // Kind 1 reads the section-scheme columns; kind 3, the only other kind with the station
        // grid shown, reads the "LEP" columns.
        if (m_program.ViewKind == 1) {
            // The zoom is cut to 16 bits and the shifts to 32 bits.
            r.zoom = static_cast<uint16_t>(st.asInteger("MKS"));
            r.shiftX = static_cast<int32_t>(st.asInteger("XKS"));
            r.shiftY = static_cast<int32_t>(st.asInteger("YKS"));
        } else {
            r.zoom = static_cast<uint16_t>(st.asInteger("MLEP"));
            r.shiftX = static_cast<int32_t>(st.asInteger("XLEP"));
            r.shiftY = static_cast<int32_t>(st.asInteger("YLEP"));
        }
        TFrmShemaKS& ks = *m_program.FrmShemaKS;
        ks.LabelM->setText(QString::number(r.zoom));
        // For example "KodKr" "1234" gives the circuit code "123".
        m_program.CurrentCircuitCode = first3(st.asString("KodKr"));
        ks.setTitle(LblVidSh->text() + " " + LblKr->text());
        // ReloadPending tells the window to load the scheme again at the new position when shown.
        ks.ReloadPending = true;
        ks.ShowWindow();
        // The list is parked on its last row again, as when the focus leaves it.
        st.last();
        StationGrid->refresh();
    });
}

void TFrmMain::SubstationGridCellClick() {
    // Substation clicks open a scheme only in kind 4; in kind 2 a switchgear is chosen instead.
    if (!m_dm || m_program.ViewKind != 4) return;
    guarded([&] {
        db::Table& pods = m_dm->TblPodsAll;
        if (!pods.active() || pods.isEmpty()) return;
        site::SchemeRequest& r = m_program.KsRequest;
        // External-supply schemes use the "VNE" columns.
        r.zoom = static_cast<uint16_t>(pods.asInteger("MVNE"));
        r.shiftX = static_cast<int32_t>(pods.asInteger("XVNE"));
        r.shiftY = static_cast<int32_t>(pods.asInteger("YVNE"));
        TFrmShemaKS& ks = *m_program.FrmShemaKS;
        ks.LabelM->setText(QString::number(r.zoom));
        m_program.CurrentCircuitCode = first3(pods.asString("KodKr"));
        ks.setTitle(LblKr->text() + " " + LblDist->text());
        ks.ReloadPending = true;
        ks.ShowWindow();
        // It is the station list, not this one, that is parked on its last row.
        if (m_dm->TblPSTAll.active()) m_dm->TblPSTAll.last();
        StationGrid->refresh();
    });
}

void TFrmMain::SwitchgearGridCellClick() {
    if (!m_dm) return;
    guarded([&] {
        db::Table& ru = m_dm->TblRUAll;
        if (!ru.active() || ru.isEmpty()) return;
        site::SchemeRequest& r = m_program.PodsRequest;
        const int64_t mp = ru.asInteger("MP");
        // A zero zoom falls back to 100: "MP" 0 gives 100, "MP" 150 gives 150.
        r.zoom = static_cast<uint16_t>(mp == 0 ? 100 : mp);
        r.shiftX = static_cast<int32_t>(ru.asInteger("XP"));
        r.shiftY = static_cast<int32_t>(ru.asInteger("YP"));
        TFrmShemaPods& pods = *m_program.FrmShemaPods;
        pods.LabelM->setText(QString::number(r.zoom));
        m_program.CurrentCircuitCode = first3(ru.asString("KodKr"));
        // The title is the name of the substation row now current, which owns the clicked
        // switchgear.
        pods.setTitle(platform::fromCp1251(m_dm->TblPodsAll.asString("NamePods")));
        pods.ShowWindow();
        ru.last();
        SwitchgearGrid->refresh();
    });
}

void TFrmMain::SBZjRabClick() {
    if (!m_dm || !m_program.notices.confirm(site::messages::kConfirmStationRebuild)) return;
    guarded([&] {
        // resultText is shown only when the rebuild reports success; the grids are refreshed
        // either way.
        if (Logic->RebuildStationList(*m_dm))
            m_program.notices.show(platform::NoticeKind::Information, Logic->resultText);
    });
    refreshGrids();
}

void TFrmMain::SpeedButton2Click() {
    if (!m_dm || !m_program.notices.confirm(site::messages::kConfirmSubstationRebuild)) return;
    guarded([&] {
        // Same pattern as the station rebuild, for the substation list.
        if (Logic->RebuildSubstationList(*m_dm))
            m_program.notices.show(platform::NoticeKind::Information, Logic->resultText);
    });
    refreshGrids();
}

void TFrmMain::SpeedButton26Click() {
    {
        TFrmAdapt adapt(m_program, this);
        adapt.exec();
    }
    refreshGrids();
}

void TFrmMain::showCircuitGrid(bool visible) {
    // Only the flag and placement change; the grid itself is kept.
    m_circuitsShown = visible;
    placeGrids();
}

void TFrmMain::clearCircuitCaption() { LblKr->clear(); }

void TFrmMain::districtCaptionChanged(const std::string& text) { LblDist->setText(utf8(text)); }

void TFrmMain::circuitCaptionChanged(const std::string& text) { LblKr->setText(utf8(text)); }

void TFrmMain::schemeKindsAvailable(bool lineScheme, bool externalScheme) {
    // A hidden kind stays hidden until the next report, whatever is checked.
    RB3->setVisible(lineScheme);
    RB4->setVisible(externalScheme);
}

}  // namespace app
