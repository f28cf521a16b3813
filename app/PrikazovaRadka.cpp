/*
 * Turns the program's arguments into one decision: open the window, run a command, print the help
 * or the version, or report an error. Rozloz first splits the arguments by the spellings
 * ZnameVolby collects; RozeberPrikazovouRadku then checks the outcome against the command table
 * and fills a RozborRadky. No command runs here: the caller gets a pointer to a table row and the
 * values for it. The table feeds the option recognition, the checks and the help text, so a new
 * row reaches all three. The first error found ends the parse and travels back as text.
 */
#include "app/PrikazovaRadka.h"

#include <algorithm>
#include <optional>

#include "app/PrikazSamotest.h"
#include "app/Prikazy.h"
#include "app/PrikazZaznam.h"
#include "kontroly/TestKarty.h"
#include "app/PrikazyDIO.h"
#include "app/PrikazHistorie.h"

namespace {

// The members are plain pointers, not std::string, so that the table below can be constexpr. The
// names carry no dash.
struct VolbaQt {
    const char* jmeno;
    bool hodnota;  // takes a value
};

// Qt's own command line options that matter to a widget program on Linux. QApplication
// reads them from the arguments it is given; the program recognises them so that they
// are no unknown options, and hands them over in the form Qt reads ("-style", "fusion").
constexpr VolbaQt kVolbyQt[] = {
    {"platform", true},  {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"display", true},   {"geometry", true},           {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true}, {"session", true},         {"style", true},         {"stylesheet", true},
    {"reverse", false},  {"widgetcount", false},       {"nograb", false},       {"dograb", false},
    {"sync", false},
};

// The options the command line knows: the program's own, every command's own (the
// command found decides which of them it takes) and Qt's. Several spellings may name
// one option (-h, --help, -?).
struct ZnamaVolba {
    std::vector<std::string> jmena;  // the first is the option's name
    bool hodnota;                    // takes a value
};

// Commands that share an option name share one entry, and the first row met decides whether it
// takes a value, so rows using the same name must agree on that. Qt's names are appended last and
// without a duplicate check; the lookup in Rozloz takes the first match, so an own option would
// win over a Qt one of the same name.
std::vector<ZnamaVolba> ZnameVolby() {
    std::vector<ZnamaVolba> v = {{{"knihovna"}, true}, {{"json"}, false}, {{"help", "h", "?"}, false},
                                 {{"version", "v"}, false}, {{"no-history"}, false}};
    for (const auto& p : TabulkaPrikazu()) {
        for (const auto& w : p.volby) {
            // The left side is a std::string, so this compares text and not pointers. "out"
            // belongs to both `zone5 set` and `log` and is entered once.
            const bool uz = std::any_of(v.begin(), v.end(), [&](const ZnamaVolba& z) { return z.jmena[0] == w.jmeno; });
            if (!uz) v.push_back({{w.jmeno}, w.hodnota != nullptr});
        }
    }
    for (const auto& q : kVolbyQt) v.push_back({{q.jmeno}, q.hodnota});
    return v;
}

// The arguments split into options and positional arguments. An option is written
// with two dashes or one (--json, -json; Qt's own are single-dash words), its value
// after '=' or as the next argument, and may stand anywhere; "--" ends the options,
// and "-" alone is a positional argument. The arguments are taken as the bytes they
// are: nothing is converted on the way.
struct RozlozenaRadka {
    std::map<std::string, std::vector<std::string>> volby;  // by name: its values in order ("" for a switch)
    std::vector<std::string> pozicni;
    // Empty after a successful split. Otherwise the other two members hold just what stood before
    // the faulty argument.
    std::string chyba;

