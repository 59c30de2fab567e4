// The editor started offscreen with its main frame, document and page view, and helpers that
// drive the view by its messages and read what it painted.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/PalDoc.h"
#include "document/PalObj.h"
#include "document/PalOleObj.h"
#include "document/PalPaper.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/MessagePump.h"
#include "view/PalView.h"

namespace viewtest {

// Records what an update handler said.
class EnableProbe : public CCmdUI {
public:
    void Enable(BOOL bOn) override { m_nEnabled = bOn ? 1 : 0; }
    void SetCheck(int nCheck) override { m_nCheck = nCheck; }
    int m_nEnabled = -1;
    int m_nCheck = -1;
};

class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CPalView& View() { return *m_pView; }
    CPalDoc& Doc() { return *m_pDoc; }
    CPalPaper& Paper() { return *m_pDoc->m_pCurPaper; }
    // Registers the staged image and text controls, which picture and text objects host.
    static void RegisterPageControls();
    // The controls registered, a client of width x height and zoom 100.
    void HostControlsAt100(int width, int height);
    // Resizes the main frame so that the view's client area is width x height.
    void SetClient(int width, int height);
    // The main window composing, so that the view shows the page (its print commands ask it).
    void ComposeMode();
    // A client of 640 x 420 at zoom 100 with the overlay ruler shown and laid out by a paint.
    void ShowOverlayRuler();
    CRect Client();
    // Paints the view now (its own WM_PAINT) and reads a pixel of its window picture.
    void Paint();
    COLORREF Pixel(int x, int y);
    // Mouse and key messages as the window layer sends them.
    void Mouse(UINT message, UINT flags, CPoint client);
    void Click(CPoint client, UINT flags = 0);
    void Drag(CPoint from, CPoint to, UINT flags = 0, int steps = 4);
    void Key(UINT message, UINT key);
    // Ctrl with a letter pressed and released on the view's window as the toolkit reports real keys;
    // the application's message loop (message filters, the frame's accelerators) then runs until
    // no key message is left.
    void CtrlKey(char letter);
    void Command(UINT nID);
    // What the view's update handler says of a command: 1 enabled, 0 disabled, -1 nothing.
    int Enabled(UINT nID);
    // A hosted object on the page whose item holds the control of a class, kind set first as the
    // insertion commands do.
    CPalOleObj* AddHosted(const CRect& rect, int kind, REFCLSID clsid);
    CPalOleObj* AddHosted(const CRect& rect, int kind, LPCTSTR progID);
    // A picture object holding a w x h picture of one grey level (controls registered); a cut-out
    // carries an alpha of its own (opaque), as composing gives it.
    CPalOleObj* AddPicture(const CRect& rect, int w, int h, int grey = 128, bool cutout = false);
    // A rectangle on the page (page units), not recorded.
    CPalObj* AddRect(int l, int t, int r, int b);
    // Page units to client pixels.
    CPoint ToClient(CPoint page);
    // Sends the command (to the view unless a target is given); the script answers the dialog of
    // that class once it is up and must end it. False when no such dialog came up.
    template <class Dlg>
    bool AnswerDialog(UINT nID, std::function<void(Dlg&)> script, CWnd* pTarget = nullptr)
    {
        return SendAnswered(pTarget ? pTarget : m_pView, nID, [script] {
            Dlg* d = mvtest::ShownDialog<Dlg>();
            if (!d)
                return false;
            script(*d);
            return true;
        });
    }
    // Sends the command and, once its modal loop runs, calls answer once; whether answer said it
    // found what it answers.
    static bool SendAnswered(CWnd* pTarget, UINT nID, std::function<bool()> answer);

    std::string m_install;
    std::unique_ptr<apptest::TestApp> m_app;
    CPalView* m_pView = nullptr;
    CPalDoc* m_pDoc = nullptr;
};

// Gives the picture object's control a blend over its whole w x h picture whose mask hides the
// left half, at the opacity (0..255); whether the control took it.
bool GiveHalfMask(CPalOleObj* pObj, int w, int h, int opacity);

// Writes a 60 x 60 red frame picture at path whose alpha companion leaves its middle (10 ... 50 each
// way) transparent; the path.
std::string WriteHollowFrame(const std::string& path);

// A button of a dialog pressed as its click reports it.
void Press(CDialog& d, int id);

// The objects of a page, bottom first.
std::vector<CPalObj*> ObjectsOf(CPalPaper& paper);

} // namespace viewtest
