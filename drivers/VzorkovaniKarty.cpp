#include "drivers/VzorkovaniKarty.h"

#include "access/Hex.h"
#include "drivers/IdentitaKarty.h"

namespace {

// What a register reads when no card answers it: the PCI bus gives all ones. Both
// identity bytes reading so (logic type 0xFF, version 15.15) is taken for a card that
// does not answer, also when they read so from the start.
constexpr uint8_t kNikdoNeodpovida = 0xFF;

std::vector<SloupecZaznamu> Rada(const char* predpona, int pocet, const char* pripona = "", int desetin = 0) {
    std::vector<SloupecZaznamu> s;
    for (int i = 0; i < pocet; ++i) s.push_back({predpona + std::to_string(i) + pripona, desetin});
    return s;
}

std::vector<SloupecZaznamu> Spoj(std::initializer_list<std::vector<SloupecZaznamu>> casti) {
    std::vector<SloupecZaznamu> s;
    for (const auto& c : casti) s.insert(s.end(), c.begin(), c.end());
    return s;
}

}  // namespace

void VzorkovaniRegistru::Zacni() {
    logikaTyp_ = CtiBajt(karta_.BAR11, IDENT_LOGIC_TYPE_REG);
    logikaVerze_ = CtiBajt(karta_.BAR11, IDENT_LOGIC_VERSION_REG);
    ZacniRodinu();
}

bool VzorkovaniRegistru::Vzorek(std::vector<double>& hodnoty, std::string& duvod) {
    if (!CtiVzorek(hodnoty, duvod)) return false;
    // After the values: a card pulled out during the sample shows here, before its
    // row of all ones is taken for data.
    const uint8_t typ = CtiBajt(karta_.BAR11, IDENT_LOGIC_TYPE_REG);
    const uint8_t verze = CtiBajt(karta_.BAR11, IDENT_LOGIC_VERSION_REG);
    if (typ == kNikdoNeodpovida && verze == kNikdoNeodpovida) {
        // The same from the start: a card that was gone before the recording began.
        duvod = "Karta přestala odpovídat: identifikace logiky " + Hex2(typ) + ", verze " + Hex2(verze) +
                " (samé jedničky, jako když na sběrnici neodpovídá žádná karta)";
        return false;
    }
    if (typ != logikaTyp_ || verze != logikaVerze_) {
        duvod = "Karta přestala odpovídat: identifikace logiky " + Hex2(typ) + ", verze " + Hex2(verze) +
                " (na začátku záznamu " + Hex2(logikaTyp_) + ", " + Hex2(logikaVerze_) + ")";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------
// Multifunction cards.

namespace U_MFX5380K {

const std::vector<SloupecZaznamu>& SloupceZaznamu() {
    static const std::vector<SloupecZaznamu> s =
        Spoj({Rada("AIN", 8, "", 4), Rada("AIN", 8, "_gain"), Rada("DIN", 16), Rada("CNT", 2),
              Rada("CNT", 2, "_status")});
    return s;
}

std::vector<double> RadekZaznamu(const TStavMF& stav, bool citace) {
    std::vector<double> r;
    r.reserve(SloupceZaznamu().size());
    for (const KanalAIN& k : stav.AIN) r.push_back(k.Hodnota);
    for (const KanalAIN& k : stav.AIN) {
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
    void ZacniRodinu() override {
        VychoziStav(stav_);
        std::string z;
        NastavAIN(karta_, stav_, z);
        SpustCitace(karta_, stav_.CNT);
    }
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
    TStavMF stav_;
};

}  // namespace
}  // namespace U_MFX5380K

// ---------------------------------------------------------------------------------
// Digital I/O cards.

namespace U_GDV {

const std::vector<SloupecZaznamu>& SloupceZaznamu() {
    static const std::vector<SloupecZaznamu> s = Spoj({Rada("DIR", GDV_POCET_PORTU), Rada("DIO", 8 * GDV_POCET_PORTU)});
    return s;
}

std::vector<double> RadekZaznamu(const TStavDIO& stav) {
    std::vector<double> r;
    r.reserve(SloupceZaznamu().size());
    for (int p = 0; p < GDV_POCET_PORTU; ++p) r.push_back((stav.Smer >> p) & 1);
    for (int p = 0; p < GDV_POCET_PORTU; ++p) {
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
    TStavDIO stav_ = VychoziStav(kModel);
};

}  // namespace
}  // namespace U_GDV

// ---------------------------------------------------------------------------------
// Counter cards.

namespace U_LXR5120ST {

const std::vector<SloupecZaznamu>& SloupceZaznamu() {
    static const std::vector<SloupecZaznamu> s =
        Spoj({Rada("DIN", 8), Rada("CNT", LXR5120_POCET_CITACU), Rada("CNT", LXR5120_POCET_CITACU, "_status")});
    return s;
}

std::vector<double> RadekZaznamu(const TStavLXR5120& stav, bool citace) {
    std::vector<double> r;
    r.reserve(SloupceZaznamu().size());
    for (const uint8_t b : stav.DINBity) r.push_back(b);
    for (const CitacLXR5120& c : stav.Citace) r.push_back(citace ? double(c.Hodnota) : kNeprecteno);
    for (const CitacLXR5120& c : stav.Citace) r.push_back(citace ? double(c.Stav) : kNeprecteno);
    return r;
}

namespace {

class VzorkovaniZaznamu : public VzorkovaniRegistru {
public:
    using VzorkovaniRegistru::VzorkovaniRegistru;
    const std::vector<SloupecZaznamu>& Sloupce() const override { return SloupceZaznamu(); }
    void Skonci() override { ZastavCitace(karta_); }

protected:
    void ZacniRodinu() override {
        std::array<NastaveniCitace, LXR5120_POCET_CITACU> nastaveni{};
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

namespace U_LXR5260ST {

const std::vector<SloupecZaznamu>& SloupceZaznamu() {
    static const std::vector<SloupecZaznamu> s =
        Spoj({Rada("DIN", 8), Rada("CNT", LXR5260_POCET_CITACU), Rada("CNT", LXR5260_POCET_CITACU, "_input")});
    return s;
}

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
        return true;
    }

private:
    TStavLXR5260 stav_ = VychoziStav();
};

}  // namespace
}  // namespace U_LXR5260ST

// ---------------------------------------------------------------------------------

namespace {

template <class T>
std::unique_ptr<VzorkovaniKarty> Vytvor(const TKarta& karta) {
    return std::make_unique<T>(karta);
}

}  // namespace

const PopisZaznamu kZaznamMFX5380K{U_MFX5380K::SloupceZaznamu, Vytvor<U_MFX5380K::VzorkovaniZaznamu>};
const PopisZaznamu kZaznamGDV5830S{U_GDV::SloupceZaznamu, Vytvor<U_GDV::VzorkovaniZaznamu<U_GDV::kGDV5830S>>};
const PopisZaznamu kZaznamGDV5930S{U_GDV::SloupceZaznamu, Vytvor<U_GDV::VzorkovaniZaznamu<U_GDV::kGDV5930S>>};
const PopisZaznamu kZaznamLXR5120ST{U_LXR5120ST::SloupceZaznamu, Vytvor<U_LXR5120ST::VzorkovaniZaznamu>};
const PopisZaznamu kZaznamLXR5260ST{U_LXR5260ST::SloupceZaznamu, Vytvor<U_LXR5260ST::VzorkovaniZaznamu>};
