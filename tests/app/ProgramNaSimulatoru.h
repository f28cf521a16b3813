// The built program run as a technician runs it, on simulated cards: a folder of the
// test's own holding the simulator's configuration (sim.json), and the simulated library
// found where the installed one would be (LD_LIBRARY_PATH on Linux; on Windows it lies
// beside the program).
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "tests/common/Prostredi.h"

namespace programtest {

class ProgramNaSimulatoru : public ::testing::Test {
protected:
    // A new empty folder "<nazev>-<process>" in the test's temporary folder, and in it
    // `konfigurace` as sim.json.
    void Priprav(const std::string& nazev, const nlohmann::json& konfigurace) {
        slozka = std::filesystem::path(testing::TempDir()) / (nazev + "-" + std::to_string(testy::CisloProcesu()));
        std::filesystem::remove_all(slozka);
        std::filesystem::create_directories(slozka);
        std::ofstream(slozka / "sim.json") << konfigurace.dump();
    }
    // The folder goes as soon as the programs run in it have ended (they run without a
    // console, so no console host is left holding it).
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(slozka, ec);
        EXPECT_FALSE(ec) << slozka << ": " << ec.message();
    }

    std::map<std::string, std::optional<std::string>> Prostredi() const {
        return {{"ZORVA_SIM_CONFIG", (slozka / "sim.json").string()},
                {"LD_LIBRARY_PATH", std::filesystem::path(ZORVA_SIM_LIBRARY).parent_path().string()}};
    }
    testy::Beh Spust(const std::string& argumenty) const {
        return testy::Spust({TRIVALO_PROGRAM, testy::Slova(argumenty), Prostredi(), {}});
    }

    std::filesystem::path slozka;
};

}  // namespace programtest
