/*
 * Builds the scheme windows and turns keys, clicks and scroll-bar moves into zoom, scroll, find,
 * trace, print and export on one scheme panel. TFrmShemaBase lays out the top bar, find bar, panel
 * with two bars, status line and state line; its subclasses only choose what to load: TFrmShemaKS
 * the circuit scheme picked by the main window's radio buttons, TFrmShemaPods the current
 * substation row's scheme, TFrmShemaFile a given file. Loading goes through loadScheme, which
 * reads device states once, opens the file and then lets ShownStates follow it. placeView then
 * applies a stored zoom and shift and takes savedBounds, which the bar handlers, key scrolling and
 * scrollSetup all measure against. TFrmDopSh is a separate always-on-top window that sizes itself
 * to a detail scheme for one equipment code.
 */
#include "app/frmshema.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include "app/appsetup.h"
#include "app/frmmain.h"
#include "app/keypreview.h"
#include "app/program.h"
#include "blocks/equipmentstate.h"
#include "blocks/kinds.h"
#include "platform/codec.h"
#include "platform/notice.h"
#include "platform/paths.h"
#include "platform/safefile.h"
#include "platform/texts.h"
#include "scheme/shemfile.h"
#include "site/messages.h"
#include "site/npostates.h"
#include "site/settings.h"
#include "site/tdm.h"
#include "view/export.h"
#include "view/printshemdlg.h"

namespace app {

namespace {

// Background of the scheme windows and their bars; kDetailColor is the detail window's background
// and its panel's.
const QColor kBarColor(183, 208, 230);
const QColor kDetailColor(0, 119, 119);

void fill(QWidget* w, const QColor& color) {
    // Without auto-fill the Window colour set below is never painted behind the widget.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
}

QPushButton* toolButton(const QString& text, const QString& hint, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setToolTip(hint);
    // NoFocus keeps the focus on the panel or the find field when the button is clicked, so keys
    // still reach them.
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
    // filePath may throw when the table cannot say where it is; the label is then the best name
    // the message can give.
    try {
        return table.filePath();
    } catch (const std::exception&) {
        return table.label();
    }
}

// The line that says when the states on screen could not be brought up to date; hidden while they are.
ElidedLabel* stateStatusLabel(QWidget* parent, const QColor& color) {
    auto* label = new ElidedLabel(parent);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    label->hide();
    return label;
}

void showStateProblem(ElidedLabel* label, const QString& text) {
    // An empty text both clears and hides the line, so ShownStates hides it by reporting an empty
    // problem.
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// The circuit code as it appears in directory and file names.
std::string codeInNames(const Program& program) { return platform::cp1251ToUtf8(program.CurrentCircuitCode); }

}  // namespace

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    // The base handler runs first; clicked then lets LabelM act as a button that resets the zoom
    // to 100.
    QLabel::mousePressEvent(event);
    emit clicked();
}

// program may be null, as for a file opened outside an installation; then no ShownStates is made,
// and loadScheme and failedLoad, which use m_program and m_states unchecked, are not for such a
// window.
TFrmShemaBase::TFrmShemaBase(Program* program) : m_program(program) {
    fill(this, kBarColor);
    resize(1200, 800);

    TopBar = new QWidget(this);
    TopBar->setFixedHeight(70);
    fill(TopBar, kBarColor);
    ExitButton = toolButton(QStringLiteral("✕"), platform::ui("Выход"), TopBar);
    EscLabel = new QLabel(QStringLiteral("Esc"), TopBar);
    EscLabel->setAlignment(Qt::AlignCenter);
    SBM1 = toolButton(QStringLiteral("+"), platform::ui("Увеличить масштаб"), TopBar);
    LabelM = new ClickLabel(QStringLiteral("100"), TopBar);
    LabelM->setToolTip(platform::ui("Текущий масштаб"));
    LabelM->setFrameShape(QFrame::Panel);
    LabelM->setFrameShadow(QFrame::Sunken);
    LabelM->setAlignment(Qt::AlignCenter);
    LabelM->setFixedSize(64, 30);
    SBM2 = toolButton(QStringLiteral("−"), platform::ui("Уменьшить масштаб"), TopBar);
    BtnFit = toolButton(QStringLiteral("⤢"), platform::ui("Вся схема у вікні (Ctrl+1)"), TopBar);
    BtnPrint = new QPushButton(platform::ui("Друк"), TopBar);
    BtnPrint->setFocusPolicy(Qt::NoFocus);
    BtnPrint->setFixedHeight(36);
    BtnPrint->setToolTip(platform::ui("Друк (Ctrl+P)"));
    BtnExport = new QPushButton(platform::ui("Зберегти як…"), TopBar);
    BtnExport->setFocusPolicy(Qt::NoFocus);
    BtnExport->setFixedHeight(36);
    BtnExport->setToolTip(platform::ui("Зберегти зображення схеми: PNG, SVG або PDF"));
    // Both entries go through exportWithDialog: false keeps the part now visible, true covers the
    // whole scheme.
    auto* exportMenu = new QMenu(BtnExport);
    exportMenu->addAction(platform::ui("Видиму частину…"), this, [this] { exportWithDialog(false); });
    exportMenu->addAction(platform::ui("Всю схему…"), this, [this] { exportWithDialog(true); });
    BtnExport->setMenu(exportMenu);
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
    zoomBox->addWidget(BtnFit);
    auto* bar = new QHBoxLayout(TopBar);
    bar->setContentsMargins(8, 2, 8, 2);
    bar->setSpacing(16);
    bar->addLayout(exitBox);
    bar->addWidget(zoomGroup);
    bar->addWidget(BtnPrint);
    bar->addWidget(BtnExport);
    bar->addWidget(LblPnl, 1);

    FindBar = new QWidget(this);
    fill(FindBar, kBarColor);
    FindEdit = new QLineEdit(FindBar);
    FindEdit->setPlaceholderText(platform::ui("Позначення, номер, код або текст"));
    FindCount = new QLabel(FindBar);
    FindCount->setMinimumWidth(90);
    auto* findPrev = new QPushButton(QStringLiteral("▲"), FindBar);
    findPrev->setToolTip(platform::ui("Попередній (Shift+F3)"));
    findPrev->setFocusPolicy(Qt::NoFocus);
    auto* findNext = new QPushButton(QStringLiteral("▼"), FindBar);
    findNext->setToolTip(platform::ui("Наступний (Enter, F3)"));
    findNext->setFocusPolicy(Qt::NoFocus);
    auto* findClose = new QPushButton(QStringLiteral("✕"), FindBar);
    findClose->setToolTip(platform::ui("Закрити (Esc)"));
    findClose->setFocusPolicy(Qt::NoFocus);
    auto* findBox = new QHBoxLayout(FindBar);
    findBox->setContentsMargins(8, 2, 8, 2);
    findBox->addWidget(new QLabel(platform::ui("Пошук:"), FindBar));
    findBox->addWidget(FindEdit, 1);
    findBox->addWidget(findPrev);
    findBox->addWidget(findNext);
    findBox->addWidget(FindCount);
    findBox->addWidget(findClose);
    FindBar->hide();
    connect(findPrev, &QPushButton::clicked, this, [this] { findStep(false); });
    connect(findNext, &QPushButton::clicked, this, [this] { findStep(true); });
    connect(findClose, &QPushButton::clicked, this, &TFrmShemaBase::closeFind);
    // Enter reaches the window's keys first while the field has the focus; this is for the rest.
    connect(FindEdit, &QLineEdit::returnPressed, this, [this] { findStep(true); });
    // Matches are recomputed on every edit and m_findText kept equal to the field, so findStep
    // finds nothing changed and only steps; a blank field shows no count, and an old mark is
    // dropped because it belongs to the old text.
    connect(FindEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_findText = text;
        m_find.reset(SP->Opened() ? view::findInScheme(SP->document().objects(), text)
                                  : std::vector<view::FindMatch>{});
        FindCount->setText(text.trimmed().isEmpty() ? QString() : m_find.countText());
        if (SP->view().Overlay.mark) {
            SP->view().Overlay.mark.reset();
            SP->update();
        }
    });
    StatusLine = new QLabel(this);
    StatusLine->setContentsMargins(8, 1, 8, 1);

