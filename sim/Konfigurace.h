// The simulator's configuration: which cards sit in the simulated PC, what they say
// about themselves, where their memories persist and which faults to inject. Read
// from JSON (keys documented in sim/README.md); every problem is an error with a
// message that names the place in the file, never a silent default.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "access/Ox952Api.h"
#include "sim/KonfiguraceLXR.h"
#include "sim/KonfiguraceGDV.h"
#include "sim/KonfiguraceMFX.h"
#include "sim/Mikropocitac.h"

namespace sim {

// The sixteen functions of the driver library, in the order of the ABI
// (Funkce::Open for OX952_Open).
enum class Funkce {
#define SIM_FUNKCE(jmeno, R, P) jmeno,
    OX952_FUNKCE(SIM_FUNKCE)
#undef SIM_FUNKCE
};

// "OX952_Open" etc.
const char* JmenoFunkce(Funkce f);
// False for the three functions without a card argument.
bool MaArgumentKarty(Funkce f);

// One injected fault: calls of `funkce` (on one card or on all) return `kod` or throw
// std::runtime_error(`text`). The first `po` matching calls pass; then the fault fires
// `kolikrat` times (always when unset).
struct Porucha {
    Funkce funkce = Funkce::Open;
    std::optional<int32_t> karta;  // none: every card
    bool vyjimka = false;
    uint32_t kod = 0;
    std::string text;
    uint32_t po = 0;
    std::optional<uint32_t> kolikrat;
};

struct KonfiguraceEeprom {
    std::optional<std::vector<uint16_t>> obraz;  // initial content; missing words read 0xFFFF
    std::set<uint32_t> chybaCteni;               // word addresses whose reads fail
    std::set<uint32_t> chybaZapisu;              // word addresses whose writes fail
    uint32_t kodChyby = 0;                       // 0: KOD_EEPROM
    std::set<uint32_t> vyjimkaCteni;             // word addresses whose reads throw
    std::set<uint32_t> vyjimkaZapisu;            // word addresses whose writes throw
    std::set<uint32_t> ztraceneZapisy;           // writes that report success and store nothing
};

// Bits of a card register that no longer follow the logic (a broken driver stage, a
// shorted line): every read of BAR11 at `offset` has the bits of `maska` at `hodnota`.
// With `poZapisech` above 0 the bits stick only after that many writes to the offset
// (a stage that gives up while it is being driven).
struct ZaseknuteBity {
    uint32_t offset = 0;
    uint8_t maska = 0;
    uint8_t hodnota = 0;
    uint32_t poZapisech = 0;
};

struct KonfiguraceKarty {
    uint32_t model = 0;           // PCI device ID (OX952_Card_DID)
    uint32_t bus = 0;
    uint32_t slot = 0;
    uint8_t cardId = 0;           // Card ID switch, register 0x3F4
    uint8_t logikaTyp = 0;        // logic device identification, register 0x3F8
    uint8_t logikaVerze = 0;      // logic device version, register 0x3FC
    // Identity texts (at most 16 characters each), answered by the microcontroller.
    std::string typoveOznaceni;
    std::string vyrobniCislo;
    std::string firmwareMcu;
    std::string firmwareFpga;
    bool fpgaNabootovana = true;
    uint32_t hodinyUart = 14745600;  // UART input clock, Hz
    std::string adresarStavu;        // empty: memories live only as long as the process
    // "pcStaysOn": the simulated PC stays on between programs; the card keeps what a
    // powered card holds (outputs, port settings, counters) in its state directory and
    // powers up only when that file is gone (ZapnutyPC.h).
    bool pcZapnute = false;
    KonfiguraceEeprom eeprom;
    // Longest delay of a time-mark interrupt on its way to the driver.
    uint32_t latencePreruseniUs = 2500;
    // From this long after the card was made (the library loaded), its register
    // windows answer as a card pulled out of its slot: every read 0xFF, writes lost.
    std::optional<uint32_t> vyjmutaPoMs;
    // Inputs and jumpers of a multifunction card (keys allowed only for that family).
    KonfiguraceMFX mfx = KonfiguraceMFX::Vychozi();
    // Inputs of a counter card (LXR-5120, LXR-5260): the family's defaults unless its
    // "din" and "counters" keys say otherwise; empty for any other family.
    KonfiguraceLXR lxr;
    // Signals at the lines of a digital I/O card's input ports (that family only).
    KonfiguraceGDV gdv;
    // The card's microcontroller (multifunction and counter families): its identity
    // follows the card's keys above unless the "mcu" object sets it.
    MikropocitacKonfigurace mcu;
    // Register bits stuck at a level ("stuckBits").
    std::vector<ZaseknuteBity> zaseknuteBity;
};

struct KonfiguraceSimulatoru {
    uint32_t verzeInterface = 0;  // hundredths
    uint32_t verzeDriver = 0;     // hundredths
    std::vector<KonfiguraceKarty> karty;
    std::vector<Porucha> poruchy;  // all faults, per-card ones with `karta` set
};

// A configuration that cannot be used; what() says where and why.
class ChybaKonfigurace : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A card's state file that cannot be used; what() begins with the file's path.
class ChybaSouboruStavu : public ChybaKonfigurace {
public:
    using ChybaKonfigurace::ChybaKonfigurace;
};

// Parses and checks a configuration. Throws ChybaKonfigurace with a message of the form
// "line 3, column 5: ..." (syntax) or "/cards/2/model: ..." (content).
// `adresarSouboru`: the directory of the configuration file, against which relative
// state directories are resolved (empty: the current directory).
KonfiguraceSimulatoru CtiKonfiguraci(const std::string& json, const std::string& adresarSouboru = "");

// The built-in configuration used when ZORVA_SIM_CONFIG is not set: one card of each
// configurable family model and one card the program cannot configure.
const std::string& VychoziKonfiguraceJson();

// File names of a card's EEPROM and microcontroller memory in its state directory:
// "<serial number>.eeprom" and "<serial number>.mcu", the serial number cleaned by
// JmenoSouboruStavu (sim/SouborStavu.h). Two cards of one state directory whose names
// would meet are a configuration error.
std::string SouborEeprom(const KonfiguraceKarty& karta);
std::string SouborMikropocitace(const KonfiguraceKarty& karta);
// "<serial number>.powered": what the card holds while the simulated PC stays on.
std::string SouborZapnuteKarty(const KonfiguraceKarty& karta);

// The state directory of a configuration with "pcStaysOn" and no "stateDir":
// $XDG_RUNTIME_DIR/zorva_ox952-sim, or without that variable the system's temporary
// folder's zorva_ox952-sim-<user id> (zorva_ox952-sim on Windows, whose temporary folder
// is the user's own).
std::string VychoziAdresarZapnutehoPC();

}  // namespace sim
