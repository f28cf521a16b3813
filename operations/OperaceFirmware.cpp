/*
 * Runs the backup, update, write-back and restart of the card's FPGA image and records them in the
 * history. Each recorded operation opens its history entry before its first step on the card and
 * closes it with the outcome, while the step sequences of the update and the restart sit in
 * helpers in the unnamed namespace. The update carries one result record through backup, write,
 * reboot, wait, way back and verdict, and returns early when a step leaves nothing further to
 * judge. Caller hooks run between the steps. The order matters: the verdict is drawn from the card
 * after it has been identified again.
 */
#include "operations/OperaceFirmware.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "operations/OperaceIdentifikace.h"
#include "drivers/IdentitaKarty.h"
#include "history/Historie.h"
#include "memory/FirmwareFPGA.h"
#include "memory/Texty.h"
#include "platform/Cas.h"
#include "platform/Soubory.h"

namespace {

// Hooks are optional, and calling an empty std::function throws std::bad_function_call, so it is
// tested first.
void Ohlas(const std::function<void(FazeFirmware)>& f, FazeFirmware faze) {
    if (f) f(faze);
}

// The end of a phase also hands over the record as filled so far; after the backup phase it
// already holds the path in Zaloha.
void Ohlas(const std::function<void(FazeFirmware, const AktualizaceFirmware&)>& f, FazeFirmware faze,
           const AktualizaceFirmware& v) {
    if (f) f(faze, v);
}

// Takes the caller's way back if there is one, otherwise the headless one, which sets `zprava`
// just when it fails.
NavratKarty Navrat(const ZpetDoProvozu& navrat, TKarta& karta, std::string& zprava) {
    return navrat ? navrat(karta, zprava) : ZnovuIdentifikuj(karta, zprava);
}

// The text of an identity field without its padding, as the history keeps it.
std::string Text(const std::string& pole) {
    std::string t = pole;
    t.erase(std::remove(t.begin(), t.end(), '\0'), t.end());
    // With the NULs gone, " 1.2 " has its first non-space at 1 and its last at 3, so 3 - 1 + 1 = 3
    // characters are kept: "1.2". A field of spaces alone has no such position and gives an empty
    // string.
    const auto z = t.find_first_not_of(' ');
    if (z == std::string::npos) return {};
    return t.substr(z, t.find_last_not_of(' ') - z + 1);
}

// A file as the history names it: its path, size and SHA-256 (null when unreadable).
historie::Json Soubor(const std::string& cesta) {
    uint64_t velikost = 0;
    // An empty hash is the sign of an unreadable file; the size then goes out as null too, so that
    // a 0 is not mistaken for an empty file.
    const std::string sha = historie::Sha256Souboru(cesta, &velikost);
    historie::Json j;
    std::error_code ec;
    const std::filesystem::path plna = std::filesystem::absolute(std::filesystem::path(cesta), ec);
    // A failure to form the absolute path arrives in `ec`, and the path is then recorded as the
    // caller gave it.
    j["path"] = ec ? cesta : plna.lexically_normal().string();
    j["size"] = sha.empty() ? historie::Json() : historie::Json(velikost);
    j["sha256"] = sha.empty() ? historie::Json() : historie::Json(sha);
    return j;
}

// These words are stored in history entries, so changing one makes new entries differ from those
// already kept. There is no default case: "?" is reached just by a value outside the enumerators.
const char* TextVysledku(VysledekAktualizace v) {
    switch (v) {
        case VysledekAktualizace::Naprogramovana: return "programmed";
        case VysledekAktualizace::ZalohaSelhala: return "backup-failed";
        case VysledekAktualizace::ZapisNezacal: return "write-not-started";
        case VysledekAktualizace::ZapisPrerusen: return "write-interrupted";
        case VysledekAktualizace::RebootNeodpovedel: return "reboot-unanswered";
        case VysledekAktualizace::FpgaNenabehlo: return "fpga-not-up";
        case VysledekAktualizace::NavratSelhal: return "not-identified";
    }
    return "?";
}

// Outcomes that the update knows as well, fpga-not-up and not-identified, use the same words as
// there.
const char* TextVysledku(VysledekRestartu v) {
    switch (v) {
        case VysledekRestartu::Restartovana: return "restarted";
        case VysledekRestartu::FpgaNenabehlo: return "fpga-not-up";
        case VysledekRestartu::RebootSelhal: return "reboot-failed";
        case VysledekRestartu::NavratSelhal: return "not-identified";
    }
    return "?";
}

// Declared ahead because the recording functions call them before their definitions, which follow
// in the same unnamed namespace.
AktualizaceFirmware Aktualizuj(TKarta& karta, const ZadaniAktualizace& zadani, const platform::Hlaseni& hlaseni);
RestartKarty Restartuj(TKarta& karta, const ZadaniRestartu& zadani, const platform::Hlaseni& hlaseni);

}  // namespace

