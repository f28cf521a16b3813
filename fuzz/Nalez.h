// What a fuzz target does when the code broke a promise about an input: it says which
// one on stderr and aborts, which libFuzzer records as a finding with the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

inline void Over(bool plati, const std::string& slib) {
    if (plati) return;
    std::fprintf(stderr, "promise broken: %s\n", slib.c_str());
    std::abort();
}
