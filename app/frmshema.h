#pragma once
// The scheme windows: TFrmShemaKS shows a circuit's sectioning, line or external-supply scheme,
// TFrmShemaPods a substation's scheme, TFrmDopSh the detail scheme of a device clicked on a
// sectioning scheme. Each hands the file to a TShemPanel, puts the view where the main window
// asked, and offers zoom buttons, scroll bars, printing and closing.

#include <QLabel>
#include <QWidget>
#include <memory>

#include "app/elidedlabel.h"
#include "platform/geom.h"
#include "site/schemefiles.h"
#include "site/statewatch.h"
#include "view/find.h"
#include "view/shempanel.h"

class QLineEdit;
class QPushButton;
class QScrollBar;

namespace app {

class Program;
class KeyPreview;

/// A label that reports clicks (LabelM sets the zoom back to 100).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

/// What the two main scheme windows share: the top bar, the panel and its scroll bars.
class TFrmShemaBase : public QWidget {
    Q_OBJECT
public:
    /// `program` is null only for a scheme file outside the installation (TFrmShemaFile).
    explicit TFrmShemaBase(Program* program);
    ~TFrmShemaBase() override;

    /// Shows the window maximized and in front, and runs its activation.
    void ShowWindow();
    /// The window's activation: where the scheme is (re)loaded and the view placed.
    virtual void FormActivate() = 0;
    /// The window caption and LblPnl.
    void setTitle(const QString& title);

    void SBM1Click();
    void SBM2Click();
    void LabelMClick();
    void BtnPrintClick();

    /// Opens the find bar with its text selected.
    void openFind();
    /// Closes the find bar and drops the mark.
    void closeFind();
    /// Steps to the next (or previous) match of the find bar's text: centres it and marks it.
    void findStep(bool forward);
    /// Ctrl+click: traces the network of the object under the panel pixel; clears on empty space.
    void traceAt(QPoint pos);
    void clearTrace();
    /// Fits the whole scheme into the panel.
    void fitToWindow();
    /// Zooms `notches` steps in (or out) about the panel's centre.
    void zoomBy(int notches);
    /// Scrolls by a fraction of the panel's size: (-1..1, -1..1) in tenths, or to the scheme's edges.
    void scrollBy(int tenthsX, int tenthsY);
    void scrollToEdge(bool start);
    /// Writes the visible area or the whole scheme as PNG, SVG or PDF (by the extension); false
    /// after the message when it cannot.
    bool exportTo(const QString& path, bool whole);
    /// Longest side of a whole-scheme picture, in pixels.
    static constexpr int kMaxExportSide = 8000;
    /// Asks for a file (remembering the folder) and exports.
    void exportWithDialog(bool whole);
    /// The zoom box and the scroll bars after a change of the view made elsewhere.
    void syncViewControls();

    QWidget* TopBar;
    QPushButton* ExitButton;
    QLabel* EscLabel;
    QPushButton* SBM1;
    ClickLabel* LabelM;
    QPushButton* SBM2;
    QPushButton* BtnPrint;
    QPushButton* BtnFit;
    QPushButton* BtnExport;
    ElidedLabel* LblPnl;
    QWidget* FindBar;
    QLineEdit* FindEdit;
    QLabel* FindCount;
    /// The window's status line: the count of a traced network.
    QLabel* StatusLine;
    view::TShemPanel* SP;
    QScrollBar* ScrollBar1;
    QScrollBar* ScrollBar2;

    /// Bounds of the scheme shown and the shift of the view when it was placed.
    platform::Rect savedBounds{};
    int32_t savedShiftX = 0;
    int32_t savedShiftY = 0;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// The window's own keys; true when the key was taken.
    bool handleKey(QKeyEvent& key);
    /// Points the equipment-state table at the shown circuit's alias when the circuit changed.
    void switchStateAlias();
    /// Loads the scheme into the panel unless it shows it already. Strict (the sectioning scheme,
    /// a file of a circuit): a missing file and a damaged object or section list fail as well.
    /// A failure gives the window's message with the file and the cause; false then.
    bool loadScheme(const std::string& path, bool strict);
    /// The problem of a load that the window reports itself, if any.
    static const view::LoadProblem* loadFailure(const view::LoadResult& result, bool strict);
    void failedLoad(const std::string& path, const std::string& file, const std::string& cause);
    /// Shows the panel at the request's zoom and shift and sets up the scroll bars.
    void placeView(const site::SchemeRequest& request);
    /// Forgets the find bar's matches and the traced network of the scheme that goes.
    void forgetMarks();
    /// The scroll bars for the view as it is now.
    [[nodiscard]] site::ScrollSetup scrollSetup() const;
    void setScrollBars(const site::ScrollSetup& s);

    Program* m_program;

private:
    KeyPreview* m_keys;
    view::FindCursor m_find;
    QString m_findText;  ///< the text m_find holds matches of

public:
    /// Under the panel, shown only while the states on screen could not be brought up to date.
    ElidedLabel* StateStatus;

protected:
    /// The shown scheme's states following NPO.DB; null without a program.
    std::unique_ptr<site::ShownStates> m_states;
};

class TFrmShemaKS : public TFrmShemaBase {
    Q_OBJECT
public:
    explicit TFrmShemaKS(Program& program);
    /// Loads and places the view only when the main window asked for it (ReloadPending).
    void FormActivate() override;
    /// A press on a device of code 800 or more opens its detail scheme. `pos` in panel pixels.
    void PanelMouseDown(QPoint pos);

    bool ReloadPending = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// The detail window belongs to the scheme shown here: it closes with this window.
    void closeEvent(QCloseEvent* event) override;
};

class TFrmShemaPods : public TFrmShemaBase {
    Q_OBJECT
public:
    explicit TFrmShemaPods(Program& program);
    /// Every activation places the view anew from the main window's request.
    void FormActivate() override;
};

/// A scheme file opened by its path (skorna FILE.shm). Its fragment library is the one beside it.
/// When the file lies in a circuit folder (vesk + code) of the running program's installation,
/// its devices show that circuit's states; otherwise they show none. The caption is the file name.
class TFrmShemaFile : public TFrmShemaBase {
    Q_OBJECT
public:
    /// `program` is the running program when the file lies in its installation, else null.
    TFrmShemaFile(Program* program, std::string path);
    /// The file is loaded by open(), not on activation.
    void FormActivate() override {}
    /// Loads the file and shows it whole; false after the message when it cannot be opened.
    bool open();
    [[nodiscard]] const std::string& path() const { return m_path; }
    /// The circuit whose states the file shows (its folder's name after "vesk"); empty for none.
    [[nodiscard]] const std::string& circuit() const { return m_circuit; }

private:
    std::string m_path;
    std::string m_circuit;
};

class TFrmDopSh : public QWidget {
    Q_OBJECT
public:
    explicit TFrmDopSh(Program& program);
    /// Loads the detail scheme of device `eqCode` of the current circuit, sizes the window to it
    /// (400 by 70 when it cannot be opened) and shows the window.
    void ShowDetail(int32_t eqCode);

    static constexpr int kPanelX = 40;
    static constexpr int kPanelY = 32;
    QPushButton* ExitButton;
    view::TShemPanel* ShemPanel1;
    /// Beside the exit button, shown only while the states on screen could not be brought up to date.
    ElidedLabel* StateStatus;

private:
    Program& m_program;
    std::unique_ptr<site::ShownStates> m_states;
};

}  // namespace app
