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

// Every function of the interface, named as in its list (Open for OX952_Open).
struct Api {
#define SIMTEST_CLEN(jmeno, R, P) OX952_##jmeno##_t jmeno = Funkce<OX952_##jmeno##_t>("OX952_" #jmeno);
    OX952_VSECHNY_FUNKCE(SIMTEST_CLEN)
#undef SIMTEST_CLEN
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
