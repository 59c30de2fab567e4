/*
 * Checks resource lookups against modules loaded from the build tree, then the load counts and the
 * refusal of files that cannot serve as modules. The lookup tests hold their module through a
 * small guard, ask for resources by number and compare the result with literals or with the source
 * files on disk. Those literals have to agree with the test module's own resources, so a change
 * there needs a change here. The current resource handle is shared state, which the string test
 * saves, replaces and puts back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/Folders.h"
#include "platform/base/Resource.h"
#include "tests/common/TestSupport.h"

namespace restest {

const std::string kTestDir = MIROVEL_BUILD_DIR "/tests";

// Loads the test module for one test and frees it after.
struct Loaded {
    // A failed load leaves h null without raising anything, so a test asserts on h before its
    // first lookup.
    Loaded() : h(LoadLibrary((kTestDir + "/TestRes.dll").c_str())) {}
    ~Loaded()
    {
        // This also runs when a failed ASSERT returns early from the test, including the one on h
        // itself, hence the null check.
        if (h)
            FreeLibrary(h);
    }
    HINSTANCE h;
};

} // namespace restest

TEST(ResourceModule, Strings)
{
    restest::Loaded m;
    ASSERT_NE(m.h, nullptr);
    char buf[64];
    // The result counts the characters copied without the terminator.
    EXPECT_EQ(LoadString(m.h, 26320, buf, sizeof buf), 24);
    EXPECT_STREQ(buf, "The file does not exist.");
    // A size of 9 leaves room for eight characters beside the terminator, and the result is those
    // 8, not the full 24.
    EXPECT_EQ(LoadString(m.h, 26320, buf, 9), 8); // cut to the buffer, still terminated
    EXPECT_STREQ(buf, "The file");
    EXPECT_EQ(LoadString(m.h, 4242, buf, sizeof buf), 0);

    // CString::LoadString takes no module and looks in the current resource handle, so the earlier
    // handle is kept here and restored at the end for the tests that follow.
    HINSTANCE before = AfxGetResourceHandle();
    AfxSetResourceHandle(m.h);
    CString s("old");
    EXPECT_TRUE(s.LoadString(32877));
    // Only the first 39 characters are compared; the newline search then shows that the text runs
    // over more than one line.
    EXPECT_EQ(s.Left(39), "Cannot execute this operation: There is");
    EXPECT_NE(s.Find('\n'), -1);
    EXPECT_TRUE(s.LoadString(1));
    // Three bytes forming one UTF-8 character, which must come through unchanged.
    EXPECT_EQ(s, "\xE5\x9B\xBE");
    // The string still held text from the load before, so finding it empty proves that a failed
    // load clears it.
    EXPECT_FALSE(s.LoadString(4242));
    EXPECT_TRUE(s.IsEmpty());

    // A module state of its own (a control's) has its own resource handle.
    AFX_MODULE_STATE control;
    {
        // The switch lasts until the end of the block. Inside it string 26320 is not found
        // although m has it, because the control's state has no resource handle.
        AFX_MANAGE_STATE(&control);
        EXPECT_EQ(AfxGetResourceHandle(), nullptr);
        EXPECT_FALSE(s.LoadString(26320));
    }
    // Leaving the block brought back the earlier module state and with it the handle set above.
    EXPECT_EQ(AfxGetResourceHandle(), m.h);
    AfxSetResourceHandle(before);
}

TEST(ResourceModule, MenuAndAccelerators)
{
    restest::Loaded m;
    ASSERT_NE(m.h, nullptr);
    const MvMenuResource* menu = MvFindMenu(m.h, 128);
    ASSERT_NE(menu, nullptr);
    // The size checks are assertions because the indexing after them would otherwise read past the
    // end.
    ASSERT_EQ(menu->items.size(), 2u);
    const MvMenuItem& file = menu->items[0];
    EXPECT_TRUE(file.IsPopup());
    EXPECT_EQ(file.text, "&File");
    ASSERT_EQ(file.items.size(), 3u);
    EXPECT_EQ(file.items[0].text, "&Open...\tCtrl+O");
    EXPECT_EQ(file.items[0].id, 57601u);
    // A separator takes a place in the list, so the command after it is at index 2.
    EXPECT_TRUE(file.items[1].IsSeparator());
    EXPECT_EQ(file.items[2].id, 57665u);
    const MvMenuItem& view = menu->items[1];
    EXPECT_EQ(view.items[0].flags, 0x0001u); // flags are kept as given
    ASSERT_TRUE(view.items[1].IsPopup());
    EXPECT_EQ(view.items[1].items[0].id, 33001u);
    EXPECT_EQ(MvFindMenu(m.h, 129), nullptr);

    // The menu has number 128 as well; each kind of resource is numbered on its own.
    const MvAccelResource* acc = MvFindAccelerators(m.h, 128);
    ASSERT_NE(acc, nullptr);
    ASSERT_EQ(acc->entries.size(), 2u);
    EXPECT_EQ(acc->entries[0].fVirt, FVIRTKEY | FCONTROL);
    // With FVIRTKEY the key is a virtual-key code, which for a letter equals its upper-case
    // character. The command is the one the menu gives for Ctrl+O.
    EXPECT_EQ(acc->entries[0].key, 'O');
    EXPECT_EQ(acc->entries[0].cmd, 57601);
}

TEST(ResourceModule, DialogTemplate)
{
    restest::Loaded m;
    ASSERT_NE(m.h, nullptr);
    const MvDialogResource* d = MvFindDialog(m.h, 397);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->cx, 186);
    EXPECT_EQ(d->cy, 95);
    EXPECT_EQ(d->caption, "Low disk space");
    EXPECT_EQ(d->fontName, "Sans");
    EXPECT_EQ(d->pointSize, 8);
    EXPECT_EQ(d->style, 0x80C80000u);
    ASSERT_EQ(d->controls.size(), 3u);
    // The rows stand in the template's order, since control i is compared with row i.
    struct Expect {
        const char* cls;
        UINT id;
        const char* text;
        int x, y, cx, cy;
        DWORD style;
    } expected[] = {
        {"Button", 28000, "&Do not show again", 7, 60, 100, 10, 0x50010003},
        {"Edit", 28001, "", 100, 10, 60, 14, 0},
        {"Button", 1, "OK", 129, 74, 50, 14, 0x50010000},
    };
    for (size_t i = 0; i < 3; ++i) {
        const MvDialogControl& c = d->controls[i];
        const Expect& e = expected[i];
        EXPECT_EQ(c.className, e.cls) << i;
        EXPECT_EQ(c.id, e.id) << i;
        EXPECT_EQ(c.text, e.text) << i;
        // Comparing position and size as one list makes a failure print all four numbers.
        EXPECT_EQ((std::vector<int>{c.x, c.y, c.cx, c.cy}), (std::vector<int>{e.x, e.y, e.cx, e.cy})) << i;
        EXPECT_EQ(c.style, e.style) << i;
    }
    EXPECT_EQ(MvFindDialog(m.h, 398), nullptr);
}

TEST(ResourceModule, EmbeddedFiles)
{
    restest::Loaded m;
    ASSERT_NE(m.h, nullptr);
    // The three lookups share one signature, so a function pointer per row lets a single loop test
    // them.
    struct Case {
        BOOL (*find)(HINSTANCE, UINT, MvDataResource*);
        UINT id;
        const char* file;
    } cases[] = {
        {&MvFindBitmap, 310, "check.bmp"}, {&MvFindCursor, 320, "pen.cur"}, {&MvFindIcon, 128, "app.ico"}};
    for (const Case& c : cases) {
        MvDataResource res;
        ASSERT_TRUE(c.find(m.h, c.id, &res)) << c.file;
        EXPECT_EQ(res.fileName, c.file);
        std::string onDisk = mvtest::ReadFile(std::string(MIROVEL_TEST_RESMODULE "/good/files/") + c.file);
        // The size must match before the bytes are compared, as memcmp reads res.size bytes from
        // both sides.
        ASSERT_EQ(res.size, onDisk.size()) << c.file;
        EXPECT_EQ(std::memcmp(res.data, onDisk.data(), res.size), 0) << c.file;
        // The next number up (311, 321 and 129) is not in the module.
        EXPECT_FALSE(c.find(m.h, c.id + 1, &res)) << c.file;
    }
    MvDataResource bmp;
    ASSERT_TRUE(MvFindBitmap(m.h, 310, &bmp));
    EXPECT_EQ(bmp.data[0], 'B');
    EXPECT_EQ(bmp.data[1], 'M');
}

TEST(ResourceModule, LoadingAndFreeing)
{
    const std::string path = restest::kTestDir + "/TestRes.dll";
    HINSTANCE a = LoadLibrary(path.c_str());
    ASSERT_NE(a, nullptr);
    // Another spelling of the same file gives the same module, counted twice.
    HINSTANCE b = LoadLibrary((restest::kTestDir + "/testres.DLL").c_str());
    // Equal handles mean the module was not loaded a second time; its count is now two.
    EXPECT_EQ(a, b);
    char buf[MAX_PATH];
    ASSERT_GT(GetModuleFileName(a, buf, sizeof buf), 0u);
    // The path keeps the spelling TestRes.dll even after the load as testres.DLL.
    EXPECT_NE(std::string(buf).find("/TestRes.dll"), std::string::npos);
    EXPECT_NE(GetProcAddress(a, MV_RESOURCE_ENTRY), nullptr);
    EXPECT_EQ(GetProcAddress(a, "NoSuchFunction"), nullptr);

    // The count goes from two to one here and to zero with the free of a below.
    EXPECT_TRUE(FreeLibrary(b));
    EXPECT_NE(MvFindString(a, 26320), nullptr); // still loaded once
    EXPECT_TRUE(FreeLibrary(a));
    // A freed handle answers nothing instead of reaching into an unloaded module.
    EXPECT_EQ(MvFindString(a, 26320), nullptr);
    EXPECT_EQ(MvFindMenu(a, 128), nullptr);
    // Two loads allow two frees, so a third is refused.
    EXPECT_FALSE(FreeLibrary(a));
    EXPECT_EQ(GetModuleFileName(a, buf, sizeof buf), 0u);
}

TEST(ResourceModule, MissingOrFaultyModulesFailCleanly)
{
    EXPECT_EQ(LoadLibrary((restest::kTestDir + "/NoSuch.dll").c_str()), nullptr);
    EXPECT_EQ(LoadLibrary(""), nullptr);
    EXPECT_EQ(LoadLibrary(nullptr), nullptr);
    // A file that is no module.
    std::string junk = mvtest::MakeTempDir("res") + "/junk.dll";
    ASSERT_TRUE(mvtest::WriteFile(junk, "not a module"));
    EXPECT_EQ(LoadLibrary(junk.c_str()), nullptr);
    // A module with a number given twice and a bitmap without its file is refused.
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadLibrary((restest::kTestDir + "/BadRes.dll").c_str()), nullptr);
    // This ends the capture as well, so it comes before the checks that may print a failure.
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("string 7 is given twice"), std::string::npos) << err;
    // Both mistakes are reported, so checking does not stop at the first.
    EXPECT_NE(err.find("missing.bmp"), std::string::npos) << err;
    // Lookups in no module find nothing.
    EXPECT_EQ(MvFindString(nullptr, 1), nullptr);
    MvDataResource res;
    EXPECT_FALSE(MvFindBitmap(nullptr, 310, &res));
}

TEST(ResourceModule, TheProgramsModulesLoadUnderEitherSpelling)
{
    const std::string bin = MIROVEL_STAGE_BIN;
    HINSTANCE editor = LoadLibrary((bin + "/vantrel.dll").c_str());
    ASSERT_NE(editor, nullptr);
    HINSTANCE control = LoadLibrary((bin + "/image.dll").c_str());
    ASSERT_NE(control, nullptr);
    // The module was asked for as image.dll, yet its path shows the spelling Image.dll.
    EXPECT_NE(MvModuleFilePath(control).Find("/Image.dll"), -1);
    EXPECT_EQ(LoadLibrary((bin + "/Image.dll").c_str()), control);
    // Control was loaded twice, once under each spelling, and so is freed twice.
    FreeLibrary(control);
    FreeLibrary(control);
    FreeLibrary(editor);
}
