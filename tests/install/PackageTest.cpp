// The Debian package as scripts/package builds it from this build: its layout, its dependencies
// taken from the binaries and the data it uses, and lintian without errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/common/DisplayRun.h"
#include "tests/common/TestSupport.h"

namespace {

// Runs the packaging script into a temporary folder, picks out the .deb it leaves there and
// questions that one file through dpkg-deb and lintian. The steps up to the package's path are
// ASSERTs, since nothing later can run without it. The checks after that are EXPECTs, so one run
// reports each mismatch in layout, ownership, dependencies and lintian's verdict together.
TEST(Package, TheDebHoldsTheInstallationAndLintianFindsNoError)
{
    ASSERT_TRUE(mvtest::ToolsPresent({"dpkg-deb", "dpkg-shlibdeps", "lintian"}));
    const std::string out = mvtest::MakeTempDir("package");
    int status = -1;
    const std::string log = mvtest::CommandOutput("MIROVEL_PACKAGE_BUILD='" MIROVEL_BUILD_DIR "' MIROVEL_JOBS=3 '" MIROVEL_SOURCE_DIR
                                                  "/scripts/package' '" + out + "' 2>&1",
                                                  &status);
    ASSERT_EQ(status, 0) << log;
    std::string deb;
    // The folder is listed in no set order. With no .deb in it the path stays empty, and the next
    // check fails with the script's log.
    for (const auto& entry : std::filesystem::directory_iterator(out))
        if (entry.path().extension() == ".deb")
            deb = entry.path().string();
    ASSERT_NE(deb, "") << log;
    EXPECT_NE(deb.find("mirovel_"), std::string::npos);

    const std::string contents = mvtest::CommandOutput("dpkg-deb -c '" + deb + "'");
    // A trailing newline pins the end of a listed name: "vantrel\n" is not satisfied by the line
    // for vantrel.dll, nor by a link, whose line goes on with " -> " and its target.
    for (const char* path : {"./usr/bin/vantrel -> ../lib/mirovel/vantrel",
                             "./usr/bin/mirovel-thumbnailer -> ../lib/mirovel/mirovel-thumbnailer",
                             "./usr/lib/mirovel/vantrel\n", "./usr/lib/mirovel/image.so\n",
                             "./usr/lib/mirovel/textctl.so\n", "./usr/lib/mirovel/vantrel.dll\n",
                             "./usr/lib/mirovel/libmirovel-platform.so\n",
                             "./usr/lib/mirovel/vantrel.chm -> ../../share/mirovel/vantrel.chm",
                             "./usr/share/mirovel/samples/", "./usr/share/mirovel/frames/",
                             "./usr/share/mirovel/vantrel.chm/index.html",
                             "./usr/share/applications/org.mirovel.Mirovel.desktop",
                             "./usr/share/mime/packages/org.mirovel.Mirovel.xml",
                             "./usr/share/metainfo/org.mirovel.Mirovel.metainfo.xml",
                             "./usr/share/thumbnailers/org.mirovel.Mirovel.thumbnailer",
                             "./usr/share/icons/hicolor/48x48/apps/org.mirovel.Mirovel.png",
                             "./usr/share/doc/mirovel/copyright"})
        EXPECT_NE(contents.find(path), std::string::npos) << path << "\n" << contents;
    // Everything lies under /usr, owned by root.
    std::istringstream lines(contents);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(line.find(" root/root "), std::string::npos) << line;
        // The archive's top entry ends in " ./" and is the one line allowed outside ./usr/.
        EXPECT_TRUE(line.find(" ./usr/") != std::string::npos || line.substr(line.size() - 3) == " ./") << line;
    }

    const std::string depends = mvtest::CommandOutput("dpkg-deb -f '" + deb + "' Depends");
    // Matched as parts of the field, so a package name with a longer ending, or a version after
    // it, still counts.
    for (const char* package : {"libqt6widgets6", "libgraphicsmagick", "libgsf-1-114", "libqt6svg6", "breeze-icon-theme",
                                "hicolor-icon-theme", "shared-mime-info"})
        EXPECT_NE(depends.find(package), std::string::npos) << package << " in " << depends;
    EXPECT_EQ(depends.find("-dev"), std::string::npos) << depends;

    const std::string lintian = mvtest::CommandOutput("lintian --allow-root '" + deb + "' 2>&1", &status);
    EXPECT_EQ(lintian.find("\nE: "), std::string::npos) << lintian;
    // The search above needs a line break before "E: ", so it misses an error on the very first
    // line. Here rfind from 0 looks at the start only: 0 means the output opens with an error,
    // npos that it does not.
    EXPECT_NE(lintian.rfind("E: ", 0), 0u) << lintian;
    // A lintian that fails without printing an "E: " line is caught by its exit status.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << lintian;
}

} // namespace
