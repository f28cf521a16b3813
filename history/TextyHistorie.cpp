/*
 * Turns stored events into Czech text and into a digest per card. RadekUdalosti builds the line of
 * one event, taking the details from SouhrnUdalosti, which reads the event's JSON data according
 * to its kind. KartyVHistorii walks the list once and folds it into one record per card;
 * RadekKarty and KartaJson then render such a record as text or JSON. Times stay ISO text
 * throughout, so comparing strings compares times.
 */
#include "history/TextyHistorie.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace historie {

namespace {

// A missing key and a JSON null both give an empty string, which callers use as the test for "not
// recorded". Strings come without quotes; other values come as their JSON text, so the number 1000
// gives "1000".
std::string Retezec(const Json& data, const char* klic) {
    const auto it = data.find(klic);
    if (it == data.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

// A count the event recorded; 0 when it holds none.
int64_t Pocet(const Json& data, const char* klic) {
    const auto it = data.find(klic);
    // Only a JSON integer counts: 14.0 or "14" gives 0.
    return it != data.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

// A SHA-256 in hex has 64 characters; the first 16 and an ellipsis are enough to tell files apart
// by eye.
std::string KratkyOtisk(const std::string& sha) { return sha.size() > 16 ? sha.substr(0, 16) + "…" : sha; }

std::string Hex2(const Json& j) {
    if (!j.is_number_unsigned() && !j.is_number_integer()) return "?";
    char t[8];
    // Only the low byte is shown: 10 gives 0x0A and -1 gives 0xFF. The mask also keeps the result
    // at four characters, within the buffer.
    std::snprintf(t, sizeof t, "0x%02X", static_cast<unsigned>(j.get<int64_t>() & 0xFF));
    return t;
}

// A power-up state ({dout, aout} or {outputs, dir, pullup}) in a few words.
std::string Stav(const Json& j) {
    // The keys present decide the form. {dout: 5, aout: [0, 1]} gives "DOUT 0x05, AOUT [0,1]";
    // {outputs: [1, 255], dir: 15, pullup: 1} gives "výstupy 0x01 0xFF, směr 0x0F, pull-up zap".
    if (!j.is_object()) return "?";
    std::string t;
    if (j.contains("dout")) t = "DOUT " + Hex2(j["dout"]);
    if (j.contains("aout")) t += ", AOUT " + j["aout"].dump();
    if (j.contains("outputs")) {
        t = "výstupy";
        for (const auto& o : j["outputs"]) t += " " + Hex2(o);
    }
    if (j.contains("dir")) t += ", směr " + Hex2(j["dir"]);
    if (j.contains("pullup")) t += std::string(", pull-up ") + (j["pullup"].get<int64_t>() != 0 ? "zap" : "vyp");
    return t;
}

}  // namespace

std::string NazevDruhu(const std::string& druh) {
    static const std::map<std::string, std::string> nazvy = {
        {kZalohaFirmware, "záloha firmware"},
        {kAktualizaceFirmware, "aktualizace firmware"},
        {kObnovaFirmware, "obnova firmware"},
        {kRestart, "restart karty"},
        {kZapisKonfigurace, "zápis konfigurační paměti"},
        {kZapisZone5, "zápis Zone5"},
        {kTestKarty, "test karty"},
        {kVidena, "nalezena při startu"},
    };
    const auto it = nazvy.find(druh);
    // A kind missing from the table is shown by its stored name, so its event still gets a line.
    return it == nazvy.end() ? druh : it->second;
}

std::string NazevVysledku(const std::string& vysledek) {
    if (vysledek == kUspech) return "v pořádku";
    if (vysledek == kSelhani) return "selhalo";
    if (vysledek == kBezi) return "probíhá";
    if (vysledek == kPreruseno) return "přerušeno";
    return vysledek;
}

// The 19 characters needed are 10 for the date, the T and 8 for the time; fractions of a second
// are dropped. Shorter text, such as the empty end of a running event, comes back unchanged.
std::string TextCasu(const std::string& utc) {
    // "2026-12-19T20:48:43.123Z" -> "2026-12-19 20:48:43 UTC"
    if (utc.size() < 19) return utc;
    return utc.substr(0, 10) + " " + utc.substr(11, 8) + " UTC";
}

std::string SouhrnUdalosti(const Udalost& u) {
    // The branches below fill t by kind; an unknown kind leaves it empty. The message and the
    // duration are added after them for any kind that qualifies, which is why both check whether t
    // is empty before writing a separator.
    const Json& d = u.Data;
    std::string t;
    if (u.Druh == kAktualizaceFirmware) {
        t = (Retezec(d, "oldFpga").empty() ? "?" : Retezec(d, "oldFpga")) + " → " +
            (Retezec(d, "newFpga").empty() ? "?" : Retezec(d, "newFpga"));
        t += ", soubor " + Retezec(d, "file") + " (" + Retezec(d, "imageSize") + " B, SHA-256 " +
             KratkyOtisk(Retezec(d, "imageSha256")) + ")";
        if (d.contains("blocksWritten")) t += ", zapsáno bloků: " + Retezec(d, "blocksWritten");
        if (!Retezec(d, "backup").empty())
            t += ", záloha " + Retezec(d, "backup") + " (SHA-256 " + KratkyOtisk(Retezec(d, "backupSha256")) + ")";
    } else if (u.Druh == kZalohaFirmware || u.Druh == kObnovaFirmware) {
        t = "soubor " + Retezec(d, "file");
        // The two kinds keep the hash under different keys: a backup under sha256, a restore under
        // imageSha256.
        const std::string sha = Retezec(d, u.Druh == kZalohaFirmware ? "sha256" : "imageSha256");
        if (!sha.empty()) t += " (SHA-256 " + KratkyOtisk(sha) + ")";
    } else if (u.Druh == kRestart) {
        t = Retezec(d, "fpga");
    } else if (u.Druh == kZapisKonfigurace || u.Druh == kZapisZone5) {
        if (d.contains("before") && d["before"].is_object()) t = Stav(d["before"]);
        if (d.contains("after") && d["after"].is_object()) t += " → " + Stav(d["after"]);
    } else if (u.Druh == kTestKarty) {
        if (d.contains("passed"))
            t = std::to_string(Pocet(d, "passed")) + "/" + std::to_string(Pocet(d, "passed") + Pocet(d, "failed")) +
                " v pořádku";
    } else if (u.Druh == kVidena) {
        t = (Retezec(d, "firmwareFpga").empty() ? "" : Retezec(d, "firmwareFpga") + ", ") + "PCI BUS " + std::to_string(u.Bus) + ", PCI SLOT " +
            std::to_string(u.Slot) + ", Card ID " + std::to_string(u.CardID) + ", naposledy " + TextCasu(u.Konec);
    }
    const std::string zprava = Retezec(d, "message");
    // The message is shown for every outcome but success, so also for a running or interrupted
    // event.
    if (u.Vysledek != kUspech && !zprava.empty()) t += (t.empty() ? "" : "; ") + zprava;
    if (d.contains("durationMs") && d["durationMs"].is_number() && u.Druh != kVidena) {
        char s[32];
        // Milliseconds become seconds with one decimal: 2340 gives "2.3 s".
        std::snprintf(s, sizeof s, "%.1f s", d["durationMs"].get<double>() / 1000.0);
        t += (t.empty() ? "" : ", ") + std::string(s);
    }
    return t;
}

std::string RadekUdalosti(const Udalost& u) {
    return TextCasu(u.Zacatek) + "  " + NazevDruhu(u.Druh) + "  " + NazevVysledku(u.Vysledek) + "  " + u.Karta +
           "  " + SouhrnUdalosti(u) + "  (" + u.Stanice + ", " + u.Uzivatel + ")";
}

std::vector<KartaVHistorii> KartyVHistorii(const std::vector<Udalost>& udalosti) {
    std::vector<KartaVHistorii> karty;
    std::map<std::string, size_t> poradi;
    for (const Udalost& u : udalosti) {
        // The map holds each card's index in karty. For a new card that is the size before the
        // push_back, so it points at the record added just below; for a known card try_emplace
        // changes nothing.
        auto [it, nova] = poradi.try_emplace(u.Karta, karty.size());
        if (nova) {
            karty.push_back({});
            karty.back().Karta = u.Karta;
            karty.back().Model = u.Model;
        }
        KartaVHistorii& k = karty[it->second];
        // An event counts from its end, or from its start while it has none. The order of the list
        // goes by start, so a long event may end after one listed before it; the comparisons with
        // kdy below settle that.
        const std::string kdy = u.Konec.empty() ? u.Zacatek : u.Konec;
        k.Posledni = std::max(k.Posledni, kdy);
        // Newest first: the first firmware and test found are the last ones.
        std::string fw;
        if (u.Druh == kAktualizaceFirmware && u.Vysledek == kUspech) fw = Retezec(u.Data, "newFpga");
        if (u.Druh == kVidena || u.Druh == kRestart) fw = Retezec(u.Data, u.Druh == kVidena ? "firmwareFpga" : "fpga");
        // The comparison is strict, so of two events with the same time the one met first stays.
        // An empty fw never erases a known firmware.
        if (!fw.empty() && kdy > k.FirmwareKdy) {
            k.Firmware = fw;
            k.FirmwareKdy = kdy;
        }
        // Running and interrupted tests are passed over, so the last finished result stays
        // visible.
        if (u.Druh == kTestKarty && (u.Vysledek == kUspech || u.Vysledek == kSelhani) && kdy > k.TestKdy) {
            k.Test = u.Vysledek;
            k.TestKdy = kdy;
            k.TestSouhrn = !u.Data.contains("passed") ? ""
                                                      : std::to_string(Pocet(u.Data, "passed")) + "/" +
                                                            std::to_string(Pocet(u.Data, "passed") + Pocet(u.Data, "failed"));
        }
        if (u.Druh == kVidena) k.Videna = std::max(k.Videna, u.Konec);
    }
    // Stable, so cards with equal times keep the order in which they first appeared.
    std::stable_sort(karty.begin(), karty.end(),
                     [](const KartaVHistorii& a, const KartaVHistorii& b) { return a.Posledni > b.Posledni; });
    return karty;
}

std::string RadekKarty(const KartaVHistorii& k) {
    std::string t = k.Karta + "  " + k.Model + "  firmware: " + (k.Firmware.empty() ? "–" : k.Firmware);
    if (!k.FirmwareKdy.empty()) t += " (" + TextCasu(k.FirmwareKdy) + ")";
    t += "  test: " + (k.Test.empty() ? std::string("žádný")
                                     : NazevVysledku(k.Test) + " " + k.TestSouhrn + " (" + TextCasu(k.TestKdy) + ")");
    if (!k.Videna.empty()) t += "  naposledy nalezena: " + TextCasu(k.Videna);
    return t;
}

Json KartaJson(const KartaVHistorii& k) {
    // Empty text becomes JSON null, so a reader can tell "not recorded" from a value. The card and
    // model stay strings even when empty.
    const auto n = [](const std::string& s) { return s.empty() ? Json() : Json(s); };
    Json j;
    j["card"] = k.Karta;
    j["model"] = k.Model;
    j["firmware"] = n(k.Firmware);
    j["firmwareAt"] = n(k.FirmwareKdy);
    j["test"] = n(k.Test);
    // This is the "14/14" text, not a number or a flag; it is null when the test recorded no
    // counts.
    j["testPassed"] = n(k.TestSouhrn);
    j["testAt"] = n(k.TestKdy);
    j["lastSeen"] = n(k.Videna);
    j["lastEvent"] = n(k.Posledni);
    return j;
}

}  // namespace historie
