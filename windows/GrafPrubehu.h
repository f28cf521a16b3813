// A strip chart of a few values over time, drawn with QPainter alone: the last of a
// few time windows (seconds back from the latest sample), one colour per value, a
// legend whose entries name each value's latest reading and hide or show it on a
// click, and the position under the mouse cursor as time and values.
//
// The plot area is divided into pixel columns of equal time. Each column is drawn
// from the samples it holds: the first, the lowest and highest in the order they came,
// and the last, so a window longer than the plot is wide loses no peak. The columns
// are fixed in time, so a new sample only moves the old picture left by whole columns:
// the plot keeps its picture in an image, shifts it and draws only the columns from
// the previous latest sample on. Everything is drawn again only when the scale, the
// window, the size or the values shown change.
//
// The value axis is either common to all values shown (the largest full scale among
// them) or each value drawn within its own full scale, the axis then giving percent of
// full scale. A full scale of 0 means "follow the data": the axis goes from 0 to a round
// number above the largest value in the window (for rates), and as far below 0 when a
// value shown went below 0.
//
// The legend stands right of the plot area, its entries one below the other, in more
// columns when the plot is not tall enough for them all.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

class GrafPrubehu : public QWidget {
    Q_OBJECT
public:
    struct Nastaveni {
        std::vector<QString> jmena;  // the values' names in the legend, one per curve
        QString jednotka;            // after a value: "V", "/s"
        // A value as the legend and the cursor write it (the same text as the window's grid).
        std::function<QString(double)> text;
        std::vector<int> okna;     // the time windows offered, in seconds, the first chosen
        bool symetricky = true;    // axis from -full scale to +full scale, else from 0
        bool vyberOsy = true;      // offer the choice of a common axis or one scale per value
        QString popis;             // accessible name of the plot
        QString podrobnosti;       // accessible description
        int nejvicVzorkuZaSekundu = 20;
        double vzorovaHodnota = -88.8888;  // the widest value, for the legend's width  // the store's size: the longest window at this rate
    };

    // On the page `stranka`: the plot fills the page below `shora` and follows its size;
    // its controls (time window and axis choice) stand on the page's title line, right
    // of the page's caption.
    GrafPrubehu(QWidget* stranka, int shora, Nastaveni nastaveni);

    // One refresh's values, read at `casUs` of the monotonic clock, each value with its
    // full scale (0: follow the data). Both arrays hold one number per curve.
    void Pridej(uint64_t casUs, const double* hodnoty, const double* rozsahy);
    // Forgets every sample.
    void Vymaz();

