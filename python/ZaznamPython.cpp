// card.record(): the `log` command's recording as a Python iterator. The recording
// itself (app/Zaznamnik: samples due on the monotonic clock, missed intervals counted)
// runs on a thread of its own with the recording-sample operation (operations/
// OperaceZaznamu: the family's sampling set up and ended) and hands each row
// over to the iterator; while the script has not taken a row, the next one waits, and
// the intervals that pass meanwhile count as missed, as when the card is busy. Each
// sample takes the card's lock, so calls of the script between rows take turns with it.
#include <pybind11/stl.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <thread>

#include "app/Zaznamnik.h"
#include "drivers/Rodiny.h"
#include "drivers/VzorkovaniKarty.h"
#include "operations/OperaceZaznamu.h"
#include "python/Vazba.h"

namespace {

using KartaPtr = std::shared_ptr<KartaPython>;

// The recording session's sampling, each sample under the card's lock. The session
// started it and ends it; the pacing loop only takes samples.
class ZamceneVzorkovani : public VzorkovaniKarty {
public:
    ZamceneVzorkovani(SezeniZaznamu& sezeni, std::recursive_mutex& zamek) : s_(sezeni), zamek_(zamek) {}
    const std::vector<SloupecZaznamu>& Sloupce() const override { return s_.Sloupce(); }
    void Zacni() override {}
    bool Vzorek(std::vector<double>& hodnoty, std::string& duvod) override {
        std::lock_guard z(zamek_);
        VzorekZaznamu v = s_.Vzorek();
        hodnoty = std::move(v.Hodnoty);
        duvod = std::move(v.Zprava);
        return v.Stav == VysledekVzorku::Precten;
    }
    void Skonci() override {
        std::lock_guard z(zamek_);
        s_.Skonci();
    }

private:
    SezeniZaznamu& s_;
    std::recursive_mutex& zamek_;
};

constexpr auto kKrokCekani = std::chrono::milliseconds(50);  // how often a wait lets Ctrl+C in

class ZaznamPython {
public:
    ZaznamPython(KartaPtr karta, double interval, std::optional<uint64_t> vzorku, std::optional<double> delka)
        : karta_(std::move(karta)) {
        karta_->OverOtevrena();
        const PopisRodiny* r = RodinaKarty(karta_->Karta().KodModelu);
        if (r == nullptr || r->Zaznam == nullptr) {
            Vyhod(karta_->Karta().Model + " (row " + std::to_string(karta_->Radek()) +
                      ") has no recording: record() is not available on it",
                  "unsupported");
        }
        if (!(interval >= 0) || interval > 3600) Vyhod("record: interval 0 to 3600 s", "bad_value");
        if (vzorku && *vzorku == 0) Vyhod("record: samples at least 1", "bad_value");
        if (delka && !(*delka > 0)) Vyhod("record: duration greater than 0 s", "bad_value");
        nastaveni_.Format = FormatZaznamu::Jsonl;
        nastaveni_.PocetRadku = vzorku;
        if (delka) nastaveni_.DelkaUs = static_cast<uint64_t>(std::llround(*delka * 1e6));

        // One recording at a time on a card; the card's close ends it.
        karta_->NastavKonecZaznamu(this, [this] { Zastav(); });
        std::string duvod;
        {
            py::gil_scoped_release bezGil;
            {
                std::lock_guard z(karta_->Zamek());
                sezeni_ = SezeniZaznamu::Zacni(karta_->Karta(), duvod);
            }
        }
        if (sezeni_ == nullptr) {
            karta_->UvolniZaznam(this);
            Vyhod(duvod, "unsupported");
        }
        {
            py::gil_scoped_release bezGil;
            vzorkovani_ = std::make_unique<ZamceneVzorkovani>(*sezeni_, karta_->Zamek());
            const auto nejkratsi = NejkratsiIntervalUs(*vzorkovani_, duvod);
            if (nejkratsi) {
                const auto chtenyUs = static_cast<uint64_t>(std::llround(interval * 1e6));
                nastaveni_.IntervalUs = std::max(chtenyUs, *nejkratsi);
            } else {
                vzorkovani_->Skonci();
            }
        }
        if (!duvod.empty()) {
            karta_->UvolniZaznam(this);
            Vyhod(duvod, "card_failed");
        }
        for (const auto& s : vzorkovani_->Sloupce()) sloupce_.push_back(s.Nazev);
        vlakno_ = std::thread([this] { Zaznamenavej(); });
    }

    ~ZaznamPython() {
        py::gil_scoped_release bezGil;
        Zastav();
    }

