// The factory of card windows by the window kind the model table names.
#include "windows/GDV_Okno.h"
#include "windows/LXR5120ST_Okno.h"
#include "windows/LXR5260ST_Okno.h"
#include "windows/MFX5380KNR_Okno.h"
#include "windows/MFX5380KP_Okno.h"
#include "windows/OknoKarty.h"

namespace {

// A constructor has no address to put in a table, so each window class gets a plain function with
// the same signature.
template <typename Okno>
OknoKarty* Vytvor(QWidget* vlastnik) {
    return new Okno(vlastnik);
}

struct TridaOkna {
    TypOkna typ;
    OknoKarty* (*vytvor)(QWidget* vlastnik);
};

// A new window kind needs a row here, or VytvorOknoKarty does not find it.
constexpr TridaOkna kTridy[] = {
    {TypOkna::MFX5380KNR, Vytvor<TFormMFX5380KNR>}, {TypOkna::MFX5380KP, Vytvor<TFormMFX5380KP>},
    {TypOkna::LXR5120ST, Vytvor<TFormLXR5120ST>},   {TypOkna::LXR5260ST, Vytvor<TFormLXR5260ST>},
    {TypOkna::GDV5830S, Vytvor<TFormGDV5830S>},     {TypOkna::GDV5930S, Vytvor<TFormGDV5930S>},
};

}  // namespace

// The first row with the kind decides. A kind without a row gives nullptr, which the caller has to
// expect.
OknoKarty* VytvorOknoKarty(TypOkna typ, QWidget* vlastnik) {
    for (const TridaOkna& t : kTridy) {
        if (t.typ == typ) return t.vytvor(vlastnik);
    }
    return nullptr;
}
