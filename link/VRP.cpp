#include "link/VRP.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "link/Uart950Registry.h"
#include "platform/Cas.h"
#include "platform/Pumpa.h"

using namespace uart950;

namespace {

// VRP_ZpravyBehemCekani: how many live, and when the window last processed its messages.
int zpravyBehemCekani = 0;  // user-interface thread only
uint32_t zpravyZpracovanyMs = 0;

void ZpracujZpravyBehemCekani() {
    if (zpravyBehemCekani == 0) return;
    const uint32_t ted = platform::GetTickCount();
    if (ted - zpravyZpracovanyMs < platform::kKrokCekaniMs) return;
    zpravyZpracovanyMs = ted;
    platform::ZpracujZpravy();
}

// Writes one indexed control register: index into SCR while LCR = 8N1, then the value
// into ICR with LCR's bit 7 set (the 950 routes ICR writes through that bank), then
// LCR back to 8N1.
void ZapisIndexovany(const OknoRegistru& baze, uint8_t index, uint8_t hodnota) {
    Zapis(baze, UART_SCR, index);
    Zapis(baze, UART_LCR, UART_LCR_DLAB | UART_LCR_WLEN8);
    Zapis(baze, UART_ICR, hodnota);
    Zapis(baze, UART_LCR, UART_LCR_WLEN8);
}

bool VysilacPripraven(const OknoRegistru& baze) {
    return (Cti(baze, UART_LSR) & (UART_LSR_THRE | UART_LSR_TEMT)) != 0;
}

// Waits until the transmitter takes the next byte. Automatic CTS flow control is off,
// so a working transmitter is ready within one character time; one that stays busy
// (a UART that reads all zeros) is given up on. The wait polls without sleeping first,
// then in 1 ms steps, until VRP_MAX_CEKANI_VYSILACE_MS have passed.
bool CekejNaVysilac(const OknoRegistru& baze) {
    for (uint32_t pokus = 0; pokus < VRP_RYCHLYCH_DOTAZU_VYSILACE; ++pokus) {
        if (VysilacPripraven(baze)) return true;
    }
    const uint32_t start = platform::GetTickCount();
    while (platform::GetTickCount() - start <= VRP_MAX_CEKANI_VYSILACE_MS) {
        platform::Sleep(1);
        if (VysilacPripraven(baze)) return true;
    }
    return false;
}

// Before a retry: drops whatever still arrives of the failed attempt's reply (a late
// reply's tail would otherwise land in front of the retry's reply and spoil it) until
// the line has been quiet for VRP_TICHO_MS, at most `timeoutMs` long. False when the
// line never went quiet or the receiver cannot be emptied.
bool PockejNaTicho(const OknoRegistru& baze, uint32_t timeoutMs) {
    const uint32_t start = platform::GetTickCount();
    for (;;) {
        bool prazdno = false;
        VRP_FlushRx(baze, &prazdno);
        if (!prazdno) return false;
        platform::Sleep(VRP_TICHO_MS);
        ZpracujZpravyBehemCekani();
        if ((Cti(baze, UART_LSR) & UART_LSR_DR) == 0) return true;
        if (platform::GetTickCount() - start > timeoutMs) return false;
    }
}

constexpr size_t DelkaRamce(size_t bajtuZpravy) { return 2 * bajtuZpravy + 4; }

// A reply of the expected length is one whole frame only when it begins with '{' and
// ends with '}'. Otherwise it is a mixture: the last characters of an earlier reply
// that came in after the flush (a late reply to a timed-out attempt), followed by the
// head of this one. Its pairs would decode shifted, as valid-looking wrong data.
bool JeRamec(const uint8_t* odpoved, uint16_t delka) {
    return delka == 0 || (odpoved[0] == '{' && odpoved[delka - 1] == '}');
}

// Frame of a request: '{', hex pairs of the message, checksum pair, '}'.
// Returns the frame's length; `ramec` must hold DelkaRamce(zprava.size()) characters.
uint16_t SestavRamec(std::span<const uint8_t> zprava, uint8_t* ramec) {
    size_t n = 0;
    uint8_t soucet = 0;
    ramec[n++] = '{';
    auto pridej = [&](uint8_t bajt) {
        char h, l;
        VRP_ByteToHex(bajt, h, l);
        ramec[n++] = static_cast<uint8_t>(h);
        ramec[n++] = static_cast<uint8_t>(l);
    };
    for (uint8_t b : zprava) {
        soucet = static_cast<uint8_t>(soucet + b);
        pridej(b);
    }
    pridej(static_cast<uint8_t>(-soucet));  // message bytes plus checksum add up to 0 mod 256
    ramec[n++] = '}';
    return static_cast<uint16_t>(n);
}

// Where the result characters of a reply begin: after '{' and the echo of the
// command byte, and for the memory commands the echo of the block number too.
constexpr size_t kDataOdpovedi0 = 3;
constexpr size_t kDataOdpovediBloku = 7;

// The exchange of VRP_Exchange, with `posud` judging each attempt that brought one whole
// frame of the expected length: true takes it, false makes it a failed attempt, asked
// for again like a short one.
template <class Posudek>
bool Vymena(const OknoRegistru& baze, uint32_t timeoutMs, const uint8_t* pozadavek, uint16_t delkaPozadavku,
            uint16_t delkaOdpovedi, uint8_t* odpoved, uint16_t& prijato, Posudek posud) {
    prijato = 0;
    if (delkaPozadavku > VRP_VELIKOST_BUFFERU) return false;
    for (int pokus = 1; pokus <= VRP_POCET_POKUSU; ++pokus) {
        if (delkaOdpovedi > 0) std::memset(odpoved, 0, delkaOdpovedi);
        prijato = 0;
        // An attempt whose receiver cannot be emptied or whose transmitter never takes
        // a byte fails like one that got no reply: the port is not working.
        bool prazdno = false;
        VRP_FlushRx(baze, &prazdno);  // also drops the remains of an earlier reply
        if (prazdno && VRP_SendBytes(baze, pozadavek, delkaPozadavku)) {
            VRP_ReceiveBytes(baze, timeoutMs, delkaOdpovedi, prijato, odpoved);
            if (prijato == delkaOdpovedi && JeRamec(odpoved, delkaOdpovedi) && posud(odpoved)) return true;
        }
        platform::Sleep(1);
        if (pokus < VRP_POCET_POKUSU) PockejNaTicho(baze, timeoutMs);
    }
    return false;
}

// Which entry of SouctyOdpovediMCU a command's replies keep.
constexpr size_t kSouctyIdentifikace = 0;
constexpr size_t kSouctyBloku = 1;

// FNV-1a of a reply's characters: tells one reply from the next.
uint32_t Otisk(const uint8_t* znaky, size_t pocet) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < pocet; ++i) h = (h ^ znaky[i]) * 16777619u;
    return h;
}

