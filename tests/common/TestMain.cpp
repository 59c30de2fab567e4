// The main of every test program: each process gets its own settings, data, cache and temporary
// folders and the offscreen display, so that no test touches the user's real files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "tests/common/TestSupport.h"

namespace mvtest {
extern std::string g_root;
}

namespace {

void Isolate()
{
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "mirovel-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        perror("mkdtemp");
        std::exit(2);
    }
    mvtest::g_root = tmpl;
    const char* names[][2] = {{"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
                              {"XDG_CACHE_HOME", "cache"}, {"TMPDIR", "tmp"}, {"HOME", "home"}};
    for (auto& n : names) {
        fs::path p = fs::path(tmpl) / n[1];
        fs::create_directories(p);
        setenv(n[0], p.c_str(), 1);
    }
    // A mount table of the test's own: a volume the machine mounts meanwhile never reaches a tree
    // or a browser of a test (nor a program it starts); a test that wants volumes names them.
    const fs::path mounts = fs::path(tmpl) / "mounts";
    fs::create_directories(mounts);
    const fs::path table = mounts / "table";
    if (FILE* f = std::fopen(table.c_str(), "w")) {
        std::fputs("/dev/root / ext4 rw 0 0\n", f);
        std::fclose(f);
    }
    setenv("MIROVEL_MOUNT_TABLE", table.c_str(), 1);
    // Desktop settings go to a file of the test's own; no desktop is named, so none is reached.
    setenv("GSETTINGS_BACKEND", "keyfile", 1);
    unsetenv("XDG_CURRENT_DESKTOP");
    if (!std::getenv("MIROVEL_TEST_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

void Cleanup()
{
    if (!mvtest::g_root.empty() && !std::getenv("MIROVEL_KEEP_TEST_FILES")) {
        std::error_code ec;
        std::filesystem::remove_all(mvtest::g_root, ec);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Isolate();
    testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    Cleanup();
    return rc;
}
