// The card's test-tab calls: the operations of operations/OperaceTestu bound one to
// one (the names in operations/NAMES.txt). A result other than done raises
// trivalo.Error with the operation's own text and the outcome's name; the card is only
// touched by the operation.
#include <pybind11/stl.h>

#include <climits>
#include <cstdint>

#include "python/Vazba.h"

namespace {

using KartaPtr = std::shared_ptr<KartaPython>;
using Trida = py::class_<KartaPython, KartaPtr>;

// Vyhod gets these strings as the outcome, so scripts compare against them; renaming one breaks
// such scripts.
const char* JmenoVysledku(VysledekTestu v) {
    switch (v) {
        case VysledekTestu::Hotovo: return "done";
        case VysledekTestu::NeniNaKarte: return "unsupported";
        case VysledekTestu::ChybaHodnot: return "bad_value";
        case VysledekTestu::KartaNeodpovida: return "no_answer";
        case VysledekTestu::Selhala: return "failed";
    }
    // Reached only by a value that none of the cases names; it then counts as a failure instead of
    // running off the end of the function.
    return "failed";
}

// Runs the operation on the card (GIL released, the card's lock held) and raises its
// failure.
template <class F>
auto Proved(KartaPython& k, F&& operace) {
    // Checked while the GIL is still held, so a closed card raises at once, without waiting for
    // the lock or calling the operation.
    k.OverOtevrena();
    // The lambda runs without the GIL, so an operation passed in must not touch Python objects.
    // Callers turn their arguments into C++ values first and build lists or dicts from the
    // returned value afterwards. The result comes back by value, so it stays valid once the lock
    // is released.
    auto v = NaKarteBezGil(k, [&] { return operace(k.Karta()); });
    // By now NaKarteBezGil has returned: the GIL is held again and the card's lock is free when
    // the exception is thrown. Any result type used with this helper needs the fields Stav and
    // Zprava.
    if (v.Stav != VysledekTestu::Hotovo) Vyhod(v.Zprava, JmenoVysledku(v.Stav));
    return v;
}

// A gain factor (1, 2, 4, 8, 16, 32) as its code.
int32_t KodFaktoru(const py::handle& f, size_t vstup) {
    // The lookup goes by text, so the int 8 and the string "8" are the same factor, while the
    // float 8.0 is looked up as "8.0". The index vstup serves only the error text, for example
    // "gains[3]".
    const auto t = py::str(f).cast<std::string>();
    const std::optional<int32_t> kod = KodZesileni(t);
    if (!kod) Vyhod(TextChybyHodnoty("gains[" + std::to_string(vstup) + "]", t, "1, 2, 4, 8, 16, 32"), "bad_value");
    return *kod;
}

// With None the optional stays empty and the operation itself decides which gains apply; otherwise
// it gets a complete set of eight codes.
std::vector<double> CtiAIN(KartaPython& k, py::object gains) {
    std::optional<ZesileniAIN> zesileni;
    if (!gains.is_none()) {
        ZesileniAIN z{};
        // Only a Python int counts as the single factor for all inputs, and an error in it is
        // reported as gains[0]. Anything else has to be a sequence, so a list holding one factor
        // does not mean "all" but fails the length check.
        if (py::isinstance<py::int_>(gains)) {
            z.fill(KodFaktoru(gains, 0));
        } else {
            const auto seznam = gains.cast<py::sequence>();
            // Checked before the loop, so that seznam[i] exists for every i below 8 and a ninth
            // factor is refused rather than dropped.
            if (seznam.size() != 8) Vyhod(TextChybyHodnoty("gains", py::str(gains), "8 factors or one"), "bad_value");
            for (size_t i = 0; i < 8; ++i) z[i] = KodFaktoru(seznam[i], i);
        }
        zesileni = z;
    }
    const AnalogoveVstupy v = Proved(k, [&](TKarta& t) { return CtiAnalogoveVstupy(t, zesileni); });
    return {v.Volty.begin(), v.Volty.end()};
}

// Both write_aout and aout_range return through here, which keeps their dicts alike. The vectors
// become Python lists through pybind11/stl.h. Building them needs the GIL, so call this on what
// Proved returned, not inside its lambda.
py::dict AOUTNaSlovnik(const AnalogoveVystupy& v) {
    py::dict d;
    d["ranges"] = std::vector<std::string>(v.NazvyRozsahu.begin(), v.NazvyRozsahu.end());
    d["range_codes"] = std::vector<int>(v.Rozsahy.begin(), v.Rozsahy.end());
    d["codes"] = std::vector<int>(v.Kody.begin(), v.Kody.end());
    d["volts"] = std::vector<double>(v.Volty.begin(), v.Volty.end());
    return d;
}

// Turns one counter's dict into settings: a key that is not given leaves its field at the struct's
// initial value. The index i only names the entry in error texts, as in "settings[1].preset".
NastaveniCitaceTestu NastaveniZeSlovniku(const py::dict& d, size_t i) {
    static const char* const kKlice[] = {"mode", "filter", "reset", "reset_polarity", "range", "preset"};
    // Every key is checked before any value is read. A misspelt key such as "filtr" therefore
    // raises instead of quietly leaving the default in place.
    for (const auto& [klic, hodnota] : d) {
        const auto k = py::str(klic).cast<std::string>();
        if (std::find(std::begin(kKlice), std::end(kKlice), k) == std::end(kKlice)) {
            Vyhod(TextChybyHodnoty("settings[" + std::to_string(i) + "]", k,
                                   "mode, filter, reset, reset_polarity, range, preset"),
                  "bad_value");
        }
    }
    // A number beyond 32 bits is refused here; the rest are checked by the operation.
    const auto cislo = [&](const char* klic) {
        // Read as 64 bits so that the check below sees the number before it is narrowed.
        const auto v = d[klic].cast<long long>();
        // One range serves both the signed and the unsigned fields: 4294967295 passes and
        // 4294967296 raises.
        if (v < INT32_MIN || v > UINT32_MAX) {
            Vyhod(TextChybyHodnoty("settings[" + std::to_string(i) + "]." + klic, std::to_string(v),
                                   "32-bit number"),
                  "bad_value");
        }
        return v;
    };
    NastaveniCitaceTestu n;
    if (d.contains("mode")) n.Rezim = static_cast<int32_t>(cislo("mode"));
    // The value is taken by its truth, so 5 is stored as 1, just like True.
    if (d.contains("filter")) n.Filtr = d["filter"].cast<bool>() ? 1 : 0;
    if (d.contains("reset")) n.ResetPovolen = d["reset"].cast<bool>();
    if (d.contains("reset_polarity")) n.PolaritaResetu = static_cast<int32_t>(cislo("reset_polarity"));
    // None has to be caught before cislo, which could not convert it to a number; it then acts
    // like a missing key.
    if (d.contains("range") && !d["range"].is_none()) n.Rozsah = static_cast<uint32_t>(cislo("range"));
    if (d.contains("preset")) n.Prednastaveni = static_cast<uint32_t>(cislo("preset"));
    return n;
}

// The ports' state, made by the opening read at the first ports call.
StavPortu& Porty(KartaPython& k) {
    if (!k.Porty) {
        // The state is filled in a local and stored only after Proved returns. If the opening read
        // fails, Proved raises, k.Porty stays empty and the next ports call tries the read again.
        StavPortu stav{};
        Proved(k, [&](TKarta& t) { return OtevriPorty(t, stav); });
        k.Porty = stav;
    }
    // The reference points into the card object, so what an operation changes in the state is
    // there for the next ports call.
    return *k.Porty;
}

std::vector<int> Linky(const PortyKarty& v) { return {v.Linky.begin(), v.Linky.end()}; }

}  // namespace

