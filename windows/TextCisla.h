// Short texts of digits and signs (counter values, rates "12,5/s") drawn as their
// glyphs, each character's glyph and advance looked up once per font: the grids redraw
// dozens of such texts ten times a second, and laying each out through the text engine
// (shaping) costs several times drawing it. The glyphs stand where the text engine puts
// them: these characters have no kerning or ligatures in the fonts the windows use, and
// any other character makes the caller draw the text as usual.
#pragma once

#include <QPointF>
#include <QString>

class QFont;
class QPainter;

namespace text_cisla {

// True when `text` is made only of the characters drawn this way.
bool Umi(const QString& text);
// Draws `text` with the painter's font and pen with its baseline starting at `zaklad`;
// false, and nothing drawn, when it cannot.
bool Kresli(QPainter& p, QPointF zaklad, const QString& text);
// The text's advance in the painter's font as Kresli places it; -1 when it cannot.
qreal Sirka(const QFont& pismo, const QString& text);

}  // namespace text_cisla