NavratKarty ZnovuIdentifikuj(TKarta& karta, std::string& zprava) {
    ZadaniZjisteni zadani;
    // With KazdyKrok off, a failed identification ends the attempt. A failed Info read also leaves
    // a Stav other than Zjistena, so both come back as Nezjisten with the first failure's text.
    zadani.KazdyKrok = false;
    const ZjisteniKarty z = ZjistiKartu(karta, zadani);
    if (z.Stav == VysledekZjisteni::Zjistena) return NavratKarty::Hotovo;
    zprava = z.Zprava;
    return NavratKarty::Nezjisten;
}

ZalohaFirmware ZalohujFirmwareKarty(TKarta& karta, const std::string& cesta, const platform::Hlaseni& hlaseni) {
    // The entry is opened with the target path and the FPGA version before the first block is
    // read. Size and hash have to wait until the backup has written the file.
    historie::Probiha zaznam = historie::Zacni(karta, historie::kZalohaFirmware,
                                               {{"file", Soubor(cesta)["path"]}, {"fpga", Text(karta.FirmwareFPGA)}});
    platform::Ukaz(hlaseni, kProbihaUkladaniZalohy);
    ZalohaFirmware v;
    if (ZalohujFirmware(karta, hlaseni, cesta, v.Zprava)) {
        v.Stav = VysledekZalohy::Ulozena;
        v.Zprava.clear();
    }
    const bool ulozena = v.Stav == VysledekZalohy::Ulozena;
    // The file is read again after the backup so that size and hash describe what was really
    // stored. The path is dropped because the opening of the entry already holds it.
    historie::Json data = Soubor(cesta);
    data.erase("path");
    data["message"] = v.Zprava;
    // After a failure a partly written file may remain; null size and hash keep the history from
    // presenting it as a backup.
    if (!ulozena) data["size"] = data["sha256"] = historie::Json();
    zaznam.Dokonci(ulozena ? historie::kUspech : historie::kSelhani, data);
    return v;
}

AktualizaceFirmware AktualizujFirmware(TKarta& karta, const ZadaniAktualizace& zadani,
                                       const platform::Hlaseni& hlaseni) {
    // Recorded before the first step, so that an update that never ends (the program
    // killed, the power gone) leaves its event, read as interrupted.
    const historie::Json obraz = Soubor(zadani.Soubor);
    historie::Probiha zaznam = historie::Zacni(karta, historie::kAktualizaceFirmware,
                                               {{"file", obraz["path"]},
                                                {"imageSize", obraz["size"]},
                                                {"imageSha256", obraz["sha256"]},
                                                {"oldFpga", Text(karta.FirmwareFPGA)},
                                                {"backupFolder", zadani.SlozkaZalohy}});
    // The helper has several early returns; keeping them out of this function means each of them
    // still reaches Dokonci below.
    const AktualizaceFirmware v = Aktualizuj(karta, zadani, hlaseni);
    historie::Json data;
    data["result"] = TextVysledku(v.Stav);
    data["message"] = v.Zprava;
    // When the card was not identified again, the version text in `karta` proves nothing about
    // what runs on it, so the history gets null.
    data["newFpga"] = v.Stav == VysledekAktualizace::NavratSelhal ? historie::Json() : historie::Json(Text(karta.FirmwareFPGA));
    data["blocksWritten"] = v.Zapsano;
    data["rebooted"] = v.RebootProveden;
    // Zaloha is set after a successful backup, so an update without a backup and one whose backup
    // failed both record null here.
    if (v.Zaloha.empty()) {
        data["backup"] = historie::Json();
        data["backupSha256"] = historie::Json();
    } else {
        const historie::Json zaloha = Soubor(v.Zaloha);
        data["backup"] = zaloha["path"];
        data["backupSha256"] = zaloha["sha256"];
    }
    // Naprogramovana is the one success. It also covers a way back that ended as Neuplny, because
    // the new image runs all the same.
    zaznam.Dokonci(v.Stav == VysledekAktualizace::Naprogramovana ? historie::kUspech : historie::kSelhani, data);
    return v;
}

