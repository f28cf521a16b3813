// A call into foreign code (the driver library) from which no exception escapes.
//
// A C++ exception is caught everywhere. On Windows the library may also end a call
// with a structured exception: a fault (access violation, ...), or RaiseException, which
// is how code made by another compiler throws its own language's exceptions. Code built
// by GCC cannot catch those with catch (...), so there the call runs inside a frame of
// its own that handles every structured exception the library left unhandled (the way
// __try/__except would): the library's frames are unwound and the call returns here.
// An exception that the library handles itself inside the call is never seen, and GCC's
// own C++ exceptions pass on to the C++ handler. The frame is on the calling thread's
// stack, so any number of threads can make guarded calls at once.
#pragma once

#include <cstdint>
#include <exception>
#include <type_traits>

namespace platform {

// How a guarded call ended.
struct KonecVolani {
    bool vyjimka = false;        // an exception left the call (C++ or structured)
    bool strukturovana = false;  // it was a structured exception
    uint32_t kod = 0;            // its code (0xC0000005 for an access violation, ...)
};

// A structured exception carried on as a C++ exception (VolejSPrevodem).
class StrukturovanaVyjimka : public std::exception {
public:
    explicit StrukturovanaVyjimka(uint32_t kod) : kod_(kod) {}
    uint32_t Kod() const { return kod_; }
    const char* what() const noexcept override { return "structured exception in the driver library"; }

private:
    uint32_t kod_;
};

#ifdef _WIN32
namespace detail {
// Calls fn(data); a structured exception that fn leaves unhandled ends the call: then
// false with the exception's code in *kod, else true. Never lets one through.
bool VolejVeStrukturovaneOchrane(void (*fn)(void*), void* data, uint32_t* kod);

// Runs f(); true when a structured exception ended it (its code in kod). A C++ exception
// is caught before it reaches the guarding frame, which is written in assembly and holds a
// structured-exception registration that must be removed on the way out; it is kept in cpp.
template <class F>
bool SpustChranene(F& f, std::exception_ptr& cpp, uint32_t& kod) {
    struct Beh {
        F* f;
        std::exception_ptr* cpp;
    } beh{&f, &cpp};
    void (*spust)(void*) = [](void* data) {
        Beh& b = *static_cast<Beh*>(data);
        try {
            (*b.f)();
        } catch (...) {
            *b.cpp = std::current_exception();
        }
    };
    return !VolejVeStrukturovaneOchrane(spust, &beh, &kod);
}
}  // namespace detail
#endif

// Runs f(); whatever exception leaves it is caught and described, never passed on.
// A structured exception leaves f's own frames without running their destructors (as
// it leaves the library's), so f should own nothing: a lambda around the one call.
template <class F>
KonecVolani VolejChranene(F&& f) {
    KonecVolani konec;
#ifdef _WIN32
    std::exception_ptr cpp;
    if (detail::SpustChranene(f, cpp, konec.kod)) {
        konec.vyjimka = true;
        konec.strukturovana = true;
        return konec;
    }
    konec.kod = 0;
    konec.vyjimka = cpp != nullptr;
#else
    try {
        f();
    } catch (...) {
        konec.vyjimka = true;
    }
#endif
    return konec;
}

// Runs f() and returns its result; a structured exception that leaves it is thrown on as
// StrukturovanaVyjimka, so that code which catches the library's C++ exceptions catches
// it too; a C++ exception passes on as it is.
template <class F>
auto VolejSPrevodem(F&& f) -> decltype(f()) {
#ifdef _WIN32
    using R = decltype(f());
    std::exception_ptr cpp;
    uint32_t kod = 0;
    if constexpr (std::is_void_v<R>) {
        if (detail::SpustChranene(f, cpp, kod)) throw StrukturovanaVyjimka(kod);
        if (cpp) std::rethrow_exception(cpp);
    } else {
        R vysledek{};
        auto volani = [&] { vysledek = f(); };
        if (detail::SpustChranene(volani, cpp, kod)) throw StrukturovanaVyjimka(kod);
        if (cpp) std::rethrow_exception(cpp);
        return vysledek;
    }
#else
    return f();
#endif
}

}  // namespace platform
