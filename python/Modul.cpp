// The module trivalo: its exception, the driver library it loads, the overview's card
// list and its library versions, and trivalo.open. The card's own calls are in
// KartaPython.cpp, the recording in ZaznamPython.cpp.
#include <pybind11/stl.h>

#include <algorithm>
#include <optional>

#include "access/U_Kx.h"
#include "app/Pruchod.h"
#include "platform/Knihovna.h"
#include "python/Vazba.h"

namespace {

// Null until RegistrujChybu runs. The pointer keeps its own reference for the life of the process,
// because the translator builds every trivalo.Error from it.
PyObject* gChyba = nullptr;  // trivalo.Error

// An identity text without the blanks that pad it to its fixed width.
std::string Orizni(std::string t) {
    t.erase(std::remove(t.begin(), t.end(), '\0'), t.end());
    const char* const mezery = " \t\r\n";
    const auto z = t.find_first_not_of(mezery);
    // A text of blanks alone ends here; substr with npos as its start would throw
    // std::out_of_range.
    if (z == std::string::npos) return {};
    return t.substr(z, t.find_last_not_of(mezery) - z + 1);
}

// The library named by use_library (like the program's --knihovna), or none: the
// system's library search.
std::optional<std::string> gKnihovna;

// gKnihovna only remembers the choice for trivalo.library(); what loads the file is the function
// handed to NastavZavadec.
void PouzijKnihovnu(std::optional<std::string> cesta) {
    gKnihovna = cesta;
    if (!cesta) {
        platform::NastavZavadec({});
        return;
    }
    // The path is captured by value, since cesta is gone when the loader is called later. The
    // library name the loader is asked for is ignored: whatever the name, this file is loaded.
    platform::NastavZavadec([c = *cesta](const std::string&) -> platform::HKnihovna {
        return platform::NahrajZCesty(c, nullptr);
    });
}

// Projdi fills this by position in a braced list, so a change in the order of the fields must be
// made there too.
struct VynechanaKarta {
    int32_t Index = 0;
    uint32_t KodModelu = 0;
    std::string PciDid;
    uint32_t Bus = 0;
    uint32_t Slot = 0;
    std::string Duvod;
    std::string Text;
};

// The result of one walk, held in copies, so it stays usable after the walk's own TPrehled is
// gone. Knihovna is not exposed on the Python class; library_versions reads it.
struct Prehled {
    std::vector<PopisKarty> Karty;
    std::vector<VynechanaKarta> Vynechane;
    std::string Stav;
    std::vector<std::string> Zpravy;
    TInfoKnihovny Knihovna;
};

// The start-up walk, as `trivalo list` runs it; trivalo.Error with its status text when
// it stopped early (no library, no card).
Prehled Projdi() {
    Prehled p;
    TPrehled prehled;
    // Messages are gathered by slot during the walk, because the card descriptions they belong to
    // are built only after it.
    std::array<std::vector<std::string>, kPocetSlotu> zpravySlotu;
    bool dokoncen = false;
    {
        // Other Python threads can run during the walk. The two callbacks therefore touch C++
        // strings and vectors only; a Python object used in them would need the GIL taken back
        // first. The block ends before the results are used, and its end takes the GIL again, also
        // when an exception passes through.
        py::gil_scoped_release bezGil;
        dokoncen = ProvedPruchod(
            prehled, [&](const std::string& t) { p.Zpravy.push_back(t); },
            [&](int32_t, int slot, const std::string& t) {
                // A negative slot belongs to no row and is left out here. Any other slot must be
                // below kPocetSlotu, as it indexes the array directly.
                if (slot >= 0) zpravySlotu[static_cast<size_t>(slot)].push_back(t);
            });
    }
    // The last message is the walk's final status, so it moves out of the list: "A", "B", "Ok"
    // gives the status "Ok" and the messages "A" and "B". With no messages the status is empty.
    p.Stav = p.Zpravy.empty() ? std::string() : p.Zpravy.back();
    if (!p.Zpravy.empty()) p.Zpravy.pop_back();
    if (!dokoncen) Vyhod(p.Stav, "walk_failed");
    p.Knihovna = prehled.InfoKnihovny;
    for (int s = 0; s < kPocetSlotu; ++s) {
        const TKarta& k = prehled.KonfigKarty[static_cast<size_t>(s)];
        // Empty rows are skipped but the numbering is kept: with rows 0 and 2 filled, Karty has
        // two entries and the second has Radek 2. Scripts must pass row to trivalo.open, not the
        // position in the list.
        if (!RadekVyplnen(k)) continue;
        PopisKarty d = PopisZKarty(s, k);
        d.Zpravy = zpravySlotu[static_cast<size_t>(s)];
        p.Karty.push_back(std::move(d));
    }
    for (const NekonfigurovatelnaKarta& k : prehled.Nekonfigurovatelne) {
        p.Vynechane.push_back({k.Index, k.KodModelu, TextPciDid(k.KodModelu), k.Bus, k.Slot, "not configurable",
                               TextNekonfigurovatelneKarty(k)});
    }
    return p;
}

}  // namespace

