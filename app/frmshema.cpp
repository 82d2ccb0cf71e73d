#include "app/frmshema.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <exception>

#include "app/frmmain.h"
#include "app/keypreview.h"
#include "app/messages.h"
#include "app/npostates.h"
#include "app/program.h"
#include "app/settings.h"
#include "app/tdm.h"
#include "blocks/equipmentstate.h"
#include "blocks/kinds.h"
#include "platform/codec.h"
#include "platform/notice.h"
#include "platform/paths.h"
#include "scheme/document.h"
#include "view/printshemdlg.h"

namespace app {

namespace {

const QColor kBarColor(183, 208, 230);
const QColor kDetailColor(0, 119, 119);

void fill(QWidget* w, const QColor& color) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
}

QPushButton* toolButton(const QString& text, const QString& hint, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(44, 36);
    QFont f = b->font();
    f.setBold(true);
    f.setPointSize(12);
    b->setFont(f);
    return b;
}

// Where a table's file is, for a message; its label when not even that is known.
std::string tableFile(const db::Table& table) {
    try {
        return table.filePath();
    } catch (const std::exception&) {
        return table.label();
    }
}

// The circuit code as it appears in directory and file names.
std::string codeInNames(const Program& program) { return platform::cp1251ToUtf8(program.CurrentCircuitCode); }

}  // namespace

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    emit clicked();
}

TFrmShemaBase::TFrmShemaBase(Program& program) : m_program(program) {
    fill(this, kBarColor);
    resize(1200, 800);

    TopBar = new QWidget(this);
    TopBar->setFixedHeight(70);
    fill(TopBar, kBarColor);
    ExitButton = toolButton(QStringLiteral("✕"), QStringLiteral("Выход"), TopBar);
    EscLabel = new QLabel(QStringLiteral("Esc"), TopBar);
    EscLabel->setAlignment(Qt::AlignCenter);
    SBM1 = toolButton(QStringLiteral("+"), QStringLiteral("Увеличить масштаб"), TopBar);
    LabelM = new ClickLabel(QStringLiteral("100"), TopBar);
    LabelM->setToolTip(QStringLiteral("Текущий масштаб"));
    LabelM->setFrameShape(QFrame::Panel);
    LabelM->setFrameShadow(QFrame::Sunken);
    LabelM->setAlignment(Qt::AlignCenter);
    LabelM->setFixedSize(64, 30);
    SBM2 = toolButton(QStringLiteral("−"), QStringLiteral("Уменьшить масштаб"), TopBar);
    BtnPrint = new QPushButton(QStringLiteral("Друк"), TopBar);
    BtnPrint->setFocusPolicy(Qt::NoFocus);
    BtnPrint->setFixedHeight(36);
    LblPnl = new ElidedLabel(TopBar);
    QFont tf = LblPnl->font();
    tf.setBold(true);
    tf.setItalic(true);
    tf.setPointSize(13);
    LblPnl->setFont(tf);
    QPalette lp = LblPnl->palette();
    lp.setColor(QPalette::WindowText, QColor(128, 0, 0));
    LblPnl->setPalette(lp);

    auto* exitBox = new QVBoxLayout;
    exitBox->setSpacing(0);
    exitBox->addWidget(EscLabel);
    exitBox->addWidget(ExitButton);
    auto* zoomGroup = new QFrame(TopBar);
    zoomGroup->setFrameShape(QFrame::StyledPanel);
    auto* zoomBox = new QHBoxLayout(zoomGroup);
    zoomBox->setContentsMargins(6, 4, 6, 4);
    zoomBox->addWidget(SBM1);
    zoomBox->addWidget(LabelM);
    zoomBox->addWidget(SBM2);
    auto* bar = new QHBoxLayout(TopBar);
    bar->setContentsMargins(8, 2, 8, 2);
    bar->setSpacing(16);
    bar->addLayout(exitBox);
    bar->addWidget(zoomGroup);
    bar->addWidget(BtnPrint);
    bar->addWidget(LblPnl, 1);

    SP = new view::TShemPanel(this);
    SP->SetColor(platform::toQColor(view::kPanelBackground));
    ScrollBar1 = new QScrollBar(Qt::Horizontal, this);
    ScrollBar2 = new QScrollBar(Qt::Vertical, this);
    SP->ScrollBarX = ScrollBar1;
    SP->ScrollBarY = ScrollBar2;

    auto* body = new QGridLayout;
    body->setSpacing(0);
    body->addWidget(SP, 0, 0);
    body->addWidget(ScrollBar2, 0, 1);
    body->addWidget(ScrollBar1, 1, 0);
    body->setRowStretch(0, 1);
    body->setColumnStretch(0, 1);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(TopBar);
    top->addLayout(body, 1);

    connect(ExitButton, &QPushButton::clicked, this, &QWidget::close);
    connect(SBM1, &QPushButton::clicked, this, &TFrmShemaBase::SBM1Click);
    connect(SBM2, &QPushButton::clicked, this, &TFrmShemaBase::SBM2Click);
    connect(LabelM, &ClickLabel::clicked, this, &TFrmShemaBase::LabelMClick);
    connect(BtnPrint, &QPushButton::clicked, this, &TFrmShemaBase::BtnPrintClick);
    // Each bar moves its own direction only, so that the other keeps its exact shift.
    connect(ScrollBar1, &QScrollBar::valueChanged, this,
            [this](int value) { SP->SetShiftScreenX(shiftFromScroll(value, savedBounds.left)); });
    connect(ScrollBar2, &QScrollBar::valueChanged, this,
            [this](int value) { SP->SetShiftScreenY(shiftFromScroll(value, savedBounds.top)); });

    m_keys = new KeyPreview(this, [this](QKeyEvent& key) {
        if (key.key() != Qt::Key_Escape) return false;
        close();
        return true;
    });
}

