// The control's undo lists over the document's picture history, on real state files: limits and
// their bookkeeping, marker lists, reverting, frames, and what a failed write or load leaves.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibRegion.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/UndoRecord.h"
#include "platform/Afx.h"
#include "tests/common/TestSupport.h"
#include "tests/imagectl/ImageTestSupport.h"

namespace imageundo {

namespace ic = imagectl;
namespace fs = std::filesystem;

// The colour of a picture file's first pixel, or CLR_INVALID when it does not load.
COLORREF FileColour(const CString& path)
{
    CDib pic;
    if (path.IsEmpty() || pic.InitDibData(path) != 1)
        return CLR_INVALID;
    return pic.GetPointColor(0, 0);
}

std::unique_ptr<CDibRegion> Rect(int l, int t, int r, int b)
{
    auto region = std::make_unique<CDibRegion>();
    region->InitRegion(60, 40, 255);
    region->AddSelect(RECT{l, t, r, b}, RGN_SHAPE_RECT);
    return region;
}

// Pixels where the two regions differ (of the first one's size).
int DifferingPixels(const CDibRegion* a, const CDibRegion* b)
{
    int n = 0;
    for (int y = 0; y < a->m_nHeight; ++y)
        for (int x = 0; x < a->m_nWidth; ++x)
            n += a->IsSelected(x, y) != b->IsSelected(x, y);
    return n;
}

// A host window that converts rectangles from its units (tenths of a pixel) when asked.
class Host : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kTransform) {
            asked.push_back(wParam);
            auto* rc = reinterpret_cast<RECT*>(lParam);
            seen = *rc;
            rc->left /= 10, rc->top /= 10, rc->right /= 10, rc->bottom /= 10;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    static constexpr UINT kTransform = WM_APP + 0x46;
    std::vector<WPARAM> asked;
    CRect seen;
};

class UndoHistory : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = mvtest::MakeTempDir("undo");
        m_ctl = new CImageCtrl;
        m_events = imagetest::CountEvents(m_ctl);
        m_path = m_dir + "/start.bmp";
        ASSERT_TRUE(imagetest::WriteSolid(m_path, 60, 40, Colour(0)));
        ASSERT_TRUE(m_ctl->InitImageOcx(m_path.c_str(), FALSE, FALSE));
        MvSetModalHook([this](MvModalQuestion& q) {
            m_messages.push_back(q.text.GetString());
            return IDOK;
        });
        m_free = CImageCtrl::s_freeSpace;
    }
    void TearDown() override
    {
        CImageCtrl::s_freeSpace = m_free;
        MvSetModalHook(nullptr);
        m_ctl->Release();
    }
    static COLORREF Colour(int n) { return RGB(10 * n, 200 - 10 * n, 100); }
    // A picture operation as the control runs one: reserve, change, save, record.
    bool Operation(int n)
    {
        CImageDoc* doc = m_ctl->m_pDoc;
        if (!doc->PushTempState())
            return false;
        const CSize s = doc->GetImageSize();
        doc->m_pImage->InitDibData(24, s.cx, s.cy, 0);
        CDibRegion all;
        all.InitRegion(s.cx, s.cy, 0);
        doc->m_pImage->MaskRegion(&all, Colour(n));
        doc->SaveState();
        m_ctl->PushUndo(nullptr);
        return true;
    }
    COLORREF Shown() { return m_ctl->m_pDoc->m_pImage->GetPointColor(0, 0); }
    int Pictures()
    {
        int n = 0;
        for (UndoRecord* r : m_ctl->m_undo)
            n += r->IsPictureBearing() ? 1 : 0;
        return n;
    }

    CImageCtrl* m_ctl = nullptr;
    imagetest::EventCounter* m_events = nullptr;
    std::string m_dir, m_path;
    std::vector<std::string> m_messages;
    std::function<ULONGLONG(const CString&)> m_free;
};