    // The next row as a dict ("time", "seconds" and the columns); StopIteration after
    // the last one, trivalo.Error when the card stopped answering.
    py::object Dalsi() {
        std::string radek;
        {
            py::gil_scoped_release bezGil;
            std::unique_lock z(m_);
            while (fronta_.empty() && !hotovo_) {
                if (cv_.wait_for(z, kKrokCekani) == std::cv_status::timeout) {
                    z.unlock();
                    try {
                        ZpracujSignaly();
                    } catch (...) {
                        Zastav();
                        throw;
                    }
                    z.lock();
                }
            }
            if (!fronta_.empty()) {
                radek = std::move(fronta_.front());
                fronta_.pop_front();
                cv_.notify_all();
            }
        }
        if (!radek.empty()) return py::module_::import("json").attr("loads")(radek);
        {
            py::gil_scoped_release bezGil;
            Zastav();
        }
        if (vysledek_.Konec == KonecZaznamu::ChybaKarty) Vyhod(vysledek_.Duvod, "card_failed");
        throw py::stop_iteration();
    }

    // Ends the recording (its thread, the card's scan and counters as the log command
    // leaves them). Call without the GIL.
    void Zastav() {
        {
            std::lock_guard z(m_);
            konec_ = true;
            cv_.notify_all();
        }
        if (vlakno_.joinable()) vlakno_.join();
        if (vzorkovani_ && !zastaveno_) {
            zastaveno_ = true;
            vzorkovani_->Skonci();
        }
        karta_->UvolniZaznam(this);
    }

    const std::vector<std::string>& Sloupce() const { return sloupce_; }
    double Interval() const { return static_cast<double>(nastaveni_.IntervalUs) / 1e6; }
    StavZaznamu Stav() {
        std::lock_guard z(m_);
        return stav_;
    }

private:
    void Zaznamenavej() {
        const ZapisZaznamu zapis = [this](const std::string& text, std::string& duvod) {
            std::unique_lock z(m_);
            cv_.wait(z, [&] { return fronta_.empty() || konec_; });
            if (konec_) {
                duvod = "ukončeno";
                return false;
            }
            fronta_.push_back(text);
            cv_.notify_all();
            return true;
        };
        const VysledekZaznamu v = ::Zaznamenavej(*vzorkovani_, nastaveni_, zapis, {[this](const StavZaznamu& s) {
                                                     std::lock_guard z(m_);
                                                     stav_ = s;
                                                 },
                                                 nullptr},
                                                [this] {
                                                    std::lock_guard z(m_);
                                                    return konec_;
                                                });
        std::lock_guard z(m_);
        vysledek_ = v;
        stav_ = v.Stav;
        hotovo_ = true;
        cv_.notify_all();
    }

    KartaPtr karta_;
    NastaveniZaznamu nastaveni_;
    std::unique_ptr<SezeniZaznamu> sezeni_;
    std::unique_ptr<VzorkovaniKarty> vzorkovani_;
    std::vector<std::string> sloupce_;
    std::thread vlakno_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::string> fronta_;
    bool konec_ = false;  // the script ended the recording
    bool hotovo_ = false;  // the recording's thread has ended
    bool zastaveno_ = false;
    StavZaznamu stav_;
    VysledekZaznamu vysledek_;
};

}  // namespace

void RegistrujZaznam(py::module_& m) {
    py::class_<ZaznamPython>(m, "Recording",
                             "A recording of what the card's test tabs read, as `trivalo log` makes it: iterate "
                             "it for the rows (dicts of 'time', 'seconds' and the log's columns; a value not "
                             "read is None). Samples are due at the start plus whole intervals on the monotonic "
                             "clock; an interval that passes whole before its sample could begin (the card was "
                             "busy, or the script had not taken the row before) is missed and counted. Ctrl+C "
                             "stops it between samples. close() (or the end of a with block) ends it.")
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", &ZaznamPython::Dalsi)
        .def("__enter__", [](py::object self) { return self; })
        .def("__exit__",
             [](ZaznamPython& z, py::object, py::object, py::object) {
                 py::gil_scoped_release bezGil;
                 z.Zastav();
                 return false;
             })
        .def(
            "close",
            [](ZaznamPython& z) {
                py::gil_scoped_release bezGil;
                z.Zastav();
            },
            "Ends the recording.")
        .def_property_readonly("columns", &ZaznamPython::Sloupce, "The log's columns after 'time' and 'seconds'.")
        .def_property_readonly("interval", &ZaznamPython::Interval,
                               "The interval in seconds: the one asked for, or the card's shortest (one sample's "
                               "time) when that is longer.")
        .def_property_readonly("rows", [](ZaznamPython& z) { return z.Stav().Radku; }, "Rows taken so far.")
        .def_property_readonly("missed", [](ZaznamPython& z) { return z.Stav().Vynechano; },
                               "Intervals missed so far.");

    py::class_<KartaPython, std::shared_ptr<KartaPython>> karta =
        py::reinterpret_borrow<py::class_<KartaPython, std::shared_ptr<KartaPython>>>(m.attr("Card"));
    karta.def(
        "record",
        [](std::shared_ptr<KartaPython> k, double interval, std::optional<uint64_t> samples,
           std::optional<double> duration) {
            return std::make_unique<ZaznamPython>(std::move(k), interval, samples, duration);
        },
        py::arg("interval") = 0.1, py::arg("samples") = py::none(), py::arg("duration") = py::none(),
        "Starts a recording (Recording) with the interval in seconds, for `samples` rows or `duration` "
        "seconds, or until closed.");
}
