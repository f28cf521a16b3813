// One simulated card: the bridge (its three register windows, serial EEPROM and
// interrupt line) and the card's own logic behind the BAR11 window. The card owns its
// window models; the driver functions of Ox952Api.cpp reach it through Simulator.
// Every register access and EEPROM access of the card is serialised by the card's own
// lock, so two program threads never meet inside a model.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "sim/Eeprom.h"
#include "sim/Konfigurace.h"
#include "sim/LiniePreruseni.h"
#include "sim/ModelOkna.h"
#include "sim/ZaznamNeznamych.h"

namespace sim {

enum class Okno { BAR05 = 0, BAR11 = 1, BAR13 = 2 };
inline constexpr int POCET_OKEN = 3;

class ModelKarty;
class SouborStavu;

// Window lengths the driver reports.
inline constexpr uint32_t DELKA_BAR05 = 0x20;   // eight UART registers, 4 bytes apart
inline constexpr uint32_t DELKA_BAR11 = 0x400;  // card registers up to the identity bytes at 0x3FC
inline constexpr uint32_t DELKA_BAR13 = 0x100;

class KartaSim {
public:
    // Throws ChybaKonfigurace when the card's EEPROM state file is unusable.
    KartaSim(int32_t index, const KonfiguraceKarty& konfigurace);
    ~KartaSim();
    KartaSim(const KartaSim&) = delete;
    KartaSim& operator=(const KartaSim&) = delete;

    int32_t Index() const { return index_; }
    const KonfiguraceKarty& Konfigurace() const { return konfigurace_; }

    // --- driver functions (codes of sim/KodyChyb.h) ---
    uint32_t Otevri(uint32_t rezim);
    uint32_t Zavri();
    // The base handed out for a window of the open card: a token (never memory) that
    // OX952_BAR_Read8/Write8 resolve back to this card and session.
    uint32_t Baze(Okno okno, void** baze, uint32_t* delka);
    uint32_t NastavCasovyLimit(uint32_t limit);
    uint32_t CekejNaPreruseni(uint32_t* hodnota);
    uint32_t PocetPreruseni();
    uint32_t CtiEeprom(uint32_t adresa, uint16_t* slovo);
    uint32_t ZapisEeprom(uint32_t adresa, uint16_t slovo);

    // One byte access through a base of session `relace`. An access of a closed card or
    // of an earlier session reads 0xFF and is counted as stale; beyond the window's
    // length, 0xFF and counted per window.
    uint8_t Cti(Okno okno, uint64_t relace, uint32_t offset);
    void Zapis(Okno okno, uint64_t relace, uint32_t offset, uint8_t hodnota);

    // --- for the window models (called with the card's lock held, inside Cti/Zapis) ---
    LiniePreruseni& Preruseni() { return preruseni_; }
    // Where a window's model records an access at an offset it does not know.
    ZaznamNeznamych& Nezname(Okno okno) { return nezname_[static_cast<int>(okno)]; }
    // The EEPROM's words as they stand (a card applies its configuration zone at power-up).
    const EepromMostu& Eeprom() const { return eeprom_; }
    // The clock at the card's power-up, its signals' and counters' time 0: when the
    // configuration was loaded, or with a PC that stays on (pcStaysOn) the power-up its
    // state file records.
    uint64_t CasNabehu() const { return nabehNs_; }

    // --- for tests ---
    bool JeOtevrena() const { return otevrena_.load(); }
    std::map<uint32_t, PocetPristupu> NeznamePristupy(Okno okno);
    uint32_t PristupyMimoOkno(Okno okno);
    uint32_t ZastalePristupy();
    // Accesses made after the card was pulled out (removedAfterMs).
    uint32_t PristupyPoVyjmuti();
    // Runs `f` on the model of a window under the card's lock.
    template <class F>
    auto SModelem(Okno okno, F f) {
        std::lock_guard<std::mutex> z(zamek_);
        return f(*modely_[static_cast<int>(okno)]);
    }
    // The time-out that OX952_IRQ_Wait uses, in nanoseconds.
    uint64_t CasovyLimitNs() const { return casovyLimitNs_.load(); }

    // Units of OX952_IRQ_SetTimeout: 100 ms each.
    static constexpr uint64_t JEDNOTKA_LIMITU_NS = 100'000'000;

private:
    bool Vyjmuta();
    // Makes the three window models, powered up at nabehNs_.
    void VytvorModely();
    ModelKarty* Logika() const;
    // --- a PC that stays on (ZapnutyPC.h); called with the card's lock held ---
    // The state file's content for the logic as it stands.
    std::string ObsahStavu() const;
    // Takes a state file's content into the logic and the microcontroller's FPGA; a
    // content of another power-up makes the models anew from that one first. False, with
    // the reason on stderr, for one that cannot be used: the card is then as before
    // (models made anew meanwhile are made again from this moment, a power-up).
    // `priZapnuti`: when the library loads (a state that cannot be used powers the card up).
    bool PrevezmiStav(const std::string& obsah, bool priZapnuti);
    // Saves the logic's state when it differs from the one last saved or read. When
    // another program replaced the file since, its state is taken first and `znovu`
    // (when given) repeats this program's write on top of it.
    void UlozZmenu(const std::function<void()>& znovu);
    void Hlas(const std::string& zprava) const;

    const int32_t index_;
    const KonfiguraceKarty konfigurace_;

    std::mutex zamek_;
    std::atomic<bool> otevrena_{false};
    std::atomic<uint64_t> relace_{0};
    std::unique_ptr<ModelOkna> modely_[POCET_OKEN];
    ZaznamNeznamych nezname_[POCET_OKEN];
    uint32_t mimoOkno_[POCET_OKEN] = {};
    uint32_t zastale_ = 0;
    // Writes per BAR11 offset, for bits that stick after some of them.
    std::map<uint32_t, uint32_t> zapisuNaOffset_;
    uint64_t vyjmutiNs_ = UINT64_MAX;  // clock reading from which the card is out
    uint32_t poVyjmuti_ = 0;
    EepromMostu eeprom_;
    LiniePreruseni preruseni_;
    std::atomic<uint64_t> casovyLimitNs_{JEDNOTKA_LIMITU_NS};
    uint64_t nabehNs_ = 0;
    std::unique_ptr<SouborStavu> zapnuta_;  // pcStaysOn: "<serial>.powered"; else none
    std::string ulozeno_;                   // its content last saved or read here
    bool chybaUlozeni_ = false;             // a failed save was reported (once until one works)
};

// Window models of a card, one factory per window. A richer model of a window (the
// bridge UART, a family's register model from its catalogue record) plugs in here.
std::unique_ptr<ModelOkna> VytvorModelBAR05(KartaSim& karta);
std::unique_ptr<ModelOkna> VytvorModelBAR11(KartaSim& karta);
std::unique_ptr<ModelOkna> VytvorModelBAR13(KartaSim& karta);
// Wires what one window's model tells another once all three exist: the
// microcontroller behind BAR05 tells the card logic of BAR11 when the FPGA has loaded.
void PropojModely(ModelOkna& bar05, ModelOkna& bar11);

// Base token of a window in session `relace` of card `index`, and its decoding.
void* TokenOkna(int32_t index, uint64_t relace, Okno okno);
struct RozlozenyToken {
    int32_t index;
    uint64_t relace;
    Okno okno;
};
bool RozlozToken(const void* token, RozlozenyToken* vysledek);

}  // namespace sim
