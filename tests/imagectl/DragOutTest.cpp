// What a drop of a control's selection leaves: the part, white outside the selection, its alpha
// companion over the same rectangle, and the part's displayed size; nothing when it cannot write.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibRegion.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/base/Folders.h"
#include "platform/ole/DragDrop.h"
#include "platform/shell/FileOp.h"
#include "tests/common/TestSupport.h"
#include "tests/imagectl/FrameSite.h"
#include "tests/imagectl/ImageTestSupport.h"

namespace imagedragout {

namespace fs = std::filesystem;

// Writes the selected part of a picture shown in a live control to a file and checks what reaches
// the disk, first by calling the write directly and then through scripted drags. The base fixture
// sites a control on a 160 x 100 picture; the tests put a selection straight into the control's
// document and read the part and its companion back. The derived fixture adds a second window that
// opens the file during its drop. Statics of the control class carry the dropped part's displayed
// size, so they are cleared before and after a test.
class DragOut : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = mvtest::MakeTempDir("dragout");
        const std::string path = m_dir + "/p.bmp";
        ASSERT_TRUE(imagetest::WritePicture(path, 160, 100, 24,
                                            [](int x, int y) { return RGB(x, y, 90); }));
        ASSERT_TRUE(m_top.CreateEx(0, nullptr, "container", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                                   nullptr));
        m_ctl = new CImageCtrl;
        // Shown at twice its size.
        m_site = std::make_unique<imagetest::FrameSite>(&m_top, CRect(10, 10, 330, 210));
        ASSERT_TRUE(m_ctl->InitImageOcx(path.c_str(), FALSE, FALSE));
        ASSERT_EQ(S_OK, m_site->Activate(m_ctl, false));
        m_ctl->StopOutlineThread();
        // These statics belong to the class and outlive the control, so a size or name left by an
        // earlier test in the same process would otherwise reach this one.
        CImageCtrl::s_sizeDragOut = CSize(0, 0);
        CImageCtrl::s_strDragOutFile.Empty();
    }
    void TearDown() override
    {
        CImageCtrl::s_sizeDragOut = CSize(0, 0);
        CImageCtrl::s_strDragOutFile.Empty();
        // The control is closed and taken off its site before its reference goes. The site object
        // outlives all of this, since the fixture's members are destroyed after TearDown.
        m_ctl->Close(OLECLOSE_NOSAVE);
        m_ctl->SetClientSite(nullptr);
        m_ctl->Release();
        m_top.DestroyWindow();
    }
    // Swaps the document's selection directly, freeing the old one. rc is in picture pixels with
    // right and bottom exclusive, so (20, 10, 60, 50) is 40 x 40. A failed ASSERT in here leaves
    // just this helper; the caller runs on.
    void Select(CRect rc, int shape)
    {
        CImageDoc* doc = m_ctl->m_pDoc;
        delete doc->m_pSelection;
        doc->m_pSelection = new CDibRegion;
        ASSERT_TRUE(doc->m_pSelection->InitRegion(160, 100, 255));
        ASSERT_TRUE(doc->m_pSelection->AddSelect(rc, shape));
    }
    std::string Drop() const { return m_dir + "/x drag.bmp"; }

    std::string m_dir;
    CWnd m_top;
    CImageCtrl* m_ctl = nullptr;
    std::unique_ptr<imagetest::FrameSite> m_site;
};

