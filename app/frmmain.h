#pragma once
// TFrmMain: the operator's main window. Four buttons choose the kind of scheme, grids bound to
// the data module list the circuits, stations, substations and switchgears of the district, and
// a click on a row opens the matching scheme window at the zoom and shift stored in the row.

#include <QWidget>
#include <array>
#include <memory>

#include "app/elidedlabel.h"
#include "site/mainlogic.h"
#include "site/tdm.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace app {

class Program;
class TableGrid;
class KeyPreview;

class TFrmMain : public QWidget, public site::MainWindowView, public site::TDMObserver {
    Q_OBJECT
public:
    /// Reads the settings and opens the window's own tables (see MainLogic); throws db::DbError.
    explicit TFrmMain(Program& program);
    ~TFrmMain() override;

    /// Binds the grids to the data module's tables; null unbinds them. Not owned.
    void setDataModule(site::TDM* dm);

    /// Runs the first-activation sequence once; the window calls it on its first activation.
    void FormActivate();
    void ApplyViewKind();
    /// Rows of every grid again from their tables.
    void refreshGrids(const TableGrid* except = nullptr);
    void showAbout();

    // Row clicks, buttons and keys, as the controls call them.
    void StationGridCellClick();
    void SubstationGridCellClick();
    void SwitchgearGridCellClick();
    void SBZjRabClick();
    void SpeedButton2Click();
    void SpeedButton26Click();

    // MainWindowView
    void showCircuitGrid(bool visible) override;
    void clearCircuitCaption() override;
    void applyViewKind() override { ApplyViewKind(); }
    // TDMObserver
    void districtCaptionChanged(const std::string& text) override;
    void circuitCaptionChanged(const std::string& text) override;
    void schemeKindsAvailable(bool lineScheme, bool externalScheme) override;

    std::unique_ptr<site::MainLogic> Logic;

    QLabel* TitleLabel;
    ElidedLabel* LblDist;
    ElidedLabel* LblVidSh;
    QLabel* LblKr;
    QPushButton* SpeedButton1;
    /// The About box: version, licence, installation in use (also F1).
    QPushButton* AboutButton;
    QRadioButton* RB1;
    QRadioButton* RB2;
    QRadioButton* RB3;
    QRadioButton* RB4;
    std::array<QRadioButton*, 5> RB{};  ///< RB[1]..RB[4]
    QLabel* Label3;
    QLabel* LblST;
    QLabel* LblPods;
    QLabel* LblRU;
    TableGrid* CircuitGrid = nullptr;
    TableGrid* StationGrid = nullptr;
    TableGrid* SubstationGrid = nullptr;
    TableGrid* SwitchgearGrid = nullptr;
    QPushButton* SBZjRab;
    QPushButton* SpeedButton2;
    QPushButton* SpeedButton26;
    QWidget* Image2;  ///< the place of the bottom-left picture; shown while the switchgear grid is hidden

signals:
    /// The window closed: the program ends.
    void closed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void radioClicked(int tag);
    bool keyPressed(QKeyEvent& key);
    void placeGrids();
    /// Runs a handler that reaches tables; a table failure becomes a message, never an escape.
    template <class F>
    void guarded(F&& f);

    Program& m_program;
    site::TDM* m_dm = nullptr;
    QVBoxLayout* m_circuitColumn;
    QVBoxLayout* m_listColumn;
    QVBoxLayout* m_switchgearColumn;
    KeyPreview* m_keys;
    // Visibility as this window decides it, whether or not the window itself is shown.
    bool m_stationsShown = true;
    bool m_substationsShown = false;
    bool m_switchgearsShown = false;
    bool m_circuitsShown = true;
};

}  // namespace app
