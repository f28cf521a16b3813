// Models the microcontroller of the multifunction and counter cards: the firmware's
// frame reception and checking, its four commands, its memory (configuration block and
// FPGA image, persisted per card), the FPGA boot, and the faults a test can ask for.
// It is the far end of the bridge UART's line and runs only when the UART hands it a
// character or asks for its next one, all on the simulator's clock.
#include "sim/Mikropocitac.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "sim/Konfigurace.h"
#include "sim/ObrazFpga.h"
#include "sim/SouborStavu.h"
#include "platform/Soubory.h"

namespace sim {
namespace {

constexpr size_t DELKA_IDENTITY = 96;
constexpr size_t DELKA_POLE = 16;
// The longest frame the firmware accepts: a block write, 259 bytes and the checksum.
constexpr size_t MAX_RAMEC = 2 * (3 + 256 + 1) + 2;
constexpr uint64_t US = 1000;

int HexHodnota(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// '{', the bytes and their checksum as upper-case hex pairs, '}'.
std::string Ramec(const std::vector<uint8_t>& zprava) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string s = "{";
    uint8_t soucet = 0;
    auto pridej = [&](uint8_t b) {
        s += hex[b >> 4];
        s += hex[b & 0x0F];
    };
    for (uint8_t b : zprava) {
        pridej(b);
        soucet = static_cast<uint8_t>(soucet + b);
    }
    pridej(static_cast<uint8_t>(0u - soucet));
    s += '}';
    return s;
}

std::string Pole(const std::string& s) {
    std::string p = s.substr(0, DELKA_POLE);
    p.resize(DELKA_POLE, ' ');
    return p;
}

// The memory's image part and the whole memory as its state file keeps it (the
// configuration block first).
size_t VelikostObrazu(const MikropocitacKonfigurace& k) { return size_t{k.blokuFpga} * 256; }
size_t VelikostStavu(const MikropocitacKonfigurace& k) { return 256 + VelikostObrazu(k); }

void OverKonfiguraci(const MikropocitacKonfigurace& k) {
    for (const std::string* s : {&k.typoveOznaceni, &k.vyrobniCislo, &k.firmwareMcu, &k.firmwareFpga}) {
        if (s->size() > DELKA_POLE) throw std::invalid_argument("microcontroller identity text longer than 16 characters: \"" + *s + "\"");
    }
}

}  // namespace

Mikropocitac::Mikropocitac(const MikropocitacKonfigurace& konfigurace, const std::filesystem::path& souborStavu)
    : konf_(konfigurace),
      soubor_(souborStavu, "a microcontroller memory file", VelikostStavu(konfigurace), VelikostStavu(konfigurace)) {
    OverKonfiguraci(konf_);
    const std::optional<std::string> ulozena = soubor_.Zadny() ? std::nullopt : soubor_.Nacti();
    if (ulozena) {
        PrevezmiPamet(*ulozena);
    } else {
        // A fresh card: power-up defaults in the configuration block (all digital
        // outputs off; analog output codes 0 V for the unipolar ranges and mid-scale,
        // 0 V, for the bipolar one), the rest erased. Its FPGA image (PocatecniObraz)
        // is built when a command first touches it.
        konfigurace_.fill(0xFF);
        for (size_t aout : {size_t{128}, size_t{136}}) {
            const uint16_t kody[3] = {0, 32768, 0};
            for (size_t r = 0; r < 3; ++r) {
                konfigurace_[aout + 2 * r] = static_cast<uint8_t>(kody[r]);
                konfigurace_[aout + 2 * r + 1] = static_cast<uint8_t>(kody[r] >> 8);
            }
        }
        konfigurace_[144] = 0x00;
    }
    postizenych_.assign(konf_.poruchy.size(), 0);
    Reboot();  // power-up: the FPGA loads its image
}

void Mikropocitac::NastavPriNabehu(PriNabehu priNabehu) {
    std::lock_guard<std::mutex> z(zamek_);
    priNabehu_ = std::move(priNabehu);
    if (priNabehu_) priNabehu_(fpgaBezi_, konfigurace_);
}

std::vector<uint8_t> Mikropocitac::PocatecniObraz() const {
    if (!konf_.obrazPlatny) return std::vector<uint8_t>(VelikostObrazu(konf_), 0xFF);
    std::vector<uint8_t> o = SestavObrazFpga(konf_.firmwareFpga, 64 * 1024);
    o.resize(VelikostObrazu(konf_), 0xFF);
    return o;
}

void Mikropocitac::PridelObraz() {
    if (obraz_.empty()) obraz_ = PocatecniObraz();
}

void Mikropocitac::Reboot() {
    if (obraz_.empty()) {
        // The fresh card's image: bootable with its version text, or erased.
        fpgaBezi_ = konf_.obrazPlatny;
        verzeFpga_ = fpgaBezi_ ? Pole(konf_.firmwareFpga) : std::string(DELKA_POLE, ' ');
    } else {
        const VysledekBootuFpga v = BootujFpga(obraz_);
        fpgaBezi_ = v.nabehlo;
        verzeFpga_ = v.nabehlo ? v.verze : std::string(DELKA_POLE, ' ');
    }
    if (priNabehu_) priNabehu_(fpgaBezi_, konfigurace_);
}

bool Mikropocitac::BlokExistuje(uint16_t cislo) const {
    return cislo == BLOK_KONFIGURACE || (cislo >= PRVNI_BLOK_FPGA && cislo - PRVNI_BLOK_FPGA < konf_.blokuFpga);
}

uint8_t* Mikropocitac::AdresaBloku(uint16_t cislo) {
    if (cislo == BLOK_KONFIGURACE) return konfigurace_.data();
    PridelObraz();
    return obraz_.data() + size_t(cislo - PRVNI_BLOK_FPGA) * 256;
}

// The state file's content: configuration block, then the image.
void Mikropocitac::PrevezmiPamet(const std::string& obsah) {
    std::copy_n(obsah.begin(), 256, konfigurace_.begin());
    obraz_.assign(obsah.begin() + 256, obsah.end());
}

std::string Mikropocitac::ObsahPameti() {
    PridelObraz();
    std::string obsah(reinterpret_cast<const char*>(konfigurace_.data()), konfigurace_.size());
    obsah.append(reinterpret_cast<const char*>(obraz_.data()), obraz_.size());
    return obsah;
}

bool Mikropocitac::ObnovPamet() {
    try {
        if (!soubor_.Zmenen()) return true;
        if (const auto obsah = soubor_.Nacti()) PrevezmiPamet(*obsah);
        return true;
    } catch (const ChybaSouboruStavu& e) {
        std::cerr << "zorva_ox952 (simulator): " << e.what() << '\n';
        return false;
    }
}

bool Mikropocitac::ZapisBlok(uint16_t cislo, const uint8_t* data) {
    if (soubor_.Zadny()) {
        std::copy_n(data, 256, AdresaBloku(cislo));
        return true;
    }
    // Under the file's lock, on top of its latest content: only this block changes, so
    // a block another process wrote meanwhile stays. Memory and file stay alike: when
    // the file cannot be written the block is not taken.
    std::array<uint8_t, 256> puvodni{};
    bool zmenen = false;
    const std::string chyba = soubor_.Aktualizuj([&](const std::optional<std::string>& novejsi) {
        if (novejsi) PrevezmiPamet(*novejsi);
        uint8_t* cil = AdresaBloku(cislo);
        std::copy_n(cil, 256, puvodni.begin());
        std::copy_n(data, 256, cil);
        zmenen = true;
        return ObsahPameti();
    });
    if (chyba.empty()) return true;
    if (zmenen) std::copy(puvodni.begin(), puvodni.end(), AdresaBloku(cislo));
    std::cerr << "zorva_ox952 (simulator): " << platform::ObecnaCesta(soubor_.Cesta()) << ": " << chyba << '\n';
    return false;
}

std::string Mikropocitac::SestavIdentitu() const {
    std::string s;
    s += Pole(konf_.typoveOznaceni);
    s += Pole(konf_.vyrobniCislo);
    s += Pole(konf_.firmwareMcu);
    s += verzeFpga_;
    s.resize(DELKA_IDENTITY, ' ');
    s[78 - 1] = fpgaBezi_ ? '1' : '0';
    s[81 - 1] = konf_.selektor;
    s[(konf_.selektor == 'C' ? 89 : 91) - 1] = konf_.cardId;
    return s;
}

// ---- the line ----

void Mikropocitac::PrijmiZnak(uint8_t znak, uint64_t t, bool poskozeny) {
    std::lock_guard<std::mutex> z(zamek_);
    if (poskozeny) {  // a garbled character spoils the frame it belongs to
        if (vRamci_) ++odmitnute_;
        vRamci_ = false;
        ramec_.clear();
        return;
    }
    if (znak == '{') {
        if (vRamci_) ++odmitnute_;  // an unfinished frame is abandoned
        vRamci_ = true;
        ramec_.clear();
        return;
    }
    if (!vRamci_) return;  // noise between frames
    if (znak == '}') {
        vRamci_ = false;
        ZpracujRamec(ramec_, t);
        ramec_.clear();
        return;
    }
    ramec_ += static_cast<char>(znak);
    if (ramec_.size() > MAX_RAMEC) {
        ++odmitnute_;
        vRamci_ = false;
        ramec_.clear();
    }
}

std::optional<ProtistranaUart::Znak> Mikropocitac::DalsiZnak(uint64_t t) {
    std::lock_guard<std::mutex> z(zamek_);
    if (odpovedi_.empty()) return std::nullopt;
    const Odpoved& o = odpovedi_.front();
    return Znak{static_cast<uint8_t>(o.text[o.odeslano]), std::max(t, o.pripravenaOd)};
}

void Mikropocitac::ZnakOdeslan(uint64_t /*zacatek*/) {
    std::lock_guard<std::mutex> z(zamek_);
    if (odpovedi_.empty()) return;
    if (++odpovedi_.front().odeslano >= odpovedi_.front().text.size()) odpovedi_.pop_front();
}

// Judges a frame (the characters between the braces) and carries out its command.
// The firmware answers nothing to a frame with an odd number of characters, a bad hex
// pair, a wrong checksum, an unknown command or the wrong length for its command.
void Mikropocitac::ZpracujRamec(const std::string& obsah, uint64_t t) {
    if (obsah.size() < 4 || obsah.size() % 2 != 0) {
        ++odmitnute_;
        return;
    }
    std::vector<uint8_t> b;
    uint8_t soucet = 0;
    for (size_t i = 0; i < obsah.size(); i += 2) {
        const int h = HexHodnota(obsah[i]), l = HexHodnota(obsah[i + 1]);
        if (h < 0 || l < 0) {
            ++odmitnute_;
            return;
        }
        b.push_back(static_cast<uint8_t>(h << 4 | l));
        soucet = static_cast<uint8_t>(soucet + b.back());
    }
    b.pop_back();  // the checksum
    const uint8_t povel = b[0];
    size_t delka = 0;
    switch (povel) {
        case POVEL_IDENTIFIKACE:
        case POVEL_REBOOT_FPGA: delka = 1; break;
        case POVEL_CTENI_BLOKU: delka = 3; break;
        case POVEL_ZAPIS_BLOKU: delka = 3 + 256; break;
        default: delka = 0; break;
    }
    if (soucet != 0 || delka == 0 || b.size() != delka) {
        ++odmitnute_;
        return;
    }
    ++prijate_;

    const uint16_t blok = delka >= 3 ? static_cast<uint16_t>(b[1] | b[2] << 8) : 0;

    // Does a configured fault hit this command? The first one that does is met.
    using D = PoruchaMikropocitace::Druh;
    const PoruchaMikropocitace* porucha = nullptr;
    for (size_t i = 0; i < konf_.poruchy.size() && porucha == nullptr; ++i) {
        const PoruchaMikropocitace& p = konf_.poruchy[i];
        const bool zasah =
            p.druh != D::Zadna && (p.druh != D::StavZapisu || povel == POVEL_ZAPIS_BLOKU) &&
            (p.povely.empty() || std::find(p.povely.begin(), p.povely.end(), povel) != p.povely.end()) &&
            (p.bloky.empty() || (delka >= 3 && std::find(p.bloky.begin(), p.bloky.end(), blok) != p.bloky.end())) &&
            (p.prvnich == 0 || postizenych_[i] < p.prvnich);
        if (!zasah) continue;
        ++postizenych_[i];
        porucha = &p;
    }
    if (porucha != nullptr && porucha->druh == D::Ticho) return;  // a hung firmware neither acts nor answers

    const size_t ozvena = std::min<size_t>(delka, 3);
    std::vector<uint8_t> zprava(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(ozvena));  // the echo
    uint64_t latence = 0;
    switch (povel) {
        case POVEL_IDENTIFIKACE: {
            const std::string text = SestavIdentitu();
            zprava.insert(zprava.end(), text.begin(), text.end());
            latence = konf_.latenceIdentifikaceUs * US;
            break;
        }
        case POVEL_REBOOT_FPGA:
            // The FPGA loads the image the memory holds now, also when another process
            // wrote it; an unusable file leaves the image held here.
            ObnovPamet();
            Reboot();
            latence = konf_.latenceRebootuUs * US;
            break;
        case POVEL_CTENI_BLOKU:
            if (!BlokExistuje(blok)) return;  // no such memory: no answer
            if (!ObnovPamet()) return;  // the memory cannot be read: no answer
            try {
                const uint8_t* a = AdresaBloku(blok);
                zprava.insert(zprava.end(), a, a + 256);
            } catch (const std::bad_alloc&) {
                return;  // the image cannot be held: the memory does not answer
            }
            latence = konf_.latenceCteniUs * US;
            break;
        case POVEL_ZAPIS_BLOKU: {
            uint8_t stav = STAV_ZAPISU_OK;
            if (!BlokExistuje(blok)) {
                stav = STAV_ZAPISU_MIMO_PAMET;
            } else if (porucha != nullptr && porucha->druh == D::StavZapisu) {
                stav = porucha->stav;  // the verify failed: the block is not taken
            } else {
                try {
                    if (!ZapisBlok(blok, b.data() + 3)) stav = STAV_ZAPISU_CHYBA_ULOZENI;
                } catch (const std::bad_alloc&) {
                    stav = STAV_ZAPISU_CHYBA_ULOZENI;  // the image cannot be held
                }
            }
            zprava.push_back(stav);
            latence = uint64_t{konf_.latenceZapisuUs} * US + uint64_t{konf_.programovaniBlokuUs} * US;
            break;
        }
    }

    Odpoved o;
    o.text = Ramec(zprava);
    o.pripravenaOd = t + latence;
    if (porucha != nullptr) {
        const PoruchaMikropocitace& p = *porucha;
        switch (p.druh) {
            case D::Kratka: o.text.resize(o.text.size() - std::min<size_t>(p.pocet, o.text.size())); break;
            case D::Dlouha: o.text.append(p.pocet, '0'); break;
            case D::Nehex:
                if (p.pozice < o.text.size()) o.text[p.pozice] = p.znak;
                break;
            case D::Pomala: o.pripravenaOd += uint64_t{p.zpozdeniMs} * 1'000'000; break;
            case D::Soucet: {
                uint8_t soucet = 0;
                const size_t od = p.pravidlo == PoruchaMikropocitace::Pravidlo::BezOzveny ? ozvena : 0;
                for (size_t i = od; i < zprava.size(); ++i) soucet = static_cast<uint8_t>(soucet + zprava[i]);
                if (p.pravidlo == PoruchaMikropocitace::Pravidlo::BezOzveny) soucet = static_cast<uint8_t>(0u - soucet);
                static constexpr char hex[] = "0123456789ABCDEF";
                o.text[o.text.size() - 3] = hex[soucet >> 4];  // the pair before '}'
                o.text[o.text.size() - 2] = hex[soucet & 0x0F];
                break;
            }
            default: break;
        }
    }
    // A new request supersedes replies not yet begun; one already on the line is
    // finished first.
    while (!odpovedi_.empty() && odpovedi_.back().odeslano == 0) odpovedi_.pop_back();
    if (!o.text.empty()) odpovedi_.push_back(std::move(o));
}

// ---- inspection ----

std::array<uint8_t, 256> Mikropocitac::Blok(uint16_t cislo) const {
    std::lock_guard<std::mutex> z(zamek_);
    if (!BlokExistuje(cislo)) throw std::out_of_range("blok " + std::to_string(cislo) + " není v paměti");
    std::array<uint8_t, 256> a{};
    if (cislo == BLOK_KONFIGURACE) {
        std::copy_n(konfigurace_.data(), 256, a.begin());
        return a;
    }
    const std::vector<uint8_t> pocatecni = obraz_.empty() ? PocatecniObraz() : std::vector<uint8_t>{};
    const std::vector<uint8_t>& obraz = obraz_.empty() ? pocatecni : obraz_;
    std::copy_n(obraz.data() + size_t(cislo - PRVNI_BLOK_FPGA) * 256, 256, a.begin());
    return a;
}

bool Mikropocitac::ObrazPridelen() const {
    std::lock_guard<std::mutex> z(zamek_);
    return !obraz_.empty();
}

bool Mikropocitac::FpgaBezi() const {
    std::lock_guard<std::mutex> z(zamek_);
    return fpgaBezi_;
}

std::string Mikropocitac::FirmwareFpga() const {
    std::lock_guard<std::mutex> z(zamek_);
    return verzeFpga_;
}

void Mikropocitac::PokracujFpga(bool bezi, const std::string& verze) {
    std::lock_guard<std::mutex> z(zamek_);
    fpgaBezi_ = bezi;
    verzeFpga_ = bezi ? Pole(verze) : std::string(DELKA_POLE, ' ');
}

std::string Mikropocitac::IdentitniText() const {
    std::lock_guard<std::mutex> z(zamek_);
    return SestavIdentitu();
}

uint64_t Mikropocitac::PrijateRamce() const {
    std::lock_guard<std::mutex> z(zamek_);
    return prijate_;
}

uint64_t Mikropocitac::OdmitnuteRamce() const {
    std::lock_guard<std::mutex> z(zamek_);
    return odmitnute_;
}

}  // namespace sim
