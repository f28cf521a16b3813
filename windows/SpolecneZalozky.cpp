/*
 * Puts the controls of the shared tabs onto a page given by the window and returns structs of
 * plain pointers to them; the page is passed as their parent, so the structs own nothing. The
 * buttons' clicks are not connected here. The counter tab also has behaviour: Nastav collects the
 * settings and hands them over, UkazBeh switches between idle and running, and UkazCitac shows one
 * reading, with entry c of its vectors standing for counter c. The file dialogs share one
 * remembered folder, which has to be reported through ZapamatujSlozkuDialogu after a dialog
 * closes.
 */
#include "windows/SpolecneZalozky.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

#include "drivers/Rodiny.h"
#include "drivers/TestRodiny.h"
#include "windows/BunkaRychlosti.h"
#include "windows/Mrizka.h"
#include "cisla/Vstupy.h"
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
    // Both captions begin with P, so the second button takes another letter; the same letter twice
    // on one tab would make the shortcut ambiguous.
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
// Shared by the open and the save dialog, so a folder chosen in one is where the other starts. It
// has no lock, hence the limit to one thread.
QString slozkaDialogu;  // user-interface thread only
}  // namespace

// Each call makes a new dialog, which lives until its parent or the caller deletes it. The caller
// runs it and then passes its result to ZapamatujSlozkuDialogu.
QFileDialog* VytvorOpenDialog1(QWidget* rodic) {
    auto* d = new QFileDialog(rodic);
    d->setObjectName("OpenDialog1");
    d->setDefaultSuffix("rbf");
    d->setNameFilters({"Firmware FPGA (*.rbf)", kFiltrVsechSouboru});
    d->setFileMode(QFileDialog::ExistingFile);
    // The folder may have been removed since it was remembered; the dialog then keeps its own
    // starting folder.
    if (!slozkaDialogu.isEmpty() && QDir(slozkaDialogu).exists()) d->setDirectory(slozkaDialogu);
    return d;
}

QFileDialog* VytvorSaveDialogProtokolu(QWidget* rodic, const QString& jmeno) {
    auto* d = new QFileDialog(rodic);
    d->setObjectName("SaveDialogProtokolu");
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setDefaultSuffix("html");
    d->setNameFilters({"Protokol testu karty (*.html)"});
    // An existing file is never replaced: the write refuses it and says so.
    d->setOption(QFileDialog::DontConfirmOverwrite);
    if (!slozkaDialogu.isEmpty() && QDir(slozkaDialogu).exists()) d->setDirectory(slozkaDialogu);
    d->selectFile(jmeno + ".html");
    return d;
}

// Call it while the dialog still exists, with the result it returned. An accepted file's own path
// goes before the folder on display: typing /a/b/x.rbf while /home is shown remembers /a/b.
void ZapamatujSlozkuDialogu(const QFileDialog* dialog, int vysledek) {
    const QStringList vybrane = dialog->selectedFiles();
    if (vysledek == QDialog::Accepted && !vybrane.isEmpty() && !vybrane.front().isEmpty())
        slozkaDialogu = QFileInfo(vybrane.front()).absolutePath();
    else
        slozkaDialogu = dialog->directory().absolutePath();
}

QString SlozkaDialogu() { return slozkaDialogu; }