// Whether the pairs between the braces of a `delka`-character frame, the checksum pair
// included, are all hex digits and add up to 0 modulo 256.
bool SoucetSedi(const uint8_t* ramec, size_t delka) {
    uint8_t soucet = 0;
    for (size_t i = 1; i + 2 < delka; i += 2) {
        uint8_t bajt;
        if (!VRP_HexToByte(static_cast<char>(ramec[i]), static_cast<char>(ramec[i + 1]), bajt)) return false;
        soucet = static_cast<uint8_t>(soucet + bajt);
    }
    return soucet == 0;
}

// The exchange of a command whose reply data is kept: `bajtu` pairs from character
// `zacatek` of the `delka`-character reply are decoded into `data` in each attempt, and
// the attempt is taken only when they are all valid and its checksum adds up, or when
// its characters are those of an earlier attempt of this exchange that did not add up
// and this card's replies of the command (`druh`) have not shown that they add up.
bool VymenaSDaty(const OknoRegistru& baze, const uint8_t* pozadavek, uint16_t delkaPozadavku, uint16_t delka,
                 size_t zacatek, size_t bajtu, uint8_t* data, size_t druh, SouctyOdpovediMCU* soucty) {
    SouctyOdpovediMCU samostatne;  // a call without the card's record judges its reply on its own
    SouctyOdpovediMCU& s = soucty != nullptr ? *soucty : samostatne;
    std::array<uint8_t, VRP_DELKA_ODPOVEDI_A> odpoved;
    std::array<std::array<uint8_t, VRP_DELKA_ODPOVEDI_A>, VRP_POCET_POKUSU> nesedici;
    size_t pocetNesedicich = 0;
    const auto posud = [&](const uint8_t* o) {
        for (size_t k = 0; k < bajtu; ++k) {
            const size_t i = zacatek + 2 * k;
            if (!VRP_HexToByte(static_cast<char>(o[i]), static_cast<char>(o[i + 1]), data[k])) return false;
        }
        if (SoucetSedi(o, delka)) {
            const uint32_t otisk = Otisk(o, delka);
            if (s.SediVRade[druh] < VRP_SEDI_PRO_PRAVIDLO && (s.SediVRade[druh] == 0 || otisk != s.OtiskPosledni[druh])) {
                ++s.SediVRade[druh];
                s.OtiskPosledni[druh] = otisk;
            }
            return true;
        }
        for (size_t n = 0; n < pocetNesedicich; ++n) {
            if (std::equal(o, o + delka, nesedici[n].begin()) && s.SediVRade[druh] < VRP_SEDI_PRO_PRAVIDLO) {
                s.SediVRade[druh] = 0;
                ++s.PrijatoOpakovanim[druh];
                if (!s.Oznameno) s.OznameniCeka = true;
                return true;
            }
        }
        std::copy_n(o, delka, nesedici[pocetNesedicich++].begin());
        return false;
    };
    uint16_t prijato = 0;
    return Vymena(baze, VRP_TIMEOUT_MS, pozadavek, delkaPozadavku, delka, odpoved.data(), prijato, posud);
}

}  // namespace

