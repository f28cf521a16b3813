// Grids and the controls laid over their cells, and the texts of digits their cells
// draw as glyphs.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QWidget>

#include "windows/Mrizka.h"
#include "windows/TextCisla.h"

namespace {

TEST(Mrizka, CheckBoxesLieCentredOverTheirCellsAndAreNamedInOrder) {
    const struct {
        const char* popis;
        int sloupcu, pevnych, sirka;  // grid: columns, fixed columns, column width
        int radek, prvniSloupec, pocet, prvniCislo;
        QSize velikost;
    } pripady[] = {
        // Eight outputs after a caption column (9 columns, the first fixed).
        {"DOUT row", 9, 1, 60, 1, 1, 8, 10, QSize(16, 15)},
        // One port of the digital I/O grid: 8 bit columns of 52 pixels, no fixed column.
        {"DIO port", 8, 0, 52, 1, 0, 8, 57, QSize(17, 17)},
        // A part of a row.
        {"three bits", 8, 0, 52, 1, 5, 3, 140, QSize(17, 17)},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.popis);
        QWidget stranka;
        NastaveniMrizky n = MrizkaKarty(p.sloupcu, 2);
        n.pevnychSloupcu = p.pevnych;
        QTableWidget* m = VytvorMrizku(&stranka, "Mrizka", n, {});
        for (int c = 0; c < p.sloupcu; ++c) m->setColumnWidth(c, p.sirka);
        m->setGeometry(168, 24, p.sloupcu * p.sirka + 4, 2 * 17 + 4);
        const auto pole = PolozZaskrtavaciPole(m, p.radek, p.prvniSloupec, p.pocet, p.prvniCislo, p.velikost);
        ASSERT_EQ(pole.size(), static_cast<size_t>(p.pocet));
        for (int i = 0; i < p.pocet; ++i) {
            const QCheckBox* c = pole[static_cast<size_t>(i)];
            EXPECT_EQ(c->objectName(), QString("CheckBox%1").arg(p.prvniCislo + i));
            EXPECT_EQ(c->parentWidget(), &stranka);  // a sibling of the disabled grid
            EXPECT_EQ(c->size(), p.velikost);
            const QRect bunka = NadBunkou(m, p.prvniSloupec + i, p.radek);
            EXPECT_EQ(bunka.x(), 168 + m->frameWidth() + (p.prvniSloupec + i) * p.sirka);
            EXPECT_EQ(bunka.y(), 24 + m->frameWidth() + 17 * p.radek);
            // Centred on its cell, clear of the neighbouring columns.
            EXPECT_LE(std::abs(c->geometry().center().x() - bunka.center().x()), 1) << i;
            EXPECT_LE(std::abs(c->geometry().center().y() - bunka.center().y()), 1) << i;
            EXPECT_GE(c->geometry().left(), bunka.left()) << i;
            EXPECT_LE(c->geometry().right(), bunka.right()) << i;
        }
    }
}

// A grid placed by its cells: as wide as its columns and as high as its rows, with the
// 2-pixel border on each side, whatever row or column was made wider or higher; the
// cells over which controls lie then lie inside it.
TEST(Mrizka, PlacedGridShowsAllItsCells) {
    QWidget stranka;
    QTableWidget* m = VytvorMrizku(&stranka, "Mrizka", MrizkaKarty(3, 6), {84, 108, 108});
    for (int r = 1; r <= 3; ++r) m->setRowHeight(r, 21);
    UmistiMrizku(m, 8, 24);
    EXPECT_EQ(m->geometry(), QRect(8, 24, 84 + 2 * 108 + 4, 17 + 3 * 21 + 2 * 17 + 4));
    const QRect posledni = NadBunkou(m, 2, 5);
    EXPECT_TRUE(m->geometry().contains(posledni)) << posledni.bottom() << " " << m->geometry().bottom();
}

