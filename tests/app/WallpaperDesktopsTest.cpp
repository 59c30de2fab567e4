// The wallpaper on each desktop the program knows, through the desktop's own settings store: the
// real gsettings (key-file store of the test's own) with the schemas of GNOME, Cinnamon and MATE,
// and xfconf on a session bus of the test's own for Xfce. Each case checks the value the desktop
// itself reads, and that the settings key reads the desktop's setting back.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/Registry.h"
#include "platform/shell/Wallpaper.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/DisplayRun.h"

namespace wallpaperdesktops {

constexpr const char* kKey = "Control Panel\\desktop";

std::string Trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

std::string Tool(const std::string& command)
{
    int status = 0;
    const std::string out = Trimmed(mvtest::CommandOutput(command + " 2>&1", &status));
    EXPECT_EQ(0, status) << command << ": " << out;
    return out;
}

// A value of the key as a program reads it (the desktop's own setting where it keeps one).
CString KeyValue(const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    char buf[512] = {};
    DWORD size = sizeof buf;
    DWORD type = 0;
    const LONG r = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS ? CString(buf) : CString("<none>");
}

void SetTile(const char* tile)
{
    CString section;
    ASSERT_TRUE(MvRegistryProfile(kKey, section).WriteString(section, "TileWallpaper", tile));
}

// Sets the wallpaper as the view does: placement in the key first, then the picture.
bool Apply(const std::string& path, const char* tile)
{
    SetTile(tile);
    return SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path.c_str()),
                                SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE) != FALSE;
}

class WallpaperDesktops : public ::testing::Test {
protected:
    void TearDown() override { ::unsetenv("XDG_CURRENT_DESKTOP"); }
};

TEST_F(WallpaperDesktops, GsettingsDesktopsGetThePictureInTheirOwnSchema)
{
    struct Case {
        const char* desktops;      // XDG_CURRENT_DESKTOP
        const char* schema;
        const char* pictureKey;
        const char* picturePrefix; // what the desktop keeps before the path
    };
    const Case cases[] = {
        {"ubuntu:GNOME", "org.gnome.desktop.background", "picture-uri", "file://"},
        {"Budgie:GNOME", "org.gnome.desktop.background", "picture-uri", "file://"},
        {"X-Cinnamon", "org.cinnamon.desktop.background", "picture-uri", "file://"},
        {"MATE", "org.mate.background", "picture-filename", ""},
    };
    const std::string path = "/home/someone/Pictures/Tyx wallpaper.bmp";
    const std::string uriPath = "/home/someone/Pictures/Tyx%20wallpaper.bmp";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktops);
        ASSERT_NE(std::string::npos, ("\n" + Tool("gsettings list-schemas") + "\n").find("\n" + std::string(c.schema) + "\n"))
            << "the desktop's schema is installed by scripts/install-deps";
        ::setenv("XDG_CURRENT_DESKTOP", c.desktops, 1);
        ASSERT_TRUE(MvDesktopKeepsWallpaper());
        const std::string get = std::string("gsettings get ") + c.schema + " ";
        ASSERT_TRUE(Apply(path, "0"));
        const std::string kept = *c.picturePrefix ? c.picturePrefix + uriPath : path;
        EXPECT_EQ("'" + kept + "'", Tool(get + c.pictureKey));
        EXPECT_EQ("'centered'", Tool(get + "picture-options"));
        // The key reads the desktop's own setting.
        EXPECT_STREQ(path.c_str(), KeyValue("Wallpaper"));
        EXPECT_STREQ("0", KeyValue("TileWallpaper"));

        ASSERT_TRUE(Apply(path, "1"));
        EXPECT_EQ("'wallpaper'", Tool(get + "picture-options"));
        EXPECT_STREQ("1", KeyValue("TileWallpaper"));
        // A placement the desktop chose itself reads as its own word.
        Tool(std::string("gsettings set ") + c.schema + " picture-options zoom");
        EXPECT_STREQ("zoom", KeyValue("TileWallpaper"));
    }
    // GNOME's dark style gets the same picture.
    ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    ASSERT_TRUE(Apply(path, "0"));
    EXPECT_EQ("'file://" + uriPath + "'", Tool("gsettings get org.gnome.desktop.background picture-uri-dark"));
}

