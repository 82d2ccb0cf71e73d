#pragma once
// TFrmAdapt: the administrator's window for the directory of railways, districts and circuits,
// and for choosing the railway and district this installation serves ("Зафіксувати" writes them
// to option.ini; they take effect at the next start).

#include <QDialog>
#include <functional>
#include <memory>

#include "site/adapttables.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace app {

class Program;
class TableGrid;
class KeyPreview;

class TFrmAdapt : public QDialog {
    Q_OBJECT
public:
    TFrmAdapt(Program& program, QWidget* parent = nullptr);

    ~TFrmAdapt() override;

    void BitBtn1Click();
    void done(int result) override;
    void refreshGrids(const TableGrid* except = nullptr);
    /// The tables the grids browse and edit: the window's own, opened when it is shown.
    site::AdaptTables& tables() { return *m_tables; }

    QWidget* TopBar;
    QLabel* Caption;
    QPushButton* SpeedButton1;
    TableGrid* RailwayGrid;
    TableGrid* DistrictGrid;
    TableGrid* AdaptCircuitGrid;
    QLabel* LblDor;
    QLabel* LblDist;
    QToolButton* btnOther;
    QPushButton* BitBtn1;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool keyPressed(QKeyEvent& key);
    QWidget* recordBar(TableGrid* grid, const std::function<void()>& insert);

    Program& m_program;
    std::unique_ptr<site::AdaptTables> m_tables;
    KeyPreview* m_keys;
};

}  // namespace app
