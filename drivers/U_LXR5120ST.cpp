#include "drivers/U_LXR5120ST.h"

#include "drivers/IdentitaKarty.h"

namespace U_LXR5120ST {

bool IdentifikaceKarty(TKarta& karta, std::string& zprava) { return IdentifikaceKartyMCU(karta, zprava); }

bool InfoKarty(TKarta& karta, std::string& zprava) { return InfoKartyCardIDText(karta, zprava); }

// ---------------------------------------------------------------------------------
// Interrupt test.

namespace {

constexpr ZapisRegistru kSpusteniIRQ[] = {
    {LXR5120_CTRL_REG, LXR5120_CTRL_STOP},   {LXR5120_TIMEMARK_REG, IRQ_TIMEMARK_OFF},
    {LXR5120_IRQ_SRC_REG, IRQ_SRC_OFF},      {LXR5120_IRQ_CTRL_REG, IRQ_CTRL_OFF},
    {LXR5120_IRQ_ACK_REG, IRQ_ACK_ALL},      {LXR5120_IRQ_SETUP_REG, 0x00},
    {LXR5120_IRQ_ACK_REG, IRQ_ACK_ALL},      {LXR5120_IRQ_SRC_REG, IRQ_SRC_TIMEMARK},
    {LXR5120_IRQ_CTRL_REG, IRQ_CTRL_WAIT},   {LXR5120_TIMEMARK_REG, IRQ_TIMEMARK_250MS},
};

constexpr ZapisRegistru kZastaveniIRQ[] = {
    {LXR5120_CTRL_REG, LXR5120_CTRL_STOP}, {LXR5120_TIMEMARK_REG, IRQ_TIMEMARK_OFF},
    {LXR5120_IRQ_SRC_REG, IRQ_SRC_OFF},    {LXR5120_IRQ_CTRL_REG, IRQ_CTRL_OFF},
    {LXR5120_IRQ_ACK_REG, IRQ_ACK_ALL},
};

// A time-mark reading of 0xF9 counts as 0 on the counter cards.
constexpr RodinaIRQ kRodinaIRQ{
    LXR5120_IRQ_CTRL_REG, LXR5120_IRQ_ACK_REG, LXR5120_TIMEMARK_REG, true, kSpusteniIRQ, 0, kZastaveniIRQ,
};

}  // namespace

bool SpustIRQ(TKarta& karta, const void* /*stav*/, std::string& zprava) {
    return SpustIRQRodiny(karta, kRodinaIRQ, nullptr, zprava);
}

bool ZastavIRQ(TKarta& karta, std::string& zprava) { return ZastavIRQRodiny(karta, kRodinaIRQ, zprava); }

}  // namespace U_LXR5120ST
