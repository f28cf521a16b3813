// trivalo.open and the card a script holds open: its identity, and the card operations
// of operations/ bound one to one. Each call releases the GIL while the
// card works and takes the card's own lock; a function the card's family does not have
// raises trivalo.Error ("unsupported") before the card is touched.
#include <pybind11/stl.h>

#include <filesystem>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "access/RodinyKaret.h"
#include "app/KartaPrikazu.h"
#include "app/Pruchod.h"
#include "cisla/Vstupy.h"
#include "drivers/Rodiny.h"
#include "drivers/TestRodiny.h"
#include "kontroly/Protokol.h"
#include "memory/FirmwareFPGA.h"
#include "operations/OperaceFirmware.h"
#include "operations/OperaceIdentifikace.h"
#include "operations/OperaceKonfigurace.h"
#include "operations/OperaceTestuKarty.h"
#include "operations/OperaceZone5.h"
#include "platform/Soubory.h"
#include "python/Vazba.h"

namespace fs = std::filesystem;

// Opens the card of one overview row and offers its operations to Python. The constructor finds
// the card and opens its session, and Zavri ends a running recording and then drops that session
// for good. A bound function first checks that the card is open and, where it needs one, the
// ability; then it checks its arguments, runs the operation without the GIL under the card's lock,
// and turns the outcome into Python data or an error through Vyhod. RegistrujKartu at the end ties
// these functions to the Python class and to trivalo.open.
KartaPython::KartaPython(int radek) : radek_(radek) {
    std::ostringstream err;
    // Checked before any search for the card. Python's negative indices are refused as well: -1
    // does not mean the last row.
    if (radek < 0 || radek >= kPocetSlotu) {
        Vyhod("trivalo.open: the index is the overview's row, 0 to " + std::to_string(kPocetSlotu - 1) + ", not " +
                  std::to_string(radek),
              "bad_value");
    }
    if (!NajdiKartu(radek, {}, karta_, err)) {
        // The search writes its message as lines for a console; as the text of an exception it
        // must not end in line breaks.
        std::string t = err.str();
        while (!t.empty() && t.back() == '\n') t.pop_back();
        Vyhod(t, "no_card");
    }
    // Kept in a local until Otevri succeeds. When it fails, Vyhod throws and the local destroys
    // the session, so sezeni_ is set only for a card that really opened.
    auto sezeni = std::make_unique<SezeniKarty>(karta_);
    std::string zprava;
    if (!sezeni->Otevri(zprava)) Vyhod(zprava, "open_failed");
    sezeni_ = std::move(sezeni);
}

// Does not go through Zavri(): a recording's callback is not called here and no closing error is
// raised. A script that wants to hear of a failed close has to call close() or use the with block.
KartaPython::~KartaPython() = default;

// sezeni_ is set once, in the constructor, and emptied by Zavri, so a card that was closed keeps
// failing here and has to be opened again as a new object.
void KartaPython::OverOtevrena() const {
    if (!sezeni_) Vyhod("the card of row " + std::to_string(radek_) + " is closed", "closed");
}

// Registers the one recording the card may have at a time; a second one is refused until the first
// is released. The pointer serves only as an identity for UvolniZaznam and is not dereferenced
// here; `konec` is what Zavri calls to end the recording.
void KartaPython::NastavKonecZaznamu(const void* zaznam, std::function<void()> konec) {
    if (zaznam_ != nullptr) {
        Vyhod("a recording already runs on the card of row " + std::to_string(radek_) + ": close it first", "busy");
    }
    zaznam_ = zaznam;
    konecZaznamu_ = std::move(konec);
}

// A caller that is not the registered recording changes nothing, so a late or repeated release by
// an old recording cannot drop the callback of a newer one.
void KartaPython::UvolniZaznam(const void* zaznam) {
    if (zaznam_ != zaznam) return;
    zaznam_ = nullptr;
    konecZaznamu_ = {};
}

// The recording is ended before the card's lock is taken, so its callback does not run with that
// lock held by this thread. The callback is called through a copy because UvolniZaznam empties
// konecZaznamu_, and a std::function must not be destroyed while it is executing.
void KartaPython::Zavri() {
    // The recording's end frees it (UvolniZaznam) while it runs.
    if (const std::function<void()> konec = konecZaznamu_; konec) konec();
    std::lock_guard zamek(zamek_);
    // A second close, or one that waited here while another thread closed the card, finds no
    // session and returns without an error.
    if (!sezeni_) return;
    std::string zprava;
    const bool zavrena = sezeni_->Zavri(zprava);
    // Dropped before the result is looked at: even after "close_failed" the card counts as closed,
    // and closing it again does nothing.
    sezeni_.reset();
    if (!zavrena) Vyhod(zprava, "close_failed");
}