void VRP_Init(const OknoRegistru& baze) {
    Zapis(baze, UART_FCR, UART_FCR_CLEAR_RCVR | UART_FCR_CLEAR_XMIT);  // FIFOs off and emptied
    Zapis(baze, UART_LCR, UART_LCR_DLAB);
    Zapis(baze, UART_DLL, 0x02);  // divisor 2: the line runs at the UART clock / 32
    Zapis(baze, UART_DLM, 0x00);
    Zapis(baze, UART_FCR, UART_FCR7_64BYTE | UART_FCR_ENABLE_FIFO);  // DLAB still set: deep FIFOs
    Zapis(baze, UART_LCR, UART_LCR_WLEN8);
    Zapis(baze, UART_IER, 0x00);  // polled: no UART interrupts
    Zapis(baze, UART_MCR, UART_MCR_RTS);
    Zapis(baze, UART_LCR, UART_LCR_WLEN8);
    ZapisIndexovany(baze, UART_ACR, UART_ACR_TLENB);
    ZapisIndexovany(baze, UART_FCL, 60);   // RTS asserted again once the receive FIFO drains to 60
    ZapisIndexovany(baze, UART_FCH, 120);  // RTS released when it holds 120
    Zapis(baze, UART_LCR, UART_LCR_CONF_MODE_B);
    Zapis(baze, UART_EFR, UART_EFR_ECB | UART_EFR_RTS);  // automatic RTS only; CTS and in-band off
    Zapis(baze, UART_LCR, UART_LCR_WLEN8);
}

