// A card window's recording: the rows its 100 ms refresh reads, written to a CSV file
// as they come (the same columns and rows as `trivalo log`), each handed to the system
// at once. The frame starts it with "Záznam" (and the file dialog), stops it on the
// second click or when the window closes.
#pragma once

#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

#include "drivers/ZaznamKarty.h"

class QFileDialog;
class QWidget;

class ZaznamOkna {
public:
    // Creates (or replaces: the dialog has asked) the file and writes the header; false
    // with the system's reason.
    bool Zacni(const QString& soubor, FormatZaznamu format, const std::vector<SloupecZaznamu>& sloupce,
               QString& duvod);
    // One row: the refresh's wall-clock stamp and monotonic time, and its values. False
    // with the reason when it cannot be written; the recording has then ended.
    bool Zapis(const std::string& cas, uint64_t casUs, const std::vector<double>& hodnoty, QString& duvod);
    // Closes the file; false with the reason when its last data cannot be written.
    bool Ukonci(QString& duvod);

    bool Bezi() const { return soubor_.isOpen(); }
    uint64_t Radku() const { return radku_; }
    QString Soubor() const { return soubor_.fileName(); }

private:
    QFile soubor_;
    FormatZaznamu format_ = FormatZaznamu::Csv;
    std::vector<SloupecZaznamu> sloupce_;
    uint64_t zacatekUs_ = 0;
    uint64_t radku_ = 0;
};

// The save dialog of "Záznam": CSV with commas and decimal points, or for a Czech
// spreadsheet with semicolons and decimal commas (the filter chosen decides), in the
// folder the window's file dialogs last showed.
QFileDialog* VytvorDialogZaznamu(QWidget* rodic);
FormatZaznamu FormatZDialogu(const QFileDialog* dialog);
