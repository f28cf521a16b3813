/*
 * Runs the commands that list cards, show their identity, back up and write firmware, reboot, and
 * read or write the power-up configuration. Apart from the list, each one checks its arguments
 * first and then gives SOtevrenouKartou a callback that works on the opened card and returns an
 * exit status. Those callbacks send results to `out` and progress and failures to `err`, so stdout
 * can be piped. The list instead walks the cards through ProvedPruchod and prints its messages
 * with the result. Firmware operations and the reboot report through Prubeh, whose running count
 * has to be ended before other text is written to the same stream.
 */
#include "app/Prikazy.h"

#include "app/KodyUkonceni.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

#include "access/Hex.h"
#include "access/RodinyKaret.h"
#include "app/KartaPrikazu.h"
#include "app/PrikazovaRadka.h"
#include "app/Pruchod.h"
#include "drivers/Rodiny.h"
#include "drivers/IdentitaKarty.h"
#include "drivers/TestRodiny.h"
#include "memory/FirmwareFPGA.h"
#include "memory/KonfiguraceMCU.h"
#include "memory/Texty.h"
#include "operations/OperaceFirmware.h"
#include "operations/OperaceIdentifikace.h"
#include "operations/OperaceKonfigurace.h"
#include "platform/Cas.h"
#include "platform/Program.h"
#include "platform/Soubory.h"
#include "cisla/Vstupy.h"

namespace {

// An identity text without the blanks that pad it to its fixed width.
std::string Orizni(const std::string& text) {
    // NUL characters are removed wherever they stand, the blanks only at both ends. " AB C "
    // followed by NULs becomes "AB C": first character at 1, last at 4, so 4 - 1 + 1 = 4
    // characters. A text of blanks alone becomes empty.
    const char* const mezery = " \t\r\n";
    std::string t = text;
    t.erase(std::remove(t.begin(), t.end(), '\0'), t.end());
    const auto zacatek = t.find_first_not_of(mezery);
    if (zacatek == std::string::npos) return {};
    return t.substr(zacatek, t.find_last_not_of(mezery) - zacatek + 1);
}

}  // namespace

