#include "drivers/ThreadIRQ.h"

#include <algorithm>
#include <chrono>

#include "drivers/IdentitaKarty.h"
#include "platform/Cas.h"
#include "platform/Ochrana.h"
#include "platform/Pumpa.h"

namespace {

constexpr auto kVolne = std::memory_order_relaxed;

// Longest wait for a stopping thread between two passes of the window's messages.
constexpr uint32_t kKrokZastaveniMs = 16;

// Longest block of a thread switched off before it writes its quiet registers again:
// the card's interrupt period. Each wake-up of an idle thread costs the machine about as
// much as the window's refresh of an unchanged tab, so a shorter round would make the
// idle thread the largest cost of a window at rest.
constexpr uint32_t kKoloVypnutoMs = 250;
// A wait without an interrupt that returns sooner than the driver's time-out (1 ms, set
// when the card is opened) is a failing driver, not a time-out: the thread pauses
// before it tries again. An interrupt that comes meanwhile stays pending (it is
// acknowledged only after a wait) and ends the next wait at once.
constexpr auto kNejkratsiKoloNeuspechu = std::chrono::milliseconds(1);
constexpr uint32_t kPauzaPoNeuspechuMs = 10;

void Zapis(const OknoRegistru& okno, std::span<const ZapisRegistru> zapisy) {
    for (const ZapisRegistru& z : zapisy) ZapisBajt(okno, z.Offset, z.Hodnota);
}

// Asks the record's thread to end and keeps the window responsive until it has: the
// thread may still be inside the driver's wait or about to read the time-mark
// register, so nothing may touch the interrupt registers or close the card before.
// The end request wakes a thread that blocks switched off at once, and one inside the
// driver's wait returns from it within the driver's time-out (1 ms), so the window
// waits for the thread's end itself, not for a number of fixed steps; it processes
// its pending messages once, and again after every step the thread takes longer.
void UkonciVlakno(TKarta& karta) {
    // A local reference keeps the object alive whatever a handler run by the pump does
    // to the record.
    const std::shared_ptr<platform::Vlakno> vlakno = karta.VlaknoIRQ;
    if (vlakno) vlakno->Terminate();
    platform::ZpracujZpravy();
    while (vlakno && !vlakno->CekejNaKonec(kKrokZastaveniMs)) platform::ZpracujZpravy();
    // A handler run by the pump may have started a new thread meanwhile; that one stays.
    if (karta.VlaknoIRQ == vlakno) karta.VlaknoIRQ.reset();
}

}  // namespace

void TThreadIRQ::Execute() {
    PocetIRQ.store(0, kVolne);
    TimerRegMax.store(0, kVolne);
    bool prvni = true;
    const auto ukonceno = [this] { return Terminated(); };

    while (!Terminated()) {
        if (Povoleno.load(kVolne) == 0) {
            ZapisBajt(BAR11, regRizeni_, IRQ_CTRL_OFF);
            ZapisBajt(BAR11, regPotvrzeni_, IRQ_ACK_ALL);
            PocetIRQ.store(0, kVolne);
            TimerRegMax.store(0, kVolne);
            prvni = true;
            // Switched off, the thread blocks until "Start" or the end is asked for.
            // The registers are written again after every bounded wait, so the interrupt
            // stays off and acknowledged whatever else touched them.
            Povoleno.Cekej(0, kKoloVypnutoMs, ukonceno);
            continue;
        }

        ZapisBajt(BAR11, regRizeni_, IRQ_CTRL_WAIT);
        // The driver's functions are not guarded by the library layer; an exception
        // (C++ or structured) escaping this body would end the whole program, so one
        // counts as a wait that brought no interrupt.
        const auto zacatek = std::chrono::steady_clock::now();
        uint32_t r = 1;
        if (FnIRQ_Wait != nullptr) {
            uint32_t nepouzito = 0;
            if (platform::VolejChranene([&] { r = FnIRQ_Wait(Index, &nepouzito); }).vyjimka) r = 1;
        }
        uint8_t t = CtiBajt(BAR11, regZnacky_);
        if (znackaF9JeNula_ && t == 0xF9) t = 0;

        if (Terminated()) return;

        if (r == 0) {
            if (prvni) {
                prvni = false;  // the first reading after "Start" is not used
            } else if (t > TimerRegMax.load(kVolne)) {
                TimerRegMax.store(t, kVolne);
            }
            if (FnIRQ_Count != nullptr) {
                uint32_t pocet = 0;
                // After an exception the count stays as published.
                if (!platform::VolejChranene([&] { pocet = FnIRQ_Count(Index); }).vyjimka)
                    PocetIRQ.store(pocet, kVolne);
            }
        }
        ZapisBajt(BAR11, regPotvrzeni_, IRQ_ACK_ALL);

        // A wait that ends without an interrupt sooner than the driver's time-out (it
        // fails at once, throws, or there is no wait function) must not turn the thread
        // into a busy loop. "Stop" and the end of the thread cut the pause short.
        if (r != 0 && std::chrono::steady_clock::now() - zacatek < kNejkratsiKoloNeuspechu) {
            Povoleno.Cekej(1, kPauzaPoNeuspechuMs, ukonceno);
        }
    }
}