    bool Ma(const std::string& jmeno) const { return volby.count(jmeno) != 0; }
    // An option that was not given yields an empty vector, while a switch given twice yields two
    // empty strings.
    std::vector<std::string> Hodnoty(const std::string& jmeno) const {
        const auto it = volby.find(jmeno);
        return it == volby.end() ? std::vector<std::string>{} : it->second;
    }
};

RozlozenaRadka Rozloz(const std::vector<std::string>& argumenty) {
    const std::vector<ZnamaVolba> zname = ZnameVolby();
    RozlozenaRadka r;
    bool jenPozicni = false;
    for (size_t i = 0; i < argumenty.size(); ++i) {
        const std::string& a = argumenty[i];
        // A size below two covers the empty argument and "-" alone, and makes a[1] readable
        // further down. A positional argument that starts with a dash, such as "-5", has to stand
        // after "--".
        if (jenPozicni || a.size() < 2 || a[0] != '-') {
            r.pozicni.push_back(a);
            continue;
        }
        if (a == "--") {
            jenPozicni = true;
            continue;
        }
        std::string jmeno = a.substr(a[1] == '-' ? 2 : 1);
        std::optional<std::string> hodnota;
        // The first '=' is the separator, so a value may contain more of them: "--out=1=0x0F"
        // gives the name "out" and the value "1=0x0F".
        const size_t rovnase = jmeno.find('=');
        if (rovnase != std::string::npos) {
            // "--backup=" yields an empty value that still counts as given, so the next argument
            // is not consumed for it.
            hodnota = jmeno.substr(rovnase + 1);
            jmeno.resize(rovnase);
        }
        // The option as the user typed it, dashes included, for the error texts. For "--json=1"
        // the value and its '=' take 2 of the 8 characters, which leaves "--json".
        const std::string zapsana = a.substr(0, a.size() - (hodnota ? hodnota->size() + 1 : 0));
        // Only whole names match. Abbreviations are unknown options, and so are joined short
        // switches: "-hv" is looked up as the name "hv".
        const auto znama = std::find_if(zname.begin(), zname.end(), [&](const ZnamaVolba& z) {
            return std::find(z.jmena.begin(), z.jmena.end(), jmeno) != z.jmena.end();
        });
        if (znama == zname.end()) {
            r.chyba = "neznámá volba '" + zapsana + "'";
            return r;
        }
        if (znama->hodnota && !hodnota) {
            if (i + 1 >= argumenty.size()) {
                r.chyba = "volba " + zapsana + " potřebuje hodnotu";
                return r;
            }
            // The step past the value keeps the loop from reading it again as a positional
            // argument. The value is taken whatever it looks like, even "--" or another option's
            // name.
            hodnota = argumenty[++i];
        } else if (!znama->hodnota && hodnota) {
            r.chyba = "volba " + zapsana + " nemá hodnotu";
            return r;
        }
        // Stored under the first spelling, so "-h" and "-?" are both found as "help". A switch
        // stores an empty string because Ma looks for the key.
        r.volby[znama->jmena[0]].push_back(hodnota.value_or(""));
    }
    return r;
}

// Starts from a fresh result, so whatever the parse had filled in before the error is dropped and
// prikaz stays null.
RozborRadky Chyba(std::string text) {
    RozborRadky r;
    r.akce = RozborRadky::Akce::Chyba;
    r.chyba = std::move(text);
    return r;
}

std::string SlovaPrikazu(const PopisPrikazu& p) {
    std::string t;
    for (const auto& s : p.slova) t += (t.empty() ? "" : " ") + s;
    return t;
}

}  // namespace

