#include "drivers/U_GDV.h"

#include "drivers/IdentitaKarty.h"

namespace U_GDV {

bool IdentifikaceKarty(const ModelDIO& model, TKarta& karta, std::string& zprava) {
    return IdentifikaceKartyDIO(karta, model.TypoveOznaceni, zprava);
}

bool InfoKarty(TKarta& karta, std::string& zprava) { return InfoKartyCardIDRegistr(karta, zprava); }

// ---------------------------------------------------------------------------------
// Interrupt test.

namespace {

constexpr ZapisRegistru kSpusteniIRQ[] = {
    {GDV_TIMEMARK_REG, IRQ_TIMEMARK_OFF}, {GDV_IRQ_SRC_REG, IRQ_SRC_OFF},
    {GDV_IRQ_CTRL_REG, IRQ_CTRL_OFF},     {GDV_IRQ_ACK_REG, IRQ_ACK_ALL},
    {GDV_IRQ_ACK_REG, IRQ_ACK_ALL},       {GDV_IRQ_SRC_REG, IRQ_SRC_TIMEMARK},
    {GDV_IRQ_CTRL_REG, IRQ_CTRL_WAIT},    {GDV_TIMEMARK_REG, IRQ_TIMEMARK_250MS},
};

constexpr ZapisRegistru kZastaveniIRQ[] = {
    {GDV_TIMEMARK_REG, IRQ_TIMEMARK_OFF}, {GDV_IRQ_SRC_REG, IRQ_SRC_OFF},
    {GDV_IRQ_CTRL_REG, IRQ_CTRL_OFF},     {GDV_IRQ_ACK_REG, IRQ_ACK_ALL},
};

constexpr RodinaIRQ kRodinaIRQ{
    GDV_IRQ_CTRL_REG, GDV_IRQ_ACK_REG, GDV_TIMEMARK_REG, false, kSpusteniIRQ, 0, kZastaveniIRQ,
};

}  // namespace

bool SpustIRQ(TKarta& karta, std::string& zprava) { return SpustIRQRodiny(karta, kRodinaIRQ, nullptr, zprava); }

bool ZastavIRQ(TKarta& karta, std::string& zprava) { return ZastavIRQRodiny(karta, kRodinaIRQ, zprava); }

}  // namespace U_GDV
