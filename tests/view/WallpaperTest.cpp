// The wallpaper commands on the real view with a real picture control: the file, the desktop
// settings key and, with a GNOME desktop named, the desktop's background settings (the test
// main keeps them in a file of the test's own).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/PalApp.h"
#include "platform/base/Folders.h"
#include "platform/base/Registry.h"
#include "tests/common/DisplayRun.h"
#include "tests/view/ViewTestSupport.h"

namespace {

namespace fs = std::filesystem;
using viewtest::ViewFixture;

constexpr const char* kKey = "Control Panel\\desktop";
constexpr const char* kSchema = "org.gnome.desktop.background";

class Wallpaper : public ViewFixture {
protected:
    // The stores are emptied after the application has started and the controls are registered, so
    // whatever was written there until then is gone as well. The remove of the wallpaper path also
    // takes away the empty folder that the write-error test puts there.
    void SetUp() override
    {
        ViewFixture::SetUp();
        HostControlsAt100(800, 600);
        fs::remove_all(ConfigHome() / "mirovel" / "registry");
        fs::remove_all(ConfigHome() / "glib-2.0");
        fs::remove(WallpaperFile());
        // The machine's own desktop name must not decide the outcome; a test that wants a desktop
        // sets the variable itself.
        unsetenv("XDG_CURRENT_DESKTOP");
    }
    void TearDown() override
    {
        unsetenv("XDG_CURRENT_DESKTOP");
        ViewFixture::TearDown();
    }
    // XDG_CONFIG_HOME must be set, because a path cannot be built from a null pointer.
    static fs::path ConfigHome() { return std::getenv("XDG_CONFIG_HOME"); }
    // Folder and name are joined without a separator, so the folder's text has to end in one.
    static std::string WallpaperFile() { return std::string(MvGetWindowsFolder().GetString()) + "Tyx wallpaper.bmp"; }
    static fs::path DesktopSettingsFile() { return ConfigHome() / "glib-2.0" / "settings" / "keyfile"; }

