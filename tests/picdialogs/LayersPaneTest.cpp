// The layers pane in the running editor with a real page: its files in page order (also past 99
// objects), thumbnails of turned objects, the selection both ways, nothing done while hidden, and
// its folder: one per running editor, gone with the pane.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/LayersDlg.h"
#include "dialogs/PreviewFolders.h"
#include "document/Effect.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "frame/MainFrm.h"
#include "tests/common/TestSupport.h"
#include "tests/picdialogs/PicDialogFixture.h"
#include "tests/view/ViewTestSupport.h"

namespace {

namespace fs = std::filesystem;

class LayersPane : public viewtest::ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        HostControlsAt100(800, 600);
        m_frame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
        ASSERT_NE(nullptr, m_frame);
        m_dir = mvtest::MakeTempDir("layers");
    }
    CLayersDlg& Pane() { return m_frame->m_dlgLayers; }
    void ToggleShown() { m_frame->SendMessage(WM_COMMAND, 31000, 0); }
    // What the page view asks of the pane after a change and a redraw.
    void Changed()
    {
        Pane().m_bDirty = TRUE;
        Pane().Refresh();
    }
    std::vector<std::string> Files()
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(Pane().m_strLayersFolder.GetString(), ec))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A picture object from a w x h picture whose left half is left and right half right.
    CPalObj* AddPicture(int w, int h, COLORREF left, COLORREF right, int x, int y)
    {
        CDib dib;
        EXPECT_TRUE(dib.InitDibData(24, w, h, 0));
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                const COLORREF c = col < w / 2 ? left : right;
                BYTE* p = dib.RowBits(row) + col * 3;
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
        const std::string path = m_dir + "/p" + std::to_string(m_pictures++) + ".bmp";
        EXPECT_TRUE(dib.SaveDibData(path.c_str()));
        EXPECT_TRUE(View().InsertImageFile(path.c_str(), FALSE, FALSE, x, y, FALSE, TRUE));
        return viewtest::ObjectsOf(Paper()).back();
    }
    std::vector<CPalObj*> AddRects(int n)
    {
        std::vector<CPalObj*> v;
        for (int i = 0; i < n; ++i)
            v.push_back(AddRect(20 + (i % 12) * 60, 20 + (i / 12) * 40, 60 + (i % 12) * 60, 50 + (i / 12) * 40));
        return v;
    }
    CListCtrl& List() { return *Pane().m_wndList.GetActiveList(); }
    bool ItemSelected(int i) { return (List().GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) != 0; }
    // A click on an item as the list reports it, after the list has set its selection.
    void ClickItems(const std::vector<int>& items)
    {
        for (int i = 0; i < List().GetItemCount(); ++i)
            List().SetItemState(i, 0, LVIS_SELECTED);
        for (int i : items)
            List().SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
        NMITEMACTIVATE nm{};
        nm.hdr.hwndFrom = List().m_hWnd;
        nm.hdr.idFrom = static_cast<UINT_PTR>(List().GetDlgCtrlID());
        nm.hdr.code = NM_CLICK;
        nm.iItem = items.empty() ? -1 : items.back();
        Pane().m_wndList.SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    }
    std::vector<int> SelectedObjects()
    {
        std::vector<int> v;
        const std::vector<CPalObj*> objects = viewtest::ObjectsOf(Paper());
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i]->m_bSelected)
                v.push_back(static_cast<int>(i));
        return v;
    }
    std::unique_ptr<CDib> Read(const std::string& name)
    {
        auto dib = std::make_unique<CDib>();
        EXPECT_EQ(1, dib->InitDibData((Pane().m_strLayersFolder + "/" + name.c_str()).GetString())) << name;
        return dib;
    }

    CMainFrame* m_frame = nullptr;
    std::string m_dir;
    int m_pictures = 0;
};

COLORREF PixelOf(const CDib& dib, int x, int y)
{
    const BYTE* p = dib.RowBits(dib.GetImgHeight() - 1 - y) + x * 3;
    return RGB(p[2], p[1], p[0]);
}