    SP = new view::TShemPanel(this);
    SP->SetColor(platform::toQColor(view::kPanelBackground));
    ScrollBar1 = new QScrollBar(Qt::Horizontal, this);
    ScrollBar2 = new QScrollBar(Qt::Vertical, this);
    // The panel is handed the bars so it can reach them; their moves come back to it only through
    // the two handlers below.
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
    top->addWidget(FindBar);
    top->addLayout(body, 1);
    top->addWidget(StatusLine);

    connect(ExitButton, &QPushButton::clicked, this, &QWidget::close);
    connect(SBM1, &QPushButton::clicked, this, &TFrmShemaBase::SBM1Click);
    connect(SBM2, &QPushButton::clicked, this, &TFrmShemaBase::SBM2Click);
    connect(LabelM, &ClickLabel::clicked, this, &TFrmShemaBase::LabelMClick);
    connect(BtnPrint, &QPushButton::clicked, this, &TFrmShemaBase::BtnPrintClick);
    connect(BtnFit, &QPushButton::clicked, this, &TFrmShemaBase::fitToWindow);
    connect(SP, &view::TShemPanel::viewChanged, this, &TFrmShemaBase::syncViewControls);
    // The filter sees the panel's resizes and mouse presses before the panel does.
    SP->installEventFilter(this);
    // Each bar moves its own direction only, so that the other keeps its exact shift.
    connect(ScrollBar1, &QScrollBar::valueChanged, this,
            [this](int value) { SP->SetShiftScreenX(site::shiftFromScroll(value, savedBounds.left)); });
    connect(ScrollBar2, &QScrollBar::valueChanged, this,
            [this](int value) { SP->SetShiftScreenY(site::shiftFromScroll(value, savedBounds.top)); });