TEST_F(DragOut, TheDroppedPartIsTheBoundingRectangleWithItsCompanionOverTheSameRectangle)
{
    // The part starts at (20, 10), so its pixel (20, 20) is (40, 30) of the picture, the ellipse's
    // centre, which SetUp coloured RGB(40, 30, 90). The part's corner (0, 0) lies outside the
    // curve.
    Select(CRect(20, 10, 60, 50), RGN_SHAPE_ELLIPSE);
    ASSERT_TRUE(m_ctl->WriteDragFile(Drop().c_str()));
    CDib part, alpha;
    ASSERT_NE(0, part.InitDibData(Drop().c_str()));
    ASSERT_NE(0, alpha.InitRgnDib(ConRgnFileName(Drop().c_str()).GetString()));
    EXPECT_EQ(CSize(40, 40), CSize(part.GetImgWidth(), part.GetImgHeight()));
    EXPECT_EQ(CSize(40, 40), CSize(alpha.GetImgWidth(), alpha.GetImgHeight()));
    // Inside the ellipse the picture, outside it white; the companion the same way, 255 and 0.
    EXPECT_EQ(RGB(40, 30, 90), part.GetPointColor(20, 20));
    EXPECT_EQ(RGB(255, 255, 255), part.GetPointColor(0, 0));
    EXPECT_EQ(255, GetRValue(alpha.GetPointColor(20, 20)));
    EXPECT_EQ(0, GetRValue(alpha.GetPointColor(0, 0)));
    // Shown at twice its size, the part was 80 x 80 pixels on screen.
    EXPECT_EQ(CSize(80, 80), CImageCtrl::s_sizeDragOut);

    // A control of this process loading the dropped file starts at that size.
    CImageCtrl* receiver = new CImageCtrl;
    // This control has no site that could give it a size and the file holds 40 x 40 pixels, so the
    // 80 x 80 below has to come from the static.
    ASSERT_TRUE(receiver->InitImageOcx(Drop().c_str(), FALSE, FALSE));
    int cx = 0, cy = 0;
    receiver->GetControlSize(&cx, &cy);
    EXPECT_NEAR(80, cx, 1);
    EXPECT_NEAR(80, cy, 1);
    receiver->Release();
}

TEST_F(DragOut, ARectangleAtThePicturesEdgeKeepsItsCompanionInsideThePicture)
{
    // Grown twice, the selection would reach past the picture; the companion stays the part's size.
    Select(CRect(0, 60, 50, 100), RGN_SHAPE_RECT);
    ASSERT_TRUE(m_ctl->WriteDragFile(Drop().c_str()));
    CDib part, alpha;
    ASSERT_NE(0, part.InitDibData(Drop().c_str()));
    ASSERT_NE(0, alpha.InitRgnDib(ConRgnFileName(Drop().c_str()).GetString()));
    EXPECT_EQ(CSize(50, 40), CSize(part.GetImgWidth(), part.GetImgHeight()));
    EXPECT_EQ(CSize(50, 40), CSize(alpha.GetImgWidth(), alpha.GetImgHeight()));
    // Two opposite corners and the middle. The part starts at row 60, so (49, 39) is (49, 99) of
    // the picture, its last row, and must read RGB(49, 99, 90).
    for (CPoint at : {CPoint(0, 0), CPoint(49, 39), CPoint(25, 20)}) {
        EXPECT_EQ(RGB(at.x, 60 + at.y, 90), part.GetPointColor(at.x, at.y)) << at.x << "," << at.y;
        EXPECT_EQ(255, GetRValue(alpha.GetPointColor(at.x, at.y))) << at.x << "," << at.y;
    }
    EXPECT_EQ(CSize(100, 80), CImageCtrl::s_sizeDragOut);
}

TEST_F(DragOut, NothingIsLeftWhenThereIsNoSelectionOrTheFolderIsMissing)
{
    // SetUp makes no selection, so this call has nothing to write.
    EXPECT_FALSE(m_ctl->WriteDragFile(Drop().c_str()));
    EXPECT_FALSE(fs::exists(Drop()));

    Select(CRect(20, 10, 60, 50), RGN_SHAPE_RECT);
    // The folder "gone" is not created by the test, and the write must not create it either.
    const std::string missing = m_dir + "/gone/drag.bmp";
    EXPECT_FALSE(m_ctl->WriteDragFile(missing.c_str()));
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_FALSE(fs::exists(ConRgnFileName(missing.c_str()).GetString()));

    // The companion's name taken by a folder: the part written first goes again.
    ASSERT_TRUE(fs::create_directory(ConRgnFileName(Drop().c_str()).GetString()));
    EXPECT_FALSE(m_ctl->WriteDragFile(Drop().c_str()));
    EXPECT_FALSE(fs::exists(Drop()));
    // Still the value from SetUp: none of the three failed writes may record a size, or the next
    // control to load a file could start at it.
    EXPECT_EQ(CSize(0, 0), CImageCtrl::s_sizeDragOut);
}

