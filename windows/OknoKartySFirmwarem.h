// The card windows whose card keeps an FPGA image in its microcontroller (multifunction
// and counter cards): the frame plus the "Firmware FPGA" tab, with the backup, the write,
// the FPGA reboot and the card's return to service. The family's record supplies its
// identification, its Info and the backup name's length; the window supplies two steps
// of its own: putting the counter tab back to idle and refreshing its test controls
// from the card.
#pragma once

#include <functional>
#include <string>

#include "operations/OperaceFirmware.h"
#include "platform/Pumpa.h"
#include "windows/OknoKarty.h"
#include "windows/SpolecneZalozky.h"

class OknoKartySFirmwarem : public OknoKarty {
    Q_OBJECT
public:
    // The backup file the last update made ("" when it made none).
    const std::string& PosledniZaloha() const { return posledniZaloha_; }

public slots:
    void Button2Click();
    void Button3Click();

protected:
    // Adds the "Firmware FPGA" tab after "Info".
    OknoKartySFirmwarem(QWidget* vlastnik, const PopisRodiny& rodina, int sirka, int vyska, int sirkaHodnot);

    // The counter tab's idle state: "Start" on its button, settings enabled, the
    // counters-running flag cleared.
    virtual void CitaceDoKlidu() = 0;
    // The test controls from the card, as when the window is shown.
    virtual void ObnovTestovaciPrvky() = 0;

    // After an FPGA reboot: identify the card again, refresh Info rows 4 to 9, read its
    // info, refresh the test controls and start the interrupt test. Nezjisten when the
    // identification failed, Neuplny when a later step did (its message in `zprava`);
    // panel 0 is left to the caller.
    NavratKarty ZpetDoProvozu(std::string& zprava);

    // Panel 0 as the card operations' status sink (shown at once).
    platform::Panel0 SinkPanel0();
    // Panel 0 as the sink of an operation's texts and of its running counts (shown at
    // once, the count as one entry of the history); `pocty` sees each count first.
    platform::Hlaseni HlaseniPanelu0(const std::function<void(const platform::PocetBloku&)>& pocty = {});

    ZalozkaFirmware Firmware;

private:
    class ZobrazeniPrubehu;
    void Programuj();

    std::string posledniZaloha_;
};
