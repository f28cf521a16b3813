/*
 * Supplies the GDV-5930S type designation and its interrupt-test tables to the shared routines.
 * The functions only forward their arguments; the register order lives in the two constant tables
 * that kRodinaIRQ ties together.
 */
#include "drivers/U_GDV5930S.h"

#include "drivers/IdentitaKarty.h"

namespace U_GDV5930S {
namespace {
// The model name padded with blanks to the 16 characters of a type designation.
constexpr const char* kTypoveOznaceni = "GDV-5930S       ";
}  // namespace

bool IdentifikaceKarty(TKarta& karta, std::string& zprava) {
    return IdentifikaceKartyDIO(karta, kTypoveOznaceni, zprava);
}

bool InfoKarty(TKarta& karta, std::string& zprava) { return InfoKartyCardIDRegistr(karta, zprava); }

// ---------------------------------------------------------------------------------
// Interrupt test.

namespace {

// Order matters: the source is off while old requests are acknowledged, and the time mark runs
// only once source and control are set.
constexpr ZapisRegistru kSpusteniIRQ[] = {
    {GDV5930_TIMEMARK_REG, IRQ_TIMEMARK_OFF}, {GDV5930_IRQ_SRC_REG, IRQ_SRC_OFF},
    {GDV5930_IRQ_CTRL_REG, IRQ_CTRL_OFF},     {GDV5930_IRQ_ACK_REG, IRQ_ACK_ALL},
    {GDV5930_IRQ_ACK_REG, IRQ_ACK_ALL},       {GDV5930_IRQ_SRC_REG, IRQ_SRC_TIMEMARK},
    {GDV5930_IRQ_CTRL_REG, IRQ_CTRL_WAIT},    {GDV5930_TIMEMARK_REG, IRQ_TIMEMARK_250MS},
};

// Repeats the first four writes of the start table, so stopping returns these registers to the
// state from which a start proceeds.
constexpr ZapisRegistru kZastaveniIRQ[] = {
    {GDV5930_TIMEMARK_REG, IRQ_TIMEMARK_OFF}, {GDV5930_IRQ_SRC_REG, IRQ_SRC_OFF},
    {GDV5930_IRQ_CTRL_REG, IRQ_CTRL_OFF},     {GDV5930_IRQ_ACK_REG, IRQ_ACK_ALL},
};

constexpr RodinaIRQ kRodinaIRQ{
    GDV5930_IRQ_CTRL_REG, GDV5930_IRQ_ACK_REG, GDV5930_TIMEMARK_REG, false, kSpusteniIRQ, 0, kZastaveniIRQ,
};

}  // namespace

bool SpustIRQ(TKarta& karta, const void* /*stav*/, std::string& zprava) {
    return SpustIRQRodiny(karta, kRodinaIRQ, nullptr, zprava);
}

bool ZastavIRQ(TKarta& karta, std::string& zprava) { return ZastavIRQRodiny(karta, kRodinaIRQ, zprava); }

}  // namespace U_GDV5930S
