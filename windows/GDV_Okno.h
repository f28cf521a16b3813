// The window of the digital I/O cards GDV-5830S and GDV-5930S on the frame every card
// window shares: the power-up configuration in the bridge EEPROM ("Počáteční stav"),
// the live directions, inputs and outputs of the six ports ("Test - DIO") and the
// interrupt test. One implementation; what differs between the models (which ports
// have a fixed direction) is a ModelOknaGDV record.
#pragma once

#include <array>
#include <vector>

#include "drivers/U_GDV.h"
#include "platform/Pumpa.h"
#include "windows/NezapsaneHodnoty.h"
#include "windows/OknoKarty.h"

class QButtonGroup;
class QCheckBox;
class QRadioButton;

// A port's direction as the model wires it.
enum class PevnySmer : uint8_t { Volitelny, Vystup, Vstup };

struct ModelOknaGDV {
    RodinaKaret rodina;  // its record gives the digital I/O model
    const char* jmenoObjektu;
    std::array<PevnySmer, GDV_POCET_PORTU> smery;
};

extern const ModelOknaGDV kOknoGDV5830S;
extern const ModelOknaGDV kOknoGDV5930S;

// One tab's six port rows: direction grid with its "IN"/"OUT" pair, bit grid with its
// eight check boxes.
struct RadkyPortu {
    std::array<QTableWidget*, GDV_POCET_PORTU> Smer{};
    std::array<QRadioButton*, GDV_POCET_PORTU> IN{};
    std::array<QRadioButton*, GDV_POCET_PORTU> OUT{};
    std::array<QTableWidget*, GDV_POCET_PORTU> Bity{};
    std::array<std::vector<QCheckBox*>, GDV_POCET_PORTU> Pole{};
};

class TFormGDV : public OknoKarty {
    Q_OBJECT
public:
    // A window destroyed without having been closed still ends its interrupt test and
    // closes its connection first.
    ~TFormGDV() override;

    U_GDV::TStavDIO StavDIO;

    // Redraws parts of "Test - DIO": 1 directions, 2 output check boxes from TestDOUT,
    // 4 input values; in that order.
    void VypisZalozka_DIO(uint8_t priznaky);

public slots:
    void Button2Click();
    void Button7Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();

protected:
    TFormGDV(QWidget* vlastnik, const ModelOknaGDV& model);

    void KrokyPoOtevreni() override;
    void ObnovZalozky() override;
    std::vector<double> RadekZaznamu() const override;

private:
    // Whether port p counts as an output with direction byte `smer`.
    bool JeVystup(int p, uint8_t smer) const;
    // The direction byte of a tab's "OUT" buttons, fixed ports by their wiring.
    uint8_t SlozSmer(const RadkyPortu& radky) const;
    static uint8_t Bajt(const std::vector<QCheckBox*>& pole);
    // Panel 0 as the Zone5 operations' status sink.
    platform::Panel0 SinkPanel0();

    const ModelOknaGDV& modelOkna_;
    const U_GDV::ModelDIO& modelDIO_;
    RadkyPortu Pocatecni;  // "Počáteční stav"
    RadkyPortu Test;       // "Test - DIO"
    QCheckBox* CheckBox97;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button6;
    QPushButton* Button2;
    QPushButton* Button7;
    // What is not yet on the card: the "Počáteční stav" editor (until "Zapsat
    // konfiguraci"), the test tab's direction buttons (until "Nastavit směr") and its
    // output boxes (until "Zapsat DOUT").
    NezapsaneHodnoty* NezapsanePocatecni;
    NezapsaneHodnoty* NezapsanySmer;
    NezapsaneHodnoty* NezapsaneDOUT;
};

class TFormGDV5830S : public TFormGDV {
    Q_OBJECT
public:
    explicit TFormGDV5830S(QWidget* vlastnik) : TFormGDV(vlastnik, kOknoGDV5830S) {}
};

class TFormGDV5930S : public TFormGDV {
    Q_OBJECT
public:
    explicit TFormGDV5930S(QWidget* vlastnik) : TFormGDV(vlastnik, kOknoGDV5930S) {}
};
