// The simulator's driver functions bound by name from the in-process table, as the
// program binds them from the library.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "access/Ox952Api.h"
#include "platform/VirtualniCas.h"
#include "sim/Hodiny.h"
#include "sim/KodyChyb.h"
#include "sim/Simulator.h"

namespace simtest {

template <class T>
T Funkce(const char* jmeno) {
    void* f = sim::KnihovnaVProcesu().NajdiFunkci(jmeno);
    EXPECT_NE(f, nullptr) << jmeno;
    return reinterpret_cast<T>(f);
}

struct Api {
    OX952_InterfaceVersion_t InterfaceVersion = Funkce<OX952_InterfaceVersion_t>("OX952_InterfaceVersion");
    OX952_DriverVersion_t DriverVersion = Funkce<OX952_DriverVersion_t>("OX952_DriverVersion");
    OX952_CardsInSystem_t CardsInSystem = Funkce<OX952_CardsInSystem_t>("OX952_CardsInSystem");
    OX952_Card_DID_t Card_DID = Funkce<OX952_Card_DID_t>("OX952_Card_DID");
    OX952_Card_BUS_t Card_BUS = Funkce<OX952_Card_BUS_t>("OX952_Card_BUS");
    OX952_Card_SLOT_t Card_SLOT = Funkce<OX952_Card_SLOT_t>("OX952_Card_SLOT");
    OX952_Open_t Open = Funkce<OX952_Open_t>("OX952_Open");
    OX952_Close_t Close = Funkce<OX952_Close_t>("OX952_Close");
    OX952_BaseAdr_t BAR05_BaseAdr = Funkce<OX952_BaseAdr_t>("OX952_BAR05_BaseAdr");
    OX952_BaseAdr_t BAR11_BaseAdr = Funkce<OX952_BaseAdr_t>("OX952_BAR11_BaseAdr");
    OX952_BaseAdr_t BAR13_BaseAdr = Funkce<OX952_BaseAdr_t>("OX952_BAR13_BaseAdr");
    OX952_IRQ_SetTimeout_t IRQ_SetTimeout = Funkce<OX952_IRQ_SetTimeout_t>("OX952_IRQ_SetTimeout");
    OX952_IRQ_Wait_t IRQ_Wait = Funkce<OX952_IRQ_Wait_t>("OX952_IRQ_Wait");
    OX952_IRQ_Count_t IRQ_Count = Funkce<OX952_IRQ_Count_t>("OX952_IRQ_Count");
    OX952_EEPROM_RD_t EEPROM_RD = Funkce<OX952_EEPROM_RD_t>("OX952_EEPROM_RD");
    OX952_EEPROM_WR_t EEPROM_WR = Funkce<OX952_EEPROM_WR_t>("OX952_EEPROM_WR");
    OX952_BAR_Read8_t Read8 = Funkce<OX952_BAR_Read8_t>("OX952_BAR_Read8");
    OX952_BAR_Write8_t Write8 = Funkce<OX952_BAR_Write8_t>("OX952_BAR_Write8");
};

// Loads a configuration that must be valid.
inline void Nahraj(const std::string& json) { ASSERT_EQ(sim::NahrajText(json), ""); }

// Puts the simulator on a virtual clock for the life of the object.
struct VirtualniCas {
    platform::VirtualniCas cas;
    sim::VirtualniHodiny hodiny{cas};
    VirtualniCas() { sim::NastavHodiny(&hodiny); }
    ~VirtualniCas() { sim::NastavHodiny(nullptr); }
};

}  // namespace simtest
