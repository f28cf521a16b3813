// What the benchmarks measure with: wall time, CPU time of the process or the calling
// thread, the machine's load average, and the way out when a run cannot go on.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace mereni {

using Hodiny = std::chrono::steady_clock;

inline double Ms(Hodiny::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline double CpuMs(clockid_t hodiny) {
    timespec t{};
    clock_gettime(hodiny, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline void Zatizeni(const char* kdy) {
    double l[3] = {};
    if (getloadavg(l, 3) == 3) std::printf("load average %s: %.2f %.2f %.2f\n", kdy, l[0], l[1], l[2]);
}

// Ends the benchmark with the reason, prefixed by its name.
[[noreturn]] inline void Selhani(const char* program, const std::string& co) {
    std::fprintf(stderr, "%s: %s\n", program, co.c_str());
    std::exit(1);
}

}  // namespace mereni
