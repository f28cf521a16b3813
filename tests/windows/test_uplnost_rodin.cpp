// Every configurable model of the model table has what the program needs to drive it:
// a family record with every operation its abilities call for, and a window class for
// every window kind the table names. A piece left out of a new family fails here, not
// in a user's hands (a card test that skips a check, a command that refuses the card,
// an overview row that opens nothing).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTableWidget>

#include <memory>
#include <string>
#include <vector>

#include "access/RodinyKaret.h"
#include "drivers/Rodiny.h"
#include "drivers/TestRodiny.h"
#include "drivers/VzorkovaniKarty.h"
#include "drivers/ZalozkyRodiny.h"
#include "operations/OperaceIdentifikace.h"
#include "windows/OknoKarty.h"

namespace {

// The pieces a model lacks: what the model's row and its family's record claim, checked
// against the operations each claim needs. Empty when nothing is missing.
std::vector<std::string> ChybejiciCasti(const ModelKarty& m, const PopisRodiny* r) {
    std::vector<std::string> chybi;
    const auto over = [&](bool je, const char* co) {
        if (!je) chybi.emplace_back(co);
    };
    if (r == nullptr) return {"family record"};
    over(r->Rodina == m.Rodina, "family record of the model's family");
    over(r->Nazev != nullptr && r->Nazev[0] != '\0', "Nazev");
    // Every family: the overview's walk, the card test's interrupt check, the window's
    // interrupt tab, the recording.
    over(r->IdentifikaceKarty != nullptr, "IdentifikaceKarty");
    over(r->InfoKarty != nullptr, "InfoKarty");
    over(r->SpustIRQ != nullptr || r->SpustIRQSeZesilenim != nullptr, "SpustIRQ");
    over(r->ZastavIRQ != nullptr, "ZastavIRQ");
    over(r->ZmerIRQ != nullptr, "ZmerIRQ");
    over(r->Zaznam != nullptr && r->Zaznam->Sloupce != nullptr && r->Zaznam->Vzorkovani != nullptr, "Zaznam");
    // The firmware commands and tab: the image lives behind the microcontroller, and the
    // backup's name takes the type designation's characters.
    if (r->ObrazFpga) {
        over(r->Mikropocitac, "Mikropocitac (ObrazFpga)");
        over(r->ZnakuZalohy > 0, "ZnakuZalohy (ObrazFpga)");
    }
    // The configuration block holds the power-up state of DOUT (and of AOUT where the
    // model has them); the restart shows the outputs the card came up with.
    if (r->KonfiguracniBlok != nullptr) over(r->DigitalniVystupy != nullptr, "DigitalniVystupy (KonfiguracniBlok)");
    if (m.AnalogoveVystupy) {
        const AnalogoveVystupyTestu* a = r->AnalogoveVystupy;
        over(a != nullptr && a->CtiRozsahy != nullptr && a->CtiKody != nullptr && a->ZapisKody != nullptr &&
                 a->NazevRozsahu != nullptr && a->NapetiNaKod != nullptr && a->KodNaNapeti != nullptr,
             "AnalogoveVystupy (the model's analog outputs)");
        over(r->KonfiguracniBlok != nullptr, "KonfiguracniBlok (the model's analog outputs)");
    }
    if (const AnalogoveVstupyTestu* a = r->AnalogoveVstupy) {
        over(a->Pocet > 0 && a->PocetZesileni > 0 && a->Nastav != nullptr && a->Zmer != nullptr &&
                 a->PlnyRozsah != nullptr && a->NazevRozsahu != nullptr,
             "AnalogoveVstupy operations");
    }
    if (const CitaceTestu* c = r->Citace) {
        over(c->Pocet > 0 && c->ZpusobNulovani != nullptr && c->Spust != nullptr && c->Zastav != nullptr &&
                 c->Nuluj != nullptr && c->Cti != nullptr,
             "Citace operations");
    }
    if (const DigitalniVystupyTestu* d = r->DigitalniVystupy) {
        over(d->CtiDOUT != nullptr && d->ZapisDOUT != nullptr && d->PocetDIN > 0 && d->CtiDIN != nullptr,
             "DigitalniVystupy operations");
    }
    // The test tabs (operations/OperaceTestu) drive what the card test drives, with the
    // same counts: the analog input scan, the counters, the digital outputs and inputs.
    if (const AnalogoveVstupyTestu* a = r->AnalogoveVstupy) {
        const ZalozkaAINRodiny* z = r->ZalozkaAIN;
        over(z != nullptr && z->PocetZesileni == a->PocetZesileni && z->Naprogramuj != nullptr &&
                 z->Akvizice != nullptr && z->NazevRozsahu != nullptr,
             "ZalozkaAIN (AnalogoveVstupy)");
    }
    if (const CitaceTestu* c = r->Citace) {
        const ZalozkaCNTRodiny* z = r->ZalozkaCNT;
        over(z != nullptr && z->Pocet == static_cast<size_t>(c->Pocet) && z->Max > 0 && z->Spust != nullptr &&
                 z->Zastav != nullptr && z->Nuluj != nullptr && z->Cti != nullptr,
             "ZalozkaCNT (Citace)");
    }
    if (const DigitalniVystupyTestu* d = r->DigitalniVystupy) {
        const ZalozkaDOUTRodiny* z = r->ZalozkaDOUT;
        over(z != nullptr && z->Pocet > 0 && z->Cti != nullptr && z->Zapis != nullptr, "ZalozkaDOUT (DigitalniVystupy)");
        const ZalozkaDINRodiny* i = r->ZalozkaDIN;
        over(i != nullptr && i->Pocet == static_cast<size_t>(d->PocetDIN) && i->Cti != nullptr,
             "ZalozkaDIN (DigitalniVystupy)");
    }
    // A tab's record without the card test's: the card test would skip what the tab offers.
    if (r->ZalozkaAIN != nullptr) over(r->AnalogoveVstupy != nullptr, "AnalogoveVstupy (ZalozkaAIN)");
    if (r->ZalozkaCNT != nullptr) over(r->Citace != nullptr, "Citace (ZalozkaCNT)");
    // Zone5 is read and written with the digital I/O model's direction rule.
    if (r->Zone5) over(r->DigitalniIO != nullptr, "DigitalniIO (Zone5)");
    if (r->DigitalniIO != nullptr) over(r->Zone5, "Zone5 (DigitalniIO)");
    return chybi;
}

std::string Text(const std::vector<std::string>& casti) {
    std::string t;
    for (const auto& c : casti) t += (t.empty() ? "" : ", ") + c;
    return t;
}

std::vector<const ModelKarty*> KonfigurovatelneModely() {
    std::vector<const ModelKarty*> m;
    for (uint32_t kod = 0; kod < 0x1000; ++kod) {
        const ModelKarty* model = NajdiModel(kod);
        if (model != nullptr && model->Rodina != RodinaKaret::Zadna) m.push_back(model);
    }
    return m;
}

TEST(UplnostRodin, EveryConfigurableModelHasAFamilyRecordWithWhatItsAbilitiesNeed) {
    const auto modely = KonfigurovatelneModely();
    ASSERT_FALSE(modely.empty());
    for (const ModelKarty* m : modely) {
        EXPECT_EQ(Text(ChybejiciCasti(*m, RodinaKarty(m->Kod))), "") << m->Kod << " " << m->Nazev << " lacks these";
    }
}

// Every window kind of the table has its class, made for the model's family (the Info
// tab has the rows of the family's record), and every family has a model the overview
// opens a window for.
TEST(UplnostRodin, EveryWindowKindOfTheTableHasItsClassForTheModelsFamily) {
    std::vector<RodinaKaret> sOknem;
    for (const ModelKarty* m : KonfigurovatelneModely()) {
        if (m->Okno == TypOkna::Zadne) continue;
        sOknem.push_back(m->Rodina);
        SCOPED_TRACE(std::to_string(m->Kod) + " " + m->Nazev);
        std::unique_ptr<OknoKarty> okno(VytvorOknoKarty(m->Okno, nullptr));
        ASSERT_NE(okno, nullptr) << "no window class for the model's window kind";
        const auto* info = okno->findChild<QTableWidget*>("StringGrid1");
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(static_cast<size_t>(info->rowCount()), RadkyInfo(TKarta{}, *RodinaKarty(m->Kod)).size());
    }
    for (const ModelKarty* m : KonfigurovatelneModely()) {
        EXPECT_NE(std::find(sOknem.begin(), sOknem.end(), m->Rodina), sOknem.end())
            << m->Nazev << ": no model of its family has a window";
    }
}

// The check itself: a record with one piece taken out is named for that piece.
TEST(UplnostRodin, APieceTakenOutOfARecordIsNamed) {
    const ModelKarty* kp = NajdiModel(578);  // MFX-5380KP: analog outputs, a configuration block
    const ModelKarty* gdv = NajdiModel(772);
    const ModelKarty* lxr = NajdiModel(532);  // LXR-5260S: counters, DOUT and DIN, no analog inputs
    ASSERT_NE(kp, nullptr);
    ASSERT_NE(gdv, nullptr);
    ASSERT_NE(lxr, nullptr);
    struct Pripad {
        const ModelKarty* model;
        void (*vezmi)(PopisRodiny& r);
        const char* chybi;
    };
    const Pripad pripady[] = {
        {kp, [](PopisRodiny& r) { r.ZmerIRQ = nullptr; }, "ZmerIRQ"},
        {kp, [](PopisRodiny& r) { r.Zaznam = nullptr; }, "Zaznam"},
        {kp, [](PopisRodiny& r) { r.AnalogoveVystupy = nullptr; }, "AnalogoveVystupy (the model's analog outputs)"},
        {kp, [](PopisRodiny& r) { r.KonfiguracniBlok = nullptr; }, "KonfiguracniBlok (the model's analog outputs)"},
        {kp, [](PopisRodiny& r) { r.DigitalniVystupy = nullptr; }, "DigitalniVystupy (KonfiguracniBlok)"},
        {kp, [](PopisRodiny& r) { r.ZnakuZalohy = 0; }, "ZnakuZalohy (ObrazFpga)"},
        {gdv, [](PopisRodiny& r) { r.DigitalniIO = nullptr; }, "DigitalniIO (Zone5)"},
        {gdv, [](PopisRodiny& r) { r.InfoKarty = nullptr; }, "InfoKarty"},
        {kp, [](PopisRodiny& r) { r.SpustIRQSeZesilenim = nullptr; }, "SpustIRQ"},
        {gdv, [](PopisRodiny& r) { r.SpustIRQ = nullptr; }, "SpustIRQ"},
        {kp, [](PopisRodiny& r) { r.ZalozkaAIN = nullptr; }, "ZalozkaAIN (AnalogoveVstupy)"},
        {kp,
         [](PopisRodiny& r) {
             static ZalozkaAINRodiny a = *r.ZalozkaAIN;
             a.PocetZesileni = 5;
             r.ZalozkaAIN = &a;
         },
         "ZalozkaAIN (AnalogoveVstupy)"},
        {kp, [](PopisRodiny& r) { r.ZalozkaCNT = nullptr; }, "ZalozkaCNT (Citace)"},
        {lxr,
         [](PopisRodiny& r) {
             static ZalozkaCNTRodiny c = *r.ZalozkaCNT;
             c.Pocet = 3;  // the tab sized for fewer counters than the family has
             r.ZalozkaCNT = &c;
         },
         "ZalozkaCNT (Citace)"},
        {lxr,
         [](PopisRodiny& r) {
             static ZalozkaCNTRodiny c = *r.ZalozkaCNT;
             c.Cti = nullptr;
             r.ZalozkaCNT = &c;
         },
         "ZalozkaCNT (Citace)"},
        {lxr, [](PopisRodiny& r) { r.ZalozkaDOUT = nullptr; }, "ZalozkaDOUT (DigitalniVystupy)"},
        {lxr, [](PopisRodiny& r) { r.ZalozkaDIN = nullptr; }, "ZalozkaDIN (DigitalniVystupy)"},
        {lxr, [](PopisRodiny& r) { r.Citace = nullptr; }, "Citace (ZalozkaCNT)"},
        {gdv, [](PopisRodiny& r) { r.ZalozkaCNT = RodinaKarty(532)->ZalozkaCNT; }, "Citace (ZalozkaCNT)"},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.chybi);
        PopisRodiny r = *RodinaKarty(p.model->Kod);
        ASSERT_EQ(Text(ChybejiciCasti(*p.model, &r)), "");
        p.vezmi(r);
        EXPECT_EQ(Text(ChybejiciCasti(*p.model, &r)), p.chybi);
    }
    EXPECT_EQ(Text(ChybejiciCasti(*kp, nullptr)), "family record");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
