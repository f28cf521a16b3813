#include "app/PrikazovaRadka.h"

#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>

#include "app/Prikazy.h"
#include "app/PrikazyDIO.h"

namespace {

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


// Arguments pass through the parser as Latin-1: every byte is one character and comes
// back as the same byte, so a file name that is not valid UTF-8 (or not in the user's
// character set) reaches the file call exactly as the system gave it.
QString Q(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
std::string B(const QString& s) { return s.toLatin1().toStdString(); }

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

const std::vector<PopisPrikazu>& TabulkaPrikazu() {
    static const std::vector<PopisPrikazu> tabulka = {
        {{"list"}, {}, true, {}, "přehled karet jako text, s --json jako JSON", PrikazList},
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
    };
    return tabulka;
}

RozborRadky RozeberPrikazovouRadku(const std::vector<std::string>& argumenty) {
    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform); the program's own options are
    // written with two dashes and are accepted with one too.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption knihovna("knihovna", "", "CESTA");
    const QCommandLineOption json("json", "");
    const QCommandLineOption napoveda(QStringList{"h", "help", "?"}, "");
    const QCommandLineOption verze(QStringList{"v", "version"}, "");
    parser.addOptions({knihovna, json, napoveda, verze});
    // Every command's own options; the command found decides which of them it takes.
    std::vector<std::string> volbyPrikazu;
    for (const auto& p : TabulkaPrikazu()) {
        for (const auto& v : p.volby) {
            if (std::find(volbyPrikazu.begin(), volbyPrikazu.end(), v.jmeno) != volbyPrikazu.end()) continue;
            volbyPrikazu.push_back(v.jmeno);
            parser.addOption(v.hodnota != nullptr ? QCommandLineOption(v.jmeno, "", v.hodnota)
                                                  : QCommandLineOption(v.jmeno, ""));
        }
    }
    for (const auto& q : kVolbyQt) {
        parser.addOption(q.hodnota ? QCommandLineOption(q.jmeno, "", "hodnota") : QCommandLineOption(q.jmeno, ""));
    }

    QStringList radka{"trivalo"};
    for (const auto& a : argumenty) radka << Q(a);
    if (!parser.parse(radka)) return Chyba(B(parser.errorText()));

    if (parser.isSet(napoveda)) {
        RozborRadky r;
        r.akce = RozborRadky::Akce::Napoveda;
        return r;
    }
    if (parser.isSet(verze)) {
        RozborRadky r;
        r.akce = RozborRadky::Akce::Verze;
        return r;
    }

    RozborRadky r;
    if (parser.isSet(knihovna)) {
        const QStringList hodnoty = parser.values(knihovna);
        if (hodnoty.size() > 1) return Chyba("volba --knihovna je zadána vícekrát");
        const QString cesta = hodnoty.value(0);
        // "--knihovna --json list" would take "--json" for the file.
        if (cesta.isEmpty() || cesta.startsWith('-')) return Chyba("volba --knihovna potřebuje cestu ke knihovně");
        r.knihovnaZadana = true;
        r.knihovna = B(cesta);
    }
    r.volby.json = parser.isSet(json);

    for (const auto& q : kVolbyQt) {
        if (!parser.isSet(q.jmeno)) continue;
        if (std::string(q.jmeno) == "platform" || std::string(q.jmeno) == "display") r.platformaZadana = true;
        if (!q.hodnota) {
            r.argumentyQt.push_back(std::string("-") + q.jmeno);
            continue;
        }
        for (const QString& h : parser.values(q.jmeno)) {
            r.argumentyQt.push_back(std::string("-") + q.jmeno);
            r.argumentyQt.push_back(B(h));
        }
    }

    std::vector<std::string> pozicni;
    for (const QString& p : parser.positionalArguments()) pozicni.push_back(B(p));
    if (pozicni.empty()) {
        if (r.volby.json) return Chyba("volba --json patří k příkazu");
        for (const auto& v : volbyPrikazu) {
            if (parser.isSet(Q(v))) return Chyba("volba --" + v + " patří k příkazu");
        }
        r.akce = RozborRadky::Akce::Okno;
        return r;
    }

    // The command whose words begin the positional arguments; the longest one wins.
    const PopisPrikazu* nalezeny = nullptr;
    for (const auto& p : TabulkaPrikazu()) {
        if (p.slova.size() > pozicni.size()) continue;
        if (!std::equal(p.slova.begin(), p.slova.end(), pozicni.begin())) continue;
        if (nalezeny == nullptr || p.slova.size() > nalezeny->slova.size()) nalezeny = &p;
    }
    if (nalezeny == nullptr) return Chyba("neznámý příkaz '" + pozicni.front() + "'");
    const std::string jmeno = SlovaPrikazu(*nalezeny);
    r.volby.argumenty.assign(pozicni.begin() + static_cast<std::ptrdiff_t>(nalezeny->slova.size()), pozicni.end());
    if (r.volby.argumenty.size() != nalezeny->argumenty.size()) {
        std::string ocekava;
        for (const auto& a : nalezeny->argumenty) ocekava += " " + a;
        return Chyba("příkaz '" + jmeno + "' se zadává jako: trivalo " + jmeno + ocekava);
    }
    if (r.volby.json && !nalezeny->json) return Chyba("příkaz '" + jmeno + "' nemá volbu --json");
    for (const auto& v : volbyPrikazu) {
        if (!parser.isSet(Q(v))) continue;
        const auto vlastni = std::find_if(nalezeny->volby.begin(), nalezeny->volby.end(),
                                          [&](const VolbaPrikazu& w) { return v == w.jmeno; });
        if (vlastni == nalezeny->volby.end()) return Chyba("příkaz '" + jmeno + "' nemá volbu --" + v);
        if (vlastni->hodnota == nullptr) {
            r.volby.volby[v] = {""};
            continue;
        }
        const QStringList hodnoty = parser.values(Q(v));
        if (hodnoty.size() > 1 && !vlastni->opakovana) return Chyba("volba --" + v + " je zadána vícekrát");
        for (const QString& h : hodnoty) r.volby.volby[v].push_back(B(h));
    }
    r.akce = RozborRadky::Akce::Prikaz;
    r.prikaz = nalezeny;
    return r;
}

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
        radek.resize(radek.back() == '\n' ? radek.size() + 28 : 28, ' ');
        t += radek + p.popis + "\n";
        for (const auto& v : p.volby) {
            std::string r2 = std::string("      --") + v.jmeno + (v.hodnota ? std::string(" ") + v.hodnota : "");
            r2.resize(std::max<size_t>(r2.size() + 2, 28), ' ');
            t += r2 + v.popis + "\n";
        }
    }
    t +=
        "\n"
        "Volby:\n"
        "  --knihovna CESTA          ovladač karet z tohoto souboru místo hledání v systému\n"
        "  --json                    výsledek příkazu jako JSON\n"
        "  -h, --help                tato nápověda\n"
        "  -v, --version             verze programu\n"
        "\n"
        "Volby Qt pro okno, např. -platform offscreen, -style fusion:\n";
    std::string radek = " ";
    for (const auto& q : kVolbyQt) {
        const std::string volba = std::string(" -") + q.jmeno + (q.hodnota ? " X" : "");
        if (radek.size() + volba.size() > 80) {
            t += radek + "\n";
            radek = " ";
        }
        radek += volba;
    }
    t += radek + "\n";
    return t;
}

std::string TextVerzeProgramu() { return "Trivalo 1.00\n"; }