uint8_t VRP_FlushRx(const OknoRegistru& baze, bool* vyprazdneno) {
    // Bounded: a UART that reads all ones (a removed card, a stale base) reports
    // "data ready" for ever. More characters than the longest reply and a full FIFO can
    // bring mean the port is not a working receiver.
    uint8_t posledni = 0;
    for (uint32_t precteno = 0; precteno < VRP_MAX_VYPRAZDNENI; ++precteno) {
        if ((Cti(baze, UART_LSR) & UART_LSR_DR) == 0) {
            if (vyprazdneno != nullptr) *vyprazdneno = true;
            return posledni;
        }
        posledni = Cti(baze, UART_RX);
    }
    if (vyprazdneno != nullptr) *vyprazdneno = false;
    return posledni;
}

void VRP_GetByte(const OknoRegistru& baze, uint8_t& bajt, bool& zadnaData) {
    zadnaData = true;
    bajt = 0;
    for (int pokus = 0; pokus < 2; ++pokus) {
        if ((Cti(baze, UART_LSR) & UART_LSR_DR) != 0) {
            bajt = Cti(baze, UART_RX);
            zadnaData = false;
            return;
        }
        platform::Sleep(1);
    }
}

bool VRP_SendBytes(const OknoRegistru& baze, const uint8_t* data, uint16_t pocet) {
    if (pocet > VRP_VELIKOST_BUFFERU) return false;
    std::array<uint8_t, VRP_VELIKOST_BUFFERU> buffer;
    if (pocet > 0) std::memcpy(buffer.data(), data, pocet);
    if (!CekejNaVysilac(baze)) return false;
    for (uint16_t i = 0; i < pocet; ++i) {
        if (!CekejNaVysilac(baze)) return false;
        Zapis(baze, UART_TX, buffer[i]);
    }
    return true;
}

void VRP_ReceiveBytes(const OknoRegistru& baze, uint32_t timeoutMs, uint16_t ocekavano, uint16_t& prijato,
                      uint8_t* buffer) {
    prijato = 0;
    const uint32_t start = platform::GetTickCount();
    // The count is checked before each poll, so nothing is stored beyond `ocekavano`
    // (an expected length of 0 reads nothing).
    while (prijato < ocekavano) {
        uint8_t bajt;
        bool zadnaData;
        VRP_GetByte(baze, bajt, zadnaData);
        if (!zadnaData) buffer[prijato++] = bajt;
        // Unsigned 32-bit difference: right also when the tick counter wrapped meanwhile.
        const uint32_t uplynulo = platform::GetTickCount() - start;
        if (uplynulo > timeoutMs) break;
        if (zadnaData) ZpracujZpravyBehemCekani();
    }
}

VRP_ZpravyBehemCekani::VRP_ZpravyBehemCekani() {
    if (zpravyBehemCekani++ == 0) zpravyZpracovanyMs = platform::GetTickCount();
}
VRP_ZpravyBehemCekani::~VRP_ZpravyBehemCekani() { --zpravyBehemCekani; }

bool VRP_Exchange(const OknoRegistru& baze, uint32_t timeoutMs, const uint8_t* pozadavek, uint16_t delkaPozadavku,
                  uint16_t delkaOdpovedi, uint8_t* odpoved, uint16_t& prijato) {
    return Vymena(baze, timeoutMs, pozadavek, delkaPozadavku, delkaOdpovedi, odpoved, prijato,
                  [](const uint8_t*) { return true; });
}

char VRP_HexDigit(uint8_t hodnota) {
    static constexpr char kCislice[] = "0123456789ABCDEF";
    return kCislice[hodnota & 0x0F];
}

void VRP_ByteToHex(uint8_t bajt, char& vyssi, char& nizsi) {
    vyssi = VRP_HexDigit(static_cast<uint8_t>(bajt >> 4));
    nizsi = VRP_HexDigit(bajt);
}

