// The bridge's serial EEPROM (64 x 16 bits) and its state file.
#include "sim/Eeprom.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "sim/KodyChyb.h"
#include "sim/Konfigurace.h"
#include "sim/SouborStavu.h"
#include "platform/Soubory.h"

namespace sim {
namespace {

// Header word: bits 15-8 0x96 mark a valid image; the low bits say which zones follow.
constexpr uint16_t EEPROM_HLAVICKA = 0x9600;
constexpr uint16_t EEPROM_ZONA1 = 0x0002;  // one chain: PCI identification of the bridge
constexpr uint16_t EEPROM_ZONA2 = 0x0004;  // two chains: local bus and UART settings
constexpr uint16_t EEPROM_ZONA5 = 0x0001;  // Zone5: the configuration program's entries
constexpr uint16_t EEPROM_DALSI = 0x8000;  // bit 15 of a chain word: another word follows

// Zone5 entry: key word 0x89 << 8 | tag, value word (0x80 << 8 when another entry
// follows) | value. The list ends with a 0x0000 key word.
constexpr uint16_t ZONE5_KLIC = 0x8900;
constexpr uint16_t ZONE5_TAG_SMER = 0x20;
constexpr uint16_t ZONE5_TAG_PULLUP = 0x21;
constexpr uint16_t ZONE5_PULLUP_ZAP = 0x80;

constexpr const char* HLAVICKA_SOUBORU = "zorva_ox952 simulator EEPROM, 64 words";

}  // namespace

EepromMostu::Obraz EepromMostu::VychoziObraz() {
    Obraz o;
    o.fill(0xFFFF);  // erased words
    uint32_t a = 0;
    o[a++] = EEPROM_HLAVICKA | EEPROM_ZONA2 | EEPROM_ZONA1 | EEPROM_ZONA5;
    // Zone 2, first chain (three words), then second chain (two words). Contents are
    // the bridge's business; the configuration program only skips them.
    o[a++] = EEPROM_DALSI | 0x0410;
    o[a++] = EEPROM_DALSI | 0x0011;
    o[a++] = 0x0012;
    o[a++] = EEPROM_DALSI | 0x0213;
    o[a++] = 0x0014;
    // Zone 1: one chain of two words.
    o[a++] = EEPROM_DALSI | 0x0100;
    o[a++] = 0x0101;
    // End of the bridge's zones.
    o[a++] = 0x0000;
    // Zone5: power-up outputs of ports 0-5 all 0, every port an input, pull-ups on.
    for (uint16_t port = 0; port < 6; ++port) {
        o[a++] = ZONE5_KLIC | port;
        o[a++] = EEPROM_DALSI | 0x00;
    }
    o[a++] = ZONE5_KLIC | ZONE5_TAG_SMER;
    o[a++] = EEPROM_DALSI | 0x00;
    o[a++] = ZONE5_KLIC | ZONE5_TAG_PULLUP;
    o[a++] = ZONE5_PULLUP_ZAP;  // last entry
    o[a++] = 0x0000;            // end of the list
    return o;
}

EepromMostu::EepromMostu(const Obraz& obraz, const std::string& souborStavu)
    : slova_(obraz),
      soubor_(platform::CestaZUtf8(souborStavu), "an EEPROM state file", 0, NEJVETSI_SOUBOR,
              [souborStavu](const std::string& obsah) { ZTextu(obsah, souborStavu); }) {
    if (soubor_.Zadny()) return;
    if (const auto obsah = soubor_.Nacti()) slova_ = ZTextu(*obsah, souborStavu);
    // else: a card without a saved EEPROM yet
}

void EepromMostu::Obnov() {
    if (!soubor_.Zmenen()) return;
    if (const auto obsah = soubor_.Nacti()) slova_ = ZTextu(*obsah, platform::ObecnaCesta(soubor_.Cesta()));
}

void EepromMostu::NastavPoruchy(std::set<uint32_t> cteni, std::set<uint32_t> zapis, uint32_t kod) {
    chybaCteni_ = std::move(cteni);
    chybaZapisu_ = std::move(zapis);
    kodChyby_ = kod != 0 ? kod : KOD_EEPROM;
}

void EepromMostu::NastavVyjimky(std::set<uint32_t> cteni, std::set<uint32_t> zapis,
                                std::set<uint32_t> ztraceneZapisy) {
    vyjimkaCteni_ = std::move(cteni);
    vyjimkaZapisu_ = std::move(zapis);
    ztraceneZapisy_ = std::move(ztraceneZapisy);
}

uint32_t EepromMostu::Cti(uint32_t adresa, uint16_t* slovo) {
    if (slovo == nullptr) return KOD_NEPLATNY_PARAMETR;
    if (adresa >= POCET_SLOV) return KOD_NEPLATNA_ADRESA;
    if (vyjimkaCteni_.count(adresa) != 0)
        throw std::runtime_error("EEPROM word " + std::to_string(adresa) + ": read failed");
    if (chybaCteni_.count(adresa) != 0) return kodChyby_;
    try {
        Obnov();
    } catch (const ChybaSouboruStavu& e) {
        std::cerr << "zorva_ox952 (simulator): " << e.what() << '\n';
        return KOD_CTENI_STAVU;
    }
    *slovo = slova_[adresa];
    return KOD_OK;
}

uint32_t EepromMostu::Zapis(uint32_t adresa, uint16_t slovo) {
    if (adresa >= POCET_SLOV) return KOD_NEPLATNA_ADRESA;
    if (chybaZapisu_.count(adresa) != 0) return kodChyby_;
    if (vyjimkaZapisu_.count(adresa) != 0)
        throw std::runtime_error("EEPROM word " + std::to_string(adresa) + ": write failed");
    if (ztraceneZapisy_.count(adresa) != 0) return KOD_OK;
    if (soubor_.Zadny()) {
        slova_[adresa] = slovo;
        return KOD_OK;
    }
    // Only this word changes: the rest is the file's latest content, taken over first.
    const std::string chyba = soubor_.Aktualizuj([&](const std::optional<std::string>& novejsi) {
        if (novejsi) slova_ = ZTextu(*novejsi, platform::ObecnaCesta(soubor_.Cesta()));
        Obraz nove = slova_;
        nove[adresa] = slovo;
        return DoTextu(nove);
    });
    if (!chyba.empty()) {
        std::cerr << "zorva_ox952 (simulator): " << platform::ObecnaCesta(soubor_.Cesta()) << ": " << chyba << '\n';
        return KOD_ULOZENI;
    }
    slova_[adresa] = slovo;
    return KOD_OK;
}

std::string EepromMostu::DoTextu(const Obraz& obraz) {
    std::string s = std::string(HLAVICKA_SOUBORU) + "\n";
    char slovo[8];
    for (uint32_t a = 0; a < POCET_SLOV; ++a) {
        std::snprintf(slovo, sizeof slovo, "%04X%c", obraz[a], a % 8 == 7 ? '\n' : ' ');
        s += slovo;
    }
    return s;
}

EepromMostu::Obraz EepromMostu::ZTextu(const std::string& text, const std::string& soubor) {
    std::istringstream in(text);
    std::string radek;
    // A file written or edited on Windows ends its lines with "\r\n"; the words below
    // take '\r' as a blank anyway.
    if (std::getline(in, radek) && !radek.empty() && radek.back() == '\r') radek.pop_back();
    if (!in || radek != HLAVICKA_SOUBORU)
        throw ChybaSouboruStavu(soubor + ": not an EEPROM state file (its first line must be \"" +
                               HLAVICKA_SOUBORU + "\")");
    Obraz o{};
    std::string slovo;
    uint32_t n = 0;
    while (in >> slovo) {
        if (n == POCET_SLOV) throw ChybaSouboruStavu(soubor + ": more than 64 words");
        char* konec = nullptr;
        const unsigned long v = std::strtoul(slovo.c_str(), &konec, 16);
        if (slovo.size() != 4 || *konec != '\0' || v > 0xFFFF)
            throw ChybaSouboruStavu(soubor + ": word " + std::to_string(n) + " is not 4 hexadecimal digits: \"" + slovo +
                                   "\"");
        o[n++] = static_cast<uint16_t>(v);
    }
    if (n != POCET_SLOV) throw ChybaSouboruStavu(soubor + ": " + std::to_string(n) + " words instead of 64");
    return o;
}

}  // namespace sim