TEST_F(LayersPane, ThreeObjectsGiveThreeLayerFilesInPageOrder)
{
    ToggleShown();
    const COLORREF colours[] = {RGB(220, 30, 30), RGB(30, 200, 40), RGB(30, 40, 220)};
    for (int i = 0; i < 3; ++i)
        AddPicture(60, 40, colours[i], colours[i], 100 + 150 * i, 100);
    Changed();
    ASSERT_EQ((std::vector<std::string>{"01.layer", "02.layer", "03.layer"}), Files());
    EXPECT_EQ(DIB_TYPE_BMP, ThFindType((Pane().m_strLayersFolder + "/01.layer").GetString()));
    ASSERT_EQ(3, Pane().m_wndList.m_files.GetCount());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(Files()[static_cast<size_t>(i)].c_str(), Pane().m_wndList.m_files.GetAt(i)->m_pszName);
        const auto dib = Read(Files()[static_cast<size_t>(i)]);
        // Reduced into the 68 x 68 box with the object's proportions.
        EXPECT_EQ(68, dib->GetImgWidth());
        EXPECT_EQ(45, dib->GetImgHeight());
        EXPECT_TRUE(picdlgtest::Near(colours[i], PixelOf(*dib, 34, 22)));
    }
}

TEST_F(LayersPane, PastNinetyNineObjectsItemsStillFollowThePageOrder)
{
    ToggleShown();
    const std::vector<CPalObj*> rects = AddRects(120);
    Changed();
    const std::vector<std::string> files = Files();
    ASSERT_EQ(120u, files.size());
    EXPECT_EQ("001.layer", files.front());
    EXPECT_EQ("120.layer", files.back());
    ASSERT_EQ(120, List().GetItemCount());
    EXPECT_STREQ("101.layer", Pane().m_wndList.m_files.GetAt(100)->m_pszName);

    ClickItems({100});
    EXPECT_EQ((std::vector<int>{100}), SelectedObjects());
    EXPECT_TRUE(View().IsSelected(rects[100]));

    // An item whose object is gone (the list not yet rebuilt) is never read or selected.
    Paper().m_objects.RemoveTail();
    ClickItems({119});
    EXPECT_TRUE(SelectedObjects().empty());
    EXPECT_FALSE(Pane().IsObjectSelected(119));
    Paper().m_objects.AddTail(rects[119]);
}

TEST_F(LayersPane, ATurnedObjectsThumbnailIsUpright)
{
    ToggleShown();
    AddPicture(120, 60, RGB(220, 30, 30), RGB(30, 40, 220), 100, 100);
    CPalObj* turned = AddPicture(120, 60, RGB(220, 30, 30), RGB(30, 40, 220), 400, 100);
    turned->SetAngle(30.0 * 3.1415927 / 180.0);
    Changed();
    ASSERT_EQ((std::vector<std::string>{"01.layer", "02.layer"}), Files());
    const auto uprightPic = Read("01.layer");
    const auto turnedPic = Read("02.layer");
    const CDib& upright = *uprightPic;
    const CDib& fromTurned = *turnedPic;
    ASSERT_EQ(upright.GetImgWidth(), fromTurned.GetImgWidth());
    ASSERT_EQ(upright.GetImgHeight(), fromTurned.GetImgHeight());
    // Red on the left, blue on the right, into every corner: nothing turned, nothing filled.
    const int w = fromTurned.GetImgWidth(), h = fromTurned.GetImgHeight();
    for (CPoint p : {CPoint(1, 1), CPoint(1, h - 2), CPoint(w / 4, h / 2)})
        EXPECT_TRUE(picdlgtest::Near(RGB(220, 30, 30), PixelOf(fromTurned, p.x, p.y))) << p.x << "," << p.y;
    for (CPoint p : {CPoint(w - 2, 1), CPoint(w - 2, h - 2), CPoint(3 * w / 4, h / 2)})
        EXPECT_TRUE(picdlgtest::Near(RGB(30, 40, 220), PixelOf(fromTurned, p.x, p.y))) << p.x << "," << p.y;
    EXPECT_EQ(0, std::memcmp(upright.RowBits(0), fromTurned.RowBits(0),
                             static_cast<size_t>(upright.GetLineBytes()) * static_cast<size_t>(h)));
}

TEST_F(LayersPane, ATurnedShapeIsTurnedBackUpright)
{
    ToggleShown();
    CPalObj* bar = AddRect(300, 100, 340, 200); // tall and thin, drawn with a wide black pen
    bar->m_effect.m_logPen.lopnWidth = POINT{8, 8};
    bar->m_effect.m_logPen.lopnColor = RGB(0, 0, 0);
    bar->m_effect.m_bPen = TRUE;
    bar->SetAngle(30.0 * 3.1415927 / 180.0);
    Changed();
    const auto pic = Read("01.layer");
    // Upright, the shape's left side is a vertical line: the first dark pixel of every row in the
    // middle half lies in the same column or next to it. Turned, it wanders across the picture.
    const int h = pic->GetImgHeight();
    int lowest = pic->GetImgWidth(), highest = -1;
    for (int y = h * 3 / 8; y < h * 5 / 8; ++y)
        for (int x = 0; x < pic->GetImgWidth(); ++x)
            if (GetGValue(PixelOf(*pic, x, y)) < 128) {
                lowest = std::min(lowest, x);
                highest = std::max(highest, x);
                break;
            }
    ASSERT_GE(highest, 0);
    EXPECT_LE(highest - lowest, 2);
}

