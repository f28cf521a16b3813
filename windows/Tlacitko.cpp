#include "windows/Tlacitko.h"

#include <QKeySequence>
#include <QShortcut>
#include <QStyleOptionButton>
#include <QStylePainter>

void Tlacitko::NastavMnemoniku(char pismeno) {
    const char velke = pismeno >= 'a' && pismeno <= 'z' ? static_cast<char>(pismeno - 'a' + 'A') : pismeno;
    delete zkratka_;
    zkratka_ = nullptr;
    mnemonika_ = 0;
    if (velke >= 'A' && velke <= 'Z') {
        mnemonika_ = velke;
        // The shortcut belongs to the button: it works only while the button is visible
        // (its tab page shown) and enabled, as a mnemonic does.
        zkratka_ = new QShortcut(
            QKeySequence(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(Qt::Key_A + (velke - 'A')))), this);
        connect(zkratka_, &QShortcut::activated, this, [this] {
            if (!isVisible() || !isEnabled()) return;
            if (focusPolicy() != Qt::NoFocus) setFocus(Qt::ShortcutFocusReason);
            animateClick();
        });
    }
    update();
}

QString Tlacitko::TextSMnemonikou() const {
    QString t = text();
    t.replace('&', "&&");
    if (mnemonika_ == 0) return t;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == '&') {
            ++i;  // an escaped '&'
            continue;
        }
        if (t[i].toUpper() == QChar(mnemonika_)) {
            t.insert(i, '&');
            break;
        }
    }
    return t;
}

void Tlacitko::paintEvent(QPaintEvent*) {
    // QPushButton's own painting, with the mnemonic marked in the text it draws.
    QStylePainter p(this);
    QStyleOptionButton o;
    initStyleOption(&o);
    o.text = TextSMnemonikou();
    p.drawControl(QStyle::CE_PushButton, o);
}

void NastavMnemoniku(QPushButton* tlacitko, char pismeno) {
    if (auto* t = dynamic_cast<Tlacitko*>(tlacitko)) t->NastavMnemoniku(pismeno);
}