// Throws a plain C++ exception and creates no Python object, so it does not need the GIL; the
// translator makes the Python error later.
void Vyhod(std::string zprava, std::string vysledek) { throw ChybaModulu{std::move(zprava), std::move(vysledek)}; }

void RegistrujChybu(py::module_& m) {
    gChyba = PyErr_NewExceptionWithDoc(
        "trivalo.Error",
        "A card operation failed. str(e) and e.message: the message text as the program shows it "
        "(the card's own Czech texts); e.outcome: a short English name to switch on "
        "(\"unsupported\", \"open_failed\", \"backup_failed\", ...).",
        PyExc_Exception, nullptr);
    // add_object takes a reference of its own, so gChyba stays valid even if a script deletes
    // trivalo.Error from the module.
    m.add_object("Error", py::handle(gChyba));
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            // Only ChybaModulu is caught below. Any other exception leaves the lambda, and
            // pybind11 offers it to the next translator.
            if (p) std::rethrow_exception(p);
        } catch (const ChybaModulu& c) {
            // The call returns a new reference, which reinterpret_steal takes over. The instance
            // is made here, not left to PyErr_SetString, so that message and outcome can be set on
            // it before it is raised.
            py::object e = py::reinterpret_steal<py::object>(PyObject_CallFunction(gChyba, "s", c.Zprava.c_str()));
            if (!e) return;  // the call's own error stays set
            e.attr("message") = c.Zprava;
            e.attr("outcome") = c.Vysledek;
            PyErr_SetObject(gChyba, e.ptr());
        }
    });
}