// One walk over the cards feeds both output forms. Its messages are sorted as they arrive into
// general ones, those of a slot and those of a card without a slot; the last two groups are
// printed in the JSON form only.
int PrikazList(bool json, std::ostream& out) {
    TPrehled prehled;
    std::vector<std::string> zpravy;
    std::array<std::vector<std::string>, kPocetSlotu> zpravySlotu;
    // Cards that got no slot because their PCI data could not be read, by driver index.
    std::map<int32_t, std::vector<std::string>> neprectene;
    const bool dokoncen = ProvedPruchod(
        prehled, [&](const std::string& t) { zpravy.push_back(t); },
        [&](int32_t index, int slot, const std::string& t) {
            // A negative slot means the card has none, so it must not be used as an array index;
            // the driver index is the key then.
            if (slot >= 0) {
                zpravySlotu[static_cast<size_t>(slot)].push_back(t);
            } else {
                neprectene[index].push_back(t);
            }
        });
    // Taken before the pop below removes it. A walk that reported nothing leaves the status empty,
    // which counts as a failure at the end.
    const std::string stav = zpravy.empty() ? std::string() : zpravy.back();
    // The last text is the status (the final "Ok", or what stopped the walk), not one
    // of the walk's messages.
    if (!zpravy.empty()) zpravy.pop_back();

    const auto souhrn = TextySouhrnu(prehled, dokoncen);
    std::vector<std::array<std::string, 6>> radky;
    // A walk that stopped early lists no cards, only the summary and the reason.
    if (dokoncen) {
        for (int s = 0; s < kPocetSlotu; ++s) {
            const TKarta& k = prehled.KonfigKarty[static_cast<size_t>(s)];
            if (RadekVyplnen(k)) radky.push_back(RadekKarty(s, k));
        }
    }

    if (json) {
        nlohmann::ordered_json j;
        j["summary"] = souhrn;
        j["cards"] = radky;
        j["status"] = stav;
        j["messages"] = zpravy;
        nlohmann::ordered_json podrobnosti = nlohmann::ordered_json::array();
        if (dokoncen) {
            for (int s = 0; s < kPocetSlotu; ++s) {
                const TKarta& k = prehled.KonfigKarty[static_cast<size_t>(s)];
                // The same condition and slot order as for `radky` above, so the n-th entry of
                // "cardDetails" describes the same card as the n-th row of "cards". Change both
                // together.
                if (!RadekVyplnen(k)) continue;
                nlohmann::ordered_json d;
                d["slot"] = s;
                d["index"] = k.Index;
                d["model"] = k.Model;
                d["cardId"] = k.CardID;
                d["type"] = Orizni(k.TypoveOznaceni);
                d["serial"] = Orizni(k.VyrobniCislo);
                d["firmwareMcu"] = Orizni(k.FirmwareMCU);
                d["firmwareFpga"] = Orizni(k.FirmwareFPGA);
                d["fpgaState"] = Orizni(k.StavFPGA);
                d["messages"] = zpravySlotu[static_cast<size_t>(s)];
                podrobnosti.push_back(std::move(d));
            }
        }
        j["cardDetails"] = podrobnosti;
        nlohmann::ordered_json vynechane = nlohmann::ordered_json::array();
        for (const auto& [index, texty] : neprectene) {
            nlohmann::ordered_json d;
            d["index"] = index;
            d["messages"] = texty;
            vynechane.push_back(std::move(d));
        }
        j["unreadCards"] = vynechane;
        nlohmann::ordered_json preskocene = nlohmann::ordered_json::array();
        for (const NekonfigurovatelnaKarta& k : prehled.Nekonfigurovatelne) {
            preskocene.push_back({{"index", k.Index},
                                  {"modelCode", k.KodModelu},
                                  {"pciDid", TextPciDid(k.KodModelu)},
                                  {"bus", k.Bus},
                                  {"slot", k.Slot},
                                  {"reason", "not configurable"}});
        }
        j["skippedCards"] = preskocene;
        // An indent of -1 puts the whole document on one line. The replace handler turns bytes
        // that are not valid UTF-8 into the replacement character; the default handler would
        // throw, and one damaged identity text would cost the whole output.
        out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else {
        out << "Přehled\n";
        for (const auto& r : souhrn) out << "  " << r[0] << ": " << r[1] << '\n';
        out << "Konfigurovatelné karty\n";
        const auto z = ZahlaviKaret();
        out << "  " << z[0] << " | " << z[1] << " | " << z[2] << " | " << z[3] << " | " << z[4] << " | "
            << z[5] << '\n';
        for (const auto& r : radky) {
            out << "  " << r[0] << " | " << r[1] << " | " << r[2] << " | " << r[3] << " | " << r[4]
                << " | " << r[5] << '\n';
        }
        if (!prehled.Nekonfigurovatelne.empty()) {
            out << kNadpisNekonfigurovatelnych << '\n';
            for (const auto& k : prehled.Nekonfigurovatelne) out << "  " << TextNekonfigurovatelneKarty(k) << '\n';
        }
        for (const auto& m : zpravy) out << "Zpráva: " << m << '\n';
        out << "Stav: " << stav << '\n';
    }
    // The exit status rests on this exact text, so rewording the walk's final message would make a
    // good run return 1.
    return stav == "Ok" ? 0 : 1;
}

// The overload with the signature the command table needs; the table's function pointer type
// selects it. The other one can be called with just the flag, without a parsed command line.
int PrikazList(const VolbyPrikazu& volby, std::ostream& out, std::ostream& /*err*/) {
    return PrikazList(volby.json, out);
}

// The parser lets this run only with exactly one argument, so argumenty[0] exists. The rows are
// printed even when the identification fails; the exit status and, in JSON, "status" tell the
// difference.
int PrikazInfo(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err) {
    int index = 0;
    if (!CtiIndex(volby.argumenty[0], index, err)) return kChybaRadky;
    return SOtevrenouKartou(index, {}, err, [&](TKarta& karta) {
        const ZjisteniKarty z = ZjistiKartu(karta);
        for (const std::string& t : z.Zpravy) err << t << '\n';
        const std::vector<RadekInfo> radky = RadkyInfo(karta, *RodinaKarty(karta.KodModelu));
        if (volby.json) {
            nlohmann::ordered_json j;
            j["index"] = index;
            j["model"] = karta.Model;
            nlohmann::ordered_json r = nlohmann::ordered_json::array();
            for (const RadekInfo& radek : radky) r.push_back({{"caption", radek.Popisek}, {"value", Orizni(radek.Hodnota)}});
            j["rows"] = std::move(r);
            j["status"] = z.Zprava;
            out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        } else {
            for (const RadekInfo& radek : radky) out << radek.Popisek << ": " << Orizni(radek.Hodnota) << '\n';
        }
        return z.Stav == VysledekZjisteni::Zjistena ? kUspech : kSelhani;
    });
}

namespace {

namespace fs = std::filesystem;

// The operations' status texts on stderr, one a line. A running count ("... (1536)",
// "... (1535)", ...) is one line rewritten in place on a terminal; elsewhere its first
// and last values are printed, and the last one reached when it stops early, so a log
// shows where it got to without 1536 lines.
class Prubeh {
public:
    // The rewriting form needs the stream to be std::cerr itself as well as a terminal behind it.
    // Any other stream, such as a string stream, gets plain lines without control characters.
    Prubeh(std::ostream& err) : err_(err), terminal_(&err == &std::cerr && platform::ChybovyVystupJeTerminal()) {}
    // Covers the early returns: a count still running gets its line ended or its last value
    // printed.
    ~Prubeh() { Ukonci(); }
    // The callbacks from Hlaseni hold this object's address, and a copy would end the same count a
    // second time.
    Prubeh(const Prubeh&) = delete;
    Prubeh& operator=(const Prubeh&) = delete;

    void Ukaz(const std::string& text) {
        Ukonci();
        err_ << text << '\n';
    }

    // A new phase, or the first call after Ukonci, starts a new count and is printed at once. Off
    // a terminal, the values 3, 2, 1 print "3" now, keep "2", replace it with "1", and Ukonci
    // prints that "1".
    void Pocet(const platform::PocetBloku& pocet) {
        const std::string text = pocet.Text();
        if (!pocita_ || pocet.Faze != faze_) {
            Ukonci();
            faze_ = pocet.Faze;
            err_ << text << (terminal_ ? "" : "\n");
            naRadku_ = terminal_;
            pocita_ = true;
            return;
        }
        if (terminal_) {
            // The carriage return goes back to the start of the line and the escape sequence
            // erases the rest of it. Without that, "(999)" written over "(1000)" would leave a
            // stray character behind.
            err_ << '\r' << text << "\x1b[K" << std::flush;
        } else {
            cekajici_ = text;
        }
    }

    // Ends a running count: its line on a terminal, its last value elsewhere.
    void Ukonci() {
        // At most one of the two prints: naRadku_ is set only on a terminal and cekajici_ only
        // elsewhere. Calling this again with no count running just flushes, so callers may end a
        // count without asking whether there is one.
        if (naRadku_) err_ << '\n';
        if (!cekajici_.empty()) err_ << cekajici_ << '\n';
        naRadku_ = false;
        pocita_ = false;
        cekajici_.clear();
        faze_.clear();
        err_ << std::flush;
    }

    // Both callbacks capture `this`, so the Prubeh must outlive the operation they are passed to.
    // A plain text ends a running count; a count continues it.
    platform::Hlaseni Hlaseni() {
        return {[this](const std::string& t) { Ukaz(t); }, [this](const platform::PocetBloku& p) { Pocet(p); }};
    }

private:
    std::ostream& err_;
    const bool terminal_;
    bool naRadku_ = false;
    bool pocita_ = false;  // a count runs
    std::string faze_;
    std::string cekajici_;
};

// Prints the fields held in the TKarta and reads nothing from the card, so after a reboot it has
// to come after the operation that refreshes them.
void VypisIdentitu(const TKarta& k, std::ostream& out) {
    out << "Typové označení: " << Orizni(k.TypoveOznaceni) << '\n'
        << "Výrobní číslo: " << Orizni(k.VyrobniCislo) << '\n'
        << "Firmware mikropočítače: " << Orizni(k.FirmwareMCU) << '\n'
        << "Firmware FPGA: " << Orizni(k.FirmwareFPGA) << '\n'
        << "Stav konfigurace FPGA: " << Orizni(k.StavFPGA) << '\n';
}

// The outputs a card came up with from its configuration block (the multifunction
// cards): the DOUT register and, with analog outputs, both AOUT registers in the range
// their jumpers select.
void VypisVystupy(const TKarta& karta, std::ostream& out) {
    const PopisRodiny* r = RodinaKarty(karta.KodModelu);
    // Prints nothing for a card without a known family, a configuration block or digital outputs,
    // so callers need not check the kind of card first.
    if (r == nullptr || r->KonfiguracniBlok == nullptr || r->DigitalniVystupy == nullptr) return;
    char dout[8];
    std::snprintf(dout, sizeof dout, "0x%02X", r->DigitalniVystupy->CtiDOUT(karta));
    out << "DOUT: " << dout << '\n';
    const AnalogoveVystupyTestu* a = AnalogoveVystupyKarty(karta.KodModelu);
    if (a == nullptr) return;
    // A code has a voltage only together with its range, so both are read for each output before
    // the conversion.
    const auto kody = a->CtiKody(karta);
    const auto rozsahy = a->CtiRozsahy(karta);
    for (size_t i = 0; i < 2; ++i) {
        out << "AOUT" << i << ": " << TextDesetinny(a->KodNaNapeti(rozsahy[i], kody[i]), 3) << " V ("
            << a->NazevRozsahu(rozsahy[i]) << ", kód " << kody[i] << ")\n";
    }
}

// ---- configuration block values ----

struct RozsahAOUT {
    double min, max;
};
// The index is the range number that NazevRozsahu, KodNaNapeti and NapetiNaKod are also called
// with, so the order must not change. Both limits belong to the range.
constexpr RozsahAOUT kRozsahyAOUT[3] = {{0.0, 5.0}, {-5.0, 5.0}, {0.0, 10.0}};

// "V,V,V" (decimal points) or "V;V;V" (decimal points or commas): the three voltages of
// one output for the ranges 0÷5V, ±5V and 0÷10V, each within its range.
bool CtiNapetiAOUT(const std::string& text, std::array<double, 3>& napeti) {
    // One semicolon anywhere makes it the separator and frees the comma for decimals: "0,5;1;2" is
    // 0.5, 1 and 2. "0,5,1,2" has none, splits into four parts and is refused.
    const char oddelovac = text.find(';') != std::string::npos ? ';' : ',';
    std::vector<std::string> casti;
    size_t z = 0;
    for (;;) {
        const size_t k = text.find(oddelovac, z);
        // Empty parts are kept, so "1,2," counts as three and its empty last part is left to the
        // number check.
        casti.push_back(text.substr(z, k == std::string::npos ? std::string::npos : k - z));
        if (k == std::string::npos) break;
        z = k + 1;
    }
    if (casti.size() != 3) return false;
    for (size_t r = 0; r < 3; ++r) {
        double v = 0;
        // For "0,-5,10" each value sits on a limit and passes; "0,-5.1,10" fails at the second.
        // The earlier elements of `napeti` are already written by then, so the array is usable
        // only after a true result.
        if (!CtiDesetinneCislo(casti[r], v) || v < kRozsahyAOUT[r].min || v > kRozsahyAOUT[r].max) return false;
        napeti[r] = v;
    }
    return true;
}

// 0xNN or a decimal number, 0 to 255.
bool CtiBajt(const std::string& text, uint8_t& hodnota) {
    // The limit passed here is what makes the cast to uint8_t below lossless.
    const std::optional<unsigned> n = CisloZRadky(text, 0xFF);
    if (!n) return false;
    hodnota = static_cast<uint8_t>(*n);
    return true;
}

// The configuration operations' status texts on stderr, one a line.
platform::Panel0 NaChybovyVystup(std::ostream& err) {
    // The stream is captured by reference and must outlive the returned function.
    return [&err](const std::string& t) { err << t << '\n'; };
}

// A backup never replaces a file: an older backup under that name may be the only good
// image there is. False with the reason on `err` when an entry of that name exists.
bool SouborProZalohuVolny(const std::string& soubor, std::ostream& err) {
    std::error_code chyba;
    // symlink_status looks at the entry itself, so a link whose target is missing also counts as
    // taken. The error_code form keeps a failed query from throwing.
    if (!fs::exists(fs::symlink_status(platform::CestaZUtf8(soubor), chyba))) return true;
    err << "Soubor " << platform::NativniCesta(soubor) << " už existuje; záloha nikdy nepřepisuje soubor\n";
    return false;
}

}  // namespace

// The name is checked before the card is opened, so a taken one costs no read of the FPGA image.
int PrikazZalohaFirmware(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err) {
    int index = 0;
    if (!CtiIndex(volby.argumenty[0], index, err)) return kChybaRadky;
    const std::string soubor = volby.argumenty[1];
    if (!SouborProZalohuVolny(soubor, err)) return kSelhani;
    return SOtevrenouKartou(index, {Potreba::ObrazFpga}, err, [&](TKarta& karta) {
        Prubeh prubeh(err);
        const ZalohaFirmware v = ZalohujFirmwareKarty(karta, soubor, prubeh.Hlaseni());
        // Ends the count first, so that the verdict starts on its own line and follows the last
        // count reached.
        prubeh.Ukonci();
        if (v.Stav != VysledekZalohy::Ulozena) {
            err << v.Zprava << '\n';
            return kSelhani;
        }
        out << "Záložní kopie firmware: " << platform::NativniCesta(soubor) << '\n';
        return kUspech;
    });
}

namespace {

// The write of `firmware write` on the opened card: backup, write, reboot, identification.
int ZapisNaOtevrenouKartu(TKarta& karta, int index, const std::string& soubor, const std::string& slozka,
                          bool obnovit, std::ostream& out, std::ostream& err) {
    // An empty folder means no backup was asked for; PrikazZapisFirmware makes sure that an empty
    // --backup value never gets this far.
    const bool zalohovat = !slozka.empty();
    Prubeh prubeh(err);
    ZadaniAktualizace zadani;
    zadani.Soubor = soubor;
    zadani.SlozkaZalohy = slozka;
    zadani.ZnakuZalohy = RodinaKarty(karta.KodModelu)->ZnakuZalohy;
    // Prints the path when the backup phase is reported finished, so the user has it on stdout
    // even if the write then fails. The other phases are ignored.
    zadani.KonecFaze = [&](FazeFirmware faze, const AktualizaceFirmware& dosud) {
        if (faze != FazeFirmware::Zaloha) return;
        prubeh.Ukonci();
        out << "Záložní kopie firmware: " << platform::NativniCesta(dosud.Zaloha) << '\n';
    };
    const AktualizaceFirmware v = AktualizujFirmware(karta, zadani, prubeh.Hlaseni());
    prubeh.Ukonci();
    const std::string zaloha = platform::NativniCesta(v.Zaloha);
    // Only Naprogramovana returns success. Each other outcome tells the user what state the card
    // is in, because the right next step differs: nothing, another write or a reboot.
    switch (v.Stav) {
        case VysledekAktualizace::ZalohaSelhala:
        case VysledekAktualizace::ZapisNezacal:
            err << v.Zprava << '\n' << "Karta je beze změny.\n";
            return kSelhani;
        // The one state in which part of the image was sent. The advice depends on what exists: an
        // automatic restore if asked for, otherwise the command that writes the backup back,
        // otherwise a warning to write a valid image before power-off.
        case VysledekAktualizace::ZapisPrerusen: {
            err << v.Zprava << '\n'
                << "Karta obsahuje neúplný obraz FPGA (odesláno bloků: " << v.Zapsano
                << "), se kterým FPGA při příštím zapnutí karty nenaběhne.\n";
            if (!obnovit) {
                if (zalohovat) {
                    err << "Původní firmware je v záložní kopii " << zaloha << "; zapište ji zpět: trivalo firmware write "
                        << index << ' ' << zaloha << '\n';
                } else {
                    err << "Před vypnutím karty zapište platný firmware.\n";
                }
                return kSelhani;
            }
            // v.Zaloha names a file here because --restore-on-failure is refused without --backup.
            // A successful restore still returns a failure: the card works with the old image, not
            // the one requested.
            const ObnovaFirmware obnova = ObnovFirmware(karta, v.Zaloha, prubeh.Hlaseni());
            prubeh.Ukonci();
            if (obnova.Obnoveno) {
                err << "Záložní kopie " << zaloha << " zapsána zpět; karta obsahuje původní obraz FPGA.\n";
            } else {
                err << obnova.Zprava << '\n'
                    << "Obnova se nepodařila; karta dál obsahuje neúplný obraz FPGA. Záložní kopie: " << zaloha << '\n';
            }
            return kSelhani;
        }
        case VysledekAktualizace::NavratSelhal:
            // If the reboot itself was not carried out, its text comes first, as it precedes the
            // failed return of the card.
            if (!v.RebootProveden) err << v.ZpravaRebootu << '\n';
            err << v.Zprava << '\n';
            return kSelhani;
        case VysledekAktualizace::Naprogramovana:
            out << v.Zprava << '\n';
            VypisIdentitu(karta, out);
            return kUspech;
        // These two share the code after the switch. There is no default label, so a value added
        // to the enum would end up there too until it gets its own case.
        case VysledekAktualizace::RebootNeodpovedel:
        case VysledekAktualizace::FpgaNenabehlo:
            break;
    }
    // The card is written, but its FPGA does not run the new image: its identity goes
    // to stdout whatever it is, the verdict in the window's words to stderr.
    VypisIdentitu(karta, out);
    err << v.Zprava << '\n';
    if (v.Stav == VysledekAktualizace::RebootNeodpovedel) {
        err << "Ověřte kartu příkazem: trivalo reboot " << index << '\n';
    } else if (zalohovat) {
        err << "Zálohu zapíše zpět příkaz: trivalo firmware write " << index << ' ' << zaloha << '\n';
    }
    return kSelhani;
}

}  // namespace

// The checks run from cheap to costly: index, options, file, folder, card. Mistakes in how the
// command is written return kChybaRadky, an unusable file or folder kSelhani.
int PrikazZapisFirmware(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err) {
    int index = 0;
    if (!CtiIndex(volby.argumenty[0], index, err)) return kChybaRadky;
    const std::string soubor = volby.argumenty[1];
    const bool zalohovat = volby.Ma("backup");
    const bool obnovit = volby.Ma("restore-on-failure");
    if (obnovit && !zalohovat) {
        err << "trivalo: volba --restore-on-failure potřebuje zálohu: --backup DIR\n";
        return kChybaRadky;
    }
    // "--backup=" arrives as an empty value. Further on an empty folder stands for "no backup", so
    // without this test the write would go ahead without the copy the user asked for.
    if (zalohovat && volby.Hodnota("backup").empty()) {
        err << "trivalo: volba --backup potřebuje složku pro záložní kopii\n";
        return kChybaRadky;
    }
    std::string zprava;
    // The file first: nothing touches the card for a file that cannot be written.
    if (!OverSouborFirmware(soubor, zprava)) {
        err << zprava << '\n';
        return kSelhani;
    }
    const std::string slozka = zalohovat ? volby.Hodnota("backup") : std::string();
    std::error_code chyba;
    // The folder has to exist already; it is not created. With the error_code form a missing path
    // simply gives false.
    if (zalohovat && !fs::is_directory(platform::CestaZUtf8(slozka), chyba)) {
        err << "Složka " << platform::NativniCesta(slozka) << " pro záložní kopii nenalezena\n";
        return kSelhani;
    }
    return SOtevrenouKartou(index, {Potreba::ObrazFpga}, err, [&](TKarta& karta) {
        return ZapisNaOtevrenouKartu(karta, index, soubor, slozka, obnovit, out, err);
    });
}

int PrikazReboot(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err) {
    int index = 0;
    if (!CtiIndex(volby.argumenty[0], index, err)) return kChybaRadky;
    return SOtevrenouKartou(index, {Potreba::ObrazFpga}, err, [&](TKarta& karta) {
        Prubeh prubeh(err);
        const RestartKarty v = RestartujKartu(karta, {}, prubeh.Hlaseni());
        // In these two states the command stops with the reason and shows no identity. The
        // remaining ones print it, even when the FPGA did not come up.
        if (v.Stav == VysledekRestartu::RebootSelhal || v.Stav == VysledekRestartu::NavratSelhal) {
            err << v.Zprava << '\n';
            return kSelhani;
        }
        out << v.Zprava << '\n';
        VypisIdentitu(karta, out);
        // A card whose FPGA did not come up has no outputs to show; it is a failure.
        if (v.Stav == VysledekRestartu::FpgaNenabehlo) {
            err << "FPGA po restartu nenaběhlo (Stav konfigurace FPGA: " << Orizni(karta.StavFPGA) << ")\n";
            return kSelhani;
        }
        VypisVystupy(karta, out);
        return kUspech;
    });
}

int PrikazKonfiguraceCti(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err) {
    int index = 0;
    if (!CtiIndex(volby.argumenty[0], index, err)) return kChybaRadky;
    return SOtevrenouKartou(index, {Potreba::KonfiguracniPamet}, err, [&](TKarta& karta) {
        const KonfiguraceKarty v = CtiKonfiguraciKarty(karta, NaChybovyVystup(err));
        // Goes to stderr on success too, so stdout holds nothing but the configuration, in JSON a
        // single line.
        err << v.Zprava << '\n';
        if (v.Stav != VysledekKonfigurace::Nactena) return kSelhani;
        // A reference into v, which lives until the callback returns. The loops below name their
        // output index v as well and hide it, so they reach the values through `stav`.
        const PocatecniStav& stav = v.Hodnoty;
        const AnalogoveVystupyTestu* a = AnalogoveVystupyKarty(karta.KodModelu);
        const bool sAOUT = a != nullptr;
        if (volby.json) {
            nlohmann::ordered_json j;
            j["index"] = index;
            j["type"] = Orizni(karta.TypoveOznaceni);
            j["dout"] = stav.DOUT;
            std::vector<int> bity;
            // Lowest bit first, so the position in the array is the output number: 0x05 gives
            // 1,0,1,0,0,0,0,0.
            for (int n = 0; n < 8; ++n) bity.push_back((stav.DOUT >> n) & 1);
            j["doutBits"] = bity;
            if (sAOUT) {
                nlohmann::ordered_json aout = nlohmann::ordered_json::array();
                for (size_t v = 0; v < 2; ++v) {
                    nlohmann::ordered_json rozsahy = nlohmann::ordered_json::array();
                    // The block keeps a code for each of the three ranges, so all three are shown,
                    // whichever one the card currently uses.
                    for (uint8_t r = 0; r < 3; ++r) {
                        const uint16_t kod = stav.AOUT[v][r];
                        rozsahy.push_back({{"range", a->NazevRozsahu(r)},
                                           {"code", kod},
                                           {"volts", a->KodNaNapeti(r, kod)}});
                    }
                    aout.push_back(std::move(rozsahy));
                }
                j["aout"] = std::move(aout);
            }
            out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
            return kUspech;
        }
        out << "DOUT: " << Hex2(stav.DOUT) << '\n';
        for (int n = 0; n < 8; ++n) out << "  DOUT" << n << ": " << ((stav.DOUT >> n) & 1) << '\n';
        if (sAOUT) {
            for (size_t v = 0; v < 2; ++v) {
                out << "AOUT" << v << ':';
                for (uint8_t r = 0; r < 3; ++r) {
                    // The first range follows the colon after a blank, the others after a
                    // semicolon, which keeps one output on one line.
                    out << (r == 0 ? " " : "; ") << a->NazevRozsahu(r) << ' '
                        << TextDesetinny(a->KodNaNapeti(r, stav.AOUT[v][r]), 3) << " V";
                }
                out << '\n';
            }
        }
        return kUspech;
    });
}

// A bad value returns kSelhani with the shared text, while a missing option returns kChybaRadky.
// Either way the card has not been opened.
int PrikazKonfiguraceZapis(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err) {
    int index = 0;
    if (!CtiIndex(volby.argumenty[0], index, err)) return kChybaRadky;
    if (!volby.Ma("dout") && !volby.Ma("aout0") && !volby.Ma("aout1")) {
        err << "trivalo: příkaz 'config set' potřebuje alespoň jednu z voleb --dout, --aout0, --aout1\n";
        return kChybaRadky;
    }
    // Every value is checked before the card is touched.
    std::optional<uint8_t> dout;
    // The outer optional tells whether the option was given at all. An output left out must stay
    // distinguishable from one set to three zeros.
    std::array<std::optional<std::array<double, 3>>, 2> aout;
    if (volby.Ma("dout")) {
        uint8_t b = 0;
        if (!CtiBajt(volby.Hodnota("dout"), b)) {
            err << kChybaZadanychHodnot << '\n';
            return kSelhani;
        }
        dout = b;
    }
    for (size_t v = 0; v < 2; ++v) {
        const std::string jmeno = "aout" + std::to_string(v);
        if (!volby.Ma(jmeno)) continue;
        std::array<double, 3> napeti{};
        if (!CtiNapetiAOUT(volby.Hodnota(jmeno), napeti)) {
            err << kChybaZadanychHodnot << '\n';
            return kSelhani;
        }
        aout[v] = napeti;
    }
    // Shared by both calls at the end, which differ only in what they require of the card. It
    // captures the parsed values by reference, so it must run before this function returns.
    const auto zapis = [&](TKarta& karta) {
        ZmenaKonfigurace zmena;
        zmena.DOUT = dout;
        // The voltages in the codes of the card's outputs (a card given any has them).
        const AnalogoveVystupyTestu* a = AnalogoveVystupyKarty(karta.KodModelu);
        for (size_t v = 0; v < 2; ++v) {
            if (!aout[v] || a == nullptr) continue;
            std::array<uint16_t, 3> kody{};
            // The same three voltages give different codes in different ranges, so each is
            // converted with its own range number r, in the order CtiNapetiAOUT checked them.
            for (uint8_t r = 0; r < 3; ++r) kody[r] = static_cast<uint16_t>(a->NapetiNaKod(r, (*aout[v])[r]));
            zmena.AOUT[v] = kody;
        }
        // Set from the card, not from the options, so it is also true when only --dout was given
        // for a card with analog outputs.
        zmena.SAOUT = a != nullptr;
        const KonfiguraceKarty v = ZapisKonfiguraciKarty(karta, zmena, NaChybovyVystup(err));
        if (v.Stav != VysledekKonfigurace::Zapsana) {
            err << v.Zprava << '\n';
            return kSelhani;
        }
        out << v.Zprava << '\n';
        return kUspech;
    };
    // Analog output values need a card that has analog outputs.
    if (aout[0] || aout[1]) {
        return SOtevrenouKartou(index, {Potreba::KonfiguracniPamet, Potreba::AnalogoveVystupy}, err, zapis);
    }
    // --dout alone asks only for the configuration memory and so does not demand analog outputs.
    return SOtevrenouKartou(index, {Potreba::KonfiguracniPamet}, err, zapis);
}