TEST_F(LayersPane, UprightAnglesLieWithinAHalfTurnEachWay)
{
    const double deg = 3.1415927 / 180.0;
    struct Case {
        double radians;
        double degrees;
    } const cases[] = {{0, 0}, {30 * deg, -30}, {-30 * deg, 30}, {180 * deg, 180}, {-180 * deg, 180},
                       {190 * deg, 170}, {540 * deg, 180}, {-350 * deg, -10}};
    for (const Case& c : cases)
        EXPECT_NEAR(c.degrees, CLayersDlg::UprightAngle(c.radians), 1e-4) << c.radians;
}

TEST_F(LayersPane, ClickedItemsSelectTheirObjectsAndDeselectTheRest)
{
    ToggleShown();
    const std::vector<CPalObj*> rects = AddRects(3);
    View().SelectPalObj(rects[1], FALSE, TRUE);
    Changed();
    ClickItems({0, 2});
    EXPECT_EQ((std::vector<int>{0, 2}), SelectedObjects());
    EXPECT_FALSE(View().IsSelected(rects[1]));
    EXPECT_TRUE(View().IsSelected(rects[0]));
    EXPECT_TRUE(View().IsSelected(rects[2]));
}

TEST_F(LayersPane, TheViewsSelectionShowsInTheList)
{
    ToggleShown();
    const std::vector<CPalObj*> rects = AddRects(3);
    Changed();
    View().SelectPalObj(rects[1], FALSE, TRUE);
    Pane().SyncSelectionFromView();
    EXPECT_FALSE(ItemSelected(0));
    EXPECT_TRUE(ItemSelected(1));
    EXPECT_FALSE(ItemSelected(2));
    EXPECT_TRUE(Pane().IsObjectSelected(1));
    View().SelectPalObj(rects[2], TRUE, TRUE);
    Pane().SyncSelectionFromView();
    EXPECT_TRUE(ItemSelected(1));
    EXPECT_TRUE(ItemSelected(2));
    // A rebuilt list takes the page's selection along.
    AddRects(1);
    Changed();
    EXPECT_EQ(4, List().GetItemCount());
    EXPECT_FALSE(ItemSelected(0));
    EXPECT_TRUE(ItemSelected(1));
    EXPECT_TRUE(ItemSelected(2));
}

// Bring Forward undone and redone by the keys: after each the list highlights exactly the page's
// selection, one object, wherever the step put it.
TEST_F(LayersPane, UndoAndRedoLeaveTheListShowingThePagesSelection)
{
    ToggleShown();
    const std::vector<CPalObj*> rects = AddRects(3);
    Doc().SetModifiedFlag();
    Paint();
    Click(ToClient(CPoint(rects[0]->m_rect.left, rects[0]->m_rect.CenterPoint().y)));
    ASSERT_EQ((std::vector<int>{0}), SelectedObjects());
    Command(CLayersDlg::ID_OBJECT_BRING_FORWARD);
    ASSERT_EQ((std::vector<int>{1}), SelectedObjects());
    struct Step {
        char key;
        std::vector<int> selected;
    } const steps[] = {{'Z', {0}}, {'Y', {1}}, {'Z', {0}}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "Ctrl+" << step.key);
        CtrlKey(step.key);
        Paint();
        ASSERT_EQ(step.selected, SelectedObjects());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ItemSelected(i), i == step.selected[0]) << i;
    }
}

// A layer picked in the list: the status bar tells that object's place and size at the next idle pass.
TEST_F(LayersPane, APickedLayerShowsItsObjectInTheStatusBar)
{
    ToggleShown();
    const std::vector<CPalObj*> rects = AddRects(3);
    Changed();
    for (int k : {2, 0}) {
        ClickItems({k});
        ASSERT_EQ((std::vector<int>{k}), SelectedObjects());
        m_app->OnIdle(0);
        const CMainFrame::StatusValues& v = m_frame->GetStatusValues();
        EXPECT_TRUE(v.bShowObject) << k;
        EXPECT_EQ(CPoint(v.x, v.y), rects[static_cast<size_t>(k)]->m_rect.TopLeft()) << k;
        EXPECT_EQ(CSize(v.width, v.height), rects[static_cast<size_t>(k)]->m_rect.Size()) << k;
    }
}

