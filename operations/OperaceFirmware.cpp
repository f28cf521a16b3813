#include "operations/OperaceFirmware.h"

#include "drivers/Identifikace.h"
#include "drivers/IdentitaKarty.h"
#include "memory/FirmwareFPGA.h"
#include "memory/Texty.h"
#include "platform/Cas.h"
#include "platform/Soubory.h"

namespace {

void Ohlas(const std::function<void(FazeFirmware)>& f, FazeFirmware faze) {
    if (f) f(faze);
}

void Ohlas(const std::function<void(FazeFirmware, const AktualizaceFirmware&)>& f, FazeFirmware faze,
           const AktualizaceFirmware& v) {
    if (f) f(faze, v);
}

NavratKarty Navrat(const ZpetDoProvozu& navrat, TKarta& karta, std::string& zprava) {
    return navrat ? navrat(karta, zprava) : ZnovuIdentifikuj(karta, zprava);
}

}  // namespace

NavratKarty ZnovuIdentifikuj(TKarta& karta, std::string& zprava) {
    if (!IdentifikujKartu(karta, zprava) || !NactiInfoKarty(karta, zprava)) return NavratKarty::Nezjisten;
    return NavratKarty::Hotovo;
}

ZalohaFirmware ZalohujFirmwareKarty(TKarta& karta, const std::string& cesta, const platform::Hlaseni& hlaseni) {
    platform::Ukaz(hlaseni, kProbihaUkladaniZalohy);
    ZalohaFirmware v;
    if (ZalohujFirmware(karta, hlaseni, cesta, v.Zprava)) {
        v.Stav = VysledekZalohy::Ulozena;
        v.Zprava.clear();
    }
    return v;
}

AktualizaceFirmware AktualizujFirmware(TKarta& karta, const ZadaniAktualizace& zadani,
                                       const platform::Hlaseni& hlaseni) {
    AktualizaceFirmware v;
    if (!zadani.SlozkaZalohy.empty()) {
        // The backup goes under a name no earlier backup in that folder holds.
        const std::string cesta = CestaZalohy(
            zadani.SlozkaZalohy, JmenoZalohy(karta.TypoveOznaceni, zadani.ZnakuZalohy, platform::MistniCas()));
        platform::Ukaz(hlaseni, kProbihaUkladaniZalohy);
        Ohlas(zadani.ZacatekFaze, FazeFirmware::Zaloha);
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
        v.Stav = v.Zapsano == 0 ? VysledekAktualizace::ZapisNezacal : VysledekAktualizace::ZapisPrerusen;
        return v;
    }
    Ohlas(zadani.KonecFaze, FazeFirmware::Zapis, v);

    if (zadani.PredRebootem) zadani.PredRebootem();
    v.RebootProveden = RebootFPGA(karta, hlaseni, v.ZpravaRebootu);
    // An unanswered reboot may still be running: the FPGA gets the time a reboot takes.
    // The window keeps answering meanwhile (under its operation's guard).
    if (!v.RebootProveden) platform::CekejAZpracujZpravy(2000);
    platform::CekejAZpracujZpravy(1000);
    if (v.RebootProveden) v.ZpravaRebootu.clear();

    std::string zprava;
    const NavratKarty navrat = Navrat(zadani.Navrat, karta, zprava);
    if (navrat == NavratKarty::Nezjisten) {
        v.Stav = VysledekAktualizace::NavratSelhal;
        v.Zprava = zprava;
        return v;
    }
    // The card is written; what runs on it now decides what may be claimed.
    v.Zprava = VysledekZapisu(karta, v.RebootProveden, platform::NativniCesta(v.Zaloha));
    if (v.Zprava.empty()) {
        v.Stav = VysledekAktualizace::Naprogramovana;
        v.Zprava = navrat == NavratKarty::Hotovo ? kKartaNaprogramovana : zprava;
        return v;
    }
    v.Stav = v.RebootProveden ? VysledekAktualizace::FpgaNenabehlo : VysledekAktualizace::RebootNeodpovedel;
    if (navrat != NavratKarty::Hotovo) v.Zprava += "; " + zprava;
    return v;
}

ObnovaFirmware ObnovFirmware(TKarta& karta, const std::string& zaloha, const platform::Hlaseni& hlaseni) {
    platform::Ukaz(hlaseni, "Probíhá obnova firmware ze záložní kopie " + zaloha + " ...");
    ObnovaFirmware v;
    v.Obnoveno = ZapisFirmware(karta, hlaseni, zaloha, v.Zprava);
    if (v.Obnoveno) v.Zprava.clear();
    return v;
}

RestartKarty RestartujKartu(TKarta& karta, const ZadaniRestartu& zadani, const platform::Hlaseni& hlaseni) {
    if (zadani.PredRebootem) zadani.PredRebootem();
    platform::Ukaz(hlaseni, kProbihaRestartKarty);
    RestartKarty v;
    if (!RebootFPGA(karta, hlaseni, v.Zprava)) {
        v.Stav = VysledekRestartu::RebootSelhal;
        return v;
    }
    platform::CekejAZpracujZpravy(1000);
    if (Navrat(zadani.Navrat, karta, v.Zprava) != NavratKarty::Hotovo) {
        v.Stav = VysledekRestartu::NavratSelhal;
        return v;
    }
    v.Stav = FpgaNabehlo(karta) ? VysledekRestartu::Restartovana : VysledekRestartu::FpgaNenabehlo;
    v.Zprava = kKartaRestartovana;
    return v;
}
