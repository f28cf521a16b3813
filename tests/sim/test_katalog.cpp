// The simulator's catalogue against the program's table of models: every model the
// program configures is a simulated card with what its family unit drives (the
// family's register model, the microcontroller with the FPGA image area, the analog
// inputs, the counters, the ports), and a model the program does not configure gets
// no family register model.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <typeindex>

#include "access/RodinyKaret.h"
#include "drivers/U_LXR5120ST.h"
#include "drivers/U_LXR5260ST.h"
#include "memory/FirmwareFPGA.h"
#include "sim/Katalog.h"
#include "sim/Mikropocitac.h"
#include "sim/ModelGDV.h"
#include "sim/ModelLXR.h"
#include "sim/ModelMFX.h"
#include "sim/ModelyMostu.h"
#include "sim/Simulator.h"
#include "tests/sim/SimApi.h"

namespace {

// What the program's family unit of a model drives on the card.
struct Potreby {
    RodinaKaret rodina;
    std::type_index model;  // the register model behind BAR11
    bool mikropocitac;      // the microcontroller with the FPGA image area the firmware update writes
    bool analogoveVstupy;   // the multifunction inputs ("ain" and its keys)
    size_t citaceLXR;       // a counter card's counters, each with its input source
    bool porty;             // a digital I/O card's six ports
    bool pevneSmery;        // port 0 an output, port 1 an input whatever the direction register holds
};

const Potreby kPotreby[] = {
    {RodinaKaret::MFX5380K, typeid(sim::ModelMFX), true, true, 0, false, false},
    {RodinaKaret::GDV5830S, typeid(sim::ModelGDV), false, false, 0, true, false},
    {RodinaKaret::GDV5930S, typeid(sim::ModelGDV), false, false, 0, true, true},
    {RodinaKaret::LXR5120ST, typeid(sim::ModelLXR), true, false, LXR5120_POCET_CITACU, false, false},
    {RodinaKaret::LXR5260ST, typeid(sim::ModelLXR), true, false, LXR5260_POCET_CITACU, false, false},
};

const Potreby* PotrebyRodiny(RodinaKaret r) {
    for (const Potreby& p : kPotreby) {
        if (p.rodina == r) return &p;
    }
    return nullptr;
}

// Whether the simulator takes a card of the model with this key (its family's reader
// knows it).
bool BereKlic(uint32_t kod, const std::string& klic) {
    return sim::NahrajText(R"({"cards": [{"model": )" + std::to_string(kod) + ", " + klic + "}]}").empty();
}

// The simulator's card of one model, built as a configuration file makes it.
struct SimulovanaKarta {
    explicit SimulovanaKarta(uint32_t kod) { simtest::Nahraj(R"({"cards": [{"model": )" + std::to_string(kod) + "}]}"); }

