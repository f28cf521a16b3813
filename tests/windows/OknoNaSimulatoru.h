// The fixture every card window test stands on: the in-process simulator with a
// configuration of the test's choice, the program's register accesses recorded in
// order, the record of card 0 as the start-up walk fills it, and a window of any family
// opened on that record, its controls reached by their names and its refresh ticked by
// the test.
#pragma once

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QStatusBar>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "access/U_KxType.h"
#include "windows/OknoKarty.h"

struct Pristup {
    bool zapis;
    uint32_t offset;
    uint8_t hodnota;
};

class OknoNaSimulatoru : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The simulator's cards; card 0 is the one the window is opened on.
    virtual std::string Konfigurace() const {
        return R"({"cards": [{"model": 576, "bus": 2, "slot": 4}]})";
    }

    // A shown window of that family on the card record; its connection is open and its
    // refresh started unless the card cannot be opened.
    template <typename Okno>
    std::unique_ptr<Okno> Otevri() {
        auto okno = std::make_unique<Okno>(nullptr);
        okno->Karta = karta;
        okno->show();
        return okno;
    }

    // One refresh of all test tabs, as Timer1 gives it, `kolik` times.
    static void Tikni(OknoKarty& okno, int kolik = 1) {
        for (int i = 0; i < kolik; ++i) okno.Timer1Timer();
    }

    template <typename T>
    static T* Najdi(QWidget& okno, const char* jmeno) {
        T* w = okno.findChild<T*>(jmeno);
        EXPECT_NE(w, nullptr) << jmeno;
        return w;
    }
    static QString Panel(QWidget& okno);

    // Types `cesta` into a shown file dialog's name field and accepts it, as a user does.
    // (QFileDialog::selectFile leaves the field alone while it has the focus, so a test
    // using it would save under the proposed name whenever the dialog got the focus in
    // time.)
    static void ZvolSoubor(QFileDialog* dialog, const QString& cesta);

    // Every register access of the program since SetUp, in order.
    static std::vector<Pristup> Zaznam();
    static size_t PocetZapisu(uint32_t offset);

    // What the program reads, in place of the simulator's byte: given the offset and
    // the simulator's byte, the byte the program gets. Set before a window is opened
    // (the interrupt thread reads through it too); none after SetUp.
    using Cteni = std::function<uint8_t(uint32_t offset, uint8_t hodnota)>;
    static void NastavCteni(Cteni c);
    // The byte last written to an offset, -1 when none was.
    static int PosledniZapis(uint32_t offset);

    // Waits, letting the windows process events, until the condition holds (for what
    // runs on its own: the interrupt thread, the card's acquisition); false after
    // `mezMs` without it.
    static bool CekejNa(const std::function<bool()>& podminka, int mezMs = 5000);

    TKarta karta;
};
