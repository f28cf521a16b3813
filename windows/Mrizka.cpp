#include "windows/Mrizka.h"

#include <cmath>
#include <optional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTranslator>

#include "windows/StavovyRadek.h"
#include "windows/TextCisla.h"
#include "windows/Tlacitko.h"

namespace {

// The grid's fixed rows and columns, kept on it for NastavBunku.
constexpr const char* kPevnychRadku = "trivaloPevnychRadku";
constexpr const char* kPevnychSloupcu = "trivaloPevnychSloupcu";

// How the cells of a grid are drawn. A display grid (disabled: no selection, no focus;
// its cells are texts on a background, nothing else) draws each cell's text with one
// plain text call at the place where the style puts it: the style lays each text out
// twice (to place it and to draw it), and the cells of a counter grid are redrawn ten
// times a second. An enabled grid, and a cell shown selected or with focus, is drawn by
// the style.
class KresleniBunek : public QStyledItemDelegate {
public:
    explicit KresleniBunek(QTableWidget* mrizka) : QStyledItemDelegate(mrizka), mrizka_(mrizka) {}

    void paint(QPainter* p, const QStyleOptionViewItem& moznosti, const QModelIndex& index) const override {
        if (moznosti.state & (QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_HasFocus)) {
            QStyledItemDelegate::paint(p, moznosti, index);
            return;
        }
        const QVariant pozadi = index.data(Qt::BackgroundRole);
        if (pozadi.canConvert<QBrush>()) {
            p->setBrushOrigin(moznosti.rect.topLeft());
            p->fillRect(moznosti.rect, qvariant_cast<QBrush>(pozadi));
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty()) return;
        if (!umisteni_) umisteni_ = UmisteniTextu(moznosti, index);
        // The line centred in the text's rectangle as the style centres it (whole pixels,
        // the odd one below), at the rectangle's left edge, clipped at the cell's edges.
        const QRect r = moznosti.rect.marginsRemoved(umisteni_->okraje);
        const QPointF zaklad(r.left(), r.top() + (r.height() - umisteni_->vyskaRadku) / 2 + umisteni_->uaj);
        p->save();
        p->setClipRect(moznosti.rect, Qt::IntersectClip);
        p->setPen(moznosti.palette.color(QPalette::Disabled, QPalette::Text));
        if (!text_cisla::Kresli(*p, zaklad, text)) p->drawText(zaklad, text);
        p->restore();
    }

private:
    struct Umisteni {
        QMargins okraje;  // the text's rectangle within its cell
        int vyskaRadku;   // the height of a line, whole pixels
        qreal uaj;        // the baseline below the line's top
    };

    // Where the style puts an item's text within its cell: the text's sub-rectangle less
    // a margin of the focus frame's width and one pixel on either side; a line is as high
    // as the font's ascent and descent, rounded up. The same for every cell of the grid.
    Umisteni UmisteniTextu(const QStyleOptionViewItem& moznosti, const QModelIndex& index) const {
        QStyleOptionViewItem v = moznosti;
        initStyleOption(&v, index);
        const QStyle* styl = mrizka_->style();
        const QRect text = styl->subElementRect(QStyle::SE_ItemViewItemText, &v, mrizka_);
        const int okraj = styl->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, mrizka_) + 1;
        const QFontMetricsF m(v.font);
        return {QMargins(text.left() - v.rect.left() + okraj, text.top() - v.rect.top(),
                         v.rect.right() - text.right() + okraj, v.rect.bottom() - text.bottom()),
                static_cast<int>(std::ceil(m.ascent() + m.descent())), m.ascent()};
    }

    QTableWidget* mrizka_;
    mutable std::optional<Umisteni> umisteni_;
};

}  // namespace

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
    // user cannot select or edit a cell). A grid's own background is the base and the
    // window colour of its palette, from which the style also takes the colours of its
    // lines and frame; the grid has no style sheet: a style sheet's background makes a
    // grid that is not opaque, and every changed cell then repaints the page under it,
    // and a grid with a style sheet draws each cell through the sheet's rules.
    QPalette pal = m->palette();
    const QBrush pevne = pal.button();
    pal.setColor(QPalette::Disabled, QPalette::Text, pal.color(QPalette::Active, QPalette::Text));
    if (n.pozadi.isValid()) {
        pal.setColor(QPalette::Base, n.pozadi);
        pal.setColor(QPalette::Window, n.pozadi);
    }
    m->setPalette(pal);
    m->setItemDelegate(new KresleniBunek(m));
    int s = 0;
    for (int w : sirkySloupcu) m->setColumnWidth(s++, w);
    // The header views stay hidden, but a screen reader takes a cell's column and row
    // headers from them: they get the fixed cells' texts (NastavBunku), and are empty
    // until then, where Qt would read out the numbers "1", "2", ...
    m->setProperty(kPevnychRadku, n.pevnychRadku);
    m->setProperty(kPevnychSloupcu, n.pevnychSloupcu);
    for (int c = 0; c < n.sloupcu; ++c) m->setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
    for (int r = 0; r < n.radku; ++r) m->setVerticalHeaderItem(r, new QTableWidgetItem(QString()));
    for (int r = 0; r < n.radku; ++r) {
        for (int c = 0; c < n.sloupcu; ++c) {
            auto* item = new QTableWidgetItem();
            if (r < n.pevnychRadku || c < n.pevnychSloupcu) {
                item->setBackground(pevne);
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
    // The top fixed row names the columns, the left fixed column the rows (without the
    // blanks that place them in their cells).
    if (radek == 0 && m->property(kPevnychRadku).toInt() > 0) {
        if (auto* h = m->horizontalHeaderItem(sloupec)) h->setText(text.trimmed());
    }
    if (sloupec == 0 && m->property(kPevnychSloupcu).toInt() > 0 && radek >= m->property(kPevnychRadku).toInt()) {
        if (auto* h = m->verticalHeaderItem(radek)) h->setText(text.trimmed());
    }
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
