/*
 * Puts a button on a card window that opens a modal table of that card's recorded events, and
 * routes the history's notice text into panel 0 of the window's status bar. PridejHistoriiKarty
 * sets up both: a click builds a new dialog through VytvorDialogHistorieKarty, while the notice
 * arrives through a handler registered with the history. The handler is cleared when the window is
 * destroyed, and a process-wide flag decides whether an earlier notice is replayed in a newly
 * opened window.
 */
#include "windows/HistorieKarty.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

#include "history/Historie.h"
#include "history/TextyHistorie.h"
#include "windows/Mrizka.h"
#include "windows/OknoKarty.h"
#include "windows/StavovyRadek.h"
#include "windows/Tlacitko.h"

namespace {

// The notice is shown in a window once per process.
bool oznameniUkazano = false;

// The history works with std::string in UTF-8; every such text passes through here on its way to a
// widget.
QString Q(const std::string& t) { return QString::fromStdString(t); }

}  // namespace

void PridejHistoriiKarty(OknoKarty& okno) {
    QPushButton* tlacitko = VytvorTlacitko(&okno, "ButtonHistorieKarty", "Historie karty", 8, okno.height() - 50, 100);
    NastavMnemoniku(tlacitko, 'k');
    tlacitko->setAccessibleName("Historie karty: co bylo s kartou provedeno");
    tlacitko->setToolTip("Události karty z historie karet: aktualizace firmware, zápisy, testy");
    QObject::connect(tlacitko, &QPushButton::clicked, &okno, [&okno] {
        // The window is the dialog's parent, but the unique_ptr deletes the dialog as soon as exec
        // returns. Closed dialogs therefore don't pile up in the window, and each click reads the
        // history again.
        std::unique_ptr<QDialog> d(VytvorDialogHistorieKarty(okno));
        d->exec();
    });

    // The handler is kept by the history, not by the window, so it holds a QPointer, which turns
    // null once the window is destroyed.
    QPointer<OknoKarty> ukazatel(&okno);
    const auto ukaz = [ukazatel](const std::string& text) {
        if (ukazatel.isNull()) return;
        // The flag only holds back the replay at the end of PridejHistoriiKarty; a notice arriving
        // through the handler is shown each time.
        oznameniUkazano = true;
        if (auto* radek = ukazatel->findChild<StavovyRadek*>()) radek->NastavPanel0(Q(text));
    };
    historie::NastavOznameni(ukaz);
    QObject::connect(&okno, &QObject::destroyed, [] { historie::NastavOznameni({}); });
    // A notice raised before this handler was set would otherwise stay unseen, so it is fetched
    // and shown here, unless a window has already shown one.
    const std::string dosud = historie::Oznameni();
    if (!dosud.empty() && !oznameniUkazano) ukaz(dosud);
}

QDialog* VytvorDialogHistorieKarty(OknoKarty& okno) {
    auto* d = new QDialog(&okno);
    d->setObjectName("DialogHistorieKarty");
    const std::string klic = historie::KlicKarty(okno.Karta);
    d->setWindowTitle(Q("Historie karty " + klic));
    d->resize(900, 360);
    auto* rozvrzeni = new QVBoxLayout(d);

    historie::Dotaz dotaz;
    dotaz.Karta = klic;
    const historie::Cteni cteni = historie::Cti(dotaz);
    std::string popis;
    if (!cteni.Precteno) {
        popis = "Historii karet nelze přečíst: " + cteni.Chyba;
    } else {
        // The label gives the number of events and their source, for example "Událostí: 3 (...)",
        // with a remark after a semicolon when there is one.
        popis = "Událostí: " + std::to_string(cteni.Udalosti.size()) + " (" + cteni.Zdroj + ")";
        if (!cteni.Poznamka.empty()) popis += "; " + cteni.Poznamka;
    }
    auto* stav = new QLabel(Q(popis), d);
    stav->setObjectName("LabelHistorieKarty");
    stav->setWordWrap(true);
    rozvrzeni->addWidget(stav);

    // Row r is event r in the order Cti returned them; nothing is sorted here, so the display
    // order depends on the query.
    auto* tabulka = new QTableWidget(static_cast<int>(cteni.Udalosti.size()), 6, d);
    tabulka->setObjectName("TabulkaHistorieKarty");
    tabulka->setAccessibleName("Události karty");
    tabulka->setHorizontalHeaderLabels({"Začátek", "Událost", "Výsledek", "Podrobnosti", "Stanice", "Uživatel"});
    tabulka->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabulka->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabulka->verticalHeader()->setVisible(false);
    for (int r = 0; r < tabulka->rowCount(); ++r) {
        const historie::Udalost& u = cteni.Udalosti[static_cast<size_t>(r)];
        const std::string bunky[6] = {historie::TextCasu(u.Zacatek), historie::NazevDruhu(u.Druh),
                                      historie::NazevVysledku(u.Vysledek), historie::SouhrnUdalosti(u), u.Stanice,
                                      u.Uzivatel};
        for (int s = 0; s < 6; ++s) {
            auto* bunka = new QTableWidgetItem(Q(bunky[s]));
            // The tooltip repeats the cell's text so that it can be read whole when the column is
            // too narrow.
            bunka->setToolTip(Q(bunky[s]));
            tabulka->setItem(r, s, bunka);
        }
    }
    // Widths are measured from the cells, so this has to come after the table is filled.
    tabulka->resizeColumnsToContents();
    tabulka->horizontalHeader()->setStretchLastSection(true);
    rozvrzeni->addWidget(tabulka);

    auto* zavrit = new QPushButton("Zavřít", d);
    zavrit->setObjectName("ButtonZavritHistorii");
    QObject::connect(zavrit, &QPushButton::clicked, d, &QDialog::accept);
    rozvrzeni->addWidget(zavrit, 0, Qt::AlignRight);
    return d;
}
