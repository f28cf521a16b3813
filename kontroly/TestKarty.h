// The card test: one run over an open card of the checks its family allows without
// wiring (identity, interrupts, counters, the multifunction card's inputs and outputs,
// its configuration memory, the digital I/O card's Zone5) and, with a loop-back plug,
// of each wired output against the input it reaches. Every check has its measured
// value, its limit and its result; a fault of the card is a failed check with its
// reason, never a passed one. Outputs the test drives are put back as they were, and
// the card's memories are only read.
//
// Used by the `selftest` command and by the card windows' "Protokol" button; no Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "access/U_KxType.h"
#include "platform/Cas.h"

// The program's version, as --version and the reports name it.
inline constexpr const char* kVerzeProgramu = "1.00";

struct VysledekKontroly {
    std::string Id;       // a stable key for scripts: "irq.count", "counters.advance", ...
    std::string Nazev;    // what is checked, as the technician reads it
    std::string Hodnota;  // what was measured
    std::string Mez;      // what passes
    bool VPoradku = false;
    std::string Duvod;    // why it failed; empty when it passed
};

// A loop-back plug: which output is wired to which input. Entries whose lines a card
// does not have are not used on it; `Modely`, when not empty, names the models the plug
// fits (others get none of its checks).
struct Propojka {
    struct Par {
        int Vystup;
        int Vstup;
    };
    struct Analog {
        int Vystup;        // AOUT0, AOUT1
        int Vstup;         // AIN0-7
        double Tolerance;  // volts
    };
    std::vector<std::string> Modely;
    std::vector<Par> DIO;   // port p (made an output) -> port q (made an input)
    std::vector<Par> DOUT;  // DOUTn -> DINm
    std::vector<Analog> AOUT;
};

inline constexpr double kVychoziToleranceAOUT = 0.05;  // V

// Reads a plug from its JSON text: {"models": [...], "dio": [{"out": P, "in": Q}, ...],
// "dout": [{"out": N, "in": M}, ...], "aout": [{"out": N, "in": M, "tolerance": V}, ...]}.
// False with the reason (which key, what is wrong).
bool CtiPropojku(const std::string& json, Propojka& propojka, std::string& chyba);
// The same from a file (UTF-8 path); the reason names the file. The file is checked as
// a firmware file is before it is opened: a regular file of 1 to kNejvetsiPropojka bytes.
inline constexpr uint64_t kNejvetsiPropojka = 65536;
bool NactiPropojku(const std::string& cesta, Propojka& propojka, std::string& chyba);

struct ProtokolKarty {
    // Which card: the overview row (-1 when not known), the driver's card index, its
    // PCI data and identity as the test read them.
    int Radek = -1;
    int32_t Index = 0;
    uint32_t KodModelu = 0;
    std::string Model;
    uint32_t Bus = 0;
    uint32_t Slot = 0;
    std::string TypoveOznaceni;  // identity texts without their padding
    std::string VyrobniCislo;
    std::string FirmwareMCU;
    std::string FirmwareFPGA;
    std::string StavFPGA;
    int CardID = 0;
    uint8_t LogikaTyp = 0;
    uint8_t LogikaVerze = 0;
    // The program and the driver library it ran with.
    std::string VerzeProgramu;
    std::string VerzeInterface;
    std::string VerzeDriver;
    platform::DatumCas Zacatek;
    platform::DatumCas Konec;
    bool SPropojkou = false;
    std::vector<VysledekKontroly> Kontroly;

    size_t PocetVPoradku() const;
    // Every check passed (and there was at least one).
    bool VPoradku() const;
};

// "Test karty: 14/14 v pořádku", or with the failed checks named:
// "Test karty: 12/14 v pořádku, selhalo: Čítače běží, Stav FPGA".
std::string SouhrnTestu(const ProtokolKarty& protokol);

// Runs the checks on an open card. The window's own interrupt test thread must be
// stopped before (the test sets the interrupt circuits up itself and leaves them as
// ZastavIRQ does). `prubeh` gets a text as each group of checks starts. The card's
// record gets the identity the test read.
ProtokolKarty TestujKartu(TKarta& karta, const Propojka* propojka, const std::string& verzeProgramu,
                          const std::function<void(const std::string&)>& prubeh);

// The limits of the checks, for the report and the tests.
inline constexpr uint32_t kDobaTestuIRQMs = 2000;
inline constexpr uint32_t kMinPreruseni = 6;   // 250 ms period: 8 in 2 s, less the first's phase
inline constexpr uint32_t kMaxPreruseni = 10;
inline constexpr uint8_t kMinZnacka = 200;     // the interrupt reaches the program within 50 ms of its mark
inline constexpr uint8_t kMaxZnacka = 250;     // the period itself
inline constexpr uint32_t kDobaBehuCitacuMs = 1500;
inline constexpr uint32_t kDobaStaniCitacuMs = 500;
