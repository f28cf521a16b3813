// The card's history in its window: the "Historie karty" button at the window's bottom
// left opens a dialog listing the card's events from the card history, newest first, in
// Czech. The history's notice (a history that cannot be used) goes to the window's
// panel 0 and so into its panel-0 history: when it comes during one of the window's
// operations, or, when it came before any window was open, as the first window opens.
#pragma once

class OknoKarty;
class QDialog;

// Adds the button to the window and connects the notice to it for the window's life.
void PridejHistoriiKarty(OknoKarty& okno);

// The dialog with the card's events (not shown); the button runs it modally.
QDialog* VytvorDialogHistorieKarty(OknoKarty& okno);
