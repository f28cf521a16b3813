/*
 * Drives a card with eight analog inputs, digital inputs and outputs, two counters and two analog
 * outputs through the BAR11 window. NastavAIN loads the scan table and starts the scan; after that
 * CtiBlokAIN fetches one block, and UlozBlokAIN turns it into codes, volts and input bits. The
 * digital inputs arrive in the same block, so reading them also needs a programmed scan. The gains
 * used for conversion live in TStavMF, not in the block, and must match those last programmed. The
 * later parts wrap these functions for the interrupt test, the card test, the recording and the
 * test tabs.
 */
#include "drivers/U_MFX5380K.h"

#include <algorithm>
#include <cmath>

#include "drivers/IdentitaKarty.h"
#include "drivers/Rodiny.h"
#include "drivers/TestRodiny.h"
#include "drivers/VzorkovaniKarty.h"
#include "drivers/ZalozkyRodiny.h"
#include "platform/Cas.h"
#include "platform/Pumpa.h"

namespace U_MFX5380K {

bool IdentifikaceKarty(TKarta& karta, std::string& zprava) { return IdentifikaceKartyMCU(karta, zprava); }

bool InfoKarty(TKarta& karta, std::string& zprava) { return InfoKartyCardIDRegistr(karta, zprava); }

// ---------------------------------------------------------------------------------
// Codes, texts and conversions.

namespace {

// One gain step: the text shown for its range and the voltage at the positive end of the scale.
struct Zesileni {
    const char* Rozsah;
    double PlnyRozsah;  // volts
};
// The position is the gain index, and entry k spans ±10 V divided by 2^k, so index 3 is 8x and
// ±1,25V. NastavAIN adds the same index to the scan entry and RadekZaznamu shifts by it, so the
// order must not change.
constexpr Zesileni kZesileni[] = {
    {"±10V", 10.0}, {"±5V", 5.0}, {"±2,5V", 2.5}, {"±1,25V", 1.25}, {"±0,625V", 0.625}, {"±0,3125V", 0.3125},
};
// Used by KodAINNaNapeti for a gain index outside the table; it equals the range of index 0.
constexpr double kPlnyRozsahMimo = 10.0;

// Indexed by the two-bit range code from CtiRozsahyAOUT. The cases in NapetiNaKodAOUT and
// KodAOUTNaNapeti follow the same order.
constexpr const char* kRozsahyAOUT[] = {"0÷5V", "±5V", "0÷10V"};

// Indexed by CitacMF::Rezim, so a new mode belongs at the end to keep existing numbers valid.
constexpr uint8_t kBityRezimu[] = {
    MFX_CNT_MODE_X1,     MFX_CNT_MODE_X2,       MFX_CNT_MODE_X4,
    MFX_CNT_MODE_UPDOWN, MFX_CNT_MODE_COUNTDIR, MFX_CNT_MODE_COUNTGATE,
};

bool PlatneZesileni(int32_t z) { return z >= 0 && z < static_cast<int32_t>(std::size(kZesileni)); }

// Round to nearest, exact halves to the even integer, whatever the floating-point
// environment's rounding mode is.
double ZaokrouhliNaSudou(double x) {
    const double dolu = std::floor(x);
    const double zbytek = x - dolu;
    if (zbytek < 0.5) return dolu;
    if (zbytek > 0.5) return dolu + 1.0;
    // Exactly half: 2.5 stays at 2, 3.5 goes to 4, and -2.5, whose floor is -3, goes to -2.
    return std::fmod(dolu, 2.0) == 0.0 ? dolu : dolu + 1.0;
}

}  // namespace

void VychoziStav(TStavMF& stav) { stav = TStavMF{}; }

std::string NazevRozsahuAIN(uint8_t zesileni) {
    return PlatneZesileni(zesileni) ? kZesileni[zesileni].Rozsah : "???";
}

std::string NazevRozsahuAOUT(uint8_t rozsah) {
    return rozsah < std::size(kRozsahyAOUT) ? kRozsahyAOUT[rozsah] : "???";
}

// Ranges 0 and 2 spread 0 to 65535 over the span: 2.5 V in range 0 gives 32767.5, rounded to
// 32768. Range 1 has two halves: -5 V gives 0, values just under zero approach 32767, 0 V gives
// 32768 and 5 V gives 65535. An unknown range gives 0.
int32_t NapetiNaKodAOUT(uint8_t rozsah, double v) {
    double kod;
    switch (rozsah) {
        case 0: kod = v / 5 * 65535; break;
        case 1: kod = v < 0 ? (v + 5) / 5 * 32767 : v / 5 * 32767 + 32768; break;
        case 2: kod = v / 10 * 65535; break;
        default: return 0;
    }
    // The windows check the range before converting; a value that slipped past them
    // must still not become a code the 16-bit register cannot hold (nor an undefined
    // conversion of a huge or non-numeric double).
    if (std::isnan(kod)) return 0;
    // 12 V in range 2 computes to 78642 and is held at 65535; a negative result becomes 0.
    // Infinities pass through the rounding and are clamped as well, so the cast sees only values
    // from 0 to 65535.
    return static_cast<int32_t>(std::clamp(ZaokrouhliNaSudou(kod), 0.0, 65535.0));
}

// Goes the opposite way to NapetiNaKodAOUT. In range 1 the zero point is 32768, so that code gives
// 0 V and 65535 gives 5 V. An unknown range gives 0 V.
double KodAOUTNaNapeti(uint8_t rozsah, uint16_t kod) {
    switch (rozsah) {
        case 0: return kod / 65535.0 * 5;
        case 1: return (static_cast<int32_t>(kod) - 32768) / 32767.0 * 5;
        case 2: return kod / 65535.0 * 10;
        default: return 0.0;
    }
}

double KodAINNaNapeti(uint16_t kod, int32_t zesileni) {
    // The scale has two zero codes, 0x7FFF and 0x8000, which makes it symmetrical: code 0 gives
    // -32767 and 0xFFFF gives 32767. At gain index 1 those are -5 V and 5 V.
    const int32_t n = kod < 0x8000 ? static_cast<int32_t>(kod) - 32767 : static_cast<int32_t>(kod) - 32768;
    const double podil = n / 32767.0;  // divided first, as the card's scale is defined
    return podil * (PlatneZesileni(zesileni) ? kZesileni[zesileni].PlnyRozsah : kPlnyRozsahMimo);
}

// Combines the mode bits with the flags for filter and reset polarity, where any nonzero setting
// counts as on. A mode number outside kBityRezimu falls back to X1 instead of indexing past the
// table.
uint8_t BajtRezimuCitace(const CitacMF& c) {
    const bool znamy = c.Rezim >= 0 && c.Rezim < static_cast<int32_t>(std::size(kBityRezimu));
    return static_cast<uint8_t>((znamy ? kBityRezimu[c.Rezim] : MFX_CNT_MODE_X1) | MFX_CNT_MODE_ALWAYS |
                                (c.Filtr != 0 ? MFX_CNT_MODE_FILTER : 0) |
                                (c.PolaritaResetu != 0 ? MFX_CNT_MODE_RESET_HIGH : 0));
}

// ---------------------------------------------------------------------------------
// Register operations.

namespace {

// The scan table's entries after the eight inputs, as (index low, index high) pairs,
// each written with an empty entry.
constexpr uint8_t kDalsiPolozkySkenu[][2] = {
    {0x00, 0x02}, {0x00, 0x01}, {0x01, 0x01}, {0x00, 0x10}, {0x80, 0x10}, {0x81, 0x10},
};

}  // namespace

// Must run before CtiBlokAIN, and again whenever the gains change. Scanning is stopped while the
// table is rewritten and restarted once loading has been closed. Nothing is read back from the
// card, so the result is true with "Ok" on every call; the signature suits the set-up step of the
// interrupt test.
bool NastavAIN(const TKarta& karta, const TStavMF& stav, std::string& zprava) {
    const OknoRegistru& o = karta.BAR11;
    ZapisBajt(o, MFX_AIN_SCAN_REG, MFX_AIN_SCAN_STOP);
    ZapisBajt(o, MFX_SCAN_LOAD_REG, MFX_SCAN_LOAD_BEGIN);
    for (uint8_t k = 0; k < stav.AIN.size(); ++k) {
        ZapisBajt(o, MFX_SCAN_INDEX_LSB_REG, k);
        ZapisBajt(o, MFX_SCAN_INDEX_MSB_REG, 0x00);
        // The gain index is added straight to the base entry code, so it must be 0 to 5.
        ZapisBajt(o, MFX_SCAN_ENTRY_LSB_REG, static_cast<uint8_t>(MFX_SCAN_ENTRY_AIN + stav.AIN[k].Zesileni));
        ZapisBajt(o, MFX_SCAN_ENTRY_MSB_REG, MFX_SCAN_ENTRY_AIN_MSB);
    }
    // Each pair forms a 16-bit index, so {0x00, 0x02} addresses entry 0x0200.
    for (const auto& index : kDalsiPolozkySkenu) {
        ZapisBajt(o, MFX_SCAN_INDEX_LSB_REG, index[0]);
        ZapisBajt(o, MFX_SCAN_INDEX_MSB_REG, index[1]);
        ZapisBajt(o, MFX_SCAN_ENTRY_LSB_REG, 0x00);
        ZapisBajt(o, MFX_SCAN_ENTRY_MSB_REG, 0x00);
    }
    ZapisBajt(o, MFX_SCAN_LOAD_REG, MFX_SCAN_LOAD_END);
    ZapisBajt(o, MFX_SCAN_INDEX_LSB_REG, MFX_SCAN_INDEX_LOADED);
    ZapisBajt(o, MFX_AIN_SCAN_REG, MFX_AIN_SCAN_RUN);
    zprava = "Ok";
    return true;
}

namespace {

// Starts one acquisition, waits for the busy bit to clear and reads the block. Empty means that
// the card was closed meanwhile or the limit ran out. Messages are handled during the wait, so
// other handlers of the program can run before this returns, and callers must not assume that
// shared state is unchanged.
std::optional<BlokAIN> Akvizice(const TKarta& karta, std::optional<uint32_t> limitMs) {
    const uint32_t zacatek = platform::GetTickCount();
    ZapisBajt(karta.BAR11, MFX_AIN_CTRL_REG, MFX_AIN_CTRL_START);
    do {
        platform::Sleep(1);
        platform::ZpracujZpravy();
        // A handler run by the pump may have closed the card: its window is gone.
        if (karta.Otevrena == 0) return std::nullopt;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms. The limit is tested before the busy bit, so an acquisition found finished only
        // after the limit is still given up.
        if (limitMs && platform::GetTickCount() - zacatek > *limitMs) return std::nullopt;
    } while ((CtiBajt(karta.BAR11, MFX_AIN_CTRL_REG) & MFX_AIN_STATUS_BUSY) != 0);

    BlokAIN blok;
    // The same register is read for each byte, so the whole block must be taken in order to keep
    // the bytes in their places.
    for (uint8_t& bajt : blok) bajt = CtiBajt(karta.BAR11, MFX_AIN_FIFO_REG);
    return blok;
}

}  // namespace

// Without a limit the wait ends only when the card stops being busy or is closed.
std::optional<BlokAIN> CtiBlokAIN(const TKarta& karta) { return Akvizice(karta, std::nullopt); }

std::optional<BlokAIN> CtiBlokAIN(const TKarta& karta, uint32_t limitMs) { return Akvizice(karta, limitMs); }

void ZastavAIN(const TKarta& karta) { ZapisBajt(karta.BAR11, MFX_AIN_SCAN_REG, MFX_AIN_SCAN_STOP); }

// Bytes 0 to 15 are eight codes, low byte first, and bytes 16 and 17 the digital inputs. stav must
// already hold the gains the scan was programmed with: code 0xFFFF is 10 V at index 0 but 5 V at
// index 1.
void UlozBlokAIN(const BlokAIN& blok, TStavMF& stav) {
    for (size_t k = 0; k < stav.AIN.size(); ++k) {
        KanalAIN& kanal = stav.AIN[k];
        kanal.Kod = static_cast<uint16_t>(blok[2 * k] | (blok[2 * k + 1] << 8));
        kanal.Hodnota = KodAINNaNapeti(kanal.Kod, kanal.Zesileni);
    }
    stav.DINNizky = blok[16];
    stav.DINVysoky = blok[17];
    for (int n = 0; n < 8; ++n) {
        stav.DINNizkyBity[n] = (stav.DINNizky >> n) & 1;
        stav.DINVysokyBity[n] = (stav.DINVysoky >> n) & 1;
    }
}

uint8_t CtiDOUT(const TKarta& karta) { return CtiBajt(karta.BAR11, MFX_DOUT_REG); }

void ZapisDOUT(const TKarta& karta, uint8_t hodnota) { ZapisBajt(karta.BAR11, MFX_DOUT_REG, hodnota); }

// Disables external resets and counting first, so that neither acts on a half-configured counter.
// Each counter then gets its mode, range and preset, and one last write sets both running.
void SpustCitace(const TKarta& karta, const std::array<CitacMF, 2>& citace) {
    const OknoRegistru& o = karta.BAR11;
    ZapisBajt(o, MFX_CNT_RESET_EN_REG, 0x00);
    ZapisBajt(o, MFX_CNT_RUN_REG, MFX_CNT_RUN_NONE);
    for (int c = 0; c < 2; ++c) {
        ZapisBajt(o, MFX_CNT_BANK_REG, MFX_CNT_BANK_MODE);
        Zapis32(o, MFX_CNT_MODE_REG(c), BajtRezimuCitace(citace[c]));  // upper bytes of the mode word 0
        // The register at MFX_CNT_MODE_REG(c) takes the mode or the range depending on the bank,
        // so the bank must be chosen before each write.
        ZapisBajt(o, MFX_CNT_BANK_REG, MFX_CNT_BANK_RANGE);
        Zapis32(o, MFX_CNT_MODE_REG(c), citace[c].Rozsah);
        Zapis32(o, MFX_CNT_VALUE_REG(c), citace[c].Prednastaveni);
        // The preset goes to the value register first and is then loaded by the counter's own bit,
        // 0x01 for counter 0 and 0x02 for counter 1.
        ZapisBajt(o, MFX_CNT_LOAD_REG, static_cast<uint8_t>(1u << c));
        ZapisBajt(o, MFX_CNT_CAPTURE_REG, MFX_CNT_CAPTURE_NONE);
    }
    // The bank stays at the range; CtiCitace selects the status bank itself.
    ZapisBajt(o, MFX_CNT_RESET_EN_REG,
              static_cast<uint8_t>((citace[0].ResetPovolen != 0 ? 0x01 : 0) | (citace[1].ResetPovolen != 0 ? 0x02 : 0)));
    ZapisBajt(o, MFX_CNT_RUN_REG, MFX_CNT_RUN_BOTH);
}

// Touches neither values nor modes, so CtiCitace can still be called afterwards.
void ZastavCitace(const TKarta& karta) {
    ZapisBajt(karta.BAR11, MFX_CNT_RESET_EN_REG, 0x00);
    ZapisBajt(karta.BAR11, MFX_CNT_RUN_REG, MFX_CNT_RUN_NONE);
}

// Loads 0, not the configured preset, by the same value, load and capture steps as SpustCitace.
// Run and reset enables are left as they are.
void NulujCitace(const TKarta& karta) {
    const OknoRegistru& o = karta.BAR11;
    for (int c = 0; c < 2; ++c) {
        Zapis32(o, MFX_CNT_VALUE_REG(c), 0);
        ZapisBajt(o, MFX_CNT_LOAD_REG, static_cast<uint8_t>(1u << c));
        ZapisBajt(o, MFX_CNT_CAPTURE_REG, MFX_CNT_CAPTURE_NONE);
    }
}

// Updates only Hodnota and Stav, so the settings in citace survive and the array can be reused for
// SpustCitace.
void CtiCitace(const TKarta& karta, std::array<CitacMF, 2>& citace) {
    const OknoRegistru& o = karta.BAR11;
    ZapisBajt(o, MFX_CNT_LOAD_REG, 0x00);
    // One write captures both counters before either value is read, so the pair belongs to the
    // same capture.
    ZapisBajt(o, MFX_CNT_CAPTURE_REG, MFX_CNT_CAPTURE_BOTH);
    for (int c = 0; c < 2; ++c) {
        citace[c].Hodnota = Cti32(o, MFX_CNT_VALUE_REG(c));
        // With this bank selected, reading the mode register gives the status. The bank stays here
        // on return, which does no harm to SpustCitace because it selects its banks itself.
        ZapisBajt(o, MFX_CNT_BANK_REG, MFX_CNT_BANK_MODE);
        citace[c].Stav = CtiBajt(o, MFX_CNT_MODE_REG(c));
    }
}

std::array<uint16_t, 2> CtiAOUT(const TKarta& karta) {
    std::array<uint16_t, 2> kody{};
    for (int n = 0; n < 2; ++n) {
        const uint8_t vysoky = CtiBajt(karta.BAR11, MFX_AOUT_MSB_REG(n));
        const uint8_t nizky = CtiBajt(karta.BAR11, MFX_AOUT_LSB_REG(n));
        kody[n] = static_cast<uint16_t>(vysoky * 256 + nizky);
    }
    return kody;
}

// Both outputs are written each time, low byte before high. To change one output, pass the other's
// present code from CtiAOUT.
void ZapisAOUT(const TKarta& karta, uint16_t kod0, uint16_t kod1) {
    const uint16_t kody[] = {kod0, kod1};
    for (int n = 0; n < 2; ++n) {
        ZapisBajt(karta.BAR11, MFX_AOUT_LSB_REG(n), static_cast<uint8_t>(kody[n] & 0xFF));
        ZapisBajt(karta.BAR11, MFX_AOUT_MSB_REG(n), static_cast<uint8_t>(kody[n] >> 8));
    }
}

std::array<uint8_t, 2> CtiRozsahyAOUT(const TKarta& karta) {
    const uint8_t r = CtiBajt(karta.BAR11, MFX_AOUT_RANGE_REG);
    return {static_cast<uint8_t>(r & 3), static_cast<uint8_t>((r >> 2) & 3)};
}

// ---------------------------------------------------------------------------------
// Interrupt test.

namespace {

// The first seven writes silence the card and acknowledge what is pending. After the scan is set
// up, interrupts are acknowledged once more, and the time mark that produces them is switched on
// last, when source and control are ready.
constexpr ZapisRegistru kSpusteniIRQ[] = {
    {MFX_AIN_SCAN_REG, MFX_AIN_SCAN_STOP}, {MFX_CNT_RESET_EN_REG, 0x00},  {MFX_CNT_RUN_REG, MFX_CNT_RUN_NONE},
    {MFX_TIMEMARK_REG, IRQ_TIMEMARK_OFF},  {MFX_IRQ_SRC_REG, IRQ_SRC_OFF}, {MFX_IRQ_CTRL_REG, IRQ_CTRL_OFF},
    {MFX_IRQ_ACK_REG, IRQ_ACK_ALL},
    // NastavAIN runs here.
    {MFX_IRQ_ACK_REG, IRQ_ACK_ALL},        {MFX_IRQ_SRC_REG, IRQ_SRC_TIMEMARK},
    {MFX_IRQ_CTRL_REG, IRQ_CTRL_WAIT},     {MFX_TIMEMARK_REG, IRQ_TIMEMARK_250MS},
};

// The same writes as the first seven of kSpusteniIRQ; a change to one list usually belongs in the
// other too.
constexpr ZapisRegistru kZastaveniIRQ[] = {
    {MFX_AIN_SCAN_REG, MFX_AIN_SCAN_STOP}, {MFX_CNT_RESET_EN_REG, 0x00},  {MFX_CNT_RUN_REG, MFX_CNT_RUN_NONE},
    {MFX_TIMEMARK_REG, IRQ_TIMEMARK_OFF},  {MFX_IRQ_SRC_REG, IRQ_SRC_OFF}, {MFX_IRQ_CTRL_REG, IRQ_CTRL_OFF},
    {MFX_IRQ_ACK_REG, IRQ_ACK_ALL},
};

// KrokuPredNastavenim counts the entries of kSpusteniIRQ that come before NastavAIN. Adding or
// removing one ahead of that point means changing the 7 as well, or the scan set-up would run at
// the wrong step.
constexpr RodinaIRQ kRodinaIRQ{
    .RegRizeni = MFX_IRQ_CTRL_REG,
    .RegPotvrzeni = MFX_IRQ_ACK_REG,
    .RegZnacky = MFX_TIMEMARK_REG,
    .ZnackaF9JeNula = false,
    .Spusteni = kSpusteniIRQ,
    .KrokuPredNastavenim = 7,
    .Zastaveni = kZastaveniIRQ,
};

}  // namespace

bool SpustIRQ(TKarta& karta, const TStavMF& stav, std::string& zprava) {
    // The callback holds stav by reference, and SpustIRQSeZesilenim passes a local one, so it may
    // be used only until this call returns.
    return SpustIRQRodiny(
        karta, kRodinaIRQ, [&](std::string& z) { return NastavAIN(karta, stav, z); }, zprava);
}

bool SpustIRQSeZesilenim(TKarta& karta, const std::array<int32_t, 8>& zesileni, std::string& zprava) {
    TStavMF stav;
    VychoziStav(stav);
    for (size_t k = 0; k < zesileni.size(); ++k) stav.AIN[k].Zesileni = zesileni[k];
    return SpustIRQ(karta, stav, zprava);
}

bool ZastavIRQ(TKarta& karta, std::string& zprava) { return ZastavIRQRodiny(karta, kRodinaIRQ, zprava); }

// Measures with the default scan settings, since the caller supplies none.
bool ZmerIRQ(TKarta& karta, uint32_t ms, MereniIRQ& mereni, std::string& zprava) {
    TStavMF stav;
    VychoziStav(stav);
    return ZmerIRQRodiny(
        karta, kRodinaIRQ, [&](std::string& z) { return NastavAIN(karta, stav, z); }, ms, mereni, zprava);
}

}  // namespace U_MFX5380K