// Adds methods to the existing Card class instead of creating one, so Card must already be
// registered in the module when this is called.
void RegistrujTesty(py::module_& m) {
    Trida karta = py::reinterpret_borrow<Trida>(m.attr("Card"));
    karta
        .def("read_ain", &CtiAIN, py::arg("gains") = py::none(),
             "One scan of the analog inputs (multifunction cards) as the \"Test - AIN\" tab reads it: eight "
             "volts, AIN0-AIN7. gains: None (every input 1x), one factor for all, or eight factors "
             "(1, 2, 4, 8, 16, 32). The scan keeps these gains afterwards.")
        .def(
            "read_din",
            [](KartaPython& k) { return Proved(k, [](TKarta& t) { return CtiDigitalniVstupy(t); }).Hodnota; },
            "The digital inputs as one number, bit n = DINn (16 on a multifunction card, 8 on a counter card).")
        .def(
            "write_dout",
            [](KartaPython& k, int value, std::optional<int> rtdout) {
                // Both bytes are checked before anything is written, so a bad rtdout does not
                // leave a new value on DOUT. A missing rtdout is checked as 0, which passes.
                // Because the parameters are plain ints, 256 gets this far and raises "bad_value";
                // a uint8_t parameter would make pybind11 raise TypeError.
                for (const auto& [pole, b] : {std::pair{"value", value}, std::pair{"rtdout", rtdout.value_or(0)}}) {
                    if (b < 0 || b > 0xFF) Vyhod(TextChybyHodnoty(pole, std::to_string(b), "0 až 255"), "bad_value");
                }
                const auto d = static_cast<uint8_t>(value);
                // Tests whether the argument was given, not its value: rtdout=0 still writes a
                // zero byte, and only None skips RTDOUT.
                if (rtdout) {
                    const auto r = static_cast<uint8_t>(*rtdout);
                    return Proved(k, [&](TKarta& t) { return ZapisDigitalniVystupySRTDOUT(t, d, r); }).Precteno;
                }
                return Proved(k, [&](TKarta& t) { return ZapisDigitalniVystupy(t, d); }).Precteno;
            },
            py::arg("value"), py::arg("rtdout") = py::none(),
            "Writes DOUT0-DOUT7 (bit n = DOUTn) and returns the byte read back (trivalo.Error \"failed\" when it "
            "differs); on a counter card `rtdout` writes the RTDOUT byte after it, as the tab's \"Zapsat\" "
            "does (it cannot be read back). The outputs keep the value after the card is closed.")
        .def(
            "read_dout",
            [](KartaPython& k) { return Proved(k, [](TKarta& t) { return CtiDigitalniVystupy(t); }).Precteno; },
            "DOUT0-DOUT7 as read from the output register.")
        .def(
            "write_aout",
            [](KartaPython& k, int channel, double volts) {
                // Neither channel nor volts is checked here; a refusal comes from the operation's
                // outcome, which Proved raises.
                return AOUTNaSlovnik(Proved(k, [&](TKarta& t) { return NastavAnalogovyVystup(t, channel, volts); }));
            },
            py::arg("channel"), py::arg("volts"),
            "Sets AOUT0 or AOUT1 (MFX-5380KP) to `volts` in the range its jumper selects; the other output keeps "
            "its code. Returns what aout_range() returns. The outputs stay as set.")
        .def(
            "aout_range",
            [](KartaPython& k) { return AOUTNaSlovnik(Proved(k, [](TKarta& t) { return CtiAnalogoveVystupy(t); })); },
            "The analog outputs' ranges as their jumpers select them and their codes: {'ranges': ['±5V', "
            "'0÷10V'], 'range_codes': [1, 2], 'codes': [...], 'volts': [...]}.")
        .def(
            "counters_info",
            [](KartaPython& k) {
                // PopisCitacuKarty returns a plain description with no outcome to raise, so this
                // call bypasses Proved and has to check for a closed card itself. It runs with the
                // GIL held and without the card's lock.
                k.OverOtevrena();
                const PopisCitacu p = PopisCitacuKarty(k.Karta());
                py::dict d;
                d["count"] = p.Pocet;
                d["settable"] = p.Nastaveni;
                d["maximum"] = p.Max;
                d["status_byte"] = p.StavovyBajt;
                return d;
            },
            "What the card's family has of counters: {'count', 'settable', 'maximum', 'status_byte'}.")
        .def(
            "counters_set",
            [](KartaPython& k, std::vector<py::dict> settings) {
                k.OverOtevrena();
                std::vector<NastaveniCitaceTestu> n;
                // Conversion goes into a local list, so an error in a later dict leaves the stored
                // settings untouched.
                for (size_t i = 0; i < settings.size(); ++i) n.push_back(NastaveniZeSlovniku(settings[i], i));
                // The second check looks at the whole list against this card, which a single
                // dict's conversion cannot do.
                const CitaceKarty v = OverNastaveniCitacu(k.Karta(), n);
                if (v.Stav != VysledekTestu::Hotovo) Vyhod(v.Zprava, JmenoVysledku(v.Stav));
                // Stored only after both checks have passed: after a refused call, counters_start
                // still uses the settings accepted before.
                k.NastaveniCitacu = std::move(n);
            },
            py::arg("settings"),
            "The counters' settings as the \"Test - CNT\" tab takes them, one dict per counter (those not given "
            "take the defaults): mode 0-5 (quadrature X1, X2, X4, up/down, count/dir, count/gate), filter, "
            "reset, reset_polarity (1 active high), range (1 to the maximum; None: the maximum), preset. "
            "Checked now (trivalo.Error \"bad_value\"), applied by counters_start().")
        .def(
            "counters_start",
            [](KartaPython& k) { Proved(k, [&](TKarta& t) { return SpustCitaceKarty(t, k.NastaveniCitacu); }); },
            "Stops the counters, sets them up with counters_set()'s settings and starts them. They keep running "
            "after the card is closed.")
        .def(
            "counters_stop", [](KartaPython& k) { Proved(k, [](TKarta& t) { return ZastavCitaceKarty(t); }); },
            "Stops the counters.")
        .def(
            "counters_clear", [](KartaPython& k) { Proved(k, [](TKarta& t) { return NulujCitaceKarty(t); }); },
            "Clears every counter without starting or stopping it.")
        .def(
            "read_counters",
            [](KartaPython& k) {
                const CitaceKarty v = Proved(k, [](TKarta& t) { return CtiCitaceKarty(t); });
                std::vector<std::pair<uint32_t, int>> r;
                // The value travels as uint32_t, so a count above 2147483647 reaches the script as
                // a positive number. Each pair becomes a Python tuple.
                for (const auto& c : v.Citace) r.emplace_back(c.Hodnota, c.Stav);
                return r;
            },
            "Each counter's (value, status): the status byte (bit 0 A, 1 B, 2 R, 3 error) or, on the "
            "LXR-5260, its input signal 0/1.")
        .def(
            "ports_set_directions",
            [](KartaPython& k, int mask) {
                // Six bits, one per port: 0x05 asks for ports 0 and 2 as outputs. A bad mask
                // raises before Porty can start the opening read.
                if (mask < 0 || mask > 0x3F) Vyhod(TextChybyHodnoty("mask", std::to_string(mask), "0 až 0x3F"), "bad_value");
                // Porty may run a Proved of its own, so it has to be called before the one below.
                // Inside that lambda the GIL is already released and must not be released a second
                // time.
                StavPortu& stav = Porty(k);
                return Proved(k, [&](TKarta& t) { return NastavSmeryPortu(t, stav, static_cast<uint8_t>(mask)); })
                    .Smer;
            },
            py::arg("mask"),
            "The ports' directions (bit p = port p an output) and the byte the model took (GDV-5930S: port 0 "
            "always an output, port 1 always an input).")
        .def(
            "ports_write",
            [](KartaPython& k, py::object values) {
                // An empty entry means that the port is left as it is, which keeps it distinct
                // from writing 0.
                std::array<std::optional<uint8_t>, GDV_POCET_PORTU> h{};
                const auto dej = [&](size_t p, py::handle v) {
                    if (v.is_none()) return;
                    const int b = v.cast<int>();
                    // The port number is tested before h is indexed, since a dict may carry any
                    // key: 6 is already past the last port.
                    if (p >= h.size() || b < 0 || b > 0xFF) {
                        Vyhod(TextChybyHodnoty("values[" + std::to_string(p) + "]", std::to_string(b), "0 až 255"),
                              "bad_value");
                    }
                    h[p] = static_cast<uint8_t>(b);
                };
                // A dict names its ports, so {2: 255} fills only h[2]; in a sequence the position
                // is the port.
                if (py::isinstance<py::dict>(values)) {
                    for (const auto& [p, v] : values.cast<py::dict>()) dej(p.cast<size_t>(), v);
                } else {
                    const auto s = values.cast<py::sequence>();
                    // A shorter sequence is accepted: [1, 2] fills ports 0 and 1 and leaves the
                    // other four empty.
                    if (s.size() > h.size()) Vyhod(TextChybyHodnoty("values", py::str(values), "6 ports"), "bad_value");
                    for (size_t p = 0; p < s.size(); ++p) dej(p, s[p]);
                }
                // Comes after all the values have been converted, so a bad one raises before the
                // card is touched.
                StavPortu& stav = Porty(k);
                Proved(k, [&](TKarta& t) { return ZapisPorty(t, stav, h); });
            },
            py::arg("values"),
            "The ports' output values: a dict {port: byte} or a list of six with None for a port left as it is. "
            "An input port's value is written too, for when it becomes an output.")
        .def(
            "ports_sample",
            [](KartaPython& k) {
                // On the first ports call this makes the opening read before the sample is taken.
                StavPortu& stav = Porty(k);
                return Linky(Proved(k, [&](TKarta& t) { return VzorkujPorty(t, stav); }));
            },
            "One sampling of the 48 lines: six bytes, bit b of byte p = line DIO(8p+b).")
        .def(
            "measure_irq",
            [](KartaPython& k, uint32_t ms) {
                // The card's lock is held for the whole measurement, so another thread's operation
                // on this card waits until it ends, while other Python threads keep running.
                const MereniPreruseni v = Proved(k, [&](TKarta& t) { return ZmerPreruseni(t, ms); });
                py::dict d;
                d["ms"] = v.Ms;
                d["count"] = v.Pocet;
                d["waits"] = v.Mereni.Cekani;
                d["interrupts"] = v.Mereni.Preruseni;
                d["mark_min"] = v.Mereni.ZnackaNejmensi;
                d["mark_max"] = v.Mereni.ZnackaNejvetsi;
                return d;
            },
            py::arg("ms") = 2000,
            "The time-mark interrupts (every 250 ms) measured for `ms` ms (100-60000): {'ms', 'count' (the "
            "driver's count meanwhile), 'waits', 'interrupts', 'mark_min', 'mark_max'}. The measurement is "
            "one piece (its counts and time marks span the whole time, the first mark not counted), so Ctrl+C "
            "takes effect when it ends, after at most `ms`.");
}
