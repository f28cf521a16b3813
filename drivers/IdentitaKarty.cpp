/*
 * Fills a card record with its identity, from the microcontroller's text or from fixed texts, and
 * with its Card ID and logic bytes. The text is cut by fixed positions into record fields, and
 * later steps work from those fields: FpgaNabehlo reads StavFPGA and InfoKartyCardIDText reads
 * CardIDText, so identification has to run before them. The routines that read the card's windows
 * first check that the connection is open.
 */
#include "drivers/IdentitaKarty.h"

#include <cstdio>

#include "link/VRP.h"

namespace {

// Positions in the identity text, counted from 0.
constexpr size_t kTypoveOznaceni = 0;
constexpr size_t kVyrobniCislo = 16;
constexpr size_t kFirmwareMCU = 32;
constexpr size_t kFirmwareFPGA = 48;
constexpr size_t kDelkaPolozky = 16;
constexpr size_t kStavFPGA = 77;
constexpr size_t kVolbaCardID = 80;
constexpr size_t kCardIDPriC = 88;
constexpr size_t kCardIDJinak = 90;

constexpr const char* kNeniFpga = "boot error";
constexpr const char* kZadnyText = "none            ";

// The text as it can be shown: printable ASCII as it is, every other byte as \xNN
// (the identity text is raw bytes and the message goes to a UTF-8 user interface).
std::string Zobrazitelny(const std::string& text) {
    std::string s;
    for (char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative and print with extra F
        // digits; as uint8_t, 0xE1 gives \xE1, which with its terminator just fills the
        // five-character buffer.
        const auto b = static_cast<uint8_t>(c);
        if (b >= 0x20 && b < 0x7F) {
            s.push_back(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            s += hex;
        }
    }
    return s;
}

// Reads through BAR11 without a check of its own, so callers test Otevrena first.
void CtiLogiku(TKarta& karta) {
    karta.LogikaTyp = CtiBajt(karta.BAR11, IDENT_LOGIC_TYPE_REG);
    karta.LogikaVerze = CtiBajt(karta.BAR11, IDENT_LOGIC_VERSION_REG);
}

}  // namespace

void RozeberIdentitniText(const std::string& text, TKarta& karta) {
    // VRP_Povel_0 hands out exactly 96 characters; a shorter text is padded so that
    // no position is read beyond its end.
    std::string t = text;
    if (t.size() < VRP_DELKA_IDENTITY) t.resize(VRP_DELKA_IDENTITY, ' ');
    karta.TypoveOznaceni = t.substr(kTypoveOznaceni, kDelkaPolozky);
    karta.VyrobniCislo = t.substr(kVyrobniCislo, kDelkaPolozky);
    karta.FirmwareMCU = t.substr(kFirmwareMCU, kDelkaPolozky);
    karta.FirmwareFPGA = t.substr(kFirmwareFPGA, kDelkaPolozky);
    karta.StavFPGA = t.substr(kStavFPGA, 1);
    karta.CardIDText = t.substr(t[kVolbaCardID] == 'C' ? kCardIDPriC : kCardIDJinak, 1);
    // Has to follow the assignment of FirmwareFPGA above, which would otherwise overwrite the boot
    // error text.
    if (karta.StavFPGA == "0") karta.FirmwareFPGA = kNeniFpga;
}

bool FpgaNabehlo(const TKarta& karta) { return !karta.StavFPGA.empty() && karta.StavFPGA[0] == '1'; }

bool IdentifikaceKartyMCU(TKarta& karta, std::string& zprava) {
    if (karta.Otevrena == 0) {
        zprava = kZpravaKartaNeotevrena;
        return false;
    }
    VRP_Init(karta.BAR05);
    std::string text;
    if (!VRP_Povel_0(karta.BAR05, text, &karta.SouctyMCU)) {
        zprava = kZpravaChybaPovel0;
        return false;
    }
    // Reached only after the command succeeded, so a failed one leaves the identity texts of an
    // earlier identification in place.
    RozeberIdentitniText(text, karta);
    zprava = "Ok";
    return true;
}

bool IdentifikaceKartyDIO(TKarta& karta, const char* typ, std::string& zprava) {
    karta.TypoveOznaceni = typ;
    karta.VyrobniCislo = kZadnyText;
    karta.FirmwareMCU = kZadnyText;
    karta.FirmwareFPGA = kZadnyText;
    // This filler does not begin with "1", so FpgaNabehlo answers false for these cards.
    karta.StavFPGA = kZadnyText;
    karta.CardIDText = kZadnyText;
    zprava = "Ok";
    return true;
}

bool InfoKartyCardIDRegistr(TKarta& karta, std::string& zprava) {
    if (karta.Otevrena == 0) {
        zprava = kZpravaKartaNeotevrena;
        return false;
    }
    karta.LogikaTyp = 0;
    karta.LogikaVerze = 0;
    karta.CardID = 0;
    karta.InfoNacteno = 1;
    karta.CardID = CtiBajt(karta.BAR11, IDENT_CARDID_REG);
    CtiLogiku(karta);
    zprava = "Ok";
    return true;
}

bool InfoKartyCardIDText(TKarta& karta, std::string& zprava) {
    if (karta.Otevrena == 0) {
        zprava = kZpravaKartaNeotevrena;
        return false;
    }
    karta.LogikaTyp = 0;
    karta.LogikaVerze = 0;
    // Set before the digit is examined, so the record counts as loaded even when the answer is
    // false.
    karta.InfoNacteno = 1;
    const std::string& t = karta.CardIDText;
    // Exactly one character is accepted: "7" gives Card ID 7, while a space, a letter or the
    // 16-character filler of IdentifikaceKartyDIO gives 0 and an error message.
    const bool cislice = t.size() == 1 && t[0] >= '0' && t[0] <= '9';
    // Without a digit, 0 rather than whatever an earlier identification left there.
    karta.CardID = cislice ? static_cast<uint8_t>(t[0] - '0') : 0;
    CtiLogiku(karta);
    if (!cislice) {
        zprava = t.empty() ? std::string("Card ID chybí (karta není identifikována)")
                           : "Card ID \"" + Zobrazitelny(t) + "\" není číslice";
        return false;
    }
    zprava = "Ok";
    return true;
}
