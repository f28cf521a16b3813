/*
 * Binds the GDV-5830S type designation and interrupt registers to the shared identity and
 * interrupt routines. Each function is a single forwarding call and keeps no state; starting and
 * stopping use the same kRodinaIRQ, so both act on the same registers.
 */
#include "drivers/U_GDV5830S.h"

#include "drivers/IdentitaKarty.h"

namespace U_GDV5830S {
namespace {
// The model name padded with blanks to the 16 characters of a type designation.
constexpr const char* kTypoveOznaceni = "GDV-5830S       ";
}  // namespace

bool IdentifikaceKarty(TKarta& karta, std::string& zprava) {
    return IdentifikaceKartyDIO(karta, kTypoveOznaceni, zprava);
}

bool InfoKarty(TKarta& karta, std::string& zprava) { return InfoKartyCardIDRegistr(karta, zprava); }

// ---------------------------------------------------------------------------------
// Interrupt test.

namespace {

// The first four writes silence and acknowledge interrupts; only then are source and control set,
// with the time mark last.
constexpr ZapisRegistru kSpusteniIRQ[] = {
    {GDV5830_TIMEMARK_REG, IRQ_TIMEMARK_OFF}, {GDV5830_IRQ_SRC_REG, IRQ_SRC_OFF},
    {GDV5830_IRQ_CTRL_REG, IRQ_CTRL_OFF},     {GDV5830_IRQ_ACK_REG, IRQ_ACK_ALL},
    {GDV5830_IRQ_ACK_REG, IRQ_ACK_ALL},       {GDV5830_IRQ_SRC_REG, IRQ_SRC_TIMEMARK},
    {GDV5830_IRQ_CTRL_REG, IRQ_CTRL_WAIT},    {GDV5830_TIMEMARK_REG, IRQ_TIMEMARK_250MS},
};

constexpr ZapisRegistru kZastaveniIRQ[] = {
    {GDV5830_TIMEMARK_REG, IRQ_TIMEMARK_OFF}, {GDV5830_IRQ_SRC_REG, IRQ_SRC_OFF},
    {GDV5830_IRQ_CTRL_REG, IRQ_CTRL_OFF},     {GDV5830_IRQ_ACK_REG, IRQ_ACK_ALL},
};

// Initialised by position: control, acknowledge and time-mark offsets share one type, so swapping
// two would still compile.
constexpr RodinaIRQ kRodinaIRQ{
    GDV5830_IRQ_CTRL_REG, GDV5830_IRQ_ACK_REG, GDV5830_TIMEMARK_REG, false, kSpusteniIRQ, 0, kZastaveniIRQ,
};

}  // namespace

bool SpustIRQ(TKarta& karta, const void* /*stav*/, std::string& zprava) {
    return SpustIRQRodiny(karta, kRodinaIRQ, nullptr, zprava);
}

bool ZastavIRQ(TKarta& karta, std::string& zprava) { return ZastavIRQRodiny(karta, kRodinaIRQ, zprava); }

}  // namespace U_GDV5830S
