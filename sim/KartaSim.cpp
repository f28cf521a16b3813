// One simulated card: open/close sessions, window dispatch, EEPROM and interrupt
// calls of the driver library.
#include "sim/KartaSim.h"

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "sim/Hodiny.h"
#include "sim/KodyChyb.h"
#include "sim/Mikropocitac.h"
#include "sim/ModelKarty.h"
#include "sim/ModelyMostu.h"
#include "sim/SouborStavu.h"
#include "sim/ZapnutyPC.h"
#include "platform/Soubory.h"

namespace sim {
namespace {


// Sessions are numbered across the whole process, so a base from an earlier session
// (of this or of a card of an earlier configuration) never resolves again.
std::atomic<uint64_t> posledniRelace{0};

constexpr uint32_t DELKY[POCET_OKEN] = {DELKA_BAR05, DELKA_BAR11, DELKA_BAR13};

// Token layout: bits 0-3 zero, bits 4-5 window, bits 8-23 card index, bits 24-63 session.
// A 32-bit process has fewer bits: card index 8-15, session 16-31, so a base handed out
// 65,536 sessions earlier would resolve again there.
constexpr bool BITU64 = sizeof(void*) == 8;
constexpr int POSUN_OKNA = 4;
constexpr int POSUN_KARTY = 8;
constexpr uint64_t MASKA_KARTY = BITU64 ? 0xFFFF : 0xFF;
constexpr int POSUN_RELACE = BITU64 ? 24 : 16;
constexpr uint64_t MASKA_RELACE = (uint64_t{1} << (8 * sizeof(void*) - POSUN_RELACE)) - 1;

EepromMostu::Obraz PocatecniObraz(const KonfiguraceEeprom& k) {
    if (!k.obraz) return EepromMostu::VychoziObraz();
    EepromMostu::Obraz o;
    o.fill(0xFFFF);
    for (size_t i = 0; i < k.obraz->size(); ++i) o[i] = (*k.obraz)[i];
    return o;
}

std::string SouborEepromKarty(const KonfiguraceKarty& k) {
    if (k.adresarStavu.empty()) return "";
    return platform::ObecnaCesta(platform::CestaZUtf8(k.adresarStavu) / SouborEeprom(k));
}

}  // namespace

void* TokenOkna(int32_t index, uint64_t relace, Okno okno) {
    const uint64_t t = ((relace & MASKA_RELACE) << POSUN_RELACE) | ((uint64_t(uint16_t(index)) & MASKA_KARTY) << POSUN_KARTY) |
                       (uint64_t(okno) << POSUN_OKNA);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(t));
}

bool RozlozToken(const void* token, RozlozenyToken* v) {
    const uint64_t t = reinterpret_cast<uintptr_t>(token);
    const uint64_t okno = (t >> POSUN_OKNA) & 0xF;
    if ((t & 0xCF) != 0 || okno >= POCET_OKEN) return false;
    v->relace = t >> POSUN_RELACE;
    v->index = static_cast<int32_t>((t >> POSUN_KARTY) & MASKA_KARTY);
    v->okno = static_cast<Okno>(okno);
    return v->relace != 0;
}

