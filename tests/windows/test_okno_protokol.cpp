// "Protokol" of a card window: the card test on the window's card with the window's own
// test machinery paused and restored, the report saved through the file dialog, and
// the summary in panel 0.
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "access/U_Kx.h"
#include "drivers/ThreadIRQ.h"
#include "platform/Pumpa.h"
#include "tests/common/Prostredi.h"
#include "tests/windows/OknoNaSimulatoru.h"
#include "windows/GDV_Okno.h"
#include "windows/LXR5120ST_Okno.h"

namespace fs = std::filesystem;

namespace {

class OknoProtokol : public OknoNaSimulatoru {
protected:
    // A sound digital I/O card (the shortest card test: interrupts and Zone5) and one
    // whose interrupt wait always fails.
    std::string Konfigurace() const override {
        return R"({"cards": [{"model": 770},
                             {"model": 770, "bus": 3, "faults": [{"function": "OX952_IRQ_Wait", "return": 5, "after": 0}]}]})";
    }

    // Clicks "Protokol" and answers the file dialog when it comes: with `jmeno` in the
    // test's folder, or cancels it when `jmeno` is empty. What the dialog proposed goes
    // to `navrzeno`.
    void Protokol(QWidget& okno, const std::string& jmeno, QString* navrzeno = nullptr) {
        QTimer hlidac;
        hlidac.setInterval(20);
        QObject::connect(&hlidac, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (d == nullptr) return;
            hlidac.stop();
            if (navrzeno != nullptr && !d->selectedFiles().isEmpty())
                *navrzeno = QString::fromStdString(fs::path(d->selectedFiles().front().toStdString()).filename().string());
            if (jmeno.empty()) {
                d->reject();
                return;
            }
            ZvolSoubor(d, QString::fromStdString((slozka.Cesta() / jmeno).string()));
        });
        hlidac.start();
        Najdi<QPushButton>(okno, "ButtonProtokol")->click();
    }

    testy::DocasnaSlozka slozka{"trivalo_okno_protokol"};
};

TEST_F(OknoProtokol, ASoundCardsReportIsSavedAndTheWindowTestsOnAfterwards) {
    auto okno = Otevri<TFormGDV5830S>();
    okno->Radek = 2;  // as the overview sets it for the card in its third row
    ASSERT_NE(okno->Karta.Otevrena, 0);
    const auto* vlaknoPred = ThreadIRQKarty(okno->Karta).get();
    ASSERT_NE(vlaknoPred, nullptr);
    QString navrzeno;
    Protokol(*okno, "protokol", &navrzeno);
    EXPECT_EQ(Panel(*okno), "Test karty: 3/3 v pořádku");
    EXPECT_TRUE(navrzeno.startsWith("none_GDV-5830S_")) << navrzeno.toStdString();
    EXPECT_TRUE(navrzeno.endsWith(".html")) << navrzeno.toStdString();
    ASSERT_TRUE(fs::exists(slozka.Cesta() / "protokol.html"));
    std::ifstream json(slozka.Cesta() / "protokol.json");
    const auto j = nlohmann::json::parse(json);
    EXPECT_EQ(j["passed"], true);
    EXPECT_EQ(j["checks"].size(), 3u);
    EXPECT_EQ(j["card"]["row"], 2);
    // The window's own interrupt test runs again (a new thread) and so does its refresh.
    EXPECT_NE(ThreadIRQKarty(okno->Karta), nullptr);
    EXPECT_TRUE(okno->findChild<QTimer*>("Timer1")->isActive());

    // The same name again: the files are never replaced.
    Protokol(*okno, "protokol");
    EXPECT_TRUE(Panel(*okno).startsWith("Test karty: 3/3 v pořádku – protokol neuložen: ")) << Panel(*okno).toStdString();
    okno->close();
}

TEST_F(OknoProtokol, AFailedCheckIsNamedInPanel0AndCancellingSavesNothing) {
    std::string z;
    ASSERT_TRUE(NactiUdajeKarty(1, karta.Knihovna, karta, z)) << z;
    auto okno = Otevri<TFormGDV5830S>();
    Protokol(*okno, "");
    EXPECT_EQ(Panel(*okno),
              "Test karty: 1/3 v pořádku, selhalo: Přerušení, Časová značka (každé čtení) – protokol neuložen");
    EXPECT_TRUE(fs::is_empty(slozka.Cesta()));
    okno->close();
}

// Closing the window while the test waits on the card is refused once, beside panel 0,
// which keeps showing the test's step.
TEST_F(OknoProtokol, AClosingRefusedDuringTheTestShowsOnlyBesidePanel0) {
    auto okno = Otevri<TFormGDV5830S>();
    auto* upozorneni = Najdi<QLabel>(*okno, "PanelUpozorneni");
    bool zavreno = false;
    QString pred, po, vedle;
    platform::NastavPumpu([&] {
        if (!zavreno) {
            zavreno = true;
            pred = Panel(*okno);
            okno->close();
            po = Panel(*okno);
            vedle = upozorneni->isHidden() ? QString() : upozorneni->text();
        }
        QCoreApplication::processEvents();
    });
    Protokol(*okno, "");
    platform::NastavPumpu([] { QCoreApplication::processEvents(); });
    ASSERT_TRUE(zavreno);
    EXPECT_FALSE(pred.isEmpty());
    EXPECT_EQ(po, pred);
    EXPECT_EQ(vedle, kNelzeZavrit);
    EXPECT_TRUE(okno->isVisible());
    EXPECT_EQ(Panel(*okno), "Test karty: 3/3 v pořádku – protokol neuložen");
    okno->close();
}

class OknoProtokolCitace : public OknoProtokol {
protected:
    std::string Konfigurace() const override { return R"({"cards": [{"model": 528}]})"; }
};

// Counters the user had running count again after the test, as they were; stopped ones
// stay stopped.
TEST_F(OknoProtokolCitace, RunningCountersRunAgainAfterTheTest) {
    auto okno = Otevri<TFormLXR5120ST>();
    ASSERT_NE(okno->Karta.Otevrena, 0);
    Protokol(*okno, "");
    EXPECT_FALSE(okno->Stav.CitaceBezi);
    // What the start writes to the card, register by register.
    const size_t pocetPred = Zaznam().size();
    okno->Button10Click();
    ASSERT_TRUE(okno->Stav.CitaceBezi);
    std::map<uint32_t, int> start;
    const auto zaznam = Zaznam();
    for (size_t i = pocetPred; i < zaznam.size(); ++i) {
        if (zaznam[i].zapis) start[zaznam[i].offset] = zaznam[i].hodnota;
    }
    ASSERT_FALSE(start.empty());
    Protokol(*okno, "");
    EXPECT_TRUE(okno->Stav.CitaceBezi);
    // The card holds the start's settings again, not what the test left there.
    for (const auto& [offset, hodnota] : start) EXPECT_EQ(PosledniZapis(offset), hodnota) << offset;
    okno->close();
}

}  // namespace
