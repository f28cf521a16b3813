// The operations on the FPGA image that the card's microcontroller keeps (multifunction
// and counter cards): the backup, the update (backup, write, FPGA reboot, the waits,
// identification again and the verdict), the write of a backup back after a failed
// update, and the restart. Each is one function that returns a result record: an
// outcome to switch on, the data, and the text for panel 0 (the same text a command
// puts on stderr or stdout). Progress goes to the platform::Hlaseni given: the status
// texts, and the block counts as numbers. What only a window does between the steps
// (stopping its interrupt thread, putting its tabs back) comes in as hooks; a front end
// without a window leaves them empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "access/U_KxType.h"
#include "platform/Pumpa.h"

// The phases of the update that count blocks.
enum class FazeFirmware { Zaloha, Zapis };

// How the card came back after an FPGA reboot.
enum class NavratKarty {
    Hotovo,     // identified, its info read, whatever else the front end restarts is running
    Nezjisten,  // not identified: nothing may be claimed about what runs on it
    Neuplny,    // identified, but a later step failed: the verdict stands, the step's message follows it
};

// The card's way back after an FPGA reboot; the message of the step that failed in
// `zprava`.
using ZpetDoProvozu = std::function<NavratKarty(TKarta& karta, std::string& zprava)>;

// The headless way back: the identification and the card's info again. Nezjisten when
// either fails.
NavratKarty ZnovuIdentifikuj(TKarta& karta, std::string& zprava);

// ---- backup ----

enum class VysledekZalohy { Ulozena, Selhala };

struct ZalohaFirmware {
    VysledekZalohy Stav = VysledekZalohy::Selhala;
    std::string Zprava;  // the failure's message ("Chyba čtení firmware ..."); "" when stored
};

// "Probíhá ukládání záložní kopie firmware  ...", then the 1536 blocks into `cesta`.
ZalohaFirmware ZalohujFirmwareKarty(TKarta& karta, const std::string& cesta, const platform::Hlaseni& hlaseni);

// ---- update ----

struct AktualizaceFirmware;

struct ZadaniAktualizace {
    std::string Soubor;        // the firmware file, checked by the caller (OverSouborFirmware)
    std::string SlozkaZalohy;  // where the backup goes; "" for none
    size_t ZnakuZalohy = 0;    // of the type designation in the backup's name (the family's record)
    // Between the write and the reboot (the window stops its interrupt thread, puts its
    // counter tab back to idle and says that the reboot runs).
    std::function<void()> PredRebootem;
    // Called when a counting phase begins (before its first block) and when it has
    // stored its last block (with the record so far: the backup's file is in it).
    std::function<void(FazeFirmware)> ZacatekFaze;
    std::function<void(FazeFirmware, const AktualizaceFirmware&)> KonecFaze;
    // The card's way back; empty: ZnovuIdentifikuj.
    ZpetDoProvozu Navrat;
};

enum class VysledekAktualizace {
    Naprogramovana,     // the FPGA runs the new image
    ZalohaSelhala,      // the backup failed; the card is unchanged
    ZapisNezacal,       // the write failed before any block went to the card; it is unchanged
    ZapisPrerusen,      // the write failed after `Zapsano` blocks: an incomplete image on the card
    RebootNeodpovedel,  // written, the reboot unanswered: the FPGA runs its previous image
    FpgaNenabehlo,      // written and rebooted, the FPGA did not come up from the new image
    NavratSelhal,       // written and rebooted, the card not identified again
};

struct AktualizaceFirmware {
    VysledekAktualizace Stav = VysledekAktualizace::ZapisNezacal;
    // The outcome's text: the failing step's message, the verdict (with what to do, and
    // the way-back step's message after "; " when that step failed), or "Karta
    // naprogramována".
    std::string Zprava;
    std::string Zaloha;      // the backup made by this update; "" when none was
    uint32_t Zapsano = 0;    // blocks sent to the card
    bool RebootProveden = false;
    std::string ZpravaRebootu;  // the reboot's message when it was not answered
};

AktualizaceFirmware AktualizujFirmware(TKarta& karta, const ZadaniAktualizace& zadani,
                                       const platform::Hlaseni& hlaseni);

// ---- writing a backup back after an interrupted write ----

struct ObnovaFirmware {
    bool Obnoveno = false;
    std::string Zprava;  // the write's message when it failed
};

// "Probíhá obnova firmware ze záložní kopie ZALOHA ...", then the backup's blocks.
ObnovaFirmware ObnovFirmware(TKarta& karta, const std::string& zaloha, const platform::Hlaseni& hlaseni);

// ---- restart ----

struct ZadaniRestartu {
    std::function<void()> PredRebootem;  // before "Probíhá restart karty ..."
    ZpetDoProvozu Navrat;                // empty: ZnovuIdentifikuj
};

enum class VysledekRestartu {
    Restartovana,   // back in service, its FPGA running
    FpgaNenabehlo,  // back and identified, but its FPGA did not come up (Stav konfigurace FPGA)
    RebootSelhal,   // the reboot unanswered
    NavratSelhal,   // not identified again
};

struct RestartKarty {
    VysledekRestartu Stav = VysledekRestartu::RebootSelhal;
    // "Karty restartována" when the card came back; the failing step's message otherwise
    // (a way back that was only partly done gives its step's message too).
    std::string Zprava;
};

// "Probíhá restart karty ...", the FPGA reboot, a second's wait and the way back.
RestartKarty RestartujKartu(TKarta& karta, const ZadaniRestartu& zadani, const platform::Hlaseni& hlaseni);
