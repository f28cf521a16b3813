/*
 * Writes a recording as text rows to a file that stays open from Zacni until Ukonci or the first
 * failed write. Whether the file is open is the only running state, so Bezi turns false as soon as
 * an error closes it. The columns and format stored by Zacni shape the header and every later row.
 * The dialog functions below supply that format from the chosen name filter.
 */
#include "windows/ZaznamOkna.h"

#include <QFileDialog>

#include "windows/SpolecneZalozky.h"

namespace {

const QString kFiltrCsv = "CSV – čárky, desetinná tečka (*.csv)";
const QString kFiltrExcel = "CSV pro Excel – středníky, desetinná čárka (*.csv)";

}  // namespace

bool ZaznamOkna::Zacni(const QString& soubor, FormatZaznamu format, const std::vector<SloupecZaznamu>& sloupce,
                       QString& duvod) {
    soubor_.setFileName(soubor);
    if (!soubor_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        duvod = soubor_.errorString();
        return false;
    }
    format_ = format;
    sloupce_ = sloupce;
    radku_ = 0;
    zacatekUs_ = 0;
    const std::string hlavicka = HlavickaZaznamu(sloupce_, format_);
    if (soubor_.write(hlavicka.data(), qint64(hlavicka.size())) != qint64(hlavicka.size()) || !soubor_.flush()) {
        // The reason is read before close, which clears the file's error text.
        duvod = soubor_.errorString();
        soubor_.close();
        return false;
    }
    return true;
}

bool ZaznamOkna::Zapis(const std::string& cas, uint64_t casUs, const std::vector<double>& hodnoty, QString& duvod) {
    // With no recording running, duvod is left untouched.
    if (!Bezi()) return false;
    // The first row sets the zero of the elapsed time: stamps of 5000000 and 5100000 µs give 0 and
    // 0.1 s.
    if (radku_ == 0) zacatekUs_ = casUs;
    const std::string t = TextRadku(sloupce_, {cas, double(casUs - zacatekUs_) / 1e6, hodnoty}, format_);
    if (soubor_.write(t.data(), qint64(t.size())) != qint64(t.size()) || !soubor_.flush()) {
        duvod = soubor_.errorString();
        soubor_.close();
        return false;
    }
    ++radku_;
    return true;
}

bool ZaznamOkna::Ukonci(QString& duvod) {
    // Stopping counts as success when nothing is open, for instance after a failed Zapis.
    if (!Bezi()) return true;
    const bool ok = soubor_.flush();
    if (!ok) duvod = soubor_.errorString();
    soubor_.close();
    return ok;
}

QFileDialog* VytvorDialogZaznamu(QWidget* rodic) {
    auto* d = new QFileDialog(rodic);
    d->setObjectName("SaveDialogZaznam");
    d->setWindowTitle("Záznam hodnot do souboru");
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setFileMode(QFileDialog::AnyFile);
    d->setDefaultSuffix("csv");
    d->setNameFilters({kFiltrCsv, kFiltrExcel});
    const QString slozka = SlozkaDialogu();
    if (!slozka.isEmpty() && QDir(slozka).exists()) d->setDirectory(slozka);
    return d;
}

FormatZaznamu FormatZDialogu(const QFileDialog* dialog) {
    // Compares with the same constant the dialog was given; any other filter means plain Csv.
    return dialog->selectedNameFilter() == kFiltrExcel ? FormatZaznamu::CsvExcel : FormatZaznamu::Csv;
}
