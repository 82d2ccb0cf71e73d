#pragma once
// TPrintShemDlg: the modal dialog "Печать схемы". It shows the whole scheme with its page grid,
// lets the operator choose the current page, switch pages off and on, pick the print zoom, colour
// printing and thicker lines, and prints the current page or every enabled page. The grid itself
// is PrintLayout; this class holds the controls and the printer.

#include <QDialog>
#include <QPrinter>
#include <functional>
#include <memory>

#include "view/printlayout.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace view {

class TPaintPanel;
class TVisualPrintDlg;

class TPrintShemDlg : public QDialog {
    Q_OBJECT
public:
    /// `progress` is the program's print progress window (borrowed); the dialog makes its own when null.
    explicit TPrintShemDlg(QWidget* parent = nullptr, TVisualPrintDlg* progress = nullptr);
    ~TPrintShemDlg() override;

    /// Takes the objects to print (borrowed: the scheme panel keeps them for the dialog's life),
    /// fits the preview and lays the grid out at print zoom 100 for the current printer.
    /// The objects to print and the fragment table they draw from (null: the drawing context's).
    void SetList(scheme::TShemList* list, const blocks::FragmentTable* fragments = nullptr);
    /// Lays the grid out at the zoom; a refused zoom leaves the grid and puts its zoom back in ZoomBox.
    bool SetPrintZoom(int32_t percent);
    /// Reads ZoomBox as the operator left it: not a number is an error, 0 and less or more than
    /// 1000 are refused; in these cases the zoom stays as it was and the box shows it again.
    void ZoomBoxChanged();
    bool SelectPage(Point page);
    void SetPageEnabled(Point page, bool value);
    void AutoPlan();
    /// Print the current page, or every enabled page with the progress window, on printer();
    /// the buttons let the operator choose the printer first.
    void PrintPage();
    void PrintAllPages();

    [[nodiscard]] const PrintLayout& grid() const { return m_layout; }
    [[nodiscard]] QPrinter& printer() { return m_printer; }
    [[nodiscard]] TVisualPrintDlg* progressWindow() const { return m_progress; }
    /// Asked before every print job; false cancels the job. By default the print dialog of the system.
    std::function<bool(QPrinter&)> ChoosePrinter;

    QGroupBox* GroupBox1;
    QRadioButton* AllRB;
    QRadioButton* SelectedRB;
    QGroupBox* GroupBox2;
    QLabel* CurPageLbl;
    QLabel* CurPageSize;
    QLabel* PageEnabledLbl;
    QLabel* Label1;
    QComboBox* ZoomBox;
    QToolButton* AutoPlanBtn;
    QCheckBox* ColorPrn;
    QCheckBox* CheckBox1;
    QSpinBox* KPEdit;
    QLabel* Label4;
    QSpinBox* SpinEdit1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn3;
    QFrame* Panel1;
    TPaintPanel* ShemPanel;
    QLabel* CoordBox;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeControls();
    void updateLabels();
    void refresh();
    void syncZoomBox();
    [[nodiscard]] PrinterGeometry printerGeometry();
    /// The operator's choice of printer; false when cancelled or when the new printer's pages
    /// change the grid (the operator then sees the new grid before printing).
    bool preparePrinter();
    void previewMouseDown(QMouseEvent* event);
    void previewMouseMove(QMouseEvent* event);

    QPrinter m_printer{QPrinter::HighResolution};
    PrintLayout m_layout;
    std::unique_ptr<TVisualPrintDlg> m_ownProgress;
    TVisualPrintDlg* m_progress = nullptr;
};

}  // namespace view
