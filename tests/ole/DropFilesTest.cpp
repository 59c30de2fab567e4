// Dropped-file lists: made to the size of their names (long ones too) and read back; blocks that
// are not well formed read as empty, never past their end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/shell/FileOp.h"

namespace dropfiles {

TEST(DropFiles, NamesOfAnyLengthComeBackWholeOrCutToTheBuffer)
{
    // 5 + 300 + 8 = 313 characters, more than the 260 of MAX_PATH, so a fixed path buffer would
    // cut it.
    const std::string longName = "/tmp/" + std::string(300, 'n') + "drag.bmp";
    HGLOBAL list = MvMakeDropFiles({CString(longName.c_str()), CString("/tmp/b.bmp")});
    ASSERT_NE(nullptr, list);
    // The head, each name with its zero, and one more zero that ends the list: 11 is "/tmp/b.bmp"
    // with its zero.
    EXPECT_EQ(sizeof(DROPFILES) + longName.size() + 1 + 11 + 1, ::GlobalSize(list));
    auto drop = reinterpret_cast<HDROP>(list);
    EXPECT_EQ(2u, DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0));
    EXPECT_EQ(longName.size(), DragQueryFile(drop, 0, nullptr, 0));
    std::vector<char> buf(longName.size() + 1);
    EXPECT_EQ(longName.size(), DragQueryFile(drop, 0, buf.data(), static_cast<UINT>(buf.size())));
    EXPECT_EQ(longName, std::string(buf.data()));
    char small[8];
    // A buffer of 8 takes 7 characters and the zero; the result is the number copied, not the full
    // length of 10.
    EXPECT_EQ(7u, DragQueryFile(drop, 1, small, sizeof small));
    EXPECT_STREQ("/tmp/b.", small);
    EXPECT_EQ(0u, DragQueryFile(drop, 2, small, sizeof small));
    DragFinish(drop);

    EXPECT_EQ(nullptr, MvMakeDropFiles({}));
    // An empty name would put two zeros in a row, which marks the end of the list, so the whole
    // list is refused.
    EXPECT_EQ(nullptr, MvMakeDropFiles({CString("a"), CString("")}));
}

TEST(DropFiles, ABlockThatIsNotWellFormedListsNothing)
{
    struct Case {
        const char* what;
        DWORD pFiles;
        BOOL fWide;
        std::string tail; // the bytes after the head, up to the block's end
    };
    // A sound offset is 20, right after the head. The third case has it, but its name runs to the
    // block's end without a zero.
    const std::vector<Case> cases = {
        {"offset inside the head", 10, FALSE, std::string("a\0\0", 3)},
        {"offset past the block", 400, FALSE, std::string("a\0\0", 3)},
        {"a name without its zero", 20, FALSE, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(DROPFILES) + c.tail.size());
        ASSERT_NE(nullptr, block);
        auto* base = static_cast<char*>(::GlobalLock(block));
        DROPFILES head{};
        head.pFiles = c.pFiles;
        head.fWide = c.fWide;
        std::memcpy(base, &head, sizeof head);
        std::memcpy(base + sizeof head, c.tail.data(), c.tail.size());
        ::GlobalUnlock(block);
        // Shows that a failing call leaves the caller's buffer as it was.
        char buf[16] = "untouched";
        EXPECT_EQ(0u, DragQueryFile(reinterpret_cast<HDROP>(block), 0xFFFFFFFFu, nullptr, 0));
        EXPECT_EQ(0u, DragQueryFile(reinterpret_cast<HDROP>(block), 0, buf, sizeof buf));
        EXPECT_STREQ("untouched", buf);
        DragFinish(reinterpret_cast<HDROP>(block));
    }
    // A null handle counts as an empty list too.
    EXPECT_EQ(0u, DragQueryFile(nullptr, 0xFFFFFFFFu, nullptr, 0));
}

} // namespace dropfiles
