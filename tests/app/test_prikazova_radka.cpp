// The command line: options before or after the command, unknown options and missing
// values as errors, Qt's own options handed to the window, arguments kept byte for byte.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/PrikazovaRadka.h"

namespace {

using Akce = RozborRadky::Akce;
using V = std::vector<std::string>;

// Each row pairs the arguments, without the program name, with the parse expected from them. No
// command means Akce::Okno, even when --knihovna or Qt options are present, and a help option wins
// over a command: `list -h` gives Akce::Napoveda.
TEST(PrikazovaRadka, CommandsAndOptionsInAnyOrder) {
    const struct {
        V radka;
        Akce akce;
        bool json;
        std::string knihovna;
        // The words expected to be passed on to Qt. A joined `-style=fusion` must come out as two
        // words, "-style" and "fusion", and --knihovna with its path must not appear among them.
        V qt;
    } pripady[] = {
        {{}, Akce::Okno, false, "", {}},
        {{"list"}, Akce::Prikaz, false, "", {}},
        {{"list", "--json"}, Akce::Prikaz, true, "", {}},
        {{"--json", "list"}, Akce::Prikaz, true, "", {}},
        {{"-json", "list"}, Akce::Prikaz, true, "", {}},
        {{"--knihovna", "/x/libz.so", "list"}, Akce::Prikaz, false, "/x/libz.so", {}},
        {{"list", "--knihovna=/x/libz.so", "--json"}, Akce::Prikaz, true, "/x/libz.so", {}},
        {{"--knihovna", "libz.so"}, Akce::Okno, false, "libz.so", {}},
        {{"--knihovna", "/x/\xe8\xff/libz.so"}, Akce::Okno, false, "/x/\xe8\xff/libz.so", {}},
        {{"-platform", "offscreen", "-style", "fusion"}, Akce::Okno, false, "", {"-platform", "offscreen", "-style", "fusion"}},
        {{"-style=fusion", "-reverse", "--knihovna", "/k.so"}, Akce::Okno, false, "/k.so", {"-style", "fusion", "-reverse"}},
        {{"--help"}, Akce::Napoveda, false, "", {}},
        {{"list", "-h"}, Akce::Napoveda, false, "", {}},
        {{"--version"}, Akce::Verze, false, "", {}},
        {{"-v"}, Akce::Verze, false, "", {}},
    };
    for (const auto& p : pripady) {
        std::string text;
        for (const auto& a : p.radka) text += a + " ";
        SCOPED_TRACE(text);
        const RozborRadky r = RozeberPrikazovouRadku(p.radka);
        // The ASSERT leaves the whole test at the first row with a wrong action, so the rows after
        // it are not tried in that run.
        ASSERT_EQ(r.akce, p.akce) << r.chyba;
        EXPECT_EQ(r.volby.json, p.json);
        // The expected flag is derived from the path column: an empty path in a row means that
        // --knihovna was not given. An option given with an empty path is an error, tested among
        // the rejected lines below.
        EXPECT_EQ(r.knihovnaZadana, !p.knihovna.empty());
        EXPECT_EQ(r.knihovna, p.knihovna);
        // Qt gets its own options in the form it reads, in the order of the option table.
        EXPECT_EQ(r.argumentyQt, p.qt);
        // The command is looked at only for Akce::Prikaz. The rows of that kind all use `list`, so
        // the expected words are fixed here; a row with another command would need a column of its
        // own.
        if (p.akce == Akce::Prikaz) {
            ASSERT_NE(r.prikaz, nullptr);
            EXPECT_EQ(r.prikaz->slova, V{"list"});
            EXPECT_TRUE(r.volby.argumenty.empty());
        }
    }
}

// A command's own options, before or after it, as name and value; a switch has "".
TEST(PrikazovaRadka, CommandsWithArgumentsAndTheirOwnOptions) {
    using M = std::map<std::string, std::vector<std::string>>;
    const struct {
        V radka;
        // A command can be one word or two, so the parser has to find where the command ends:
        // `firmware write 1 f.rbf` splits into two command words and two arguments.
        V slova;
        V argumenty;
        // Keys are option names without the dashes, and each holds a list of values. A switch
        // therefore has a list with one empty string, not an empty list. Values stay text: "0xA5"
        // and "1;-0,5;2" are expected unconverted.
        M volby;
    } pripady[] = {
        {{"firmware", "backup", "0", "z.rbf"}, {"firmware", "backup"}, {"0", "z.rbf"}, {}},
        {{"firmware", "write", "1", "f.rbf", "--backup", "d", "--restore-on-failure"},
         {"firmware", "write"}, {"1", "f.rbf"}, {{"backup", {"d"}}, {"restore-on-failure", {""}}}},
        {{"--backup=d", "firmware", "write", "1", "f.rbf"}, {"firmware", "write"}, {"1", "f.rbf"}, {{"backup", {"d"}}}},
        {{"config", "set", "1", "--dout", "0xA5", "--aout1", "0,-1.5,10"},
         {"config", "set"}, {"1"}, {{"dout", {"0xA5"}}, {"aout1", {"0,-1.5,10"}}}},
        {{"config", "set", "1", "--aout0=1;-0,5;2"}, {"config", "set"}, {"1"}, {{"aout0", {"1;-0,5;2"}}}},
        {{"reboot", "3"}, {"reboot"}, {"3"}, {}},
        // File names keep their bytes: invalid UTF-8, Latin-2, UTF-8 with Czech letters.
        {{"firmware", "write", "0", "b\xff.rbf", "--backup", "z\xb9loha"},
         {"firmware", "write"}, {"0", "b\xff.rbf"}, {{"backup", {"z\xb9loha"}}}},
        {{"firmware", "backup", "0", "žluťoučký.rbf"}, {"firmware", "backup"}, {"0", "žluťoučký.rbf"}, {}},
    };
    for (const auto& p : pripady) {
        std::string text;
        for (const auto& a : p.radka) text += a + " ";
        SCOPED_TRACE(text);
        const RozborRadky r = RozeberPrikazovouRadku(p.radka);
        // This has to stop the test on failure, because the next line dereferences r.prikaz, which
        // is relied on only when the action is Prikaz.
        ASSERT_EQ(r.akce, Akce::Prikaz) << r.chyba;
        EXPECT_EQ(r.prikaz->slova, p.slova);
        EXPECT_EQ(r.volby.argumenty, p.argumenty);
        // The whole maps are compared, so an option that was not given must be absent; an entry
        // with an empty list would fail.
        EXPECT_EQ(r.volby.volby, p.volby);
    }
}

// The rows cover unknown options, missing or empty values, repeated options, surplus or missing
// arguments, and options without their command. In `--knihovna --json list` the word --json must
// not be taken as the path: if it were, the rest would be a valid `list` and no error would come.
TEST(PrikazovaRadka, WhatItDoesNotUnderstandIsAnError) {
    const V pripady[] = {
        {"--bogus", "list", "--json"},
        {"list", "-x"},
        {"--knihovna"},
        {"list", "--knihovna"},
        {"--knihovna", "", "list"},
        {"--knihovna=", "list"},
        {"--knihovna", "--json", "list"},
        {"--knihovna", "/a.so", "--knihovna", "/b.so", "list"},
        {"--json"},
        {"lsit"},
        {"list", "navic"},
        {"-platform"},
        {"--dout", "1"},
        {"list", "--backup", "d"},
        {"firmware", "backup", "0", "f", "--restore-on-failure"},
        {"config", "set", "1", "--dout", "1", "--dout", "2"},
        {"firmware", "write", "0", "f", "--backup"},
        {"firmware", "write", "0"},
        {"reboot", "0", "--json"},
    };
    for (const auto& radka : pripady) {
        std::string text;
        for (const auto& a : radka) text += a + " ";
        const RozborRadky r = RozeberPrikazovouRadku(radka);
        // Nothing is dereferenced here, so EXPECT is enough and one wrong row does not hide the
        // others.
        EXPECT_EQ(r.akce, Akce::Chyba) << text;
        EXPECT_FALSE(r.chyba.empty()) << text;
        EXPECT_EQ(r.chyba.find('\n'), std::string::npos) << text;
    }
}

// Arguments reach the command as the bytes they were given: Czech letters, bytes that
// are no UTF-8 at all, '=' inside a value. "--" ends the options, "-" alone is a word.
TEST(PrikazovaRadka, ArgumentsKeepTheirExactBytes) {
    const std::string cesky = "žluťoučký kůň.rbf";
    // A hex escape takes in all the hex digits that follow it. The letter after \xE1 is 'l', which
    // is not one; a letter from a to f there would change the byte.
    const std::string neutf8 = "z\xE1loha\xFF\x80.rbf";  // Latin-2 bytes, invalid as UTF-8
    for (const std::string& soubor : {cesky, neutf8, std::string("a=b.rbf"), std::string("-")}) {
        // Behind "--" the last word counts as a third argument, while `firmware write` takes two,
        // the index and the file. Hence the error.
        const RozborRadky r = RozeberPrikazovouRadku({"firmware", "write", "0", "--", soubor, "--backup=" + soubor});
        ASSERT_EQ(r.akce, Akce::Chyba) << "after -- even --backup is a word";
        const RozborRadky s = RozeberPrikazovouRadku({"firmware", "write", "0", soubor, "--backup=" + soubor});
        ASSERT_EQ(s.akce, Akce::Prikaz) << s.chyba;
        EXPECT_EQ(s.volby.argumenty, (V{"0", soubor}));
        // Only the first '=' separates name from value: `--backup=a=b.rbf` gives "a=b.rbf".
        EXPECT_EQ(s.volby.volby.at("backup"), V{soubor});
        // The name "-" is passed as "./-" here, so this loop does not try a bare dash as the
        // separate value of --knihovna.
        const RozborRadky k = RozeberPrikazovouRadku({"--knihovna", soubor == "-" ? "./-" : soubor, "list"});
        ASSERT_EQ(k.akce, Akce::Prikaz) << k.chyba;
        EXPECT_EQ(k.knihovna, soubor == "-" ? "./-" : soubor);
    }
    const RozborRadky r = RozeberPrikazovouRadku({"firmware", "backup", "0", "--", "--json"});
    ASSERT_EQ(r.akce, Akce::Prikaz) << r.chyba;
    EXPECT_EQ(r.volby.argumenty, (V{"0", "--json"}));
    // The word must count once only: as the file name it may not also switch JSON output on.
    EXPECT_FALSE(r.volby.json);
}

// The reason names what was wrong, as it was written.
TEST(PrikazovaRadka, ErrorsNameTheOption) {
    // Messages are compared in full, so a change of wording in the parser has to be made here too.
    // For `-x=1` the message names just '-x', without the value.
    const struct {
        V radka;
        std::string chyba;
    } pripady[] = {
        {{"--bogus", "list"}, "neznámá volba '--bogus'"},
        {{"list", "-x=1"}, "neznámá volba '-x'"},
        {{"list", "--knihovna"}, "volba --knihovna potřebuje hodnotu"},
        {{"--json=1", "list"}, "volba --json nemá hodnotu"},
        {{"-platform"}, "volba -platform potřebuje hodnotu"},
    };
    for (const auto& p : pripady) {
        const RozborRadky r = RozeberPrikazovouRadku(p.radka);
        EXPECT_EQ(r.akce, Akce::Chyba) << p.chyba;
        EXPECT_EQ(r.chyba, p.chyba);
    }
}

TEST(PrikazovaRadka, HelpNamesEveryCommandAndOption) {
    const std::string t = TextNapovedy();
    // Commands come from the parser's own table, so a new one is checked without a change here.
    // The options below are listed by hand, and a new one is checked only once it is added.
    for (const auto& p : TabulkaPrikazu()) {
        std::string slova;
        for (const auto& s : p.slova) slova += (slova.empty() ? "" : " ") + s;
        // The two spaces in front tie the match to an indented entry, for example "  firmware
        // write", rather than to a mention inside a sentence.
        EXPECT_NE(t.find("  " + slova), std::string::npos) << slova;
    }
    for (const char* v : {"--knihovna CESTA", "--json", "--help", "--version", "-platform", "-style", "--backup DIR",
                          "--restore-on-failure", "--dout 0xNN", "--aout0 V,V,V", "--aout1 V,V,V"}) {
        EXPECT_NE(t.find(v), std::string::npos) << v;
    }
    EXPECT_EQ(TextVerzeProgramu(), "Trivalo 1.00\n");
}

}  // namespace

