// The card test's report as it is printed: one A4 page (15 mm margins) for every family,
// with the FPGA state as the window says it and every counter's value named.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTextDocument>

#include <string>

#include "access/U_Kx.h"
#include "kontroly/Protokol.h"
#include "kontroly/TestKarty.h"
#include "tests/windows/OknoNaSimulatoru.h"

namespace {

class TiskProtokolu : public OknoNaSimulatoru {
protected:
    std::string Konfigurace() const override {
        return R"({"cards": [{"model": 576, "bus": 2, "slot": 4}, {"model": 578, "bus": 2, "slot": 5},
                             {"model": 770, "bus": 3, "slot": 0}, {"model": 772, "bus": 3, "slot": 1},
                             {"model": 528, "bus": 4, "slot": 0}, {"model": 534, "bus": 4, "slot": 1}]})";
    }
    ProtokolKarty Testuj(int32_t index) {
        TKarta k;
        std::string z;
        EXPECT_TRUE(NactiUdajeKarty(index, karta.Knihovna, k, z)) << z;
        EXPECT_TRUE(OtevriKartu(k, z)) << z;
        ProtokolKarty p = TestujKartu(k, nullptr, "1.00", {});
        EXPECT_TRUE(ZavriKartu(k, z)) << z;
        return p;
    }
    // Pages of the report laid out on A4 less the page's margins, at the layout's
    // resolution (the points of the style sheet as a printer has them).
    static int Stranek(const std::string& html) {
        QTextDocument d;
        d.setDocumentMargin(0);
        d.setHtml(QString::fromStdString(html));
        // The layout's units are pixels of the screen's logical resolution, which its
        // points are converted with too.
        const double naMm = QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 25.4;
        d.setPageSize(QSizeF((210 - 2 * 15) * naMm, (297 - 2 * 15) * naMm));
        return d.pageCount();
    }
};

TEST_F(TiskProtokolu, EveryFamilysReportIsOneA4Page) {
#ifdef _WIN32
    // Qt's layout under Wine takes another sans serif, wider than a Windows browser's:
    // the page count there says nothing of the printed report.
    GTEST_SKIP() << "the page is measured with the Linux fonts";
#endif
    for (int32_t i = 0; i < 6; ++i) {
        const ProtokolKarty p = Testuj(i);
        SCOPED_TRACE(p.Model);
        const std::string html = ProtokolHtml(p);
        EXPECT_EQ(Stranek(html), 1);
        // As the window's Info says it.
        if (i < 2 || i > 3) {
            EXPECT_NE(html.find("<th>Stav konfigurace FPGA</th><td>FPGA Boot Ok</td>"), std::string::npos);
        }
        // Each counter's value beside its name (the 24 counters are summed up instead).
        if (i < 2 || i == 4) {
            EXPECT_NE(html.find("<td>CNT0 0 → "), std::string::npos);
        }
    }
}

}  // namespace
