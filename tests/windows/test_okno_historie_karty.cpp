// The card history in a card window: the events of the window's own operations in the
// "Historie karty" dialog, in Czech, and the history's notice in panel 0's history.
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <fstream>
#include <string>

#include "history/Historie.h"
#include "tests/common/Prostredi.h"
#include "tests/windows/OknoNaSimulatoru.h"
#include "windows/GDV_Okno.h"
#include "windows/StavovyRadek.h"

namespace {

class OknoHistorieKarty : public OknoNaSimulatoru {
protected:
    std::string Konfigurace() const override { return R"({"cards": [{"model": 770, "cardId": 5}]})"; }
    void SetUp() override {
        OknoNaSimulatoru::SetUp();
        historie::Nastaveni n;
        n.Soubor = (slozka.Cesta() / "historie.sqlite").string();
        historie::Nastav(n);
    }
    void TearDown() override {
        historie::Vypni();
        OknoNaSimulatoru::TearDown();
    }
    // Answers the next modal dialog of type T with `odpoved` once it is up.
    template <typename T>
    void Odpovez(const std::function<void(T*)>& odpoved) {
        auto* hlidac = new QTimer(QApplication::instance());
        hlidac->setInterval(20);
        QObject::connect(hlidac, &QTimer::timeout, [hlidac, odpoved] {
            auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
            if (d == nullptr) return;
            hlidac->stop();
            hlidac->deleteLater();
            odpoved(d);
        });
        hlidac->start();
    }
    testy::DocasnaSlozka slozka{"trivalo_okno_historie"};
};

// "Protokol" in the window tests the card; the card's history then lists that test
// with its result, and the walk's sighting, each line in Czech.
TEST_F(OknoHistorieKarty, TheDialogListsTheWindowsOwnOperations) {
    // As the start-up walk records the card it has identified (its Card ID switch read).
    TKarta videna = karta;
    videna.CardID = 5;
    historie::Videna(videna);
    auto okno = Otevri<TFormGDV5830S>();
    ASSERT_NE(okno->Karta.Otevrena, 0);
    Odpovez<QFileDialog>([](QFileDialog* d) { d->reject(); });
    Najdi<QPushButton>(*okno, "ButtonProtokol")->click();

    std::vector<std::vector<std::string>> radky;
    std::string popis, titulek;
    Odpovez<QDialog>([&](QDialog* d) {
        titulek = d->windowTitle().toStdString();
        popis = d->findChild<QLabel*>("LabelHistorieKarty")->text().toStdString();
        auto* t = d->findChild<QTableWidget*>("TabulkaHistorieKarty");
        for (int r = 0; r < t->rowCount(); ++r) {
            radky.emplace_back();
            for (int s = 0; s < t->columnCount(); ++s) radky.back().push_back(t->item(r, s)->text().toStdString());
        }
        d->findChild<QPushButton*>("ButtonZavritHistorii")->click();
    });
    Najdi<QPushButton>(*okno, "ButtonHistorieKarty")->click();

    EXPECT_EQ(titulek, "Historie karty " + historie::KlicKarty(okno->Karta));
    EXPECT_NE(titulek.find("GDV-5830S@"), std::string::npos) << titulek;
    EXPECT_NE(titulek.find("/id-5"), std::string::npos) << titulek;
    EXPECT_EQ(popis.rfind("Událostí: 2 (", 0), 0u) << popis;
    ASSERT_EQ(radky.size(), 2u);
    EXPECT_EQ(radky[0][1], "test karty");
    EXPECT_EQ(radky[0][2], "v pořádku");
    EXPECT_EQ(radky[0][3].rfind("3/3 v pořádku", 0), 0u) << radky[0][3];
    EXPECT_EQ(radky[1][1], "nalezena při startu");
    EXPECT_NE(radky[0][0].find(" UTC"), std::string::npos) << radky[0][0];
}

// A history that cannot be written: the window's operation goes on, and the notice is in
// panel 0's history.
TEST_F(OknoHistorieKarty, TheNoticeGoesIntoPanel0sHistory) {
    std::ofstream(slozka.Cesta() / "soubor") << "x";
    historie::Nastaveni n;
    n.Soubor = (slozka.Cesta() / "soubor" / "historie.sqlite").string();
    historie::Nastav(n);
    auto okno = Otevri<TFormGDV5830S>();
    Odpovez<QFileDialog>([](QFileDialog* d) { d->reject(); });
    Najdi<QPushButton>(*okno, "ButtonProtokol")->click();
    const std::string text = okno->findChild<StavovyRadek*>()->Historie().Text();
    EXPECT_NE(text.find("Historie karet: soubor " + n.Soubor + " nelze otevřít"), std::string::npos) << text;
    EXPECT_NE(text.find("Test karty: 3/3 v pořádku"), std::string::npos) << text;
}

}  // namespace
