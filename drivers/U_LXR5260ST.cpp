/*
 * Drives cards with 24 counters of 32 bits through byte registers in the BAR11 window. The
 * counters are enabled, stopped and reset in groups of eight, while a reading goes through a
 * selector that decides what the shared data registers return. The rest fits these functions to
 * the signatures that the interrupt test, the card test, the recording and the test tabs use, so a
 * change in CtiCitace reaches the last three at once. The recording keeps its latest reading in a
 * TStavLXR5260, which RadekZaznamu flattens into a row.
 */
#include "drivers/U_LXR5260ST.h"

#include "drivers/IdentitaKarty.h"
#include "drivers/TestRodiny.h"
#include "drivers/VzorkovaniKarty.h"
#include "drivers/ZalozkyRodiny.h"

namespace U_LXR5260ST {

bool IdentifikaceKarty(TKarta& karta, std::string& zprava) { return IdentifikaceKartyMCU(karta, zprava); }

bool InfoKarty(TKarta& karta, std::string& zprava) { return InfoKartyCardIDText(karta, zprava); }

// ---------------------------------------------------------------------------------
// Counters.

namespace {
// registr maps a group number to its offset, so one loop serves both the enable and the reset
// registers. The groups are written one after another, group 0 first; 0xFF acts on counters 8g to
// 8g + 7.
void ZapisSkupinam(const OknoRegistru& okno, uint32_t (*registr)(int), uint8_t hodnota) {
    for (int g = 0; g < 3; ++g) ZapisBajt(okno, registr(g), hodnota);
}
}  // namespace

TStavLXR5260 VychoziStav() { return TStavLXR5260{}; }

void SpustCitace(const TKarta& karta) {
    ZapisSkupinam(karta.BAR11, LXR5260_CNT_ENABLE_REG, LXR5260_CNT_ENABLE_ALL);
}

void ZastavCitace(const TKarta& karta) {
    ZapisSkupinam(karta.BAR11, LXR5260_CNT_ENABLE_REG, LXR5260_CNT_ENABLE_NONE);
}

// Writes just the reset registers; the enables stay as SpustCitace or ZastavCitace left them.
void NulujCitace(const TKarta& karta) { ZapisSkupinam(karta.BAR11, LXR5260_CNT_RESET_REG, LXR5260_CNT_RESET_ALL); }

// The selector is state held on the card: each choice must be followed by its own data reads, so
// two calls for one card must not interleave. It is left at the inputs, and the next call sets it
// again before reading.
void CtiCitace(const TKarta& karta, std::array<uint32_t, LXR5260_POCET_CITACU>& hodnoty,
               std::array<uint8_t, LXR5260_POCET_CITACU>& vstupy) {
    const OknoRegistru& o = karta.BAR11;
    for (int n = 0; n < LXR5260_POCET_CITACU; ++n) {
        ZapisBajt(o, LXR5260_SELECT_REG, static_cast<uint8_t>(n));
        uint32_t hodnota = 0;
        // The byte is widened to uint32_t before the shift, because byte 3 moved up by 24 could
        // overflow a signed int. Bytes 0x78, 0x56, 0x34, 0x12 give 0x12345678.
        for (int i = 0; i < 4; ++i) hodnota |= uint32_t{CtiBajt(o, LXR5260_DATA_REG(i))} << (8 * i);
        hodnoty[static_cast<size_t>(n)] = hodnota;
    }
    ZapisBajt(o, LXR5260_SELECT_REG, LXR5260_SELECT_INPUTS);
    for (int g = 0; g < 3; ++g) {
        // The data registers now hold one bit per counter: bit 3 of byte 2 lands in vstupy[19].
        const uint8_t bity = CtiBajt(o, LXR5260_DATA_REG(g));
        for (int k = 0; k < 8; ++k) vstupy[static_cast<size_t>(8 * g + k)] = static_cast<uint8_t>((bity >> k) & 1);
    }
}

// ---------------------------------------------------------------------------------
// Interrupt test.

namespace {

// Counting stops first, then the shared set-up / quieting.
constexpr ZapisRegistru kStopCitacu[] = {
    {LXR5260_CNT_ENABLE_REG(0), LXR5260_CNT_ENABLE_NONE},
    {LXR5260_CNT_ENABLE_REG(1), LXR5260_CNT_ENABLE_NONE},
    {LXR5260_CNT_ENABLE_REG(2), LXR5260_CNT_ENABLE_NONE},
};
constexpr auto kSpusteniIRQ = SpojZapisy(kStopCitacu, LXR_IRQ_SPUSTENI);
constexpr auto kZastaveniIRQ = SpojZapisy(kStopCitacu, LXR_IRQ_ZASTAVENI);
constexpr RodinaIRQ kRodinaIRQ = U_LXR::RodinaIRQCitacu(kSpusteniIRQ, kZastaveniIRQ);

}  // namespace

// The nullptr stands where U_MFX5380K passes NastavAIN; here the write lists hold the whole
// set-up.
bool SpustIRQ(TKarta& karta, std::string& zprava) { return SpustIRQRodiny(karta, kRodinaIRQ, nullptr, zprava); }

bool ZastavIRQ(TKarta& karta, std::string& zprava) { return ZastavIRQRodiny(karta, kRodinaIRQ, zprava); }

bool ZmerIRQ(TKarta& karta, uint32_t ms, MereniIRQ& mereni, std::string& zprava) {
    return ZmerIRQRodiny(karta, kRodinaIRQ, nullptr, ms, mereni, zprava);
}

}  // namespace U_LXR5260ST

