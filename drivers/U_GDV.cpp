/*
 * Moves digital port data between the BAR11 registers and a caller-owned TStavDIO, and adds the
 * interrupt test and the recording on top. The port functions keep no state of their own; where a
 * direction byte is read back, the ModelDIO record decides through UpravSmer whether it is
 * corrected. The interrupt entries pass one constant description of registers and write sequences
 * to shared routines. The recording samples through the same Vzorkovani as a refresh tick, then
 * flattens the state into a row.
 */
#include "drivers/U_GDV.h"

#include "drivers/IdentitaKarty.h"
#include "drivers/U_GDV5830S.h"
#include "drivers/U_GDV5930S.h"
#include "drivers/VzorkovaniKarty.h"

namespace U_GDV {

bool IdentifikaceKarty(const ModelDIO& model, TKarta& karta, std::string& zprava) {
    return IdentifikaceKartyDIO(karta, model.TypoveOznaceni, zprava);
}

bool InfoKarty(TKarta& karta, std::string& zprava) { return InfoKartyCardIDRegistr(karta, zprava); }

// ---------------------------------------------------------------------------------
// Port sequences.

TStavDIO VychoziStav(const ModelDIO& model) {
    TStavDIO s;
    s.Smer = model.VychoziSmer;
    s.PullUp = GDV_PULLUP_ON;
    return s;
}

void CteniPriOtevreni(const ModelDIO& model, const TKarta& karta, TStavDIO& stav) {
    // Must come before the all-output write below, which overwrites the register; this copy is
    // what the last line restores.
    stav.Smer = UpravSmer(model, CtiBajt(karta.BAR11, GDV_DIR_REG));
    stav.PullUp = CtiBajt(karta.BAR11, GDV_PULLUP_REG);
    ZapisBajt(karta.BAR11, GDV_DIR_REG, GDV_DIR_ALL_OUT);
    for (uint32_t p = 0; p < GDV_POCET_PORTU; ++p) stav.Vystupy[p].TestDOUT = CtiBajt(karta.BAR11, GDV_PORT_REG(p));
    // With fixed directions, a register that read 0x02 is written back as (0x02 & 0xFC) | 0x01 =
    // 0x01.
    ZapisBajt(karta.BAR11, GDV_DIR_REG, stav.Smer);
}

void Vzorkovani(const ModelDIO& model, const TKarta& karta, TStavDIO& stav) {
    for (uint32_t p = 0; p < GDV_POCET_PORTU; ++p) {
        // Read again for each port, so after the loop Smer holds the reading taken just before
        // port 5.
        stav.Smer = UpravSmer(model, CtiBajt(karta.BAR11, GDV_DIR_REG));
        const uint8_t v = CtiBajt(karta.BAR11, GDV_PORT_REG(p));
        for (int b = 0; b < 8; ++b) stav.Bity[p][b] = static_cast<uint8_t>((v >> b) & 1);
    }
}

void ZapisTestovychVystupu(const TKarta& karta, TStavDIO& stav) {
    // The flag is not tested here: the outputs are written whatever it held, so the caller decides
    // when a write is due.
    stav.ZapsatDOUT = false;
    for (uint32_t p = 0; p < GDV_POCET_PORTU; ++p) ZapisBajt(karta.BAR11, GDV_PORT_REG(p), stav.Vystupy[p].TestDOUT);
}

void NastavSmery(const TKarta& karta, TStavDIO& stav, uint8_t smer) {
    ZapisBajt(karta.BAR11, GDV_DIR_REG, smer);
    stav.Smer = smer;
}

// ---------------------------------------------------------------------------------
// Interrupt test.

namespace {

// Everything is switched off and acknowledged before the source is selected; the time mark starts
// last, when source and control are already set.
constexpr ZapisRegistru kSpusteniIRQ[] = {
    {GDV_TIMEMARK_REG, IRQ_TIMEMARK_OFF}, {GDV_IRQ_SRC_REG, IRQ_SRC_OFF},
    {GDV_IRQ_CTRL_REG, IRQ_CTRL_OFF},     {GDV_IRQ_ACK_REG, IRQ_ACK_ALL},
    {GDV_IRQ_ACK_REG, IRQ_ACK_ALL},       {GDV_IRQ_SRC_REG, IRQ_SRC_TIMEMARK},
    {GDV_IRQ_CTRL_REG, IRQ_CTRL_WAIT},    {GDV_TIMEMARK_REG, IRQ_TIMEMARK_250MS},
};

constexpr ZapisRegistru kZastaveniIRQ[] = {
    {GDV_TIMEMARK_REG, IRQ_TIMEMARK_OFF}, {GDV_IRQ_SRC_REG, IRQ_SRC_OFF},
    {GDV_IRQ_CTRL_REG, IRQ_CTRL_OFF},     {GDV_IRQ_ACK_REG, IRQ_ACK_ALL},
};

constexpr RodinaIRQ kRodinaIRQ{
    .RegRizeni = GDV_IRQ_CTRL_REG,
    .RegPotvrzeni = GDV_IRQ_ACK_REG,
    .RegZnacky = GDV_TIMEMARK_REG,
    .ZnackaF9JeNula = false,
    .Spusteni = kSpusteniIRQ,
    .KrokuPredNastavenim = 0,
    .Zastaveni = kZastaveniIRQ,
};

}  // namespace

bool SpustIRQ(TKarta& karta, std::string& zprava) { return SpustIRQRodiny(karta, kRodinaIRQ, nullptr, zprava); }

bool ZastavIRQ(TKarta& karta, std::string& zprava) { return ZastavIRQRodiny(karta, kRodinaIRQ, zprava); }

bool ZmerIRQ(TKarta& karta, uint32_t ms, MereniIRQ& mereni, std::string& zprava) {
    return ZmerIRQRodiny(karta, kRodinaIRQ, nullptr, ms, mereni, zprava);
}

}  // namespace U_GDV

