/*
 * Administrator dialog editing the railway, district and circuit directories in three grids over
 * its own AdaptTables, opened like the program's data module on first show. Each grid's move
 * refreshes the other two, and any edit refreshes all three. The "+"/"−" bars insert a row
 * carrying the parent keys or delete the current one. Closing posts pending edits, and the
 * destructor cancels them and deletes the grids before the tables go. F9 reveals the button that
 * writes the chosen railway and district to the settings file.
 */
#include "app/frmadapt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/frmmain.h"
#include "app/keypreview.h"
#include "app/program.h"
#include "app/tablegrid.h"
#include "db/error.h"
#include "platform/codec.h"
#include "platform/texts.h"
#include "site/messages.h"
#include "site/settings.h"
#include "site/tdm.h"

namespace app {

namespace {

void fill(QWidget* w, const QColor& color) {
    // Without auto-fill the Window colour of the palette would not be painted behind the widget.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
}

TableGrid* editGrid(db::Table& table, std::vector<GridColumn> columns, QWidget* parent) {
    // The third argument makes the grid editable, unlike the main window's read-only grids.
    auto* grid = new TableGrid(table, std::move(columns), true, parent);
    // The vertical scroll bar is always off in these grids.
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter | Qt::Alignment(Qt::TextWordWrap));
    // Two text lines plus a little padding, so word-wrapped headers such as "Наймену- вання" show
    // in full.
    grid->horizontalHeader()->setMinimumHeight(2 * grid->fontMetrics().height() + 8);
    QPalette p = grid->palette();
    p.setColor(QPalette::Base, QColor(246, 246, 246));
    grid->setPalette(p);
    return grid;
}

QLabel* boldLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

}  // namespace