TEST_F(UndoHistory, FourOperationsKeepThreeStatesAndUndoWalksToTheBaseAndStops)
{
    for (int n = 1; n <= 4; ++n)
        ASSERT_TRUE(Operation(n));
    CImageDoc* doc = m_ctl->m_pDoc;
    ASSERT_EQ(3u, doc->m_history.size());
    EXPECT_EQ(Colour(1), FileColour(doc->m_strBaseFileName));
    EXPECT_EQ(Colour(4), FileColour(doc->GetCurrentFile()));
    EXPECT_EQ(3, Pictures());
    EXPECT_EQ(4, m_events->counts[ic::DISPID_Operation]);
    for (int n : {3, 2, 1}) {
        ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
        EXPECT_EQ(Colour(n), Shown());
        EXPECT_EQ(Colour(n), FileColour(m_ctl->GetImageFile()));
    }
    EXPECT_EQ(0, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    EXPECT_EQ(Colour(1), Shown());
    // Redo walks forward again; a new operation after an undo drops the undone state's file.
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_REDO, 0, 0, 0));
    EXPECT_EQ(Colour(2), Shown());
    const CString undone = doc->m_history.back();
    ASSERT_TRUE(fs::exists(undone.GetString()));
    ASSERT_TRUE(Operation(9));
    EXPECT_FALSE(fs::exists(undone.GetString()));
    EXPECT_EQ(Colour(9), FileColour(m_ctl->GetImageFile()));
    EXPECT_EQ(0, m_ctl->CallMenuCom(ic::CMD_REDO, 0, 0, 0));
}

TEST_F(UndoHistory, UndoRightAfterLoadingChangesNothing)
{
    EXPECT_EQ(0, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    EXPECT_EQ(Colour(0), Shown());
    EXPECT_EQ(CString(m_path.c_str()), m_ctl->GetImageFile());
}

TEST_F(UndoHistory, OlderStepsGoWithTheOldestKeptPictureStepAndTheDepthAndRedoLimitsHold)
{
    auto sel = Rect(0, 0, 10, 10);
    m_ctl->m_pDoc->SetSelection(sel.get());
    m_ctl->RecordSelectionUndo();
    UndoRecord* selectionStep = m_ctl->m_undo.back();
    m_ctl->m_pActivationMark = selectionStep;
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(Operation(n));
    EXPECT_EQ(4u, m_ctl->m_undo.size());
    ASSERT_TRUE(Operation(4));
    // The first picture step went, and the selection step older than it with it.
    EXPECT_EQ(3u, m_ctl->m_undo.size());
    EXPECT_EQ(3, Pictures());
    EXPECT_EQ(nullptr, m_ctl->m_pActivationMark);
    EXPECT_EQ(nullptr, m_ctl->m_pPendingRegions);

    // Twenty-one selection steps: the depth keeps twenty.
    for (int i = 0; i < 21; ++i)
        m_ctl->RecordSelectionUndo();
    EXPECT_EQ(20u, m_ctl->m_undo.size());
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    EXPECT_EQ(1u, m_ctl->m_redo.size());
    // A marker stroke leaves the main redo list alone; a main step empties it.
    m_ctl->PushMarkerUndo(new UndoRecord(IMGUNDO_FG_MARKER, new RegionPair));
    EXPECT_EQ(1u, m_ctl->m_redo.size());
    m_ctl->RecordSelectionUndo();
    EXPECT_TRUE(m_ctl->m_redo.empty());
}

TEST_F(UndoHistory, ClearingTheListsForgetsThePendingPair)
{
    auto sel = Rect(0, 0, 10, 10);
    m_ctl->m_pDoc->SetSelection(sel.get());
    m_ctl->RecordSelectionUndo();
    ASSERT_NE(nullptr, m_ctl->m_pPendingRegions);
    m_ctl->ClearAllUndo();
    EXPECT_EQ(nullptr, m_ctl->m_pPendingRegions);
    // A gesture's end then records a step of its own rather than writing into freed memory.
    auto again = Rect(5, 5, 20, 20);
    m_ctl->m_pDoc->SetSelection(again.get());
    m_ctl->CommitRegionUndo();
    ASSERT_EQ(1u, m_ctl->m_undo.size());
    EXPECT_EQ(nullptr, m_ctl->m_undo.back()->GetRegions()->GetBefore());
    // Undoing a step whose before side is null removes the selection.
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    EXPECT_EQ(nullptr, m_ctl->m_pDoc->GetSelection());
}

TEST_F(UndoHistory, MarkerStepsRaiseNoEventAndUndoingOneWithTheOtherMarkerMissingDeselects)
{
    CImageDoc* doc = m_ctl->m_pDoc;
    auto sel = Rect(0, 0, 30, 30);
    doc->SetSelection(sel.get());
    m_ctl->CallMenuCom(ic::CMD_EDIT_FOREGROUND, 0, 0, 0);
    auto fg = Rect(0, 0, 5, 5);
    doc->SetForegroundMarker(fg.get());
    m_ctl->CommitRegionUndo();
    EXPECT_EQ(0, m_events->counts[ic::DISPID_Operation]);
    ASSERT_EQ(1u, m_ctl->m_markerUndo.size());
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    EXPECT_EQ(nullptr, doc->GetForegroundMarker());
    EXPECT_EQ(nullptr, doc->GetSelection());
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_REDO, 0, 0, 0));
    ASSERT_NE(nullptr, doc->GetForegroundMarker());
    EXPECT_EQ(CRect(0, 0, 5, 5), doc->GetForegroundMarker()->GetBouder(1));
    EXPECT_EQ(0, m_events->counts[ic::DISPID_Operation]);
}

