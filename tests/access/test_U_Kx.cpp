/*
 * Checks the calls that load the driver library, read a card's PCI data and open and close the
 * card, all against a fake library kept in memory. The fake's state holds the simulated cards, the
 * behaviour chosen for each function and a log of calls; its table holds the functions that can be
 * looked up. A test sets these up, calls one step and compares the exact status text, the fields
 * of the record and, for opening and closing, the logged calls. Since that state is shared, loops
 * over failure cases install the fake again for each case.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "access/FunkceOx952.h"
#include "access/U_Kx.h"
#include "platform/ZamekKarty.h"
#include "tests/access/FalesnaKnihovna.h"
#include "tests/common/Prostredi.h"

using falesna::Chovani;

namespace {

// Holds the fake's state for one test. Tests that call Instaluj again inside a loop work with the
// reference it returns there instead of f. TearDown also runs after a test that has already
// uninstalled the fake, so Odinstaluj has to bear being called twice.
class Kx : public ::testing::Test {
protected:
    void SetUp() override { f = &falesna::Instaluj(); }
    void TearDown() override { falesna::Odinstaluj(); }
    falesna::Stav* f = nullptr;
};

TEST(Katalog, NamesAndConfigurableSet) {
    struct Pripad {
        uint32_t kod;
        const char* nazev;
        bool konfig;
    };
    const Pripad pripady[] = {
        {512, "LXR-5120R", false},  {513, "LXR-5120R", false}, {514, "???", false},
        {528, "LXR-5120S", true},   {529, "LXR-5120S", true},  {531, "LXR-5120T", true},
        {535, "LXR-5260T", true},   {536, "???", false},       {576, "MFX-5380KN", true},
        {579, "MFX-5380KP", true},  {581, "MFX-5380KR", true}, {582, "???", false},
        {752, "HBQ-2690W/QM9000_F0", false}, {753, "HBQ-2690W/QM9000_F1", false},
        {1265, "HBQ-2690W/QM9000_F1", false}, {768, "GDV-5810R", false},
        {770, "GDV-5830S", true},   {771, "GDV-5830S", false}, {772, "GDV-5930S", true},
        {773, "GDV-5930S", false},  {1025, "HBQ-2690W", false}, {0, "???", false},
    };
    for (const auto& p : pripady) {
        EXPECT_EQ(NazevModelu(p.kod), p.nazev) << p.kod;
        EXPECT_EQ(JeKonfigurovatelna(p.kod), p.konfig) << p.kod;
    }
    // The text shows the code and its successor as four hex digits each: 528 is 0x0210 and 529 is
    // 0x0211.
    EXPECT_EQ(TextPciDid(528), "0210 / 0211");
}

TEST_F(Kx, LoadsLibraryVersionsAndCount) {
    // The reported card count follows the size of this list, so three default cards are enough to
    // give PocetKaret 3.
    f->karty.resize(3);
    TInfoKnihovny info;
    std::string z;
    ASSERT_TRUE(NactiKnihovnu(info, z));
    EXPECT_EQ(z, "Ok");
    EXPECT_EQ(info.VerzeInterface, 250u);
    EXPECT_EQ(info.VerzeDriver, 1005u);
    EXPECT_EQ(info.PocetKaret, 3u);
    EXPECT_EQ(info.Knihovna, &falesna::Tabulka());
}

TEST_F(Kx, MissingLibrary) {
    // SetUp has already installed the fake, so it must be taken out before the loader can fail to
    // find it.
    falesna::Odinstaluj();
    TInfoKnihovny info;
    std::string z;
    EXPECT_FALSE(NactiKnihovnu(info, z));
    EXPECT_EQ(z, "Knihovna zorva_ox952.dll nenalezena (LoadLibrary)");
    EXPECT_EQ(info.Knihovna, nullptr);
}

// A loader that found the library but of the other width: the status says which
// program to start, in place of "nenalezena".
TEST_F(Kx, LibraryOfTheOtherWidthIsNamedInTheStatus) {
    testy::DocasnaSlozka slozka("kx_jina_sirka");
    const auto soubor = slozka.Cesta() / "zorva_ox952.dll";
    {
        // A PE32+ or PE32 header, whichever this program is not.
        std::vector<uint8_t> d(0x80 + 26, 0);
        // A minimal header: the four bytes at 0x3C give the offset of the PE signature, here 0x80.
        // The two zero bytes that must follow "PE" come from the vector's initial fill.
        d[0] = 'M', d[1] = 'Z', d[0x3C] = 0x80, d[0x80] = 'P', d[0x81] = 'E';
        // The optional header starts after the 4-byte signature and the 20-byte file header, hence
        // 0x80 + 24. Its magic is little-endian: 0x0B, 0x01 is PE32 and 0x0B, 0x02 is PE32+. A
        // 64-bit program therefore writes the 32-bit mark, and the other way round.
        d[0x80 + 24] = 0x0B, d[0x80 + 25] = platform::kSirkaProgramu == 64 ? 0x01 : 0x02;
        // This stream hides the fixture's f within the block. It closes at the block's end, so the
        // whole header is on disk before the loader below points to the file.
        std::ofstream f(soubor, std::ios::binary);
        f.write(reinterpret_cast<const char*>(d.data()), static_cast<std::streamsize>(d.size()));
    }
    platform::NastavZavadec([&](const std::string&) -> platform::HKnihovna {
        // Returning null alone would lead to the "nenalezena" message; noting the file first is
        // what lets the status name its width. The lambda refers to soubor by reference, so it may
        // run only while this test's body does.
        platform::PoznamenejJinouSirku(soubor);
        return nullptr;
    });
    TInfoKnihovny info;
    std::string z;
    EXPECT_FALSE(NactiKnihovnu(info, z));
    EXPECT_EQ(z, platform::kSirkaProgramu == 64
                     ? "knihovna zorva_ox952.dll je 32bitová, tento program je 64bitový: spusťte 32bitovou verzi"
                     : "knihovna zorva_ox952.dll je 64bitová, tento program je 32bitový: spusťte 64bitovou verzi");
}

// Every start-up function missing, throwing or returning a code: its message, and the
// handle is kept whatever failed.
TEST_F(Kx, StartupFunctionFailures) {
    struct Pripad {
        const char* fn;
        Chovani ch;
        const char* zprava;
        uint32_t verzeDriver;  // what the record holds afterwards
    };
    // The last column follows the order of the start-up calls: interface version, driver version,
    // card count. The driver version is thus still 0 when its own call fails, but already 1005
    // when the count fails.
    const Pripad pripady[] = {
        {"OX952_InterfaceVersion", Chovani::Chybi, "Chyba funkce OX952_InterfaceVersion (GetProcAddress)", 0},
        {"OX952_InterfaceVersion", Chovani::Vyhodi, "Chyba volání funkce OX952_InterfaceVersion (vyjímka)", 0},
        {"OX952_DriverVersion", Chovani::Chybi, "Chyba funkce OX952_DriverVersion (GetProcAddress)", 0},
        {"OX952_DriverVersion", Chovani::Vyhodi, "Chyba volání funkce OX952_DriverVersion (vyjímka)", 0},
        {"OX952_DriverVersion", Chovani::Kod,
         "Chyba volání funkce OX952_DriverVersion (návratový kód=0x00000005)", 0},
        {"OX952_CardsInSystem", Chovani::Chybi, "Chyba funkce OX952_CardsInSystem (GetProcAddress)", 1005},
        {"OX952_CardsInSystem", Chovani::Vyhodi, "Chyba volání funkce OX952_CardsInSystem (vyjímka)", 1005},
        {"OX952_CardsInSystem", Chovani::Kod,
         "Chyba volání funkce OX952_CardsInSystem (návratový kód=0x00000005)", 1005},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.zprava);
        // A new installation for each row brings back the function that an earlier row removed;
        // otherwise the loader would stop at that one with the wrong message.
        falesna::Stav& s = falesna::Instaluj();
        // A missing function has to fail at lookup, so it is taken out of the table; the other
        // behaviours need it found and then called.
        if (p.ch == Chovani::Chybi) falesna::Tabulka().Odeber(p.fn);
        else s.chovani[p.fn] = p.ch;
        TInfoKnihovny info;
        std::string z;
        EXPECT_FALSE(NactiKnihovnu(info, z));
        EXPECT_EQ(z, p.zprava);
        EXPECT_EQ(info.Knihovna, &falesna::Tabulka());
        EXPECT_EQ(info.VerzeDriver, p.verzeDriver);
        EXPECT_EQ(info.PocetKaret, 0u);
    }
}

TEST_F(Kx, NonZeroCodeShownAsEightUpperCaseHexDigits) {
    f->chovani["OX952_DriverVersion"] = Chovani::Kod;
    // Kod makes the function return this value. The 5 used by other tests shows the padding with
    // zeros to eight digits; this value shows that letters come out in upper case whatever their
    // case here.
    f->kod = 0xDEADbeef;
    TInfoKnihovny info;
    std::string z;
    EXPECT_FALSE(NactiKnihovnu(info, z));
    EXPECT_EQ(z, "Chyba volání funkce OX952_DriverVersion (návratový kód=0xDEADBEEF)");
}

// Each PCI read failing: which fields already changed and which kept their value.
TEST_F(Kx, CardDataFailuresKeepLaterFields) {
    struct Pripad {
        const char* fn;
        Chovani ch;
        const char* zprava;
        // Tell whether the model and the bus were already stored when the row's function failed.
        // The slot needs no such flag, because it is read last and no row gets past it.
        bool maModel, maBus;
    };
    const Pripad pripady[] = {
        {"OX952_Card_DID", Chovani::Chybi, "Chyba načtení funkce OX952_Card_DID (GetProcAddress)", false, false},
        {"OX952_Card_DID", Chovani::Vyhodi, "Chyba volání funkce OX952_Card_DID (vyjímka)", false, false},
        {"OX952_Card_DID", Chovani::Kod, "Chyba volání funkce OX952_Card_DID (návratový kód=0x00000005)", false, false},
        {"OX952_Card_BUS", Chovani::Chybi, "Chyba načtení funkce OX952_Card_BUS (GetProcAddress)", true, false},
        {"OX952_Card_BUS", Chovani::Vyhodi, "Chyba volání funkce OX952_Card_BUS (vyjímka)", true, false},
        {"OX952_Card_BUS", Chovani::Kod, "Chyba volání funkce OX952_Card_BUS (návratový kód=0x00000005)", true, false},
        {"OX952_Card_SLOT", Chovani::Chybi, "Chyba načtení funkce OX952_Card_SLOT (GetProcAddress)", true, true},
        {"OX952_Card_SLOT", Chovani::Vyhodi, "Chyba volání funkce OX952_Card_SLOT (vyjímka)", true, true},
        {"OX952_Card_SLOT", Chovani::Kod, "Chyba volání funkce OX952_Card_SLOT (návratový kód=0x00000005)", true, true},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.zprava);
        falesna::Stav& s = falesna::Instaluj();
        // The card under test is the second one, so a read that ignored the index would return the
        // default card's data and fail the rows that expect 528 or 7.
        s.karty = {falesna::Karta{}, falesna::Karta{528, 7, 9}};
        if (p.ch == Chovani::Chybi) falesna::Tabulka().Odeber(p.fn);
        else s.chovani[p.fn] = p.ch;
        TKarta k;
        // Old values that differ from the card's 528, 7 and 9, so a field left alone can be told
        // from one written. In the BUS rows, for example, the model becomes LXR-5120S while the
        // bus stays 11 and the slot 12.
        k.KodModelu = 1;
        k.Model = "stary";
        k.Bus = 11;
        k.Slot = 12;
        std::string z;
        EXPECT_FALSE(NactiUdajeKarty(1, &falesna::Tabulka(), k, z));
        EXPECT_EQ(z, p.zprava);
        // The index and the library name are stored before the first read, so they are set even
        // when reading the DID fails.
        EXPECT_EQ(k.Index, 1);
        EXPECT_EQ(k.JmenoKnihovny, "zorva_ox952.dll");
        EXPECT_EQ(k.KodModelu, p.maModel ? 528u : 1u);
        EXPECT_EQ(k.Model, p.maModel ? "LXR-5120S" : "stary");
        EXPECT_EQ(k.Bus, p.maBus ? 7u : 11u);
        EXPECT_EQ(k.Slot, 12u);
    }
}

TEST_F(Kx, CardDataSuccess) {
    f->karty = {falesna::Karta{770, 3, 4}};
    TKarta k;
    std::string z;
    ASSERT_TRUE(NactiUdajeKarty(0, &falesna::Tabulka(), k, z));
    EXPECT_EQ(z, "Ok");
    EXPECT_EQ(k.Model, "GDV-5830S");
    EXPECT_EQ(k.Bus, 3u);
    EXPECT_EQ(k.Slot, 4u);
}

// A record with just the library and the index that opening passes to its functions. Call it after
// Instaluj, as the tests do, so that it refers to the table in use.
TKarta ZavrenaKarta() {
    TKarta k;
    k.Knihovna = &falesna::Tabulka();
    k.Index = 0;
    return k;
}

TEST_F(Kx, OpenFillsWindowsAndBindsFunctions) {
    TKarta k = ZavrenaKarta();
    std::string z;
    ASSERT_TRUE(OtevriKartu(k, z));
    EXPECT_EQ(z, "Ok");
    EXPECT_EQ(k.Otevrena, 1);
    EXPECT_EQ(k.BAR05.Baze, f->pamet05);
    EXPECT_EQ(k.BAR11.Baze, f->pamet11);
    EXPECT_EQ(k.BAR13.Baze, f->pamet13);
    EXPECT_EQ(k.BAR11Delka, sizeof f->pamet11);
    EXPECT_NE(k.FnIRQ_Wait, nullptr);
    EXPECT_NE(k.FnEEPROM_WR, nullptr);
    // Comparing the whole log checks the order and also rejects any extra call: the windows are
    // fetched after Open, the timeout is set last, and the interrupt wait and EEPROM functions are
    // bound without being called.
    EXPECT_EQ(f->volani, (std::vector<std::string>{"OX952_Open(0)", "OX952_BAR05_BaseAdr(0)",
                                                   "OX952_BAR11_BaseAdr(0)", "OX952_BAR13_BaseAdr(0)",
                                                   "OX952_IRQ_SetTimeout(0)"}));
    // Without the optional accessors the windows are reached by direct byte access.
    EXPECT_EQ(k.BAR11.Cti, nullptr);
    ZapisBajt(k.BAR11, 0x3F4, 0x5A);
    EXPECT_EQ(f->pamet11[0x3F4], 0x5A);
    EXPECT_EQ(CtiBajt(k.BAR11, 0x3F4), 0x5A);

    ASSERT_TRUE(ZavriKartu(k, z));
    EXPECT_EQ(k.Otevrena, 0);
    EXPECT_EQ(falesna::Pocet("OX952_Close(0)"), 1);
}

TEST_F(Kx, OpenRefusesAnyMissingFunctionBeforeCallingAnything) {
    // Opening looks up the whole list first, including functions it does not call itself, such as
    // OX952_IRQ_Wait. The optional byte accessors are not in the list, because a library without
    // them still opens.
    const char* fns[] = {"OX952_Open",      "OX952_Close",     "OX952_BAR05_BaseAdr", "OX952_BAR11_BaseAdr",
                         "OX952_BAR13_BaseAdr", "OX952_IRQ_Wait", "OX952_IRQ_Count", "OX952_IRQ_SetTimeout",
                         "OX952_EEPROM_RD", "OX952_EEPROM_WR"};
    for (const char* fn : fns) {
        SCOPED_TRACE(fn);
        falesna::Stav& s = falesna::Instaluj();
        falesna::Tabulka().Odeber(fn);
        TKarta k = ZavrenaKarta();
        k.Otevrena = 1;  // a second open first clears the flag
        std::string z;
        EXPECT_FALSE(OtevriKartu(k, z));
        EXPECT_EQ(z, std::string("Chyba načtení funkce ") + fn + " (GetProcAddress)");
        EXPECT_EQ(k.Otevrena, 0);
        // Even OX952_Close stays uncalled, although the record claimed to be open: a refusal at
        // lookup has nothing of its own to undo.
        EXPECT_TRUE(s.volani.empty());
    }
}

// Steps 3 to 7 failing: message, whether Close was called, which window is set.
TEST_F(Kx, OpenStepFailures) {
    struct Pripad {
        const char* fn;
        Chovani ch;
        // An error code after a successful Open is undone by one Close. After an exception the
        // library is not called again, and a failed Open has nothing to close, so both give 0.
        int zavreni;       // calls of OX952_Close
        bool ma05, ma11;   // windows set afterwards
    };
    // For example, when BAR13 returns a code, Open, BAR05 and BAR11 have succeeded: both windows
    // are set and one Close follows, giving 1, true, true.
    const Pripad pripady[] = {
        {"OX952_Open", Chovani::Kod, 0, false, false},
        {"OX952_Open", Chovani::Vyhodi, 0, false, false},
        {"OX952_BAR05_BaseAdr", Chovani::Kod, 1, false, false},
        {"OX952_BAR05_BaseAdr", Chovani::Vyhodi, 0, false, false},
        {"OX952_BAR11_BaseAdr", Chovani::Kod, 1, true, false},
        {"OX952_BAR11_BaseAdr", Chovani::Vyhodi, 0, true, false},
        {"OX952_BAR13_BaseAdr", Chovani::Kod, 1, true, true},
        {"OX952_BAR13_BaseAdr", Chovani::Vyhodi, 0, true, true},
        {"OX952_IRQ_SetTimeout", Chovani::Kod, 1, true, true},
        {"OX952_IRQ_SetTimeout", Chovani::Vyhodi, 0, true, true},
    };
    for (const auto& p : pripady) {
        const std::string ocekavana =
            std::string("Chyba volání funkce ") + p.fn +
            (p.ch == Chovani::Kod ? " (návratový kód=0x00000005)" : " (vyjímka)");
        SCOPED_TRACE(ocekavana);
        falesna::Stav& s = falesna::Instaluj();
        s.chovani[p.fn] = p.ch;
        TKarta k = ZavrenaKarta();
        // Stands for a base address left from earlier use. When opening fails before BAR11 is
        // obtained, the record must still hold this address, which shows that windows are replaced
        // one at a time and not cleared beforehand.
        uint8_t stare = 0;
        k.BAR11.Baze = &stare;
        std::string z;
        EXPECT_FALSE(OtevriKartu(k, z));
        EXPECT_EQ(z, ocekavana);
        EXPECT_EQ(k.Otevrena, 0);
        EXPECT_EQ(falesna::Pocet("OX952_Close(0)"), p.zavreni);
        EXPECT_EQ(k.BAR05.Baze, p.ma05 ? static_cast<void*>(s.pamet05) : nullptr);
        EXPECT_EQ(k.BAR11.Baze, p.ma11 ? static_cast<void*>(s.pamet11) : static_cast<void*>(&stare));
        // The function pointers go into the record only once each step has succeeded, so a failed
        // open leaves none behind, even when the windows are already set.
        EXPECT_EQ(k.FnIRQ_Wait, nullptr);
    }
}

TEST_F(Kx, CloseFailuresKeepTheConnectionOpen) {
    TKarta k = ZavrenaKarta();
    std::string z;
    EXPECT_TRUE(ZavriKartu(k, z));  // not open: no library call
    EXPECT_EQ(z, "Ok");
    EXPECT_TRUE(f->volani.empty());

    ASSERT_TRUE(OtevriKartu(k, z));
    f->chovani["OX952_Close"] = Chovani::Kod;
    EXPECT_FALSE(ZavriKartu(k, z));
    EXPECT_EQ(z, "Chyba volání funkce OX952_Close (návratový kód=0x00000005)");
    // The flag stays 1 after a failed close, because a record marked closed would make the next
    // ZavriKartu return "Ok" without calling the library.
    EXPECT_EQ(k.Otevrena, 1);
    f->chovani["OX952_Close"] = Chovani::Vyhodi;
    EXPECT_FALSE(ZavriKartu(k, z));
    EXPECT_EQ(z, "Chyba volání funkce OX952_Close (vyjímka)");
    EXPECT_EQ(k.Otevrena, 1);
    f->chovani.erase("OX952_Close");
    EXPECT_TRUE(ZavriKartu(k, z));  // a later close tries again
    EXPECT_EQ(k.Otevrena, 0);

    ASSERT_TRUE(OtevriKartu(k, z));
    // Removed after a successful open, and the close still reports it: ZavriKartu looks the
    // function up anew instead of using a pointer kept from opening.
    falesna::Tabulka().Odeber("OX952_Close");
    EXPECT_FALSE(ZavriKartu(k, z));
    EXPECT_EQ(z, "Chyba načtení funkce OX952_Close (GetProcAddress)");
    EXPECT_EQ(k.Otevrena, 1);
}

// Every open of a record is given back by its close: a record opened again while open
// still has one hold of the card's lock, which its one close gives back; a failed open
// again leaves it closed with no hold; two records of one card hold one each.
TEST_F(Kx, EachOpenOfARecordIsGivenBackByItsClose) {
    TKarta k = ZavrenaKarta();
    // The bus and slot identify the card's lock, so the checks below ask for the same pair, 9 and
    // 7.
    k.Bus = 9;
    k.Slot = 7;
    std::string z;
    ASSERT_TRUE(OtevriKartu(k, z));
    // Had this second open added a hold to the first, the single close below would leave one, and
    // the lock would still be held.
    ASSERT_TRUE(OtevriKartu(k, z)) << z;
    EXPECT_TRUE(platform::DrziZamekKarty(9, 7));
    ASSERT_TRUE(ZavriKartu(k, z));
    EXPECT_FALSE(platform::DrziZamekKarty(9, 7));

    ASSERT_TRUE(OtevriKartu(k, z));
    // Makes the reopening fail midway, after Open and BAR05. The hold from the earlier successful
    // open must go too, since the record ends up closed and no later close would give it back.
    f->chovani["OX952_BAR11_BaseAdr"] = Chovani::Kod;
    EXPECT_FALSE(OtevriKartu(k, z));
    EXPECT_EQ(k.Otevrena, 0);
    EXPECT_FALSE(platform::DrziZamekKarty(9, 7));
    f->chovani.erase("OX952_BAR11_BaseAdr");

    // Both copies are taken while the record is closed, so neither starts with a hold. The two
    // opens make two holds; closing a leaves one, and closing b leaves none.
    TKarta a = k;
    TKarta b = k;
    ASSERT_TRUE(OtevriKartu(a, z));
    ASSERT_TRUE(OtevriKartu(b, z));
    ASSERT_TRUE(ZavriKartu(a, z));
    EXPECT_TRUE(platform::DrziZamekKarty(9, 7));
    ASSERT_TRUE(ZavriKartu(b, z));
    EXPECT_FALSE(platform::DrziZamekKarty(9, 7));
}

// A library that exports the byte accessors gets every access through them.
uint8_t zaznamCti[0x400];
// Writes in the order they arrive, as offset and value. It lives outside the test because the
// accessors are plain C functions and cannot capture locals.
std::vector<std::pair<uint32_t, uint8_t>> zapisy;
// Ignores the base pointer, so each window reads the same array; offsets must stay below 0x400.
extern "C" uint8_t OX952_CALL Read8(void*, uint32_t off) { return zaznamCti[off]; }
extern "C" void OX952_CALL Write8(void*, uint32_t off, uint8_t v) { zapisy.emplace_back(off, v); }

TEST_F(Kx, OptionalAccessorsAreBoundOnlyAsAPair) {
    PridejFunkciOx952(falesna::Tabulka(), "OX952_BAR_Read8", &Read8);
    TKarta k = ZavrenaKarta();
    std::string z;
    ASSERT_TRUE(OtevriKartu(k, z));
    EXPECT_EQ(k.BAR11.Cti, nullptr);  // one of the two alone is not used

    PridejFunkciOx952(falesna::Tabulka(), "OX952_BAR_Write8", &Write8);
    // Accessors are bound during opening, so the newly added one takes effect only after the
    // record is opened again.
    ASSERT_TRUE(OtevriKartu(k, z));
    // Planted in the accessor's own array and not in the fake's window memory, so reading 0x42
    // proves that the access went through Read8.
    zaznamCti[0x3F8] = 0x42;
    zapisy.clear();
    EXPECT_EQ(CtiBajt(k.BAR11, 0x3F8), 0x42);
    ZapisBajt(k.BAR05, 0x0C, 0x80);
    ZapisBajt(k.BAR05, 0x00, 0x02);
    // The comparison covers order as well: offset 0x0C was written before 0x00 and must be logged
    // first, since the order of register writes can matter to a device.
    EXPECT_EQ(zapisy, (std::vector<std::pair<uint32_t, uint8_t>>{{0x0C, 0x80}, {0x00, 0x02}}));
    EXPECT_EQ(f->pamet05[0x0C], 0);  // nothing went to the memory behind the base
}

}  // namespace