TEST_F(LayersPane, AMovedObjectGetsANewThumbnailAndTheOthersStayAsWritten)
{
    ToggleShown();
    const std::vector<CPalObj*> rects = AddRects(3);
    Changed();
    const fs::path folder(Pane().m_strLayersFolder.GetString());
    const auto firstTime = fs::last_write_time(folder / "01.layer");
    rects[1]->SetRect(100, 100, 300, 140); // a wider shape: a new thumbnail
    Changed();
    ASSERT_EQ((std::vector<std::string>{"01.layer", "02.layer", "03.layer"}), Files());
    EXPECT_EQ(firstTime, fs::last_write_time(folder / "01.layer"));
    const auto wide = Read("02.layer");
    EXPECT_EQ(68, wide->GetImgWidth());
    EXPECT_LT(wide->GetImgHeight(), 30);
    // A file gone from the folder is written again.
    fs::remove(folder / "03.layer");
    Changed();
    EXPECT_TRUE(fs::exists(folder / "03.layer"));
}

TEST_F(LayersPane, AResizeScrollsTheListToThePagesFirstSelectedObject)
{
    ToggleShown();
    const std::vector<CPalObj*> rects = AddRects(120);
    Changed();
    auto inView = [&](int i) {
        CRect client, icon, shown;
        List().GetClientRect(&client);
        return List().GetItemRect(i, &icon, LVIR_ICON) && shown.IntersectRect(&icon, &client);
    };
    // The list selects item 5; the page's selection then changes without a word to the pane
    // (objects 110 and 100): the page's first selected object is the one to show.
    ClickItems({5});
    List().EnsureVisible(0, FALSE);
    View().DeselectAllBut(nullptr, TRUE);
    View().SelectPalObj(rects[110], TRUE, TRUE);
    View().SelectPalObj(rects[100], TRUE, TRUE);
    ASSERT_TRUE(ItemSelected(5));
    ASSERT_FALSE(inView(100));
    CRect pane;
    Pane().GetWindowRect(&pane);
    Pane().GetParent()->ScreenToClient(&pane);
    Pane().MoveWindow(pane.left, pane.top, pane.Width() + 7, pane.Height() + 5);
    EXPECT_TRUE(inView(100));
    EXPECT_FALSE(inView(5));
}

TEST_F(LayersPane, WhileHiddenNothingIsWrittenOrSelectedUntilShown)
{
    AddRects(2);
    Changed();
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(Pane().m_bDirty);
    View().SelectPalObj(viewtest::ObjectsOf(Paper())[0], FALSE, TRUE);
    Pane().SyncSelectionFromView();
    EXPECT_EQ(0, Pane().m_wndList.m_files.GetCount());

    ToggleShown();
    Pane().Refresh(); // the next redraw of the page
    EXPECT_EQ((std::vector<std::string>{"01.layer", "02.layer"}), Files());
    EXPECT_TRUE(ItemSelected(0));

    // Hiding keeps the files.
    ToggleShown();
    AddRects(1);
    Changed();
    EXPECT_EQ(2u, Files().size());
}

TEST_F(LayersPane, TheFolderBelongsToThisEditorAndGoesWithThePane)
{
    ToggleShown();
    AddRects(2);
    Changed();
    const std::string folder = Pane().m_strLayersFolder.GetString();
    ASSERT_EQ(2u, Files().size());
    // Under the user's private temporary folder, named for this editor, keeping its name.
    const std::string temp = MvGetTempFolder().GetString();
    EXPECT_EQ(0u, folder.rfind(temp, 0)) << folder;
    EXPECT_EQ("Layers", fs::path(folder).filename().string());
    EXPECT_EQ(folder, MvPreviewFolder("Layers").GetString());

    // Another running editor has a folder of its own, left alone by this one.
    int pipeFds[2];
    ASSERT_EQ(0, pipe(pipeFds));
    const pid_t child = fork();
    if (child == 0) {
        const CString other = MvPreviewFolder("Layers");
        const ssize_t n = write(pipeFds[1], other.GetString(), static_cast<size_t>(other.GetLength()));
        _exit(n == other.GetLength() ? 0 : 1);
    }
    close(pipeFds[1]);
    char buf[4096] = {};
    const ssize_t got = read(pipeFds[0], buf, sizeof buf - 1);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_GT(got, 0);
    const std::string other(buf, static_cast<size_t>(got));
    EXPECT_NE(folder, other);
    fs::create_directories(other);
    { std::FILE* f = std::fopen((other + "/01.layer").c_str(), "wb"); ASSERT_NE(nullptr, f); std::fclose(f); }

    Changed();
    m_app.reset(); // the main window and its panes end
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(fs::path(folder).parent_path() / "LayersCache"));
    // The editor's set goes when the editor ends (other dialogs of this run may have left theirs).
    MvRemovePreviewFolders();
    EXPECT_FALSE(fs::exists(fs::path(folder).parent_path()));
    EXPECT_TRUE(fs::exists(other + "/01.layer"));
    fs::remove_all(fs::path(other).parent_path());
}