namespace {

// The digital I/O commands: their words, INDEX, and the options of `zone5 set`, which
// belong to that command only.
TEST(PrikazovaRadka, DigitalIOCommandsAndTheirOptions) {
    {
        const RozborRadky r = RozeberPrikazovouRadku({"zone5", "set", "3", "--dir", "0x05", "--out", "0=0x11",
                                                      "--pullup", "off", "--out", "5=7"});
        ASSERT_EQ(r.akce, Akce::Prikaz) << r.chyba;
        EXPECT_EQ(r.prikaz->slova, (V{"zone5", "set"}));
        EXPECT_EQ(r.volby.argumenty, V{"3"});
        EXPECT_EQ(r.volby.volby.at("dir"), V{"0x05"});
        EXPECT_EQ(r.volby.volby.at("pullup"), V{"off"});
        // --out may be repeated, and its values are kept in the order given. --dir may not, as the
        // error rows below show.
        EXPECT_EQ(r.volby.volby.at("out"), (V{"0=0x11", "5=7"}));
    }
    for (const V& radka : {V{"dio", "2", "--json"}, V{"zone5", "show", "--json", "3"}}) {
        const RozborRadky r = RozeberPrikazovouRadku(radka);
        ASSERT_EQ(r.akce, Akce::Prikaz) << r.chyba;
        EXPECT_TRUE(r.volby.json);
        // --json has a field of its own and leaves no entry in the map of the command's options.
        EXPECT_TRUE(r.volby.volby.empty());
    }
    // An option that belongs elsewhere is reported in two ways: with a command, the message names
    // that command; without one, it says that the option belongs to a command. --json is accepted
    // by `zone5 show` but refused by `zone5 set`.
    const struct {
        V radka;
        std::string chyba;
    } chyby[] = {
        {{"dio", "2", "--dir", "1"}, "příkaz 'dio' nemá volbu --dir"},
        {{"--out", "1=2"}, "volba --out patří k příkazu"},
        {{"zone5", "set", "2", "--dir", "1", "--dir", "2"}, "volba --dir je zadána vícekrát"},
        {{"zone5", "set", "2", "--json"}, "příkaz 'zone5 set' nemá volbu --json"},
        {{"zone5", "show"}, "příkaz 'zone5 show' se zadává jako: trivalo zone5 show INDEX"},
        {{"zone5", "set", "2", "--pullup"}, ""},
    };
    for (const auto& p : chyby) {
        const RozborRadky r = RozeberPrikazovouRadku(p.radka);
        EXPECT_EQ(r.akce, Akce::Chyba) << p.radka[0];
        // An empty text in a row means that only the error itself is required and its wording is
        // left open.
        if (!p.chyba.empty()) {
            EXPECT_EQ(r.chyba, p.chyba);
        }
    }
}

}  // namespace