// ---------------------------------------------------------------------------------
// The recording, for the family records of both models.

namespace U_GDV {

const std::vector<SloupecZaznamu>& SloupceZaznamu() {
    static const std::vector<SloupecZaznamu> s = SpojSloupce({SloupceRady("DIR", GDV_POCET_PORTU), SloupceRady("DIO", 8 * GDV_POCET_PORTU)});
    return s;
}

std::vector<double> RadekZaznamu(const TStavDIO& stav) {
    std::vector<double> r;
    r.reserve(SloupceZaznamu().size());
    // 1 marks an output port, as in the direction register.
    for (int p = 0; p < GDV_POCET_PORTU; ++p) r.push_back((stav.Smer >> p) & 1);
    for (int p = 0; p < GDV_POCET_PORTU; ++p) {
        // Bit b of port p lands at index 6 + 8p + b, so port 2 bit 3 is value 25; the order must
        // match SloupceZaznamu.
        for (int b = 0; b < 8; ++b) r.push_back(stav.Bity[p][b]);
    }
    return r;
}

namespace {

// Only reads: the ports keep their directions and outputs.
template <const ModelDIO& kModel>
class VzorkovaniZaznamu : public VzorkovaniRegistru {
public:
    using VzorkovaniRegistru::VzorkovaniRegistru;
    const std::vector<SloupecZaznamu>& Sloupce() const override { return SloupceZaznamu(); }

protected:
    bool CtiVzorek(std::vector<double>& hodnoty, std::string&) override {
        U_GDV::Vzorkovani(kModel, karta_, stav_);
        hodnoty = RadekZaznamu(stav_);
        return true;
    }

private:
    // Sampling refreshes only Smer and Bity; the other fields keep their defaults and do not enter
    // the row.
    TStavDIO stav_ = VychoziStav(kModel);
};

}  // namespace
}  // namespace U_GDV

const PopisZaznamu U_GDV5830S::kZaznam{U_GDV::SloupceZaznamu,
                                       VytvorVzorkovani<U_GDV::VzorkovaniZaznamu<U_GDV::kGDV5830S>>};
// The template argument carries the direction rule: a register reading of 0x3E is recorded here as
// 0x3D, port 0 output and port 1 input.
const PopisZaznamu U_GDV5930S::kZaznam{U_GDV::SloupceZaznamu,
                                       VytvorVzorkovani<U_GDV::VzorkovaniZaznamu<U_GDV::kGDV5930S>>};