KartaSim::KartaSim(int32_t index, const KonfiguraceKarty& konfigurace)
    : index_(index), konfigurace_(konfigurace), eeprom_(PocatecniObraz(konfigurace.eeprom), SouborEepromKarty(konfigurace)) {
    eeprom_.NastavPoruchy(konfigurace_.eeprom.chybaCteni, konfigurace_.eeprom.chybaZapisu,
                          konfigurace_.eeprom.kodChyby);
    eeprom_.NastavVyjimky(konfigurace_.eeprom.vyjimkaCteni, konfigurace_.eeprom.vyjimkaZapisu,
                          konfigurace_.eeprom.ztraceneZapisy);
    nabehNs_ = AktualniHodiny().Ns();
    std::optional<std::string> ulozeny;
    if (konfigurace_.pcZapnute && !konfigurace_.adresarStavu.empty()) {
        zapnuta_ = std::make_unique<SouborStavu>(
            platform::CestaZUtf8(konfigurace_.adresarStavu) / SouborZapnuteKarty(konfigurace_),
            "a powered card's state file", 1, NEJVETSI_STAV_ZAPNUTE_KARTY, SouborStavu::Kontrola{}, false);
        try {
            ulozeny = zapnuta_->Nacti();
        } catch (const std::exception& e) {
            // Not a file to read at all (a FIFO, a directory, too large): the card powers up.
            std::cerr << "zorva_ox952 (simulator): " << e.what() << "; the card powers up" << std::endl;
        }
    }
    VytvorModely();
    if (ulozeny && PrevezmiStav(*ulozeny, true)) ulozeno_ = *ulozeny;
    if (zapnuta_) UlozZmenu(nullptr);  // a card that has just powered up says so at once
    if (konfigurace_.vyjmutaPoMs) vyjmutiNs_ = AktualniHodiny().Ns() + uint64_t{*konfigurace_.vyjmutaPoMs} * 1'000'000;
}

void KartaSim::VytvorModely() {
    // The old models go before the new ones are made: the microcontroller they replace
    // calls into the logic it was wired to.
    for (auto& m : modely_) m.reset();
    modely_[static_cast<int>(Okno::BAR05)] = VytvorModelBAR05(*this);
    modely_[static_cast<int>(Okno::BAR11)] = VytvorModelBAR11(*this);
    modely_[static_cast<int>(Okno::BAR13)] = VytvorModelBAR13(*this);
    PropojModely(*modely_[static_cast<int>(Okno::BAR05)], *modely_[static_cast<int>(Okno::BAR11)]);
    if (ModelKarty* l = Logika()) l->VezmiNabeh();
}

ModelKarty* KartaSim::Logika() const { return dynamic_cast<ModelKarty*>(modely_[static_cast<int>(Okno::BAR11)].get()); }

void KartaSim::Hlas(const std::string& zprava) const {
    std::cerr << "zorva_ox952 (simulator): " << platform::Utf8ZCesty(zapnuta_->Cesta()) << ": " << zprava << std::endl;
}

std::string KartaSim::ObsahStavu() const {
    nlohmann::json logika = nlohmann::json::object();
    if (const ModelKarty* l = Logika()) l->UlozStav(logika);
    // The FPGA runs what it loaded until it is rebooted or the PC powers up.
    if (const Mikropocitac* mcu = MikropocitacKarty(*modely_[static_cast<int>(Okno::BAR05)]))
        logika["fpga"] = {{"running", mcu->FpgaBezi()}, {"version", mcu->FirmwareFpga()}};
    return stav::Obsah(konfigurace_.model, nabehNs_, logika);
}

bool KartaSim::PrevezmiStav(const std::string& obsah, bool priZapnuti) {
    const uint64_t ted = AktualniHodiny().Ns();
    const char* nasledek = priZapnuti ? "; the card powers up" : "; the card keeps what it holds";
    uint64_t nabeh = 0;
    nlohmann::json logika;
    try {
        logika = stav::Logika(obsah, konfigurace_.model, ted, nabeh);
    } catch (const std::exception& e) {
        Hlas(std::string("not a state of this card: ") + e.what() + nasledek);
        return false;
    }
    const uint64_t puvodni = nabehNs_;
    // Another power-up than this one: the signals and counters run from that one.
    if (nabeh != nabehNs_) {
        nabehNs_ = nabeh;
        VytvorModely();
    }
    try {
        Mikropocitac* mcu = MikropocitacKarty(*modely_[static_cast<int>(Okno::BAR05)]);
        bool fpgaBezi = false;
        std::string verze;
        if (mcu != nullptr) {
            const nlohmann::json& f = logika.at("fpga");
            fpgaBezi = stav::Logicka(f, "running");
            const nlohmann::json& v = f.at("version");
            if (!v.is_string() || v.get<std::string>().size() != 16)
                throw ChybaStavuKarty("\"version\": expected a text of 16 characters");
            verze = v.get<std::string>();
        }
        if (ModelKarty* l = Logika()) l->ObnovStav(logika, ted);
        if (mcu != nullptr) mcu->PokracujFpga(fpgaBezi, verze);
        return true;
    } catch (const std::exception& e) {
        Hlas(std::string("not a state of this card: ") + e.what() +
             (priZapnuti || nabehNs_ != puvodni ? "; the card powers up" : nasledek));
    }
    if (nabehNs_ != puvodni) {
        nabehNs_ = ted;
        VytvorModely();
    }
    return false;
}