namespace {

using KartaPtr = std::shared_ptr<KartaPython>;

// What a call needs the card's family (or, for the analog outputs, its model) to have.
enum class Schopnost { ObrazFpga, KonfiguracniBlok, AnalogoveVystupy, Zone5 };

// Joins one ability to its two texts, so the abilities list and the refusal in Potrebuje draw on
// the same row.
struct PopisSchopnosti {
    Schopnost S;
    const char* Jmeno;  // in the abilities list
    const char* Co;     // what the card lacks, in the refusal
};
// The order of the rows is the order of the names in the abilities list, except for Zone5, which
// Schopnosti leaves out of its loop and adds last. A new Schopnost needs a row here and a case in
// Ma.
constexpr PopisSchopnosti kSchopnosti[] = {
    {Schopnost::ObrazFpga, "firmware", "no FPGA image in its microcontroller"},
    {Schopnost::KonfiguracniBlok, "config", "no configuration memory in its microcontroller"},
    {Schopnost::AnalogoveVystupy, "aout", "no analog outputs"},
    {Schopnost::Zone5, "zone5", "no Zone5 (the digital I/O cards' power-up configuration)"},
};

// A model without a family has no abilities. Three of them are read from the family's record; the
// analog outputs are asked of the model, since cards of one family can differ in them. The
// NajdiModel result is used without a null test, which relies on a model code that has a family
// also having a model entry.
bool Ma(const TKarta& k, Schopnost s) {
    const PopisRodiny* r = RodinaKarty(k.KodModelu);
    if (r == nullptr) return false;
    switch (s) {
        case Schopnost::ObrazFpga: return r->ObrazFpga;
        case Schopnost::KonfiguracniBlok: return r->KonfiguracniBlok;
        case Schopnost::AnalogoveVystupy: return NajdiModel(k.KodModelu)->AnalogoveVystupy;
        case Schopnost::Zone5: return r->Zone5;
    }
    return false;
}

// trivalo.Error ("unsupported") when the card lacks what `funkce` needs, or is closed.
void Potrebuje(KartaPython& k, Schopnost s, const char* funkce) {
    // Comes before the ability test, so a closed card answers "closed" even when it lacks the
    // function too.
    k.OverOtevrena();
    if (Ma(k.Karta(), s)) return;
    for (const auto& p : kSchopnosti) {
        if (p.S == s) {
            Vyhod(k.Karta().Model + " (row " + std::to_string(k.Radek()) + ") has " + p.Co + ": " + funkce +
                      "() is not available on it",
                  "unsupported");
        }
    }
    // Reached only for an ability that has no row in kSchopnosti; the refusal then goes out
    // without saying what the card lacks.
    Vyhod(std::string(funkce) + "() is not available on " + k.Karta().Model, "unsupported");
}

// Reads only the identity and the family's record, so it works on a closed card too. For example,
// a family with an FPGA image, a configuration block, analog inputs and Zone5, on a model without
// analog outputs, gives "firmware", "config", "ain", "zone5".
std::vector<std::string> Schopnosti(const TKarta& k) {
    std::vector<std::string> v;
    for (const auto& p : kSchopnosti) {
        if (p.S != Schopnost::Zone5 && Ma(k, p.S)) v.push_back(p.Jmeno);
    }
    const PopisRodiny* r = RodinaKarty(k.KodModelu);
    if (r == nullptr) return v;
    if (r->AnalogoveVstupy) v.push_back("ain");
    // One pointer decides both names: a family with digital outputs is listed with digital inputs
    // as well. Here and below, a null pointer in the record means that the family lacks the
    // function.
    if (r->DigitalniVystupy != nullptr) {
        v.push_back("din");
        v.push_back("dout");
    }
    if (r->Citace != nullptr) v.push_back("counters");
    if (r->DigitalniIO != nullptr) v.push_back("ports");
    if (r->ZmerIRQ != nullptr) v.push_back("irq");
    if (r->Zaznam != nullptr) v.push_back("record");
    if (r->Zone5) v.push_back("zone5");
    return v;
}

// Gives an empty text for a model without a family, so reading card.family does not raise.
const char* JmenoRodiny(const TKarta& k) {
    const PopisRodiny* r = RodinaKarty(k.KodModelu);
    return r != nullptr ? r->Nazev : "";
}

// A JSON value of the program (a report) as Python objects.
py::object ZJson(const nlohmann::ordered_json& j) {
    // The value goes through JSON text and Python's own parser, which builds the nested dicts and
    // lists and keeps the order of the keys. The `replace` handler matters for texts that came
    // from a card: bytes that are not valid UTF-8 become U+FFFD, where the default handler would
    // throw. Needs the GIL.
    return py::module_::import("json").attr("loads")(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// ---- firmware ----

// The backup never replaces a file: an older backup under that name may be the only
// good image there is.
void SouborProZalohuVolny(const std::string& soubor) {
    // symlink_status looks at the entry itself and does not follow it, so a link whose target is
    // missing also counts as existing and the backup is not written through it.
    std::error_code chyba;
    if (!fs::exists(fs::symlink_status(platform::CestaZUtf8(soubor), chyba))) return;
    Vyhod("Soubor " + platform::NativniCesta(soubor) + " už existuje; záloha nikdy nepřepisuje soubor", "file_exists");
}

// The path is returned just as the script gave it. Any outcome other than Ulozena becomes an
// exception, so a returned path means that the backup was saved.
std::string ZalohaFirmwarePy(KartaPython& k, const std::string& cesta, py::object progress) {
    Potrebuje(k, Schopnost::ObrazFpga, "firmware_backup");
    // Asked before the card's lock is taken, so a name that is already in use costs no reading of
    // the card.
    SouborProZalohuVolny(cesta);
    PrubehPython prubeh(std::move(progress), "backup");
    ZalohaFirmware v = NaKarteBezGil(k, [&] { return ZalohujFirmwareKarty(k.Karta(), cesta, prubeh.Hlaseni()); });
    if (v.Stav != VysledekZalohy::Ulozena) Vyhod(v.Zprava, "backup_failed");
    return cesta;
}

// These names are what scripts compare against; they are repeated in the help text of UpdateResult
// and have to change together with it. The switch has no default, so a compiler can warn when a
// new outcome gets no name.
const char* JmenoVysledku(VysledekAktualizace v) {
    switch (v) {
        case VysledekAktualizace::Naprogramovana: return "programmed";
        case VysledekAktualizace::ZalohaSelhala: return "backup_failed";
        case VysledekAktualizace::ZapisNezacal: return "write_not_started";
        case VysledekAktualizace::ZapisPrerusen: return "write_interrupted";
        case VysledekAktualizace::RebootNeodpovedel: return "reboot_unanswered";
        case VysledekAktualizace::FpgaNenabehlo: return "fpga_not_booted";
        case VysledekAktualizace::NavratSelhal: return "not_identified";
    }
    return "";
}

// Holds copies of the update's results, filled once by AktualizacePy and read-only in Python.
// Uspech follows Vysledek: it is true just when the outcome is "programmed".
struct VysledekAktualizacePy {
    std::string Vysledek;
    bool Uspech = false;
    std::string Zprava;
    std::optional<std::string> Zaloha;
    uint32_t Zapsano = 0;
    bool RebootProveden = false;
    std::vector<std::string> Texty;
};

// Once the update has started, a failure is returned and not raised, because the caller then needs
// the details an exception text would lose: where the backup is, how many blocks were written and
// whether the reboot was answered.
VysledekAktualizacePy AktualizacePy(KartaPython& k, const std::string& soubor, std::optional<std::string> slozka,
                                    py::object progress) {
    Potrebuje(k, Schopnost::ObrazFpga, "firmware_update");
    std::string zprava;
    // The file first: nothing touches the card for a file that cannot be written.
    if (!OverSouborFirmware(soubor, zprava)) Vyhod(zprava, "bad_file");
    // With an error code passed in, a failing lookup does not throw; is_directory just gives
    // false, and the script gets "no_backup_folder" as it does for a missing folder.
    std::error_code chyba;
    if (slozka && !fs::is_directory(platform::CestaZUtf8(*slozka), chyba)) {
        Vyhod("Složka " + platform::NativniCesta(*slozka) + " pro záložní kopii nenalezena", "no_backup_folder");
    }
    PrubehPython prubeh(std::move(progress), "backup");
    ZadaniAktualizace zadani;
    zadani.Soubor = soubor;
    zadani.SlozkaZalohy = slozka.value_or("");
    // The family's record is used without a null test: Potrebuje has passed, and Ma says yes only
    // when there is a family.
    zadani.ZnakuZalohy = RodinaKarty(k.Karta().KodModelu)->ZnakuZalohy;
    // Switches the phase name that the progress callback receives; every phase other than Zaloha
    // is shown as "write". The lambda refers to `prubeh`, which therefore has to outlive the
    // update below.
    zadani.ZacatekFaze = [&](FazeFirmware f) { prubeh.Faze(f == FazeFirmware::Zaloha ? "backup" : "write"); };
    AktualizaceFirmware v = NaKarteBezGil(k, [&] { return AktualizujFirmware(k.Karta(), zadani, prubeh.Hlaseni()); });
    VysledekAktualizacePy r;
    r.Vysledek = JmenoVysledku(v.Stav);
    r.Uspech = v.Stav == VysledekAktualizace::Naprogramovana;
    r.Zprava = v.Zprava;
    // Left unset when no backup was made, so Python gets None and not an empty path.
    if (!v.Zaloha.empty()) r.Zaloha = v.Zaloha;
    r.Zapsano = v.Zapsano;
    r.RebootProveden = v.RebootProveden;
    r.Texty = prubeh.Texty();
    return r;
}

// The backup file is not checked here beforehand, as AktualizacePy does with its image: a bad file
// and a failed write both arrive as "restore_failed", told apart only by the operation's message.
void ObnovaPy(KartaPython& k, const std::string& zaloha, py::object progress) {
    Potrebuje(k, Schopnost::ObrazFpga, "firmware_restore");
    PrubehPython prubeh(std::move(progress), "restore");
    ObnovaFirmware v = NaKarteBezGil(k, [&] { return ObnovFirmware(k.Karta(), zaloha, prubeh.Hlaseni()); });
    if (!v.Obnoveno) Vyhod(v.Zprava, "restore_failed");
}

// Two outcomes return and two raise: an FPGA that did not boot is a result the script reads from
// 'outcome', while a failed reboot or a failed identification is an error.
py::dict RestartPy(KartaPython& k) {
    Potrebuje(k, Schopnost::ObrazFpga, "restart");
    PrubehPython prubeh(py::none(), "restart");
    RestartKarty v = NaKarteBezGil(k, [&] { return RestartujKartu(k.Karta(), {}, prubeh.Hlaseni()); });
    // The first two cases have no break because Vyhod throws; if it returned, they would run on
    // into the next case.
    switch (v.Stav) {
        case VysledekRestartu::RebootSelhal: Vyhod(v.Zprava, "reboot_failed");
        case VysledekRestartu::NavratSelhal: Vyhod(v.Zprava, "not_identified");
        case VysledekRestartu::Restartovana:
        case VysledekRestartu::FpgaNenabehlo: break;
    }
    py::dict d;
    d["outcome"] = v.Stav == VysledekRestartu::Restartovana ? "restarted" : "fpga_not_booted";
    d["message"] = v.Zprava;
    return d;
}

// ---- the configuration block ----

py::dict KonfiguraceNaSlovnik(const KartaPython& k, const PocatecniStav& stav, const std::string& zprava) {
    // The key 'aout' is present only for a card with analog outputs, so a script has to look for
    // it first. It holds two outputs of three ranges each: aout[1][2] is the second output's value
    // in the third range.
    py::dict d;
    d["dout"] = stav.DOUT;
    if (const AnalogoveVystupyTestu* a = AnalogoveVystupyKarty(k.Karta().KodModelu)) {
        py::list aout;
        for (size_t v = 0; v < 2; ++v) {
            py::list rozsahy;
            for (uint8_t r = 0; r < 3; ++r) {
                const uint16_t kod = stav.AOUT[v][r];
                py::dict x;
                x["range"] = a->NazevRozsahu(r);
                x["code"] = kod;
                // A code means a voltage only together with its range. The voltage is worked out
                // from the stored code, so after a write it can differ slightly from the number
                // the script passed in.
                x["volts"] = a->KodNaNapeti(r, kod);
                rozsahy.append(x);
            }
            aout.append(rozsahy);
        }
        d["aout"] = aout;
    }
    d["message"] = zprava;
    return d;
}

py::dict CtiKonfiguraciPy(KartaPython& k) {
    Potrebuje(k, Schopnost::KonfiguracniBlok, "read_config");
    PrubehPython prubeh(py::none(), "");
    KonfiguraceKarty v = NaKarteBezGil(k, [&] { return CtiKonfiguraciKarty(k.Karta(), prubeh.Hlaseni()); });
    // v.Hodnoty is used only after this test, so a failed read never hands its values to the
    // script.
    if (v.Stav != VysledekKonfigurace::Nactena) Vyhod(v.Zprava, "read_failed");
    return KonfiguraceNaSlovnik(k, v.Hodnoty, v.Zprava);
}

// The three voltages of one output for the ranges 0÷5V, ±5V and 0÷10V, each within its range.
std::array<uint16_t, 3> KodyAOUT(const AnalogoveVystupyTestu& a, const std::vector<double>& napeti, const char* jmeno) {
    // The index is the range number that NazevRozsahu and NapetiNaKod also take, so the two tables
    // must keep the family's order: r = 1 stands for -5.0 to 5.0 V.
    constexpr double kMin[3] = {0.0, -5.0, 0.0};
    constexpr double kMax[3] = {5.0, 5.0, 10.0};
    std::array<uint16_t, 3> kody{};
    // Has to come before the loop, which reads exactly three elements.
    if (napeti.size() != 3) {
        Vyhod(std::string(kChybaZadanychHodnot) + ": " + jmeno + " takes three voltages (0÷5V, ±5V, 0÷10V)",
              "bad_value");
    }
    for (uint8_t r = 0; r < 3; ++r) {
        // Written as a negated "inside" test so that NaN is refused too: every comparison with NaN
        // is false, and a test for "below or above" would let it through. The limits themselves
        // are allowed: for r = 0, 5.0 passes and -0.1 does not. The cast to 16 bits below makes no
        // check of its own.
        if (!(napeti[r] >= kMin[r] && napeti[r] <= kMax[r])) {
            Vyhod(std::string(kChybaZadanychHodnot) + ": " + jmeno + "[" + std::to_string(r) + "] " +
                      a.NazevRozsahu(r) + " " + TextDesetinny(kMin[r], 1) + " až " +
                      TextDesetinny(kMax[r], 1) + " V",
                  "bad_value");
        }
        kody[r] = static_cast<uint16_t>(a.NapetiNaKod(r, napeti[r]));
    }
    return kody;
}

// None in Python arrives as an empty optional and leaves its field of `zmena` unset. Setting
// fields only for given arguments is what lets the operation keep the rest of the block.
py::dict ZapisKonfiguraciPy(KartaPython& k, std::optional<int> dout, std::optional<std::vector<double>> aout0,
                            std::optional<std::vector<double>> aout1) {
    Potrebuje(k, Schopnost::KonfiguracniBlok, "write_config");
    // Every value is checked before the card is touched.
    ZmenaKonfigurace zmena;
    if (dout) {
        // The argument is an int and not a byte so that 256 or -1 gets this message; cut to a byte
        // unchecked, 256 would become 0.
        if (*dout < 0 || *dout > 0xFF) Vyhod(std::string(kChybaZadanychHodnot) + ": dout 0 až 255", "bad_value");
        zmena.DOUT = static_cast<uint8_t>(*dout);
    }
    // A second ability check, because a card can have the configuration block without analog
    // outputs. On such a card dout alone is accepted, while any aout argument is refused.
    if (aout0 || aout1) Potrebuje(k, Schopnost::AnalogoveVystupy, "write_config");
    // The voltages in the codes of the card's outputs, by its family's record (a card
    // given any has them).
    const AnalogoveVystupyTestu* a = AnalogoveVystupyKarty(k.Karta().KodModelu);
    if (aout0 && a != nullptr) zmena.AOUT[0] = KodyAOUT(*a, *aout0, "aout0");
    if (aout1 && a != nullptr) zmena.AOUT[1] = KodyAOUT(*a, *aout1, "aout1");
    // Follows the card and not the arguments: it is true for a card with analog outputs even when
    // only dout is given.
    zmena.SAOUT = a != nullptr;
    PrubehPython prubeh(py::none(), "");
    KonfiguraceKarty v = NaKarteBezGil(k, [&] { return ZapisKonfiguraciKarty(k.Karta(), zmena, prubeh.Hlaseni()); });
    if (v.Stav != VysledekKonfigurace::Zapsana) Vyhod(v.Zprava, "write_failed");
    return KonfiguraceNaSlovnik(k, v.Hodnoty, v.Zprava);
}

// ---- the card test ----

py::object SamotestPy(KartaPython& k, py::object plug, std::optional<std::string> slozka) {
    // Only an open card is required; no single ability is asked for, because the test is not tied
    // to one.
    k.OverOtevrena();
    std::optional<Propojka> propojka;
    if (!plug.is_none()) {
        Propojka p;
        std::string chyba;
        bool precteno = false;
        // A str is taken as a path, never as JSON text. os.fspath returns a str unchanged and asks
        // a path object such as pathlib.Path for its text; everything else goes to the branch that
        // treats it as data.
        if (py::isinstance<py::str>(plug) || py::hasattr(plug, "__fspath__")) {
            const std::string cesta = py::str(py::module_::import("os").attr("fspath")(plug));
            precteno = NactiPropojku(cesta, p, chyba);
        } else {
            // Turned back into text so that plug data go through a parser of the same JSON form.
            // Data that JSON cannot hold, such as a set, end in Python's own TypeError and not in
            // trivalo.Error.
            const std::string text = py::str(py::module_::import("json").attr("dumps")(plug));
            precteno = CtiPropojku(text, p, chyba);
        }
        if (!precteno) Vyhod(chyba, "bad_plug");
        propojka = p;
    }
    // The folder before the card is touched; one that does not exist yet is made.
    if (slozka) {
        std::error_code e;
        // Makes missing parent folders as well; a folder that already exists is no error.
        fs::create_directories(platform::CestaZUtf8(*slozka), e);
        if (e) {
            Vyhod("Složku " + platform::NativniCesta(*slozka) + " pro protokoly nelze vytvořit: " + e.message(),
                  "report_failed");
        }
    }
    ZadaniTestu zadani;
    // Points into the local `propojka`, which has to stay alive and unchanged until the test has
    // returned. A null pointer means a test without a plug.
    zadani.Zapojeni = propojka ? &*propojka : nullptr;
    zadani.Radek = k.Radek();
    TestKarty v = NaKarteBezGil(k, [&] { return OtestujKartu(k.Karta(), zadani); });
    // Built whatever the test found: a failed check raises nothing here, and the script reads it
    // from the report. The files are written from v.Protokol, so 'reportFiles', added below to
    // this JSON alone, appears only in the returned dict.
    nlohmann::ordered_json j = ProtokolJson(v.Protokol);
    if (slozka) {
        const UlozeniProtokolu u = UlozProtokolDoSlozky(v.Protokol, *slozka);
        if (!u.Ulozen) Vyhod("Chyba zápisu protokolu: " + u.Chyba, "report_failed");
        j["reportFiles"] = u.Soubory;
    }
    return ZJson(j);
}


// ---- identification and Info ----

// An identity text as the card gave it, one character per byte (the code of each byte
// is its character's), without the padding the Info tab shows.
py::str TextKarty(const std::string& t) {
    // The length 5 is needed because the set contains a NUL, at which a plain C string would end.
    // Only the ends are trimmed: for two spaces, "AB 1" and two NULs, z is 2 and k is 5, so 4
    // characters remain, with the inner space kept. A text of padding alone gives npos and becomes
    // empty.
    const size_t z = t.find_first_not_of(std::string(" \t\r\n\0", 5));
    const size_t k = t.find_last_not_of(std::string(" \t\r\n\0", 5));
    const std::string o = z == std::string::npos ? std::string() : t.substr(z, k - z + 1);
    // Latin-1 has a character for every byte, so decoding cannot fail on odd card data, where
    // UTF-8 could. The call returns a new reference, which reinterpret_steal takes over; borrowing
    // it would leak the string.
    return py::reinterpret_steal<py::str>(PyUnicode_DecodeLatin1(o.data(), static_cast<Py_ssize_t>(o.size()), nullptr));
}

py::dict CtiInfoPy(KartaPython& k) {
    k.OverOtevrena();
    const PopisRodiny* r = RodinaKarty(k.Karta().KodModelu);
    if (r == nullptr) Vyhod("Nepodporovaná karta", "unsupported");
    ZjisteniKarty z;
    std::vector<RadekInfo> radky;
    {
        // The order of these two lines matters. The GIL goes first, so waiting for the card does
        // not stop other Python threads; at the end of the block the lock is freed before the GIL
        // is taken back, so this thread never waits for the GIL while holding the card.
        py::gil_scoped_release bezGil;
        std::lock_guard zamek(k.Zamek());
        z = ZjistiKartu(k.Karta());
        // Read under the same lock as the identification, so no other call on this object can come
        // between the two.
        radky = RadkyInfo(k.Karta(), *r);
    }
    py::dict d;
    py::dict rows;
    for (const RadekInfo& radek : radky) rows[py::str(radek.Popisek)] = TextKarty(radek.Hodnota);
    d["rows"] = rows;
    d["status"] = z.Zprava;
    d["messages"] = z.Zpravy;
    // The dict is already filled here, but every case except Zjistena throws and so discards it;
    // the script never sees rows from a failed reading.
    switch (z.Stav) {
        case VysledekZjisteni::Zjistena: break;
        case VysledekZjisteni::Nepodporovana: Vyhod(z.Zprava, "unsupported");
        case VysledekZjisteni::Neotevrena: Vyhod(z.Zprava, "closed");
        case VysledekZjisteni::IdentifikaceSelhala: Vyhod(z.Zprava, "not_identified");
        case VysledekZjisteni::InfoSelhalo: Vyhod(z.Zprava, "read_failed");
    }
    return d;
}

// ---- Zone5 ----

py::dict Zone5NaSlovnik(const Zone5Karty& v) {
    py::dict d;
    d["direction"] = v.Hodnoty.Smer;
    // Only the exact value GDV_PULLUP_ON reads as True; any other byte gives False.
    d["pullup"] = v.Hodnoty.PullUp == GDV_PULLUP_ON;
    d["outputs"] = std::vector<int>(v.Hodnoty.Vystupy.begin(), v.Hodnoty.Vystupy.end());
    d["message"] = v.Zprava;
    return d;
}

py::dict CtiZone5Py(KartaPython& k) {
    Potrebuje(k, Schopnost::Zone5, "read_zone5");
    PrubehPython prubeh(py::none(), "");
    Zone5Karty v;
    {
        py::gil_scoped_release bezGil;
        std::lock_guard zamek(k.Zamek());
        v = CtiZone5Karty(k.Karta(), prubeh.Hlaseni().Texty);
    }
    // NeniDIO gets the same outcome as the refusal in Potrebuje, so a script has one case to
    // handle, whichever of the two checks noticed it.
    if (v.Stav != VysledekZone5::Nactena) Vyhod(v.Zprava, v.Stav == VysledekZone5::NeniDIO ? "unsupported" : "read_failed");
    return Zone5NaSlovnik(v);
}

// Accepts whole numbers from 0 to `nejvic`; with 0x3F, 63 passes and 64 is refused. The bool test
// is needed because bool is a subclass of int in Python, and True would otherwise be written as 1.
// The type is tested before the first cast.
uint8_t BajtZone5(const py::handle& h, const std::string& pole, int nejvic) {
    const std::string povoleno = "celé číslo 0 až " + std::to_string(nejvic);
    if (!py::isinstance<py::int_>(h) || py::isinstance<py::bool_>(h) || h.cast<long long>() < 0 ||
        h.cast<long long>() > nejvic) {
        Vyhod(TextChybyHodnoty(pole, py::str(h).cast<std::string>(), povoleno), "bad_value");
    }
    return static_cast<uint8_t>(h.cast<long long>());
}

py::dict ZapisZone5Py(KartaPython& k, py::object direction, std::optional<bool> pullup, py::object outputs) {
    Potrebuje(k, Schopnost::Zone5, "write_zone5");
    // Every value is checked before the card is touched.
    ZmenaZone5 zmena;
    // Six ports take one bit each, so 0x3F is the highest value. For example, 0x05 has bits 0 and
    // 2 set and makes ports 0 and 2 outputs.
    if (!direction.is_none()) zmena.Smer = BajtZone5(direction, "direction", 0x3F);
    // The optional separates False, which asks for 0x00, from None, which leaves the field unset.
    if (pullup) zmena.PullUp = *pullup ? GDV_PULLUP_ON : uint8_t{0x00};
    if (!outputs.is_none()) {
        // Shared by the dict and the list form, so both follow the same rules for ports and
        // values. It only fills `zmena`; a bad entry throws before anything has reached the card.
        const auto dej = [&](long long port, const py::handle& h) {
            if (port < 0 || port >= GDV_POCET_PORTU) {
                Vyhod(TextChybyHodnoty("outputs: port", std::to_string(port), "celé číslo 0 až 5"), "bad_value");
            }
            // Comes after the check of the port number, so {7: None} is still refused although it
            // would change nothing.
            if (h.is_none()) return;
            zmena.Vystupy[static_cast<size_t>(port)] = BajtZone5(h, "outputs[" + std::to_string(port) + "]", 0xFF);
        };
        if (py::isinstance<py::dict>(outputs)) {
            // Only the ports named as keys are changed: {2: 255} sets port 2 and leaves the other
            // five alone.
            for (const auto& [p, h] : outputs.cast<py::dict>()) dej(p.cast<long long>(), h);
        } else {
            const auto seznam = outputs.cast<py::sequence>();
            // A longer list is refused as a whole. A shorter one is accepted and leaves the
            // remaining ports as they are: [1, None, 3] sets port 0 to 1 and port 2 to 3.
            if (seznam.size() > GDV_POCET_PORTU) {
                Vyhod(TextChybyHodnoty("outputs", py::str(outputs).cast<std::string>(), "six ports"), "bad_value");
            }
            for (size_t p = 0; p < seznam.size(); ++p) dej(static_cast<long long>(p), seznam[p]);
        }
    }
    PrubehPython prubeh(py::none(), "");
    Zone5Karty v;
    {
        py::gil_scoped_release bezGil;
        std::lock_guard zamek(k.Zamek());
        v = ZapisZone5Karty(k.Karta(), zmena, prubeh.Hlaseni().Texty);
    }
    // Nactena counts as success beside Zapsana. The other three cases end in Vyhod, which throws,
    // so they need no break.
    switch (v.Stav) {
        case VysledekZone5::Zapsana:
        case VysledekZone5::Nactena: break;
        case VysledekZone5::NeniDIO: Vyhod(v.Zprava, "unsupported");
        case VysledekZone5::ChybaCteni: Vyhod(v.Zprava, "read_failed");
        case VysledekZone5::ChybaZapisu: Vyhod(v.Zprava, "write_failed");
    }
    return Zone5NaSlovnik(v);
}

}  // namespace

// Called with the module being built. The functions above become methods because their first
// parameter is the card; their help texts are the contract with scripts, so a changed outcome name
// or dict key has to be changed there too.
void RegistrujKartu(py::module_& m) {
    // Registered before Card, because pybind11 writes a method's signature when it is defined:
    // firmware_update then shows this class by its Python name.
    py::class_<VysledekAktualizacePy>(m, "UpdateResult", "What a firmware update ended with.")
        .def_readonly("outcome", &VysledekAktualizacePy::Vysledek,
                      "\"programmed\", \"backup_failed\", \"write_not_started\", \"write_interrupted\" (an "
                      "incomplete image on the card: write the backup back), \"reboot_unanswered\" (written; the "
                      "FPGA runs its previous image until the next restart), \"fpga_not_booted\", \"not_identified\".")
        .def_readonly("ok", &VysledekAktualizacePy::Uspech, "True only for \"programmed\".")
        .def_readonly("message", &VysledekAktualizacePy::Zprava, "The outcome's text as the program shows it.")
        .def_readonly("backup", &VysledekAktualizacePy::Zaloha, "The backup this update made, or None.")
        .def_readonly("blocks_written", &VysledekAktualizacePy::Zapsano)
        .def_readonly("reboot_answered", &VysledekAktualizacePy::RebootProveden)
        .def_readonly("messages", &VysledekAktualizacePy::Texty, "The status texts on the way.")
        .def("__bool__", [](const VysledekAktualizacePy& v) { return v.Uspech; })
        .def("__repr__", [](const VysledekAktualizacePy& v) { return "<trivalo.UpdateResult " + v.Vysledek + ">"; });

    // The holder is a shared_ptr, as made by `open` below. __enter__ hands back that same pointer,
    // so the name after `as` is the very card that was opened and not a copy.
    py::class_<KartaPython, KartaPtr>(m, "Card",
                                      "An open card: its connection and its lock, held until close() or the end of "
                                      "the with block. Only the calls its family has work; the others raise "
                                      "trivalo.Error with outcome \"unsupported\".")
        .def("__enter__", [](KartaPtr k) { return k; })
        .def("__exit__",
             [](KartaPython& k, py::object, py::object, py::object) {
                 {
                     // Closing waits for the card's lock. A call in another thread may hold that
                     // lock while its progress callback needs the GIL, so waiting here with the
                     // GIL held could block both for good.
                     py::gil_scoped_release bezGil;
                     k.Zavri();
                 }
                 // False lets an exception from the with block go on to the caller; closing the
                 // card does not swallow it.
                 return false;
             })
        .def(
            "close",
            [](KartaPython& k) {
                py::gil_scoped_release bezGil;
                k.Zavri();
            },
            "Closes the card and frees its lock; trivalo.Error when closing fails. A closed card stays closed.")
        .def_property_readonly("is_open", &KartaPython::Otevrena)
        .def_property_readonly("row", &KartaPython::Radek)
        .def_property_readonly("model", [](KartaPython& k) { return k.Karta().Model; })
        .def_property_readonly("family", [](KartaPython& k) { return JmenoRodiny(k.Karta()); })
        .def_property_readonly("abilities", [](KartaPython& k) { return Schopnosti(k.Karta()); },
                               "What the card's family (and model) has: \"firmware\", \"config\", \"aout\", "
                               "\"ain\", \"din\", \"dout\", \"counters\", \"ports\", \"irq\", \"record\", \"zone5\".")
        .def_property_readonly("info", [](KartaPython& k) { return PopisZKarty(k.Radek(), k.Karta()); },
                               "The card's identity (CardInfo) as the identification last read it: the start-up "
                               "walk's at open, read_info()'s or the card test's since.")
        .def("read_info", &CtiInfoPy,
             "Identifies the card again and reads its Info tab: {'rows': {caption: value} (the tab's rows in "
             "its order, the captions in Czech as the tab has them, e.g. 'Výrobní číslo'), 'status': 'Ok', "
             "'messages': [...]}; card.info shows the new identity after it. trivalo.Error "
             "(\"not_identified\", \"read_failed\") with the card's text when a step fails.")
        .def("read_zone5", &CtiZone5Py,
             "Zone5, the power-up configuration in the bridge EEPROM (digital I/O cards): {'direction': "
             "0x00-0x3F (bit p = port p an output, the model's rule applied), 'pullup': bool, 'outputs': [6 "
             "power-up values], 'message': ...}. trivalo.Error (\"read_failed\") with the card's text.")
        .def("write_zone5", &ZapisZone5Py, py::arg("direction") = py::none(), py::arg("pullup") = py::none(),
             py::arg("outputs") = py::none(),
             "Writes the given values into Zone5 (what is not given keeps what Zone5 holds, which is read "
             "first): direction 0x00-0x3F, pullup, outputs as a dict {port: byte} or a list of six with None "
             "for a port left as it is. Takes effect at the card's next power-up. Returns what read_zone5 "
             "returns. A bad value raises trivalo.Error (\"bad_value\") and changes nothing; \"read_failed\" "
             "when Zone5 cannot be read and not every value is given, \"write_failed\".")
        .def("firmware_backup", &ZalohaFirmwarePy, py::arg("path"), py::arg("progress") = py::none(),
             "Reads the FPGA image (1536 blocks) into the new file `path` (never over an existing entry) and "
             "returns the path. progress(phase, done, total) is called before every block with phase "
             "\"backup\". Ctrl+C or an exception of progress stops it between blocks and leaves no file of "
             "that name (the unfinished one is removed). trivalo.Error (\"backup_failed\", \"file_exists\").")
        .def("firmware_update", &AktualizacePy, py::arg("path"), py::arg("backup_dir") = py::none(),
             py::arg("progress") = py::none(),
             "The window's update: the backup into backup_dir (when given), the write, the FPGA reboot, the "
             "waits and the identification again. Returns an UpdateResult for every outcome the update "
             "reached; trivalo.Error only when it cannot start (\"unsupported\", \"bad_file\", "
             "\"no_backup_folder\"). progress(phase, done, total) with phase \"backup\" or \"write\".")
        .def("firmware_restore", &ObnovaPy, py::arg("path"), py::arg("progress") = py::none(),
             "Writes a backup back (after an interrupted write), progress with phase \"restore\". "
             "trivalo.Error (\"restore_failed\").")
        .def("restart", &RestartPy,
             "The card's restart: FPGA reboot, a second's wait, identification. Returns {'outcome': "
             "'restarted' | 'fpga_not_booted', 'message': ...}; trivalo.Error (\"reboot_failed\", "
             "\"not_identified\").")
        .def("read_config", &CtiKonfiguraciPy,
             "The power-up state in the configuration block: {'dout': int, 'aout': [[{'range', 'code', "
             "'volts'} x3] x2] (cards with analog outputs), 'message': ...}.")
        .def("write_config", &ZapisKonfiguraciPy, py::arg("dout") = py::none(), py::arg("aout0") = py::none(),
             py::arg("aout1") = py::none(),
             "Changes the given fields of the configuration block (every other byte keeps what it holds): "
             "dout 0-255, aout0/aout1 three voltages for 0÷5V, ±5V, 0÷10V. Returns what read_config returns. "
             "A bad value raises trivalo.Error (\"bad_value\", \"Chyba zadaných hodnot ...\") and changes nothing.")
        .def("selftest", &SamotestPy, py::arg("plug") = py::none(), py::arg("report_dir") = py::none(),
             "The card test, as `trivalo selftest` runs it: returns the JSON report's data (dict: 'card', "
             "'checks', 'passed', 'summary', ...). plug: a loop-back plug, as a file path or as its JSON data "
             "(dict). report_dir: writes the JSON and HTML reports there as --report does ('reportFiles').");

    m.def(
        "open",
        [](int index) {
            // Opening can take a while, and other Python threads run meanwhile. The constructor
            // therefore works without the GIL and must not touch Python objects; the pointer
            // becomes a Python object only after the lambda has returned and the GIL is held
            // again.
            py::gil_scoped_release bezGil;
            return std::make_shared<KartaPython>(index);
        },
        py::arg("index"),
        "Opens the card of the overview's row `index` (as the commands' INDEX), found by the start-up walk, "
        "and takes its lock: `with trivalo.open(0) as card: ...` holds both for the block. trivalo.Error "
        "(\"no_card\", \"open_failed\" with the reason, e.g. another program holding the card).");
}
