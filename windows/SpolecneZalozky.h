// Tabs that several card windows carry: "Firmware FPGA" (multifunction and counter
// windows) and the digital-output part of "Počáteční stav" (multifunction windows).
#pragma once

#include <QString>

#include <vector>

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QWidget;

struct ZalozkaFirmware {
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Button2;  // "Procházet"
    QPushButton* Button3;  // "Programovat"
    QCheckBox* CheckBox1;
    // Blocks done of the running phase (backup, then write) and, below, what runs and
    // the time left; both hidden while no backup or write runs.
    QProgressBar* UkazatelPrubehu;
    QLabel* PopisPrubehu;
};
ZalozkaFirmware VytvorZalozkuFirmware(QWidget* stranka);

// The firmware tab's file-open dialog (OpenDialog1): firmware files (*.rbf) or all
// files, default extension "rbf". Made when the user browses, not with the window:
// a file dialog starts worker threads of its own. It opens in the folder the dialog
// showed when it was last closed in this run (nothing is kept between runs).
QFileDialog* VytvorOpenDialog1(QWidget* rodic);
// Remembers the folder the dialog shows, for the next VytvorOpenDialog1 of this run.
void ZapamatujSlozkuDialogu(const QFileDialog* dialog);
// That folder; empty before any file dialog of this run was closed.
QString SlozkaDialogu();

struct ZalozkaPocatecniStavMF {
    QLabel* Label2;
    QTableWidget* StringGrid2;
    std::vector<QCheckBox*> CheckBox;  // CheckBox2 .. CheckBox9: DOUT0 .. DOUT7
    QPushButton* Button4;   // "Přečíst konfiguraci"
    QPushButton* Button5;   // "Zapsat konfiguraci"
    QPushButton* Button6;   // "Výchozí nastavení"
    QPushButton* Button11;  // "Restart"
};
ZalozkaPocatecniStavMF VytvorZalozkuPocatecniStavMF(QWidget* stranka);
