// The installation as a user gets it: installed into a staging root, moved elsewhere (so nothing
// can lean on the build tree or the prefix it was installed for), the desktop's files checked by
// the desktop's own validators and tools, and the installed editor started from another folder, for
// a fresh user, on a picture on a virtual display.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dibcore/Dib.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& s)
{
    return "'" + s + "'";
}

class Installed : public ::testing::Test {
protected:
    // One installation for the suite: cmake --install with a DESTDIR, then the tree moved.
    static void SetUpTestSuite()
    {
        const std::string root = mvtest::MakeTempDir("installroot");
        int status = -1;
        s_log = mvtest::CommandOutput("DESTDIR=" + Quoted(root) + " " + Quoted(MIROVEL_CMAKE) + " --install " +
                                          Quoted(MIROVEL_BUILD_DIR) + " --prefix /usr 2>&1",
                                      &status);
        s_installed = status == 0;
        s_prefix = mvtest::MakeTempDir("moved") + "/prefix";
        std::error_code ec;
        fs::rename(root + "/usr", s_prefix, ec);
        s_installed = s_installed && !ec;
    }

    void SetUp() override { ASSERT_TRUE(s_installed) << s_log; }

    static std::string s_prefix;
    static std::string s_log;
    static bool s_installed;
};

std::string Installed::s_prefix;
std::string Installed::s_log;
bool Installed::s_installed = false;

TEST_F(Installed, TheLayoutHoldsNoBuildPathAndPassesTheDesktopsValidators)
{
    for (const char* file : {"bin/vantrel", "bin/mirovel-thumbnailer", "lib/mirovel/vantrel", "lib/mirovel/image.so",
                             "lib/mirovel/textctl.so", "lib/mirovel/vantrel.dll", "lib/mirovel/Image.dll",
                             "lib/mirovel/vantrel.chm/index.html", "share/mirovel/samples", "share/mirovel/frames",
                             "share/mirovel/blend", "share/mirovel/Background", "share/mirovel/shape",
                             "share/applications/org.mirovel.Mirovel.desktop",
                             "share/metainfo/org.mirovel.Mirovel.metainfo.xml",
                             "share/mime/packages/org.mirovel.Mirovel.xml",
                             "share/thumbnailers/org.mirovel.Mirovel.thumbnailer",
                             "share/icons/hicolor/scalable/apps/org.mirovel.Mirovel.svg",
                             "share/icons/hicolor/16x16/apps/org.mirovel.Mirovel.png",
                             "share/icons/hicolor/256x256/apps/org.mirovel.Mirovel.png"})
        EXPECT_TRUE(fs::exists(s_prefix + "/" + file)) << file;
    // The links on the PATH and beside the program are relative: they hold after the move.
    EXPECT_EQ(fs::read_symlink(s_prefix + "/bin/vantrel").string(), "../lib/mirovel/vantrel");

    int status = -1;
    // A Release build's binaries name no build folder either; checked and debug builds record their
    // sources in the binaries by design (sanitizer reports, debug information), so there only the
    // text files are searched.
    const std::string binaries = std::string(MIROVEL_BUILD_TYPE) == "Release" ? "" : "I";
    const std::string found =
        mvtest::CommandOutput("grep -rlF" + binaries + " " + Quoted(MIROVEL_SOURCE_DIR) + " " + Quoted(s_prefix));
    EXPECT_EQ(found, "") << "files naming the build's folders";
    const std::string runpaths =
        mvtest::CommandOutput("for f in " + Quoted(s_prefix) + "/lib/mirovel/*; do [ -L \"$f\" ] || [ -d \"$f\" ] || "
                              "readelf -d \"$f\" 2>/dev/null | sed -n 's/.*R.*PATH.*\\[\\(.*\\)\\]/\\1/p'; done | sort -u");
    EXPECT_EQ(runpaths, "$ORIGIN\n");

    const std::string desktop = mvtest::CommandOutput(
        "desktop-file-validate " + Quoted(s_prefix + "/share/applications/org.mirovel.Mirovel.desktop") + " 2>&1",
        &status);
    EXPECT_EQ(status, 0) << desktop;
    EXPECT_EQ(desktop, "");
    const std::string metainfo = mvtest::CommandOutput(
        "appstreamcli validate --no-net " + Quoted(s_prefix + "/share/metainfo/org.mirovel.Mirovel.metainfo.xml") +
            " 2>&1",
        &status);
    EXPECT_EQ(status, 0) << metainfo;
}