// Delete in a marker mode takes that marker as one marker step; without Keep marks the selection
// of the cut-out goes with it. Undo brings the strokes and the very outline back (no new cut-out),
// redo takes them again, and the main lists stay.
TEST_F(UndoHistory, DeletingAMarkerIsOneMarkerStepThatUndoBringsBackAndRedoTakesAgain)
{
    CImageDoc* doc = m_ctl->m_pDoc;
    struct Case {
        LONG mode;
        bool foreground;
    };
    for (const Case c : {Case{ic::CMD_EDIT_FOREGROUND, true}, Case{ic::CMD_EDIT_BACKGROUND, false}}) {
        SCOPED_TRACE(c.foreground ? "Keep" : "Remove");
        m_ctl->CallMenuCom(ic::CMD_CLEAR_MARKERS, 0, 0, 0);
        m_ctl->ClearAllUndo();
        auto fg = Rect(0, 0, 5, 5), bg = Rect(40, 20, 60, 40), sel = Rect(0, 0, 30, 30);
        doc->SetForegroundMarker(fg.get());
        doc->SetBackgroundMarker(bg.get());
        doc->SetSelection(sel.get()); // as the cut-out of the two left it
        m_ctl->CallMenuCom(c.mode, 0, 0, 0);
        auto marker = [&] { return c.foreground ? doc->GetForegroundMarker() : doc->GetBackgroundMarker(); };
        auto other = [&] { return c.foreground ? doc->GetBackgroundMarker() : doc->GetForegroundMarker(); };
        const CRect strokes = marker()->GetBouder(1);

        ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_DELETE, 0, 0, 0));
        EXPECT_EQ(nullptr, marker());
        ASSERT_NE(nullptr, other());
        if (c.foreground)
            EXPECT_EQ(nullptr, doc->GetSelection()) << "the cut-out stayed without Keep marks";
        const CDibRegion* cut = doc->GetSelection();
        const CRect afterDelete = cut ? cut->GetBouder(1) : CRect();
        EXPECT_EQ(1u, m_ctl->m_markerUndo.size());
        EXPECT_EQ(1, m_ctl->CallMenuCom(ic::CMD_CAN_UNDO, 0, 0, 0));

        ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
        ASSERT_NE(nullptr, marker()) << "undo did not bring the strokes back";
        EXPECT_EQ(strokes, marker()->GetBouder(1));
        ASSERT_NE(nullptr, other());
        ASSERT_NE(nullptr, doc->GetSelection()) << "undo did not bring the outline back";
        EXPECT_EQ(0, DifferingPixels(doc->GetSelection(), sel.get())) << "undo cut out anew";
        EXPECT_TRUE(m_ctl->m_markerUndo.empty());

        ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_REDO, 0, 0, 0));
        EXPECT_EQ(nullptr, marker());
        EXPECT_NE(nullptr, other());
        EXPECT_EQ(afterDelete, doc->GetSelection() ? doc->GetSelection()->GetBouder(1) : CRect());

        // Nothing of the mode to delete: no step.
        ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_DELETE, 0, 0, 0));
        EXPECT_EQ(1u, m_ctl->m_markerUndo.size());
        EXPECT_TRUE(m_ctl->m_undo.empty());
        EXPECT_EQ(0, m_events->counts[ic::DISPID_Operation]);
    }
}