TFrmShemaBase::~TFrmShemaBase() = default;

void TFrmShemaBase::setTitle(const QString& title) {
    setWindowTitle(title);
    LblPnl->setText(title);
}

void TFrmShemaBase::ShowWindow() {
    showMaximized();
    raise();
    activateWindow();
    FormActivate();
}

bool TFrmShemaBase::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(e);
}

void TFrmShemaBase::switchStateAlias() {
    if (m_program.CurrentCircuitCode == m_program.NpoCircuitCode) return;
    db::Table& npo = m_program.DM->TblNPO;
    npo.close();
    npo.setDatabaseName("skorna" + m_program.CurrentCircuitCode);
    m_program.NpoCircuitCode = m_program.CurrentCircuitCode;
}

bool TFrmShemaBase::loadScheme(const std::string& path, bool secondRead) {
    if (path == SP->ShemFileName()) return true;
    db::Table& npo = m_program.DM->TblNPO;
    // The file the failing step works on goes into the message's detail, with the cause.
    std::string file = tableFile(npo);
    try {
        // Every state of the scheme comes from one reading of NPO.DB, made before the load.
        const StateReadScope states(m_program.npoStates.get());
        npo.open();
        file = path;
        SP->SetOpened(false);
        SP->ProgramDir = ProgramDir();
        SP->SetShemFileName(path);
        SP->SetOpened(true);
        if (secondRead) {
            // Reports what the panel's own load lets pass: a missing or unreadable file.
            scheme::TShemFileObjStream s(platform::resolvePath(SP->ShemFileName()), ProgramDir());
            s.OpenRead();
            const auto objects = s.ReadObject();
            const auto sections = s.ReadObject();
            s.Close();
        }
    } catch (const std::exception& e) {
        // The table stays open, as it was at the failure. The panel forgets the scheme, so that
        // asking for it again loads it again instead of showing an empty panel.
        if (SP->ShemFileName() == path) {
            SP->SetOpened(false);
            SP->SetShemFileName(std::string());
        }
        // A state read that failed says so in the cause, naming NPO.DB and the circuit.
        platform::ShowNotice(messages::kSchemeOpenError, file + "\n" + e.what());
        return false;
    }
    npo.close();
    return true;
}

void TFrmShemaBase::placeView(const SchemeRequest& request) {
    SP->show();
    SP->SetZoom(request.zoom);
    SP->SetShiftScreenX(request.shiftX);
    SP->SetShiftScreenY(request.shiftY);
    SP->Objects.GetRect(savedBounds);
    savedShiftX = SP->ShiftScreenX();
    savedShiftY = SP->ShiftScreenY();
    const ScrollSetup s = scrollSetup(savedBounds, savedShiftX, savedShiftY);
    // Moving the bars moves the view through their handlers; the saved shift is put back after.
    ScrollBar1->setRange(s.min1, s.max1);
    ScrollBar2->setRange(s.min2, s.max2);
    for (QScrollBar* b : {ScrollBar1, ScrollBar2}) {
        b->setPageStep(ScrollSetup::kLargeChange);
        b->setSingleStep(ScrollSetup::kSmallChange);
    }
    ScrollBar1->setValue(s.pos1);
    ScrollBar2->setValue(s.pos2);
    SP->SetShiftScreenX(savedShiftX);
    SP->SetShiftScreenY(savedShiftY);
    SP->update();
    // The request may have been refused (zoom 0) or the operator's zoom replaced: show the one in force.
    LabelM->setText(QString::number(SP->Zoom()));
}

void TFrmShemaBase::SBM1Click() {
    SP->SetZoom(static_cast<uint16_t>(SP->Zoom() + 10));
    SP->update();
    LabelM->setText(QString::number(SP->Zoom()));
}

void TFrmShemaBase::SBM2Click() {
    SP->SetZoom(static_cast<uint16_t>(SP->Zoom() - 10));
    SP->update();
    LabelM->setText(QString::number(SP->Zoom()));
}