TEST_F(Installed, TheDesktopNamesADocumentByItsTypeAndOpensItWithTheEditor)
{
    // The desktop's databases of the moved tree, as the package's triggers make them.
    const std::string share = mvtest::MakeTempDir("share") + "/share";
    fs::copy(s_prefix + "/share", share, fs::copy_options::recursive);
    int status = -1;
    mvtest::CommandOutput("update-mime-database " + Quoted(share + "/mime") + " && update-desktop-database " +
                              Quoted(share + "/applications") + " 2>/dev/null",
                          &status);
    ASSERT_EQ(status, 0);
    const std::string docs = mvtest::MakeTempDir("docs");
    // A compound file's header, which every such file begins with.
    std::string header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.resize(512, '\0');
    const std::string directory(512, '\0');
    ASSERT_TRUE(mvtest::WriteFile(docs + "/page.orv", header + directory));
    ASSERT_TRUE(mvtest::WriteFile(docs + "/page-without-extension", header + directory));
    ASSERT_TRUE(mvtest::WriteFile(docs + "/other-compound.doc", header + directory));
    // The installation's programs on the PATH, as the desktop finds the entry's TryExec.
    const std::string env = "PATH=" + Quoted(s_prefix + "/bin") + ":\"$PATH\" XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME=" +
                            Quoted(mvtest::MakeTempDir("home")) +
                            " XDG_DATA_DIRS=" + Quoted(share + ":/usr/share") + " ";
    const struct {
        const char* file;
        const char* type;
    } cases[] = {
        {"page.orv", "application/x-mirovel-document"},
        {"page-without-extension", "application/x-ole-storage"},
        {"other-compound.doc", "application/msword"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mvtest::CommandOutput(env + "xdg-mime query filetype " + Quoted(docs + "/" + c.file) + " 2>&1"),
                  std::string(c.type) + "\n")
            << c.file;
    for (const char* type : {"application/x-mirovel-document", "image/jpeg", "image/png", "image/bmp"})
        EXPECT_NE(mvtest::CommandOutput(env + "gio mime " + type + " 2>&1").find("org.mirovel.Mirovel.desktop"),
                  std::string::npos)
            << type;
    EXPECT_EQ(mvtest::CommandOutput(env + "xdg-mime query default application/x-mirovel-document 2>&1"),
              "org.mirovel.Mirovel.desktop\n");
}

TEST_F(Installed, TheInstalledEditorShowsAPictureInAWindowWithItsIcon)
{
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb", "xdotool", "xprop", "xwd", "gm"}));
    const std::string dir = mvtest::MakeTempDir("run");
    // A picture of two colours that nothing else on the screen has.
    const std::string picture = dir + "/two colours.bmp";
    CDib dib;
    ASSERT_TRUE(dib.InitDibData(24, 360, 240, 0));
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 360; ++x) {
            BYTE* p = dib.RowBits(y) + static_cast<size_t>(x) * 3;
            p[2] = x < 180 ? 220 : 30;
            p[1] = x < 180 ? 40 : 180;
            p[0] = x < 180 ? 160 : 60;
        }
    ASSERT_TRUE(dib.SaveDibData(picture.c_str()));
    // A second file on the command line, as a file manager passes several.
    const std::string second = dir + "/second.bmp";
    ASSERT_TRUE(dib.SaveDibData(second.c_str()));
    const std::string marker = dir + "/before";
    ASSERT_TRUE(mvtest::WriteFile(marker, ""));
    const std::string shot = dir + "/window.png";
    // Each wait's bound: two minutes, more on a busy machine.
    const std::string bound = std::to_string(mvtest::StretchedSeconds(120));
    // A fresh user in folders of the test's own, started from a folder far from the build.
    const std::string script =
        std::string("export HOME=") + Quoted(dir + "/home") + " XDG_CONFIG_HOME=" +
        Quoted(dir + "/config") + " XDG_DATA_HOME=" + Quoted(dir + "/data") + " XDG_CACHE_HOME=" + Quoted(dir + "/cache") +
        "\nmkdir -p \"$HOME\"; cd /\n" + Quoted(s_prefix + "/bin/vantrel") + " " + Quoted(picture) +
        " >" + Quoted(dir + "/editor.log") + " 2>&1 &\npid=$!\n"
        // The window, as the display reports it (bounded by time), then its picture once painted.
        "w=$(timeout " + bound + " xdotool search --sync --onlyvisible --name '^two colours.bmp - Mirovel$' 2>/dev/null | head -n 1)\n"
        "shown() { [ -n \"$w\" ] || return 1\n"
        "  xwd -id $w -silent | gm convert xwd:- " + Quoted("png:" + shot) + " 2>/dev/null || return 1\n"
        "  /usr/bin/python3 -c \"import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
        "def near(p, c): return all(abs(a - b) < 10 for a, b in zip(p, c))\n"
        "px = list(im.getdata())\n"
        "sys.exit(0 if sum(near(p, (220, 40, 160)) for p in px) > 2000 and sum(near(p, (30, 180, 60)) for p in px) > 2000 "
        "else 1)\" " + Quoted(shot) + "; }\n"
        // sh has no SECONDS: the clock is asked.
        "end=$(($(date +%s) + " + bound + ")); until shown; do [ \"$(date +%s)\" -lt \"$end\" ] && [ -n \"$w\" ] || { echo 'never showed the picture'; break; }; "
        "kill -0 $pid 2>/dev/null || { echo 'the editor ended'; break; }; done\n"
        "xprop -id $w _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u\n"
        "kill $pid; wait $pid 2>/dev/null\n"
        // Again with two files: the second comes up in a window of another run.
        + Quoted(s_prefix + "/bin/vantrel") + " " + Quoted(picture) + " " + Quoted(second) + " >>" +
        Quoted(dir + "/editor.log") + " 2>&1 &\npid=$!\n"
        "o=$(timeout " + bound + " xdotool search --sync --onlyvisible --name '^second.bmp - Mirovel$' 2>/dev/null | head -n 1)\n"
        "[ -n \"$o\" ] || echo 'the second file never opened'\n"
        "[ -n \"$o\" ] && other=$(xprop -id $o _NET_WM_PID | sed 's/.* = //') && [ \"$other\" != \"$pid\" ] && "
        "echo 'second file in a run of its own' && kill $other\n"
        "kill $pid; wait $pid 2>/dev/null\n";
    ASSERT_TRUE(mvtest::WriteFile(dir + "/run.sh", script));
    const std::string out = mvtest::CommandOutput(mvtest::DisplayCommand("1280x900x24") + "sh " + Quoted(dir + "/run.sh") + " 2>&1");
    EXPECT_EQ(out.find("never showed"), std::string::npos) << out << mvtest::ReadFile(dir + "/editor.log");
    EXPECT_EQ(out.find("the editor ended"), std::string::npos) << out << mvtest::ReadFile(dir + "/editor.log");
    EXPECT_NE(out.find("second file in a run of its own"), std::string::npos) << out;
    for (const char* size : {"Icon (16 x 16)", "Icon (48 x 48)", "Icon (128 x 128)"})
        EXPECT_NE(out.find(size), std::string::npos) << out;
    // The first run pointed the picture folder at the installation's samples.
    EXPECT_NE(mvtest::ReadFile(dir + "/config/KORVEN/Mirovel.conf").find(s_prefix + "/share/mirovel/samples"),
              std::string::npos);
    // Nothing was written into the installation.
    EXPECT_EQ(mvtest::CommandOutput("find " + Quoted(s_prefix) + " -newer " + Quoted(marker)), "");
}

} // namespace
