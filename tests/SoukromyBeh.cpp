// Every test process gets a folder of its own, set before main runs and removed when the
// process ends: its runtime folder (XDG_RUNTIME_DIR) and GoogleTest's temporary folder
// (TEST_TMPDIR, what testing::TempDir() gives), and the data folder where the card history
// is kept (XDG_DATA_HOME, on Windows LOCALAPPDATA). The cards' locks live there, so test
// cases that CTest runs side by side on the same simulated card (same bus and slot) do
// not find each other's locks, and two checkouts testing at once never share a test's
// files; programs a test starts inherit the folder and share the locks with it, as two
// programs of one user do.
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace {

class SoukromyBeh {
public:
    SoukromyBeh() {
        namespace fs = std::filesystem;
        std::random_device nahoda;
        std::error_code chyba;
        for (int pokus = 0; pokus < 100; ++pokus) {
            const fs::path p = fs::temp_directory_path(chyba) / ("trivalo-test-beh-" + std::to_string(nahoda()));
            if (!chyba && fs::create_directory(p, chyba) && !chyba) {
                // Others may pass through (a test runs the program as another user), not list.
                fs::permissions(p, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec, chyba);
                slozka_ = p.string();
                break;
            }
        }
        if (slozka_.empty()) return;
        const std::string docasna = slozka_ + "/";
        const std::string data = slozka_ + "/data";
#ifdef _WIN32
        _putenv_s("XDG_RUNTIME_DIR", slozka_.c_str());
        _putenv_s("TEST_TMPDIR", docasna.c_str());
        _putenv_s("LOCALAPPDATA", data.c_str());
#else
        setenv("XDG_RUNTIME_DIR", slozka_.c_str(), 1);
        setenv("TEST_TMPDIR", docasna.c_str(), 1);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        unsetenv("TRIVALO_HISTORY");
#endif
    }
    ~SoukromyBeh() {
        std::error_code chyba;
        if (!slozka_.empty()) std::filesystem::remove_all(slozka_, chyba);
    }
    SoukromyBeh(const SoukromyBeh&) = delete;
    SoukromyBeh& operator=(const SoukromyBeh&) = delete;

private:
    std::string slozka_;
};

const SoukromyBeh kBeh;

}  // namespace
