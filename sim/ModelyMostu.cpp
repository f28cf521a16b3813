// The bridge's windows: BAR05 (the UART, with the microcontroller behind it on the
// cards that have one) and BAR13 (plain memory); and the factories that choose each
// window's model.
#include "sim/ModelyMostu.h"

#include <filesystem>

#include "sim/Katalog.h"
#include "sim/Mikropocitac.h"
#include "sim/Uart16C950.h"
#include "sim/ModelKarty.h"
#include "platform/Soubory.h"

namespace sim {

namespace {

// The bridge UART with the card's microcontroller at the far end of its line (the
// multifunction and counter cards), or with nothing connected (the other cards).
class ModelUartKarty : public ModelOkna {
public:
    ModelUartKarty(KartaSim& karta, std::unique_ptr<Mikropocitac> mcu)
        : mcu_(std::move(mcu)),
          uart_(UartKonfigurace{karta.Konfigurace().hodinyUart, 0}, mcu_.get(), &karta.Nezname(Okno::BAR05)) {}
    uint8_t Cti(uint32_t offset) override { return uart_.Cti(offset); }
    void Zapis(uint32_t offset, uint8_t hodnota) override { uart_.Zapis(offset, hodnota); }
    const Mikropocitac* Mcu() const { return mcu_.get(); }
    Mikropocitac* Mcu() { return mcu_.get(); }

private:
    std::unique_ptr<Mikropocitac> mcu_;
    Uart16C950 uart_;
};

}  // namespace

const Mikropocitac* MikropocitacUartu(ModelOkna& bar05) {
    const auto* uart = dynamic_cast<const ModelUartKarty*>(&bar05);
    return uart != nullptr ? uart->Mcu() : nullptr;
}

Mikropocitac* MikropocitacKarty(ModelOkna& bar05) {
    auto* uart = dynamic_cast<ModelUartKarty*>(&bar05);
    return uart != nullptr ? uart->Mcu() : nullptr;
}

void PropojModely(ModelOkna& bar05, ModelOkna& bar11) {
    auto* uart = dynamic_cast<ModelUartKarty*>(&bar05);
    auto* logika = dynamic_cast<ModelKarty*>(&bar11);
    if (uart == nullptr || uart->Mcu() == nullptr || logika == nullptr) return;
    // The models live and die together with their card; the card logic is destroyed
    // before the UART, and the microcontroller calls it only from a command.
    uart->Mcu()->NastavPriNabehu([logika](bool fpgaBezi, const std::array<uint8_t, 256>& konfigurace) {
        logika->Nabeh(fpgaBezi, konfigurace);
        logika->OznacNabeh();
    });
}

std::unique_ptr<ModelOkna> VytvorModelBAR05(KartaSim& karta) {
    const KonfiguraceKarty& k = karta.Konfigurace();
    const ModelKatalogu* m = NajdiModel(k.model);
    std::unique_ptr<Mikropocitac> mcu;
    if (m != nullptr && m->rodina->mikropocitac) {
        std::filesystem::path soubor;
        if (!k.adresarStavu.empty()) soubor = platform::CestaZUtf8(k.adresarStavu) / SouborMikropocitace(k);
        mcu = std::make_unique<Mikropocitac>(k.mcu, soubor);
    }
    return std::make_unique<ModelUartKarty>(karta, std::move(mcu));
}

// The card logic of the card's family; a card of no catalogue model has the identity
// bytes and the recorded register file only.
std::unique_ptr<ModelOkna> VytvorModelBAR11(KartaSim& karta) {
    const ModelKatalogu* m = NajdiModel(karta.Konfigurace().model);
    if (m == nullptr) return std::make_unique<ModelKarty>(karta);
    return m->rodina->vytvorModel(karta);
}

std::unique_ptr<ModelOkna> VytvorModelBAR13(KartaSim& /*karta*/) { return std::make_unique<ModelPametovy>(DELKA_BAR13); }

}  // namespace sim