    // The key's stored values as the file has them (not as the desktop answers).
    static CProfile Stored(CString& section) { return MvRegistryProfile(kKey, section); }
    static CString StoredValue(const char* name, const char* def = "<none>")
    {
        CString section;
        // Stored fills in section before GetString's arguments are evaluated, so both calls can
        // share one expression.
        return Stored(section).GetString(section, name, def);
    }
    static void Store(const char* name, const CString& value)
    {
        CString section;
        ASSERT_TRUE(Stored(section).WriteString(section, name, value));
    }
    // Runs the command line tool, so values are read outside the application. Error output is
    // merged in to appear in the failure message. Strings come back in single quotes, which is why
    // the expected values carry them.
    static std::string Gsettings(const std::string& args)
    {
        int status = 0;
        std::string out = mvtest::CommandOutput("gsettings " + args + " 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    static std::string Get(const char* key) { return Gsettings(std::string("get ") + kSchema + " " + key); }

    // The picture is 40 x 30 while its object is 100 x 60 on the page, so the size of the written
    // file shows that the picture itself was saved and not its scaled view.
    CPalOleObj* SelectPicture(int grey = 200)
    {
        CPalOleObj* pObj = AddPicture(CRect(50, 50, 150, 110), 40, 30, grey);
        View().SelectPalObj(pObj, FALSE, TRUE);
        return pObj;
    }
    // The file's type, size and first pixel as an independent reader sees them.
    static std::string ReadPicture(const std::string& path)
    {
        // The path goes in as a quoted argument because the file name contains a space.
        return mvtest::CommandOutput(
            "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
            "print(im.format, im.size, im.convert('RGB').getpixel((0, 0)))\" '" +
            path + "' 2>&1");
    }
};

TEST_F(Wallpaper, WithNoDesktopNamedOnlyTheFileAndTheKeyChangeAndThePreviousValuesGoWithTheView)
{
    // A previous path far longer than a fixed buffer would hold, and no placement stored.
    const CString previous = CString("/home/someone/") + CString('p', 120) + ".jpg";
    Store("Wallpaper", previous);
    SelectPicture();

    EXPECT_EQ(Enabled(ID_WALLPAPER_RESTORE), 0);
    Command(ID_WALLPAPER_CENTER);
    EXPECT_EQ(ReadPicture(WallpaperFile()), "BMP (40, 30) (200, 200, 200)\n");
    EXPECT_EQ(StoredValue("Wallpaper"), WallpaperFile().c_str());
    EXPECT_EQ(StoredValue("TileWallpaper"), "0");
    EXPECT_EQ(StoredValue("PreWallpaper"), previous);
    // No placement was stored, and it is saved as an empty text; the restore below then writes
    // that same empty text back.
    EXPECT_EQ(StoredValue("PreTileWallpaper"), "");
    EXPECT_EQ(Enabled(ID_WALLPAPER_RESTORE), 1);

    // A second set keeps the first saved values.
    Command(ID_WALLPAPER_TILE);
    EXPECT_EQ(StoredValue("TileWallpaper"), "1");
    EXPECT_EQ(StoredValue("PreWallpaper"), previous);

    Command(ID_WALLPAPER_RESTORE);
    EXPECT_EQ(StoredValue("Wallpaper"), previous);
    EXPECT_EQ(StoredValue("TileWallpaper"), "");
    // Restoring does not use up the saved values; they stay until the view is destroyed.
    EXPECT_EQ(Enabled(ID_WALLPAPER_RESTORE), 1);
    EXPECT_FALSE(fs::exists(DesktopSettingsFile()));

    // From here on only the static helpers may be used, since the view and document are gone with
    // the application.
    m_app.reset(); // the view goes
    EXPECT_EQ(StoredValue("PreWallpaper"), "<none>");
    EXPECT_EQ(StoredValue("PreTileWallpaper"), "<none>");
    EXPECT_EQ(StoredValue("Wallpaper"), previous);
    EXPECT_TRUE(fs::exists(WallpaperFile()));
}

TEST_F(Wallpaper, OnAGnomeDesktopCentreTileAndRestoreReachItsBackgroundSettings)
{
    // The shell strips these quotes on the way in and gsettings prints them on the way out, so one
    // text serves for both setting and comparing.
    const std::string oldUri = "'file:///usr/share/backgrounds/old%20one.jpg'";
    Gsettings(std::string("set ") + kSchema + " picture-uri " + oldUri);
    Gsettings(std::string("set ") + kSchema + " picture-uri-dark " + oldUri);
    Gsettings(std::string("set ") + kSchema + " picture-options zoom");
    // The variable is a colon-separated list, and GNOME is only its second entry here.
    setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME", 1);
    SelectPicture();

    // The folder's path starts with a slash, which makes the third one after "file:". The space in
    // the file name must appear as %20.
    const std::string newUri = "'file://" + std::string(MvGetWindowsFolder().GetString()) + "Tyx%20wallpaper.bmp'";
    Command(ID_WALLPAPER_CENTER);
    EXPECT_EQ(Get("picture-uri"), newUri);
    EXPECT_EQ(Get("picture-uri-dark"), newUri);
    EXPECT_EQ(Get("picture-options"), "'centered'");
    // The previous values were the desktop's, its own placement word kept.
    EXPECT_EQ(StoredValue("PreWallpaper"), "/usr/share/backgrounds/old one.jpg");
    EXPECT_EQ(StoredValue("PreTileWallpaper"), "zoom");

    Command(ID_WALLPAPER_TILE);
    EXPECT_EQ(Get("picture-uri"), newUri);
    EXPECT_EQ(Get("picture-options"), "'wallpaper'");

    // Two sets came before this, yet the values from before the first one return, so the tile
    // command did not save the centred state over them.
    Command(ID_WALLPAPER_RESTORE);
    EXPECT_EQ(Get("picture-uri"), oldUri);
    EXPECT_EQ(Get("picture-uri-dark"), oldUri);
    EXPECT_EQ(Get("picture-options"), "'zoom'");

    // The desktop is still named while the view is destroyed, so this also shows that dropping the
    // saved values leaves the desktop's settings alone.
    m_app.reset();
    EXPECT_EQ(StoredValue("PreWallpaper"), "<none>");
    EXPECT_EQ(Get("picture-options"), "'zoom'");
}

TEST_F(Wallpaper, APictureThatCannotBeWrittenShowsTheFileErrorAndChangesNoSetting)
{
    setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    // Nothing was set beforehand, so the current value is read and compared later instead of
    // assuming a default.
    const std::string before = Get("picture-uri");
    fs::create_directories(WallpaperFile()); // a folder where the file should go
    SelectPicture();
    apptest::ModalScript script;
    // The answer is prepared before the command, because the message box blocks inside it.
    script.Answer(IDOK);
    Command(ID_WALLPAPER_CENTER);
    ASSERT_EQ(script.m_asked.size(), 1u);
    EXPECT_NE(script.m_asked[0].text.Find("Tyx wallpaper.bmp"), -1) << script.m_asked[0].text.GetString();
    EXPECT_EQ(StoredValue("Wallpaper"), "<none>");
    EXPECT_EQ(StoredValue("PreWallpaper"), "<none>");
    EXPECT_EQ(Get("picture-uri"), before);
    EXPECT_EQ(Enabled(ID_WALLPAPER_RESTORE), 0);
}

// The cases are nothing selected, a rectangle, two pictures, a picture with a rectangle, and one
// picture; only the last enables the commands.
TEST_F(Wallpaper, SetIsEnabledForOnePictureObjectAlone)
{
    CPalOleObj* a = AddPicture(CRect(0, 0, 50, 50), 10, 10);
    CPalOleObj* b = AddPicture(CRect(60, 0, 110, 50), 10, 10);
    CPalObj* r = AddRect(0, 60, 50, 110);
    const struct {
        std::vector<CPalObj*> sel;
        int enabled;
    } cases[] = {{{}, 0}, {{r}, 0}, {{a, b}, 0}, {{a, r}, 0}, {{b}, 1}};
    for (const auto& c : cases) {
        // Clears what the case before left selected. The selections that follow pass TRUE to add
        // to one another, where SelectPicture passes FALSE.
        View().DeselectAllBut(nullptr, TRUE);
        for (CPalObj* p : c.sel)
            View().SelectPalObj(p, TRUE, TRUE);
        EXPECT_EQ(Enabled(ID_WALLPAPER_CENTER), c.enabled) << c.sel.size();
        EXPECT_EQ(Enabled(ID_WALLPAPER_TILE), c.enabled) << c.sel.size();
    }
}

} // namespace
