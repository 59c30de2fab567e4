// The view's clipboard under a virtual X display with another program (xclip) on the other side:
// a copy is listed as the type "Mirovel" holding the object list; damaged bytes xclip puts there
// paste to the archive error; a PNG it puts pastes as a picture object. The outer test starts this
// program again under a virtual display; ours is put first, as a program without user input cannot take
// the clipboard back from a later owner.
#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "document/PalOleObj.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/TestSupport.h"
#include "tests/view/ViewTestSupport.h"
#include "tests/window/ClipboardTestSupport.h"
#include "tests/window/WindowTestSupport.h"

namespace {

using viewtest::ViewFixture;

// Runs a command on a thread while this thread dispatches its messages, which serves the
// clipboard to the command; its output.
std::string RunServing(const std::string& cmd)
{
    std::string out;
    std::atomic<bool> done{false};
    std::thread t([&] {
        out = mvtest::CommandOutput(cmd);
        done = true;
    });
    wintest::PumpUntil([&] { return done.load(); }, 20000);
    t.join();
    return out;
}

bool PutByXclip(const std::string& type, const std::string& path)
{
    return std::system(("xclip -selection clipboard -t '" + type + "' -i '" + path + "' >/dev/null 2>&1").c_str()) ==
           0;
}

class ClipboardViewOnDisplay : public ViewFixture {
protected:
    void SetUp() override
    {
        if (!mvtest::OnTestDisplay())
            GTEST_SKIP() << "runs under a display (ClipboardViewUnderX starts it)";
        ViewFixture::SetUp();
        HostControlsAt100(800, 600);
        m_dir = mvtest::MakeTempDir("xclip");
        MvSetModalHook([this](MvModalQuestion& q) {
            m_messages.push_back(q.text.GetString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        MvSetModalHook(nullptr);
        if (m_pView)
            ViewFixture::TearDown();
    }
    std::string m_dir;
    std::vector<std::string> m_messages;
};

TEST_F(ClipboardViewOnDisplay, ACopyIsListedAsMirovelHoldingTheObjectList)
{
    CPalObj* pRect = AddRect(100, 100, 200, 150);
    View().SelectPalObj(pRect, FALSE, FALSE);
    View().SendMessage(WM_COMMAND, ID_EDIT_COPY);
    const std::vector<BYTE> ours = cliptest::ReadBlock(cfPalObjects);
    ASSERT_FALSE(ours.empty());
    const std::string targets = RunServing("xclip -selection clipboard -o -t TARGETS 2>&1");
    EXPECT_NE(std::string::npos, targets.find("Mirovel")) << targets;
    const std::string seen = RunServing("xclip -selection clipboard -o -t Mirovel 2>&1");
    EXPECT_EQ(std::string(ours.begin(), ours.end()), seen);
}

TEST_F(ClipboardViewOnDisplay, DamagedBytesPutByAnotherProgramPasteToTheArchiveError)
{
    AddRect(100, 100, 200, 150);
    const std::string path = m_dir + "/damaged";
    const std::string damaged("\x02\x00\xff\xff\x00\x00\x07\x00CPalR", 13);
    std::ofstream(path, std::ios::binary) << damaged;
    ASSERT_TRUE(PutByXclip("Mirovel", path));
    // Our own copy of the test before may still be listed until the other program's claim arrives.
    ASSERT_TRUE(wintest::PumpUntil(
        [&] {
            const std::vector<BYTE> now = cliptest::ReadBlock(cfPalObjects);
            return std::string(now.begin(), now.end()) == damaged;
        },
        10000));
    View().SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    EXPECT_EQ(1u, m_messages.size());
    EXPECT_EQ(1, Paper().m_objects.GetCount());
    EXPECT_EQ(0, Doc().GetUndoCount());
}

TEST_F(ClipboardViewOnDisplay, APngPutByAnotherProgramPastesAsAPictureObject)
{
    QImage img(24, 16, QImage::Format_RGB32);
    img.fill(qRgb(30, 140, 200));
    const std::string path = m_dir + "/picture.png";
    ASSERT_TRUE(img.save(QString::fromStdString(path), "PNG"));
    ASSERT_TRUE(PutByXclip("image/png", path));
    ASSERT_TRUE(wintest::PumpUntil([] { return ::IsClipboardFormatAvailable(CF_DIB) != FALSE; }, 10000));
    View().SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    ASSERT_EQ(1, Paper().m_objects.GetCount());
    auto* pPicture = dynamic_cast<CPalOleObj*>(static_cast<CObject*>(Paper().m_objects.GetHead()));
    ASSERT_NE(pPicture, nullptr);
    EXPECT_EQ(CPalObj::kKindImage, pPicture->GetKind());
    EXPECT_EQ(CSize(25, 17), pPicture->m_rect.Size()) << "24 x 16 pixels in page units";
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(UNDO_PASTE, Doc().GetUndoRecord(0)->m_nKind);
}

TEST(ClipboardViewUnderX, XclipAndTheViewShareTheClipboard)
{
    if (mvtest::OnTestDisplay())
        GTEST_SKIP() << "already under a display";
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb", "xclip"}));
    EXPECT_TRUE(mvtest::PassesUnderDisplay("ClipboardViewOnDisplay.*", "[  PASSED  ] 3 tests."));
}

} // namespace
