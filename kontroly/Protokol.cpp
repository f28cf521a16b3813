/*
 * Renders the result of a card test as a JSON report and as a printable HTML page, and stores the
 * two side by side. ProtokolJson and ProtokolHtml read the same ProtokolKarty and take their
 * summary from SouhrnTestu. UlozProtokol prepares both texts first, then takes the base name from
 * ZakladJmenaProtokolu and looks for a number under which neither file exists. ZapisNovySoubor
 * writes each file under a temporary name and renames it at the end.
 */
#include "kontroly/Protokol.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "access/Hex.h"
#include "platform/NovySoubor.h"
#include "platform/Soubory.h"

namespace {

// The format must take six integers in the order year, month, day, hour, minute, second; a format
// with other conversions would read the arguments wrongly. The Czech date needs the day first, so
// it has its own function.
std::string Datum(const platform::DatumCas& d, const char* format) {
    char t[40];
    std::snprintf(t, sizeof t, format, d.Rok, d.Mesic, d.Den, d.Hodina, d.Minuta, d.Sekunda);
    return t;
}

// "7. 5. 2024 14:03:22", as a Czech reader writes it.
std::string DatumCesky(const platform::DatumCas& d) {
    char t[40];
    std::snprintf(t, sizeof t, "%d. %d. %04d %02d:%02d:%02d", d.Den, d.Mesic, d.Rok, d.Hodina, d.Minuta, d.Sekunda);
    return t;
}

// ISO 8601 local time: "2024-05-07T14:03:22".
std::string DatumIso(const platform::DatumCas& d) { return Datum(d, "%04d-%02d-%02dT%02d:%02d:%02d"); }

// Each character is handled once, so the ampersands written here are not escaped again: "a<b"
// gives "a&lt;b". Going byte by byte is fine for UTF-8, as the bytes of its multi-byte characters
// never equal these five.
std::string Html(const std::string& text) {
    std::string t;
    for (char c : text) {
        switch (c) {
        case '&': t += "&amp;"; break;
        case '<': t += "&lt;"; break;
        case '>': t += "&gt;"; break;
        case '"': t += "&quot;"; break;
        case '\'': t += "&#39;"; break;
        default: t += c;
        }
    }
    return t;
}

std::string HexSlova(unsigned v) {
    char t[8];
    // The mask limits the value to 16 bits, so the result is four digits and fits the buffer: 0x12
    // gives "0012".
    std::snprintf(t, sizeof t, "%04X", v & 0xFFFF);
    return t;
}

}  // namespace

nlohmann::ordered_json ProtokolJson(const ProtokolKarty& p) {
    // The ordered variant writes the keys in the order they are added here; the plain json type
    // would sort them by name.
    nlohmann::ordered_json j;
    j["card"] = {{"row", p.Radek},
                 {"index", p.Index},
                 {"model", p.Model},
                 {"modelCode", p.KodModelu},
                 {"pciDid", HexSlova(p.KodModelu) + " / " + HexSlova(p.KodModelu + 1)},
                 {"bus", p.Bus},
                 {"slot", p.Slot},
                 {"type", p.TypoveOznaceni},
                 {"serial", p.VyrobniCislo},
                 {"firmwareMcu", p.FirmwareMCU},
                 {"firmwareFpga", p.FirmwareFPGA},
                 {"fpgaState", p.StavFPGA},
                 {"cardId", p.CardID},
                 {"logicId", Hex2(p.LogikaTyp)},
                 {"logicVersion", Hex2(p.LogikaVerze)}};
    j["program"] = {{"name", "Trivalo"}, {"version", p.VerzeProgramu}};
    j["driverLibrary"] = {{"interfaceVersion", p.VerzeInterface}, {"driverVersion", p.VerzeDriver}};
    j["start"] = DatumIso(p.Zacatek);
    j["end"] = DatumIso(p.Konec);
    j["loopbackPlug"] = p.SPropojkou;
    nlohmann::ordered_json kontroly = nlohmann::ordered_json::array();
    for (const auto& k : p.Kontroly) {
        nlohmann::ordered_json x;
        x["id"] = k.Id;
        x["check"] = k.Nazev;
        x["value"] = k.Hodnota;
        x["limit"] = k.Mez;
        x["passed"] = k.VPoradku;
        // The reason key exists only for a failed check, so readers must not expect it in the
        // others.
        if (!k.VPoradku) x["reason"] = k.Duvod;
        kontroly.push_back(std::move(x));
    }
    j["checks"] = std::move(kontroly);
    j["passedCount"] = p.PocetVPoradku();
    j["checkCount"] = p.Kontroly.size();
    j["passed"] = p.VPoradku();
    j["summary"] = SouhrnTestu(p);
    return j;
}

