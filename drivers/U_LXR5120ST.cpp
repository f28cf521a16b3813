/*
 * Runs the card's three 24-bit counters and offers them to the card test, the recording and the
 * test tabs. Each of these users turns its own settings into an array of NastaveniCitace and
 * starts through SpustCitace; readings come back through CtiCitace, which captures before it
 * reads. The interrupt test reuses the shared sequences with a counter stop put in front. The
 * constant records hand these functions to generic code as pointers, so their signatures must fit
 * the record types.
 */
#include "drivers/U_LXR5120ST.h"

#include <algorithm>
#include <iterator>

#include "drivers/IdentitaKarty.h"
#include "drivers/TestRodiny.h"
#include "drivers/VzorkovaniKarty.h"
#include "drivers/ZalozkyRodiny.h"

namespace U_LXR5120ST {

bool IdentifikaceKarty(TKarta& karta, std::string& zprava) { return IdentifikaceKartyMCU(karta, zprava); }

bool InfoKarty(TKarta& karta, std::string& zprava) { return InfoKartyCardIDText(karta, zprava); }

// ---------------------------------------------------------------------------------
// Counters.

namespace {
// Mode codes of Rezim 0..5; code 3 is never written.
constexpr uint8_t kKodyRezimu[] = {0, 1, 2, 4, 5, 6};

// The low 24 bits of a value into three registers 4 bytes apart, low byte first.
void Zapis24(const OknoRegistru& okno, uint32_t offset, uint32_t hodnota) {
    // 0x123456 goes out as 0x56 at offset, 0x34 at offset + 4 and 0x12 at offset + 8; bits 24 to
    // 31 are dropped without notice.
    for (uint32_t i = 0; i < 3; ++i) ZapisBajt(okno, offset + 4 * i, static_cast<uint8_t>(hodnota >> (8 * i)));
}
uint32_t Cti24(const OknoRegistru& okno, uint32_t offset) {
    uint32_t hodnota = 0;
    // The three bytes come from separate reads, so the caller must have captured the counter first
    // for them to belong to one value.
    for (uint32_t i = 0; i < 3; ++i) hodnota |= uint32_t{CtiBajt(okno, offset + 4 * i)} << (8 * i);
    return hodnota;
}
}  // namespace

TStavLXR5120 VychoziStav() {
    TStavLXR5120 stav;
    // Zapis24 later cuts this to 0xFFFFFF, the full 24-bit range.
    for (CitacLXR5120& c : stav.Citace) c.Nastaveni.Rozsah = 0xFFFFFFFFu;
    return stav;
}

// Rezim 3 with the filter on and polarity 0 gives 0x08 | (4 << 4) | 0x02 = 0x4A. A negative Rezim
// is raised to 0 and one above 5 is lowered to 5, so the table index stays in bounds.
uint8_t BajtRezimu(const NastaveniCitace& n) {
    // A Rezim outside 0..5 cannot come from the window's lists; it is taken as the last one.
    const size_t rezim = std::min<size_t>(static_cast<size_t>(std::max(n.Rezim, 0)), std::size(kKodyRezimu) - 1);
    return static_cast<uint8_t>(LXR5120_MODE_FIXED | (kKodyRezimu[rezim] << 4) |
                                (n.Filtr != 0 ? LXR5120_MODE_FILTER : 0) |
                                (n.PolaritaR != 0 ? LXR5120_MODE_RESET_HIGH : 0));
}

void SpustCitace(const TKarta& karta, const std::array<NastaveniCitace, LXR5120_POCET_CITACU>& nastaveni) {
    const OknoRegistru& o = karta.BAR11;
    ZapisBajt(o, LXR5120_CTRL_REG, LXR5120_CTRL_STOP);
    ZapisBajt(o, LXR5120_CMD_REG, LXR5120_CMD_NONE);
    // Collected in the loop and written once at the end, so no counter runs before all are set up.
    // With the reset inputs of counters 0 and 2 enabled it becomes 0x07 | 0x10 | 0x40 = 0x57.
    uint8_t rizeni = LXR5120_CTRL_COUNT_ALL;
    for (int n = 0; n < LXR5120_POCET_CITACU; ++n) {
        const NastaveniCitace& c = nastaveni[static_cast<size_t>(n)];
        ZapisBajt(o, LXR5120_CNT_MODE_REG(n), BajtRezimu(c));
        Zapis24(o, LXR5120_CNT_RANGE_REG(n), c.Rozsah);
        Zapis24(o, LXR5120_CNT_VALUE_REG(n), c.Prednastaveni);
        // The load makes the counter take its range and preset, so it has to follow both writes.
        ZapisBajt(o, LXR5120_CMD_REG, LXR5120_CMD_LOAD(n));
        if (c.NulovaniR) rizeni = static_cast<uint8_t>(rizeni | LXR5120_CTRL_RESET_EN(n));
    }
    ZapisBajt(o, LXR5120_CTRL_REG, rizeni);
}

// Clears the reset-input enables along with the count enables; SpustCitace sets both again.
void ZastavCitace(const TKarta& karta) { ZapisBajt(karta.BAR11, LXR5120_CTRL_REG, LXR5120_CTRL_STOP); }

// The control register is not touched, so this neither starts nor stops counting. The preset
// registers are left at 0, and an earlier preset must be written again.
void NulujCitace(const TKarta& karta) {
    const OknoRegistru& o = karta.BAR11;
    ZapisBajt(o, LXR5120_CMD_REG, LXR5120_CMD_NONE);
    for (int n = 0; n < LXR5120_POCET_CITACU; ++n) {
        Zapis24(o, LXR5120_CNT_VALUE_REG(n), 0);
        ZapisBajt(o, LXR5120_CMD_REG, LXR5120_CMD_LOAD(n));
    }
}

void CtiCitace(const TKarta& karta, std::array<uint32_t, LXR5120_POCET_CITACU>& hodnoty,
               std::array<uint8_t, LXR5120_POCET_CITACU>& stavy) {
    const OknoRegistru& o = karta.BAR11;
    // One command captures all three counters, and the value registers are valid only after it.
    ZapisBajt(o, LXR5120_CMD_REG, LXR5120_CMD_CAPTURE);
    for (int n = 0; n < LXR5120_POCET_CITACU; ++n) hodnoty[static_cast<size_t>(n)] = Cti24(o, LXR5120_CNT_VALUE_REG(n));
    // The mode register's address returns the status byte when read, not the mode written there.
    for (int n = 0; n < LXR5120_POCET_CITACU; ++n) stavy[static_cast<size_t>(n)] = CtiBajt(o, LXR5120_CNT_MODE_REG(n));
}

// ---------------------------------------------------------------------------------
// Interrupt test.

namespace {

// Counting stops first, then the shared set-up / quieting.
constexpr ZapisRegistru kStopCitacu[] = {{LXR5120_CTRL_REG, LXR5120_CTRL_STOP}};
// RodinaIRQCitacu takes spans, which do not own the writes, so the joined arrays are named
// constants that live as long as kRodinaIRQ.
constexpr auto kSpusteniIRQ = SpojZapisy(kStopCitacu, LXR_IRQ_SPUSTENI);
constexpr auto kZastaveniIRQ = SpojZapisy(kStopCitacu, LXR_IRQ_ZASTAVENI);
constexpr RodinaIRQ kRodinaIRQ = U_LXR::RodinaIRQCitacu(kSpusteniIRQ, kZastaveniIRQ);

}  // namespace

bool SpustIRQ(TKarta& karta, std::string& zprava) { return SpustIRQRodiny(karta, kRodinaIRQ, nullptr, zprava); }

bool ZastavIRQ(TKarta& karta, std::string& zprava) { return ZastavIRQRodiny(karta, kRodinaIRQ, zprava); }

bool ZmerIRQ(TKarta& karta, uint32_t ms, MereniIRQ& mereni, std::string& zprava) {
    return ZmerIRQRodiny(karta, kRodinaIRQ, nullptr, ms, mereni, zprava);
}

}  // namespace U_LXR5120ST