    // KeyPreview passes every key of the window to handleKey first; true means the key was used
    // and goes no further.
    m_keys = new KeyPreview(this, [this](QKeyEvent& key) { return handleKey(key); });

    StateStatus = stateStatusLabel(this, QColor(128, 0, 0));
    StateStatus->setContentsMargins(8, 2, 8, 2);
    top->addWidget(StateStatus);
    if (m_program)
        m_states = std::make_unique<site::ShownStates>(
            *m_program->npoStates, m_program->DM->TblNPO, SP->document().objects(), [this] { SP->update(); },
            [this](const QString& text) { showStateProblem(StateStatus, text); });
}

// Order matters: Esc, Ctrl+F, F1 and F3 act wherever the focus is; while the find field has it
// only Enter and Shift+Enter are taken, so typing reaches the field; then Ctrl shortcuts, then
// plain or Shift keys for zoom and scrolling.
bool TFrmShemaBase::handleKey(QKeyEvent& key) {
    // The keypad flag is dropped so that keypad plus, minus and arrows act as the main ones do.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    const int k = key.key();
    const bool inFind = FindEdit->hasFocus();
    if (k == Qt::Key_Escape) {
        // What the operator opened goes first; then the window closes, as it always did.
        if (FindBar->isVisible())
            closeFind();
        else if (!SP->view().Overlay.traced.empty())
            clearTrace();
        else
            close();
        return true;
    }
    if (k == Qt::Key_F && mods == Qt::ControlModifier) {
        openFind();
        return true;
    }
    if (k == Qt::Key_F1 && mods == Qt::NoModifier) {
        // Also where no main window is open: the files shown by themselves.
        showAbout(this, SKORNA_VERSION, m_program ? site::ProgramDir() : std::string());
        return true;
    }
    // Shift+F3 steps backwards, F3 forwards; either first opens the bar if it is hidden.
    if (k == Qt::Key_F3 && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        if (!FindBar->isVisible()) openFind();
        findStep(mods == Qt::NoModifier);
        return true;
    }
    if (inFind) {
        if (k != Qt::Key_Return && k != Qt::Key_Enter) return false;
        findStep(!(mods & Qt::ShiftModifier));
        return true;
    }
    if (mods == Qt::ControlModifier) {
        switch (k) {
            case Qt::Key_1:
                fitToWindow();
                return true;
            case Qt::Key_0:
                LabelMClick();
                return true;
            case Qt::Key_P:
                BtnPrintClick();
                return true;
            default:
                return false;
        }
    }
    // Alt, Meta or mixed combinations are left to the focused widget.
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier) return false;
    switch (k) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoomBy(1);
            return true;
        case Qt::Key_Minus:
            zoomBy(-1);
            return true;
        case Qt::Key_Left:
            scrollBy(-1, 0);
            return true;
        case Qt::Key_Right:
            scrollBy(1, 0);
            return true;
        case Qt::Key_Up:
            scrollBy(0, -1);
            return true;
        case Qt::Key_Down:
            scrollBy(0, 1);
            return true;
        case Qt::Key_PageUp:
            // A page is nine tenths of the visible height, leaving a tenth of the old view in
            // sight.
            scrollBy(0, -9);
            return true;
        case Qt::Key_PageDown:
            scrollBy(0, 9);
            return true;
        case Qt::Key_Home:
            scrollToEdge(true);
            return true;
        case Qt::Key_End:
            scrollToEdge(false);
            return true;
        default:
            return false;
    }
}