// Clearing the marks takes both markers and the outline as one step of the lists that the undo of
// the region mode steps through; undo puts all three back as they were, redo takes them again, and
// the steps before it stay.
TEST_F(UndoHistory, ClearingTheMarksIsOneStepOfTheModesLists)
{
    CImageDoc* doc = m_ctl->m_pDoc;
    struct Case {
        LONG mode;
        bool main; // the main lists (with the host told), else the marker lists
    };
    for (const Case c : {Case{ic::CMD_EDIT_FOREGROUND, false}, Case{ic::CMD_EDIT_BACKGROUND, false},
                         Case{ic::CMD_EDIT_SELECTION, true}}) {
        SCOPED_TRACE(c.mode);
        m_ctl->ClearAllUndo();
        m_ctl->CallMenuCom(c.mode, 0, 0, 0);
        auto fg = Rect(0, 0, 5, 5), bg = Rect(40, 20, 60, 40), sel = Rect(0, 0, 30, 30);
        doc->SetForegroundMarker(fg.get());
        doc->SetBackgroundMarker(bg.get());
        doc->SetSelection(sel.get());
        m_ctl->CommitRegionUndo(); // an earlier step of the mode
        std::vector<UndoRecord*>& list = c.main ? m_ctl->m_undo : m_ctl->m_markerUndo;
        const size_t steps = list.size();
        ASSERT_EQ(1u, steps);
        const int events = m_events->counts[ic::DISPID_Operation];

        ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_CLEAR_MARKERS, 0, 0, 0));
        EXPECT_EQ(nullptr, doc->GetForegroundMarker());
        EXPECT_EQ(nullptr, doc->GetBackgroundMarker());
        EXPECT_EQ(nullptr, doc->GetSelection());
        EXPECT_EQ(steps + 1, list.size());
        EXPECT_EQ(events + (c.main ? 1 : 0), m_events->counts[ic::DISPID_Operation]);

        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
            ASSERT_NE(nullptr, doc->GetForegroundMarker());
            ASSERT_NE(nullptr, doc->GetBackgroundMarker());
            ASSERT_NE(nullptr, doc->GetSelection()) << "the outline did not come back";
            EXPECT_EQ(CRect(0, 0, 5, 5), doc->GetForegroundMarker()->GetBouder(1));
            EXPECT_EQ(CRect(40, 20, 60, 40), doc->GetBackgroundMarker()->GetBouder(1));
            EXPECT_EQ(CRect(0, 0, 30, 30), doc->GetSelection()->GetBouder(1));
            EXPECT_EQ(steps, list.size());
            if (round == 0) {
                ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_REDO, 0, 0, 0));
                EXPECT_EQ(nullptr, doc->GetForegroundMarker());
                EXPECT_EQ(nullptr, doc->GetBackgroundMarker());
                EXPECT_EQ(nullptr, doc->GetSelection());
            }
        }
    }
}

