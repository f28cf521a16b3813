// What the headless card commands share: INDEX and other numbers read from the command
// line, the card in that row of the overview found by the start-up walk and checked
// against what the command needs, and its connection, open for the command and closed
// at its end.
#pragma once

#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>

#include "access/U_KxType.h"

// INDEX: a row of the overview, 0 to 7, in decimal. False with the reason on `err`.
bool CtiIndex(const std::string& text, int& index, std::ostream& err);

// A whole number written in decimal or as 0x followed by hexadecimal digits, at most
// `max`; nothing for any other text.
std::optional<unsigned> CisloZRadky(const std::string& text, unsigned max);

// What a command needs the card to carry; its family's record (or, for the analog
// outputs, its model's row) says whether it does.
enum class Potreba { ObrazFpga, KonfiguracniPamet, DigitalniIO, AnalogoveVystupy, Zaznam };

// The card in row `index` of the overview, found by the start-up walk (which leaves
// every card closed and identified), when it serves each of `potreby` (checked in
// order); false with the reason on `err` otherwise.
bool NajdiKartu(int index, std::initializer_list<Potreba> potreby, TKarta& karta, std::ostream& err);

// Runs `prace` with the card's connection open for it and closes the connection after
// it, whatever happened. The command's exit status: 1 when the card cannot be opened
// (the reason on `err`), otherwise what `prace` returned, made 1 when closing the card
// fails (a failure on `err` is never followed by a status of success).
int SOtevrenouKartou(TKarta& karta, std::ostream& err, const std::function<int()>& prace);

// The card commands' way to their card: NajdiKartu, then SOtevrenouKartou with the
// card found. 1 when the card is not found or does not serve the command.
int SOtevrenouKartou(int index, std::initializer_list<Potreba> potreby, std::ostream& err,
                     const std::function<int(TKarta& karta)>& prace);