// ---------------------------------------------------------------------------------
// What the family gives its family record: the card test's records, the analog inputs
// and outputs, the configuration block, the recording.

namespace U_MFX5380K {

namespace {

void SpustCitaceTestu(const TKarta& karta) {
    std::array<CitacMF, 2> c{};
    for (auto& x : c) x.Rezim = kRezimTestuCitacu;
    SpustCitace(karta, c);
}
// Passes on the counts alone; the status that CtiCitace also reads is dropped.
std::vector<uint32_t> CtiCitaceTestu(const TKarta& karta) {
    std::array<CitacMF, 2> c{};
    CtiCitace(karta, c);
    return {c[0].Hodnota, c[1].Hodnota};
}
// Input byte 16 becomes bits 0 to 7 and byte 17 bits 8 to 15. This does not program the scan, so
// NastavAIN must have run before; a timeout or a closed card gives an empty result.
std::optional<uint16_t> CtiDINTestu(const TKarta& karta) {
    const auto blok = CtiBlokAIN(karta, kLimitAkviziceMs);
    if (!blok) return std::nullopt;
    return static_cast<uint16_t>((*blok)[16] | ((*blok)[17] << 8));
}

// The scan with every input at one gain, the other settings the window's defaults.
TStavMF StavZesileni(int zesileni) {
    TStavMF stav;
    VychoziStav(stav);
    for (auto& k : stav.AIN) k.Zesileni = zesileni;
    return stav;
}
void NastavZesileni(const TKarta& karta, int zesileni) {
    std::string z;
    NastavAIN(karta, StavZesileni(zesileni), z);
}
// zesileni serves only the conversion here and must equal the one last given to NastavZesileni.
// The result is eight voltages, or empty when the acquisition fails.
std::optional<std::vector<double>> ZmerAIN(const TKarta& karta, int zesileni, uint32_t limitMs) {
    const auto blok = CtiBlokAIN(karta, limitMs);
    if (!blok) return std::nullopt;
    TStavMF stav = StavZesileni(zesileni);
    UlozBlokAIN(*blok, stav);
    std::vector<double> v;
    for (const auto& k : stav.AIN) v.push_back(k.Hodnota);
    return v;
}
// The highest code gives the positive end of the range, for example 2.5 V for gain index 2.
double PlnyRozsahAIN(int zesileni) { return KodAINNaNapeti(0xFFFF, zesileni); }
std::string RozsahAIN(int zesileni) { return NazevRozsahuAIN(static_cast<uint8_t>(zesileni)); }

}  // namespace

const CitaceTestu kCitaceTestu{2, "předvolba 0 nahraná do zastavených čítačů", SpustCitaceTestu, ZastavCitace,
                               NulujCitace, CtiCitaceTestu};
const DigitalniVystupyTestu kVystupyTestu{CtiDOUT, ZapisDOUT, 16, CtiDINTestu};
// The 8 and 6 are the inputs and the gain steps; the 6 must follow the length of kZesileni.
const AnalogoveVstupyTestu kAnalogoveVstupy{8, 6, NastavZesileni, ZmerAIN, PlnyRozsahAIN, RozsahAIN};
const AnalogoveVystupyTestu kAnalogoveVystupy{CtiRozsahyAOUT, CtiAOUT,          ZapisAOUT,
                                              NazevRozsahuAOUT, NapetiNaKodAOUT, KodAOUTNaNapeti};
const KonfiguracniBlokRodiny kKonfiguracniBlok{kCisloKonfiguracnihoBloku};

const std::vector<SloupecZaznamu>& SloupceZaznamu() {
    static const std::vector<SloupecZaznamu> s =
        SpojSloupce({SloupceRady("AIN", 8, "", 4), SloupceRady("AIN", 8, "_gain"), SloupceRady("DIN", 16), SloupceRady("CNT", 2),
              SloupceRady("CNT", 2, "_status")});
    return s;
}

// The push order must match SloupceZaznamu, since values and columns are paired by position alone.
// Counter columns get kNeprecteno when citace is false, which keeps the row length.
std::vector<double> RadekZaznamu(const TStavMF& stav, bool citace) {
    std::vector<double> r;
    r.reserve(SloupceZaznamu().size());
    for (const KanalAIN& k : stav.AIN) r.push_back(k.Hodnota);
    for (const KanalAIN& k : stav.AIN) {
        // Records the gain as a factor, not an index: 0 gives 1 and 5 gives 32. An index outside 0
        // to 5 is recorded as unread, which also avoids an invalid shift.
        r.push_back(k.Zesileni >= 0 && k.Zesileni <= 5 ? double(1 << k.Zesileni) : kNeprecteno);
    }
    for (const uint8_t b : stav.DINNizkyBity) r.push_back(b);
    for (const uint8_t b : stav.DINVysokyBity) r.push_back(b);
    for (const CitacMF& c : stav.CNT) r.push_back(citace ? double(c.Hodnota) : kNeprecteno);
    for (const CitacMF& c : stav.CNT) r.push_back(citace ? double(c.Stav) : kNeprecteno);
    return r;
}

namespace {

class VzorkovaniZaznamu : public VzorkovaniRegistru {
public:
    using VzorkovaniRegistru::VzorkovaniRegistru;
    const std::vector<SloupecZaznamu>& Sloupce() const override { return SloupceZaznamu(); }
    void Skonci() override {
        ZastavCitace(karta_);
        ZastavAIN(karta_);
    }

protected:
    // Resets stav_ to the defaults and programs the card from it, so the gains UlozBlokAIN later
    // uses are those in the scan.
    void ZacniRodinu() override {
        VychoziStav(stav_);
        std::string z;
        NastavAIN(karta_, stav_, z);
        SpustCitace(karta_, stav_.CNT);
    }
    // On failure duvod gets the text for the user and hodnoty is left alone. The limit keeps a
    // card that stays busy from blocking the recording, and a closed card ends up in the same
    // branch.
    bool CtiVzorek(std::vector<double>& hodnoty, std::string& duvod) override {
        const auto blok = CtiBlokAIN(karta_, kLimitAkviziceZaznamuMs);
        if (!blok) {
            duvod = "Karta přestala odpovídat: měření vstupů neskončilo do " + std::to_string(kLimitAkviziceZaznamuMs) +
                    " ms";
            return false;
        }
        UlozBlokAIN(*blok, stav_);
        CtiCitace(karta_, stav_.CNT);
        hodnoty = RadekZaznamu(stav_, true);
        return true;
    }

private:
    // Kept between samples because it carries the gains and counter settings; each sample
    // overwrites only the readings.
    TStavMF stav_;
};

}  // namespace
}  // namespace U_MFX5380K

