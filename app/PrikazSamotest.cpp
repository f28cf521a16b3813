/*
 * Runs the card test on the chosen rows one after another and sums them up in one exit status.
 * Everything that can be refused without a card (options, report folder, plug description) is
 * settled first; then a single walk fills the overview that all the cards are taken from. Each
 * card is opened, tested and closed before the next one, and a failure is remembered without
 * stopping the rest. Text reports are printed card by card, JSON is collected and written once at
 * the end.
 */
#include "app/PrikazSamotest.h"

#include "app/KodyUkonceni.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/KartaPrikazu.h"
#include "app/PrikazovaRadka.h"
#include "app/Pruchod.h"
#include "kontroly/Protokol.h"
#include "kontroly/TestKarty.h"
#include "operations/OperaceTestu.h"
#include "platform/Soubory.h"

namespace {

void VypisProtokol(int radek, const ProtokolKarty& p, std::ostream& out) {
    out << "Karta " << radek << ": " << p.Model << ", výrobní číslo " << (p.VyrobniCislo.empty() ? "?" : p.VyrobniCislo)
        << " (PCI BUS " << p.Bus << ", SLOT " << p.Slot << ")\n";
    for (const auto& k : p.Kontroly) {
        out << "  " << k.Nazev << " | " << k.Hodnota << " | " << k.Mez << " | "
            << (k.VPoradku ? "OK" : "CHYBA: " + k.Duvod) << '\n';
    }
    out << "  " << SouhrnTestu(p) << '\n';
}

}  // namespace

int PrikazSamotest(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err) {
    const bool vse = volby.Ma("all");
    // True when both sides agree, which is the wrong case twice over: --all together with rows, or
    // neither of them.
    if (vse == !volby.argumenty.empty()) {
        err << "trivalo: příkaz 'selftest' potřebuje buď řádky přehledu INDEX..., nebo volbu --all\n";
        return kChybaRadky;
    }
    std::vector<int> radky;
    for (const std::string& a : volby.argumenty) {
        int index = 0;
        if (!CtiIndex(a, index, err)) return kChybaRadky;
        // A row named twice is tested once, in the place of its first mention: "2 0 2" gives 2, 0.
        if (std::find(radky.begin(), radky.end(), index) == radky.end()) radky.push_back(index);
    }
    const bool sProtokolem = volby.Ma("report");
    const std::string slozka = volby.Hodnota("report");
    if (sProtokolem && slozka.empty()) {
        err << "trivalo: volba --report potřebuje složku pro protokoly\n";
        return kChybaRadky;
    }
    if (volby.Ma("plug") && volby.Hodnota("plug").empty()) {
        err << "trivalo: volba --plug potřebuje soubor s popisem propojky\n";
        return kChybaRadky;
    }
    // The folder and the plug before any card is touched.
    // A folder that does not exist yet is made, with the folders above it; an entry of
    // that name that is no folder is refused.
    std::error_code e;
    if (sProtokolem) {
        // A folder that already exists is no error here.
        std::filesystem::create_directories(platform::CestaZUtf8(slozka), e);
        if (e) {
            err << "Složku " << platform::NativniCesta(slozka) << " pro protokoly nelze vytvořit: " << e.message() << '\n';
            return kSelhani;
        }
    }
    // Kept outside the loop, because each card's test gets a pointer to it; without --plug it
    // stays empty and the pointer is null.
    std::optional<Propojka> propojka;
    if (volby.Ma("plug")) {
        Propojka p;
        std::string chyba;
        if (!NactiPropojku(volby.Hodnota("plug"), p, chyba)) {
            err << chyba << '\n';
            return kSelhani;
        }
        propojka = p;
    }

    TPrehled prehled;
    std::string stav;
    if (!ProvedPruchod(prehled, [&](const std::string& t) { stav = t; })) {
        err << stav << '\n';
        return kSelhani;
    }
    // With --all `radky` is still empty here, so the filled rows go in by ascending index. An
    // overview without cards is a failure, not an empty success.
    if (vse) {
        for (int s = 0; s < kPocetSlotu; ++s) {
            if (RadekVyplnen(prehled.KonfigKarty[static_cast<size_t>(s)])) radky.push_back(s);
        }
        if (radky.empty()) {
            err << "V přehledu karet není žádná karta\n";
            return kSelhani;
        }
    }

    int navrat = kUspech;
    nlohmann::ordered_json karty = nlohmann::ordered_json::array();
    for (int radek : radky) {
        TKarta karta = prehled.KonfigKarty[static_cast<size_t>(radek)];
        // Can happen only for a row named on the command line. The remaining rows are still
        // tested, but the status is already a failure.
        if (!RadekVyplnen(karta)) {
            err << "V přehledu karet není karta s indexem " << radek << '\n';
            navrat = kSelhani;
            continue;
        }
        // Progress goes to `err`, so `out` carries nothing but results, also with --json.
        err << "Test karty " << radek << ": " << karta.Model << " ...\n";
        // The result joins the test's own outcome with the connection's: a card that cannot be
        // opened never reaches the lambda, and a failed close turns a passed test into 1.
        const int vysledek = SOtevrenouKartou(karta, err, [&] {
            ZadaniTestu zadani;
            zadani.Zapojeni = propojka ? &*propojka : nullptr;
            zadani.Radek = radek;
            zadani.Prubeh = [&](const std::string& t) { err << t << '\n'; };
            const TestKarty test = OtestujKartu(karta, zadani);
            const ProtokolKarty& p = test.Protokol;
            int r = test.Stav == VysledekTestu::VPoradku ? kUspech : kSelhani;
            // Built before saving, so that the names of the saved files can be added to the card's
            // record.
            nlohmann::ordered_json j = ProtokolJson(p);
            if (sProtokolem) {
                const UlozeniProtokolu u = UlozProtokolDoSlozky(p, slozka);
                if (u.Ulozen) {
                    for (const auto& s : u.Soubory) err << "Protokol: " << platform::NativniCesta(s) << '\n';
                    j["reportFiles"] = u.Soubory;
                } else {
                    err << "Chyba zápisu protokolu: " << u.Chyba << '\n';
                    // A report that was asked for and not saved fails the command even when the
                    // card passed; the result itself is still printed below.
                    r = kSelhani;
                }
            }
            if (volby.json) {
                karty.push_back(std::move(j));
            } else {
                VypisProtokol(radek, p, out);
            }
            return r;
        });
        // Only ever set to failure, so a later card that passes cannot hide an earlier one that
        // did not.
        if (vysledek != kUspech) navrat = kSelhani;
    }
    if (volby.json) {
        nlohmann::ordered_json j;
        // Covers more than the entries in "cards": a row that is empty or whose card would not
        // open makes it false without having an entry there.
        j["passed"] = navrat == kUspech;
        j["cards"] = std::move(karty);
        out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
    return navrat;
}
