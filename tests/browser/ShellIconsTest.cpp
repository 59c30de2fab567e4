// The shared small file icons from the desktop's theme, and the desktop file manager's
// properties window asked for over a session bus of the test's own.
#include <gtest/gtest.h>

#include <signal.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "browser/FolderTreeCtrl.h"
#include "browser/ImageBrowserDlg.h"
#include "platform/shell/ShellExec.h"
#include "platform/shell/SysImageList.h"
#include "tests/app/AppTestSupport.h"
#include "tests/browser/BrowserFixtures.h"
#include "tests/common/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace browsertest;

// Checks the shared icon list and the request for a file's properties window. Both tests run on an
// application set up without windows. The icon test depends on lifetime: the list exists while at
// least one CSysImageList object is alive, so lookups are made inside a block that holds one. The
// properties test starts its own bus daemon, points the session bus variable at it, registers a
// recording object under the file manager's name, then compares what arrived with the path it
// asked for.
class ShellIconsTest : public testing::Test {
protected:
    ShellIconsTest() : m_app(apptest::MakeInstallation()) { m_app.SetUpWithoutWindows(); }
    apptest::TestApp m_app;
};

TEST_F(ShellIconsTest, OnePictureForEachKindOfFileAndNoneForAMissingOne)
{
    const std::string dir = mvtest::MakeTempDir("icons");
    ASSERT_TRUE(WriteJpeg(dir + "/a.jpg", 8, 8, kRed));
    ASSERT_TRUE(WriteJpeg(dir + "/b.jpg", 8, 8, kBlue));
    mvtest::WriteFile(dir + "/notes.txt", "some words\n");
    fs::create_directories(dir + "/sub");
    // These two lines must run before the first token is constructed, because they pin down the
    // state with no holder: a null list and index -1, even for a file that exists.
    EXPECT_EQ(nullptr, CSysImageList::GetList());
    EXPECT_EQ(-1, CSysImageList::GetIconIndex((dir + "/a.jpg").c_str())); // no token, no list
    {
        // The token's scope is the list's lifetime. Indexes fetched below are meant for use inside
        // this block.
        CSysImageList token;
        ASSERT_NE(nullptr, CSysImageList::GetList());
        const int jpg = CSysImageList::GetIconIndex((dir + "/a.jpg").c_str());
        const int text = CSysImageList::GetIconIndex((dir + "/notes.txt").c_str());
        const int folder = CSysImageList::GetIconIndex((dir + "/sub").c_str());
        // Same path as the line above, so the flag alone accounts for the different index expected
        // further down.
        const int open = CSysImageList::GetIconIndex((dir + "/sub").c_str(), SHGFI_OPENICON);
        ASSERT_GE(jpg, 0);
        ASSERT_GE(text, 0);
        ASSERT_GE(folder, 0);
        ASSERT_GE(open, 0);
        // Files of one kind share a picture; other kinds have their own.
        EXPECT_EQ(jpg, CSysImageList::GetIconIndex((dir + "/b.jpg").c_str()));
        EXPECT_NE(jpg, text);
        EXPECT_NE(jpg, folder);
        EXPECT_NE(folder, open);
        // A path that does not exist gives -1 although its extension has just been given a
        // picture, so the extension alone is not enough.
        EXPECT_EQ(-1, CSysImageList::GetIconIndex((dir + "/gone.jpg").c_str()));
        EXPECT_EQ(-1, CSysImageList::GetIconIndex(""));
        for (int i : {jpg, text, folder, open})
            EXPECT_TRUE(HasPicture(*CSysImageList::GetList(), i)) << i;
        // With the distribution's theme there, its pictures are the ones shown.
        if (fs::exists("/usr/share/icons/Adwaita/index.theme")) {
            // Comparing six characters accepts both a JPEG icon and the generic image icon, since
            // a theme need not have the specific one.
            EXPECT_EQ(CSysImageList::GetIconName(jpg).Left(6), "image-"); // its own, else the generic one
            EXPECT_EQ(CSysImageList::GetIconName(folder), "folder");
            EXPECT_EQ(CSysImageList::GetIconName(CSysImageList::GetNamedIconIndex("user-home")), "user-home");
        }
        // The link arrow makes a picture of its own over the same folder picture.
        const int link = CSysImageList::GetIconIndex((dir + "/sub").c_str(), SHGFI_LINKOVERLAY);
        EXPECT_NE(link, folder);
        EXPECT_NE(IconPixels(*CSysImageList::GetList(), link, RGB(255, 255, 255)),
                  IconPixels(*CSysImageList::GetList(), folder, RGB(255, 255, 255)));
        // A second holder shares the list.
        CSysImageList second;
        // Both objects are alive here, hence 2. They are destroyed at the closing brace, which
        // brings the count to 0 and drops the list.
        EXPECT_EQ(2, CSysImageList::GetRefCount());
    }
    EXPECT_EQ(0, CSysImageList::GetRefCount());
    EXPECT_EQ(nullptr, CSysImageList::GetList());
}