TEST_F(UndoHistory, RevertUndoesBackToTheActivationMarkAndEndsWhenAStepIsRefused)
{
    for (int n = 1; n <= 2; ++n)
        ASSERT_TRUE(Operation(n));
    m_ctl->OnShowToolBars(); // the mark: the newest step now
    m_ctl->OnHideToolBars();
    auto sel = Rect(0, 0, 10, 10);
    m_ctl->m_pDoc->SetSelection(sel.get());
    m_ctl->RecordSelectionUndo();
    ASSERT_TRUE(Operation(3));
    m_ctl->CallMenuCom(ic::CMD_REVERT, 0, 0, 0);
    EXPECT_EQ(Colour(2), Shown());
    EXPECT_EQ(2u, m_ctl->m_undo.size());
    // Refused by the swap-space check: one message, and the revert ends.
    ASSERT_TRUE(Operation(4));
    m_ctl->m_pActivationMark = nullptr;
    CImageCtrl::s_freeSpace = [](const CString&) { return ULONGLONG(0); };
    m_messages.clear();
    m_ctl->CallMenuCom(ic::CMD_REVERT, 0, 0, 0);
    EXPECT_EQ(1u, m_messages.size());
    EXPECT_EQ(Colour(4), Shown());
    EXPECT_EQ(0, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    // An empty list at activation: revert undoes everything present.
    CImageCtrl::s_freeSpace = m_free;
    m_ctl->CallMenuCom(ic::CMD_REVERT, 0, 0, 0);
    EXPECT_TRUE(m_ctl->m_undo.empty());
}

TEST_F(UndoHistory, AStateThatDoesNotLoadStaysUndoneAndTheNameDoesNotMove)
{
    ASSERT_TRUE(Operation(1));
    ASSERT_TRUE(Operation(2));
    CImageDoc* doc = m_ctl->m_pDoc;
    const CString current = doc->m_strCurrentFileName;
    ASSERT_TRUE(mvtest::WriteFile(doc->m_history[0].GetString(), "not a picture"));
    EXPECT_EQ(0, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    EXPECT_EQ(current, doc->m_strCurrentFileName);
    EXPECT_EQ(Colour(2), Shown());
    EXPECT_EQ(2u, m_ctl->m_undo.size());
    EXPECT_EQ(Colour(2), FileColour(m_ctl->GetImageFile()));
}

TEST_F(UndoHistory, AFullDiskInSaveStateLeavesTheImageFileShowingThePicture)
{
    // A picture larger than the file-size limit; the limit is the process's own.
    ASSERT_TRUE(imagetest::WriteSolid(m_path, 400, 300, Colour(0)));
    ASSERT_TRUE(m_ctl->InitImageOcx(m_path.c_str(), FALSE, FALSE));
    ASSERT_TRUE(Operation(1));
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 100000;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    m_messages.clear();
    const bool pushed = Operation(2);
    CString underLimit = m_ctl->GetImageFile();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(pushed);
    ASSERT_FALSE(m_messages.empty());
    EXPECT_NE(std::string::npos, m_messages[0].find("no enough free disk space"));
    // No file showed the new picture while the disk was full, and no stale one was handed out.
    EXPECT_TRUE(underLimit.IsEmpty() || FileColour(underLimit) == Colour(2));
    const CString file = m_ctl->GetImageFile();
    EXPECT_EQ(Colour(2), FileColour(file));
    // Undo goes back to the last written state.
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    EXPECT_EQ(Colour(1), Shown());
}

TEST_F(UndoHistory, AlphaIsScaledToThePictureBeforeItIsWritten)
{
    CImageDoc* doc = m_ctl->m_pDoc;
    doc->m_pAlpha = new CDib;
    ASSERT_TRUE(doc->m_pAlpha->InitDibData(8, 10, 10, 200));
    ASSERT_TRUE(Operation(1));
    CDib written;
    ASSERT_EQ(1, written.InitDibData(ConRgnFileName(doc->GetCurrentFile())));
    EXPECT_EQ(60, written.GetImgWidth());
    EXPECT_EQ(40, written.GetImgHeight());
}

TEST_F(UndoHistory, UndoingACropScalesTheSelectionBackToThePicture)
{
    CImageDoc* doc = m_ctl->m_pDoc;
    ASSERT_TRUE(doc->PushTempState());
    doc->m_pImage->Crop(RECT{0, 0, 30, 20}, 0);
    doc->SaveState();
    m_ctl->PushUndo(nullptr);
    auto sel = std::make_unique<CDibRegion>();
    sel->InitRegion(30, 20, 0);
    doc->SetSelection(sel.get());
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    EXPECT_EQ(CSize(60, 40), doc->GetImageSize());
    EXPECT_EQ(60, doc->GetSelection()->m_nWidth);
    EXPECT_EQ(40, doc->GetSelection()->m_nHeight);
}

// Undoing the first step away from the opened file takes its picture from memory (composing crops
// and undoes at once, and decoding a large photograph again would keep the user waiting); the file
// changed behind the control's back shows that. A later step lets the copy go, and undo reads the
// file again.
TEST_F(UndoHistory, UndoingTheFirstStepTakesTheOpenedPictureFromMemory)
{
    CImageDoc* doc = m_ctl->m_pDoc;
    auto crop = [&] {
        const auto sel = Rect(10, 10, 40, 30);
        doc->SetSelection(sel.get());
        m_ctl->CallMenuCom(ic::CMD_CROP, 0, 0, 0);
        return doc->GetImageSize();
    };
    ASSERT_EQ(CSize(30, 20), crop());
    ASSERT_TRUE(imagetest::WriteSolid(m_path, 60, 40, Colour(7)));
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    EXPECT_EQ(CSize(60, 40), doc->GetImageSize());
    EXPECT_EQ(Colour(0), Shown());
    EXPECT_EQ(nullptr, doc->GetAlpha());
    EXPECT_EQ(CString(m_path.c_str()), m_ctl->GetImageFile());
    // Redo and undo again: the copy was used up, so the file is read.
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_REDO, 0, 0, 0));
    EXPECT_EQ(CSize(30, 20), doc->GetImageSize());
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    EXPECT_EQ(Colour(7), Shown());

    ASSERT_TRUE(imagetest::WriteSolid(m_path, 60, 40, Colour(3)));
    ASSERT_EQ(CSize(30, 20), crop());
    m_ctl->CallMenuCom(ic::CMD_MIRROR_H, 0, 0, 0);
    ASSERT_EQ(2u, m_ctl->m_undo.size());
    ASSERT_TRUE(imagetest::WriteSolid(m_path, 60, 40, Colour(4)));
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    EXPECT_EQ(CSize(60, 40), doc->GetImageSize());
    EXPECT_EQ(Colour(4), Shown());
}