TFrmAdapt::TFrmAdapt(Program& program, QWidget* parent)
    : QDialog(parent), m_program(program), m_tables(std::make_unique<site::AdaptTables>(program.session)) {
    setWindowTitle(platform::ui("Адаптація"));
    fill(this, QColor(183, 208, 230));
    resize(760, 600);

    TopBar = new QWidget(this);
    TopBar->setFixedHeight(44);
    fill(TopBar, QColor(0, 128, 192));
    SpeedButton1 = new QPushButton(QStringLiteral("✕"), TopBar);
    SpeedButton1->setToolTip(platform::ui("Выход"));
    SpeedButton1->setFixedSize(36, 32);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    Caption = new QLabel(platform::ui("Адаптація"), TopBar);
    QFont cf = Caption->font();
    cf.setBold(true);
    cf.setItalic(true);
    cf.setPointSize(14);
    Caption->setFont(cf);
    QPalette cp = Caption->palette();
    cp.setColor(QPalette::WindowText, Qt::white);
    Caption->setPalette(cp);
    btnOther = new QToolButton(TopBar);
    btnOther->setText(QStringLiteral("…"));
    btnOther->setCheckable(true);
    btnOther->setToolTip(platform::ui("Настройка, справочная информация"));
    btnOther->setFocusPolicy(Qt::NoFocus);
    auto* bar = new QHBoxLayout(TopBar);
    bar->setContentsMargins(6, 4, 6, 4);
    bar->addWidget(SpeedButton1);
    bar->addWidget(Caption, 1, Qt::AlignCenter);
    bar->addWidget(btnOther);
    // The exit button rejects, which still goes through done() and so posts any row in edit.
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::reject);

    site::AdaptTables& dm = *m_tables;
    RailwayGrid = editGrid(
        dm.TblPDor,
        {{"KodDor", platform::ui("Код залізн."), Qt::AlignCenter | Qt::Alignment(Qt::TextWordWrap)},
         {"NameDor", platform::ui("Найменування залізниці"), Qt::AlignLeft | Qt::AlignVCenter, true}},
        this);
    DistrictGrid =
        editGrid(dm.TblPDist,
                 {{"NPP", platform::ui("№ з.п.")},
                  {"NameDist", platform::ui("Наймену- вання"), Qt::AlignLeft | Qt::AlignVCenter, true},
                  {"NameDistPoln", platform::ui("Повне найменування")}},
                 this);
    AdaptCircuitGrid = editGrid(dm.TblPKr,
                                {{"KodKr", platform::ui("Код кола"), Qt::AlignLeft | Qt::AlignVCenter, true},
                                 {"NameKr", platform::ui("Найменування кола")}},
                                this);
    RailwayGrid->setColumnWidth(0, 70);
    DistrictGrid->setColumnWidth(0, 60);
    DistrictGrid->setColumnWidth(1, 140);
    AdaptCircuitGrid->setColumnWidth(0, 90);
    for (TableGrid* g : {RailwayGrid, DistrictGrid, AdaptCircuitGrid}) {
        // The grid that moved is left out of the refresh, so its own cursor is not reset under the
        // user.
        connect(g, &TableGrid::moved, this, [this, g] { refreshGrids(g); });
        // An edit can change what the other grids show, so all three are refreshed.
        g->model().OnEdited = [this] { refreshGrids(); };
    }

    // "+" opens a new row in insert mode; it is written when it is left or Enter is pressed.
    QWidget* railwayBar = recordBar(RailwayGrid, [&dm] { dm.TblPDor.append(); });
    // A new district takes the railway code "N" of the railway row now current, so it is filed
    // under the railway the user has selected.
    QWidget* districtBar = recordBar(DistrictGrid, [&dm] {
        const int64_t railway = dm.TblPDor.asInteger("N");
        dm.TblPDist.append();
        dm.TblPDist.setInteger("Doroga", railway);
    });
    // A new circuit takes both keys from the current district row: its "Doroga" and its "NDist".
    QWidget* circuitBar = recordBar(AdaptCircuitGrid, [&dm] {
        const int64_t railway = dm.TblPDist.asInteger("Doroga");
        const int64_t district = dm.TblPDist.asInteger("NDist");
        dm.TblPKr.append();
        dm.TblPKr.setInteger("Doroga", railway);
        dm.TblPKr.setInteger("NDist", district);
    });

    LblDor = boldLabel({}, this);
    LblDist = boldLabel({}, this);
    LblDor->setWordWrap(true);
    LblDist->setWordWrap(true);
    BitBtn1 = new QPushButton(platform::ui("Зафіксувати"), this);
    BitBtn1->setFocusPolicy(Qt::NoFocus);
    // Hidden until F9 is pressed; see keyPressed.
    BitBtn1->hide();
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmAdapt::BitBtn1Click);

    auto* body = new QGridLayout;
    body->setContentsMargins(10, 8, 10, 10);
    body->addWidget(boldLabel(platform::ui("Перелік залізниць"), this), 0, 0);
    body->addWidget(railwayBar, 0, 1, Qt::AlignRight);
    body->addWidget(RailwayGrid, 1, 0, 1, 2);
    body->addWidget(boldLabel(platform::ui("Перелік дистанцій"), this), 2, 0);
    body->addWidget(districtBar, 2, 1, Qt::AlignRight);
    body->addWidget(DistrictGrid, 3, 0, 1, 2);
    body->addWidget(boldLabel(platform::ui("Перелік енергодиспетчерських кіл"), this), 0, 2);
    body->addWidget(circuitBar, 0, 3, Qt::AlignRight);
    // The circuit grid spans rows 1 to 3, standing beside both the railway and the district lists.
    body->addWidget(AdaptCircuitGrid, 1, 2, 3, 2);
    auto* values = new QGridLayout;
    values->addWidget(new QLabel(platform::ui("Залізниця"), this), 0, 0);
    values->addWidget(LblDor, 0, 1);
    values->addWidget(new QLabel(platform::ui("Дистанція"), this), 1, 0);
    values->addWidget(LblDist, 1, 1);
    values->setColumnStretch(1, 1);
    body->addLayout(values, 4, 0, 1, 3);
    body->addWidget(BitBtn1, 4, 3, Qt::AlignRight | Qt::AlignBottom);
    body->setColumnStretch(0, 3);
    body->setColumnStretch(2, 3);
    body->setRowStretch(1, 1);
    body->setRowStretch(3, 1);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(TopBar);
    top->addLayout(body, 1);

    // KeyPreview sees keys before the focused child, so keyPressed runs whichever grid holds the
    // focus.
    m_keys = new KeyPreview(this, [this](QKeyEvent& key) { return keyPressed(key); });
}

