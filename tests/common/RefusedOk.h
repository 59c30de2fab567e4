// A dialog that refuses OK, driven from inside its modal loop over an owner window of its own, as a
// user meets it: each message a refusal shows is answered, and what stood on the screen at that
// moment is kept, so that a test can tell that the refusing dialog stayed up, that the message
// belonged to it (and so stays above it and hands the focus back to it), and that the owner takes
// input again once the dialog has ended.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/Afx.h"

namespace mvtest {

struct RefusalSeen {
    CString text;
    HWND boxOwner = nullptr;    // the window the message belonged to
    bool dialogShown = false;   // the dialog was on the screen under it
    bool ownerDisabled = false; // the dialog's owner took no input meanwhile
};

struct RefusedOkRun {
    INT_PTR result = -1;
    HWND dialog = nullptr; // the dialog's window while it was up
    std::vector<RefusalSeen> boxes;
    bool upAfterRefusal = false; // the dialog was still shown and modal once the refusal was answered
    bool ownerEnabledAfter = false;
};

class RefusalOwner : public CWnd {
public:
    RefusalOwner()
    {
        CreateEx(0, AfxRegisterWndClass(0), "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr);
        ShowWindow(SW_SHOW);
    }
    ~RefusalOwner() override
    {
        if (m_hWnd)
            DestroyWindow();
    }

    // Runs dlg (made with this window as its parent): refuse puts what OK must refuse into it and
    // presses OK; mend puts it right and presses OK again. Takes over the modal hook: the messages
    // get their default answer, other questions go to the user.
    RefusedOkRun Run(CDialog& dlg, const std::function<void(CDialog&)>& refuse,
                     const std::function<void(CDialog&)>& mend)
    {
        RefusedOkRun run;
        MvSetModalHook([&](MvModalQuestion& q) {
            if (q.kind != MV_MODAL_MESSAGEBOX)
                return MV_MODAL_ASK_USER;
            run.boxes.push_back({q.text, q.owner, dlg.m_hWnd && ::IsWindowVisible(dlg.m_hWnd) != FALSE,
                                 !::IsWindowEnabled(m_hWnd)});
            return MvDefaultMessageBoxAnswer(q.type);
        });
        m_script = [&] {
            run.dialog = dlg.m_hWnd;
            refuse(dlg);
            run.upAfterRefusal = ::IsWindow(dlg.m_hWnd) && ::IsWindowVisible(dlg.m_hWnd) && dlg.ContinueModal();
            mend(dlg);
            // A dialog that took neither answer must not keep the test waiting.
            if (::IsWindow(dlg.m_hWnd) && dlg.ContinueModal())
                dlg.EndDialog(IDCANCEL);
        };
        PostMessage(kRunScript);
        run.result = dlg.DoModal();
        MvSetModalHook(nullptr);
        m_script = nullptr;
        run.ownerEnabledAfter = ::IsWindowEnabled(m_hWnd) != FALSE;
        return run;
    }

    // A step of Run: each field in turn typed into (a null text: the button of that id clicked),
    // then OK.
    struct Input {
        int id;
        const char* text;
    };
    static std::function<void(CDialog&)> TypeThenOk(std::vector<Input> inputs)
    {
        return [inputs](CDialog& dlg) {
            for (const Input& in : inputs) {
                if (!in.text) {
                    Press(dlg, in.id);
                    continue;
                }
                CWnd* field = dlg.GetDlgItem(in.id);
                if (!field) {
                    ADD_FAILURE() << "the dialog has no field " << in.id;
                    continue;
                }
                field->SetFocus();
                dlg.SetDlgItemText(in.id, in.text);
            }
            Press(dlg, IDOK);
        };
    }
    static void Press(CDialog& dlg, int id)
    {
        CWnd* w = dlg.GetDlgItem(id);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(w ? w->m_hWnd : nullptr));
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunScript && m_script) {
            auto script = std::move(m_script);
            m_script = nullptr;
            script();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    static constexpr UINT kRunScript = WM_APP + 0x3A1;
    std::function<void()> m_script;
};

// What every dialog that refuses OK must do.
inline void ExpectRefusalKeptTheDialog(const RefusedOkRun& run)
{
    ASSERT_NE(run.dialog, nullptr) << "the dialog never came up";
    EXPECT_FALSE(run.boxes.empty()) << "OK was not refused";
    for (const RefusalSeen& box : run.boxes) {
        SCOPED_TRACE(box.text.GetString());
        EXPECT_EQ(box.boxOwner, run.dialog) << "the message belongs to the dialog that refused";
        EXPECT_TRUE(box.dialogShown);
        EXPECT_TRUE(box.ownerDisabled);
    }
    EXPECT_TRUE(run.upAfterRefusal) << "the refused OK ended the dialog";
    EXPECT_EQ(run.result, IDOK) << "the mended value was not taken";
    EXPECT_TRUE(run.ownerEnabledAfter) << "the owner stayed disabled";
}

} // namespace mvtest
