/*
 * Builds a status bar whose first panel shows the current text and whose history collects the
 * texts shown there. Each new text takes two paths: straight into the panel label, and with a
 * local time stamp into historie_. From there a single-shot timer carries it to the history
 * window, if that window is open. The window is built on first request and then reused, so
 * oknoHistorie_ and textHistorie_ stay null until then.
 */
#include "windows/StavovyRadek.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Cas.h"

QSize PopisekPanelu0::sizeHint() const {
    // The panel takes the width the status bar gives it, however long its text.
    return {50, QLabel::sizeHint().height()};
}

// Without this override the label's full text would set its minimum width, and a long text could
// force the whole window wider.
QSize PopisekPanelu0::minimumSizeHint() const { return {50, QLabel::minimumSizeHint().height()}; }

// The rectangle must be computed as in paintEvent; otherwise the text would be cut for a different
// width than the one it is drawn in.
QString PopisekPanelu0::ZobrazenyText() const {
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, r.width());
}

void PopisekPanelu0::paintEvent(QPaintEvent*) {
    // The base class painting is not called, since it would draw the uncut text() instead of the
    // shortened one.
    QPainter p(this);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&p, r, QStyle::visualAlignment(layoutDirection(), alignment()), palette(), isEnabled(),
                          ZobrazenyText(), foregroundRole());
}

void PopisekPanelu0::mousePressEvent(QMouseEvent* e) {
    // Emitted on the press, not on the release, and for the left button only.
    if (e->button() == Qt::LeftButton) emit Kliknuto();
    QLabel::mousePressEvent(e);
}

StavovyRadek::StavovyRadek(QWidget* rodic, int sirkaPanelu0) : QStatusBar(rodic) {
    setObjectName("StatusBar1");
    setSizeGripEnabled(false);
    setAccessibleName("Stavový řádek");

    panel0_ = new PopisekPanelu0(this);
    panel0_->setObjectName("Panel0");
    // An explicit minimum width takes precedence over the 50 pixels from minimumSizeHint when the
    // layout is computed.
    panel0_->setMinimumWidth(sirkaPanelu0);
    // Stretch 1 gives this panel the spare width, while the notice and the button have stretch 0
    // and take only what they need.
    addWidget(panel0_, 1);
    connect(panel0_, &PopisekPanelu0::Kliknuto, this, &StavovyRadek::UkazHistorii);

    upozorneni_ = new QLabel(this);
    upozorneni_->setObjectName("PanelUpozorneni");
    QPalette cervena = upozorneni_->palette();
    cervena.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    upozorneni_->setPalette(cervena);
    addWidget(upozorneni_, 0);
    upozorneni_->hide();

    tlacitkoHistorie_ = new QToolButton(this);
    tlacitkoHistorie_->setObjectName("TlacitkoHistorie");
    tlacitkoHistorie_->setText("&Historie");
    tlacitkoHistorie_->setAutoRaise(true);
    tlacitkoHistorie_->setToolTip("Historie hlášení stavového řádku (posledních 100, s časem)");
    tlacitkoHistorie_->setAccessibleDescription("Historie hlášení stavového řádku");
    addPermanentWidget(tlacitkoHistorie_, 0);
    connect(tlacitkoHistorie_, &QToolButton::clicked, this, &StavovyRadek::UkazHistorii);

    obnova_ = new QTimer(this);
    // One shot per start: the timer rests until ObnovHistoriiPozdeji or a postponed redraw starts
    // it again.
    obnova_->setSingleShot(true);
    obnova_->setInterval(100);
    connect(obnova_, &QTimer::timeout, this, &StavovyRadek::ObnovOknoHistorie);
}

void StavovyRadek::NastavPanel0(const QString& text, const QString& doHistorie) {
    UkazVPanelu0(text);
    // For example, text "A" with an empty doHistorie records "A"; with doHistorie "B" the panel
    // shows "A" and the history gets "B".
    historie_.Pridej(platform::MistniCas(), (doHistorie.isEmpty() ? text : doHistorie).toStdString());
    ObnovHistoriiPozdeji();
}

