/*
 * Identifies an open card, reads its Info and turns the result into the rows of the Info tab.
 * ZjistiKartu fills the card's record through the driver calls and gathers their messages.
 * RadkyInfo then formats that record without access to the card, so it has to come second.
 */
#include "operations/OperaceIdentifikace.h"

#include <cstdio>

#include "access/U_Kx.h"
#include "drivers/Identifikace.h"
#include "drivers/IdentitaKarty.h"
#include "drivers/Rodiny.h"
#include "link/VRP.h"

ZjisteniKarty ZjistiKartu(TKarta& karta, const ZadaniZjisteni& zadani) {
    ZjisteniKarty v;
    v.Stav = VysledekZjisteni::Zjistena;
    std::string zprava;
    // Stav and Zprava keep the first failure, while Zpravy collects each one in order.
    const auto selhal = [&](VysledekZjisteni stav) {
        if (v.Stav == VysledekZjisteni::Zjistena) {
            v.Stav = stav;
            v.Zprava = zprava;
        }
        v.Zpravy.push_back(zprava);
    };
    if (IdentifikujKartu(karta, zprava)) {
        if (zadani.PoIdentifikaci) zadani.PoIdentifikaci();
    } else {
        // The model is tested first: an unsupported card is reported as such even if it is also
        // not open.
        selhal(RodinaKarty(karta.KodModelu) == nullptr ? VysledekZjisteni::Nepodporovana
               : karta.Otevrena == 0                   ? VysledekZjisteni::Neotevrena
                                                       : VysledekZjisteni::IdentifikaceSelhala);
        if (!zadani.KazdyKrok) return v;
    }
    // VRP_VezmiOznameni is not called when KazdyKrok is false, so the notice stays due.
    if (zadani.KazdyKrok && VRP_VezmiOznameni(karta.SouctyMCU)) v.Zpravy.push_back(VRP_OZNAMENI_SOUCTU);
    if (!NactiInfoKarty(karta, zprava)) selhal(VysledekZjisteni::InfoSelhalo);
    if (v.Stav == VysledekZjisteni::Zjistena) v.Zprava = "Ok";
    return v;
}

std::vector<RadekInfo> RadkyInfo(const TKarta& k, const PopisRodiny& rodina) {
    std::vector<RadekInfo> r = {
        {"PCI VID", kPciVidKarty},
        {"PCI DID", TextPciDid(k.KodModelu)},
        {"PCI BUS", std::to_string(k.Bus)},
        {"PCI SLOT", std::to_string(k.Slot)},
    };
    // Four common rows plus six make ten; the other branch adds three for seven.
    if (rodina.Mikropocitac) {
        r.push_back({"Card ID (stav DIP spínače)", k.CardIDText});
        r.push_back({"Typové označení", k.TypoveOznaceni});
        r.push_back({"Výrobní číslo", k.VyrobniCislo});
        r.push_back({"Firmware mikropočítače", k.FirmwareMCU});
        r.push_back({"Firmware FPGA", k.FirmwareFPGA});
        r.push_back({"Stav konfigurace FPGA", FpgaNabehlo(k) ? "FPGA Boot Ok" : "FPGA Boot Error"});
    } else {
        char cpld[32];
        // LogikaTyp 0x12 with LogikaVerze 0x21 gives "CPLD-12-2.1": the high nibble is the major
        // number.
        std::snprintf(cpld, sizeof cpld, "CPLD-%02X-%X.%X", static_cast<unsigned>(k.LogikaTyp),
                      static_cast<unsigned>(k.LogikaVerze >> 4), static_cast<unsigned>(k.LogikaVerze & 0x0F));
        r.push_back({"Card ID (stav DIP spínače)", std::to_string(k.CardID)});
        r.push_back({"Typové označení", k.TypoveOznaceni});
        r.push_back({"Firmware CPLD", cpld});
    }
    return r;
}
