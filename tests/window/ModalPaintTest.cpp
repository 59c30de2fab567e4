// Windows behind a toolkit dialog keep their paint: a message box, the file and colour dialogs run
// modally while the thread's messages are still handled, so a window invalidated meanwhile is
// painted before the box is answered. The outer test starts this program again under a virtual
// display, where the box is a real window that the inner test closes itself. There a question's
// buttons also answer to their underlined letters, alone or with Alt, and Escape cancels, as the
// platform's questions do; the keys are the display's own (xdotool).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/Afx.h"
#include "tests/common/DisplayRun.h"
#include "tests/window/WindowTestSupport.h"

namespace modalpainttest {

// Looks at the box this often; gives it up, answered, after kGiveUpTicks looks (30 s).
constexpr int kTickMs = 20;
constexpr int kGiveUpTicks = 1500;

TEST(ModalPaintOnDisplay, AWindowInvalidatedUnderAMessageBoxIsPaintedBeforeTheAnswer)
{
    if (!mvtest::OnTestDisplay())
        GTEST_SKIP() << "runs under a display (ModalPaintUnderX starts it)";
    wintest::CTestWnd wnd;
    int paints = 0;
    wnd.onMessage = [&](UINT message, WPARAM, LPARAM, bool&) -> LRESULT {
        paints += message == WM_PAINT;
        return 0;
    };
    ASSERT_TRUE(wnd.CreateTop());
    wintest::DrainMessages();
    int before = -1, ticks = 0;
    bool boxSeen = false, gaveUp = false;
    QTimer look;
    look.setInterval(kTickMs);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible())
            return;
        boxSeen = true;
        if (before < 0) {
            // The box is up: the window needs painting now.
            before = paints;
            ::InvalidateRect(wnd.m_hWnd, nullptr, FALSE);
            return;
        }
        gaveUp = ++ticks >= kGiveUpTicks;
        if (paints > before || gaveUp) {
            look.stop();
            box->close();
        }
    });
    look.start();
    ::MessageBox(wnd.m_hWnd, "Keep painting?", "Mirovel", MB_OKCANCEL | MB_ICONQUESTION);
    look.stop();
    ASSERT_TRUE(boxSeen) << "no message box came up";
    EXPECT_FALSE(gaveUp) << "the window was not painted while the box was up (gave up after 30 s)";
    EXPECT_GT(paints, before);
    wnd.DestroyWindow();
}

TEST(ModalPaintUnderX, WindowsBehindAMessageBoxArePainted)
{
    if (mvtest::OnTestDisplay())
        GTEST_SKIP() << "already under a display";
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb"}));
    EXPECT_TRUE(mvtest::PassesUnderDisplay("ModalPaintOnDisplay.*", "[  PASSED  ] 1 test."));
}

TEST(MessageBoxKeysOnDisplay, TheUnderlinedLettersAndEscapeAnswerTheQuestion)
{
    if (!mvtest::OnTestDisplay())
        GTEST_SKIP() << "runs under a display (MessageBoxKeysUnderX starts it)";
    struct Case {
        UINT type;
        const char* keys; // as xdotool names them
        int answer;
    };
    const std::vector<Case> cases = {
        {MB_YESNOCANCEL, "n", IDNO},      {MB_YESNOCANCEL, "alt+n", IDNO},      {MB_YESNOCANCEL, "y", IDYES},
        {MB_YESNOCANCEL, "alt+y", IDYES}, {MB_YESNOCANCEL, "Escape", IDCANCEL}, {MB_YESNO, "n", IDNO},
        {MB_RETRYCANCEL, "r", IDRETRY},   {MB_ABORTRETRYIGNORE, "i", IDIGNORE},
    };
    wintest::CTestWnd wnd;
    ASSERT_TRUE(wnd.CreateTop());
    wintest::DrainMessages();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        int ticks = 0;
        bool typed = false;
        QTimer look;
        look.setInterval(kTickMs);
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (++ticks >= kGiveUpTicks) {
                look.stop();
                if (box)
                    box->close();
                return;
            }
            // Typed once the box has the display's keyboard.
            if (typed || !box || !box->isVisible() || !box->isActiveWindow())
                return;
            typed = true;
            mvtest::CommandOutput(std::string("xdotool key ") + c.keys);
        });
        look.start();
        const int answer =
            ::MessageBox(wnd.m_hWnd, "Save changes to page.orv?", "Mirovel", c.type | MB_ICONQUESTION);
        look.stop();
        ASSERT_TRUE(typed) << "the question never came up with the keyboard";
        EXPECT_LT(ticks, kGiveUpTicks) << "the keys did not answer (closed after 30 s)";
        EXPECT_EQ(answer, c.answer);
    }
    wnd.DestroyWindow();
}

TEST(MessageBoxKeysUnderX, AQuestionAnswersToItsButtonsKeys)
{
    if (mvtest::OnTestDisplay())
        GTEST_SKIP() << "already under a display";
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb", "xdotool"}));
    EXPECT_TRUE(mvtest::PassesUnderDisplay("MessageBoxKeysOnDisplay.*", "[  PASSED  ] 1 test."));
}

} // namespace modalpainttest
