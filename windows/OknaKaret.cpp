// The factory of card windows by the window kind the model table names.
#include "windows/GDV_Okno.h"
#include "windows/LXR5120ST_Okno.h"
#include "windows/LXR5260ST_Okno.h"
#include "windows/MFX5380KNR_Okno.h"
#include "windows/MFX5380KP_Okno.h"
#include "windows/OknoKarty.h"

OknoKarty* VytvorOknoKarty(TypOkna typ, QWidget* vlastnik) {
    switch (typ) {
        case TypOkna::MFX5380KNR:
            return new TFormMFX5380KNR(vlastnik);
        case TypOkna::MFX5380KP:
            return new TFormMFX5380KP(vlastnik);
        case TypOkna::LXR5120ST:
            return new TFormLXR5120ST(vlastnik);
        case TypOkna::LXR5260ST:
            return new TFormLXR5260ST(vlastnik);
        case TypOkna::GDV5830S:
            return new TFormGDV5830S(vlastnik);
        case TypOkna::GDV5930S:
            return new TFormGDV5930S(vlastnik);
        case TypOkna::Zadne:
            break;
    }
    return nullptr;
}
