// The effect gallery on its real template with the staged image control and the editor's page:
// the variant files of every category against the picture library's own calls, applying a
// variant, the drop-downs, undo, both ways of writing the result back and its failures.
#include <gtest/gtest.h>

#include <QThreadPool>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/EffectGalleryDlg.h"
#include "dialogs/PreviewFolders.h"
#include "browser/ThumbMaker.h"
#include "frame/MainFrm.h"
#include "dibcore/Dib.h"
#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "imagectl/ImageCommands.h"
#include "platform/window/CommonDlg.h"
#include "tests/common/TestSupport.h"
#include "tests/picdialogs/PicDialogFixture.h"
#include "tests/view/ViewTestSupport.h"

namespace gallerytest {

using picdlgtest::Scripted;

// The gallery with every effect it asks of the control recorded.
class CRecordingGallery : public CEffectGalleryDlg {
public:
    // One request to the control. The defaulted comparison lets a test compare a whole list of
    // calls at once, so a missing, extra or reordered call fails it.
    struct Call {
        int category, index, action;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;

protected:
    SHORT RunEffect(SHORT nCategory, SHORT nIndex, SHORT nAction) override
    {
        // Recorded before the base class runs, so a call is listed even when its page is cancelled
        // or the effect fails. The real effect still takes place.
        calls.push_back({nCategory, nIndex, nAction});
        return CEffectGalleryDlg::RunEffect(nCategory, nIndex, nAction);
    }
};
using Gallery = Scripted<CRecordingGallery>;

// The table's call of variant p, written out from the category table on its own.
void TableCall(CDib& d, int category, int p, COLORREF fuzzy)
{
    // These lists are indexed by the variant number, so p must stay below the category's count.
    // They repeat the gallery's values on purpose: sharing its table would hide a wrong entry.
    static const int S[6] = {-120, -240, -360, 120, 240, 360};
    static const int A[6] = {20, 45, 60, -20, -45, -60};
    static const int R[6] = {60, 300, 300, 60, 120, 240};
    static const int T12[12] = {-60, -50, -40, -30, -20, -10, 10, 20, 30, 40, 50, 60};
    // Three levels in three channels give 27 triples; the three with equal channels are left out,
    // and 24 remain. Blue changes fastest, so the first entry is (-48, -48, 0).
    std::vector<std::array<int, 3>> t24;
    for (int r : {-48, 0, 48})
        for (int g : {-48, 0, 48})
            for (int b : {-48, 0, 48})
                if (!(r == g && g == b))
                    t24.push_back({r, g, b});
    const SIZE box{98, 98};
    switch (category) {
    case 0:
        // The eight variants run from 0.25 to 2.0 in steps of 0.25; p = 1 gives 0.5.
        d.Contrast((p + 1) / 4.0, 0.0, 0.0, 0x808080);
        break;
    case 1:
        d.Gramma(10 * p + 15, 0, 0);
        break;
    case 2:
        d.ColorBalana(t24[p][0], t24[p][1], t24[p][2]);
        break;
    case 3:
        d.ColorBalana(T12[p], T12[p], T12[p]);
        break;
    case 4:
        d.LensEffect(p + 1, 1, 50);
        break;
    case 5:
        // One category holds two kinds of effect: p from 0 to 5 calls DoEmboss with 1 to 6, and p
        // from 6 to 11 calls DoFilter with 1 to 6. The eighth variant, p = 7, is therefore filter
        // 2.
        p < 6 ? d.DoEmboss(p + 1, 3) : d.DoFilter(p - 5, 1);
        break;
    case 6:
        d.Fuzzy(fuzzy, 50, p);
        break;
    case 7:
        d.Spiral(S[p], 255);
        break;
    case 8:
        // The six variants are two groups of three: p % 3 picks the step and p / 3 the group. For
        // p = 4 the step is 2 and the group 1. The result is then fitted into the box once more.
        d.Twist(270, p % 3 + 1, 4, p / 3, 255);
        d.CreateThumbail(box);
        break;
    case 9:
        d.Wave(90, (p % 3) * 2 + 2, 10, p / 3, 255);
        break;
    case 10:
        // The list is in degrees and the call takes radians, so 45 becomes about 0.785.
        d.Rotate(A[p] * 3.1415927 / 180, 255);
        d.CreateThumbail(box);
        break;
    case 11:
        d.Rotate3D(R[p], 10, p / 2, 255);
        d.CreateThumbail(box);
        break;
    case 12:
        d.Drop(0.5, 0.5, 90, 4 * p + 1, 20);
        break;
    }
}

// Invalid pictures count as different, so two failed loads cannot pass as a match. Palettes are
// not compared.
bool SamePixels(const CDib& a, const CDib& b)
{
    if (!a.IsValid() || !b.IsValid() || a.GetImgWidth() != b.GetImgWidth() ||
        a.GetImgHeight() != b.GetImgHeight() || a.GetBitCount() != b.GetBitCount())
        return false;
    // The bytes a row really uses, with a partly filled last byte rounded up: 98 pixels of 24 bits
    // take 294 bytes. Padding beyond them may differ without harm.
    const int bytes = (a.GetImgWidth() * a.GetBitCount() + 7) / 8;
    for (int y = 0; y < a.GetImgHeight(); ++y)
        if (std::memcmp(a.RowBits(y), b.RowBits(y), static_cast<size_t>(bytes)) != 0)
            return false;
    return true;
}

// A file that cannot be opened gives an empty string, the same as an empty file. Tests that depend
// on the content assert that it is not empty.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The error code keeps a missing folder from throwing; it gives an empty list instead. The names
// are sorted because a directory is listed in no fixed order.
std::vector<std::string> FilesIn(const CString& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder.GetString(), ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Gives a test a photo of its own in a new folder and answers modal questions, so no test waits
// for a user. Run opens the gallery on that photo and hands the running dialog to the script; the
// helpers below act on it from there.
class EffectGallery : public viewtest::ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        RegisterPageControls();
        m_dir = mvtest::MakeTempDir("gallery");
        m_photo = m_dir + "/photo.bmp";
        ASSERT_TRUE(WritePhoto(m_photo, 160, 120));
        // Message box texts are kept before m_answer is asked, so a test can check them whatever
        // it answers. Without an m_answer a question is cancelled.
        MvSetModalHook([this](MvModalQuestion& q) {
            if (q.kind == MV_MODAL_MESSAGEBOX)
                m_messages.push_back(q.text);
            return m_answer ? m_answer(q) : IDCANCEL;
        });
    }
    void TearDown() override
    {
        // The hook holds this fixture's address, so it is taken out before the fixture goes.
        MvSetModalHook(nullptr);
        ViewFixture::TearDown();
        // The toolkit scales large pictures on its pool's threads; the tests that fork after these
        // must not inherit one of them half-way through ending.
        QThreadPool::globalInstance()->waitForDone();
        // A quit message left in the queue would end the next test's message loop as soon as it
        // starts, so those are removed. Other messages stay.
        MSG msg;
        while (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    // A picture with something for every effect to change: a colour ramp and a dark disc.
    static bool WritePhoto(const std::string& path, int w, int h)
    {
        CDib dib;
        if (!dib.InitDibData(24, w, h, 0))
            return false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                BYTE* p = dib.RowBits(y) + x * 3;
                // The disc lies in the middle with a quarter of the height as its radius: 30
                // pixels around (80, 60) in a 160 x 120 photo.
                const bool disc = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < (h / 4) * (h / 4);
                // The bytes of a pixel are blue, green, red. Outside the disc blue grows with the
                // column and green with the row, so mirrored or shifted results differ from the
                // original.
                p[0] = disc ? 40 : static_cast<BYTE>(x * 255 / w);
                p[1] = disc ? 30 : static_cast<BYTE>(y * 255 / h);
                p[2] = disc ? 160 : 200;
            }
        return dib.SaveDibData(path.c_str()) != FALSE;
    }
    // Runs the gallery modally on the photo; script runs once it is up.
    int Run(std::function<void(Gallery&)> script, int mode = 1, const std::string& picture = "")
    {
        Gallery dlg(std::move(script));
        // An empty name stands for the photo here, so the test that needs a gallery with no name
        // at all opens the dialog itself.
        dlg.m_strPicture = (picture.empty() ? m_photo : picture).c_str();
        dlg.m_nResultMode = mode;
        int result = 0;
        dlg.Open(result);
        // Copied after the dialog has closed, so that a test can check what is left in the folder.
        m_lastFolder = dlg.m_strEffectsFolder;
        return result;
    }
    static const CDib* ControlPicture(Gallery& g)
    {
        // The control hands its picture out as a number, which is 0 when it has none. Tests fetch
        // it again after an effect or undo and do not rely on the earlier pointer.
        return reinterpret_cast<const CDib*>(g.m_wndViewer.m_wndImage.GetDibPointer());
    }
    static void Command(CWnd& w, UINT id) { w.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    // A drop-down opens the control's modal page of its category: cancelled once it is up.
    static void DropDown(Gallery& g, UINT button)
    {
        // Builds the notification a toolbar sends for the arrow beside a button; iItem carries the
        // button's command.
        NMTOOLBAR nm{};
        nm.hdr.hwndFrom = g.m_wndToolBar.m_hWnd;
        nm.hdr.idFrom = CEffectGalleryDlg::IDR_TOOLBAR;
        nm.hdr.code = TBN_DROPDOWN;
        nm.iItem = static_cast<int>(button);
        CancellingPages(g, [&] { g.SendMessage(WM_NOTIFY, CEffectGalleryDlg::IDR_TOOLBAR, reinterpret_cast<LPARAM>(&nm)); });
    }
    static void CancellingPages(Gallery& g, const std::function<void()>& step)
    {
        // A timer callback gets no pointer of the caller's, so the gallery's window is passed to
        // CancelPage through a static member.
        s_gallery = g.m_hWnd;
        // A modal page runs its own message loop inside step, which would not return until the
        // page closes. A timer without a window is served by that loop too, so CancelPage gets its
        // turn there. If no page opens, the timer is simply stopped afterwards.
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &CancelPage);
        step();
        ::KillTimer(nullptr, timer);
    }
    static void CancelPage(HWND, UINT, UINT_PTR, DWORD)
    {
        // The gallery itself is spared, as cancelling it would end the test's script early. The
        // cancel is posted, so the page handles it from its own loop after this callback has
        // returned.
        HWND active = ::GetActiveWindow();
        if (active && active != s_gallery)
            ::PostMessage(active, WM_COMMAND, IDCANCEL, 0);
    }
    static inline HWND s_gallery = nullptr;
    static void ClickVariant(Gallery& g, int item)
    {
        // Items count from 0, so item 7 is the file Effect08.bmp. The message goes to the panel,
        // which is the list's parent and the one that handles the click.
        NMITEMACTIVATE nm{};
        nm.hdr.hwndFrom = g.m_wndBrowser.m_listThumb.m_hWnd;
        nm.hdr.idFrom = CImageBrowserDlg::IDC_THUMB_LIST;
        nm.hdr.code = NM_CLICK;
        nm.iItem = item;
        g.m_wndBrowser.SendMessage(WM_NOTIFY, CImageBrowserDlg::IDC_THUMB_LIST,
                                   reinterpret_cast<LPARAM>(&nm));
    }
    static void Pump()
    {
        MSG msg;
        // Stops when the queue is empty. A quit message also ends the loop and is taken out by the
        // same call.
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    // The variants of the current category match the table's calls on the control's picture.
    static void ExpectVariantsOf(Gallery& g, const CDib& picture, int count)
    {
        // The variants are made from a 98 x 98 reduction, not from the full picture, so the
        // expected ones must start from the same reduction.
        CDib base;
        ASSERT_TRUE(base.CopyDib(&picture));
        ASSERT_TRUE(base.CreateThumbail(SIZE{98, 98}));
        // The fuzzy effect works on a colour the control keeps. Asking for it here makes the check
        // hold after a test has chosen another colour.
        const auto fuzzy = static_cast<COLORREF>(
            g.m_wndViewer.m_wndImage.CallMenuCom(imagectl::CMD_GET_FUZZY_COLOR, 0, 0, 0));
        std::vector<std::string> expected;
        for (int p = 0; p < count; ++p) {
            char name[32];
            std::snprintf(name, sizeof name, "Effect%02d.bmp", p + 1);
            expected.push_back(name);
        }
        // The whole listing is compared, so files left over from a larger category fail too: after
        // colour balance with 24, brightness must leave exactly 12. Two-digit numbers keep the
        // sorted names in numeric order.
        ASSERT_EQ(expected, FilesIn(g.m_strEffectsFolder)) << "category " << g.m_nCategory;
        for (int p = 0; p < count; ++p) {
            CDib want, got;
            // A fresh copy for each variant, because the effects change the picture in place and
            // would otherwise add up.
            ASSERT_TRUE(want.CopyDib(&base));
            TableCall(want, g.m_nCategory, p, fuzzy);
            ASSERT_EQ(1, got.InitDibData(g.VariantFile(p)));
            EXPECT_TRUE(SamePixels(want, got)) << "category " << g.m_nCategory << " variant " << p;
        }
    }

    std::string m_dir;
    std::string m_photo;
    CString m_lastFolder;
    std::vector<CString> m_messages;
    std::function<int(MvModalQuestion&)> m_answer;
};

TEST_F(EffectGallery, EveryCategoryShowsItsVariantsAsTheTableMakesThem)
{
    struct Case {
        UINT command;
        int category, count;
    };
    // 32858 and 32859 are the twist and wave buttons; the 2-D rotation has none.
    const Case cases[] = {{32850, 0, 8}, {32851, 1, 9},  {32852, 2, 24}, {32853, 3, 12},
                          {32854, 4, 6}, {32855, 5, 12}, {32856, 6, 6},  {32857, 7, 6},
                          {32858, 8, 6}, {32859, 9, 6},  {32861, 11, 6}, {32862, 12, 6}};
    Run([&](Gallery& g) {
        ASSERT_NE(nullptr, ControlPicture(g));
        const CDib* picture = ControlPicture(g);
        // The gallery opens with category 0 and its eight variants already made, before a button
        // is pressed.
        EXPECT_EQ(0, g.m_nCategory);
        ExpectVariantsOf(g, *picture, 8);
        for (const Case& c : cases) {
            Command(g, c.command);
            EXPECT_EQ(c.category, g.m_nCategory);
            ExpectVariantsOf(g, *picture, c.count);
            // The panel lists what was made.
            EXPECT_EQ(c.count, g.m_wndBrowser.m_files.GetCount());
        }
        // Nothing selects the 2-D rotation from the toolbar; its variants still follow the table.
        Command(g, 32860);
        // 12 is the category of the loop's last case, so this command has left the category alone.
        EXPECT_EQ(12, g.m_nCategory);
        // The category is set directly, and the variants must then be made by hand; a command
        // would have done both.
        g.m_nCategory = effectRotate;
        g.GenerateVariants();
        ExpectVariantsOf(g, *picture, 6);
        // Choosing a category changes nothing of the picture.
        EXPECT_FALSE(g.m_bModified);
        EXPECT_TRUE(g.calls.empty());
    });
    // The folder is this editor's own, under the private temporary folder, and empty once closed.
    EXPECT_EQ(0, m_lastFolder.Find(MvPreviewFolderRoot()));
    EXPECT_EQ(0, m_lastFolder.Find(MvGetTempFolder()));
    EXPECT_TRUE(FilesIn(m_lastFolder).empty());
}

TEST_F(EffectGallery, ClickingTheEighthEmbossVariantAppliesFilterTwo)
{
    CDib original, expected;
    ASSERT_EQ(1, original.InitDibData(m_photo.c_str()));
    ASSERT_TRUE(expected.CopyDib(&original));
    // The effect is applied to the picture in its full size, not to the small copy the variants
    // are made from.
    ASSERT_TRUE(expected.DoFilter(2, 1));
    Run([&](Gallery& g) {
        Command(g, 32855);
        ClickVariant(g, 7);
        EXPECT_EQ((std::vector<CRecordingGallery::Call>{{5, 7, imagectl::EFFECT_ACTION_PRESET}}), g.calls);
        const CDib* now = ControlPicture(g);
        ASSERT_NE(nullptr, now);
        EXPECT_TRUE(SamePixels(expected, *now));
        EXPECT_TRUE(g.m_bModified);
        // The variants now show the changed picture.
        ExpectVariantsOf(g, *now, 12);
    });
}

TEST_F(EffectGallery, TheCurrentCategorysDropDownPresetsItsPageAnotherUsesTheDefaults)
{
    Run([&](Gallery& g) {
        Command(g, 32853);
        // The selected variant is what the page is preset with: item 4 here appears as index 4 in
        // the first recorded call.
        g.m_wndBrowser.SelectItem(4, TRUE, FALSE);
        DropDown(g, 32853); // brightness, the current one: preset 4
        DropDown(g, 32851); // gamma: defaults
        DropDown(g, 32858); // twist
        DropDown(g, 32854); // lens and emboss have no page
        DropDown(g, 32855);
        // The fuzzy menu's settings: preset only while the fuzzy variants are shown.
        CancellingPages(g, [&] { Command(g, CEffectGalleryDlg::ID_FUZZY_DIALOG); });
        Command(g, 32856);
        g.m_wndBrowser.SelectItem(2, TRUE, FALSE);
        CancellingPages(g, [&] { Command(g, CEffectGalleryDlg::ID_FUZZY_DIALOG); });
        const int D = imagectl::EFFECT_ACTION_DIALOG;
        // Seven attempts give five calls, since lens and emboss make none. An index of -1 means
        // the page opens with its defaults, as when its category is not the current one.
        EXPECT_EQ(
            (std::vector<CRecordingGallery::Call>{{3, 4, D}, {1, -1, D}, {8, -1, D}, {6, -1, D}, {6, 2, D}}),
            g.calls);
        // A cancelled page changes nothing.
        EXPECT_FALSE(g.m_bModified);
    });
}

TEST_F(EffectGallery, TheFuzzyMenuChoosesTheColourThroughTheControl)
{
    const COLORREF chosen = RGB(10, 200, 30);
    m_answer = [&](MvModalQuestion& q) {
        // The hook answers two questions in turn: the popup menu returns the command of the chosen
        // entry, and the colour dialog that follows returns the new colour.
        if (q.kind == MV_MODAL_POPUPMENU)
            return static_cast<int>(CEffectGalleryDlg::ID_FUZZY_COLOUR);
        if (MvCommonDialogQuestion* c = MvAsCommonDialog(q); c && q.kind == MV_MODAL_COLORDIALOG) {
            c->color = chosen;
            return IDOK;
        }
        return IDCANCEL;
    };
    Run([&](Gallery& g) {
        DropDown(g, 32856);
        // Handles whatever the menu choice may have left in the queue before the results are
        // checked.
        Pump();
        ASSERT_EQ(1u, g.calls.size());
        EXPECT_EQ((CRecordingGallery::Call{6, -1, imagectl::EFFECT_ACTION_COLOR}), g.calls[0]);
        EXPECT_EQ(effectFuzzy, g.m_nCategory);
        EXPECT_EQ(chosen, static_cast<COLORREF>(
                              g.m_wndViewer.m_wndImage.CallMenuCom(imagectl::CMD_GET_FUZZY_COLOR, 0, 0, 0)));
        // The expected variants use the colour now held by the control, so this fails if the files
        // were still those of the old colour.
        ExpectVariantsOf(g, *ControlPicture(g), 6);
    });
}

TEST_F(EffectGallery, UndoRestoresAndRegeneratesAndOkStillWrites)
{
    CDib original, once;
    ASSERT_EQ(1, original.InitDibData(m_photo.c_str()));
    ASSERT_TRUE(once.CopyDib(&original));
    // What ApplyVariant(1) gives in the opening category: (1 + 1) / 4.
    ASSERT_TRUE(once.Contrast(2 / 4.0, 0.0, 0.0, 0x808080));
    const int result = Run([&](Gallery& g) {
        g.ApplyVariant(1);
        g.ApplyVariant(5);
        Command(g, CEffectGalleryDlg::ID_UNDO);
        EXPECT_TRUE(SamePixels(once, *ControlPicture(g)));
        ExpectVariantsOf(g, once, 8);
        Command(g, CEffectGalleryDlg::ID_UNDO);
        EXPECT_TRUE(SamePixels(original, *ControlPicture(g)));
        // After two undos one redo brings back the first effect, not the second. This is the state
        // OK must write, compared with once after the dialog has closed.
        Command(g, CEffectGalleryDlg::ID_REDO);
        EXPECT_TRUE(g.m_bModified);
        g.Press(IDOK);
        EXPECT_TRUE(g.Ended());
    });
    EXPECT_EQ(IDOK, result);
    CDib written;
    ASSERT_EQ(1, written.InitDibData(m_photo.c_str()));
    EXPECT_TRUE(SamePixels(once, written));
}

TEST_F(EffectGallery, ResultModeZeroChangesTheSelectedObjectsPicture)
{
    HostControlsAt100(600, 400);
    CLSID clsid = GUID_NULL;
    ASSERT_EQ(S_OK, CLSIDFromProgID(imagectl::kImageProgID, &clsid));
    auto* obj = new CPalOleObj(CRect(10, 10, 200, 150), &Paper());
    obj->SetKind(CPalObj::kKindImage);
    auto* item = new CPalItem(&Doc(), obj);
    // Object and item point to each other, and the object is on the page, before the control is
    // created from the class found above.
    obj->SetItem(item);
    Paper().m_objects.AddTail(obj);
    ASSERT_TRUE(item->CreateNewItem(clsid));
    ASSERT_TRUE(item->InitImageOcx(m_photo.c_str(), FALSE, FALSE));
    // The gallery is told nothing of the object; in mode 0 its result goes to the one selected in
    // the view.
    View().m_selection.AddTail(obj);
    const std::string before = ReadAll(m_photo);
    CDib expected;
    ASSERT_EQ(1, expected.InitDibData(m_photo.c_str()));
    // The first colour balance triple of the table, which ApplyVariant(0) applies below.
    ASSERT_TRUE(expected.ColorBalana(-48, -48, 0));
    Run(
        [&](Gallery& g) {
            Command(g, 32852);
            g.ApplyVariant(0);
            g.Press(IDOK);
        },
        0, item->GetImageFile().GetString());
    // The result must arrive in two places: the picture the object's control holds, and the
    // object's own image file.
    const auto* now = reinterpret_cast<const CDib*>(item->GetDibPointer());
    ASSERT_NE(nullptr, now);
    EXPECT_TRUE(SamePixels(expected, *now))
        << now->GetImgWidth() << "x" << now->GetImgHeight() << " " << now->GetBitCount();
    CDib file;
    ASSERT_EQ(1, file.InitDibData(item->GetImageFile()));
    EXPECT_TRUE(SamePixels(expected, file)) << item->GetImageFile().GetString();
    // The page object changed, not the file it came from.
    EXPECT_EQ(before, ReadAll(m_photo));
    // Leaves the view without a selected object before the fixture is torn down.
    View().m_selection.RemoveAll();
}

TEST_F(EffectGallery, ResultModeOneWritesTheFileAndRefreshesItsThumbnailInTheBrowser)
{
    auto* frame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
    ASSERT_NE(nullptr, frame);
    frame->SendMessage(WM_COMMAND, 32961, 0); // the browser pane on
    frame->SetBrowserFolder(m_dir.c_str());
    CImageBrowserDlg* browser = frame->m_dlgBrowserBar.GetBrowser();
    ASSERT_NE(nullptr, browser);
    // The folder was made for this test and holds just the photo, so item 0 below is that file.
    ASSERT_EQ(1, browser->GetActiveList()->GetItemCount());
    browser->SelectItem(0, TRUE, FALSE);
    // Makes sure a thumbnail record exists before the gallery opens; without one there would be
    // nothing to compare the refreshed record with.
    browser->RefreshThumbnail(0);
    // Built with the browser's own sizes and cache root, so that the folder found is the one the
    // browser itself uses.
    const CString cache =
        CThumbMaker(browser->m_sizeCell, browser->m_sizeThumbBox, {}, browser->m_strCacheRoot)
            .GetThumbCacheFolder(m_dir.c_str());
    const std::string record = CThumbMaker::GetRecordPath(cache, "photo.bmp").GetString();
    const std::string thumbBefore = ReadAll(record);
    ASSERT_FALSE(thumbBefore.empty());
    CDib expected;
    ASSERT_EQ(1, expected.InitDibData(m_photo.c_str()));
    ASSERT_TRUE(expected.Spiral(120, 255));
    Run([&](Gallery& g) {
        Command(g, 32857);
        g.ApplyVariant(3);
        g.Press(IDOK);
    });
    CDib written;
    ASSERT_EQ(1, written.InitDibData(m_photo.c_str()));
    EXPECT_TRUE(SamePixels(expected, written));
    // The records are binary, so they are compared inside EXPECT_TRUE, which does not print them
    // when the check fails.
    EXPECT_TRUE(thumbBefore != ReadAll(record)) << "the browser shows the new picture";
}

TEST_F(EffectGallery, CancelWritesNothingBack)
{
    const std::string before = ReadAll(m_photo);
    const int result = Run([&](Gallery& g) {
        g.ApplyVariant(3);
        // An effect has been applied by now, so Cancel has something to throw away; the file is
        // compared byte for byte afterwards.
        g.Press(IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(before, ReadAll(m_photo));
}

TEST_F(EffectGallery, AReadOnlyFileIsSavedUnderTheNameChosenAndTheCaseCounts)
{
    // The name chosen differs from the picture's only in case: on this file system another file.
    const std::string other = m_dir + "/PHOTO.bmp";
    // Takes the write permission away, so OK cannot put the result into the photo and has to ask
    // for another name.
    ASSERT_EQ(0, ::chmod(m_photo.c_str(), 0444));
    const std::string before = ReadAll(m_photo);
    int asked = 0;
    m_answer = [&](MvModalQuestion& q) {
        if (q.kind == MV_MODAL_FILEDIALOG) {
            ++asked;
            // The question must come from a dialog for saving, not for opening. The count checked
            // later shows that it was asked exactly once.
            EXPECT_FALSE(q.openFile);
            q.fileName = other.c_str();
            return IDOK;
        }
        return IDCANCEL;
    };
    CDib expected;
    ASSERT_EQ(1, expected.InitDibData(m_photo.c_str()));
    ASSERT_TRUE(expected.Gramma(25, 0, 0));
    const int result = Run([&](Gallery& g) {
        Command(g, 32851);
        g.ApplyVariant(1);
        g.Press(IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(1, asked);
    // Both names must exist side by side: the photo keeps its bytes, and the result is in the file
    // whose name differs in case.
    EXPECT_EQ(before, ReadAll(m_photo));
    CDib written;
    ASSERT_EQ(1, written.InitDibData(other.c_str()));
    EXPECT_TRUE(SamePixels(expected, written));
    ::chmod(m_photo.c_str(), 0644);
}

TEST_F(EffectGallery, AWriteCutShortKeepsTheGalleryOpenAndTheFileAsItWas)
{
    const std::string before = ReadAll(m_photo);
    CDib expected;
    ASSERT_EQ(1, expected.InitDibData(m_photo.c_str()));
    ASSERT_TRUE(expected.LensEffect(1, 1, 50));
    const int result = Run([&](Gallery& g) {
        Command(g, 32854);
        g.ApplyVariant(0);
        ASSERT_TRUE(g.m_bModified);
        // Files may grow no larger than a third of the picture's.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Exceeding the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored the write fails with an error instead, and the gallery can report it.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Just the soft limit is lowered, so it can be raised again afterwards. The photo's pixels
        // take 160 x 120 x 3 = 57,600 bytes, which puts the limit near 19,200.
        small.rlim_cur = before.size() / 3;
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
        g.Press(IDOK);
        // Limit and signal handler are put back before the checks, because a failing ASSERT leaves
        // the script at once and would keep the limit for whatever runs next.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(g.Ended());
        EXPECT_TRUE(g.m_bModified);
        ASSERT_EQ(1u, m_messages.size());
        // The one message must name the file that could not be written.
        EXPECT_NE(-1, m_messages[0].Find(m_photo.c_str())) << m_messages[0].GetString();
        // The old content must survive a write that breaks off, not just the file's name.
        EXPECT_EQ(before, ReadAll(m_photo));
        // With room again the same OK writes.
        g.Press(IDOK);
        EXPECT_TRUE(g.Ended());
    });
    EXPECT_EQ(IDOK, result);
    CDib written;
    ASSERT_EQ(1, written.InitDibData(m_photo.c_str()));
    EXPECT_TRUE(SamePixels(expected, written));
}

TEST_F(EffectGallery, WithoutAPictureThereAreNoVariantsAndNothingToWrite)
{
    // One name points to no file and the other is empty; both must behave alike. The dialog is
    // opened here by hand because Run would replace the empty name with the photo.
    for (const std::string& picture : {m_dir + "/missing.bmp", std::string("")}) {
        SCOPED_TRACE(picture);
        m_messages.clear();
        // Accepts whatever the gallery asks while opening, so that the script is reached.
        m_answer = [](MvModalQuestion&) { return IDOK; };
        Gallery dlg([&](Gallery& g) {
            EXPECT_EQ(0, g.m_wndViewer.m_wndImage.GetDibPointer());
            EXPECT_TRUE(FilesIn(g.m_strEffectsFolder).empty());
            for (UINT id : {32852u, 32856u, 32861u})
                Command(g, id);
            EXPECT_TRUE(FilesIn(g.m_strEffectsFolder).empty());
            // Click, apply, drop-down and undo are tried with no picture; none of them may mark
            // the gallery as modified.
            ClickVariant(g, 0);
            g.ApplyVariant(2);
            DropDown(g, 32861);
            Command(g, CEffectGalleryDlg::ID_UNDO);
            EXPECT_FALSE(g.m_bModified);
            // Opening may already have shown a message, so the count is taken just before OK and
            // compared right after it.
            const size_t asked = m_messages.size();
            g.Press(IDOK);
            EXPECT_TRUE(g.Ended());
            EXPECT_EQ(asked, m_messages.size()) << "OK with nothing applied says nothing";
        });
        dlg.m_strPicture = picture.c_str();
        dlg.m_nResultMode = 1;
        int result = 0;
        dlg.Open(result);
        EXPECT_EQ(IDOK, result);
    }
    // OK must not have created the missing file either.
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/missing.bmp"));
}

TEST_F(EffectGallery, TheToolbarChecksTheCurrentCategoryAndFollowsUndo)
{
    Run([&](Gallery& g) {
        EXPECT_EQ(CEffectGalleryDlg::kToolbarEntries, g.m_wndToolBar.GetCount());
        EXPECT_EQ(CZoomCombo::kFullList, g.m_wndToolBar.m_wndZoom.m_nListKind);
        EXPECT_EQ(static_cast<UINT>(CComboToolBar::ID_ZOOM_COMBO), g.m_wndToolBar.GetItemID(20));
        EXPECT_EQ(&g.m_wndToolBar, g.m_wndReBar.GetBandChild(0));
        EXPECT_EQ(CEffectGalleryDlg::kBandStyle, g.m_wndReBar.GetBandStyle(0));
        for (UINT id : {32850u, 32853u, 32856u, 32859u, 32862u})
            EXPECT_NE(0u,
                      g.m_wndToolBar.GetButtonStyle(g.m_wndToolBar.CommandToIndex(id)) & TBSTYLE_DROPDOWN);
        for (UINT id : {32854u, 32855u, 33985u})
            EXPECT_EQ(0u,
                      g.m_wndToolBar.GetButtonStyle(g.m_wndToolBar.CommandToIndex(id)) & TBSTYLE_DROPDOWN);
        // A button's style also carries its state, so this one value serves for both the checked
        // and the disabled bits.
        auto state = [&](UINT id) {
            return g.m_wndToolBar.GetButtonStyle(g.m_wndToolBar.CommandToIndex(id));
        };
        Command(g, 32859);
        // A modal dialog refreshes its buttons when idle. The script gives it no idle time, so the
        // message is sent by hand before the states are read.
        g.SendMessage(WM_KICKIDLE, 0, 0);
        EXPECT_NE(0u, state(32859) & TBBS_CHECKED);
        EXPECT_EQ(0u, state(32858) & TBBS_CHECKED);
        EXPECT_NE(0u, state(CEffectGalleryDlg::ID_UNDO) & TBBS_DISABLED);
        g.ApplyVariant(0);
        g.SendMessage(WM_KICKIDLE, 0, 0);
        EXPECT_EQ(0u, state(CEffectGalleryDlg::ID_UNDO) & TBBS_DISABLED);
        // One effect has been applied and nothing undone, so undo is available while redo is not.
        EXPECT_NE(0u, state(CEffectGalleryDlg::ID_REDO) & TBBS_DISABLED);
        // The buttons' tips come from the main window.
        TOOLTIPTEXT tip{};
        tip.hdr.hwndFrom = g.m_wndToolBar.m_hWnd;
        tip.hdr.idFrom = 32852;
        tip.hdr.code = TTN_NEEDTEXTA;
        g.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
        EXPECT_STREQ("Colour balance", tip.lpszText);
        // The layout: the panel on the left below the rebar, the viewer beside it.
        CRect panel, viewer, bar;
        g.m_wndBrowser.GetWindowRect(&panel);
        g.m_wndViewer.GetWindowRect(&viewer);
        g.m_wndReBar.GetWindowRect(&bar);
        // Window rectangles are in screen coordinates, so the checks use widths and distances
        // between windows, which do not depend on where the dialog stands.
        EXPECT_EQ(CEffectGalleryDlg::kPanelWidth, panel.Width());
        EXPECT_EQ(bar.bottom + 5, panel.top);
        EXPECT_EQ(panel.left + 145, viewer.left);
    });
}

// A second editor (a process of its own, started afresh) has its own folders, removed when it ends.
TEST(PreviewFolders, EachEditorHasItsOwnRemovedWhenItEnds)
{
    const CString mine = MvPreviewFolder("Effects");
    ASSERT_FALSE(mine.IsEmpty());
    EXPECT_EQ(0, mine.Find(MvGetTempFolder()));
    // The other process runs this test from its start: it keeps the record named here.
    if (!std::getenv("MIROVEL_PREVIEW_RECORD"))
        setenv("MIROVEL_PREVIEW_RECORD", (mvtest::MakeTempDir("preview") + "/child-folder.txt").c_str(), 1);
    // The other process inherits the variable. It finds the name already set, keeps it, and so
    // writes to the file this process reads afterwards.
    const std::string record = std::getenv("MIROVEL_PREVIEW_RECORD");
    // In this style the child starts the program afresh and does not merely fork. A forked copy
    // would share the folder already made above, and the comparison would mean nothing.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child. It writes down its folder and exits with 0 if that folder
    // exists, so the later check that it is gone proves a removal.
    EXPECT_EXIT(
        {
            const CString theirs = MvPreviewFolder("Effects");
            std::ofstream(std::getenv("MIROVEL_PREVIEW_RECORD")) << theirs.GetString();
            std::exit(theirs.IsEmpty() || !std::filesystem::exists(theirs.GetString()) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    // Cleared so that a repeated run of this test in the same process makes a record of its own.
    unsetenv("MIROVEL_PREVIEW_RECORD");
    const std::string theirs = ReadAll(record);
    ASSERT_FALSE(theirs.empty());
    EXPECT_NE(std::string(mine.GetString()), theirs);
    EXPECT_FALSE(std::filesystem::exists(theirs)) << "removed when that editor ended";
    // The folder above it must go as well, while this process's own folder, checked next, is
    // untouched by the other's end.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(theirs).parent_path()));
    EXPECT_TRUE(std::filesystem::exists(mine.GetString()));
    // The other process's own test folders stay behind (it ended inside the test): taken away here.
    const auto tmp = std::filesystem::path(theirs).parent_path().parent_path().parent_path();
    // Three levels above the child's folder should be a temporary folder named tmp. Its parent is
    // deleted only if the name fits and it is not the one this process uses, since that would
    // remove this run's own files.
    std::error_code ec;
    if (tmp.filename() == "tmp" && !std::filesystem::equivalent(tmp, std::getenv("TMPDIR"), ec))
        std::filesystem::remove_all(tmp.parent_path(), ec);
}

} // namespace gallerytest