namespace {

// Performs the update and leaves the history to its caller. Up to the write a failure returns at
// once; after a completed write an unanswered reboot does not, because the card must still be
// identified before anything is said about it.
AktualizaceFirmware Aktualizuj(TKarta& karta, const ZadaniAktualizace& zadani, const platform::Hlaseni& hlaseni) {
    AktualizaceFirmware v;
    if (!zadani.SlozkaZalohy.empty()) {
        // The backup goes under a name no earlier backup in that folder holds.
        const std::string cesta = CestaZalohy(
            zadani.SlozkaZalohy, JmenoZalohy(karta.TypoveOznaceni, zadani.ZnakuZalohy, platform::MistniCas()));
        platform::Ukaz(hlaseni, kProbihaUkladaniZalohy);
        Ohlas(zadani.ZacatekFaze, FazeFirmware::Zaloha);
        // A failed backup ends the update here, before a block is written, so the image on the
        // card stays as it was.
        if (!ZalohujFirmware(karta, hlaseni, cesta, v.Zprava)) {
            v.Stav = VysledekAktualizace::ZalohaSelhala;
            return v;
        }
        v.Zaloha = cesta;
        Ohlas(zadani.KonecFaze, FazeFirmware::Zaloha, v);
    }

    platform::Ukaz(hlaseni, kProbihaZapisFirmware);
    Ohlas(zadani.ZacatekFaze, FazeFirmware::Zapis);
    if (!ZapisFirmware(karta, hlaseni, zadani.Soubor, v.Zprava, &v.Zapsano)) {
        // The block count tells the two failures apart: with 0 blocks sent the old image is
        // intact, with 1 or more the card holds an incomplete one.
        v.Stav = v.Zapsano == 0 ? VysledekAktualizace::ZapisNezacal : VysledekAktualizace::ZapisPrerusen;
        return v;
    }
    Ohlas(zadani.KonecFaze, FazeFirmware::Zapis, v);

    // Runs after a complete write and right before the reboot, so a front end does not stop its
    // own work for an update that failed earlier.
    if (zadani.PredRebootem) zadani.PredRebootem();
    v.RebootProveden = RebootFPGA(karta, hlaseni, v.ZpravaRebootu);
    // An unanswered reboot may still be running: the FPGA gets the time a reboot takes.
    // The window keeps answering meanwhile (under its operation's guard).
    if (!v.RebootProveden) platform::CekejAZpracujZpravy(2000);
    platform::CekejAZpracujZpravy(1000);
    if (v.RebootProveden) v.ZpravaRebootu.clear();

    // Kept apart from v.Zprava because a Neuplny way back has its own message, which must be
    // combined with the verdict below and not overwritten by it.
    std::string zprava;
    const NavratKarty navrat = Navrat(zadani.Navrat, karta, zprava);
    if (navrat == NavratKarty::Nezjisten) {
        v.Stav = VysledekAktualizace::NavratSelhal;
        v.Zprava = zprava;
        return v;
    }
    // The card is written; what runs on it now decides what may be claimed.
    v.Zprava = VysledekZapisu(karta, v.RebootProveden, platform::NativniCesta(v.Zaloha));
    // An empty verdict means that the new image runs. The text is then the usual success message,
    // or the message of the later step if the way back was Neuplny.
    if (v.Zprava.empty()) {
        v.Stav = VysledekAktualizace::Naprogramovana;
        v.Zprava = navrat == NavratKarty::Hotovo ? kKartaNaprogramovana : zprava;
        return v;
    }
    // The verdict found a problem, and whether the reboot was answered decides its name. A Neuplny
    // way back adds its message after the verdict, which stays first.
    v.Stav = v.RebootProveden ? VysledekAktualizace::FpgaNenabehlo : VysledekAktualizace::RebootNeodpovedel;
    if (navrat != NavratKarty::Hotovo) v.Zprava += "; " + zprava;
    return v;
}

}  // namespace