// A window of another program, say, that takes dropped files and looks at the first one at the drop.
class FileReceiver : public COleDropTarget {
public:
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) override { return DROPEFFECT_COPY; }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) override { return DROPEFFECT_COPY; }
    // Opens the picture while the drop is still running, so a source that wrote its file after the
    // drop would leave m_size at 0 x 0. The path is recorded even when the picture cannot be
    // loaded.
    BOOL OnDrop(CWnd*, COleDataObject* pData, DROPEFFECT, CPoint) override
    {
        HGLOBAL h = pData->GetGlobalData(CF_HDROP);
        if (!h)
            return FALSE;
        char path[1024] = {};
        DragQueryFile(reinterpret_cast<HDROP>(h), 0, path, sizeof path);
        // DragQueryFile has copied the name into path by now, so releasing the handle does not
        // affect it.
        DragFinish(reinterpret_cast<HDROP>(h));
        m_path = path;
        CDib part;
        if (part.InitDibData(path) != 0)
            m_size = CSize(part.GetImgWidth(), part.GetImgHeight());
        return TRUE;
    }
    std::string m_path;
    CSize m_size{0, 0};
};

// The bytes written to drag files in the temporary folder (their names are reserved empty).
std::uintmax_t DragFileBytes()
{
    // Adds up sizes instead of counting files, since a reserved name is there without any content.
    // Subfolders are not entered.
    std::uintmax_t bytes = 0;
    for (const auto& e : fs::directory_iterator(MvGetTempFolder().GetString()))
        if (e.path().filename().string().find("drag.bmp") != std::string::npos)
            bytes += e.file_size();
    return bytes;
}

class DragOutDrag : public DragOut {
protected:
    // The base comes first because Select needs the loaded document. The second window starts at x
    // = 700, clear of the container, which ends at 600.
    void SetUp() override
    {
        DragOut::SetUp();
        ASSERT_TRUE(m_other.CreateEx(0, nullptr, "receiver", WS_OVERLAPPED | WS_VISIBLE, 700, 0, 200, 200, nullptr,
                                     nullptr));
        ASSERT_TRUE(m_receiver.Register(&m_other));
        Select(CRect(20, 10, 60, 50), RGN_SHAPE_ELLIPSE);
    }
    void TearDown() override
    {
        // The drop target is revoked while its window still exists, and the control goes last.
        m_receiver.Revoke();
        m_other.DestroyWindow();
        DragOut::TearDown();
    }
    // Steps from the control's middle to a screen point, then a release or Escape there.
    void DragTo(CPoint end, bool escape)
    {
        // Client coordinates of the control, turned into screen coordinates because the script
        // works on the screen.
        CPoint start(40, 40);
        m_ctl->ClientToScreen(&start);
        // The end point comes twice: once with the button held, so that the window there is
        // entered, then with the button up or with Escape.
        std::vector<MvDragStep> steps{{start, MK_LBUTTON, FALSE}, {end, MK_LBUTTON, FALSE}};
        steps.push_back(escape ? MvDragStep{end, MK_LBUTTON, TRUE} : MvDragStep{end, 0, FALSE});
        // The script has to be in place before BeginDragOut, which runs the drag to its end with
        // these steps.
        MvScriptNextDrag(steps);
        m_ctl->BeginDragOut();
    }
    CPoint OnReceiver()
    {
        CPoint p(50, 50);
        m_other.ClientToScreen(&p);
        return p;
    }

    CWnd m_other;
    FileReceiver m_receiver;
};

TEST_F(DragOutDrag, TheSelectionDroppedOnAnotherWindowIsWrittenBeforeItReadsIt)
{
    DragTo(OnReceiver(), false);
    // A path here proves that OnDrop ran and was given a file; the size below proves the file was
    // complete at that moment.
    ASSERT_FALSE(m_receiver.m_path.empty());
    EXPECT_NE(std::string::npos, m_receiver.m_path.find("drag.bmp"));
    EXPECT_EQ(CSize(40, 40), m_receiver.m_size);
    EXPECT_TRUE(fs::exists(ConRgnFileName(m_receiver.m_path.c_str()).GetString()));
    EXPECT_EQ(CSize(80, 80), CImageCtrl::s_sizeDragOut);
}