bool TFrmShemaBase::eventFilter(QObject* watched, QEvent* e) {
    // A larger or smaller panel shows more or less of the scheme: the thumbs say so, once the
    // panel has taken its new size.
    if (watched == SP && e->type() == QEvent::Resize && SP->Opened())
        QMetaObject::invokeMethod(this, &TFrmShemaBase::syncViewControls, Qt::QueuedConnection);
    if (watched == SP && e->type() == QEvent::MouseButtonPress) {
        const auto* m = static_cast<QMouseEvent*>(e);
        // Consuming the press keeps the panel and the subclasses' filters from also acting on a
        // Ctrl+left click.
        if (m->button() == Qt::LeftButton && m->modifiers() == Qt::ControlModifier) {
            traceAt(m->position().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TFrmShemaBase::openFind() {
    FindBar->show();
    FindEdit->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old text lets a new search replace it by typing.
    FindEdit->selectAll();
}

void TFrmShemaBase::closeFind() {
    FindBar->hide();
    // The panel takes the focus back so arrows and zoom keys work on it again.
    SP->setFocus(Qt::OtherFocusReason);
    if (SP->view().Overlay.mark) {
        SP->view().Overlay.mark.reset();
        SP->update();
    }
}

void TFrmShemaBase::findStep(bool forward) {
    if (!SP->Opened()) return;
    // Matches are rebuilt when the field differs from the text they came from, or when there were
    // none, so a step after a reload searches the new scheme.
    if (FindEdit->text() != m_findText || m_find.count() == 0) {
        m_findText = FindEdit->text();
        m_find.reset(view::findInScheme(SP->document().objects(), m_findText));
    }
    const view::FindMatch* m = m_find.step(forward);
    if (m) {
        // Centre of the match; the sums are made in 64 bits so two large coordinates cannot
        // overflow, e.g. left 100 and right 301 give 200.
        SP->centreOn({static_cast<int32_t>((int64_t{m->rect.left} + m->rect.right) / 2),
                      static_cast<int32_t>((int64_t{m->rect.top} + m->rect.bottom) / 2)});
        SP->view().Overlay.mark = m->rect;
    } else {
        SP->view().Overlay.mark.reset();
    }
    SP->update();
    FindCount->setText(m_find.countText());
    syncViewControls();
}

void TFrmShemaBase::traceAt(QPoint pos) {
    if (!SP->Opened()) return;
    platform::Point p{pos.x(), pos.y()};
    // Screen position to scheme coordinates, the space the object list works in.
    SP->ScreenToShem(&p, 1);
    const int index = SP->document().objects().indexAt(p);
    // A click on empty space ends the trace, as Esc does.
    if (index < 0) {
        clearTrace();
        return;
    }
    SP->PrepareDraw();
    try {
        SP->view().Overlay.traced = view::traceConnected(SP->document().objects(), index);
    } catch (const std::exception&) {
        // A failed trace leaves nothing highlighted; the status line then reports zero objects.
        SP->view().Overlay.traced.clear();
    }
    StatusLine->setText(platform::ui("Зв'язана мережа: %1 об'єкт(ів)").arg(SP->view().Overlay.traced.size()));
    SP->update();
}

void TFrmShemaBase::clearTrace() {
    // The status line is cleared even when there was no trace, as it only ever shows the trace
    // count here.
    StatusLine->clear();
    if (SP->view().Overlay.traced.empty()) return;
    SP->view().Overlay.traced.clear();
    SP->update();
}

void TFrmShemaBase::fitToWindow() {
    if (!SP->Opened()) return;
    platform::Rect r;
    // Bounds of all objects of the scheme, fitted into the panel at whatever zoom the panel
    // chooses.
    SP->document().objects().GetRect(r);
    SP->fitTo(r);
    SP->update();
    syncViewControls();
}

void TFrmShemaBase::zoomBy(int notches) {
    // zoomStepped moves by notches of its own scale, unlike the fixed 10 of the zoom buttons.
    SP->SetZoom(view::zoomStepped(SP->Zoom(), notches));
    SP->update();
    syncViewControls();
}

// Moves by tenths of the visible size: with 800 scheme units visible across, tenthsX 1 asks for
// x+80, which scrollWithin then keeps inside savedBounds; the product is taken in 64 bits.
void TFrmShemaBase::scrollBy(int tenthsX, int tenthsY) {
    const platform::Rect v = SP->viewport().visible();
    const int32_t w = v.right - v.left;
    const int32_t h = v.bottom - v.top;
    const int32_t x = SP->ShiftScreenX();
    const int32_t y = SP->ShiftScreenY();
    // Keys scroll as far as the bars do: not into the empty space beyond the scheme.
    SP->SetShiftScreenX(site::scrollWithin(savedBounds.left, savedBounds.right, w, x,
                                           static_cast<int32_t>(x + int64_t{w} * tenthsX / 10)));
    SP->SetShiftScreenY(site::scrollWithin(savedBounds.top, savedBounds.bottom, h, y,
                                           static_cast<int32_t>(y + int64_t{h} * tenthsY / 10)));
    syncViewControls();
}

// Home puts the scheme's top-left corner at the view's top-left; End puts its right and bottom
// edges at the view's, e.g. right 2000 with 800 visible gives shift 1200. The bounds are read
// afresh here, not from savedBounds.
void TFrmShemaBase::scrollToEdge(bool start) {
    if (!SP->Opened()) return;
    platform::Rect b;
    SP->document().objects().GetRect(b);
    const platform::Rect v = SP->viewport().visible();
    if (start) {
        SP->SetShiftScreenX(b.left);
        SP->SetShiftScreenY(b.top);
    } else {
        SP->SetShiftScreenX(static_cast<int32_t>(int64_t{b.right} - (int64_t{v.right} - v.left)));
        SP->SetShiftScreenY(static_cast<int32_t>(int64_t{b.bottom} - (int64_t{v.bottom} - v.top)));
    }
    syncViewControls();
}

site::ScrollSetup TFrmShemaBase::scrollSetup() const {
    const platform::Rect v = SP->viewport().visible();
    // Bars are computed from savedBounds, so they match the scheme as placeView last measured it.
    return site::scrollSetup(savedBounds, v.right - v.left, v.bottom - v.top, SP->ShiftScreenX(),
                             SP->ShiftScreenY());
}

void TFrmShemaBase::setScrollBars(const site::ScrollSetup& s) {
    // Ranges are set before values because QScrollBar clamps a value to the range in force when it
    // is set.
    ScrollBar1->setRange(s.min1, s.max1);
    ScrollBar2->setRange(s.min2, s.max2);
    ScrollBar1->setPageStep(s.page1);
    ScrollBar2->setPageStep(s.page2);
    for (QScrollBar* b : {ScrollBar1, ScrollBar2}) b->setSingleStep(site::ScrollSetup::kSmallChange);
    ScrollBar1->setValue(s.pos1);
    ScrollBar2->setValue(s.pos2);
}

void TFrmShemaBase::syncViewControls() {
    // The label shows the zoom the panel actually holds after any refusal or clamping.
    LabelM->setText(QString::number(SP->Zoom()));
    // The bars show where the view is; moving them here must not move it back.
    const QSignalBlocker b1(ScrollBar1);
    const QSignalBlocker b2(ScrollBar2);
    setScrollBars(scrollSetup());
}

bool TFrmShemaBase::exportTo(const QString& path, bool whole) {
    if (!SP->Opened()) return false;
    view::Viewport v = SP->viewport();
    // For the whole scheme the visible viewport is replaced by one covering the bounds at the
    // current zoom, limited to kMaxExportSide.
    if (whole) {
        platform::Rect b;
        SP->document().objects().GetRect(b);
        v = view::wholeAreaView(b, SP->Zoom(), kMaxExportSide);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    // The detail line is the path unless a write error gives a better cause; other exceptions keep
    // the path.
    std::string why = path.toStdString();
    try {
        ok = view::writePicture(SP->document(), v, path.toStdString());
    } catch (const platform::WriteError& e) {
        why = site::messages::writeFailure(e.cause(), e.path());
    } catch (const std::exception&) {
        ok = false;
    }
    // The wait cursor is restored before any message box, so the operator gets a normal pointer in
    // it.
    QApplication::restoreOverrideCursor();
    if (!ok) platform::ShowError(site::messages::kExportFailed + std::string("\n") + why);
    return ok;
}

void TFrmShemaBase::exportWithDialog(bool whole) {
    QSettings settings;
    // The last folder is remembered across runs in QSettings; the home folder is used until one
    // has been saved.
    const QString folder = settings.value(QStringLiteral("export/folder"), QDir::homePath()).toString();
    const QString base = QFileInfo(QString::fromStdString(SP->ShemFileName())).completeBaseName();
    QString filter;
    QString path = QFileDialog::getSaveFileName(
        this, platform::ui("Зберегти зображення схеми"), QDir(folder).filePath(base + QStringLiteral(".png")),
        QStringLiteral("PNG (*.png);;SVG (*.svg);;PDF (*.pdf)"), &filter);
    if (path.isEmpty()) return;
    // A name without a known picture extension gets the chosen filter's, e.g. "plan" under the PDF
    // filter becomes "plan.pdf"; an unknown filter falls to PNG.
    if (!view::pictureFormatOf(path.toStdString()))
        path += filter.startsWith(QStringLiteral("SVG"))   ? QStringLiteral(".svg")
                : filter.startsWith(QStringLiteral("PDF")) ? QStringLiteral(".pdf")
                                                           : QStringLiteral(".png");
    settings.setValue(QStringLiteral("export/folder"), QFileInfo(path).absolutePath());
    exportTo(path, whole);
}

TFrmShemaBase::~TFrmShemaBase() = default;

void TFrmShemaBase::setTitle(const QString& title) {
    // The same text goes to the window title and the bold label in the top bar.
    setWindowTitle(title);
    LblPnl->setText(title);
}

void TFrmShemaBase::ShowWindow() {
    showMaximized();
    raise();
    activateWindow();
    // Called directly as well, since the activation event may already have passed when the window
    // is shown.
    FormActivate();
}

bool TFrmShemaBase::event(QEvent* e) {
    // Every activation reaches FormActivate; each subclass decides whether anything must be
    // reloaded.
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(e);
}

void TFrmShemaBase::switchStateAlias() {
    // NPO is already bound to this circuit; closing and renaming it again would only reopen the
    // same tables.
    if (m_program->CurrentCircuitCode == m_program->NpoCircuitCode) return;
    db::Table& npo = m_program->DM->TblNPO;
    npo.close();
    // The table must be closed before its database name can change; the next open reads the
    // current circuit's states.
    npo.setDatabaseName("skorna" + m_program->CurrentCircuitCode);
    m_program->NpoCircuitCode = m_program->CurrentCircuitCode;
}

void TFrmShemaBase::forgetMarks() {
    // Matches and traces name objects of the scheme that goes.
    SP->view().Overlay = {};
    m_find.reset({});
    m_findText.clear();
    FindCount->clear();
    StatusLine->clear();
}

bool TFrmShemaBase::loadScheme(const std::string& path, bool strict) {
    // The same scheme is kept as loaded: no new state read, no reopening, and the caller proceeds
    // to placeView.
    if (path == SP->ShemFileName()) return true;
    db::Table& npo = m_program->DM->TblNPO;
    // The file the failing step works on goes into the message's detail, with the cause.
    std::string file = tableFile(npo);
    // Whether the state read was current; passed on so ShownStates knows if it starts from an old
    // version.
    bool current = true;
    std::optional<view::LoadProblem> failed;
    try {
        // Every state of the scheme comes from one reading of NPO.DB, made before the load.
        // The window's thread does not wait for a file being written: the scheme shows the
        // version read before (or undetermined states) and its watch looks again shortly.
        const site::StateReadScope states(m_program->npoStates.get(), false);
        current = states.ready();
        SP->setStates(m_program->npoStates->states());
        npo.open();
        // From here a failure concerns the scheme file, not the table, and the message names it.
        file = path;
        // Closing first makes the next SetOpened(true) a real load of the new file.
        SP->SetOpened(false);
        forgetMarks();
        SP->document().setProgramDir(site::ProgramDir());
        SP->SetShemFileName(path);
        // The load keeps what stopped it: the file is not read again to find out.
        if (const view::LoadProblem* p = loadFailure(SP->SetOpened(true), strict)) failed = *p;
    } catch (const std::exception& e) {
        // A state read that failed says so in the cause, naming NPO.DB and the circuit.
        failedLoad(path, file, e.what());
        return false;
    }
    if (failed) {
        failedLoad(path, failed->file, failed->where());
        return false;
    }
    // The table is closed only after a successful load; failed loads leave it as it was.
    npo.close();
    // From now on the squares follow the file their states were read from.
    if (SP->Opened())
        m_states->shown(SP->ShemFileName(), current);
    else
        m_states->stop();
    return true;
}

// Returns a problem only when the window must report it itself: non-strict, a missing file returns
// nullptr and the panel simply stays unopened; strict, a missing file or a damaged object or
// section list is returned too.
const view::LoadProblem* TFrmShemaBase::loadFailure(const view::LoadResult& result, bool strict) {
    using view::LoadStep;
    // What the panel's load shows itself (a foreign format, the library's messages, damaged
    // lists) it has shown. A file that cannot be read, or whose stream breaks, has no message of
    // the panel's: the window gives its own. The sectioning scheme must open whole: there a
    // missing file, and a damaged object or section list, are failures too.
    if (const view::LoadProblem* f = result.failure()) {
        if (f->step == LoadStep::Unreadable || f->step == LoadStep::Stream) return f;
        if (strict && f->step == LoadStep::Missing) return f;
    }
    if (strict) {
        if (const auto* p = result.find(LoadStep::Objects)) return p;
        if (const auto* p = result.find(LoadStep::Sections)) return p;
    }
    return nullptr;
}

void TFrmShemaBase::failedLoad(const std::string& path, const std::string& file, const std::string& cause) {
    // The table stays open, as it was at the failure. The panel forgets the scheme, so that
    // asking for it again loads it again instead of showing an empty panel.
    if (SP->ShemFileName() == path) {
        SP->SetOpened(false);
        SP->SetShemFileName(std::string());
    }
    // States stop following any file, as none is shown after the failure.
    m_states->stop();
    platform::ShowNotice(site::messages::kSchemeOpenError, file + "\n" + cause);
}

void TFrmShemaBase::placeView(const site::SchemeRequest& request) {
    SP->show();
    // Zoom goes first because the shift is in scheme units and the bars depend on both.
    SP->SetZoom(request.zoom);
    SP->SetShiftScreenX(request.shiftX);
    SP->SetShiftScreenY(request.shiftY);
    // savedBounds is taken here, after the load, and every later scroll and bar setup measures
    // against it.
    SP->document().objects().GetRect(savedBounds);
    savedShiftX = SP->ShiftScreenX();
    savedShiftY = SP->ShiftScreenY();
    // Moving the bars moves the view through their handlers; the saved shift is put back after.
    setScrollBars(scrollSetup());
    // The bar handlers may have rounded the shift through shiftFromScroll; the exact stored one is
    // put back.
    SP->SetShiftScreenX(savedShiftX);
    SP->SetShiftScreenY(savedShiftY);
    SP->update();
    // The request may have been refused (zoom 0) or the operator's zoom replaced: show the one in force.
    LabelM->setText(QString::number(SP->Zoom()));
}

void TFrmShemaBase::SBM1Click() {
    // Steps of 10 regardless of scale, unlike keyboard zoom; SetZoom decides what it accepts.
    SP->SetZoom(static_cast<uint16_t>(SP->Zoom() + 10));
    SP->update();
    syncViewControls();
}

void TFrmShemaBase::SBM2Click() {
    SP->SetZoom(static_cast<uint16_t>(SP->Zoom() - 10));
    SP->update();
    syncViewControls();
}

void TFrmShemaBase::LabelMClick() {
    SP->SetZoom(100);
    SP->update();
    syncViewControls();
}

void TFrmShemaBase::BtnPrintClick() {
    // Without a program there is no stored print setup, and the dialog gets null.
    view::TPrintShemDlg dialog(this, m_program ? m_program->VisualPrintDlg.get() : nullptr);
    dialog.SetList(&SP->document().objects(), &SP->document().fragments());
    dialog.exec();
}

TFrmShemaKS::TFrmShemaKS(Program& program) : TFrmShemaBase(&program) {}

void TFrmShemaKS::FormActivate() {
    // Set elsewhere when a new circuit scheme is wanted; other activations, such as returning from
    // another window, leave the view as it is.
    if (!ReloadPending) return;
    ReloadPending = false;
    SP->hide();
    try {
        switchStateAlias();
        // Cleared first, so it stays empty if building the path throws.
        blocks::CurrentSchemePath().clear();
        const TFrmMain& main = *m_program->FrmMain;
        // RB3 chooses 'a', RB4 'v', anything else 's'; the letter selects which of the circuit's
        // scheme files is opened.
        const char letter = main.RB3->isChecked() ? 'a' : main.RB4->isChecked() ? 'v' : 's';
        const std::string path = site::circuitSchemePath(site::ProgramDir(), codeInNames(*m_program), letter);
        blocks::CurrentSchemePath() = path;
        // Strict: the circuit scheme must open whole, or the window shows nothing and an error.
        if (!loadScheme(path, true)) return;
        placeView(m_program->KsRequest);
    } catch (const std::exception& e) {
        platform::ShowError(e.what());
    }
}

bool TFrmShemaKS::eventFilter(QObject* watched, QEvent* e) {
    // Ctrl+click traces and the middle button drags; every other press opens as it always did.
    if (TFrmShemaBase::eventFilter(watched, e)) return true;
    if (watched == SP && e->type() == QEvent::MouseButtonPress) {
        const auto* m = static_cast<QMouseEvent*>(e);
        // The filter returns false, so the panel still receives the press after the detail lookup.
        if (m->button() != Qt::MiddleButton) PanelMouseDown(m->position().toPoint());
    }
    return false;
}

void TFrmShemaKS::closeEvent(QCloseEvent* event) {
    // The detail window belongs to the circuit scheme and goes with it.
    if (m_program->FrmDopSh) m_program->FrmDopSh->close();
    TFrmShemaBase::closeEvent(event);
}

void TFrmShemaKS::PanelMouseDown(QPoint pos) {
    platform::Point p{pos.x(), pos.y()};
    SP->ScreenToShem(&p, 1);
    const auto* block = dynamic_cast<const blocks::TBlockEquipment*>(SP->document().objects().ObjectAt(p));
    // Only equipment blocks with codes of 800 or more have a detail scheme; clicks on anything
    // else do nothing.
    if (!block || block->EqCode < 800) return;
    m_program->FrmDopSh->ShowDetail(block->EqCode);
}

TFrmShemaPods::TFrmShemaPods(Program& program) : TFrmShemaBase(&program) {}

void TFrmShemaPods::FormActivate() {
    // Reloads on every activation; loadScheme returns at once when the path is unchanged.
    SP->hide();
    try {
        switchStateAlias();
        // The substation name comes from the current row; with the table inactive it is empty and
        // the path is built from that.
        const std::string obozn = platform::cp1251ToUtf8(m_program->DM->TblPodsAll.active()
                                                             ? m_program->DM->TblPodsAll.asString("OboznPods")
                                                             : std::string());
        const std::string path =
            site::substationSchemePath(site::ProgramDir(), codeInNames(*m_program), obozn);
        blocks::CurrentSchemePath() = path;
        // Not strict: a substation without a scheme file is not reported.
        if (!loadScheme(path, false)) return;
        placeView(m_program->PodsRequest);
    } catch (const std::exception& e) {
        platform::ShowError(e.what());
    }
}

TFrmShemaFile::TFrmShemaFile(Program* program, std::string path)
    : TFrmShemaBase(program), m_path(std::move(path)) {
    // The title is the file name alone, without its folder.
    setTitle(QFileInfo(QString::fromStdString(m_path)).fileName());
    if (m_program) {
        // A circuit's folder in the installation: ProgramDir + "vesk" + code.
        const std::string folder =
            QFileInfo(QString::fromStdString(m_path)).absolutePath().toStdString() + "/";
        const std::string prefix = site::ProgramDir() + "vesk";
        // The folder counts only when it is directly ProgramDir+"vesk"+code+"/": with ProgramDir
        // "/opt/s/", "/opt/s/vesk12/" gives code "12", while "/opt/s/vesk12/old/" and
        // "/opt/s/vesk/" give none.
        if (folder.size() > prefix.size() + 1 && folder.compare(0, prefix.size(), prefix) == 0 &&
            folder.find('/', prefix.size()) == folder.size() - 1)
            m_circuit =
                platform::utf8ToCp1251(folder.substr(prefix.size(), folder.size() - prefix.size() - 1));
    }
}

bool TFrmShemaFile::open() {
    SP->hide();
    // Set before loading so anything asking during the load sees this file.
    blocks::CurrentSchemePath() = m_path;
    bool loaded = false;
    if (!m_circuit.empty()) {
        // The states of the file's circuit, read as the scheme windows read them.
        db::Table& npo = m_program->DM->TblNPO;
        // Same steps as switchStateAlias, but for the file's circuit instead of the program's
        // current one.
        if (m_program->NpoCircuitCode != m_circuit) {
            npo.close();
            npo.setDatabaseName("skorna" + m_circuit);
            m_program->NpoCircuitCode = m_circuit;
        }
        loaded = loadScheme(m_path, true);
    } else {
        // No states: the devices show none, whatever circuit the program shows elsewhere.
        blocks::EquipmentStateSource* const states = blocks::equipmentStates();
        blocks::setEquipmentStates(nullptr);
        SP->SetOpened(false);
        SP->setStates(nullptr);
        forgetMarks();
        // Outside an installation the file's own folder stands for it.
        SP->document().setProgramDir(
            m_program ? site::ProgramDir()
                      : QFileInfo(QString::fromStdString(m_path)).absolutePath().toStdString() + "/");
        SP->SetShemFileName(m_path);
        const view::LoadResult& result = SP->SetOpened(true);
        loaded = result.opened;
        if (!loaded) {
            SP->SetShemFileName(std::string());
            // What stopped the load: a missing or unreadable file, a broken stream, a foreign
            // format or a library that could not be had (the last two have said so already).
            const view::LoadProblem* f = result.failure();
            // Without a reported failure the notice falls back to the path and the system text for
            // a missing file.
            platform::ShowNotice(site::messages::kSchemeOpenError,
                                 f ? f->detail() : m_path + "\n" + std::strerror(ENOENT));
        }
        blocks::setEquipmentStates(states);
    }
    if (!loaded) return false;
    SP->show();
    platform::Rect bounds;
    SP->document().objects().GetRect(bounds);
    // The view starts at the scheme's top-left corner at the panel's present zoom.
    placeView({SP->Zoom(), bounds.left, bounds.top});
    return true;
}

TFrmDopSh::TFrmDopSh(Program& program) : m_program(program) {
    // Stays above the circuit scheme, which keeps the focus and clicks.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    fill(this, kDetailColor);
    ExitButton = new QPushButton(QStringLiteral("✕"), this);
    ExitButton->setToolTip(platform::ui("Выход"));
    ExitButton->setGeometry(4, 4, 32, 26);
    ShemPanel1 = new view::TShemPanel(this);
    ShemPanel1->SetColor(kDetailColor);
    ShemPanel1->move(kPanelX, kPanelY);
    resize(400, 70);
    connect(ExitButton, &QPushButton::clicked, this, &QWidget::close);
    StateStatus = stateStatusLabel(this, Qt::yellow);
    // States are followed like the scheme windows'; a problem line is laid over the strip above
    // the panel, sized to the window's current width each time one is shown.
    m_states = std::make_unique<site::ShownStates>(
        *m_program.npoStates, m_program.DM->TblNPO, ShemPanel1->document().objects(),
        [this] { ShemPanel1->update(); },
        [this](const QString& text) {
            StateStatus->setGeometry(kPanelX, 6, std::max(0, width() - kPanelX - 4), kPanelY - 8);
            showStateProblem(StateStatus, text);
        });
}

void TFrmDopSh::ShowDetail(int32_t eqCode) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The previous detail's file stops being followed before the panel closes it.
    m_states->stop();
    ShemPanel1->SetOpened(false);
    ShemPanel1->document().setProgramDir(site::ProgramDir());
    ShemPanel1->SetShemFileName(site::detailSchemePath(site::ProgramDir(), codeInNames(m_program), eqCode));
    bool sized = false;
    bool current = true;
    try {
        {
            // The scheme's states from one reading of NPO.DB, as in the scheme windows.
            const site::StateReadScope states(m_program.npoStates.get(), false);
            current = states.ready();
            ShemPanel1->setStates(m_program.npoStates->states());
            ShemPanel1->SetOpened(true);
        }
        // A scheme that did not open has nothing to show.
        if (ShemPanel1->Opened()) {
            // Detail schemes are always shown at 100, and the window is sized to them at that
            // zoom.
            ShemPanel1->SetZoom(100);
            platform::Rect bounds;
            ShemPanel1->document().objects().GetRect(bounds);
            const site::DetailGeometry g = site::detailGeometry(bounds, kPanelX, kPanelY);
            ShemPanel1->resize(g.panelWidth, g.panelHeight);
            resize(g.windowWidth, g.windowHeight);
            ShemPanel1->SetShiftScreenX(g.left);
            ShemPanel1->SetShiftScreenY(g.top);
            sized = true;
            m_states->shown(ShemPanel1->ShemFileName(), current);
        }
    } catch (const site::StateReadError& e) {
        // The cursor is restored for the notice and set again, so the single restore at the end
        // still balances.
        QApplication::restoreOverrideCursor();
        platform::ShowNotice(e.what());
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } catch (const std::exception&) {
        // the window shrinks below
    }
    // Any failure, or a scheme that did not open, leaves a small 400×70 window with just its exit
    // button.
    if (!sized) {
        ShemPanel1->resize(0, 0);
        resize(400, 70);
    }
    // Shown and raised whether or not a scheme was found, so a click always gives visible
    // feedback.
    show();
    raise();
    QApplication::restoreOverrideCursor();
}

}  // namespace app
