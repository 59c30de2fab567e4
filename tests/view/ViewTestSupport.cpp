/*
 * Starts the whole application in process and drives its page view with window messages, so the
 * view's own handlers do the work and tests read the results from pixels, objects and command
 * states. SetUp fills the pointers to the application, view and document that the other helpers
 * use, so nothing here works before it. The helpers send messages synchronously: when one returns,
 * the view has handled it. Hosted objects also need the control modules registered first, which
 * HostControlsAt100 does along with sizing the client and zoom.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include "tests/view/ViewTestSupport.h"

#include "dibcore/Blend.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "document/PalItem.h"
#include "document/PalRect.h"
#include "frame/MainFrm.h"
#include "imagectl/ImageCommands.h"
#include "platform/window/WndImpl.h"
#include "view/OverlayRuler.h"
#include "tests/common/TestSupport.h"
#include "tests/common/ToolkitKeys.h"
#include "frame/MainFrm.h"

namespace viewtest {

void ViewFixture::SetUp()
{
    apptest::ClearProfile();
    m_install = apptest::MakeInstallation();
    m_app = std::make_unique<apptest::TestApp>(m_install);
    ASSERT_TRUE(m_app->InitInstance());
    auto* pFrame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
    ASSERT_NE(pFrame, nullptr);
    // The page is composed with the cut-out pane put away; at start it covers the view.
    pFrame->m_bPicturePane = FALSE;
    pFrame->ShowControlBar(&pFrame->m_wndPicturePane, FALSE, FALSE);
    m_pView = dynamic_cast<CPalView*>(pFrame->GetActiveView());
    ASSERT_NE(m_pView, nullptr);
    m_pDoc = m_pView->GetDocument();
    ASSERT_NE(m_pDoc, nullptr);
    ASSERT_NE(m_pDoc->m_pCurPaper, nullptr);
}

void ViewFixture::TearDown()
{
    // The view and document pointers are not cleared here, so they must not be used afterwards. A
    // test may already have reset the application itself; a second reset then does nothing.
    m_app.reset();
}

void ViewFixture::RegisterPageControls()
{
    for (const char* module : {"/image.so", "/textctl.so"})
        ASSERT_EQ(S_OK, AfxOleRegisterServerModule((std::string(MIROVEL_STAGE_BIN) + module).c_str(), TRUE));
}

// The kind is set before the item exists, and object and item point at each other before the
// control is created. The object goes straight onto the paper's list. A failed creation is
// recorded as a test failure, but the object stays on the page and is still returned.
CPalOleObj* ViewFixture::AddHosted(const CRect& rect, int kind, REFCLSID clsid)
{
    auto* pObj = new CPalOleObj(rect, &Paper());
    pObj->SetKind(kind);
    auto* pItem = new CPalItem(&Doc(), pObj);
    pObj->SetItem(pItem);
    Paper().m_objects.AddTail(pObj);
    EXPECT_TRUE(pItem->CreateNewItem(clsid));
    return pObj;
}

CPalOleObj* ViewFixture::AddHosted(const CRect& rect, int kind, LPCTSTR progID)
{
    CLSID clsid = GUID_NULL;
    EXPECT_EQ(S_OK, CLSIDFromProgID(progID, &clsid));
    return AddHosted(rect, kind, clsid);
}

// Each call writes its bitmap into a temporary folder. The grey level is cut to a byte, so it must
// lie in 0..255; 256 would become 0.
CPalOleObj* ViewFixture::AddPicture(const CRect& rect, int w, int h, int grey, bool cutout)
{
    const std::string path = mvtest::MakeTempDir("hosted") + "/p.bmp";
    CDib dib;
    EXPECT_TRUE(dib.InitDibData(24, w, h, static_cast<BYTE>(grey)));
    EXPECT_TRUE(dib.SaveDibData(path.c_str()));
    if (cutout) {
        CDib alpha;
        EXPECT_TRUE(alpha.InitDibData(8, w, h, 255));
        // The alpha companion is on disk before InitImageOcx is given the picture's path.
        EXPECT_TRUE(alpha.SaveDibData(ConRgnFileName(path.c_str())));
    }
    CPalOleObj* pObj = AddHosted(rect, CPalObj::kKindImage, imagectl::kImageProgID);
    EXPECT_TRUE(pObj->GetItem()->InitImageOcx(path.c_str(), FALSE, FALSE));
    return pObj;
}

void ViewFixture::HostControlsAt100(int width, int height)
{
    RegisterPageControls();
    SetClient(width, height);
    m_pView->SetZoom(100.0f, FALSE, CRect(-1, -1, -1, -1));
}

CRect ViewFixture::Client()
{
    CRect r;
    m_pView->GetClientRect(&r);
    return r;
}

void ViewFixture::ComposeMode()
{
    auto* pFrame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
    ASSERT_NE(pFrame, nullptr);
    pFrame->m_nWorkMode = 2;
}

// Measures the client and changes the frame by the difference, because the space taken by borders
// and bars is not known beforehand. Bars may lay out anew at another size, so it measures again,
// with at most three moves.
void ViewFixture::SetClient(int width, int height)
{
    CWnd* pFrame = m_app->m_pMainWnd;
    // A maximized or minimized frame is restored first, so that the size set below is the one it
    // shows.
    pFrame->ShowWindow(SW_SHOWNORMAL);
    for (int i = 0; i < 3; ++i) {
        const CRect c = Client();
        if (c.Width() == width && c.Height() == height)
            return;
        CRect w;
        pFrame->GetWindowRect(&w);
        // With a client of 620 x 380 and 640 x 420 wanted, the frame grows by 20 and 40.
        pFrame->MoveWindow(w.left, w.top, w.Width() + width - c.Width(), w.Height() + height - c.Height());
    }
}

void ViewFixture::ShowOverlayRuler()
{
    SetClient(640, 420);
    Command(ID_ZOOM_100);
    Command(ID_VIEW_OVERLAY_TOOL);
    Paint();
    ASSERT_TRUE(m_pView->m_bShowOverlay);
}

// Invalidate is needed because UpdateWindow sends WM_PAINT only when something is waiting to be
// painted.
void ViewFixture::Paint()
{
    m_pView->Invalidate(FALSE);
    m_pView->UpdateWindow();
}

COLORREF ViewFixture::Pixel(int x, int y)
{
    CClientDC dc(m_pView);
    return dc.GetPixel(x, y);
}

void ViewFixture::Mouse(UINT message, UINT flags, CPoint client)
{
    m_pView->SendMessage(message, flags, MAKELPARAM(client.x, client.y));
}

void ViewFixture::Click(CPoint client, UINT flags)
{
    Mouse(WM_LBUTTONDOWN, flags | MK_LBUTTON, client);
    Mouse(WM_LBUTTONUP, flags, client);
}

// Multiplying before dividing makes the last move land exactly on the end point: 0 to 90 in 4
// steps gives 22, 45, 67, 90. With no steps the button goes down and up without a move.
void ViewFixture::Drag(CPoint from, CPoint to, UINT flags, int steps)
{
    Mouse(WM_LBUTTONDOWN, flags | MK_LBUTTON, from);
    for (int i = 1; i <= steps; ++i) {
        const CPoint p(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        Mouse(WM_MOUSEMOVE, flags | MK_LBUTTON, p);
    }
    Mouse(WM_LBUTTONUP, flags, to);
}

void ViewFixture::Key(UINT message, UINT key)
{
    m_pView->SendMessage(message, key, 1);
}

// The letter must be a capital: 'Z' is 25 past 'A' and so gives Qt::Key_Z.
void ViewFixture::CtrlKey(char letter)
{
    m_pView->SetFocus();
    ASSERT_TRUE(mvtest::PressKey(*m_pView, Qt::Key_A + (letter - 'A'), true, *m_app)) << "keys left unhandled";
}

void ViewFixture::Command(UINT nID)
{
    m_pView->SendMessage(WM_COMMAND, nID, 0);
}

int ViewFixture::Enabled(UINT nID)
{
    EnableProbe ui;
    ui.m_nID = nID;
    // FALSE keeps a command without a handler from being disabled by default, so -1 stays distinct
    // from 0.
    ui.DoUpdate(m_pView, FALSE);
    return ui.m_nEnabled;
}

CPalObj* ViewFixture::AddRect(int l, int t, int r, int b)
{
    auto* p = new CPalRect(l, t, &Paper());
    p->SetRect(l, t, r, b);
    Paper().AddObject(p, FALSE);
    return p;
}

CPoint ViewFixture::ToClient(CPoint page)
{
    m_pView->PageToClient(page);
    return page;
}

std::vector<CPalObj*> ObjectsOf(CPalPaper& paper)
{
    std::vector<CPalObj*> v;
    for (POSITION pos = paper.m_objects.GetHeadPosition(); pos;)
        v.push_back(static_cast<CPalObj*>(paper.m_objects.GetNext(pos)));
    return v;
}

bool ViewFixture::SendAnswered(CWnd* pTarget, UINT nID, std::function<bool()> answer)
{
    // A command that shows no dialog leaves the timer behind: it must not act later.
    auto answered = std::make_shared<bool>(false);
    auto live = std::make_shared<bool>(true);
    // The timer fires in the next event loop to run, which is the dialog's modal loop while
    // SendMessage below is still waiting. The flags are shared and captured by value because the
    // callback can outlive this call.
    QTimer::singleShot(0, [answered, live, answer] {
        if (*live)
            *answered = answer();
    });
    pTarget->SendMessage(WM_COMMAND, nID, 0);
    *live = false;
    return *answered;
}

bool GiveHalfMask(CPalOleObj* pObj, int w, int h, int opacity)
{
    CPalItem* pItem = pObj ? pObj->GetItem() : nullptr;
    CDib mask;
    if (!pItem || !mask.InitDibData(8, w, h, 255) || !mask.ConvertToGray(1))
        return false;
    // Rows are stepped by GetLineBytes and not by w, since DIB rows are padded to four bytes: 10
    // pixels of 8 bits take 12. An odd width rounds down, so 41 clears 20 columns.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            mask.m_pBits[static_cast<size_t>(y) * mask.GetLineBytes() + static_cast<size_t>(x)] = 0;
    CBlend blend;
    blend.m_rect = CRect(0, 0, w, h);
    blend.m_nWidth = w;
    blend.m_nHeight = h;
    blend.m_nAlpha = opacity;
    pItem->SetBlendFile(reinterpret_cast<LONG_PTR>(&mask), reinterpret_cast<LONG_PTR>(&blend));
    return pItem->GetBlend() != 0;
}

std::string WriteHollowFrame(const std::string& path)
{
    CDib frame, alpha;
    EXPECT_TRUE(frame.InitDibData(24, 60, 60, 0));
    // A 24-bit pixel is stored blue, green, red, so offset 2 is the red byte; for x = 5 that is
    // byte 17 of the row.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            frame.m_pBits[static_cast<size_t>(y) * frame.GetLineBytes() + static_cast<size_t>(x) * 3 + 2] =
                255;
    EXPECT_TRUE(frame.SaveDibData(path.c_str()));
    EXPECT_TRUE(alpha.InitDibData(8, 60, 60, 255));
    EXPECT_TRUE(alpha.ConvertToGray(1));
    // Clears 40 x 40 pixels and leaves a border of 10 on each side. The hole is centred, so the
    // rows' storage order makes no difference.
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 50; ++x)
            alpha.m_pBits[static_cast<size_t>(y) * alpha.GetLineBytes() + x] = 0;
    EXPECT_TRUE(alpha.SaveDibData(ConAphpaFileName(path.c_str())));
    return path;
}

// The message goes straight to the dialog, so a disabled button does not stop it. For an id
// without a control it is still sent, with a null handle.
void Press(CDialog& d, int id)
{
    CWnd* w = d.GetDlgItem(id);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(w ? w->m_hWnd : nullptr));
}

} // namespace viewtest