    std::type_index Model() const {
        return sim::Karta(0)->SModelem(sim::Okno::BAR11, [](sim::ModelOkna& m) { return std::type_index(typeid(m)); });
    }
    // Whether the microcontroller is there and holds every block of the image area.
    bool MikropocitacSObrazem() const {
        return sim::Karta(0)->SModelem(sim::Okno::BAR05, [](sim::ModelOkna& m) {
            const sim::Mikropocitac* mcu = sim::MikropocitacUartu(m);
            if (mcu == nullptr) return false;
            try {
                mcu->Blok(FPGA_PRVNI_BLOK);
                mcu->Blok(static_cast<uint16_t>(FPGA_PRVNI_BLOK + FPGA_POCET_BLOKU - 1));
            } catch (const std::out_of_range&) {
                return false;
            }
            return true;
        });
    }
    bool MaMikropocitac() const {
        return sim::Karta(0)->SModelem(sim::Okno::BAR05,
                                       [](sim::ModelOkna& m) { return sim::MikropocitacUartu(m) != nullptr; });
    }
    size_t CitaceLXR() const { return sim::Karta(0)->Konfigurace().lxr.citace.size(); }
};

TEST(KatalogSimulatoru, EveryConfigurableModelIsACardWithWhatItsFamilyDrives) {
    int konfigurovatelnych = 0;
    for (uint32_t kod = 0; kod < 0x1000; ++kod) {
        const ::ModelKarty* program = ::NajdiModel(kod);
        if (program == nullptr || program->Rodina == RodinaKaret::Zadna) continue;
        ++konfigurovatelnych;
        SCOPED_TRACE(kod);
        const Potreby* p = PotrebyRodiny(program->Rodina);
        ASSERT_NE(p, nullptr) << "a family of the program without its needs in this test";
        const sim::ModelKatalogu* m = sim::NajdiModel(kod);
        ASSERT_NE(m, nullptr) << "no simulator record";
        EXPECT_STREQ(m->nazev, program->Nazev);
        EXPECT_EQ(m->analogoveVystupy, program->AnalogoveVystupy);

        {
            const SimulovanaKarta karta(kod);
            EXPECT_EQ(karta.Model(), p->model) << "register model " << karta.Model().name();
            EXPECT_EQ(karta.MikropocitacSObrazem(), p->mikropocitac);
            EXPECT_EQ(karta.CitaceLXR(), p->citaceLXR);
        }
        EXPECT_EQ(BereKlic(kod, R"("ain": [])"), p->analogoveVstupy);
        EXPECT_EQ(BereKlic(kod, R"("ports": [])"), p->porty);
        EXPECT_EQ(m->rodina->pevneSmery, p->pevneSmery);
    }
    EXPECT_EQ(konfigurovatelnych, 16);
}

// The other direction: the simulator knows the program's models by the same names, and
// only a configurable one has a family's card logic or a microcontroller.
TEST(KatalogSimulatoru, AModelTheProgramDoesNotConfigureHasNoFamilyModel) {
    std::set<uint32_t> kody;
    for (const sim::ModelKatalogu& m : sim::Katalog()) {
        SCOPED_TRACE(m.kod);
        EXPECT_TRUE(kody.insert(m.kod).second) << "a second record of the code";
        const ::ModelKarty* program = ::NajdiModel(m.kod);
        ASSERT_NE(program, nullptr) << "a model the program does not list";
        EXPECT_STREQ(m.nazev, program->Nazev);
        if (program->Rodina != RodinaKaret::Zadna) continue;
        const SimulovanaKarta karta(m.kod);
        EXPECT_EQ(karta.Model(), std::type_index(typeid(sim::ModelKarty)));
        EXPECT_FALSE(karta.MaMikropocitac());
    }
    EXPECT_EQ(kody.size(), 26u);
}

// What every record must hold for the configuration reader and the card models to use it
// without checks of their own.
TEST(KatalogSimulatoru, EveryRecordIsComplete) {
    for (const sim::ModelKatalogu& m : sim::Katalog()) {
        SCOPED_TRACE(m.kod);
        ASSERT_NE(m.rodina, nullptr);
        EXPECT_NE(m.rodina->vytvorModel, nullptr);
        EXPECT_LE(std::strlen(m.VychoziOznaceni()), 16u);
        EXPECT_LE(std::strlen(m.rodina->firmwareMcu), 16u);
        EXPECT_LE(std::strlen(m.rodina->firmwareFpga), 16u);
        EXPECT_EQ(m.rodina->mikropocitac, m.rodina->blokuFpga > 0) << "the microcontroller and its memory go together";
        if (m.rodina->skupinyCitacu > 0) {
            EXPECT_EQ(m.rodina->skupinyCitacu * 8, m.rodina->pocetCitacu);
        }
        if (m.rodina->analogoveVstupy) {
            EXPECT_EQ(m.rodina->pocetCitacu, sim::KonfiguraceMFX::Vychozi().citace.size());
        }
        if (m.analogoveVystupy) {
            EXPECT_TRUE(m.rodina->analogoveVstupy) << "analog outputs on a multifunction card only";
        }
    }
}

// A key of another family's card is refused with the models that have it, as the
// catalogue lists them.
TEST(KatalogSimulatoru, AKeyOfAnotherFamilyNamesTheModelsThatHaveIt) {
    const struct {
        const char* karta;
        const char* chyba;
    } pripady[] = {
        {R"("model": 770, "ain": [])",
         "/cards/0/ain: only a multifunction card (models 576-581) has this key, not the GDV-5830S"},
        {R"("model": 512, "din": {"pattern": "walking"})",
         "/cards/0/din: only a multifunction card (models 576-581) or a counter card (models 528-535) has this key, "
         "not the LXR-5120R"},
        {R"("model": 576, "ports": [])",
         "/cards/0/ports: only a digital I/O card (models 770, 772) has this key, not the MFX-5380KN"},
        {R"("model": 580, "aoutRanges": [0, 0])",
         "/cards/0/aoutRanges: only the MFX-5380KP has analog outputs, not the MFX-5380KR"},
        {R"("model": 577, "ain": [{"signal": "aout"}])",
         "/cards/0/ain/0/signal: only the MFX-5380KP has analog outputs, not the MFX-5380KN"},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.karta);
        const std::string chyba = sim::NahrajText(std::string(R"({"cards": [{)") + p.karta + "}]}");
        EXPECT_TRUE(chyba.ends_with(p.chyba)) << chyba;
    }
}

}  // namespace
