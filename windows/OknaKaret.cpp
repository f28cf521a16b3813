// The factory of card windows by the window kind the model table names.
#include "windows/GDV_Okno.h"
#include "windows/MFX5380KNR_Okno.h"
#include "windows/OknoKarty.h"

OknoKarty* VytvorOknoKarty(TypOkna typ, QWidget* vlastnik) {
    switch (typ) {
        case TypOkna::MFX5380KNR:
            return new TFormMFX5380KNR(vlastnik);
        case TypOkna::GDV5830S:
            return new TFormGDV5830S(vlastnik);
        case TypOkna::GDV5930S:
            return new TFormGDV5930S(vlastnik);
        case TypOkna::MFX5380KP:
        case TypOkna::LXR5120ST:
        case TypOkna::LXR5260ST:
        case TypOkna::Zadne:
            break;
    }
    return nullptr;
}