void KartaSim::UlozZmenu(const std::function<void()>& znovu) {
    std::string obsah = ObsahStavu();
    if (obsah == ulozeno_) return;
    const std::string chyba = zapnuta_->Aktualizuj([&](const std::optional<std::string>& novejsi) {
        // Another program has saved the card since: its state first, then this write on top.
        if (novejsi && znovu && PrevezmiStav(*novejsi, false)) {
            znovu();
            obsah = ObsahStavu();
        }
        return obsah;
    });
    if (chyba.empty()) {
        ulozeno_ = obsah;
        chybaUlozeni_ = false;
    } else if (!chybaUlozeni_) {
        // Once until a save succeeds again: the card goes on, its state lives in this process only.
        Hlas("the card's state cannot be saved: " + chyba);
        chybaUlozeni_ = true;
    }
}

// A card pulled out: nothing answers on the bus, a read gets all ones.
bool KartaSim::Vyjmuta() {
    if (vyjmutiNs_ == UINT64_MAX || AktualniHodiny().Ns() < vyjmutiNs_) return false;
    ++poVyjmuti_;
    return true;
}

KartaSim::~KartaSim() = default;

uint32_t KartaSim::Otevri(uint32_t rezim) {
    if (rezim != 1) return KOD_NEPLATNY_PARAMETR;
    std::lock_guard<std::mutex> z(zamek_);
    // Opening an open card again keeps its session: the bases handed out stay valid.
    if (otevrena_) return KOD_OK;
    relace_ = ++posledniRelace;
    preruseni_.ZahodCekajici();
    // A PC that stays on: the card as the program that used it last left it.
    if (zapnuta_ && zapnuta_->Zmenen()) {
        try {
            if (const std::optional<std::string> obsah = zapnuta_->Nacti(); obsah && PrevezmiStav(*obsah, false))
                ulozeno_ = *obsah;
        } catch (const std::exception& e) {
            std::cerr << "zorva_ox952 (simulator): " << e.what() << std::endl;
        }
    }
    otevrena_ = true;
    return KOD_OK;
}

uint32_t KartaSim::Zavri() {
    std::lock_guard<std::mutex> z(zamek_);
    if (!otevrena_) return KOD_KARTA_NEOTEVRENA;
    // From here on the session's bases are stale and a wait in progress ends.
    otevrena_ = false;
    return KOD_OK;
}

uint32_t KartaSim::Baze(Okno okno, void** baze, uint32_t* delka) {
    std::lock_guard<std::mutex> z(zamek_);
    if (!otevrena_) return KOD_KARTA_NEOTEVRENA;
    if (baze == nullptr || delka == nullptr) return KOD_NEPLATNY_PARAMETR;
    *baze = TokenOkna(index_, relace_, okno);
    *delka = DELKY[static_cast<int>(okno)];
    return KOD_OK;
}

uint32_t KartaSim::NastavCasovyLimit(uint32_t limit) {
    if (!otevrena_) return KOD_KARTA_NEOTEVRENA;
    casovyLimitNs_ = uint64_t{limit} * JEDNOTKA_LIMITU_NS;
    return KOD_OK;
}