void StavovyRadek::NastavPocet(const platform::PocetBloku& pocet) {
    UkazVPanelu0(QString::fromStdString(pocet.Text()));
    historie_.PridejPocet(platform::MistniCas(), pocet);
    ObnovHistoriiPozdeji();
}

void StavovyRadek::UkazVPanelu0(const QString& text) {
    panel0_->setText(text);
    panel0_->setToolTip(text);
}

void StavovyRadek::ObnovHistoriiPozdeji() {
    // A running timer is not restarted, since texts arriving faster than every 100 ms would then
    // keep postponing the redraw. Texts at 0, 30 and 60 ms share the one redraw at about 100 ms. A
    // hidden window needs no timer, because UkazHistorii refreshes it before showing it.
    if (oknoHistorie_ != nullptr && oknoHistorie_->isVisible() && !obnova_->isActive()) obnova_->start();
}

QString StavovyRadek::Panel0() const { return panel0_->text(); }

void StavovyRadek::NastavUpozorneni(const QString& text) {
    upozorneni_->setText(text);
    upozorneni_->setVisible(!text.isEmpty());
}

QString StavovyRadek::Upozorneni() const { return upozorneni_->text(); }

void StavovyRadek::UkazHistorii() {
    if (oknoHistorie_ == nullptr) {
        // A window of its own, not modal: it may stay open beside the card window and
        // follow a running operation.
        oknoHistorie_ = new QDialog(window());
        oknoHistorie_->setObjectName("OknoHistorie");
        oknoHistorie_->setWindowTitle("Historie hlášení");
        oknoHistorie_->setModal(false);
        oknoHistorie_->resize(560, 320);
        auto* svisle = new QVBoxLayout(oknoHistorie_);
        textHistorie_ = new QPlainTextEdit(oknoHistorie_);
        textHistorie_->setObjectName("TextHistorie");
        textHistorie_->setReadOnly(true);
        textHistorie_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        textHistorie_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        textHistorie_->setAccessibleName("Hlášení stavového řádku s časem");
        svisle->addWidget(textHistorie_);
        auto* vodorovne = new QHBoxLayout();
        auto* kopirovat = new QPushButton("&Kopírovat vše", oknoHistorie_);
        kopirovat->setObjectName("TlacitkoKopirovat");
        // A dialog's push buttons are auto-default otherwise, and Enter could then trigger a copy.
        kopirovat->setAutoDefault(false);
        // Copies from historie_ rather than from the text box, so entries still waiting for the
        // timer are included.
        connect(kopirovat, &QPushButton::clicked, this,
                [this] { QApplication::clipboard()->setText(QString::fromStdString(historie_.Text())); });
        auto* zavrit = new QPushButton("&Zavřít", oknoHistorie_);
        zavrit->setObjectName("TlacitkoZavrit");
        zavrit->setAutoDefault(false);
        connect(zavrit, &QPushButton::clicked, oknoHistorie_, &QDialog::hide);
        vodorovne->addWidget(kopirovat);
        vodorovne->addStretch(1);
        vodorovne->addWidget(zavrit);
        svisle->addLayout(vodorovne);
    }
    ObnovOknoHistorie();
    oknoHistorie_->show();
    oknoHistorie_->raise();
    oknoHistorie_->activateWindow();
}

void StavovyRadek::ObnovOknoHistorie() {
    if (textHistorie_ == nullptr) return;
    // A selection the user is making (to copy it) is not swept away: the window catches
    // up once nothing is selected.
    if (textHistorie_->textCursor().hasSelection()) {
        // Tries again every 100 ms for as long as the selection lasts and the window is visible.
        if (oknoHistorie_->isVisible()) obnova_->start();
        return;
    }
    QScrollBar* posuvnik = textHistorie_->verticalScrollBar();
    // Must be read before setPlainText, which replaces the document and changes the scroll range.
    // With a maximum of 40, a reader at 40 moves to the new maximum, say 43, and so follows new
    // texts, while a reader at 12 is put back at 12.
    const bool naKonci = posuvnik->value() == posuvnik->maximum();
    const int kde = posuvnik->value();
    textHistorie_->setPlainText(QString::fromStdString(historie_.Text()));
    posuvnik->setValue(naKonci ? posuvnik->maximum() : kde);
}