// A display grid draws its cells itself, cheaper than the style does; it must draw
// them as the style would: the same text at the same place in the same colour, clipped
// at the cell's edge, on the cell's own background or the grid's. An enabled grid is
// drawn by the style. Each grid is compared with itself drawn by the style's delegate.
TEST(Mrizka, CellsLookAsTheStyleDrawsThem) {
    const struct {
        const char* popis;
        NastaveniMrizky n;
        bool zakazana;
    } pripady[] = {
        {"display grid, background of its own", [] {
             NastaveniMrizky n = MrizkaKarty(4, 4);
             n.pozadi = QColor(255, 255, 225);
             return n;
         }(), true},
        {"display grid, palette background, rows of 18", [] {
             NastaveniMrizky n;
             n.sloupcu = 4;
             n.radku = 4;
             n.pevnychSloupcu = 1;
             return n;
         }(), true},
        {"enabled grid", MrizkaKarty(4, 4), false},
    };
    const QString texty[4][4] = {
        {"", "CNT0", "Hodnota", "Vstupní signál"},
        {"Hodnota", "4294967295", "0", "1"},
        {"Žluťoučký kůň", "-12,345 V", "Vypnuto", "AV Tę"},
        {"Vstupní signál", "0x3F", "", "Generátor časových značek"},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.popis);
        QWidget stranka;
        QTableWidget* m = VytvorMrizku(&stranka, "Mrizka", p.n, {84, 60, 45, 73});
        m->setRowHeight(2, 21);  // a row that lists lie over
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) NastavBunku(m, c, r, texty[r][c]);
        }
        UmistiMrizku(m, 0, 0);
        m->setEnabled(!p.zakazana);
        ZrusViditelnyVyber(m);
        const QImage vlastni = m->grab().toImage();
        m->setItemDelegate(new QStyledItemDelegate(m));
        const QImage styl = m->grab().toImage();
        ASSERT_EQ(vlastni.size(), styl.size());
        int jinych = 0;
        for (int y = 0; y < styl.height(); ++y) {
            for (int x = 0; x < styl.width(); ++x) jinych += vlastni.pixel(x, y) != styl.pixel(x, y);
        }
        EXPECT_EQ(jinych, 0) << "pixels drawn otherwise than by the style";
        // The comparison saw text: without it the grid looks otherwise.
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) NastavBunku(m, c, r, "");
        }
        EXPECT_NE(m->grab().toImage(), styl);
    }
}

// A grid's own background is set in its palette; it must look as the background a style
// sheet gives a grid: its cells, and the lines and frame the style derives from it.
TEST(Mrizka, OwnBackgroundLooksAsAStyleSheetBackground) {
    const QColor zluta(255, 255, 220);
    const auto obraz = [&](bool vlastni) {
        QWidget stranka;
        NastaveniMrizky n = MrizkaKarty(3, 3);
        if (vlastni) n.pozadi = zluta;
        QTableWidget* m = VytvorMrizku(&stranka, "Mrizka", n, {60, 50, 50});
        if (!vlastni) {
            m->setItemDelegate(new QStyledItemDelegate(m));
            m->setStyleSheet(QString("QTableWidget { background-color: %1; }").arg(zluta.name()));
        }
        NastavBunku(m, 1, 1, "12345");
        UmistiMrizku(m, 0, 0);
        m->setEnabled(false);
        ZrusViditelnyVyber(m);
        return m->grab().toImage();
    };
    const QImage vlastni = obraz(true);
    EXPECT_EQ(vlastni, obraz(false));
    QWidget stranka;
    QTableWidget* bez = VytvorMrizku(&stranka, "Mrizka", MrizkaKarty(3, 3), {60, 50, 50});
    UmistiMrizku(bez, 0, 0);
    EXPECT_NE(vlastni.pixel(80, 25), bez->grab().toImage().pixel(80, 25)) << "a cell without its own colour";
}

TEST(Mrizka, ListsAndBits) {
    QWidget stranka;
    QComboBox* c = Seznam(&stranka, 12, {"vypnut", "aktivován"}, QRect(10, 20, 100, 21));
    EXPECT_EQ(c->objectName(), "ComboBox12");
    EXPECT_EQ(c->currentIndex(), 0);
    EXPECT_EQ(c->count(), 2);
    EXPECT_EQ(c->geometry(), QRect(10, 20, 100, 21));
    QString bity;
    for (int n = 7; n >= 0; --n) bity += Bit(0xA5, n);
    EXPECT_EQ(bity, "10100101");
}