// ---------------------------------------------------------------------------------
// What the family gives its family record: the card test's records and the recording.

namespace U_LXR5120ST {

namespace {

void SpustCitaceTestu(const TKarta& karta) {
    // Value-initialised, so the filter, the reset input and the preset stay 0 for the test.
    std::array<NastaveniCitace, LXR5120_POCET_CITACU> n{};
    for (auto& x : n) {
        x.Rezim = kRezimTestuCitacu;
        x.Rozsah = 0xFFFFFF;
    }
    SpustCitace(karta, n);
}
std::vector<uint32_t> CtiCitaceTestu(const TKarta& karta) {
    std::array<uint32_t, LXR5120_POCET_CITACU> h{};
    std::array<uint8_t, LXR5120_POCET_CITACU> s{};
    // The status bytes are read because CtiCitace always delivers them; the test gets the values
    // alone.
    CtiCitace(karta, h, s);
    return {h.begin(), h.end()};
}
std::optional<uint16_t> CtiDINTestu(const TKarta& karta) { return U_LXR::CtiDIN(karta); }

}  // namespace

const CitaceTestu kCitaceTestu{LXR5120_POCET_CITACU, "předvolba 0 nahraná do zastavených čítačů", SpustCitaceTestu,
                               ZastavCitace, NulujCitace, CtiCitaceTestu};
const DigitalniVystupyTestu kVystupyTestu{U_LXR::CtiDOUT, U_LXR::ZapisDOUT, 8, CtiDINTestu};

const std::vector<SloupecZaznamu>& SloupceZaznamu() {
    static const std::vector<SloupecZaznamu> s =
        SpojSloupce({SloupceRady("DIN", 8), SloupceRady("CNT", LXR5120_POCET_CITACU), SloupceRady("CNT", LXR5120_POCET_CITACU, "_status")});
    return s;
}

// Counter n has its value at index 8 + n and its status at 11 + n. Without counters, kNeprecteno
// fills those six places, so the row keeps its 14 values and still matches SloupceZaznamu.
std::vector<double> RadekZaznamu(const TStavLXR5120& stav, bool citace) {
    std::vector<double> r;
    r.reserve(SloupceZaznamu().size());
    for (const uint8_t b : stav.DINBity) r.push_back(b);
    for (const CitacLXR5120& c : stav.Citace) r.push_back(citace ? double(c.Hodnota) : kNeprecteno);
    for (const CitacLXR5120& c : stav.Citace) r.push_back(citace ? double(c.Stav) : kNeprecteno);
    return r;
}

namespace {

// Unlike a plain input recording this one needs running counters: ZacniRodinu starts them and
// Skonci stops them.
class VzorkovaniZaznamu : public VzorkovaniRegistru {
public:
    using VzorkovaniRegistru::VzorkovaniRegistru;
    const std::vector<SloupecZaznamu>& Sloupce() const override { return SloupceZaznamu(); }
    void Skonci() override { ZastavCitace(karta_); }

protected:
    void ZacniRodinu() override {
        std::array<NastaveniCitace, LXR5120_POCET_CITACU> nastaveni{};
        // These are the defaults from VychoziStav, as nothing in this class changes them: mode 0,
        // no filter, reset input off, preset 0, full range.
        for (size_t n = 0; n < nastaveni.size(); ++n) nastaveni[n] = stav_.Citace[n].Nastaveni;
        SpustCitace(karta_, nastaveni);
    }
    bool CtiVzorek(std::vector<double>& hodnoty, std::string&) override {
        U_LXR::CtiVstupy(karta_, stav_);
        std::array<uint32_t, LXR5120_POCET_CITACU> h{};
        std::array<uint8_t, LXR5120_POCET_CITACU> s{};
        CtiCitace(karta_, h, s);
        for (size_t n = 0; n < h.size(); ++n) {
            stav_.Citace[n].Hodnota = h[n];
            stav_.Citace[n].Stav = s[n];
        }
        hodnoty = RadekZaznamu(stav_, true);
        return true;
    }

private:
    TStavLXR5120 stav_ = VychoziStav();
};

}  // namespace
}  // namespace U_LXR5120ST