TEST_F(UndoHistory, UndoingAFrameStepConvertsThroughTheHostAndPaintsNothing)
{
    Host top;
    CWnd parent;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(parent.Create(nullptr, "p", WS_CHILD, CRect(0, 0, 200, 100), &top, 1));
    ASSERT_TRUE(m_ctl->Create(nullptr, "image", WS_CHILD, CRect(0, 0, 60, 40), &parent, 2));
    m_ctl->SetTransformID(static_cast<LONG>(Host::kTransform));
    m_ctl->PushUndo(
        new UndoRecord(IMGUNDO_FRAME, new FrameRectPair{CRect(10, 20, 30, 40), CRect(50, 60, 70, 80)}));
    m_ctl->m_pDoc->m_bRenderDirty = FALSE;
    m_ctl->m_pDoc->m_bDisplayDirty = FALSE;
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    ASSERT_EQ(1u, top.asked.size());
    EXPECT_EQ(WPARAM(1), top.asked[0]);
    EXPECT_EQ(CRect(10, 20, 30, 40), top.seen);
    EXPECT_FALSE(m_ctl->m_pDoc->m_bRenderDirty);
    EXPECT_FALSE(m_ctl->m_pDoc->m_bDisplayDirty);
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_REDO, 0, 0, 0));
    EXPECT_EQ(CRect(50, 60, 70, 80), top.seen);
    m_ctl->DestroyWindow();
    parent.DestroyWindow();
    top.DestroyWindow();
}

TEST_F(UndoHistory, ANewPictureLoadsBeforeTheOldDocumentDropsItsStates)
{
    ASSERT_TRUE(Operation(1));
    ASSERT_TRUE(Operation(2));
    // The host hands the control its own current state, which the old document would delete.
    const CString own = m_ctl->GetImageFile();
    ASSERT_TRUE(m_ctl->InitImageOcx(own, FALSE, FALSE));
    EXPECT_EQ(Colour(2), Shown());
    EXPECT_EQ(Colour(2), FileColour(m_ctl->GetImageFile()));
}

} // namespace imageundo
