// The digital I/O family (GDV-5830S, GDV-5930S): one implementation for both models.
// The models share every register and every sequence; what differs (the type
// designation, whether ports 0 and 1 have fixed directions, the default direction
// byte) is a ModelDIO record. U_GDV5830S and U_GDV5930S are thin entries over it.
#pragma once

#include <cstdint>
#include <string>

#include "access/U_KxType.h"
#include "drivers/ThreadIRQ.h"
#include "drivers/ZaznamKarty.h"

// ---------------------------------------------------------------------------------
// Registers (byte offsets in the BAR11 window).

constexpr uint32_t GDV_PORT_REG(uint32_t port) { return 0x000 + 4 * port; }  // data of port 0..5
inline constexpr int GDV_POCET_PORTU = 6;
inline constexpr uint32_t GDV_DIR_REG = 0x080;     // bit p set: port p is an output
inline constexpr uint8_t    GDV_DIR_ALL_OUT = 0x3F;
inline constexpr uint32_t GDV_PULLUP_REG = 0x084;  // bit 7: pull-up resistors active
inline constexpr uint8_t    GDV_PULLUP_ON = 0x80;
inline constexpr uint32_t GDV_IRQ_CTRL_REG = 0x200;
inline constexpr uint32_t GDV_IRQ_ACK_REG = 0x204;
inline constexpr uint32_t GDV_TIMEMARK_REG = 0x208;
inline constexpr uint32_t GDV_IRQ_SRC_REG = 0x20C;

namespace U_GDV {

// What distinguishes one digital I/O model from the other.
struct ModelDIO {
    const char* TypoveOznaceni;  // 16 characters, blank-padded
    // Port 0 is always an output and port 1 always an input; every direction byte read
    // or composed is forced to that.
    bool PevneSmery;
    uint8_t VychoziSmer;         // direction byte of the default state
};

inline constexpr ModelDIO kGDV5830S{.TypoveOznaceni = "GDV-5830S       ", .PevneSmery = false, .VychoziSmer = 0x00};
inline constexpr ModelDIO kGDV5930S{.TypoveOznaceni = "GDV-5930S       ", .PevneSmery = true, .VychoziSmer = 0x01};

// A direction byte as the model takes it: unchanged, or with port 0 output and port 1
// input on a model with fixed directions.
constexpr uint8_t UpravSmer(const ModelDIO& model, uint8_t smer) {
    return model.PevneSmery ? static_cast<uint8_t>((smer & 0xFC) | 0x01) : smer;
}

// Fills the card's identity texts. "Ok" and true on success.
bool IdentifikaceKarty(const ModelDIO& model, TKarta& karta, std::string& zprava);
// Reads the Card ID and the logic device's type and version.
bool InfoKarty(TKarta& karta, std::string& zprava);

// ---------------------------------------------------------------------------------
// The state the digital I/O window keeps, and the port sequences it runs on BAR11.

struct TVystupDIO {
    uint8_t TestDOUT = 0;       // what the test tab drives on the port
    uint8_t PocatecniDOUT = 0;  // the port's power-up value as read from Zone5
};

struct TStavDIO {
    uint8_t Bity[GDV_POCET_PORTU][8] = {};  // [port][bit]: 0 or 1 as last sampled
    TVystupDIO Vystupy[GDV_POCET_PORTU] = {};
    uint8_t Smer = 0;                       // coded as the direction register
    uint8_t PullUp = 0;                     // bit 7: pull-up resistors active
    bool ZapsatDOUT = false;                // TestDOUT waits for the next tick
};

// The model's default record: everything 0 except its default direction byte and the
// pull-ups on.
TStavDIO VychoziStav(const ModelDIO& model);

// When the connection has just been opened: directions and pull-ups read, every port
// switched to output so its data register reads back the value it drives (that value
// becomes TestDOUT), then the directions written back (rule-adjusted).
void CteniPriOtevreni(const ModelDIO& model, const TKarta& karta, TStavDIO& stav);
// One refresh tick: for each port, the direction register, then the port's data.
void Vzorkovani(const ModelDIO& model, const TKarta& karta, TStavDIO& stav);
// Clears ZapsatDOUT and writes TestDOUT of all six ports, inputs included.
void ZapisTestovychVystupu(const TKarta& karta, TStavDIO& stav);
// Writes the direction byte and keeps it in Smer.
void NastavSmery(const TKarta& karta, TStavDIO& stav, uint8_t smer);

// Sets the interrupt registers up and starts the thread with the switch off.
bool SpustIRQ(TKarta& karta, std::string& zprava);
// Ends the thread, then quiets the interrupt registers.
bool ZastavIRQ(TKarta& karta, std::string& zprava);
// The interrupt test measured for `ms` ms without its thread (ZmerIRQRodiny).
bool ZmerIRQ(TKarta& karta, uint32_t ms, MereniIRQ& mereni, std::string& zprava);

}  // namespace U_GDV

// ---------------------------------------------------------------------------------
// What the family gives its family record (drivers/Rodiny): the recording's columns and
// row (each model's record is in its entry header).

namespace U_GDV {
const std::vector<SloupecZaznamu>& SloupceZaznamu();
std::vector<double> RadekZaznamu(const TStavDIO& stav);
}  // namespace U_GDV
