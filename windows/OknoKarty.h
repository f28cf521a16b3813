// What the overview needs of a card window: a modal dialog holding its own copy of
// the card record, made for a model code by one factory.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

#include "access/U_KxType.h"

class OknoKarty : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    // The window's own copy of the card record, filled before it is shown and taken
    // back after it has closed.
    TKarta Karta;
};

// A new window for a card of that model, owned by `vlastnik`; nullptr while the
// family's window does not exist.
OknoKarty* VytvorOknoKarty(uint32_t kodModelu, QWidget* vlastnik);