// ---- the pane and the page view together --------------------------------------------------------------

TEST_F(LayersPane, ShownAtStartItFillsAtTheNextRedrawOfThePage)
{
    // Objects there before the pane is shown, with no change since the page was made.
    AddRects(2);
    ToggleShown();
    Paint();
    EXPECT_EQ((std::vector<std::string>{"01.layer", "02.layer"}), Files());
    EXPECT_EQ(2, List().GetItemCount());
}

TEST_F(LayersPane, AChangeMarksThePaneAndTheViewsRedrawRebuildsIt)
{
    ToggleShown();
    Paint();
    const COLORREF colours[] = {RGB(220, 30, 30), RGB(30, 40, 220)};
    AddPicture(60, 40, colours[0], colours[0], 100, 100);
    Pane().m_bDirty = FALSE;
    Doc().SetModifiedFlag(FALSE); // any setting of the flag marks the pane
    EXPECT_TRUE(Pane().m_bDirty);
    Paint();
    EXPECT_FALSE(Pane().m_bDirty);
    ASSERT_EQ((std::vector<std::string>{"01.layer"}), Files());

    // Another object and the document marked: the list follows at the redraw.
    CPalObj* second = AddPicture(60, 40, colours[1], colours[1], 300, 100);
    Doc().SetModifiedFlag();
    Paint();
    ASSERT_EQ((std::vector<std::string>{"01.layer", "02.layer"}), Files());
    EXPECT_TRUE(picdlgtest::Near(colours[1], PixelOf(*Read("02.layer"), 34, 22)));
    // The new object is the selected one, and the rebuilt list shows it.
    EXPECT_TRUE(second->m_bSelected);
    EXPECT_FALSE(ItemSelected(0));
    EXPECT_TRUE(ItemSelected(1));

    // A redraw without a change writes nothing.
    const auto written = fs::last_write_time(fs::path(Pane().m_strLayersFolder.GetString()) / "01.layer");
    Paint();
    EXPECT_EQ(written, fs::last_write_time(fs::path(Pane().m_strLayersFolder.GetString()) / "01.layer"));
}

TEST_F(LayersPane, ClicksSelectAllAndTheStackingCommandsShowInTheList)
{
    ToggleShown();
    const std::vector<CPalObj*> rects = AddRects(3);
    Doc().SetModifiedFlag();
    Paint();
    ASSERT_EQ(3, List().GetItemCount());

    // A click on the second object's outline in the view.
    Click(ToClient(CPoint(rects[1]->m_rect.left, rects[1]->m_rect.CenterPoint().y)));
    ASSERT_EQ((std::vector<int>{1}), SelectedObjects());
    EXPECT_FALSE(ItemSelected(0));
    EXPECT_TRUE(ItemSelected(1));
    EXPECT_FALSE(ItemSelected(2));

    // Brought to the front it is the page's last object: the last item is the selected one.
    Command(CLayersDlg::ID_OBJECT_BRING_TO_FRONT);
    ASSERT_EQ((std::vector<int>{2}), SelectedObjects());
    EXPECT_FALSE(ItemSelected(1));
    EXPECT_TRUE(ItemSelected(2));

    Command(ID_EDIT_SELECT_ALL);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ItemSelected(i)) << i;

    // Deselected in the view without a word to the pane, then a click on one object: the
    // click's sync leaves that one alone selected in the list.
    View().DeselectAllBut(nullptr, TRUE);
    CPalObj* first = viewtest::ObjectsOf(Paper())[0];
    Click(ToClient(CPoint(first->m_rect.left, first->m_rect.CenterPoint().y)));
    ASSERT_EQ((std::vector<int>{0}), SelectedObjects());
    EXPECT_TRUE(ItemSelected(0));
    EXPECT_FALSE(ItemSelected(1));
    EXPECT_FALSE(ItemSelected(2));
}

} // namespace
