#include "windows/Mrizka.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

QTableWidget* VytvorMrizku(QWidget* rodic, const char* jmeno, const NastaveniMrizky& n,
                           std::initializer_list<int> sirkySloupcu) {
    auto* m = new QTableWidget(n.radku, n.sloupcu, rodic);
    m->setObjectName(jmeno);
    m->horizontalHeader()->hide();
    m->verticalHeader()->hide();
    m->verticalHeader()->setMinimumSectionSize(1);
    m->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m->verticalHeader()->setDefaultSectionSize(n.vyskaRadku);
    for (int r = 0; r < n.radku; ++r) m->setRowHeight(r, n.vyskaRadku);
    m->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m->setSelectionMode(QAbstractItemView::SingleSelection);
    m->setSelectionBehavior(n.celeRadky ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setVerticalScrollBarPolicy(n.posuvnikSvisly ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m->setWordWrap(false);
    m->setTextElideMode(Qt::ElideNone);
    // A disabled display grid keeps its text readable (it is disabled only so that the
    // user cannot select or edit a cell), and cells keep the narrow padding of the
    // layout's column widths.
    QPalette pal = m->palette();
    pal.setColor(QPalette::Disabled, QPalette::Text, pal.color(QPalette::Active, QPalette::Text));
    m->setPalette(pal);
    m->setStyleSheet("QTableWidget::item { padding: 0px 1px; }");
    int s = 0;
    for (int w : sirkySloupcu) m->setColumnWidth(s++, w);
    for (int r = 0; r < n.radku; ++r) {
        for (int c = 0; c < n.sloupcu; ++c) {
            auto* item = new QTableWidgetItem();
            if (r < n.pevnychRadku || c < n.pevnychSloupcu) {
                item->setBackground(m->palette().button());
                item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
            }
            m->setItem(r, c, item);
        }
    }
    return m;
}

QSize VelikostMrizky(const QTableWidget* m) {
    constexpr int kOkraje = 2 * 2;
    int sirka = kOkraje, vyska = kOkraje;
    for (int c = 0; c < m->columnCount(); ++c) sirka += m->columnWidth(c);
    for (int r = 0; r < m->rowCount(); ++r) vyska += m->rowHeight(r);
    return QSize(sirka, vyska);
}

void UmistiMrizku(QTableWidget* m, int x, int y) { m->setGeometry(QRect(QPoint(x, y), VelikostMrizky(m))); }

void NastavBunku(QTableWidget* m, int sloupec, int radek, const QString& text) {
    if (auto* item = m->item(radek, sloupec)) item->setText(text);
}

QString Bunka(const QTableWidget* m, int sloupec, int radek) {
    const auto* item = m->item(radek, sloupec);
    return item != nullptr ? item->text() : QString();
}

void ZrusViditelnyVyber(QTableWidget* m) {
    m->clearSelection();
    m->setCurrentItem(nullptr);
}

QRect NadBunkou(const QTableWidget* m, int sloupec, int radek) {
    const QRect b = m->visualItemRect(m->item(radek, sloupec));
    return QRect(m->x() + m->frameWidth() + b.x(), m->y() + m->frameWidth() + b.y(), b.width(), b.height());
}

QString Bit(unsigned bajt, int n) { return (bajt >> n) & 1u ? "1" : "0"; }

QComboBox* Seznam(QWidget* rodic, int cislo, const QStringList& polozky, const QRect& kde) {
    auto* c = new QComboBox(rodic);
    c->setObjectName(QString("ComboBox%1").arg(cislo));
    c->addItems(polozky);
    c->setCurrentIndex(0);
    c->setGeometry(kde);
    c->raise();
    return c;
}

std::vector<QCheckBox*> PolozZaskrtavaciPole(QTableWidget* m, int radek, int prvniSloupec, int pocet,
                                             int prvniCislo, QSize velikost) {
    std::vector<QCheckBox*> pole;
    pole.reserve(static_cast<size_t>(pocet));
    for (int n = 0; n < pocet; ++n) {
        auto* c = new QCheckBox(m->parentWidget());
        c->setObjectName(QString("CheckBox%1").arg(prvniCislo + n));
        const QRect bunka = NadBunkou(m, prvniSloupec + n, radek);
        c->setGeometry(bunka.x() + (bunka.width() - velikost.width()) / 2 + 1,
                       bunka.y() + (bunka.height() - velikost.height()) / 2, velikost.width(),
                       velikost.height());
        c->raise();
        pole.push_back(c);
    }
    return pole;
}

QLabel* VytvorPopisek(QWidget* rodic, const char* jmeno, const QString& text, int x, int y, int sirka) {
    auto* l = new QLabel(text, rodic);
    l->setObjectName(jmeno);
    l->setGeometry(x, y, sirka, 16);
    return l;
}

QPushButton* VytvorTlacitko(QWidget* rodic, const char* jmeno, const QString& text, int x, int y, int sirka) {
    auto* b = new QPushButton(text, rodic);
    b->setObjectName(jmeno);
    b->setGeometry(x, y, sirka, 25);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

void NastavPismoAplikace() {
    QFont::insertSubstitutions("MS Sans Serif",
                               {"Liberation Sans", "Nimbus Sans", "Arial", "DejaVu Sans Condensed", "DejaVu Sans"});
    QFont pismo("MS Sans Serif");
    pismo.setPixelSize(11);
    QApplication::setFont(pismo);
}

void TitulkyBezJmenaAplikace() {
    // An unset display name reads as the application name: set it empty explicitly.
    QGuiApplication::setApplicationDisplayName(QString(""));
}

QStatusBar* VytvorStavovyRadek(QWidget* rodic, int sirka) {
    auto* sb = new QStatusBar(rodic);
    sb->setObjectName("StatusBar1");
    sb->setSizeGripEnabled(false);
    auto* panel = new QLabel(sb);
    panel->setObjectName("Panel0");
    panel->setMinimumWidth(sirka);
    sb->addWidget(panel, 1);
    return sb;
}

void NastavPanel0(QStatusBar* sb, const QString& text) {
    if (auto* panel = sb->findChild<QLabel*>("Panel0")) panel->setText(text);
}

QString Panel0Text(const QStatusBar* sb) {
    const auto* panel = sb->findChild<QLabel*>("Panel0");
    return panel != nullptr ? panel->text() : QString();
}