TEST_F(DragOutDrag, EscapeAReleaseOverNothingOrOverTheControlItselfWriteNothing)
{
    // A baseline is needed because the temporary folder may already hold drag files from earlier
    // drags.
    const std::uintmax_t before = DragFileBytes();
    DragTo(OnReceiver(), true);
    // Outside both windows: the container covers 600 x 400 from the origin and the receiver spans
    // 700 to 900 across and 0 to 200 down.
    DragTo(CPoint(1500, 1000), false);
    CPoint onItself(60, 60);
    m_ctl->ClientToScreen(&onItself);
    DragTo(onItself, false); // the control's own target refuses every drag
    EXPECT_TRUE(m_receiver.m_path.empty());
    EXPECT_EQ(before, DragFileBytes());
    EXPECT_EQ(CSize(0, 0), CImageCtrl::s_sizeDragOut);
}

TEST_F(DragOut, TheControlsTargetWouldTakeAFileOnceItAcceptedOne)
{
    CImageDropTarget& target = m_ctl->m_dropTarget;
    // As registered it refuses: entering clears the acceptance.
    target.m_bAccept = TRUE;
    EXPECT_EQ(DROPEFFECT_NONE, target.OnDragEnter(m_ctl, nullptr, MK_LBUTTON, CPoint(1, 1)));
    EXPECT_FALSE(target.m_bAccept);
    // Control would mean copy on an accepting target, so the refusal here comes from the cleared
    // flag and not from the keys.
    EXPECT_EQ(DROPEFFECT_NONE, target.OnDragOver(m_ctl, nullptr, MK_CONTROL, CPoint(1, 1)));

    target.m_bAccept = TRUE;
    struct Case {
        DWORD keys;
        DROPEFFECT effect;
    };
    // With the flag set by hand the keys alone decide: Control copies, Control with Shift gives
    // nothing, and no key or Shift alone moves.
    for (const Case c : {Case{0, DROPEFFECT_MOVE}, Case{MK_CONTROL, DROPEFFECT_COPY},
                         Case{MK_CONTROL | MK_SHIFT, DROPEFFECT_NONE}, Case{MK_SHIFT, DROPEFFECT_MOVE}})
        EXPECT_EQ(c.effect, target.OnDragOver(m_ctl, nullptr, c.keys, CPoint(1, 1))) << c.keys;

    const std::string other = m_dir + "/other.bmp";
    ASSERT_TRUE(imagetest::WritePicture(other, 60, 30, 24, [](int, int) { return RGB(1, 2, 3); }));
    QMimeData md;
    md.setUrls({QUrl::fromLocalFile(QString::fromStdString(other))});
    COleDataObject data;
    data.AttachDragData(&md);
    // The same data is offered twice. The first drop is refused purely for coming from the control
    // itself, and the second, with the flag off, is taken.
    target.m_bDraggingFromSelf = TRUE;
    EXPECT_FALSE(target.OnDrop(m_ctl, &data, DROPEFFECT_COPY, CPoint(1, 1)));
    target.m_bDraggingFromSelf = FALSE;
    CRect before;
    ASSERT_TRUE(m_ctl->GetRectInContainer(&before));
    EXPECT_TRUE(target.OnDrop(m_ctl, &data, DROPEFFECT_COPY, CPoint(1, 1)));
    target.m_bAccept = FALSE;
    ASSERT_NE(nullptr, m_ctl->m_pDoc);
    EXPECT_EQ(60, m_ctl->m_pDoc->m_pImage->GetImgWidth());
    // Placed where it was, at the new picture's size at the zoom.
    CRect after;
    ASSERT_TRUE(m_ctl->GetRectInContainer(&after));
    EXPECT_EQ(before.TopLeft(), after.TopLeft());
    // The cast drops fractions. At a zoom of 2 the 60 x 30 picture takes 120 x 60.
    EXPECT_EQ(CSize(static_cast<int>(60 * m_ctl->m_fZoomRate), static_cast<int>(30 * m_ctl->m_fZoomRate)),
              after.Size());
}

} // namespace imagedragout
