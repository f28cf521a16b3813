// The report files: what they hold, how they are named, and that they never replace
// or write through an existing entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "kontroly/Protokol.h"
#include "tests/common/Prostredi.h"

namespace fs = std::filesystem;

namespace {

// Builds one fixed report with a passed and a failed check, which the tests hand to the JSON and
// HTML renderers, the name builder and the saver. The serial number and the failure reason carry
// characters special to HTML and to file names, so the escaping and replacement tests depend on
// them. Expected strings repeat these values literally, so a change here has to be carried into
// the tests. The saving test works in a temporary folder and reads the files back to compare them
// with the rendered report.
ProtokolKarty Vzor() {
    ProtokolKarty p;
    p.Radek = 1;
    p.Index = 1;
    p.KodModelu = 578;
    p.Model = "MFX-5380KP";
    p.Bus = 2;
    p.Slot = 5;
    p.TypoveOznaceni = "MFX-5380KP";
    p.VyrobniCislo = "A/7 <x>";
    p.FirmwareMCU = "MCU 1.00";
    p.FirmwareFPGA = "FPGA 1.00";
    p.StavFPGA = "1";
    p.CardID = 2;
    p.VerzeProgramu = "1.00";
    p.VerzeInterface = "1.00";
    p.VerzeDriver = "1.01";
    p.Zacatek = {2024, 5, 7, 14, 3, 22};
    p.Konec = {2024, 5, 7, 14, 3, 29};
    p.Kontroly = {{"irq.count", "Přerušení", "8", "6 až 10", true, ""},
                  {"dout.readback", "DOUT zpětné čtení", "0xAA→0x2A", "přečteno, co bylo zapsáno", false,
                   "<script>alert(1)</script> & \"x\""}};
    return p;
}

// Binary mode keeps line ends untranslated, so the result can be compared byte for byte; a file
// that cannot be opened gives an empty string.
std::string Obsah(const std::string& cesta) {
    std::ifstream f(cesta, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(Protokol, JsonHoldsIdentityVersionsTimesAndEveryCheck) {
    const auto j = ProtokolJson(Vzor());
    EXPECT_EQ(j["card"]["serial"], "A/7 <x>");
    // Derived from the model code: 578 is 0x242, shown with the number after it.
    EXPECT_EQ(j["card"]["pciDid"], "0242 / 0243");
    EXPECT_EQ(j["program"]["version"], "1.00");
    EXPECT_EQ(j["driverLibrary"]["driverVersion"], "1.01");
    EXPECT_EQ(j["start"], "2024-05-07T14:03:22");
    EXPECT_EQ(j["end"], "2024-05-07T14:03:29");
    ASSERT_EQ(j["checks"].size(), 2u);
    EXPECT_EQ(j["checks"][0]["passed"], true);
    // A passed check leaves the key out instead of writing an empty reason.
    EXPECT_FALSE(j["checks"][0].contains("reason"));
    EXPECT_EQ(j["checks"][1]["passed"], false);
    EXPECT_EQ(j["checks"][1]["value"], "0xAA→0x2A");
    EXPECT_EQ(j["passed"], false);
    EXPECT_EQ(j["passedCount"], 1);
    // The failed check is named by its displayed title, not by its id.
    EXPECT_EQ(j["summary"], "Test karty: 1/2 v pořádku, selhalo: DOUT zpětné čtení");
}

TEST(Protokol, HtmlIsSelfContainedEscapedAndForA4) {
    const std::string h = ProtokolHtml(Vzor());
    EXPECT_NE(h.find("@page { size: A4"), std::string::npos);
    EXPECT_NE(h.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;x&quot;"), std::string::npos);
    EXPECT_NE(h.find("A/7 &lt;x&gt;"), std::string::npos);
    EXPECT_NE(h.find("Test karty: 1/2 v pořádku"), std::string::npos);
    EXPECT_NE(h.find("7. 5. 2024 14:03:22"), std::string::npos);
    // Nothing runs and nothing is fetched.
    for (const char* zakazane : {"<script", "src=", "href=", "url(", "@import"}) {
        // The sample's reason contains a script tag, so this also catches a reason inserted
        // unescaped.
        EXPECT_EQ(h.find(zakazane), std::string::npos) << zakazane;
    }
}

TEST(Protokol, NameFromSerialTypeAndTimeWithUnsafeCharactersReplaced) {
    ProtokolKarty p = Vzor();
    // Slash, space and both angle brackets each become one underscore, and another separates the
    // parts, hence two before MFX. The time is the start, 14:03:22, not the end.
    EXPECT_EQ(ZakladJmenaProtokolu(p), "A_7__x__MFX-5380KP_2024-05-07_14-03-22");
    p.VyrobniCislo.clear();
    p.TypoveOznaceni.clear();
    EXPECT_EQ(ZakladJmenaProtokolu(p), "bez-cisla_MFX-5380KP_2024-05-07_14-03-22");
}

TEST(Protokol, NeverOverwritesAndNeverWritesThroughALink) {
    testy::DocasnaSlozka slozka("trivalo_protokol");
    const fs::path d = slozka.Cesta();
    const ProtokolKarty p = Vzor();
    const std::string zaklad = ZakladJmenaProtokolu(p);
    // Taken: a file under the first JSON name, a dangling link under the second HTML name.
    { std::ofstream(d / (zaklad + ".json")) << "stary"; }
#ifndef _WIN32
    // The target does not exist, so a test that follows links would take this name for free.
    fs::create_symlink(d / "nikam", d / (zaklad + "_2.html"));
#endif
    std::vector<std::string> soubory;
    std::string chyba;
    ASSERT_TRUE(UlozProtokol(p, d.string(), soubory, chyba)) << chyba;
#ifndef _WIN32
    // Both files share one base name, so the link on the HTML name alone rules out _2 for the JSON
    // too.
    const std::string ocekavany = zaklad + "_3";
#else
    const std::string ocekavany = zaklad + "_2";
#endif
    ASSERT_EQ(soubory.size(), 2u);
    EXPECT_EQ(fs::path(soubory[0]).filename().string(), ocekavany + ".json");
    EXPECT_EQ(fs::path(soubory[1]).filename().string(), ocekavany + ".html");
    EXPECT_EQ(Obsah((d / (zaklad + ".json")).string()), "stary");
    EXPECT_FALSE(fs::exists(d / "nikam"));
    EXPECT_EQ(nlohmann::json::parse(Obsah(soubory[0]))["card"]["serial"], "A/7 <x>");
    EXPECT_EQ(Obsah(soubory[1]), ProtokolHtml(p));
    // No temporary file is left behind.
    for (const auto& e : fs::directory_iterator(d)) EXPECT_EQ(e.path().string().find(".neuplny"), std::string::npos);

    // A second report of the same second gets the next free name.
    ASSERT_TRUE(UlozProtokol(p, d.string(), soubory, chyba)) << chyba;
    // The list still holds the first report's paths, so this passes only if the call replaces them
    // rather than appending.
    EXPECT_NE(fs::path(soubory[0]).filename().string(), ocekavany + ".json");

    // A folder that is not there is a failure with the system's reason.
    EXPECT_FALSE(UlozProtokol(p, (d / "chybi").string(), soubory, chyba));
    EXPECT_NE(chyba.find("chybi"), std::string::npos) << chyba;
}

}  // namespace
