#include "windows/Mrizka.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTranslator>

#include "windows/StavovyRadek.h"
#include "windows/Tlacitko.h"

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

void PojmenujPole(const std::vector<QCheckBox*>& pole, const QString& vzor, int prvni) {
    for (size_t n = 0; n < pole.size(); ++n) pole[n]->setAccessibleName(vzor.arg(prvni + static_cast<int>(n)));
}

void PojmenujSeznam(QComboBox* seznam, const QString& jmeno) {
    seznam->setAccessibleName(jmeno);
    auto* popisek = new QLabel(jmeno, seznam->parentWidget());
    popisek->setObjectName("Popis" + seznam->objectName());
    popisek->setBuddy(seznam);
    popisek->hide();
}

QLabel* VytvorPopisek(QWidget* rodic, const char* jmeno, const QString& text, int x, int y, int sirka) {
    auto* l = new QLabel(text, rodic);
    l->setObjectName(jmeno);
    l->setGeometry(x, y, sirka, 16);
    return l;
}

QPushButton* VytvorTlacitko(QWidget* rodic, const char* jmeno, const QString& text, int x, int y, int sirka) {
    auto* b = new Tlacitko(text, rodic);
    b->setObjectName(jmeno);
    b->setGeometry(x, y, sirka, 25);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

void NastavPismoAplikace() {
#ifdef Q_OS_WIN
    // Windows' "MS Sans Serif" is a bitmap font without the Czech letters (a tab caption
    // showed boxes): the window takes the system's own user-interface font, which Qt has
    // from the system as its default, at the same size.
    QFont pismo = QApplication::font();
#else
    QFont::insertSubstitutions("MS Sans Serif",
                               {"Liberation Sans", "Nimbus Sans", "Arial", "DejaVu Sans Condensed", "DejaVu Sans"});
    QFont pismo("MS Sans Serif");
#endif
    pismo.setPixelSize(11);
    QApplication::setFont(pismo);
}

bool NactiPrekladQt() {
    // One translator for the whole run; it must outlive every window.
    static QTranslator* preklad = nullptr;
    if (preklad != nullptr) return true;
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QLocale(QLocale::Czech, QLocale::CzechRepublic), "qtbase", "_",
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(t)) {
        delete t;
        return false;
    }
    preklad = t;
    return true;
}

void TitulkyBezJmenaAplikace() {
    // An unset display name reads as the application name: set it empty explicitly.
    QGuiApplication::setApplicationDisplayName(QString(""));
}

QStatusBar* VytvorStavovyRadek(QWidget* rodic, int sirka) { return new StavovyRadek(rodic, sirka); }

void NastavPanel0(QStatusBar* sb, const QString& text, const QString& doHistorie) {
    if (auto* radek = qobject_cast<StavovyRadek*>(sb)) {
        radek->NastavPanel0(text, doHistorie);
    } else if (auto* panel = sb->findChild<QLabel*>("Panel0")) {
        panel->setText(text);
    }
}

QString Panel0Text(const QStatusBar* sb) {
    const auto* panel = sb->findChild<QLabel*>("Panel0");
    return panel != nullptr ? panel->text() : QString();
}