// ---------------------------------------------------------------------------------
// What the family gives its family record: the card test's records and the recording.

namespace U_LXR5260ST {

namespace {

std::vector<uint32_t> CtiCitaceTestu(const TKarta& karta) {
    std::array<uint32_t, LXR5260_POCET_CITACU> h{};
    std::array<uint8_t, LXR5260_POCET_CITACU> v{};
    CtiCitace(karta, h, v);
    return {h.begin(), h.end()};
}
std::optional<uint16_t> CtiDINTestu(const TKarta& karta) { return U_LXR::CtiDIN(karta); }

}  // namespace

const CitaceTestu kCitaceTestu{LXR5260_POCET_CITACU, "nulování všech čítačů", SpustCitace, ZastavCitace, NulujCitace,
                               CtiCitaceTestu};
const DigitalniVystupyTestu kVystupyTestu{U_LXR::CtiDOUT, U_LXR::ZapisDOUT, 8, CtiDINTestu};

const std::vector<SloupecZaznamu>& SloupceZaznamu() {
    // Built on the first call and kept, so the returned reference stays valid and kZaznam can hold
    // the function without depending on initialisation order.
    static const std::vector<SloupecZaznamu> s =
        SpojSloupce({SloupceRady("DIN", 8), SloupceRady("CNT", LXR5260_POCET_CITACU), SloupceRady("CNT", LXR5260_POCET_CITACU, "_input")});
    return s;
}

// Values must be pushed in the column order of SloupceZaznamu. With citace false the counter
// columns get kNeprecteno, so the row keeps its length. A 32-bit count fits a double exactly.
std::vector<double> RadekZaznamu(const TStavLXR5260& stav, bool citace) {
    std::vector<double> r;
    r.reserve(SloupceZaznamu().size());
    for (const uint8_t b : stav.DINBity) r.push_back(b);
    for (const CitacLXR5260& c : stav.Citace) r.push_back(citace ? double(c.Hodnota) : kNeprecteno);
    for (const CitacLXR5260& c : stav.Citace) r.push_back(citace ? double(c.Vstup) : kNeprecteno);
    return r;
}

namespace {

class VzorkovaniZaznamu : public VzorkovaniRegistru {
public:
    using VzorkovaniRegistru::VzorkovaniRegistru;
    const std::vector<SloupecZaznamu>& Sloupce() const override { return SloupceZaznamu(); }
    void Skonci() override { ZastavCitace(karta_); }

protected:
    // Only enables are written here, no reset.
    void ZacniRodinu() override { SpustCitace(karta_); }
    bool CtiVzorek(std::vector<double>& hodnoty, std::string&) override {
        U_LXR::CtiVstupy(karta_, stav_);
        std::array<uint32_t, LXR5260_POCET_CITACU> h{};
        std::array<uint8_t, LXR5260_POCET_CITACU> v{};
        CtiCitace(karta_, h, v);
        for (size_t n = 0; n < h.size(); ++n) {
            stav_.Citace[n].Hodnota = h[n];
            stav_.Citace[n].Vstup = v[n];
        }
        hodnoty = RadekZaznamu(stav_, true);
        // No step above reports a failure, so the reason text is left untouched.
        return true;
    }

private:
    TStavLXR5260 stav_ = VychoziStav();
};

}  // namespace
}  // namespace U_LXR5260ST

namespace U_LXR5260ST {
const PopisZaznamu kZaznam{SloupceZaznamu, VytvorVzorkovani<VzorkovaniZaznamu>};
}  // namespace U_LXR5260ST

// ---------------------------------------------------------------------------------
// The test tabs' records.

namespace U_LXR5260ST {

namespace {

// The second argument is a time limit in U_MFX5380K's counterpart; it is ignored here because
// CtiDIN takes none.
std::optional<uint32_t> CtiDINZalozky(const TKarta& karta, uint32_t) { return U_LXR::CtiDIN(karta); }

// The counters have no settings: they are enabled as they are.
void SpustCitaceZalozky(const TKarta& karta, std::span<const NastaveniCitaceZalozky>) { SpustCitace(karta); }

std::vector<HodnotaCitaceZalozky> CtiCitaceZalozky(const TKarta& karta) {
    std::array<uint32_t, LXR5260_POCET_CITACU> h{};
    std::array<uint8_t, LXR5260_POCET_CITACU> s{};
    CtiCitace(karta, h, s);
    std::vector<HodnotaCitaceZalozky> v;
    for (size_t i = 0; i < h.size(); ++i) v.push_back({h[i], s[i]});
    return v;
}

}  // namespace

const ZalozkaDINRodiny kZalozkaDIN{8, CtiDINZalozky};
const ZalozkaDOUTRodiny kZalozkaDOUT{8, U_LXR::CtiDOUT, U_LXR::ZapisDOUT, U_LXR::ZapisVystupy};
// The functions stand in the order start, stop, reset, read. Start and read need adapters, one to
// drop the settings and one to pair each count with its input signal.
const ZalozkaCNTRodiny kZalozkaCNT{LXR5260_POCET_CITACU, false,        0xFFFFFFFF,  false,
                                   SpustCitaceZalozky,   ZastavCitace, NulujCitace, CtiCitaceZalozky};

}  // namespace U_LXR5260ST
