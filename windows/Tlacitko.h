// A push button with a mnemonic whose text stays exactly the layout's text: text()
// holds no '&'. The mnemonic letter is underlined when the button is painted, and Alt
// with the letter presses it while it is visible and enabled. (A mnemonic taken from an
// '&' in the text would be dropped by the next setText, "Start" -> "Stop"; this one
// does not depend on the text.)
#pragma once

#include <QPushButton>

class QShortcut;

class Tlacitko : public QPushButton {
public:
    using QPushButton::QPushButton;

    // `pismeno`: an ASCII letter of the button's text (either case); 0 removes the
    // mnemonic. When the text changes, the first occurrence of the letter in the new
    // text is underlined; a text without it shows none (Alt and the letter still work).
    void NastavMnemoniku(char pismeno);
    char Mnemonika() const { return mnemonika_; }

    // The text as painted: every '&' of text() doubled, and '&' before the mnemonic.
    QString TextSMnemonikou() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    char mnemonika_ = 0;
    QShortcut* zkratka_ = nullptr;
};

// Gives a button made by VytvorTlacitko its mnemonic (nothing for another button).
void NastavMnemoniku(QPushButton* tlacitko, char pismeno);