    // Curve k's colour.
    static QColor Barva(size_t k);
    int PocetKrivek() const { return static_cast<int>(nast_.jmena.size()); }
    int Okno() const;  // seconds
    bool KazdaSvymRozsahem() const;
    // Shows or hides a curve, as a click on its legend entry does.
    void PrepniKrivku(int k);
    bool Zobrazena(int k) const { return zobrazena_[static_cast<size_t>(k)] != 0; }
    // The legend entry's text: the name and the latest value, written at every sample.
    QString TextLegendy(int k) const;
    // Where the legend entry of curve k stands in the widget (a click there hides or
    // shows the curve).
    QRect PolozkaLegendy(int k) const;
    // The value axis: its ends and its labels, bottom to top, and the time axis' labels.
    double OsaOd() const { return osaOd_; }
    double OsaDo() const { return osaDo_; }
    const std::vector<QString>& PopiskyOsyHodnot() const { return popiskyY_; }
    const std::vector<QString>& PopiskyOsyCasu() const { return popiskyX_; }
    // What a full drawing hands the painter for curve k: its polyline in the plot
    // area's pixels (x: 0 the oldest column, width - 1 the latest; a point or two left
    // of 0 for the line coming in).
    std::vector<QPointF> Krivka(int k) const;
    QRect Plocha() const { return plocha_; }  // the plot area in the widget
    // Seconds back from the latest sample at x of the plot area, and the value of curve
    // k at y as the axis gives it.
    double SekundyNaX(double x) const;
    double HodnotaNaY(int k, double y) const;
    // What the cursor at `bod` of the widget shows: the time back, then the value of each
    // curve shown nearest that time; empty outside the plot area or without samples.
    std::vector<QString> TextKurzoru(QPoint bod) const;
    // The plot area's picture as it stands (the curves, their grid and background).
    QImage Obraz() const;
    const QImage& ObrazLegendy() const { return legendaObraz_; }
    // Draws the whole picture again now, as a change of scale does.
    void PrekresliVse();
    QComboBox* VyberOkna() const { return vyberOkna_; }
    QCheckBox* VyberOsy() const { return vyberOsy_; }
    QLabel* PopisekOkna() const { return popisekOkna_; }

protected:
    // Every polyline the plot draws goes through here (in the picture's pixels).
    virtual void KresliKrivku(QPainter& p, int k, const QPointF* body, int pocet);

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    bool eventFilter(QObject* objekt, QEvent* udalost) override;

private:
    // One pixel column of one curve: the samples it holds as the polyline passes them.
    struct Sloupec {
        double prvni, nejmensi, nejvetsi, posledni;
        bool minDriv;  // the lowest came before the highest
    };
    uint64_t Cas(size_t i) const { return casy_[(zacatek_ + i) % kapacita_]; }
    double Hodnota(size_t i, int k) const { return hodnoty_[((zacatek_ + i) % kapacita_) * krivek_ + size_t(k)]; }
    int64_t SloupecCasu(uint64_t casUs) const;
    // The first sample at or after column `sloupec`.
    size_t PrvniOd(int64_t sloupec) const;
    // Appends the polyline of curve k for the columns from `odSloupce` on.
    void SestavKrivku(int k, int64_t odSloupce, int64_t posledni, std::vector<QPointF>& body) const;
    // The latest sample's column (where the picture is to end).
    int64_t PosledniSloupec() const;
    double Y(int k, double hodnota) const;
    // The scale from the full scales and the curves shown; true when it changed.
    bool NastavMeritko();
    void Rozvrhni();
    void KresliPozadi();
    // Draws the columns from `odSloupce` (the previous latest column) on, or the whole
    // picture; answers the part of the plot area that changed.
    QRect KresliOd(int64_t odSloupce);
    // Where the plot area's oldest column is in the picture.
    int Posun() const;
    void RozmistiOvladani();
    int Legenda(QPoint bod) const;
    // Where entry k of the legend starts in the legend's picture.
    QPoint MistoPolozky(size_t k) const;
    // The legend's texts into its picture, from the characters' pictures.
    void KresliLegendu(bool vse);
    const QImage& Znak(QChar c, bool bledy);

    Nastaveni nast_;
    size_t krivek_;
    int shora_;
    QComboBox* vyberOkna_ = nullptr;
    QLabel* popisekOkna_ = nullptr;
    QCheckBox* vyberOsy_ = nullptr;

    // The samples of the longest window, in a ring allocated once.
    size_t kapacita_;
    size_t zacatek_ = 0, pocet_ = 0;
    std::vector<uint64_t> casy_;
    std::vector<double> hodnoty_;   // kapacita_ x krivek_
    std::vector<double> rozsahy_;   // the latest full scales
    std::vector<char> zobrazena_;
    std::vector<QString> legenda_;  // the latest texts

    // The scale drawn with.
    double osaOd_ = -1, osaDo_ = 1;
    std::vector<double> odK_, doK_;  // per curve
    std::vector<double> vlastni_;    // each curve's own full scale
    std::vector<QString> popiskyY_, popiskyX_;

    QRect plocha_, legendaRect_;
    int vyskaPolozky_ = 0;
    int sirkaPolozky_ = 0;  // a legend column's width
    int radkuLegendy_ = 1;  // entries in a legend column
    QPixmap pozadi_;   // the axes, their labels and the legend's swatches
    QImage obraz_;     // the plot area
    int64_t posledniSloupec_ = 0;  // the latest sample's column, where the picture ends
    bool celyZnovu_ = true;        // the picture is to be drawn again whole
    std::vector<std::vector<QPointF>> krivky_;  // each curve's polyline, reused
    QPoint kurzor_{-1, -1};
    QImage legendaObraz_;  // the legend: swatches and texts
    std::vector<QString> nakresleno_;  // the texts in it
    std::vector<int> sirkaLegendy_;    // their widths from the first character
    std::unordered_map<uint32_t, QImage> znaky_;  // each character drawn once, by colour
};