// Built on the first call and never changed afterwards, so pointers to its rows, such as
// RozborRadky::prikaz, stay valid. An argument name ending in "..." is more than help text: the
// parser reads it as any number of values. Handlers index argumenty directly, relying on the count
// the parser enforces from the row.
const std::vector<PopisPrikazu>& TabulkaPrikazu() {
    static const std::vector<PopisPrikazu> tabulka = {
        {{"list"}, {}, true, {}, "přehled karet jako text, s --json jako JSON", PrikazList},
        {{"info"}, {"INDEX"}, true, {}, "identifikace a Info karty na řádku INDEX přehledu", PrikazInfo},
        {{"firmware", "backup"}, {"INDEX", "FILE"}, false, {}, "uloží obraz FPGA karty do souboru FILE",
         PrikazZalohaFirmware},
        {{"firmware", "write"},
         {"INDEX", "FILE"},
         false,
         {{"backup", "DIR", "nejdřív uloží stávající firmware do složky DIR", false},
          {"restore-on-failure", nullptr, "selže-li zápis, zapíše zálohu z --backup zpět", false}},
         "zapíše firmware FPGA ze souboru FILE, reboot FPGA, nová identifikace",
         PrikazZapisFirmware},
        {{"reboot"}, {"INDEX"}, false, {}, "restart karty: reboot FPGA a nová identifikace", PrikazReboot},
        {{"config", "show"}, {"INDEX"}, true, {}, "počáteční stav výstupů z konfigurační paměti",
         PrikazKonfiguraceCti},
        {{"config", "set"},
         {"INDEX"},
         false,
         {{"dout", "0xNN", "počáteční stav DOUT0-DOUT7 (bit n = DOUTn)", false},
          {"aout0", "V,V,V", "napětí AOUT0 pro 0÷5V, ±5V, 0÷10V (nebo V;V;V)", false},
          {"aout1", "V,V,V", "napětí AOUT1 pro 0÷5V, ±5V, 0÷10V (nebo V;V;V)", false}},
         "zapíše počáteční stav výstupů do konfigurační paměti",
         PrikazKonfiguraceZapis},
        // Digital I/O cards: ports and the power-up configuration in Zone5.
        {{"dio"}, {"INDEX"}, true, {}, "směry a stavy 48 linek karty GDV na řádku INDEX přehledu", PrikazDio},
        {{"zone5", "show"}, {"INDEX"}, true, {}, "počáteční stav karty GDV z EEPROM (Zone5)", PrikazZone5Show},
        {{"zone5", "set"},
         {"INDEX"},
         false,
         {{"dir", "0xNN", "směry portů (bit p = port p výstupem)", false},
          {"pullup", "on|off", "pull-up rezistory", false},
          {"out", "P=0xNN", "počáteční stav výstupů portu P (lze zadat vícekrát)", true}},
         "zapíše počáteční stav karty GDV; co není zadáno, zůstane podle Zone5",
         PrikazZone5Set},
        {{"selftest"},
         {"INDEX..."},
         true,
         {{"all", nullptr, "všechny karty přehledu místo INDEX...", false},
          {"report", "DIR", "protokol každé karty (JSON a HTML) do složky DIR", false},
          {"plug", "FILE", "propojka výstupů na vstupy popsaná v souboru FILE (JSON)", false}},
         "test karet na řádcích INDEX přehledu: kontroly s hodnotou, mezí a výsledkem",
         PrikazSamotest},
        // Every family: what the test tabs read, recorded.
        {{"log"},
         {"INDEX"},
         false,
         {{"interval", "MS", "interval mezi řádky v ms (výchozí 100; nejkratší je jedno měření karty)", false},
          {"duration", "S", "délka záznamu v sekundách (jinak do Ctrl+C)", false},
          {"samples", "N", "počet řádků (místo --duration)", false},
          {"out", "FILE", "nový soubor záznamu (jinak standardní výstup)", false},
          {"format", "csv|jsonl", "CSV (výchozí) nebo řádky JSON", false},
          {"excel", nullptr, "CSV se středníky a desetinnou čárkou", false}},
         "zaznamenává, co čtou testovací záložky karty, řádek po řádku",
         PrikazZaznam},
        // The card history.
        {{"history"},
         {"SERIAL..."},
         true,
         {{"card", "INDEX", "karta na řádku INDEX přehledu místo výrobního čísla", false},
          {"since", "DATE", "jen události od data (UTC, např. 2026-12-19)", false},
          {"kind", "KIND", "jen události druhu KIND (firmware-update, card-test, ...)", false},
          {"cards", nullptr, "jeden řádek na kartu: poslední firmware a test", false}},
         "historie karty: události od nejnovější, bez karty všech karet",
         PrikazHistorie},
    };
    return tabulka;
}

