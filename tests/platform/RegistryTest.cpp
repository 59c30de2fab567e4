/*
 * Tests the registry functions, which keep keys in files below the configuration folder. A key is
 * opened with a set of rights, values are written, queried and deleted through its handle, and
 * each call answers with an error code. The cases cover asking for a size before reading, the
 * rights of a handle, and a write that cannot reach its file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/Registry.h"

namespace {

namespace fs = std::filesystem;

// A key of the current user opened with the given rights, closed when it goes.
struct OpenKey {
    HKEY h = nullptr;
    explicit OpenKey(REGSAM sam, const char* path = "Control Panel\\desktop")
    {
        // A constructor cannot use the ASSERT form, which returns from the function, so a failed
        // open is recorded and the test goes on.
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, sam, &h), ERROR_SUCCESS);
    }
    ~OpenKey() { RegCloseKey(h); }
};

// The stored size includes the terminating zero, which is why an empty text later measures 1 byte.
LONG SetText(HKEY h, const char* name, const std::string& value)
{
    return RegSetValueEx(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>(value.size() + 1));
}

} // namespace

TEST(Registry, AValueOfAnyLengthIsReadOnceItsSizeIsKnown)
{
    OpenKey key(KEY_QUERY_VALUE | KEY_SET_VALUE);
    // 312 characters, or 313 bytes with the terminator, far more than the 79-byte buffer used
    // below.
    const std::string value = "/home/u/" + std::string(300, 'w') + ".bmp";
    ASSERT_EQ(SetText(key.h, "Wallpaper", value), ERROR_SUCCESS);

    DWORD type = 0, cb = 0;
    // Without a data buffer the call reports only the type and the size.
    ASSERT_EQ(RegQueryValueEx(key.h, "Wallpaper", nullptr, &type, nullptr, &cb), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(cb, value.size() + 1);
    char small[79];
    DWORD cbSmall = sizeof small;
    EXPECT_EQ(RegQueryValueEx(key.h, "Wallpaper", nullptr, &type, reinterpret_cast<BYTE*>(small), &cbSmall),
              ERROR_MORE_DATA);
    // After a failed read the count holds the size needed, not the number of bytes copied.
    EXPECT_EQ(cbSmall, cb);
    std::string buf(cb, '?');
    ASSERT_EQ(RegQueryValueEx(key.h, "Wallpaper", nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &cb),
              ERROR_SUCCESS);
    EXPECT_EQ(buf, value + '\0');

    // The value is kept in the key's file, and the key opened step by step is the same key.
    HKEY panel = nullptr, desktop = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Control Panel", 0, KEY_QUERY_VALUE, &panel), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyEx(panel, "desktop", 0, KEY_QUERY_VALUE, &desktop), ERROR_SUCCESS);
    cb = 0;
    EXPECT_EQ(RegQueryValueEx(desktop, "Wallpaper", nullptr, nullptr, nullptr, &cb), ERROR_SUCCESS);
    EXPECT_EQ(cb, value.size() + 1);
    RegCloseKey(desktop);
    RegCloseKey(panel);
    // The file is named after the first part of the path, Control Panel, and not after the key
    // beneath it.
    EXPECT_TRUE(fs::exists(fs::path(std::getenv("XDG_CONFIG_HOME")) / "mirovel/registry/Control Panel.conf"));
}

TEST(Registry, MissingValuesRightsAndDeletion)
{
    OpenKey key(KEY_QUERY_VALUE | KEY_SET_VALUE);
    DWORD cb = 0;
    EXPECT_EQ(RegQueryValueEx(key.h, "Nothing", nullptr, nullptr, nullptr, &cb), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValue(key.h, "Nothing"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(SetText(key.h, "Empty", ""), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(key.h, "Empty", nullptr, nullptr, nullptr, &cb), ERROR_SUCCESS);
    EXPECT_EQ(cb, 1u);
    EXPECT_EQ(RegDeleteValue(key.h, "Empty"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(key.h, "Empty", nullptr, nullptr, nullptr, &cb), ERROR_FILE_NOT_FOUND);

    // Rights belong to the handle and not to the key: this one may not write, although key above
    // has the same path open for writing.
    OpenKey readOnly(KEY_QUERY_VALUE);
    EXPECT_EQ(SetText(readOnly.h, "Wallpaper", "x"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(readOnly.h, "Wallpaper"), ERROR_ACCESS_DENIED);
    OpenKey writeOnly(KEY_SET_VALUE);
    EXPECT_EQ(RegQueryValueEx(writeOnly.h, "Wallpaper", nullptr, nullptr, nullptr, &cb), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegQueryValueEx(nullptr, "Wallpaper", nullptr, nullptr, nullptr, &cb), ERROR_INVALID_HANDLE);
}

TEST(Registry, AKeyWhoseFileCannotBeWrittenFailsTheWrite)
{
    const fs::path blocked = fs::path(std::getenv("XDG_CONFIG_HOME")) / "mirovel/registry/Blocked.conf";
    // Opening the key still succeeds with the folder in the way; the trouble shows only when a
    // value is written.
    fs::create_directories(blocked); // a folder where the key's file should be
    OpenKey key(KEY_QUERY_VALUE | KEY_SET_VALUE, "Blocked\\key");
    EXPECT_EQ(SetText(key.h, "Value", "x"), ERROR_WRITE_FAULT);
    DWORD cb = 0;
    // The value from the failed write must not be readable afterwards.
    EXPECT_EQ(RegQueryValueEx(key.h, "Value", nullptr, nullptr, nullptr, &cb), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(fs::is_directory(blocked));
}