// A screen reader names a cell by its column and row headers: those are the fixed
// cells' texts without their placing blanks, and nothing (not "1", "2") where a grid has
// no fixed row or column.
TEST(Mrizka, ScreenReadersGetTheFixedCellsAsHeaders) {
    QWidget okno;
    NastaveniMrizky n = MrizkaKarty(3, 3);
    QTableWidget* m = VytvorMrizku(&okno, "Mrizka", n, {50, 80, 60});
    NastavBunku(m, 0, 0, "    Index");
    NastavBunku(m, 1, 0, "Typové označení");
    NastavBunku(m, 2, 0, "Card ID");
    NastavBunku(m, 0, 1, "       0");
    NastavBunku(m, 1, 1, "MFX-5380KN");
    QAccessibleTableInterface* t = QAccessible::queryAccessibleInterface(m)->tableInterface();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->columnDescription(0), "Index");
    EXPECT_EQ(t->columnDescription(1), "Typové označení");
    EXPECT_EQ(t->columnDescription(2), "Card ID");
    EXPECT_EQ(t->rowDescription(1), "0");
    QAccessibleInterface* bunka = t->cellAt(1, 1);
    ASSERT_NE(bunka, nullptr);
    const auto zahlavi = bunka->tableCellInterface()->columnHeaderCells();
    // Qt makes a new header cell interface for each call and leaves it to the caller; in
    // the accessibility cache it lives as long as the others and goes with them.
    for (QAccessibleInterface* z : zahlavi) QAccessible::uniqueId(z);
    ASSERT_EQ(zahlavi.size(), 1);
    EXPECT_EQ(zahlavi.front()->text(QAccessible::Name), "Typové označení");
    EXPECT_EQ(bunka->text(QAccessible::Name), "MFX-5380KN");

    NastaveniMrizky bez;
    bez.sloupcu = 2;
    bez.radku = 2;
    bez.pevnychSloupcu = 1;
    QTableWidget* info = VytvorMrizku(&okno, "Info", bez, {100, 100});
    NastavBunku(info, 0, 0, "PCI VID");
    NastavBunku(info, 1, 0, "1415");
    QAccessibleTableInterface* ti = QAccessible::queryAccessibleInterface(info)->tableInterface();
    EXPECT_EQ(ti->columnDescription(0), "");
    EXPECT_EQ(ti->columnDescription(1), "");
    EXPECT_EQ(ti->rowDescription(0), "PCI VID");
}

}  // namespace

// Texts of digits and signs drawn as their glyphs look as the text call draws them and
// are as wide; any other text is left to the text call.
TEST(TextCisla, DigitsAndSignsLookAsTheTextCallDrawsThem) {
    QFont maly = QApplication::font();
    maly.setPointSizeF(maly.pointSizeF() * 0.85);
    for (const QFont& pismo : {QApplication::font(), maly}) {
        for (const QString text : {"4294967295", "12,5/s", "-0,3125", "100 %", "0"}) {
            SCOPED_TRACE(text.toStdString());
            EXPECT_EQ(text_cisla::Sirka(pismo, text), QFontMetricsF(pismo).horizontalAdvance(text));
            QImage a(120, 30, QImage::Format_RGB32), b(120, 30, QImage::Format_RGB32);
            for (QImage* obraz : {&a, &b}) {
                obraz->fill(Qt::white);
                QPainter p(obraz);
                p.setFont(pismo);
                p.setPen(Qt::black);
                if (obraz == &a) {
                    EXPECT_TRUE(text_cisla::Kresli(p, QPointF(3, 20), text));
                } else {
                    p.drawText(QPointF(3, 20), text);
                }
            }
            EXPECT_EQ(a, b);
            QImage prazdny(120, 30, QImage::Format_RGB32);
            prazdny.fill(Qt::white);
            EXPECT_NE(a, prazdny);
        }
    }
    QImage obraz(40, 20, QImage::Format_RGB32);
    QPainter p(&obraz);
    for (const QString text : {"AV", "Tę", "0x3F", "-12,345 V"}) {
        EXPECT_FALSE(text_cisla::Kresli(p, QPointF(0, 10), text)) << text.toStdString();
        EXPECT_EQ(text_cisla::Sirka(p.font(), text), -1);
    }
}