std::string ProtokolJsonText(const ProtokolKarty& p) {
    // Invalid UTF-8, for example in text read from a card, is replaced instead of making dump
    // throw, so the report still gets written.
    return ProtokolJson(p).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

namespace {

// The FPGA state as the card window's Info shows it; the report's JSON keeps the card's
// own character.
std::string TextStavuFpga(const std::string& stav) {
    if (stav == "1") return "FPGA Boot Ok";
    if (stav == "0") return "FPGA Boot Error";
    // Any other state, an empty one included, is shown as it came.
    return stav;
}

}  // namespace

std::string ProtokolHtml(const ProtokolKarty& p) {
    // The page falls back to the model when the type is empty, as the file name does; the JSON
    // keeps the empty type.
    const std::string typ = p.TypoveOznaceni.empty() ? p.Model : p.TypoveOznaceni;
    std::string h;
    h += "<!DOCTYPE html>\n<html lang=\"cs\">\n<head>\n<meta charset=\"utf-8\">\n";
    // Values from the report pass through Html before they enter the page, so a serial number or
    // reason holding < or & cannot break the markup. New fields need the same.
    h += "<title>" + Html("Protokol testu karty " + typ + " " + p.VyrobniCislo) + "</title>\n";
    h += "<style>\n"
         // One A4 page for every family's checks and the signature line; the lengths in
         // points, which print alike in a browser and in Qt's own layout.
         "@page { size: A4; margin: 15mm; }\n"
         "body { font-family: sans-serif; font-size: 9pt; color: #000; margin: 0; }\n"
         "h1 { font-size: 13pt; margin: 0 0 4pt 0; }\n"
         "h2 { font-size: 10pt; margin: 8pt 0 3pt 0; }\n"
         "table { border-collapse: collapse; width: 100%; }\n"
         "th, td { border: 0.3mm solid #888; padding: 1pt 4pt; text-align: left; vertical-align: top; }\n"
         "th { background: #eee; }\n"
         "table.udaje th { width: 35%; }\n"
         "tr { page-break-inside: avoid; }\n"
         "td.ok { color: #060; font-weight: bold; }\n"
         "td.chyba { color: #b00; font-weight: bold; }\n"
         ".souhrn { font-size: 11pt; font-weight: bold; margin: 6pt 0; padding: 4pt; border: 0.5mm solid #000; box-sizing: border-box; }\n"
         ".podpis { margin-top: 24pt; }\n"
         "</style>\n</head>\n<body>\n";
    h += "<h1>" + Html("Protokol testu karty " + typ) + "</h1>\n";
    h += "<div class=\"souhrn\">" + Html(SouhrnTestu(p)) + "</div>\n";
    h += "<h2>Karta</h2>\n<table class=\"udaje\">\n";
    const std::pair<std::string, std::string> udaje[] = {
        {"Typové označení", typ},
        {"Výrobní číslo", p.VyrobniCislo},
        {"Model (PCI DID)", p.Model + " (" + HexSlova(p.KodModelu) + " / " + HexSlova(p.KodModelu + 1) + ")"},
        {"PCI BUS / SLOT", std::to_string(p.Bus) + " / " + std::to_string(p.Slot)},
        {"Index ovladače", std::to_string(p.Index) + (p.Radek >= 0 ? " (řádek přehledu " + std::to_string(p.Radek) + ")" : "")},
        {"Firmware mikropočítače", p.FirmwareMCU},
        {"Firmware FPGA", p.FirmwareFPGA},
        {"Stav konfigurace FPGA", TextStavuFpga(p.StavFPGA)},
        {"Card ID", std::to_string(p.CardID)},
        {"Logika (typ / verze)", Hex2(p.LogikaTyp) + " / " + Hex2(p.LogikaVerze)},
    };
    for (const auto& [n, hodnota] : udaje) h += "<tr><th>" + Html(n) + "</th><td>" + Html(hodnota) + "</td></tr>\n";
    h += "</table>\n<h2>Test</h2>\n<table class=\"udaje\">\n";
    const std::pair<std::string, std::string> test[] = {
        {"Program", "Trivalo " + p.VerzeProgramu},
        {"Knihovna ovladače (interface / driver)", p.VerzeInterface + " / " + p.VerzeDriver},
        {"Začátek", DatumCesky(p.Zacatek)},
        {"Konec", DatumCesky(p.Konec)},
        {"Propojka", p.SPropojkou ? "ano" : "ne"},
    };
    for (const auto& [n, hodnota] : test) h += "<tr><th>" + Html(n) + "</th><td>" + Html(hodnota) + "</td></tr>\n";
    h += "</table>\n<h2>Kontroly</h2>\n<table>\n"
         "<tr><th>Kontrola</th><th>Hodnota</th><th>Mez</th><th>Výsledek</th></tr>\n";
    for (const auto& k : p.Kontroly) {
        h += "<tr><td>" + Html(k.Nazev) + "</td><td>" + Html(k.Hodnota) + "</td><td>" + Html(k.Mez) + "</td>";
        // The plus binds tighter than the conditional, so the whole failure cell with its reason
        // belongs to the second branch.
        h += k.VPoradku ? "<td class=\"ok\">OK</td>" : "<td class=\"chyba\">CHYBA: " + Html(k.Duvod) + "</td>";
        h += "</tr>\n";
    }
    h += "</table>\n<p class=\"podpis\">Zkontroloval: ______________________ &nbsp; Datum: ______________</p>\n";
    h += "</body>\n</html>\n";
    return h;
}

std::string ZakladJmenaProtokolu(const ProtokolKarty& p) {
    const std::string typ = p.TypoveOznaceni.empty() ? p.Model : p.TypoveOznaceni;
    const std::string cislo = p.VyrobniCislo.empty() ? "bez-cisla" : p.VyrobniCislo;
    // Hyphens stand between the time parts because Windows allows no colon in a file name.
    std::string jmeno = cislo + "_" + typ + "_" + Datum(p.Zacatek, "%04d-%02d-%02d_%02d-%02d-%02d");
    for (char& c : jmeno) {
        const bool povoleny = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                              c == '_' || c == '.';
        // Replacing slashes keeps the name a single path component. The loop works on bytes, so a
        // Czech letter of two UTF-8 bytes becomes two underscores. Serial "12/34" and type "AB 1"
        // give "12_34_AB_1_2024-05-07_14-03-22".
        if (!povoleny) c = '_';
    }
    return jmeno;
}

bool ZapisNovySoubor(const std::string& cesta, const std::string& obsah, std::string& chyba) {
    // The content is built under this name and gets the final one only by the rename below, so an
    // interrupted write leaves no half-written file under cesta.
    const std::string docasny = cesta + ".neuplny";
    platform::NovySoubor f;
    std::string duvod;
    // The chain stops at the first step that fails, and duvod then holds that step's reason.
    if (!f.Vytvor(docasny, duvod) || !f.Zapis(obsah.data(), obsah.size(), duvod) || !f.Dokonci(duvod)) {
        f.Zahod();
        // The message names the final path, which the user knows, not the temporary one.
        chyba = platform::NativniCesta(cesta) + ": " + duvod;
        return false;
    }
    if (!platform::PrejmenujBezPrepsani(docasny, cesta, duvod)) {
        std::error_code e;
        // The outcome of the removal goes into e and is ignored, so duvod still tells why the
        // rename failed.
        std::filesystem::remove(platform::CestaZUtf8(docasny), e);
        chyba = platform::NativniCesta(cesta) + ": " + duvod;
        return false;
    }
    return true;
}

bool UlozProtokol(const ProtokolKarty& p, const std::string& slozka, std::vector<std::string>& soubory,
                  std::string& chyba) {
    const std::string zaklad = ZakladJmenaProtokolu(p);
    // Both texts are made before any file is touched, so a failure while rendering leaves nothing
    // on the disk.
    const std::string json = ProtokolJsonText(p);
    const std::string html = ProtokolHtml(p);
    const auto volne = [](const std::string& cesta) {
        std::error_code e;
        // symlink_status does not follow links, so even a link pointing nowhere counts as taken.
        // The temporary name must be free too, as it may belong to a write still going on.
        return !std::filesystem::exists(std::filesystem::symlink_status(platform::CestaZUtf8(cesta), e)) &&
               !std::filesystem::exists(std::filesystem::symlink_status(platform::CestaZUtf8(cesta + ".neuplny"), e));
    };
    for (int k = 1; k < 1000; ++k) {
        // The first try has no suffix, the next ones "_2", "_3" up to "_999".
        const std::string jmeno = zaklad + (k == 1 ? "" : "_" + std::to_string(k));
        const std::string cesta = platform::Utf8ZCesty(platform::CestaZUtf8(slozka) / platform::CestaZUtf8(jmeno));
        const std::string cJson = cesta + ".json";
        const std::string cHtml = cesta + ".html";
        // Both names must be free under the same number, so the pair shares one base name: if only
        // the .html exists, both files move on to "_2".
        if (!volne(cJson) || !volne(cHtml)) continue;
        // A failed write ends the whole save; the next number is tried only when a name is taken.
        if (!ZapisNovySoubor(cJson, json, chyba)) return false;
        if (!ZapisNovySoubor(cHtml, html, chyba)) {
            std::error_code e;
            // The JSON just written is removed again, so that it does not stay behind without its
            // page.
            std::filesystem::remove(platform::CestaZUtf8(cJson), e);
            return false;
        }
        // The list is replaced only when both files are in place, the JSON first; after a failure
        // it keeps what it held.
        soubory = {cJson, cHtml};
        return true;
    }
    chyba = "Pro protokol " + zaklad + " není volné jméno";
    return false;
}