QWidget* TFrmAdapt::recordBar(TableGrid* grid, const std::function<void()>& insert) {
    auto* bar = new QWidget(this);
    auto* box = new QHBoxLayout(bar);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    auto* add = new QToolButton(bar);
    add->setText(QStringLiteral("+"));
    add->setToolTip(platform::ui("Добавить"));
    auto* remove = new QToolButton(bar);
    remove->setText(QStringLiteral("−"));
    remove->setToolTip(platform::ui("Удалить"));
    for (QToolButton* b : {add, remove}) {
        b->setFixedSize(28, 24);
        b->setFocusPolicy(Qt::NoFocus);
        box->addWidget(b);
    }
    // insertRow is given the callback that appends and fills the parent keys; the "+" button only
    // triggers it.
    connect(add, &QToolButton::clicked, this, [grid, insert] { grid->insertRow(insert); });
    connect(remove, &QToolButton::clicked, this, [this, grid] {
        db::Table& t = grid->table();
        // A row still in insert or edit mode has an edit row of 0 or more.
        if (grid->model().editRow() >= 0) {
            grid->model().cancel();  // deleting a row not yet written is dropping it
            refreshGrids();
            return;
        }
        try {
            // Nothing is deleted from an inactive or empty table, or when the user declines the
            // confirmation.
            if (t.active() && !t.isEmpty() && m_program.notices.confirm(site::messages::kConfirmDelete))
                t.remove();
        } catch (const db::DbError& e) {
            // changeFailure turns the database error into the message shown.
            platform::ShowError(changeFailure(e));
        }
        // Refreshed even after a failure, so the grids show what the tables really hold.
        refreshGrids();
    });
    return bar;
}

void TFrmAdapt::done(int result) {
    // Closing the window leaves the row in edit: it is written, or the window stays open.
    for (TableGrid* g : {RailwayGrid, DistrictGrid, AdaptCircuitGrid})
        if (!g->model().post()) return;
    QDialog::done(result);
}

// Member tables are destroyed after this body but before QWidget deletes its children, so without
// the explicit deletes the grids would outlive the tables they read.
TFrmAdapt::~TFrmAdapt() {
    // Nothing half-typed is ever written.
    for (TableGrid* g : {RailwayGrid, DistrictGrid, AdaptCircuitGrid}) g->model().cancel();
    // The grids go first: they read the tables while they are taken down.
    for (TableGrid* g : {RailwayGrid, DistrictGrid, AdaptCircuitGrid}) delete g;
}

void TFrmAdapt::refreshGrids(const TableGrid* except) {
    for (TableGrid* g : {RailwayGrid, DistrictGrid, AdaptCircuitGrid})
        if (g != except) g->refresh();
}

void TFrmAdapt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Opened on the first show only; a later show finds the railway table active and keeps its
    // cursors.
    if (!m_tables->TblPDor.active()) {
        try {
            m_tables->openLike(*m_program.DM);
        } catch (const db::DbError& e) {
            // The error is shown and the dialog still opens, with labels and grids filled from
            // whatever state the tables are in.
            platform::ShowError(e.what());
        }
    }
    const site::MainLogic& logic = *m_program.FrmMain->Logic;
    // The labels show the railway and district the main window works with, converted from CP1251;
    // they are re-read on every show.
    LblDor->setText(platform::fromCp1251(logic.RailwayName));
    LblDist->setText(platform::fromCp1251(logic.DistrictFullName));
    refreshGrids();
}

bool TFrmAdapt::keyPressed(QKeyEvent& key) {
    // Any key opens every railway and every district of the current railway to choice.
    site::AdaptTables& dm = *m_tables;
    try {
        bool changed = false;
        for (db::Table* t : {&dm.TblPDor, &dm.TblPDist})
            if (!t->filter().empty() && t->state() == db::Table::State::Browse) {
                t->setFilter("");
                changed = true;
            }
        if (changed) refreshGrids();
    } catch (const db::DbError& e) {
        platform::ShowError(e.what());
    }
    if (key.key() == Qt::Key_F9) {
        // F9 also clears the filters above, since that step runs for every key.
        BitBtn1->setVisible(BitBtn1->isHidden());
        return true;
    }
    // Other keys go on to the focused widget.
    return false;
}

void TFrmAdapt::keyPressEvent(QKeyEvent* event) {
    // Escape does not close this window (a dialog's default); the exit button does.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmAdapt::BitBtn1Click() {
    site::AdaptTables& dm = *m_tables;
    try {
        // The saved choice is the railway's "N" and the district's "NDist" of the rows now current
        // in the two grids.
        const site::Settings settings{static_cast<int>(dm.TblPDor.asInteger("N")),
                                      static_cast<int>(dm.TblPDist.asInteger("NDist"))};
        site::writeSettings(site::settingsPath(site::ProgramDir()), settings);
        LblDor->setText(platform::fromCp1251(dm.TblPDor.asString("NameDor")));
        LblDist->setText(platform::fromCp1251(dm.TblPDist.asString("NameDistPoln")));
    } catch (const std::exception& e) {
        platform::ShowError(e.what());
    }
}

}  // namespace app