// A session bus of the test's own, its daemon ended with the test.
class PrivateBus {
public:
    PrivateBus()
    {
        FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 </dev/null", "r");
        if (!out)
            return;
        char line[512] = {};
        if (std::fgets(line, sizeof line, out))
            address = Trimmed(line);
        if (std::fgets(line, sizeof line, out))
            pid = std::atoi(line);
        ::pclose(out);
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            previous = old;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    ~PrivateBus()
    {
        if (previous.empty())
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            ::setenv("DBUS_SESSION_BUS_ADDRESS", previous.c_str(), 1);
        // The settings daemon the bus started leaves when its bus goes.
        if (pid > 0)
            ::kill(pid, SIGTERM);
    }
    std::string address;
    std::string previous;
    int pid = 0;
};

TEST_F(WallpaperDesktops, XfceGetsThePictureOnEveryMonitorAndWorkspace)
{
    ASSERT_TRUE(mvtest::ToolOnPath("xfconf-query")) << "scripts/install-deps installs xfconf";
    ASSERT_TRUE(mvtest::ToolOnPath("dbus-daemon"));
    PrivateBus bus;
    ASSERT_FALSE(bus.address.empty());
    ::setenv("XDG_CURRENT_DESKTOP", "XFCE", 1);
    const std::string query = "xfconf-query -c xfce4-desktop -p ";
    // A fresh store: the program makes the first workspace's backdrop of its screen.
    ASSERT_TRUE(MvDesktopKeepsWallpaper());
    const std::string first = "/srv/pictures/first.bmp";
    ASSERT_TRUE(Apply(first, "0"));
    const std::string listed = Tool("xfconf-query -c xfce4-desktop -l");
    EXPECT_NE(listed.find("/backdrop/screen0/monitor"), std::string::npos) << listed;
    EXPECT_NE(listed.find("/workspace0/last-image"), std::string::npos) << listed;
    EXPECT_STREQ(first.c_str(), KeyValue("Wallpaper"));

    // Two monitors with two workspaces each, as Xfce keeps them: every backdrop changes.
    const char* const backdrops[] = {"/backdrop/screen0/monitorHDMI-1/workspace0",
                                     "/backdrop/screen0/monitorHDMI-1/workspace1",
                                     "/backdrop/screen0/monitoreDP-1/workspace0",
                                     "/backdrop/screen0/monitoreDP-1/workspace1"};
    for (const char* b : backdrops) {
        Tool(query + b + "/last-image -n -t string -s /usr/share/old.png");
        Tool(query + b + "/image-style -n -t int -s 5");
    }
    const std::string path = "/home/someone/Tyx wallpaper.bmp";
    ASSERT_TRUE(Apply(path, "1"));
    for (const char* b : backdrops) {
        SCOPED_TRACE(b);
        EXPECT_EQ(path, Tool(query + b + "/last-image"));
        EXPECT_EQ("2", Tool(query + b + "/image-style"));
    }
    EXPECT_STREQ("1", KeyValue("TileWallpaper"));
    ASSERT_TRUE(Apply(path, "0"));
    for (const char* b : backdrops)
        EXPECT_EQ("1", Tool(query + b + "/image-style")) << b;
    EXPECT_STREQ(path.c_str(), KeyValue("Wallpaper"));
    EXPECT_STREQ("0", KeyValue("TileWallpaper"));
}

TEST_F(WallpaperDesktops, ElsewhereOnlyTheKeyChanges)
{
    for (const char* desktops : {"", "LXQt", "sway"}) {
        SCOPED_TRACE(desktops);
        ::setenv("XDG_CURRENT_DESKTOP", desktops, 1);
        EXPECT_FALSE(MvDesktopKeepsWallpaper());
        const std::string path = std::string("/pictures/") + (*desktops ? desktops : "none") + ".bmp";
        ASSERT_TRUE(Apply(path, "1"));
        EXPECT_STREQ(path.c_str(), KeyValue("Wallpaper"));
        EXPECT_STREQ("1", KeyValue("TileWallpaper"));
    }
    // Plasma named but no Plasma shell on the bus: the key alone.
    PrivateBus bus;
    ::setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
    EXPECT_FALSE(MvDesktopKeepsWallpaper());
}

TEST_F(WallpaperDesktops, PlasmaGetsThePictureThroughItsShell)
{
    ::setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
    if (!MvDesktopKeepsWallpaper())
        GTEST_SKIP() << "NOT RUN: no Plasma shell answers on the session bus here, so the Plasma wallpaper "
                        "could not be checked";
    // A real Plasma session: set, read back through the shell, then put its picture back.
    const CString before = KeyValue("Wallpaper");
    const CString tileBefore = KeyValue("TileWallpaper");
    const std::string path = std::string(std::getenv("XDG_CONFIG_HOME")) + "/plasma-check.bmp";
    ASSERT_TRUE(Apply(path, "0"));
    EXPECT_STREQ(path.c_str(), KeyValue("Wallpaper"));
    EXPECT_STREQ("0", KeyValue("TileWallpaper"));
    Apply(before.GetString(), tileBefore.GetString());
}

} // namespace wallpaperdesktops
