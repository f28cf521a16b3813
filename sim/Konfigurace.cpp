// Reading and checking the simulator's JSON configuration.
#include "sim/Konfigurace.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "sim/Katalog.h"
#include "sim/KonfiguraceJson.h"
#include "sim/KonfiguraceMFX.h"
#include "sim/SouborStavu.h"
#include "platform/Program.h"
#include "platform/Soubory.h"

namespace sim {
namespace {

using nlohmann::json;

// Expands one entry of the OX952_FUNKCE list to a string literal followed by a comma, for an entry
// named Close "OX952_Close",. The arguments R and P are ignored here.
#define SIM_JMENO(jmeno, R, P) "OX952_" #jmeno,
// Position i in this array is taken as the Funkce with value i, by the cast in CtiPoruchu and by
// the index in JmenoFunkce, so the list and the enumeration must keep the same order. More names
// than POCET_FUNKCI_OX952 do not compile; fewer would leave null pointers at the end, which
// CtiPoruchu would compare with a string.
constexpr std::array<const char*, POCET_FUNKCI_OX952> jmenaFunkci{OX952_FUNKCE(SIM_JMENO)};
#undef SIM_JMENO

// Base pointers handed out are tokens that carry a 16-bit card index (KartaSim.cpp).
constexpr size_t MAX_KARET = 65535;
constexpr size_t DELKA_TEXTU = 16;
// Limits both the length of an EEPROM image and the word addresses, which therefore run from 0 to
// 63.
constexpr uint32_t POCET_SLOV_EEPROM = 64;

}  // namespace

// Helpers shared by the readers of the configuration's parts (KonfiguraceJson.h).
namespace konf {

using nlohmann::json;

// Throws and so never returns: callers go on after a failed check as if the value were good,
// without a return or an else. The message joins the path and the problem, for example
// "/cards/0/model: unknown model code 999".
[[noreturn]] void Chyba(const std::string& cesta, const std::string& co) {
    throw ChybaKonfigurace(cesta + ": " + co);
}

// The path of the whole document is the empty string, so a top-level key becomes "/cards" and not
// "//cards". Places that report the root itself must turn "" into "/".
std::string Pod(const std::string& cesta, const std::string& klic) { return cesta + "/" + klic; }
// Array elements count from 0: Pod("/cards", 2) gives "/cards/2".
std::string Pod(const std::string& cesta, size_t i) { return cesta + "/" + std::to_string(i); }

const char* Typ(const json& j) { return j.type_name(); }

// Unknown keys are errors: a misspelt key must not be ignored.
void JenZnameKlice(const json& obj, const std::string& cesta, std::initializer_list<const char*> klice) {
    // Runs before the loop, so a reader that starts with this call may use contains() and [] on
    // the value as an object afterwards.
    if (!obj.is_object()) Chyba(cesta.empty() ? "/" : cesta, std::string("expected an object, found ") + Typ(obj));
    for (const auto& [klic, hodnota] : obj.items()) {
        bool znamy = false;
        for (const char* k : klice) znamy = znamy || klic == k;
        if (!znamy) Chyba(cesta.empty() ? "/" : cesta, "unknown key \"" + klic + "\"");
    }
}

// A whole number: a JSON integer or a text with a hexadecimal number ("0x3F").
uint64_t Cislo(const json& j, const std::string& cesta, uint64_t max) {
    uint64_t v = 0;
    // The parser stores a whole number without a minus sign as unsigned, so a parsed number that
    // reaches the next branch was written with one. The order matters, because is_number_integer()
    // is true for unsigned numbers as well.
    if (j.is_number_unsigned()) {
        v = j.get<uint64_t>();
    } else if (j.is_number_integer()) {
        Chyba(cesta, "must not be negative");
    } else if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // The length of 3 to 18 characters means "0x" and 1 to 16 digits. Sixteen digits are
        // exactly 64 bits, so the accumulation below cannot overflow.
        if (s.size() < 3 || s.size() > 18 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X'))
            Chyba(cesta, "expected a number or a hexadecimal text such as \"0x3F\", found \"" + s + "\"");
        for (size_t i = 2; i < s.size(); ++i) {
            const char c = s[i];
            int d = -1;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            if (d < 0) Chyba(cesta, "not a hexadecimal number: \"" + s + "\"");
            // "0x3F" gives 3 after the first digit and 3 * 16 + 15 = 63 after the second.
            v = v * 16 + static_cast<uint64_t>(d);
        }
    } else {
        Chyba(cesta, std::string("expected a whole number, found ") + Typ(j));
    }
    // Callers pass the largest value of their target type or less, which is what lets them narrow
    // the result with a static_cast without losing bits.
    if (v > max) Chyba(cesta, std::to_string(v) + " is out of range (at most " + std::to_string(max) + ")");
    return v;
}

// Accepts an empty text; a caller that cannot use one has to refuse it itself, as Adresar does.
std::string Text(const json& j, const std::string& cesta) {
    if (!j.is_string()) Chyba(cesta, std::string("expected a text, found ") + Typ(j));
    return j.get<std::string>();
}

double Realne(const json& j, const std::string& cesta, double min, double max) {
    if (!j.is_number()) Chyba(cesta, std::string("expected a number, found ") + Typ(j));
    const double v = j.get<double>();
    // Written as a negated range test so that a NaN, for which both comparisons are false, is
    // refused too. Both limits belong to the range.
    if (!(v >= min && v <= max)) {
        char s[96];
        std::snprintf(s, sizeof s, "%g is out of range (%g to %g)", v, min, max);
        Chyba(cesta, s);
    }
    return v;
}

}  // namespace konf

namespace {

using namespace konf;

// Identity texts travel as ASCII in the microcontroller's 16-character fields.
std::string TextIdentity(const json& j, const std::string& cesta) {
    std::string s = Text(j, cesta);
    // The size counts bytes of UTF-8, so a text with accented letters may be reported as too long
    // before its characters are looked at. An empty text passes.
    if (s.size() > DELKA_TEXTU) Chyba(cesta, "longer than 16 characters: \"" + s + "\"");
    for (char c : s) {
        // Bytes of 0x80 and above are refused whether char is signed or not: as negative values
        // they fall below 0x20, as positive ones they lie above 0x7E.
        if (c < 0x20 || c > 0x7E) Chyba(cesta, "only printable ASCII characters are allowed: \"" + s + "\"");
    }
    return s;
}

// Takes the JSON values true and false alone; 0, 1 or the text "true" is an error.
bool Logicka(const json& j, const std::string& cesta) {
    if (!j.is_boolean()) Chyba(cesta, std::string("expected true or false, found ") + Typ(j));
    return j.get<bool>();
}

// Resolves a directory name against `zaklad`. With the base "/etc/sim" the text "../stav" becomes
// "/etc/stav"; an absolute path ignores the base, and with an empty base a relative path stays
// relative.
std::string Adresar(const json& j, const std::string& cesta, const std::string& zaklad) {
    std::string s = Text(j, cesta);
    if (s.empty()) Chyba(cesta, "empty directory name");
    std::filesystem::path p = platform::CestaZUtf8(s);
    if (p.is_relative() && !zaklad.empty()) p = platform::CestaZUtf8(zaklad) / p;
    // The normalisation works on the text alone and does not touch the disk, so the directory need
    // not exist yet. It also gives "a/./b" and "a/b" one spelling, which the comparison of state
    // files in CtiKonfiguraci relies on; symbolic links are not followed.
    return platform::ObecnaCesta(p.lexically_normal());
}

// Repeated addresses merge in the set, and an empty array gives an empty set. An address above 63
// is reported at its own element, for example "/cards/0/eeprom/failRead/2".
std::set<uint32_t> Adresy(const json& j, const std::string& cesta) {
    if (!j.is_array()) Chyba(cesta, std::string("expected an array of word addresses, found ") + Typ(j));
    std::set<uint32_t> s;
    for (size_t i = 0; i < j.size(); ++i)
        s.insert(static_cast<uint32_t>(Cislo(j[i], Pod(cesta, i), POCET_SLOV_EEPROM - 1)));
    return s;
}

KonfiguraceEeprom CtiEeprom(const json& j, const std::string& cesta) {
    JenZnameKlice(j, cesta, {"image", "failRead", "failWrite", "failCode", "throwRead", "throwWrite", "lostWrite"});
    KonfiguraceEeprom e;
    if (j.contains("image")) {
        const json& o = j["image"];
        const std::string c = Pod(cesta, "image");
        if (!o.is_array()) Chyba(c, std::string("expected an array of 16-bit words, found ") + Typ(o));
        // A shorter image is accepted and stored at the length given; nothing is padded here.
        if (o.size() > POCET_SLOV_EEPROM) Chyba(c, "more than 64 words");
        std::vector<uint16_t> slova;
        for (size_t i = 0; i < o.size(); ++i) slova.push_back(static_cast<uint16_t>(Cislo(o[i], Pod(c, i), 0xFFFF)));
        e.obraz = std::move(slova);
    }
    if (j.contains("failRead")) e.chybaCteni = Adresy(j["failRead"], Pod(cesta, "failRead"));
    if (j.contains("failWrite")) e.chybaZapisu = Adresy(j["failWrite"], Pod(cesta, "failWrite"));
    if (j.contains("throwRead")) e.vyjimkaCteni = Adresy(j["throwRead"], Pod(cesta, "throwRead"));
    if (j.contains("throwWrite")) e.vyjimkaZapisu = Adresy(j["throwWrite"], Pod(cesta, "throwWrite"));
    if (j.contains("lostWrite")) e.ztraceneZapisy = Adresy(j["lostWrite"], Pod(cesta, "lostWrite"));
    if (j.contains("failCode")) {
        e.kodChyby = static_cast<uint32_t>(Cislo(j["failCode"], Pod(cesta, "failCode"), 0xFFFFFFFFu));
        // Checked only when the key is given, so the structure's own default stays in force
        // without it.
        if (e.kodChyby == 0) Chyba(Pod(cesta, "failCode"), "0 means success; a failing word needs a non-zero code");
    }
    return e;
}

// `karta`: the card a per-card list belongs to; none for the top-level list, whose
// entries may name a card themselves.
Porucha CtiPoruchu(const json& j, const std::string& cesta, std::optional<int32_t> karta, size_t pocetKaret) {
    // In a card's own list the key "card" counts as unknown: the owner is already fixed by the
    // place of the entry, and a second index could contradict it.
    if (karta) JenZnameKlice(j, cesta, {"function", "return", "throw", "after", "times"});
    else JenZnameKlice(j, cesta, {"function", "card", "return", "throw", "after", "times"});
    Porucha p;
    if (!j.contains("function")) Chyba(cesta, "missing key \"function\"");
    const std::string jmeno = Text(j["function"], Pod(cesta, "function"));
    bool nalezena = false;
    for (int i = 0; i < POCET_FUNKCI_OX952; ++i) {
        // The name must be written in full with its "OX952_" prefix and in the same letter case.
        if (jmeno == jmenaFunkci[i]) {
            p.funkce = static_cast<Funkce>(i);
            nalezena = true;
        }
    }
    if (!nalezena) Chyba(Pod(cesta, "function"), "not a function of the library: \"" + jmeno + "\"");
    p.karta = karta;
    if (j.contains("card")) {
        // The limit here merely makes the cast to a signed index fit; the real bound is the next
        // check. With three cards the indexes 0 to 2 pass, while 3 gets through Cislo and is
        // refused below.
        p.karta = static_cast<int32_t>(Cislo(j["card"], Pod(cesta, "card"), MAX_KARET));
        if (static_cast<size_t>(*p.karta) >= pocetKaret)
            Chyba(Pod(cesta, "card"), "no card with index " + std::to_string(*p.karta));
    }
    // Covers both ways a card can be set, by the owning list and by the "card" key. An entry
    // without a card is accepted for every function.
    if (p.karta && !MaArgumentKarty(p.funkce))
        Chyba(cesta, jmeno + " has no card argument, so its fault cannot belong to one card");
    const bool maKod = j.contains("return");
    const bool maVyjimku = j.contains("throw");
    // The two flags are equal when both keys are given and also when neither is, so one comparison
    // refuses both cases.
    if (maKod == maVyjimku) Chyba(cesta, "give exactly one of \"return\" (a code) and \"throw\" (an exception text)");
    // Zero is accepted here, unlike in "failCode": a fault may make a call report success.
    if (maKod) p.kod = static_cast<uint32_t>(Cislo(j["return"], Pod(cesta, "return"), 0xFFFFFFFFu));
    if (maVyjimku) {
        p.vyjimka = true;
        p.text = Text(j["throw"], Pod(cesta, "throw"));
    }
    // Keys that are left out keep the defaults of Porucha, here as well as for "times".
    if (j.contains("after")) p.po = static_cast<uint32_t>(Cislo(j["after"], Pod(cesta, "after"), 0xFFFFFFFFu));
    if (j.contains("times")) p.kolikrat = static_cast<uint32_t>(Cislo(j["times"], Pod(cesta, "times"), 0xFFFFFFFFu));
    return p;
}

// One printable ASCII character given as a text ("C").
char Znak(const json& j, const std::string& cesta) {
    const std::string s = TextIdentity(j, cesta);
    // TextIdentity has already limited the text to printable ASCII, where one byte is one
    // character, so the size is the number of characters. This check refuses the empty text as
    // well as longer ones.
    if (s.size() != 1) Chyba(cesta, "expected one character, found \"" + s + "\"");
    return s[0];
}

// The longest frame the microcontroller's firmware accepts, in characters.
constexpr uint64_t MAX_RAMEC_MCU = 2 * (3 + 256 + 1) + 2;
// Ten minutes in microseconds; the value fits the 32-bit fields it limits.
constexpr uint64_t MAX_LATENCE_US = 600'000'000;

// Reads one fault of the microcontroller. The keys are not tied to the kind: "status" next to the
// kind "silent" is read and stored, and a key that is left out keeps the default of the structure.
PoruchaMikropocitace CtiPoruchuMikropocitace(const json& j, const std::string& cesta) {
    JenZnameKlice(j, cesta,
                  {"kind", "count", "position", "character", "status", "delayMs", "rule", "first", "commands", "blocks"});
    using D = PoruchaMikropocitace::Druh;
    // A new kind needs an entry here and a mention in the two messages below, which list the names
    // by hand.
    static const std::pair<const char*, D> druhy[] = {
        {"none", D::Zadna},   {"silent", D::Ticho},           {"short", D::Kratka}, {"long", D::Dlouha},
        {"notHex", D::Nehex}, {"writeStatus", D::StavZapisu}, {"slow", D::Pomala},
        {"wrongChecksum", D::Soucet},
    };
    PoruchaMikropocitace p;
    if (!j.contains("kind")) Chyba(cesta, "missing key \"kind\" (none, silent, short, long, notHex, writeStatus, slow or wrongChecksum)");
    const std::string druh = Text(j["kind"], Pod(cesta, "kind"));
    bool nalezen = false;
    for (const auto& [jmeno, d] : druhy) {
        if (druh == jmeno) {
            p.druh = d;
            nalezen = true;
        }
    }
    if (!nalezen)
        Chyba(Pod(cesta, "kind"),
              "unknown fault \"" + druh + "\" (none, silent, short, long, notHex, writeStatus, slow or wrongChecksum)");
    if (j.contains("count")) {
        p.pocet = static_cast<uint32_t>(Cislo(j["count"], Pod(cesta, "count"), 10'000));
        if (p.pocet == 0) Chyba(Pod(cesta, "count"), "must be above 0");
    }
    // The upper limit is the whole frame length computed above: 2 * (3 + 256 + 1) + 2 = 522.
    if (j.contains("position")) p.pozice = static_cast<uint32_t>(Cislo(j["position"], Pod(cesta, "position"), MAX_RAMEC_MCU));
    if (j.contains("character")) p.znak = Znak(j["character"], Pod(cesta, "character"));
    if (j.contains("status")) p.stav = static_cast<uint8_t>(Cislo(j["status"], Pod(cesta, "status"), 255));
    // At most 600,000 ms, the same ten minutes as MAX_LATENCE_US.
    if (j.contains("delayMs")) p.zpozdeniMs = static_cast<uint32_t>(Cislo(j["delayMs"], Pod(cesta, "delayMs"), 600'000));
    if (j.contains("rule")) {
        const std::string pravidlo = Text(j["rule"], Pod(cesta, "rule"));
        if (pravidlo == "sum") {
            p.pravidlo = PoruchaMikropocitace::Pravidlo::Soucet;
        } else if (pravidlo == "resultOnly") {
            p.pravidlo = PoruchaMikropocitace::Pravidlo::BezOzveny;
        } else {
            Chyba(Pod(cesta, "rule"), "unknown checksum rule \"" + pravidlo + "\" (sum or resultOnly)");
        }
    }
    if (j.contains("first")) p.prvnich = static_cast<uint32_t>(Cislo(j["first"], Pod(cesta, "first"), 1'000'000));
    if (j.contains("commands")) {
        const json& a = j["commands"];
        const std::string c = Pod(cesta, "commands");
        if (!a.is_array()) Chyba(c, std::string("expected an array of command codes, found ") + Typ(a));
        // Order and repeated codes are kept as written, and an empty array leaves the list empty,
        // the same as a missing key on a fresh structure.
        for (size_t i = 0; i < a.size(); ++i) p.povely.push_back(static_cast<uint8_t>(Cislo(a[i], Pod(c, i), 255)));
    }
    if (j.contains("blocks")) {
        const json& a = j["blocks"];
        const std::string c = Pod(cesta, "blocks");
        if (!a.is_array()) Chyba(c, std::string("expected an array of block numbers, found ") + Typ(a));
        for (size_t i = 0; i < a.size(); ++i) p.bloky.push_back(static_cast<uint16_t>(Cislo(a[i], Pod(c, i), 0xFFFF)));
    }
    return p;
}

}  // namespace

// Changes only the fields whose keys are present, so the caller must fill `k` with its defaults
// first. The function belongs to the namespace konf and is declared there, which is why the
// unnamed namespace is closed before it and opened again after it.
void konf::CtiMikropocitac(const json& j, const std::string& cesta, MikropocitacKonfigurace& k) {
    JenZnameKlice(j, cesta,
                  {"typeDesignation", "serialNumber", "firmwareMcu", "firmwareFpga", "cardIdCharacter", "selector",
                   "latencyUs", "blockProgrammingUs", "fault"});
    if (j.contains("typeDesignation")) k.typoveOznaceni = TextIdentity(j["typeDesignation"], Pod(cesta, "typeDesignation"));
    if (j.contains("serialNumber")) k.vyrobniCislo = TextIdentity(j["serialNumber"], Pod(cesta, "serialNumber"));
    if (j.contains("firmwareMcu")) k.firmwareMcu = TextIdentity(j["firmwareMcu"], Pod(cesta, "firmwareMcu"));
    if (j.contains("firmwareFpga")) k.firmwareFpga = TextIdentity(j["firmwareFpga"], Pod(cesta, "firmwareFpga"));
    if (j.contains("cardIdCharacter")) k.cardId = Znak(j["cardIdCharacter"], Pod(cesta, "cardIdCharacter"));
    if (j.contains("selector")) k.selektor = Znak(j["selector"], Pod(cesta, "selector"));
    if (j.contains("latencyUs")) {
        const json& l = j["latencyUs"];
        const std::string c = Pod(cesta, "latencyUs");
        JenZnameKlice(l, c, {"identify", "reboot", "read", "write"});
        // Pairs each key with the address of its field in `k`, so the loop writes straight into
        // the caller's structure and a missing key leaves its field alone.
        const std::pair<const char*, uint32_t*> latence[] = {
            {"identify", &k.latenceIdentifikaceUs},
            {"reboot", &k.latenceRebootuUs},
            {"read", &k.latenceCteniUs},
            {"write", &k.latenceZapisuUs},
        };
        for (const auto& [klic, cil] : latence) {
            if (l.contains(klic)) *cil = static_cast<uint32_t>(Cislo(l[klic], Pod(c, klic), MAX_LATENCE_US));
        }
    }
    if (j.contains("blockProgrammingUs"))
        k.programovaniBlokuUs =
            static_cast<uint32_t>(Cislo(j["blockProgrammingUs"], Pod(cesta, "blockProgrammingUs"), MAX_LATENCE_US));
    if (j.contains("fault")) {
        // One fault as an object, or several as an array of them.
        const json& f = j["fault"];
        const std::string c = Pod(cesta, "fault");
        // The key replaces the faults already in `k` instead of adding to them, so an empty array
        // removes them all.
        k.poruchy.clear();
        if (f.is_array()) {
            for (size_t i = 0; i < f.size(); ++i) k.poruchy.push_back(CtiPoruchuMikropocitace(f[i], Pod(c, i)));
        } else {
            // A value that is neither an array nor an object also comes here and is refused by
            // JenZnameKlice inside, with the path ending in "/fault" and no index.
            k.poruchy.push_back(CtiPoruchuMikropocitace(f, c));
        }
    }
}

namespace {

// Builds one card: the model comes first because it supplies the family's defaults, then the
// card's own keys, and last the microcontroller, which copies the finished identity. Defaults for
// the place and the serial number follow from `index`. The card's faults do not stay in the
// result; they are appended to the shared list `poruchy`, marked with the index.
KonfiguraceKarty CtiKartu(const json& j, const std::string& cesta, size_t index, const std::string& vychoziAdresar,
                          const std::string& zaklad, std::vector<Porucha>& poruchy) {
    JenZnameKlice(j, cesta,
                  {"model", "bus", "slot", "cardId", "logicId", "logicVersion", "typeDesignation", "serialNumber",
                   "firmwareMcu", "firmwareFpga", "fpgaBooted", "uartClock", "stateDir", "eeprom", "faults",
                   "irqLatencyUs", "ain", "din", "counters", "conversionTimeUs", "aoutRanges", "mcu", "ports",
                   "stuckBits", "removedAfterMs"});
    KonfiguraceKarty k;
    if (!j.contains("model")) Chyba(cesta, "missing key \"model\"");
    k.model = static_cast<uint32_t>(Cislo(j["model"], Pod(cesta, "model"), 0xFFFFFFFFu));
    const ModelKatalogu* m = NajdiModel(k.model);
    // Chyba does not return, so `m` is a valid catalogue entry from here on and is used without
    // further checks.
    if (m == nullptr) Chyba(Pod(cesta, "model"), "unknown model code " + std::to_string(k.model));

    // Cards without a place fill 32 slots of a bus and then go on to the next, starting at bus 1:
    // index 0 gets bus 1 slot 0, index 33 gets bus 2 slot 1. A default can meet a place written
    // out for another card; CtiKonfiguraci reports that.
    k.bus = static_cast<uint32_t>(j.contains("bus") ? Cislo(j["bus"], Pod(cesta, "bus"), 255) : 1 + index / 32);
    k.slot = static_cast<uint32_t>(j.contains("slot") ? Cislo(j["slot"], Pod(cesta, "slot"), 31) : index % 32);
    // The default repeats after ten cards: indexes 3 and 13 both get 3.
    k.cardId = static_cast<uint8_t>(j.contains("cardId") ? Cislo(j["cardId"], Pod(cesta, "cardId"), 255) : index % 10);
    k.logikaTyp = static_cast<uint8_t>(j.contains("logicId") ? Cislo(j["logicId"], Pod(cesta, "logicId"), 255)
                                                              : m->rodina->logikaTyp);
    k.logikaVerze = static_cast<uint8_t>(
        j.contains("logicVersion") ? Cislo(j["logicVersion"], Pod(cesta, "logicVersion"), 255) : 0x10);

    // The default from the catalogue does not pass through TextIdentity, so the catalogue has to
    // keep the 16-character limit itself. Model 752, whose name has 19 characters, therefore has
    // the designation "HBQ-2690W/QM9000" of exactly 16.
    k.typoveOznaceni = j.contains("typeDesignation")
                           ? TextIdentity(j["typeDesignation"], Pod(cesta, "typeDesignation"))
                           : m->VychoziOznaceni();
    if (j.contains("serialNumber")) {
        k.vyrobniCislo = TextIdentity(j["serialNumber"], Pod(cesta, "serialNumber"));
    } else {
        char s[17];
        // Index 0 gives "SIM-000001". The names of the state files are made from the serial
        // number, so moving a card without one to another position in the list makes it look for
        // different files.
        std::snprintf(s, sizeof s, "SIM-%06zu", index + 1);
        k.vyrobniCislo = s;
    }
    k.firmwareMcu =
        j.contains("firmwareMcu") ? TextIdentity(j["firmwareMcu"], Pod(cesta, "firmwareMcu")) : m->rodina->firmwareMcu;
    k.firmwareFpga =
        j.contains("firmwareFpga") ? TextIdentity(j["firmwareFpga"], Pod(cesta, "firmwareFpga")) : m->rodina->firmwareFpga;
    if (j.contains("fpgaBooted")) k.fpgaNabootovana = Logicka(j["fpgaBooted"], Pod(cesta, "fpgaBooted"));
    if (j.contains("uartClock")) {
        k.hodinyUart = static_cast<uint32_t>(Cislo(j["uartClock"], Pod(cesta, "uartClock"), 0xFFFFFFFFu));
        if (k.hodinyUart == 0) Chyba(Pod(cesta, "uartClock"), "must be above 0");
    }
    // The card's own directory takes the place of the common one. An empty result means that no
    // directory was configured, and CtiKonfiguraci then skips the check for a shared file.
    k.adresarStavu = j.contains("stateDir") ? Adresar(j["stateDir"], Pod(cesta, "stateDir"), zaklad) : vychoziAdresar;
    if (j.contains("eeprom")) k.eeprom = CtiEeprom(j["eeprom"], Pod(cesta, "eeprom"));
    if (j.contains("irqLatencyUs"))
        k.latencePreruseniUs = static_cast<uint32_t>(Cislo(j["irqLatencyUs"], Pod(cesta, "irqLatencyUs"), 100000));
    if (j.contains("removedAfterMs"))
        k.vyjmutaPoMs = static_cast<uint32_t>(Cislo(j["removedAfterMs"], Pod(cesta, "removedAfterMs"), 86'400'000));
    CtiVstupyMFX(j, cesta, *m, k.mfx);
    // Replaces the whole structure with the family's defaults, so it has to stand before
    // CtiVstupyLXR, which reads the card's keys into it.
    k.lxr = KonfiguraceLXR::Vychozi(*m->rodina);
    CtiVstupyLXR(j, cesta, *m, k.lxr);
    CtiPortyGDV(j, cesta, *m, k.gdv);
    if (j.contains("stuckBits")) {
        const json& a = j["stuckBits"];
        const std::string c = Pod(cesta, "stuckBits");
        if (!a.is_array()) Chyba(c, std::string("expected an array, found ") + Typ(a));
        for (size_t i = 0; i < a.size(); ++i) {
            const std::string ci = Pod(c, i);
            if (!a[i].is_object()) Chyba(ci, std::string("expected an object, found ") + Typ(a[i]));
            JenZnameKlice(a[i], ci, {"offset", "mask", "value", "afterWrites"});
            // The required keys are checked before they are read, because operator[] of a constant
            // JSON object must not be used with a key that is missing.
            for (const char* klic : {"offset", "mask", "value"}) {
                if (!a[i].contains(klic)) Chyba(ci, std::string("missing key \"") + klic + "\"");
            }
            ZaseknuteBity z;
            // Offsets up to 0x3FF cover 1024 bytes.
            z.offset = static_cast<uint32_t>(Cislo(a[i]["offset"], Pod(ci, "offset"), 0x3FF));
            z.maska = static_cast<uint8_t>(Cislo(a[i]["mask"], Pod(ci, "mask"), 0xFF));
            z.hodnota = static_cast<uint8_t>(Cislo(a[i]["value"], Pod(ci, "value"), 0xFF));
            if (a[i].contains("afterWrites"))
                z.poZapisech = static_cast<uint32_t>(Cislo(a[i]["afterWrites"], Pod(ci, "afterWrites"), 0xFFFFFFFFu));
            k.zaseknuteBity.push_back(z);
        }
    }
    if (j.contains("faults")) {
        const json& f = j["faults"];
        const std::string c = Pod(cesta, "faults");
        if (!f.is_array()) Chyba(c, std::string("expected an array, found ") + Typ(f));
        // SIZE_MAX stands for the number of cards because it is not needed: the bound applies to
        // the "card" key, which CtiPoruchu refuses in a card's own list.
        for (size_t i = 0; i < f.size(); ++i)
            poruchy.push_back(CtiPoruchu(f[i], Pod(c, i), static_cast<int32_t>(index), SIZE_MAX));
    }

    // The microcontroller answers with the card's identity unless its object sets another.
    k.mcu.typoveOznaceni = k.typoveOznaceni;
    // These copies must come after the card's keys are read and before CtiMikropocitac, which
    // overwrites what the "mcu" object names. A serial number set in that object changes the
    // answer alone; the state files still follow the card's own number.
    k.mcu.vyrobniCislo = k.vyrobniCislo;
    k.mcu.firmwareMcu = k.firmwareMcu;
    k.mcu.firmwareFpga = k.firmwareFpga;
    // The last decimal digit as a character: a cardId of 27 gives '7'.
    k.mcu.cardId = static_cast<char>('0' + k.cardId % 10);
    if (m->rodina->mikropocitac) k.mcu.blokuFpga = m->rodina->blokuFpga;
    if (j.contains("mcu")) {
        // An "mcu" object on a card whose family has no microcontroller is an error, not ignored,
        // for the same reason as an unknown key.
        if (!m->rodina->mikropocitac) Chyba(Pod(cesta, "mcu"), std::string("the ") + m->nazev + " has no microcontroller");
        CtiMikropocitac(j["mcu"], Pod(cesta, "mcu"), k.mcu);
    }
    // Set after the "mcu" object is read, and from the card's "fpgaBooted", so the two fields
    // always agree.
    k.mcu.obrazPlatny = k.fpgaNabootovana;
    return k;
}

// nlohmann's messages begin with "[json.exception.parse_error.101] parse error at ";
// the rest ("line 3, column 5: syntax error ...") is what a user needs.
std::string ZpravaSyntaxe(const char* what) {
    std::string s = what;
    // Cuts the bracketed tag only if the message really starts with it.
    // "[json.exception.out_of_range.406] number overflow parsing '1e999'" becomes "number overflow
    // parsing '1e999'"; it has no "parse error at " and passes the next step unchanged.
    if (auto z = s.find("] "); z != std::string::npos && s.rfind("[json.exception", 0) == 0) s = s.substr(z + 2);
    const std::string uvod = "parse error at ";
    if (s.rfind(uvod, 0) == 0) s = s.substr(uvod.size());
    return s;
}

// Follows the parser through the text, keeping the JSON path of the value it is at, so
// that a value the parser refuses (a number beyond a double's range) is reported at its
// key like every other problem of the content.
class CestaParseru {
public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    // The names and signatures of these callbacks are set by the library's SAX interface.
    // Returning true lets the parser go on; each finished value reports to Hodnota so that the
    // position in an enclosing array moves.
    bool null() { return Hodnota(); }
    bool boolean(bool) { return Hodnota(); }
    bool number_integer(number_integer_t) { return Hodnota(); }
    bool number_unsigned(number_unsigned_t) { return Hodnota(); }
    bool number_float(number_float_t, const string_t&) { return Hodnota(); }
    bool string(string_t&) { return Hodnota(); }
    bool binary(binary_t&) { return Hodnota(); }
    bool start_object(std::size_t) {
        // The key stays empty until key() fills it in for the first member.
        urovne_.push_back({false, 0, ""});
        return true;
    }
    bool key(string_t& klic) {
        urovne_.back().klic = klic;
        return true;
    }
    bool end_object() {
        // The level is removed before Hodnota is called, so the finished object counts as one
        // element of the array around it. In the opposite order that array's index would not move.
        urovne_.pop_back();
        return Hodnota();
    }
    bool start_array(std::size_t) {
        urovne_.push_back({true, 0, ""});
        return true;
    }
    bool end_array() {
        urovne_.pop_back();
        return Hodnota();
    }
    bool parse_error(std::size_t, const std::string&, const json::exception&) {
        // Joins the open levels from the outermost inwards. In {"cards":[{},{"bus":1e999}]} the
        // finished {} has moved the array's index to 1, so the levels give "cards", 1 and "bus",
        // and the path is "/cards/1/bus".
        for (const Uroven& u : urovne_) cesta_ += "/" + (u.pole ? std::to_string(u.index) : u.klic);
        if (cesta_.empty()) cesta_ = "/";
        return false;
    }

    // The path of the value where the parser stopped ("" when it did not stop).
    const std::string& Cesta() const { return cesta_; }

private:
    struct Uroven {
        bool pole;
        size_t index;  // an array's next element
        std::string klic;  // an object's current key
    };
    bool Hodnota() {
        // Objects need no step here, because key() replaces the name before the next member.
        if (!urovne_.empty() && urovne_.back().pole) ++urovne_.back().index;
        return true;
    }
    std::vector<Uroven> urovne_;
    std::string cesta_;
};

// Parses the text and turns the library's exceptions into ChybaKonfigurace. The handler for
// parse_error must stand first, since json::exception is its base class and would catch it too.
json Rozeber(const std::string& text) {
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        throw ChybaKonfigurace(ZpravaSyntaxe(e.what()));
    } catch (const json::exception& e) {
        // The text is well formed but holds a value the parser cannot keep: find where.
        CestaParseru cesta;
        // Goes through the same text a second time just to learn the path. The result is ignored,
        // as a stop at the refused value is what this pass is expected to end with.
        json::sax_parse(text, &cesta);
        Chyba(cesta.Cesta().empty() ? "/" : cesta.Cesta(), ZpravaSyntaxe(e.what()));
    }
}

}  // namespace

// Indexes without a bounds check, so `f` must be one of the library's functions.
const char* JmenoFunkce(Funkce f) { return jmenaFunkci[static_cast<size_t>(f)]; }

// These three functions concern the library or the whole system. CtiPoruchu uses the answer to
// refuse a fault that ties one of them to a card.
bool MaArgumentKarty(Funkce f) {
    return f != Funkce::InterfaceVersion && f != Funkce::DriverVersion && f != Funkce::CardsInSystem;
}

// The stem comes from the card's serial number, and the three files of a card differ in the suffix
// alone. Changing the number therefore leads to a new set of files.
std::string SouborEeprom(const KonfiguraceKarty& karta) { return JmenoSouboruStavu(karta.vyrobniCislo, ".eeprom"); }

std::string SouborMikropocitace(const KonfiguraceKarty& karta) { return JmenoSouboruStavu(karta.vyrobniCislo, ".mcu"); }

std::string SouborZapnuteKarty(const KonfiguraceKarty& karta) {
    return JmenoSouboruStavu(karta.vyrobniCislo, ".powered");
}

std::string VychoziAdresarZapnutehoPC() {
    const std::optional<std::string> beh = platform::PromennaProstredi("XDG_RUNTIME_DIR");
    // A variable that is set but empty counts as not set; otherwise the path would become relative
    // to the current directory.
    if (beh && !beh->empty()) return platform::ObecnaCesta(platform::CestaZUtf8(*beh) / "zorva_ox952-sim");
    std::error_code ec;
    // The overload with an error code does not throw; when it fails, the last line falls back to
    // "/tmp".
    const std::filesystem::path docasna = std::filesystem::temp_directory_path(ec);
#ifdef _WIN32
    const std::string jmeno = "zorva_ox952-sim";
#else
    // The temporary directory is commonly shared by all users, so the user's number keeps their
    // directories apart: user 1000 gets a name ending in "-1000".
    const std::string jmeno = "zorva_ox952-sim-" + std::to_string(getuid());
#endif
    return platform::ObecnaCesta((ec ? std::filesystem::path("/tmp") : docasna) / jmeno);
}

// Reads the whole configuration and throws ChybaKonfigurace at the first problem found, so a
// caller gets either a complete result or none. `adresarSouboru` is the base for relative state
// directories, both the common one and those of the cards.
KonfiguraceSimulatoru CtiKonfiguraci(const std::string& text, const std::string& adresarSouboru) {
    const json j = Rozeber(text);
    JenZnameKlice(j, "", {"interfaceVersion", "driverVersion", "stateDir", "pcStaysOn", "cards", "faults"});
    KonfiguraceSimulatoru k;
    k.verzeInterface = static_cast<uint32_t>(
        j.contains("interfaceVersion") ? Cislo(j["interfaceVersion"], "/interfaceVersion", 0xFFFFFFFFu) : 100);
    k.verzeDriver =
        static_cast<uint32_t>(j.contains("driverVersion") ? Cislo(j["driverVersion"], "/driverVersion", 0xFFFFFFFFu) : 100);
    const bool pcZapnute = j.contains("pcStaysOn") && Logicka(j["pcStaysOn"], "/pcStaysOn");
    // A PC that stays on keeps the cards' memories too: its cards always have a state directory.
    const std::string adresar = j.contains("stateDir") ? Adresar(j["stateDir"], "/stateDir", adresarSouboru)
                                : pcZapnute          ? VychoziAdresarZapnutehoPC()
                                                     : "";

    // The key is required even for a simulator without cards, so that a forgotten list is not
    // taken for an empty one.
    if (!j.contains("cards")) Chyba("/", "missing key \"cards\" (the list of simulated cards; [] for none)");
    const json& karty = j["cards"];
    if (!karty.is_array()) Chyba("/cards", std::string("expected an array, found ") + Typ(karty));
    if (karty.size() > MAX_KARET) Chyba("/cards", "more than 65535 cards");
    // Both maps lead from something that must be unique to the index of the card that took it
    // first, which the messages then name.
    std::map<std::pair<uint32_t, uint32_t>, size_t> mista;
    std::map<std::string, size_t> souboryStavu;
    for (size_t i = 0; i < karty.size(); ++i) {
        const std::string cesta = Pod("/cards", i);
        // Faults of the cards enter k.poruchy during this loop, in the order of the cards, and so
        // stand before the top-level ones added at the end.
        KonfiguraceKarty karta = CtiKartu(karty[i], cesta, i, adresar, adresarSouboru, k.poruchy);
        karta.pcZapnute = pcZapnute;
        // When the place is taken, emplace inserts nothing and returns the earlier entry, so
        // m->second is the other card's index. The defaults from CtiKartu are already filled in
        // and are compared as well.
        auto [m, novy] = mista.emplace(std::make_pair(karta.bus, karta.slot), i);
        if (!novy)
            Chyba(cesta, "bus " + std::to_string(karta.bus) + " slot " + std::to_string(karta.slot) +
                             " is already taken by card " + std::to_string(m->second));
        // The EEPROM and microcontroller files share their name stem, so one check covers both.
        if (!karta.adresarStavu.empty()) {
            // Compares the full path, so two cards may have the same serial number if their
            // directories differ. Without a state directory there is no file to share and equal
            // numbers are accepted.
            const std::string soubor =
                platform::ObecnaCesta(platform::CestaZUtf8(karta.adresarStavu) / SouborEeprom(karta));
            auto [s, jedinecny] = souboryStavu.emplace(soubor, i);
            if (!jedinecny)
                Chyba(Pod(cesta, "serialNumber"), "card " + std::to_string(s->second) +
                                                      " keeps its memories in the same file " + soubor +
                                                      "; give the cards different serial numbers or state directories");
        }
        k.karty.push_back(std::move(karta));
    }
    if (j.contains("faults")) {
        const json& f = j["faults"];
        if (!f.is_array()) Chyba("/faults", std::string("expected an array, found ") + Typ(f));
        // Has to follow the loop over the cards: the size passed here is the bound for the "card"
        // key, and before the loop it would be 0 and refuse every index.
        for (size_t i = 0; i < f.size(); ++i) k.poruchy.push_back(CtiPoruchu(f[i], Pod("/faults", i), std::nullopt, k.karty.size()));
    }
    return k;
}

const std::string& VychoziKonfiguraceJson() {
    // The static text is created at the first call and lives until the program ends, so the
    // returned reference stays valid. The cards cover each family of the catalogue, with model 512
    // for the one without a family model, and have different places and serial numbers, as
    // CtiKonfiguraci demands.
    static const std::string text = R"({
  "interfaceVersion": 100,
  "driverVersion": 101,
  "cards": [
    { "model": 576, "bus": 2, "slot": 4, "cardId": 1, "serialNumber": "SIM-000001" },
    { "model": 578, "bus": 2, "slot": 5, "cardId": 2, "serialNumber": "SIM-000002" },
    { "model": 770, "bus": 3, "slot": 0, "cardId": 3, "serialNumber": "SIM-000003" },
    { "model": 772, "bus": 3, "slot": 1, "cardId": 4, "serialNumber": "SIM-000004" },
    { "model": 528, "bus": 4, "slot": 0, "cardId": 5, "serialNumber": "SIM-000005" },
    { "model": 534, "bus": 4, "slot": 1, "cardId": 6, "serialNumber": "SIM-000006" },
    { "model": 512, "bus": 5, "slot": 2, "cardId": 7, "serialNumber": "SIM-000007" }
  ]
}
)";
    return text;
}

}  // namespace sim