namespace U_MFX5380K {
const PopisZaznamu kZaznam{SloupceZaznamu, VytvorVzorkovani<VzorkovaniZaznamu>};
}  // namespace U_MFX5380K

// ---------------------------------------------------------------------------------
// The test tabs' records.

namespace U_MFX5380K {

namespace {

TStavMF StavSeZesilenim(const std::array<int32_t, 8>& zesileni) {
    TStavMF stav;
    VychoziStav(stav);
    for (size_t k = 0; k < zesileni.size(); ++k) stav.AIN[k].Zesileni = zesileni[k];
    return stav;
}

void NaprogramujZalozku(const TKarta& karta, const std::array<int32_t, 8>& zesileni) {
    std::string z;
    NastavAIN(karta, StavSeZesilenim(zesileni), z);
}

// Does not program the scan: NaprogramujZalozku must have run with the same gains, which are used
// here to turn codes into volts. Without limitMs it waits as long as the card stays busy.
std::optional<BlokAINZalozky> AkviziceZalozky(const TKarta& karta, const std::array<int32_t, 8>& zesileni,
                                              std::optional<uint32_t> limitMs) {
    const auto blok = limitMs ? CtiBlokAIN(karta, *limitMs) : CtiBlokAIN(karta);
    if (!blok) return std::nullopt;
    TStavMF stav = StavSeZesilenim(zesileni);
    UlozBlokAIN(*blok, stav);
    BlokAINZalozky b;
    for (size_t k = 0; k < stav.AIN.size(); ++k) {
        b.Kody[k] = stav.AIN[k].Kod;
        b.Volty[k] = stav.AIN[k].Hodnota;
    }
    b.DIN = static_cast<uint16_t>(stav.DINNizky | (stav.DINVysoky << 8));
    return b;
}

std::string RozsahZalozky(int32_t zesileni) { return NazevRozsahuAIN(static_cast<uint8_t>(zesileni)); }

// The inputs come with an acquisition of the scan programmed with every input at 1x.
std::optional<uint32_t> CtiDINZalozky(const TKarta& karta, uint32_t limitMs) {
    // All zeros is gain index 0. This replaces the gains programmed earlier, so NaprogramujZalozku
    // must run again before the analog inputs are read at other gains.
    const std::array<int32_t, 8> zesileni{};
    NaprogramujZalozku(karta, zesileni);
    const auto b = AkviziceZalozky(karta, zesileni, limitMs);
    if (!b) return std::nullopt;
    return b->DIN;
}

void SpustCitaceZalozky(const TKarta& karta, std::span<const NastaveniCitaceZalozky> n) {
    std::array<CitacMF, 2> c{};
    // Bounded by both sizes: with fewer than two settings the remaining counter starts with the
    // defaults of CitacMF, and surplus ones are ignored.
    for (size_t i = 0; i < c.size() && i < n.size(); ++i) {
        c[i].Rezim = n[i].Rezim;
        c[i].Filtr = n[i].Filtr;
        c[i].ResetPovolen = n[i].ResetPovolen ? 1 : 0;
        c[i].PolaritaResetu = n[i].PolaritaResetu;
        c[i].Rozsah = n[i].Rozsah;
        c[i].Prednastaveni = n[i].Prednastaveni;
    }
    SpustCitace(karta, c);
}

std::vector<HodnotaCitaceZalozky> CtiCitaceZalozky(const TKarta& karta) {
    std::array<CitacMF, 2> c{};
    CtiCitace(karta, c);
    std::vector<HodnotaCitaceZalozky> v;
    // The second value is the status byte here, whereas U_LXR5260ST puts the input signal in that
    // place.
    for (const auto& x : c) v.push_back({x.Hodnota, x.Stav});
    return v;
}

}  // namespace

const ZalozkaAINRodiny kZalozkaAIN{6, NaprogramujZalozku, AkviziceZalozky, RozsahZalozky};
const ZalozkaDINRodiny kZalozkaDIN{16, CtiDINZalozky};
const ZalozkaDOUTRodiny kZalozkaDOUT{8, CtiDOUT, ZapisDOUT, nullptr};
const ZalozkaCNTRodiny kZalozkaCNT{2, true, 0xFFFFFFFF, true, SpustCitaceZalozky, ZastavCitace, NulujCitace,
                                   CtiCitaceZalozky};

}  // namespace U_MFX5380K
