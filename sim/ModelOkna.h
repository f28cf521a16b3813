// A device model behind one register window of a simulated card: the program's byte
// accesses at an offset of the window arrive here, one call per access, in program
// order. Each model keeps its state in plain members and takes time from sim::Hodiny.
#pragma once

#include <cstdint>

namespace sim {

class ModelOkna {
public:
    virtual ~ModelOkna() = default;
    virtual uint8_t Cti(uint32_t offset) = 0;
    virtual void Zapis(uint32_t offset, uint8_t hodnota) = 0;
};

}  // namespace sim
