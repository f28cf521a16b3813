// What a recording reads from a card of each family, the way the family's test tabs
// read it: the columns, a row made from the family's test state (the card windows
// record what their refresh has just read), and a sampling of an opened card for a
// recording without a window. Each family unit declares its columns, its row and its
// record (kZaznam) in its header, and defines them.
//
//   multifunction: AIN0-AIN7 in volts, AIN0_gain-AIN7_gain (1, 2, 4 ... 32),
//                  DIN0-DIN15, CNT0, CNT1 and their status bytes CNT0_status,
//                  CNT1_status (bit 0 CNT_A, 1 CNT_B, 2 CNT_R, 3 the error)
//   digital I/O:   DIR0-DIR5 (1: the port is an output), DIO0-DIO47
//   LXR-5120:      DIN0-DIN7, CNT0-CNT2, CNT0_status-CNT2_status
//   LXR-5260:      DIN0-DIN7, CNT0-CNT23, CNT0_input-CNT23_input
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "access/U_KxType.h"
#include "drivers/U_GDV.h"
#include "drivers/U_LXR5120ST.h"
#include "drivers/U_LXR5260ST.h"
#include "drivers/U_MFX5380K.h"
#include "drivers/ZaznamKarty.h"

// Sampling for a recording. Zacni sets up what the tabs' reading needs and Skonci
// stops it again; between them Vzorek reads one row's values.
class VzorkovaniKarty {
public:
    VzorkovaniKarty() = default;
    virtual ~VzorkovaniKarty() = default;
    VzorkovaniKarty(const VzorkovaniKarty&) = delete;
    VzorkovaniKarty& operator=(const VzorkovaniKarty&) = delete;

    virtual const std::vector<SloupecZaznamu>& Sloupce() const = 0;
    virtual void Zacni() = 0;
    // One sample into `hodnoty` (one per column); false with the reason when the card
    // no longer answers.
    virtual bool Vzorek(std::vector<double>& hodnoty, std::string& duvod) = 0;
    virtual void Skonci() = 0;
};

// The sampling of an opened card through its registers, common to the families: Zacni
// notes the card's identity bytes, then starts the input scan and the counters with
// the test tabs' defaults ("Start" without "Nastavit") as far as the family has them;
// each sample checks the identity bytes after its values, so that a card that is
// gone (it reads all ones) ends the recording instead of giving rows of ones, also
// when it was gone before the start (both bytes read 0xFF); an acquisition that never
// ends does the same.
class VzorkovaniRegistru : public VzorkovaniKarty {
public:
    explicit VzorkovaniRegistru(const TKarta& karta) : karta_(karta) {}
    void Zacni() final;
    bool Vzorek(std::vector<double>& hodnoty, std::string& duvod) final;
    void Skonci() override {}

protected:
    virtual void ZacniRodinu() {}
    virtual bool CtiVzorek(std::vector<double>& hodnoty, std::string& duvod) = 0;

    const TKarta& karta_;

private:
    uint8_t logikaTyp_ = 0;
    uint8_t logikaVerze_ = 0;
};

// How long an acquisition of a multifunction card may take in a recording before the
// card counts as not answering (the window waits without a limit).
inline constexpr uint32_t kLimitAkviziceZaznamuMs = 1000;

// What a family's recording consists of. The family's record (drivers/Rodiny) points
// at it.
struct PopisZaznamu {
    const std::vector<SloupecZaznamu>& (*Sloupce)();
    std::unique_ptr<VzorkovaniKarty> (*Vzorkovani)(const TKarta& karta);
};

// Each family unit defines its own (U_MFX5380K::kZaznam, ...) with these:
// columns named by a prefix, a number and a suffix ("AIN0" ... "AIN7", "AIN0_gain" ...),
// joined in order, and the sampling made for a card.
std::vector<SloupecZaznamu> SloupceRady(const char* predpona, int pocet, const char* pripona = "", int desetin = 0);
std::vector<SloupecZaznamu> SpojSloupce(std::initializer_list<std::vector<SloupecZaznamu>> casti);
template <class T>
std::unique_ptr<VzorkovaniKarty> VytvorVzorkovani(const TKarta& karta) {
    return std::make_unique<T>(karta);
}
