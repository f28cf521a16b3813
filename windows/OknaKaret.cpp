// The factory of card windows by model code.
#include "windows/MFX5380KNR_Okno.h"
#include "windows/OknoKarty.h"

OknoKarty* VytvorOknoKarty(uint32_t kodModelu, QWidget* vlastnik) {
    switch (kodModelu) {
        case 576:
        case 580:
            return new TFormMFX5380KNR(vlastnik);
        default:
            return nullptr;
    }
}
