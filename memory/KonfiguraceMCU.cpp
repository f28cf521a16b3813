/*
 * Translates the power-up output values between a 256-byte block and plain numbers, and moves such
 * blocks to and from the card. A change runs through CtiKonfiguraci, VlozPocatecniStav and
 * ZapisKonfiguraci: the whole block is sent back, so its other bytes survive only if it was read
 * first. Both transfers turn an exception from the link into a failed result.
 */
#include "memory/KonfiguraceMCU.h"

#include "link/VRP.h"
#include "memory/Texty.h"

PocatecniStav CtiPocatecniStav(const BlokKonfigurace& blok) {
    PocatecniStav stav;
    stav.DOUT = blok[MFX_CFG_DOUT_OFFSET];
    for (int v = 0; v < 2; ++v) {
        for (int r = 0; r < 3; ++r) {
            const size_t o = MFX_CFG_AOUT_OFFSET(v, r);
            stav.AOUT[static_cast<size_t>(v)][static_cast<size_t>(r)] =
                static_cast<uint16_t>(blok[o] | (blok[o + 1] << 8));
        }
    }
    return stav;
}

void VlozPocatecniStav(BlokKonfigurace& blok, const PocatecniStav& stav, bool sAOUT) {
    blok[MFX_CFG_DOUT_OFFSET] = stav.DOUT;
    if (!sAOUT) return;
    for (int v = 0; v < 2; ++v) {
        for (int r = 0; r < 3; ++r) {
            // Output 1, range 2 gives 128 + 8 + 4 = 140, so its code takes bytes 140 and 141.
            const size_t o = MFX_CFG_AOUT_OFFSET(v, r);
            const uint16_t kod = stav.AOUT[static_cast<size_t>(v)][static_cast<size_t>(r)];
            blok[o] = static_cast<uint8_t>(kod & 0xFF);
            blok[o + 1] = static_cast<uint8_t>(kod >> 8);
        }
    }
}

bool CtiKonfiguraci(TKarta& karta, uint16_t cislo, BlokKonfigurace& blok, std::string& zprava) {
    // The driver's accessors are not guarded below; whatever goes wrong is a failed read.
    try {
        VRP_Init(karta.BAR05);
        // A local block leaves the caller's `blok` unchanged when the read fails or throws.
        BlokKonfigurace novy{};
        if (VRP_Povel_A(karta.BAR05, cislo, novy, &karta.SouctyMCU)) {
            blok = novy;
            zprava = "Ok";
            return true;
        }
    } catch (...) {
    }
    zprava = kChybaCteniEEPROM;
    return false;
}

bool ZapisKonfiguraci(TKarta& karta, uint16_t cislo, const BlokKonfigurace& blok, std::string& zprava) {
    try {
        VRP_Init(karta.BAR05);
        bool prijato = false;
        // The result tells whether a reply came, `prijato` whether the block was accepted.
        if (VRP_Povel_B(karta.BAR05, cislo, blok, prijato)) {
            zprava = prijato ? "Ok" : "Chyba verifikace EEPROM";
            return prijato;
        }
    } catch (...) {
    }
    zprava = kChybaZapisuEEPROM;
    return false;
}