namespace {
int HodnotaCislice(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

bool VRP_HexToByte(char vyssi, char nizsi, uint8_t& bajt) {
    const int h = HodnotaCislice(vyssi);
    const int l = HodnotaCislice(nizsi);
    if (h < 0 || l < 0) return false;
    bajt = static_cast<uint8_t>(h * 16 + l);
    return true;
}

bool VRP_Povel_0(const OknoRegistru& baze, std::string& text, SouctyOdpovediMCU* soucty) {
    const uint8_t zprava[1] = {VRP_POVEL_IDENTIFIKACE};
    uint8_t pozadavek[DelkaRamce(1)];
    const uint16_t delka = SestavRamec(zprava, pozadavek);
    std::array<uint8_t, VRP_DELKA_IDENTITY> bajty;
    if (!VymenaSDaty(baze, pozadavek, delka, VRP_DELKA_ODPOVEDI_0, kDataOdpovedi0, bajty.size(), bajty.data(),
                     kSouctyIdentifikace, soucty)) {
        return false;
    }
    text.assign(reinterpret_cast<const char*>(bajty.data()), bajty.size());
    return true;
}

bool VRP_Povel_2(const OknoRegistru& baze) {
    const uint8_t zprava[1] = {VRP_POVEL_REBOOT_FPGA};
    uint8_t pozadavek[DelkaRamce(1)];
    const uint16_t delka = SestavRamec(zprava, pozadavek);
    std::array<uint8_t, VRP_DELKA_ODPOVEDI_2> odpoved;
    uint16_t prijato = 0;
    return VRP_Exchange(baze, VRP_TIMEOUT_MS, pozadavek, delka, VRP_DELKA_ODPOVEDI_2, odpoved.data(), prijato);
}

bool VRP_Povel_A(const OknoRegistru& baze, uint16_t blok, std::span<uint8_t, VRP_VELIKOST_BLOKU> data,
                 SouctyOdpovediMCU* soucty) {
    const uint8_t zprava[3] = {VRP_POVEL_CTI_BLOK, static_cast<uint8_t>(blok & 0xFF),
                               static_cast<uint8_t>(blok >> 8)};
    uint8_t pozadavek[DelkaRamce(3)];
    const uint16_t delka = SestavRamec(zprava, pozadavek);
    return VymenaSDaty(baze, pozadavek, delka, VRP_DELKA_ODPOVEDI_A, kDataOdpovediBloku, data.size(), data.data(),
                       kSouctyBloku, soucty);
}

bool VRP_VezmiOznameni(SouctyOdpovediMCU& soucty) {
    if (!soucty.OznameniCeka || soucty.Oznameno) return false;
    soucty.OznameniCeka = false;
    soucty.Oznameno = true;
    return true;
}

bool VRP_Povel_B(const OknoRegistru& baze, uint16_t blok, std::span<const uint8_t, VRP_VELIKOST_BLOKU> data,
                 bool& prijato) {
    prijato = false;
    std::array<uint8_t, 3 + VRP_VELIKOST_BLOKU> zprava;
    zprava[0] = VRP_POVEL_ZAPIS_BLOK;
    zprava[1] = static_cast<uint8_t>(blok & 0xFF);
    zprava[2] = static_cast<uint8_t>(blok >> 8);
    std::memcpy(zprava.data() + 3, data.data(), VRP_VELIKOST_BLOKU);
    std::array<uint8_t, DelkaRamce(3 + VRP_VELIKOST_BLOKU)> pozadavek;
    const uint16_t delka = SestavRamec(zprava, pozadavek.data());
    std::array<uint8_t, VRP_DELKA_ODPOVEDI_B> odpoved;
    uint16_t pocet = 0;
    if (!VRP_Exchange(baze, VRP_TIMEOUT_MS, pozadavek.data(), delka, VRP_DELKA_ODPOVEDI_B, odpoved.data(), pocet) ||
        pocet != VRP_DELKA_ODPOVEDI_B) {
        return false;
    }
    // The status pair follows '{' and the echo of the command and block number.
    prijato = odpoved[kDataOdpovediBloku] == '0' && odpoved[kDataOdpovediBloku + 1] == '0';
    return true;
}