// The order of the checks decides which message wins. A failed split comes first, so "--bogus
// --help" is an error, while "foo --help" prints the help although no such command exists.
RozborRadky RozeberPrikazovouRadku(const std::vector<std::string>& argumenty) {
    const RozlozenaRadka parser = Rozloz(argumenty);
    if (!parser.chyba.empty()) return Chyba(parser.chyba);
    // Every command's own options; the command found decides which of them it takes.
    std::vector<std::string> volbyPrikazu;
    for (const auto& p : TabulkaPrikazu()) {
        for (const auto& v : p.volby) {
            if (std::find(volbyPrikazu.begin(), volbyPrikazu.end(), v.jmeno) == volbyPrikazu.end()) {
                volbyPrikazu.push_back(v.jmeno);
            }
        }
    }

    // Asked before the version, so the help wins when both are given.
    if (parser.Ma("help")) {
        RozborRadky r;
        r.akce = RozborRadky::Akce::Napoveda;
        return r;
    }
    if (parser.Ma("version")) {
        RozborRadky r;
        r.akce = RozborRadky::Akce::Verze;
        return r;
    }

    RozborRadky r;
    if (parser.Ma("knihovna")) {
        const std::vector<std::string> hodnoty = parser.Hodnoty("knihovna");
        if (hodnoty.size() > 1) return Chyba("volba --knihovna je zadána vícekrát");
        // Ma was true, so there is at least one value and front() is valid. A library path that
        // really begins with a dash can be given as "./-name".
        const std::string& cesta = hodnoty.front();
        // "--knihovna --json list" would take "--json" for the file.
        if (cesta.empty() || cesta[0] == '-') return Chyba("volba --knihovna potřebuje cestu ke knihovně");
        r.knihovnaZadana = true;
        r.knihovna = cesta;
    }
    // Only noted here; whether a command takes it is checked once the command is known.
    r.volby.json = parser.Ma("json");
    r.bezHistorie = parser.Ma("no-history");

    for (const auto& q : kVolbyQt) {
        if (!parser.Ma(q.jmeno)) continue;
        // Compared as std::string because == on two const char* would compare addresses.
        if (std::string(q.jmeno) == "platform" || std::string(q.jmeno) == "display") r.platformaZadana = true;
        if (!q.hodnota) {
            r.argumentyQt.push_back(std::string("-") + q.jmeno);
            continue;
        }
        // Each value gets its own pair of words: "-style a -style b" becomes four words in that
        // order. Different options follow the order of kVolbyQt, not that of the command line.
        for (const std::string& h : parser.Hodnoty(q.jmeno)) {
            r.argumentyQt.push_back(std::string("-") + q.jmeno);
            r.argumentyQt.push_back(h);
        }
    }

    const std::vector<std::string>& pozicni = parser.pozicni;
    // Without a command, an option that belongs to one is refused instead of ignored: "trivalo
    // --interval 50" is an error, not a window.
    if (pozicni.empty()) {
        if (r.volby.json) return Chyba("volba --json patří k příkazu");
        for (const auto& v : volbyPrikazu) {
            if (parser.Ma(v)) return Chyba("volba --" + v + " patří k příkazu");
        }
        r.akce = RozborRadky::Akce::Okno;
        return r;
    }

    // The command whose words begin the positional arguments; the longest one wins.
    const PopisPrikazu* nalezeny = nullptr;
    for (const auto& p : TabulkaPrikazu()) {
        // std::equal reads as many positional arguments as the command has words, so longer
        // commands must be skipped first. "firmware" alone therefore matches neither "firmware
        // backup" nor "firmware write".
        if (p.slova.size() > pozicni.size()) continue;
        if (!std::equal(p.slova.begin(), p.slova.end(), pozicni.begin())) continue;
        if (nalezeny == nullptr || p.slova.size() > nalezeny->slova.size()) nalezeny = &p;
    }
    if (nalezeny == nullptr) return Chyba("neznámý příkaz '" + pozicni.front() + "'");
    const std::string jmeno = SlovaPrikazu(*nalezeny);
    // For "firmware backup 0 a.bin" the two command words are skipped and {"0", "a.bin"} remains.
    r.volby.argumenty.assign(pozicni.begin() + static_cast<std::ptrdiff_t>(nalezeny->slova.size()), pozicni.end());
    // A last argument named "NAME..." takes any number of values, none included.
    const bool vice = !nalezeny->argumenty.empty() && nalezeny->argumenty.back().ends_with("...");
    // With {"INDEX..."} the test is 0 + 1 < 1 for no values, which is false, so none is accepted.
    // Names standing before the open-ended one would still be required. In the other case the
    // count must match exactly.
    if (vice ? r.volby.argumenty.size() + 1 < nalezeny->argumenty.size()
             : r.volby.argumenty.size() != nalezeny->argumenty.size()) {
        std::string ocekava;
        for (const auto& a : nalezeny->argumenty) ocekava += " " + a;
        return Chyba("příkaz '" + jmeno + "' se zadává jako: trivalo " + jmeno + ocekava);
    }
    if (r.volby.json && !nalezeny->json) return Chyba("příkaz '" + jmeno + "' nemá volbu --json");
    for (const auto& v : volbyPrikazu) {
        if (!parser.Ma(v)) continue;
        const auto vlastni = std::find_if(nalezeny->volby.begin(), nalezeny->volby.end(),
                                          [&](const VolbaPrikazu& w) { return v == w.jmeno; });
        if (vlastni == nalezeny->volby.end()) return Chyba("příkaz '" + jmeno + "' nemá volbu --" + v);
        if (vlastni->hodnota == nullptr) {
            // A repeated switch collapses to one empty value, so "--all --all" means the same as
            // "--all".
            r.volby.volby[v] = {""};
            continue;
        }
        const std::vector<std::string> hodnoty = parser.Hodnoty(v);
        if (hodnoty.size() > 1 && !vlastni->opakovana) return Chyba("volba --" + v + " je zadána vícekrát");
        r.volby.volby[v] = hodnoty;
    }
    r.akce = RozborRadky::Akce::Prikaz;
    r.prikaz = nalezeny;
    return r;
}

