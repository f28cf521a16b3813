// The status bar of the overview and of every card window.
//
// Panel 0 (a label named "Panel0") carries every progress and result text. A text wider
// than the panel is cut in the middle, so that its end (a block count, a file name)
// stays readable; its tooltip and its accessible name are the whole text. Every text
// panel 0 shows also goes into the window's history (HistoriePanelu), which the
// "Historie" button or a click on panel 0 opens in a window of its own, where the texts
// can be selected and copied. A notice (a refused close or command while an operation
// runs) stands in a panel of its own beside panel 0, where the operation's next
// progress text does not replace it.
#pragma once

#include <QLabel>
#include <QStatusBar>

#include "windows/HistoriePanelu.h"

class QDialog;
class QPlainTextEdit;
class QTimer;
class QToolButton;

// Panel 0's label: the whole text kept, drawn cut in the middle when it does not fit.
class PopisekPanelu0 : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as drawn in the label's present width.
    QString ZobrazenyText() const;

signals:
    void Kliknuto();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
};

class StavovyRadek : public QStatusBar {
    Q_OBJECT
public:
    // `sirkaPanelu0`: the least width of panel 0.
    StavovyRadek(QWidget* rodic, int sirkaPanelu0);

    // Panel 0 shows `text`; the history records `doHistorie` when it is given (a refused
    // value: the field and its allowed range), `text` otherwise.
    void NastavPanel0(const QString& text, const QString& doHistorie = {});
    // Panel 0 shows a step of a running count; the history keeps the count one entry.
    void NastavPocet(const platform::PocetBloku& pocet);
    QString Panel0() const;

    // The notice beside panel 0; an empty text hides it.
    void NastavUpozorneni(const QString& text);
    QString Upozorneni() const;

    const HistoriePanelu& Historie() const { return historie_; }

public slots:
    // Opens the history window (or brings it up), filled with the history so far; it
    // follows new texts while it is open.
    void UkazHistorii();

private:
    void ObnovOknoHistorie();
    void UkazVPanelu0(const QString& text);
    // The open history window follows, in one redraw for the texts of a running operation.
    void ObnovHistoriiPozdeji();

    PopisekPanelu0* panel0_;
    QLabel* upozorneni_;
    QToolButton* tlacitkoHistorie_;
    HistoriePanelu historie_;
    QDialog* oknoHistorie_ = nullptr;
    QPlainTextEdit* textHistorie_ = nullptr;
    QTimer* obnova_;  // gathers the texts of a running operation into one redraw
};
