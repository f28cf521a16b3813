/*
 * Measures and draws short texts from a per-font table of glyph indexes and advances, without
 * shaping them. Sirka and Kresli both first check the characters with Umi, then fetch the table
 * through Najdi, and report failure if either step fails. They add up the same advances, so a
 * measured width matches what is drawn. The table list and the glyph buffers are static and
 * unlocked, so calls must stay on one thread.
 */
#include "windows/TextCisla.h"

#include <QFont>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include <array>
#include <vector>

namespace text_cisla {

namespace {

constexpr char kZnaky[] = "0123456789,.-+ /%s";

bool Znak(QChar c) {
    const char16_t u = c.unicode();
    // Keeps every accepted character inside the 128-entry tables that the callers index directly.
    if (u >= 128) return false;
    for (const char* z = kZnaky; *z != 0; ++z) {
        if (u == char16_t(*z)) return true;
    }
    return false;
}

// A font's glyphs and advances of those characters.
struct Pismo {
    QFont font;
    QRawFont raw;
    std::array<quint32, 128> glyf{};
    std::array<QPointF, 128> posun{};
    bool platne = false;
};

// The returned reference points into the vector, so it holds only until a call with a new font
// appends an entry. A font that fails is stored too, with platne false, and is not tried again.
const Pismo& Najdi(const QFont& font) {
    // A window draws with two or three fonts; the list stays that short.
    static std::vector<Pismo> pisma;
    for (const Pismo& p : pisma) {
        if (p.font == font) return p;
    }
    Pismo p;
    p.font = font;
    p.raw = QRawFont::fromFont(font);
    if (p.raw.isValid()) {
        const QString znaky = QString::fromLatin1(kZnaky);
        const QList<quint32> glyfy = p.raw.glyphIndexesForString(znaky);
        const QList<QPointF> posuny = p.raw.advancesForGlyphIndexes(glyfy);
        p.platne = glyfy.size() == znaky.size() && posuny.size() == znaky.size();
        for (qsizetype i = 0; p.platne && i < znaky.size(); ++i) {
            // Glyph index 0 means the font lacks the character; one such character, other than the
            // space, rules out the whole font.
            if (glyfy[i] == 0 && znaky[i] != ' ') p.platne = false;
            p.glyf[znaky[i].unicode()] = glyfy[i];
            p.posun[znaky[i].unicode()] = posuny[i];
        }
    }
    pisma.push_back(std::move(p));
    return pisma.back();
}

}  // namespace

bool Umi(const QString& text) {
    for (const QChar c : text) {
        if (!Znak(c)) return false;
    }
    return true;
}

qreal Sirka(const QFont& pismo, const QString& text) {
    if (!Umi(text)) return -1;
    const Pismo& p = Najdi(pismo);
    if (!p.platne) return -1;
    qreal x = 0;
    for (const QChar c : text) x += p.posun[c.unicode()].x();
    return x;
}

bool Kresli(QPainter& malir, QPointF zaklad, const QString& text) {
    if (!Umi(text)) return false;
    const Pismo& p = Najdi(malir.font());
    if (!p.platne) return false;
    static QList<quint32> glyfy;
    static QList<QPointF> mista;
    // The buffers are emptied but kept between calls, which lets them reuse their memory.
    glyfy.resize(0);
    mista.resize(0);
    qreal x = 0;
    for (const QChar c : text) {
        glyfy.append(p.glyf[c.unicode()]);
        // Positions are relative to zaklad: with advances of 7, three digits stand at 0, 7 and 14.
        mista.append(QPointF(x, 0));
        x += p.posun[c.unicode()].x();
    }
    QGlyphRun beh;
    beh.setRawFont(p.raw);
    beh.setGlyphIndexes(glyfy);
    beh.setPositions(mista);
    malir.drawGlyphRun(zaklad, beh);
    return true;
}

}  // namespace text_cisla
