// The plot of the eight analog inputs on the "Test - AIN" tab: the last 10 s, 1 min or
// 10 min of the values the window's 100 ms refresh has read (the plot never touches
// the card), one colour per input. The time axis counts seconds back from the latest
// sample; the voltage axis spans the largest full scale among the inputs shown (±10 V
// at gain 1x, ±0,3125 V at 32x). A click on an input's legend entry hides or shows it;
// the entry names the input's latest value. A window of more samples than the plot is
// wide shows each stretch of samples by its lowest and highest value, so no peak is
// lost.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <deque>

class QChart;
class QChartView;
class QComboBox;
class QLineSeries;
class QValueAxis;

class GrafAIN : public QWidget {
    Q_OBJECT
public:
    static constexpr int kKanalu = 8;
    // The time windows offered, in seconds.
    static constexpr std::array<int, 3> kOkna = {10, 60, 600};
    // Points per input at most; longer windows are drawn as lowest/highest pairs.
    static constexpr int kNejvicBodu = 1200;

    // On a tab page: the plot fills the page below `shora` and follows its size.
    GrafAIN(QWidget* stranka, int shora);

    // One refresh's values: volts and gain codes of AIN0-AIN7, read at `casUs` of the
    // monotonic clock.
    void Pridej(uint64_t casUs, const std::array<double, kKanalu>& volty, const std::array<int, kKanalu>& zesileni);
    // Forgets every sample (a restarted card starts a new plot).
    void Vymaz();

    QLineSeries* Rada(int kanal) const { return rady_[static_cast<size_t>(kanal)]; }
    QValueAxis* OsaCasu() const { return osaX_; }
    QValueAxis* OsaNapeti() const { return osaY_; }
    QComboBox* VyberOkna() const { return vyberOkna_; }
    QChart* Graf() const { return graf_; }
    // Shows or hides an input as a click on its legend entry does.
    void PrepniKanal(int kanal);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objekt, QEvent* udalost) override;

private:
    struct Vzorek {
        uint64_t casUs;
        std::array<double, kKanalu> volty;
    };
    void Prekresli(bool hned = true);
    // The legend names each input's latest value: at most every 0,5 s between redraws.
    void UkazHodnoty();
    void NastavOsuNapeti();

    int shora_;
    QChart* graf_;
    QChartView* pohled_;
    QComboBox* vyberOkna_;
    QValueAxis* osaX_;
    QValueAxis* osaY_;
    std::array<QLineSeries*, kKanalu> rady_{};
    std::array<int, kKanalu> zesileni_{};
    std::deque<Vzorek> vzorky_;  // the longest window's worth
    // Samples added since the plot was last drawn, and how many of them a long
    // window's stretch holds: such a window moves on a stretch at a time (its points
    // are a stretch apart anyway), not at every sample.
    size_t novych_ = 0;
    size_t krok_ = 1;
    uint64_t jmenaUs_ = 0;  // the sample time the legend's values were last written at
};