// A session bus of the test's own, its daemon ended with the test.
class PrivateBus {
public:
    // Leaves address empty and pid 0 when the daemon is not installed or does not start; the test
    // reads the empty address as a reason to skip.
    PrivateBus()
    {
        if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0)
            return;
        // With --fork the started command returns while the daemon lives on, so pclose does not
        // wait for the daemon's end. Both values are printed to the pipe, the address first and
        // the pid second, and must be read in that order.
        FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 </dev/null", "r");
        if (!out)
            return;
        char line[512] = {};
        if (std::fgets(line, sizeof line, out))
            address = std::string(line).substr(0, std::string(line).find('\n'));
        if (std::fgets(line, sizeof line, out))
            pid = std::atoi(line);
        ::pclose(out);
    }
    ~PrivateBus()
    {
        // The check matters because kill with pid 0 would signal the test's own process group.
        if (pid > 0)
            ::kill(pid, SIGTERM);
    }
    std::string address;
    int pid = 0;
};

// The file manager's object: records every call it gets.
class FakeFileManager : public QDBusVirtualObject {
public:
    // Returning true tells Qt the message was handled; with false Qt would answer the caller with
    // an error. The empty reply is sent by hand for the same reason.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        std::lock_guard<std::mutex> g(mutex);
        calls.push_back(message.member().toStdString());
        // One call can carry several URIs in its first argument, so uris may grow faster than
        // calls.
        if (message.arguments().size() >= 1)
            for (const QString& uri : message.arguments().at(0).toStringList())
                uris.push_back(uri.toStdString());
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
    size_t Count()
    {
        std::lock_guard<std::mutex> g(mutex);
        return calls.size();
    }
    std::mutex mutex;
    std::vector<std::string> calls, uris;
};

TEST_F(ShellIconsTest, PropertiesAreAskedOfTheFileManagerOnTheSessionBus)
{
    PrivateBus bus;
    if (bus.address.empty())
        GTEST_SKIP() << "needs dbus-daemon";
    // Set before the first request, so that the desktop's real file manager is not the one asked.
    ASSERT_EQ(0, ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1));
    const std::string base = mvtest::MakeTempDir("props");
    // The space in the name is there to show up as %20 in the URI.
    const std::string dir = base + "/holiday pictures";
    fs::create_directories(dir);
    // No file manager on the bus: nothing shown, nothing said.
    EXPECT_FALSE(MvShowItemProperties(nullptr, dir.c_str()));

    QDBusConnection fm = QDBusConnection::connectToBus(QString::fromStdString(bus.address), "fake-file-manager");
    ASSERT_TRUE(fm.isConnected());
    FakeFileManager manager;
    // The object goes in before the service name is claimed, so a caller that finds the name also
    // finds the object.
    ASSERT_TRUE(fm.registerVirtualObject("/org/freedesktop/FileManager1", &manager));
    ASSERT_TRUE(fm.registerService("org.freedesktop.FileManager1"));
    // This refusal must send no message; the count of exactly 1 below would otherwise be 2.
    EXPECT_FALSE(MvShowItemProperties(nullptr, (dir + "/missing").c_str()));
    EXPECT_TRUE(MvShowItemProperties(nullptr, dir.c_str()));
    // The call may still be on its way when the request returns, so events are pumped until it is
    // recorded. The bound makes a lost call fail the test instead of hanging it.
    for (int i = 0; i < 100000 && manager.Count() == 0; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(1u, manager.Count());
    EXPECT_EQ("ShowItemProperties", manager.calls[0]);
    ASSERT_EQ(1u, manager.uris.size());
    EXPECT_EQ("file://" + base + "/holiday%20pictures", manager.uris[0]);
    // Name and object are withdrawn while manager is still alive, as the connection refers to it.
    fm.unregisterService("org.freedesktop.FileManager1");
    fm.unregisterObject("/org/freedesktop/FileManager1");
    QDBusConnection::disconnectFromBus("fake-file-manager");
}

} // namespace