ZalozkaPocatecniStavMF VytvorZalozkuPocatecniStavMF(QWidget* s) {
    ZalozkaPocatecniStavMF z;
    z.Label2 = VytvorPopisek(s, "Label2", "Konfigurace DOUT", 8, 6);
    const NastaveniMrizky n = MrizkaKarty(9, 2);
    z.StringGrid2 = VytvorMrizku(s, "StringGrid2", n, {64, 48, 48, 48, 48, 48, 48, 48, 48});
    UmistiMrizku(z.StringGrid2, 8, 24);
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

namespace {

// What a counter's range and preset box is called, for a screen reader and in the
// history of a refused value.
QString NazevRozsahu(int c) { return QString("Rozsah čítání CNT%1").arg(c); }
QString NazevPredvolby(int c) { return QString("Přednastavení CNT%1").arg(c); }

// Counter c's control: the layout's name for it, or one after the counter.
template <typename T>
const T* Pojmenovany(const std::vector<T>& jmena, int c) {
    // With two names, counters 0 and 1 get theirs and counter 2 gets null, on which the callers
    // build a name from the counter. The pointer leads into the given vector, so it holds only
    // while that vector is unchanged.
    return size_t(c) < jmena.size() ? &jmena[size_t(c)] : nullptr;
}
void Pojmenuj(QWidget* w, const char* druh, int c) { w->setObjectName(QString("%1CNT%2").arg(druh).arg(c)); }

}  // namespace

int PocetCitacuRodiny(const PopisRodiny& rodina) { return rodina.Citace != nullptr ? rodina.Citace->Pocet : 0; }

ZalozkaCitacu VytvorZalozkuCitacu(QWidget* s, const RozlozeniZalozkyCitacu& rozlozeni, int citacu) {
    // A copy, because XHodnot may be moved right below while the caller's layout has to stay as it
    // is.
    RozlozeniZalozkyCitacu r = rozlozeni;
    ZalozkaCitacu z;
    z.Max = r.Max;
    z.Label7 = VytvorPopisek(s, "Label7", "Nastavení čítačů", 8, 6);

    // The settings: a row per setting, a column per counter; lists and edit boxes lie
    // over the cells.
    NastaveniMrizky n7 = MrizkaKarty(citacu + 1, 6);
    n7.pozadi = Qt::white;
    z.StringGrid7 = VytvorMrizku(s, "StringGrid7", n7, {84});
    // Column widths, row heights and the grid's position must be settled before the loop over the
    // counters, which places lists and edit boxes by the cells' geometry.
    for (int sloupec = 1; sloupec <= citacu; ++sloupec) z.StringGrid7->setColumnWidth(sloupec, 108);
    for (int radek = 1; radek <= 3; ++radek) z.StringGrid7->setRowHeight(radek, 21);  // the lists' rows
    UmistiMrizku(z.StringGrid7, 8, 24);
    z.StringGrid7->setEnabled(false);
    z.StringGrid7->setAccessibleName("Nastavení čítačů");
    const char* radky7[] = {"Režim čítače", "Filtr", "Nulovací puls", "Rozsah čítání", "Přednastavení"};
    for (int radek = 1; radek <= 5; ++radek) NastavBunku(z.StringGrid7, 0, radek, radky7[radek - 1]);
    for (int c = 0; c < citacu; ++c) {
        NastavBunku(z.StringGrid7, c + 1, 0, QString("CNT%1").arg(c));
        const auto seznam = [&](const std::vector<int>& cisla, const char* druh, const QStringList& polozky, int radek) {
            const int* cislo = Pojmenovany(cisla, c);
            // A counter past the layout's numbers is created with 0 and renamed at once, so for
            // counter 4 the mode list becomes ComboBoxRezimCNT4.
            QComboBox* l = Seznam(s, cislo != nullptr ? *cislo : 0, polozky, NadBunkou(z.StringGrid7, c + 1, radek));
            if (cislo == nullptr) Pojmenuj(l, druh, c);
            return l;
        };
        // The position in this list is the mode number that Nastav hands over, so reordering the
        // items would change what is set: "up / down" is the fourth and gives 3.
        z.ComboBoxRezim.push_back(seznam(r.CislaRezimu, "ComboBoxRezim",
                                         {"kvadraturní X1", "kvadraturní X2", "kvadraturní X4", "up / down",
                                          "count / dir", "count / gate"},
                                         1));
        z.ComboBoxFiltr.push_back(seznam(r.CislaFiltru, "ComboBoxFiltr", {"vypnut", "aktivován"}, 2));
        z.ComboBoxReset.push_back(seznam(r.CislaResetu, "ComboBoxReset", {"neaktivní", "aktivní L", "aktivní H"}, 3));
        const auto edit = [&](const std::vector<const char*>& jmena, const char* druh, const QString& text, int radek) {
            auto* e = new QLineEdit(text, s);
            const char* const* jmeno = Pojmenovany(jmena, c);
            if (jmeno != nullptr) {
                e->setObjectName(*jmeno);
            } else {
                Pojmenuj(e, druh, c);
            }
            e->setFrame(false);
            // One pixel is left free on each side, so the frameless box does not cover the cell's
            // edge.
            e->setGeometry(NadBunkou(z.StringGrid7, c + 1, radek).adjusted(1, 1, -1, -1));
            e->raise();
            return e;
        };
        z.EditRozsah.push_back(edit(r.JmenaRozsahu, "EditRozsah", QString::number(r.Max), 4));
        z.EditPredvolba.push_back(edit(r.JmenaPredvoleb, "EditPredvolba", "0", 5));
        PojmenujSeznam(z.ComboBoxRezim.back(), QString("Režim čítače CNT%1").arg(c));
        PojmenujSeznam(z.ComboBoxFiltr.back(), QString("Filtr CNT%1").arg(c));
        PojmenujSeznam(z.ComboBoxReset.back(), QString("Nulovací puls CNT%1").arg(c));
        z.EditRozsah.back()->setAccessibleName(NazevRozsahu(c));
        z.EditPredvolba.back()->setAccessibleName(NazevPredvolby(c));
    }
    ZrusViditelnyVyber(z.StringGrid7);

    // The values: a row per value or status bit, a column per counter, right of the
    // settings.
    r.XHodnot = std::max(r.XHodnot, z.StringGrid7->geometry().right() + 9);
    z.Label11 = VytvorPopisek(s, "Label11", "Aktuální hodnoty čítačů", r.XHodnot, 6);
    z.StringGrid6 = VytvorMrizku(s, "StringGrid6", MrizkaKarty(citacu + 1, 6), {});
    for (int sloupec = 0; sloupec <= citacu; ++sloupec) {
        // Columns past the list take its last width: with three widths and four counters, columns
        // 3 and 4 both use entry 2. The list needs at least one entry, since size() - 1 wraps on
        // an empty one.
        const size_t i = std::min(static_cast<size_t>(sloupec), r.SirkyHodnot.size() - 1);
        z.StringGrid6->setColumnWidth(sloupec, r.SirkyHodnot[i]);
    }
    UmistiMrizku(z.StringGrid6, r.XHodnot, 24);
    z.StringGrid6->setEnabled(false);
    z.StringGrid6->setAccessibleName("Aktuální hodnoty čítačů");
    const char* radky6[] = {"Hodnota", "Signál CNT_A", "Signál CNT_B", "Signál CNT_R", "Chyba"};
    for (int radek = 1; radek <= 5; ++radek) {
        NastavBunku(z.StringGrid6, 0, radek, radky6[radek - 1]);
        for (int c = 1; c <= citacu; ++c) NastavBunku(z.StringGrid6, c, radek, "0");
    }
    for (int c = 0; c < citacu; ++c) NastavBunku(z.StringGrid6, c + 1, 0, QString("CNT%1").arg(c));
    ZrusViditelnyVyber(z.StringGrid6);

    z.StringGridRychlosti = VytvorPasRychlosti(s, z.StringGrid6, "StringGridRychlosti");
    z.Rychlosti.resize(static_cast<size_t>(citacu));

    z.Button8 = VytvorTlacitko(s, "Button8", "Nastavit", 8, 170);
    z.Button10 = VytvorTlacitko(s, "Button10", "Start", r.XHodnot, 170);
    NastavMnemoniku(z.Button8, 'N');
    NastavMnemoniku(z.Button10, 'S');
    const QRect start = z.Button10->geometry();
    z.GrafRychlostiCitacu =
        new GrafRychlosti(s, start.right() + 13, start.top() + 3, start.bottom() + 8, citacu);
    // Same length as Rychlosti: UkazCitac indexes both by counter without a check and tells the
    // last counter by this size.
    z.UkazaneRychlosti.resize(static_cast<size_t>(citacu));
    return z;
}

bool ZalozkaCitacu::Nastav(const CtiPole& cti,
                           const std::function<void(size_t, const NastaveniCitaceZalozky&)>& uloz) const {
    // Settings are gathered here first, so a value refused halfway leaves the earlier counters'
    // settings unchanged too.
    std::vector<NastaveniCitaceZalozky> nastaveni(EditRozsah.size());
    // The grid's rows in order: every range, then every preset.
    for (size_t c = 0; c < nastaveni.size(); ++c) {
        if (!cti(EditRozsah[c], NazevRozsahu(static_cast<int>(c)), 1, Max, nastaveni[c].Rozsah)) return false;
    }
    for (size_t c = 0; c < nastaveni.size(); ++c) {
        if (!cti(EditPredvolba[c], NazevPredvolby(static_cast<int>(c)), 0, Max, nastaveni[c].Prednastaveni)) {
            return false;
        }
    }
    for (size_t c = 0; c < nastaveni.size(); ++c) {
        NastaveniCitaceZalozky& n = nastaveni[c];
        n.Rezim = ComboBoxRezim[c]->currentIndex();
        n.Filtr = ComboBoxFiltr[c]->currentIndex();
        const int reset = ComboBoxReset[c]->currentIndex();
        // List index 0 is inactive, 1 active low, 2 active high. Index 2 therefore gives enabled
        // with polarity 1, index 1 enabled with polarity 0, and index 0 disabled with polarity 0.
        n.ResetPovolen = reset > 0;
        n.PolaritaResetu = reset > 0 ? reset - 1 : 0;
    }
    for (size_t c = 0; c < nastaveni.size(); ++c) uloz(c, nastaveni[c]);
    return true;
}

void ZalozkaCitacu::UkazBeh(bool bezi) {
    Button10->setText(bezi ? "Stop" : "Start");
    Button8->setEnabled(!bezi);
    // Column 0 lies under the captions, so counter c's rate is in column c + 1.
    for (size_t c = 0; c < Rychlosti.size(); ++c) ZrusRychlost({StringGridRychlosti, int(c) + 1, 0, false}, Rychlosti[c]);
}

void ZalozkaCitacu::UkazCitac(int c, uint32_t hodnota, uint8_t stav, uint64_t casUs, uint32_t rozsah) {
    NastavBunku(StringGrid6, c + 1, 1, QString::number(hodnota));
    // Bits 0 to 3 go to rows 2 to 5, below the value. A state of 0x09 thus shows 1 for CNT_A and
    // for the error, 0 for CNT_B and CNT_R.
    for (int bit = 0; bit < 4; ++bit) NastavBunku(StringGrid6, c + 1, bit + 2, Bit(stav, bit));
    const auto i = static_cast<size_t>(c);
    UkazaneRychlosti[i] = UkazRychlost({StringGridRychlosti, c + 1, 0, false}, Rychlosti[i], casUs, hodnota, rozsah);
    // The counters have to be shown in ascending order within a refresh. With two counters the
    // call for c = 1 feeds the plot; were counter 0 shown after it, the plot would get that
    // counter's rate from the refresh before. The whole set is entered at the last counter's time.
    if (i + 1 == UkazaneRychlosti.size()) GrafRychlostiCitacu->Pridej(casUs, UkazaneRychlosti);
}
