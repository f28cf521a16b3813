// Grids and the controls laid over their cells.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>
#include <QWidget>

#include "windows/Mrizka.h"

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

}  // namespace
