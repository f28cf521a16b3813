// "Záznam" in the multifunction and counter windows: every refresh's row into the file,
// the values those the tabs show, the counters only while they run; panel 0 says where
// it writes and how many rows without covering another message at once; the second
// click or the window's close ends it with whole rows; the file dialog's filter picks
// the CSV form.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/common/Prostredi.h"
#include "tests/windows/OknoNaSimulatoru.h"
#include "windows/LXR5260ST_Okno.h"
#include "windows/MFX5380KNR_Okno.h"
#include "windows/Mrizka.h"
#include "windows/OknoKarty.h"

namespace {

namespace fs = std::filesystem;

std::string Precti(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The recording as rows of fields; every line ends in CRLF and has the header's fields.
std::vector<std::vector<std::string>> Radky(const std::string& csv, char oddelovac = ',') {
    std::vector<std::vector<std::string>> r;
    EXPECT_TRUE(csv.size() >= 2 && csv.compare(csv.size() - 2, 2, "\r\n") == 0);
    size_t z = 0;
    for (size_t k = csv.find("\r\n"); k != std::string::npos; k = csv.find("\r\n", z)) {
        std::vector<std::string> pole;
        std::string radek = csv.substr(z, k - z);
        size_t a = 0;
        for (size_t b = radek.find(oddelovac); b != std::string::npos; b = radek.find(oddelovac, a)) {
            pole.push_back(radek.substr(a, b - a));
            a = b + 1;
        }
        pole.push_back(radek.substr(a));
        if (!r.empty()) {
            EXPECT_EQ(pole.size(), r.front().size()) << radek;
        }
        r.push_back(pole);
        z = k + 2;
    }
    return r;
}

size_t Sloupec(const std::vector<std::vector<std::string>>& r, const std::string& jmeno) {
    const auto& h = r.front();
    const auto i = std::find(h.begin(), h.end(), jmeno);
    EXPECT_NE(i, h.end()) << jmeno;
    return static_cast<size_t>(i - h.begin());
}

class ZaznamMFX : public OknoNaSimulatoru {
protected:
    testy::DocasnaSlozka slozka{"trivalo-zaznam-okna"};
};

TEST_F(ZaznamMFX, EveryRefreshGivesARowOfWhatTheTabsShow) {
    auto okno = Otevri<TFormMFX5380KNR>();
    auto* tlacitko = Najdi<QPushButton>(*okno, "ButtonZaznam");
    const fs::path soubor = slozka.Cesta() / "mfx.csv";
    ASSERT_TRUE(okno->ZacniZaznam(QString::fromStdString(soubor.string()), FormatZaznamu::Csv));
    EXPECT_TRUE(tlacitko->isChecked());
    EXPECT_EQ(Panel(*okno), QString("Záznam do souboru %1 (0)").arg(QString::fromStdString(soubor.string())));

    Tikni(*okno, 3);
    // The rows so far are in the file already, while it records.
    auto r = Radky(Precti(soubor));
    ASSERT_EQ(r.size(), 4u);
    auto* ain = Najdi<QTableWidget>(*okno, "StringGrid4");
    for (int k = 0; k < 8; ++k) {
        std::string bunka = Bunka(ain, k + 1, 3).toStdString();
        std::replace(bunka.begin(), bunka.end(), ',', '.');
        EXPECT_EQ(r[3][Sloupec(r, "AIN" + std::to_string(k))], bunka) << k;
    }
    EXPECT_EQ(r[3][Sloupec(r, "CNT0")], "");  // the counters do not run
    EXPECT_EQ(r[1][Sloupec(r, "seconds")], "0.000");
    EXPECT_GT(std::stod(r[3][Sloupec(r, "seconds")]), std::stod(r[2][Sloupec(r, "seconds")]));

    Najdi<QPushButton>(*okno, "Button10")->click();  // "Start"
    Tikni(*okno, 2);
    // Another message stays in panel 0 for a while; the rows go on.
    Najdi<QPushButton>(*okno, "Button9")->click();  // "Zapsat"
    Tikni(*okno, 1);
    EXPECT_EQ(Panel(*okno), kDataZapsana);

    tlacitko->click();  // the second click ends it
    EXPECT_FALSE(tlacitko->isChecked());
    EXPECT_EQ(Panel(*okno), QString("Záznam ukončen: %1, zaznamenáno řádků: 6").arg(QString::fromStdString(soubor.string())));
    const std::string cnt0 = Bunka(Najdi<QTableWidget>(*okno, "StringGrid6"), 1, 1).toStdString();
    Tikni(*okno, 2);
    r = Radky(Precti(soubor));
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[6][Sloupec(r, "CNT0")], cnt0);
    EXPECT_NE(r[6][Sloupec(r, "CNT0")], "");
    EXPECT_EQ(r[6][Sloupec(r, "CNT0_status")].size(), 1u);
    okno->close();
}

// Closing the window ends the recording with every row whole; a file that cannot be
// made is said in panel 0 and nothing records.
TEST_F(ZaznamMFX, TheWindowsCloseEndsItAndAFileThatCannotBeMadeIsSaid) {
    auto okno = Otevri<TFormMFX5380KNR>();
    const fs::path slozkaJakoSoubor = slozka.Cesta();
    EXPECT_FALSE(okno->ZacniZaznam(QString::fromStdString(slozkaJakoSoubor.string()), FormatZaznamu::Csv));
    EXPECT_TRUE(Panel(*okno).startsWith("Soubor záznamu " + QString::fromStdString(slozkaJakoSoubor.string()) +
                                        " nelze vytvořit: "))
        << Panel(*okno).toStdString();
    EXPECT_FALSE(Najdi<QPushButton>(*okno, "ButtonZaznam")->isChecked());
    EXPECT_FALSE(okno->Zaznam().Bezi());

    const fs::path soubor = slozka.Cesta() / "zavreni.csv";
    ASSERT_TRUE(okno->ZacniZaznam(QString::fromStdString(soubor.string()), FormatZaznamu::Csv));
    Tikni(*okno, 4);
    okno->close();
    EXPECT_FALSE(okno->Zaznam().Bezi());
    EXPECT_EQ(Radky(Precti(soubor)).size(), 5u);
}

// The click opens the save dialog; its filter for a Czech spreadsheet gives semicolons
// and decimal commas.
TEST_F(ZaznamMFX, TheDialogsFilterPicksTheForm) {
    auto okno = Otevri<TFormMFX5380KNR>();
    const fs::path soubor = slozka.Cesta() / "excel.csv";
    bool videno = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        videno = true;
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        d->selectNameFilter(d->nameFilters().at(1));
        ZvolSoubor(d, QString::fromStdString(soubor.string()));
    });
    Najdi<QPushButton>(*okno, "ButtonZaznam")->click();
    ASSERT_TRUE(videno);
    ASSERT_TRUE(okno->Zaznam().Bezi());
    Tikni(*okno, 2);
    okno->UkonciZaznam();
    const auto r = Radky(Precti(soubor), ';');
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0][0], "time");
    EXPECT_NE(r[2][Sloupec(r, "AIN0")].find(','), std::string::npos) << r[2][Sloupec(r, "AIN0")];
    okno->close();
}

