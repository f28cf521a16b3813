#include "drivers/VzorkovaniKarty.h"

#include "access/Hex.h"
#include "drivers/IdentitaKarty.h"

namespace {

// What a register reads when no card answers it: the PCI bus gives all ones. Both
// identity bytes reading so (logic type 0xFF, version 15.15) is taken for a card that
// does not answer, also when they read so from the start.
constexpr uint8_t kNikdoNeodpovida = 0xFF;

}  // namespace

std::vector<SloupecZaznamu> SloupceRady(const char* predpona, int pocet, const char* pripona, int desetin) {
    std::vector<SloupecZaznamu> s;
    for (int i = 0; i < pocet; ++i) s.push_back({predpona + std::to_string(i) + pripona, desetin});
    return s;
}

std::vector<SloupecZaznamu> SpojSloupce(std::initializer_list<std::vector<SloupecZaznamu>> casti) {
    std::vector<SloupecZaznamu> s;
    for (const auto& c : casti) s.insert(s.end(), c.begin(), c.end());
    return s;
}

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
