#include "windows/SpolecneZalozky.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include "windows/Mrizka.h"
#include "windows/Tlacitko.h"

ZalozkaFirmware VytvorZalozkuFirmware(QWidget* s) {
    ZalozkaFirmware z;
    z.Label1 = VytvorPopisek(s, "Label1", "Firmware FPGA", 8, 6);
    z.Edit1 = new QLineEdit(s);
    z.Edit1->setObjectName("Edit1");
    z.Edit1->setGeometry(8, 24, 440, 21);
    z.Edit1->clear();
    z.Button2 = VytvorTlacitko(s, "Button2", "Procházet", 456, 22);
    z.CheckBox1 = new QCheckBox("zálohovat stávající firmware", s);
    z.CheckBox1->setObjectName("CheckBox1");
    z.CheckBox1->setGeometry(8, 54, 250, 17);
    z.CheckBox1->setChecked(false);
    z.Button3 = VytvorTlacitko(s, "Button3", "Programovat", 8, 80, 90);
    NastavMnemoniku(z.Button2, 'P');
    NastavMnemoniku(z.Button3, 'r');
    z.Edit1->setAccessibleName("Soubor s firmware FPGA");
    z.UkazatelPrubehu = new QProgressBar(s);
    z.UkazatelPrubehu->setObjectName("UkazatelPrubehu");
    z.UkazatelPrubehu->setGeometry(8, 116, 440, 20);
    z.UkazatelPrubehu->setFormat("%p %");
    z.UkazatelPrubehu->setAccessibleName("Průběh operace s firmware");
    z.UkazatelPrubehu->hide();
    z.PopisPrubehu = VytvorPopisek(s, "PopisPrubehu", QString(), 8, 140, 560);
    z.PopisPrubehu->hide();
    return z;
}

namespace {
QString slozkaDialogu;  // user-interface thread only
}  // namespace

QFileDialog* VytvorOpenDialog1(QWidget* rodic) {
    auto* d = new QFileDialog(rodic);
    d->setObjectName("OpenDialog1");
    d->setDefaultSuffix("rbf");
    d->setNameFilters({"Firmware FPGA (*.rbf)", "Všechny soubory (*)"});
    d->setFileMode(QFileDialog::ExistingFile);
    if (!slozkaDialogu.isEmpty() && QDir(slozkaDialogu).exists()) d->setDirectory(slozkaDialogu);
    return d;
}

void ZapamatujSlozkuDialogu(const QFileDialog* dialog) { slozkaDialogu = dialog->directory().absolutePath(); }

QString SlozkaDialogu() { return slozkaDialogu; }

ZalozkaPocatecniStavMF VytvorZalozkuPocatecniStavMF(QWidget* s) {
    ZalozkaPocatecniStavMF z;
    z.Label2 = VytvorPopisek(s, "Label2", "Konfigurace DOUT", 8, 6);
    const NastaveniMrizky n = MrizkaKarty(9, 2);
    z.StringGrid2 = VytvorMrizku(s, "StringGrid2", n, {64, 48, 48, 48, 48, 48, 48, 48, 48});
    z.StringGrid2->setGeometry(8, 24, 64 + 8 * 48 + 4, 2 * 17 + 4);
    z.StringGrid2->setEnabled(false);
    for (int k = 1; k <= 8; ++k) NastavBunku(z.StringGrid2, k, 0, QString("DOUT%1").arg(k - 1));
    NastavBunku(z.StringGrid2, 0, 1, "Stav");
    ZrusViditelnyVyber(z.StringGrid2);
    z.StringGrid2->setAccessibleName("Konfigurace DOUT");
    z.CheckBox = PolozZaskrtavaciPole(z.StringGrid2, 1, 1, 8, 2);
    PojmenujPole(z.CheckBox, "Počáteční stav DOUT%1");
    z.Button4 = VytvorTlacitko(s, "Button4", "Přečíst konfiguraci", 8, 200, 130);
    z.Button5 = VytvorTlacitko(s, "Button5", "Zapsat konfiguraci", 144, 200, 130);
    z.Button6 = VytvorTlacitko(s, "Button6", "Výchozí nastavení", 280, 200, 130);
    z.Button11 = VytvorTlacitko(s, "Button11", "Restart", 416, 200, 90);
    NastavMnemoniku(z.Button4, 'P');
    NastavMnemoniku(z.Button5, 'Z');
    NastavMnemoniku(z.Button6, 'V');
    NastavMnemoniku(z.Button11, 'R');
    return z;
}