// The left column is measured in bytes, which equals its width on screen because the names in the
// table are ASCII. The descriptions may hold multi-byte letters, as nothing is aligned after them.
std::string TextNapovedy() {
    std::string t =
        "Použití: trivalo [volby] [příkaz [argumenty]] [volby]\n"
        "\n"
        "Bez příkazu otevře okno přehledu karet; bez displeje vypíše přehled jako 'trivalo list'.\n"
        "\n"
        "Příkazy:\n";
    for (const auto& p : TabulkaPrikazu()) {
        std::string radek = "  " + SlovaPrikazu(p);
        for (const auto& a : p.argumenty) radek += " " + a;
        if (p.json) radek += " [--json]";
        for (const auto& v : p.volby) radek += std::string(" [--") + v.jmeno + (v.hodnota ? std::string(" ") + v.hodnota : "") + "]";
        // A long command line gets its description on the next line.
        if (radek.size() + 2 > 28) radek += "\n";
        // Up to 26 characters are padded to column 28, leaving at least two blanks. "  firmware
        // backup INDEX FILE" has 28, so it got a line break above, and 28 blanks are added after
        // that break to put the description in the same column.
        radek.resize(radek.back() == '\n' ? radek.size() + 28 : 28, ' ');
        t += radek + p.popis + "\n";
        for (const auto& v : p.volby) {
            std::string r2 = std::string("      --") + v.jmeno + (v.hodnota ? std::string(" ") + v.hodnota : "");
            // Option lines are not broken; a long one just pushes its description right by two
            // blanks. "      --restore-on-failure" has 26 characters and lands exactly on 28.
            r2.resize(std::max<size_t>(r2.size() + 2, 28), ' ');
            t += r2 + v.popis + "\n";
        }
    }
    t +=
        "\n"
        "Volby:\n"
        "  --knihovna CESTA          ovladač karet z tohoto souboru místo hledání v systému\n"
        "  --json                    výsledek příkazu jako JSON\n"
        "  --no-history              nic nezapisuje do historie karet (jako TRIVALO_HISTORY=off)\n"
        "  -h, --help                tato nápověda\n"
        "  -v, --version             verze programu\n"
        "\n"
        "Volby Qt pro okno, např. -platform offscreen, -style fusion:\n";
    std::string radek = " ";
    for (const auto& q : kVolbyQt) {
        const std::string volba = std::string(" -") + q.jmeno + (q.hodnota ? " X" : "");
        // The break comes before the option that would pass 80 characters, so an option and its X
        // stay together.
        if (radek.size() + volba.size() > 80) {
            t += radek + "\n";
            radek = " ";
        }
        radek += volba;
    }
    t += radek + "\n";
    return t;
}

std::string TextVerzeProgramu() { return std::string("Trivalo ") + kVerzeProgramu + "\n"; }