// Writes a backup back and stops there: no new backup, no reboot and no identification, so a
// restart is a separate call. The number of blocks sent goes to the history but not into the
// result.
ObnovaFirmware ObnovFirmware(TKarta& karta, const std::string& zaloha, const platform::Hlaseni& hlaseni) {
    const historie::Json soubor = Soubor(zaloha);
    historie::Probiha zaznam = historie::Zacni(
        karta, historie::kObnovaFirmware, {{"file", soubor["path"]}, {"imageSize", soubor["size"]}, {"imageSha256", soubor["sha256"]}});
    platform::Ukaz(hlaseni, "Probíhá obnova firmware ze záložní kopie " + zaloha + " ...");
    ObnovaFirmware v;
    uint32_t zapsano = 0;
    v.Obnoveno = ZapisFirmware(karta, hlaseni, zaloha, v.Zprava, &zapsano);
    if (v.Obnoveno) v.Zprava.clear();
    zaznam.Dokonci(v.Obnoveno ? historie::kUspech : historie::kSelhani,
                   {{"message", v.Zprava}, {"blocksWritten", zapsano}});
    return v;
}

RestartKarty RestartujKartu(TKarta& karta, const ZadaniRestartu& zadani, const platform::Hlaseni& hlaseni) {
    historie::Probiha zaznam = historie::Zacni(karta, historie::kRestart, {{"fpgaBefore", Text(karta.FirmwareFPGA)}});
    // The version and state recorded below are read from `karta` after the restart; if the way
    // back failed, they are what the record held at that moment.
    const RestartKarty v = Restartuj(karta, zadani, hlaseni);
    zaznam.Dokonci(v.Stav == VysledekRestartu::Restartovana ? historie::kUspech : historie::kSelhani,
                   {{"result", TextVysledku(v.Stav)}, {"message", v.Zprava}, {"fpga", Text(karta.FirmwareFPGA)},
                    {"fpgaState", Text(karta.StavFPGA)}});
    return v;
}

namespace {

// The hook runs first, ahead of the status text. Failure of the reboot ends the restart without
// the wait, unlike in the update, where the way back is tried regardless.
RestartKarty Restartuj(TKarta& karta, const ZadaniRestartu& zadani, const platform::Hlaseni& hlaseni) {
    if (zadani.PredRebootem) zadani.PredRebootem();
    platform::Ukaz(hlaseni, kProbihaRestartKarty);
    RestartKarty v;
    if (!RebootFPGA(karta, hlaseni, v.Zprava)) {
        v.Stav = VysledekRestartu::RebootSelhal;
        return v;
    }
    platform::CekejAZpracujZpravy(1000);
    // Neuplny counts as a failure here, while the update accepts it: a restart promises a card
    // back in service, not just a known image.
    if (Navrat(zadani.Navrat, karta, v.Zprava) != NavratKarty::Hotovo) {
        v.Stav = VysledekRestartu::NavratSelhal;
        return v;
    }
    // The card is identified by now, so the configuration state tells whether its FPGA came up.
    // The message is the same in both cases; callers have to look at Stav.
    v.Stav = FpgaNabehlo(karta) ? VysledekRestartu::Restartovana : VysledekRestartu::FpgaNenabehlo;
    v.Zprava = kKartaRestartovana;
    return v;
}

}  // namespace