uint32_t KartaSim::CekejNaPreruseni(uint32_t* hodnota) {
    const uint64_t relace = relace_;
    if (!otevrena_) return KOD_KARTA_NEOTEVRENA;
    const auto v =
        preruseni_.Cekej(casovyLimitNs_, [this, relace] { return !otevrena_ || relace_ != relace; });
    if (hodnota != nullptr) *hodnota = preruseni_.Pocet();
    switch (v) {
    case LiniePreruseni::Vysledek::Preruseni: return KOD_OK;
    case LiniePreruseni::Vysledek::CasovyLimit: return KOD_CASOVY_LIMIT;
    case LiniePreruseni::Vysledek::Zruseno: return KOD_KARTA_NEOTEVRENA;
    }
    return KOD_CASOVY_LIMIT;
}

uint32_t KartaSim::PocetPreruseni() {
    if (!otevrena_) return 0;
    return preruseni_.Pocet();
}

uint32_t KartaSim::CtiEeprom(uint32_t adresa, uint16_t* slovo) {
    std::lock_guard<std::mutex> z(zamek_);
    if (!otevrena_) return KOD_KARTA_NEOTEVRENA;
    return eeprom_.Cti(adresa, slovo);
}

uint32_t KartaSim::ZapisEeprom(uint32_t adresa, uint16_t slovo) {
    std::lock_guard<std::mutex> z(zamek_);
    if (!otevrena_) return KOD_KARTA_NEOTEVRENA;
    return eeprom_.Zapis(adresa, slovo);
}

uint8_t KartaSim::Cti(Okno okno, uint64_t relace, uint32_t offset) {
    std::lock_guard<std::mutex> z(zamek_);
    const int w = static_cast<int>(okno);
    if (!otevrena_ || relace != relace_) {
        ++zastale_;
        return 0xFF;
    }
    if (Vyjmuta()) return 0xFF;
    if (offset >= DELKY[w]) {
        ++mimoOkno_[w];
        return 0xFF;
    }
    uint8_t hodnota = modely_[w]->Cti(offset);
    if (okno == Okno::BAR11) {
        // Stuck bits read at their level whatever the logic holds.
        for (const ZaseknuteBity& z : konfigurace_.zaseknuteBity) {
            if (z.offset == offset && zapisuNaOffset_[offset] >= z.poZapisech) hodnota = static_cast<uint8_t>((hodnota & ~z.maska) | (z.hodnota & z.maska));
        }
    }
    return hodnota;
}

void KartaSim::Zapis(Okno okno, uint64_t relace, uint32_t offset, uint8_t hodnota) {
    std::lock_guard<std::mutex> z(zamek_);
    const int w = static_cast<int>(okno);
    if (!otevrena_ || relace != relace_) {
        ++zastale_;
        return;
    }
    if (Vyjmuta()) return;
    if (offset >= DELKY[w]) {
        ++mimoOkno_[w];
        return;
    }
    if (okno == Okno::BAR11) ++zapisuNaOffset_[offset];
    modely_[w]->Zapis(offset, hodnota);
    if (!zapnuta_) return;
    // A write of the logic's registers, or a microcontroller command that loaded the FPGA
    // (its outputs come up anew), may have changed what the powered card keeps.
    const bool nabeh = Logika() != nullptr && Logika()->VezmiNabeh();
    if (okno == Okno::BAR11) {
        UlozZmenu([&] { modely_[w]->Zapis(offset, hodnota); });
    } else if (nabeh) {
        UlozZmenu(nullptr);
    }
}

std::map<uint32_t, PocetPristupu> KartaSim::NeznamePristupy(Okno okno) {
    std::lock_guard<std::mutex> z(zamek_);
    return nezname_[static_cast<int>(okno)].PoOffsetech();
}

uint32_t KartaSim::PristupyMimoOkno(Okno okno) {
    std::lock_guard<std::mutex> z(zamek_);
    return mimoOkno_[static_cast<int>(okno)];
}

uint32_t KartaSim::ZastalePristupy() {
    std::lock_guard<std::mutex> z(zamek_);
    return zastale_;
}

uint32_t KartaSim::PristupyPoVyjmuti() {
    std::lock_guard<std::mutex> z(zamek_);
    return poVyjmuti_;
}

}  // namespace sim