void TFrmShemaBase::LabelMClick() {
    SP->SetZoom(100);
    SP->update();
    LabelM->setText(QString::number(SP->Zoom()));
}

void TFrmShemaBase::BtnPrintClick() {
    view::TPrintShemDlg dialog(this, m_program.VisualPrintDlg.get());
    dialog.SetList(&SP->Objects);
    dialog.exec();
}

TFrmShemaKS::TFrmShemaKS(Program& program) : TFrmShemaBase(program) { SP->installEventFilter(this); }

void TFrmShemaKS::FormActivate() {
    if (!ReloadPending) return;
    ReloadPending = false;
    SP->hide();
    try {
        switchStateAlias();
        blocks::CurrentSchemePath().clear();
        const TFrmMain& main = *m_program.FrmMain;
        const char letter = main.RB3->isChecked() ? 'a' : main.RB4->isChecked() ? 'v' : 's';
        const std::string path = circuitSchemePath(ProgramDir(), codeInNames(m_program), letter);
        blocks::CurrentSchemePath() = path;
        if (!loadScheme(path, true)) return;
        placeView(m_program.KsRequest);
    } catch (const std::exception& e) {
        platform::ShowError(e.what());
    }
}

bool TFrmShemaKS::eventFilter(QObject* watched, QEvent* e) {
    if (watched == SP && e->type() == QEvent::MouseButtonPress)
        PanelMouseDown(static_cast<QMouseEvent*>(e)->position().toPoint());
    return TFrmShemaBase::eventFilter(watched, e);
}

void TFrmShemaKS::PanelMouseDown(QPoint pos) {
    platform::Point p{pos.x(), pos.y()};
    SP->ScreenToShem(&p, 1);
    const auto* block = dynamic_cast<const blocks::TBlockEquipment*>(SP->Objects.ObjectAt(p));
    if (!block || block->EqCode < 800) return;
    m_program.FrmDopSh->ShowDetail(block->EqCode);
}

TFrmShemaPods::TFrmShemaPods(Program& program) : TFrmShemaBase(program) {}

void TFrmShemaPods::FormActivate() {
    SP->hide();
    try {
        switchStateAlias();
        const std::string obozn = platform::cp1251ToUtf8(m_program.DM->TblPodsAll.active()
                                                             ? m_program.DM->TblPodsAll.asString("OboznPods")
                                                             : std::string());
        const std::string path = substationSchemePath(ProgramDir(), codeInNames(m_program), obozn);
        blocks::CurrentSchemePath() = path;
        if (!loadScheme(path, false)) return;
        placeView(m_program.PodsRequest);
    } catch (const std::exception& e) {
        platform::ShowError(e.what());
    }
}

TFrmDopSh::TFrmDopSh(Program& program) : m_program(program) {
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    fill(this, kDetailColor);
    ExitButton = new QPushButton(QStringLiteral("✕"), this);
    ExitButton->setToolTip(QStringLiteral("Выход"));
    ExitButton->setGeometry(4, 4, 32, 26);
    ShemPanel1 = new view::TShemPanel(this);
    ShemPanel1->SetColor(kDetailColor);
    ShemPanel1->move(kPanelX, kPanelY);
    resize(400, 70);
    connect(ExitButton, &QPushButton::clicked, this, &QWidget::close);
}

void TFrmDopSh::ShowDetail(int32_t eqCode) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ShemPanel1->SetOpened(false);
    ShemPanel1->ProgramDir = ProgramDir();
    ShemPanel1->SetShemFileName(detailSchemePath(ProgramDir(), codeInNames(m_program), eqCode));
    bool sized = false;
    try {
        {
            // The scheme's states from one reading of NPO.DB, as in the scheme windows.
            const StateReadScope states(m_program.npoStates.get());
            ShemPanel1->SetOpened(true);
        }
        // A scheme that did not open has nothing to show.
        if (ShemPanel1->Opened()) {
            ShemPanel1->SetZoom(100);
            platform::Rect bounds;
            ShemPanel1->Objects.GetRect(bounds);
            const DetailGeometry g = detailGeometry(bounds, kPanelX, kPanelY);
            ShemPanel1->resize(g.panelWidth, g.panelHeight);
            resize(g.windowWidth, g.windowHeight);
            ShemPanel1->SetShiftScreenX(g.left);
            ShemPanel1->SetShiftScreenY(g.top);
            sized = true;
        }
    } catch (const StateReadError& e) {
        QApplication::restoreOverrideCursor();
        platform::ShowNotice(e.what());
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } catch (const std::exception&) {
        // the window shrinks below
    }
    if (!sized) {
        ShemPanel1->resize(0, 0);
        resize(400, 70);
    }
    show();
    raise();
    QApplication::restoreOverrideCursor();
}

}  // namespace app