std::shared_ptr<TThreadIRQ> ThreadIRQKarty(const TKarta& karta) {
    return std::dynamic_pointer_cast<TThreadIRQ>(karta.VlaknoIRQ);
}

bool SpustIRQRodiny(TKarta& karta, const RodinaIRQ& rodina,
                    const std::function<bool(std::string&)>& nastaveni, std::string& zprava) {
    // Replacing a running thread would leave it waiting and writing unowned.
    if (karta.VlaknoIRQ) UkonciVlakno(karta);
    if (karta.Otevrena == 0) {
        zprava = "Ok";
        return true;
    }

    const size_t predNastavenim = std::min(rodina.KrokuPredNastavenim, rodina.Spusteni.size());
    Zapis(karta.BAR11, rodina.Spusteni.first(predNastavenim));
    if (nastaveni && !nastaveni(zprava)) return false;
    Zapis(karta.BAR11, rodina.Spusteni.subspan(predNastavenim));

    auto vlakno = std::make_shared<TThreadIRQ>(rodina);
    vlakno->Index = karta.Index;
    vlakno->BAR11 = karta.BAR11;
    vlakno->FnIRQ_Wait = karta.FnIRQ_Wait;
    vlakno->FnIRQ_Count = karta.FnIRQ_Count;
    vlakno->Povoleno.store(0, kVolne);
    vlakno->Start();  // the running thread holds its own reference until its body returns
    karta.VlaknoIRQ = std::move(vlakno);
    zprava = "Ok";
    return true;
}

bool ZastavIRQRodiny(TKarta& karta, const RodinaIRQ& rodina, std::string& zprava) {
    UkonciVlakno(karta);
    // A handler run while waiting may have closed the card; its windows are gone then.
    if (karta.Otevrena != 0) Zapis(karta.BAR11, rodina.Zastaveni);
    zprava = "Ok";
    return true;
}

bool ZmerIRQRodiny(TKarta& karta, const RodinaIRQ& rodina, const std::function<bool(std::string&)>& nastaveni,
                   uint32_t ms, MereniIRQ& mereni, std::string& zprava) {
    mereni = MereniIRQ{};
    if (karta.VlaknoIRQ) UkonciVlakno(karta);
    if (karta.Otevrena == 0) {
        zprava = kZpravaKartaNeotevrena;
        return false;
    }
    const size_t predNastavenim = std::min(rodina.KrokuPredNastavenim, rodina.Spusteni.size());
    Zapis(karta.BAR11, rodina.Spusteni.first(predNastavenim));
    if (nastaveni && !nastaveni(zprava)) return false;
    Zapis(karta.BAR11, rodina.Spusteni.subspan(predNastavenim));

    // The driver's count before the test is switched on; every interrupt after it
    // belongs to the test.
    auto pocet = [&](uint32_t& hodnota) {
        if (karta.FnIRQ_Count == nullptr) return false;
        uint32_t n = 0;
        if (platform::VolejChranene([&] { n = karta.FnIRQ_Count(karta.Index); }).vyjimka) return false;
        hodnota = n;
        return true;
    };
    bool pocetOk = pocet(mereni.PocetPred);
    mereni.PocetPo = mereni.PocetPred;

    bool prvni = true;
    const uint32_t zacatek = platform::GetTickCount();
    while (platform::GetTickCount() - zacatek < ms && karta.Otevrena != 0) {
        ZapisBajt(karta.BAR11, rodina.RegRizeni, IRQ_CTRL_WAIT);
        uint32_t r = 1;
        if (karta.FnIRQ_Wait != nullptr) {
            uint32_t nepouzito = 0;
            if (platform::VolejChranene([&] { r = karta.FnIRQ_Wait(karta.Index, &nepouzito); }).vyjimka) r = 1;
        }
        const uint8_t t = CtiBajt(karta.BAR11, rodina.RegZnacky);
        ++mereni.Cekani;
        if (r == 0) {
            ++mereni.Preruseni;
            if (prvni) {
                prvni = false;
            } else {
                mereni.ZnackaNejmensi = std::min(mereni.ZnackaNejmensi, t);
                mereni.ZnackaNejvetsi = std::max(mereni.ZnackaNejvetsi, t);
            }
            uint32_t po = 0;
            if (pocet(po)) {
                mereni.PocetPo = po;
            } else {
                pocetOk = false;
            }
        }
        ZapisBajt(karta.BAR11, rodina.RegPotvrzeni, IRQ_ACK_ALL);
        // A wait that fails at once must not spin; the window breathes between rounds.
        if (r != 0) platform::Sleep(kPauzaPoNeuspechuMs);
        platform::ZpracujZpravy();
    }
    mereni.PocetPrecten = pocetOk;
    if (karta.Otevrena != 0) Zapis(karta.BAR11, rodina.Zastaveni);
    zprava = "Ok";
    return true;
}