namespace U_LXR5120ST {
const PopisZaznamu kZaznam{SloupceZaznamu, VytvorVzorkovani<VzorkovaniZaznamu>};
}  // namespace U_LXR5120ST

// ---------------------------------------------------------------------------------
// The test tabs' records.

namespace U_LXR5120ST {

namespace {

// The second argument is ignored: there is a single input register, and the result always holds a
// value.
std::optional<uint32_t> CtiDINZalozky(const TKarta& karta, uint32_t) { return U_LXR::CtiDIN(karta); }

void SpustCitaceZalozky(const TKarta& karta, std::span<const NastaveniCitaceZalozky> n) {
    std::array<NastaveniCitace, LXR5120_POCET_CITACU> c{};
    // Entries beyond the third are ignored. A counter without an entry keeps zero settings, range
    // included, and is still started, because SpustCitace enables all three.
    for (size_t i = 0; i < c.size() && i < n.size(); ++i) {
        c[i] = {.Rezim = n[i].Rezim,
                .Filtr = n[i].Filtr,
                .PolaritaR = n[i].PolaritaResetu,
                .NulovaniR = n[i].ResetPovolen,
                .Rozsah = n[i].Rozsah,
                .Prednastaveni = n[i].Prednastaveni};
    }
    SpustCitace(karta, c);
}

std::vector<HodnotaCitaceZalozky> CtiCitaceZalozky(const TKarta& karta) {
    std::array<uint32_t, LXR5120_POCET_CITACU> h{};
    std::array<uint8_t, LXR5120_POCET_CITACU> s{};
    CtiCitace(karta, h, s);
    std::vector<HodnotaCitaceZalozky> v;
    for (size_t i = 0; i < h.size(); ++i) v.push_back({h[i], s[i]});
    return v;
}

}  // namespace

const ZalozkaDINRodiny kZalozkaDIN{8, CtiDINZalozky};
// Carries both writers: ZapisDOUT leaves the RTDOUT outputs alone, while ZapisVystupy writes both
// bytes.
const ZalozkaDOUTRodiny kZalozkaDOUT{8, U_LXR::CtiDOUT, U_LXR::ZapisDOUT, U_LXR::ZapisVystupy};
// 0xFFFFFF is the largest value Zapis24 can pass on to a counter.
const ZalozkaCNTRodiny kZalozkaCNT{LXR5120_POCET_CITACU, true,         0xFFFFFF,        true,
                                   SpustCitaceZalozky,   ZastavCitace, NulujCitace,     CtiCitaceZalozky};

}  // namespace U_LXR5120ST