// Takes the GIL itself, so it can be called from work that has released it. A pending Ctrl+C
// becomes a C++ exception that unwinds the running operation and reaches the script as
// KeyboardInterrupt.
void ZpracujSignaly() {
    py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

// Both callbacks hold this, so the PrubehPython object must outlive the returned Hlaseni. The text
// callback only appends to a C++ vector and takes no GIL.
platform::Hlaseni PrubehPython::Hlaseni() {
    return {[this](const std::string& t) { texty_.push_back(t); },
            [this](const platform::PocetBloku& pocet) {
                py::gil_scoped_acquire gil;
                // With no progress function, or None, the call is skipped but signals are still
                // checked below. An exception raised by the script's function passes out from here
                // and ends the operation.
                if (progress_ && !progress_.is_none()) progress_(faze_, pocet.Hotovo, pocet.Celkem);
                if (PyErr_CheckSignals() != 0) throw py::error_already_set();
            }};
}

// Radek is the row in the overview, Index the driver's own number; the two need not agree. Zpravy
// is left empty for the caller, and Projdi fills it from the messages of the slot.
PopisKarty PopisZKarty(int radek, const TKarta& k) {
    PopisKarty d;
    d.Radek = radek;
    d.Index = k.Index;
    d.Model = k.Model;
    d.KodModelu = k.KodModelu;
    d.PciDid = TextPciDid(k.KodModelu);
    d.Bus = k.Bus;
    d.Slot = k.Slot;
    d.CardId = k.CardID;
    d.TypoveOznaceni = Orizni(k.TypoveOznaceni);
    d.VyrobniCislo = Orizni(k.VyrobniCislo);
    d.FirmwareMCU = Orizni(k.FirmwareMCU);
    d.FirmwareFPGA = Orizni(k.FirmwareFPGA);
    d.StavFPGA = Orizni(k.StavFPGA);
    return d;
}

PYBIND11_MODULE(trivalo, m) {
    m.doc() =
        "Trivalo for scripts: the data-acquisition cards of the OXuPCI952 bridge, through the same "
        "operations as the program's windows and commands.\n\n"
        "    import trivalo\n"
        "    for c in trivalo.cards(): print(c.row, c.model, c.serial)\n"
        "    with trivalo.open(0) as card:\n"
        "        print(card.read_din())\n\n"
        "Failures raise trivalo.Error. Long operations release the GIL and stop at Ctrl+C between "
        "blocks or samples.";
    // Done before anything else is bound, so gChyba and the translator exist before any function
    // of the module can fail.
    RegistrujChybu(m);

    m.attr("SIMULATOR_LIBRARY") = TRIVALO_SIMULATOR_LIBRARY;
    m.def("use_library", &PouzijKnihovnu, py::arg("path"),
          "Loads the driver library from this file from now on, as the program's --knihovna does "
          "(e.g. trivalo.SIMULATOR_LIBRARY for the simulated cards); None: the system's library search "
          "again. A library once loaded stays loaded, and the simulated one reads its configuration "
          "(ZORVA_SIM_CONFIG) once per process.");
    m.def("library", [] { return gKnihovna; }, "The file use_library named, or None for the system's search.");

    py::class_<PopisKarty>(m, "CardInfo", "A configurable card of the overview, as `trivalo list` shows it.")
        .def_readonly("row", &PopisKarty::Radek, "The overview's row: what trivalo.open takes.")
        .def_readonly("driver_index", &PopisKarty::Index, "The driver's card index.")
        .def_readonly("model", &PopisKarty::Model)
        .def_readonly("model_code", &PopisKarty::KodModelu, "The PCI device ID.")
        .def_readonly("pci_did", &PopisKarty::PciDid, "\"0240 / 0241\": the PCI DIDs of the card's two functions.")
        .def_readonly("bus", &PopisKarty::Bus)
        .def_readonly("slot", &PopisKarty::Slot)
        .def_readonly("card_id", &PopisKarty::CardId)
        .def_readonly("type_designation", &PopisKarty::TypoveOznaceni)
        .def_readonly("serial", &PopisKarty::VyrobniCislo)
        .def_readonly("firmware_mcu", &PopisKarty::FirmwareMCU)
        .def_readonly("firmware_fpga", &PopisKarty::FirmwareFPGA)
        .def_readonly("fpga_state", &PopisKarty::StavFPGA)
        .def_readonly("messages", &PopisKarty::Zpravy, "What the walk said about this card.")
        .def("__repr__", [](const PopisKarty& d) {
            return "<trivalo.CardInfo row " + std::to_string(d.Radek) + " " + d.Model + " " + d.VyrobniCislo + ">";
        });

    py::class_<VynechanaKarta>(m, "SkippedCard", "A card the overview counts but does not list.")
        .def_readonly("driver_index", &VynechanaKarta::Index)
        .def_readonly("model_code", &VynechanaKarta::KodModelu)
        .def_readonly("pci_did", &VynechanaKarta::PciDid)
        .def_readonly("bus", &VynechanaKarta::Bus)
        .def_readonly("slot", &VynechanaKarta::Slot)
        .def_readonly("reason", &VynechanaKarta::Duvod, "\"not configurable\"")
        .def_readonly("text", &VynechanaKarta::Text, "The line the overview shows for it.")
        .def("__repr__", [](const VynechanaKarta& k) { return "<trivalo.SkippedCard " + k.Text + ">"; });

    // The iterator points into the Karty vector, so keep_alive ties the overview's life to it;
    // without that, "for c in trivalo.cards()" could read a freed vector.
    py::class_<Prehled>(m, "Overview",
                        "The start-up walk's result: a sequence of the configurable cards (CardInfo), the "
                        "skipped ones, the final status and the walk's messages.")
        .def("__len__", [](const Prehled& p) { return p.Karty.size(); })
        .def(
            "__getitem__",
            [](const Prehled& p, py::ssize_t i) {
                const auto n = static_cast<py::ssize_t>(p.Karty.size());
                // Negative positions count from the end as in a Python list: with 3 cards, -1
                // becomes 2, while -4 becomes -1 and raises IndexError.
                if (i < 0) i += n;
                if (i < 0 || i >= n) throw py::index_error("card list index out of range");
                return p.Karty[static_cast<size_t>(i)];
            },
            py::arg("i"))
        .def(
            "__iter__", [](const Prehled& p) { return py::make_iterator(p.Karty.begin(), p.Karty.end()); },
            py::keep_alive<0, 1>())
        .def_readonly("cards", &Prehled::Karty)
        .def_readonly("skipped", &Prehled::Vynechane)
        .def_readonly("status", &Prehled::Stav, "\"Ok\" when every card was read.")
        .def_readonly("messages", &Prehled::Zpravy);

    m.def("cards", &Projdi,
          "Runs the start-up walk (as `trivalo list` does) and returns the overview: iterate it for the "
          "configurable cards (CardInfo); .skipped lists the cards it passes over. trivalo.Error with the "
          "walk's text when it stops early (no driver library, no card).");
    m.def(
        "library_versions",
        [] {
            // Runs the whole walk, so it takes as long as cards() and raises the same
            // trivalo.Error when the walk stops early.
            const Prehled p = Projdi();
            py::dict d;
            d["interface"] = TextVerze(p.Knihovna.VerzeInterface);
            d["driver"] = TextVerze(p.Knihovna.VerzeDriver);
            d["cards"] = p.Knihovna.PocetKaret;
            return d;
        },
        "The driver library's interface and driver versions as the overview shows them (\"1.00\") "
        "and the number of cards it reports.");

    RegistrujKartu(m);
    RegistrujTesty(m);
    RegistrujZaznam(m);
}