class ZaznamLXR5260 : public OknoNaSimulatoru {
protected:
    std::string Konfigurace() const override { return R"({"cards": [{"model": 534, "bus": 2, "slot": 4}]})"; }
    testy::DocasnaSlozka slozka{"trivalo-zaznam-okna"};
};

TEST_F(ZaznamLXR5260, CountersOnlyWhileTheyRun) {
    auto okno = Otevri<TFormLXR5260ST>();
    const fs::path soubor = slozka.Cesta() / "lxr.csv";
    ASSERT_TRUE(okno->ZacniZaznam(QString::fromStdString(soubor.string()), FormatZaznamu::Csv));
    Tikni(*okno, 1);
    Najdi<QPushButton>(*okno, "Button10")->click();  // "Start"
    Tikni(*okno, 2);
    okno->UkonciZaznam();
    const auto r = Radky(Precti(soubor));
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[1][Sloupec(r, "CNT23")], "");
    EXPECT_EQ(r[1][Sloupec(r, "DIN0")].size(), 1u);
    auto* m = Najdi<QTableWidget>(*okno, "StringGrid3");
    EXPECT_EQ(r[3][Sloupec(r, "CNT23")], Bunka(m, 8, 1).toStdString());
    EXPECT_EQ(r[3][Sloupec(r, "CNT23_input")], Bunka(m, 8, 2).toStdString());
    okno->close();
}

}  // namespace
