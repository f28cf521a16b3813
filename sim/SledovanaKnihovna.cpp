/*
 * Builds the in-process driver library a second time, with the two register accessors replaced by
 * wrappers. The table is made once, on the first request, and that step also saves the simulator's
 * own accessors, which the wrappers call. The hooks sit in one process-wide variable replaced on
 * each request, so a library handed out earlier follows the newest hooks too.
 */
#include "sim/SledovanaKnihovna.h"

#include "access/FunkceOx952.h"
#include "sim/Simulator.h"

namespace sim {
namespace {

Sledovani hacky;
OX952_BAR_Read8_t simCti = nullptr;
OX952_BAR_Write8_t simZapis = nullptr;

uint8_t OX952_CALL CtiSledovane(void* baze, uint32_t offset) {
    const uint8_t v = simCti(baze, offset);
    return hacky.cteni ? hacky.cteni(offset, v) : v;
}

void OX952_CALL ZapisSledovany(void* baze, uint32_t offset, uint8_t hodnota) {
    simZapis(baze, offset, hodnota);
    if (hacky.zapis) hacky.zapis(offset, hodnota);
}

platform::TabulkaFunkci SestavTabulku() {
    const VazbaOx952 s = NavazOx952(&KnihovnaVProcesu());
    platform::TabulkaFunkci t;
#define SIM_PRIDEJ(fce, R, P) PridejFunkciOx952(t, s.fce.jmeno, s.fce.fn);
    OX952_VSECHNY_FUNKCE(SIM_PRIDEJ)
#undef SIM_PRIDEJ
    simCti = s.BAR_Read8.fn;
    simZapis = s.BAR_Write8.fn;
    PridejFunkciOx952(t, s.BAR_Read8.jmeno, &CtiSledovane);
    PridejFunkciOx952(t, s.BAR_Write8.jmeno, &ZapisSledovany);
    return t;
}

}  // namespace

const platform::Knihovna& SledovanaKnihovna(Sledovani sledovani) {
    static const platform::TabulkaFunkci tabulka = SestavTabulku();
    hacky = std::move(sledovani);
    return tabulka;
}

}  // namespace sim
