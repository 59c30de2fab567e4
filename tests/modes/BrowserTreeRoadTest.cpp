// The browser and the folder tree in the real editor: the browser menu's gallery, picture editing
// and frame commands reach the windows that carry them out; the slide show waits while the preview
// is held for panning. On a virtual display with a window manager, real mouse and key input from
// xdotool drags folders in the tree (moved, copied with Ctrl, nothing on Escape or on a release over
// blank space below the last row, scrolled near the bottom row) with its picture at the pointer, renames the browsed folder in place, and drags three
// thumbnails from the browser onto a folder of the tree (moved, or copied with Ctrl) with the
// thumbnail drawn at the pointer.
#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QImage>
#include <QLineEdit>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <signal.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "browser/FileInfoDlg.h"
#include "dialogs/EffectGalleryDlg.h"
#include "dialogs/FrameDlg.h"
#include "dibcore/Dib.h"
#include "document/PalDoc.h"
#include "frame/MainFrm.h"
#include "platform/window/Activity.h"
#include "platform/window/QtWindow.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/MessagePump.h"
#include "tests/modes/ModesTestSupport.h"
#include "view/PalView.h"

extern char** environ;

namespace browsertreeroad {

namespace fs = std::filesystem;

// A picture of one colour as a BMP file.
bool WriteSolid(const std::string& path, int w, int h, BYTE r, BYTE g, BYTE b)
{
    CDib dib;
    if (!dib.InitDibData(24, w, h, 0))
        return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* p = dib.m_pBits + static_cast<size_t>(y) * dib.GetLineBytes() + static_cast<size_t>(x) * 3;
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    return dib.SaveDibData(path.c_str()) != 0;
}

class BrowserTreeRoad : public modestest::EditorTest {
protected:
    void SetUp() override
    {
        modestest::EditorTest::SetUp();
        m_photos = m_dir + "/photos";
        fs::create_directories(m_photos);
        const BYTE colours[3][3] = {{20, 40, 230}, {30, 200, 40}, {220, 30, 30}};
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(WriteSolid(m_photos + "/p" + std::to_string(i) + ".bmp", 160, 120, colours[i][0],
                                   colours[i][1], colours[i][2]));
    }
    CFolderTreeCtrl& Tree() { return m_frame->m_dlgFolderPane.m_dlgFolder.m_tree; }
    // Folders and browser panes on, browse mode on, the folder picked in the tree; the panel.
    CImageBrowserDlg* Browse(const std::string& folder, int count)
    {
        if (!m_frame->m_bFoldersPane)
            m_frame->SendMessage(WM_COMMAND, 10100, 0);
        if (!m_frame->m_bBrowserPane)
            m_frame->SendMessage(WM_COMMAND, 32961, 0);
        if (!m_frame->m_bBrowseMode)
            m_frame->SendMessage(WM_COMMAND, 32980, 0);
        CImageBrowserDlg* browser = m_frame->m_dlgBrowserBar.GetBrowser();
        EXPECT_NE(nullptr, browser);
        EXPECT_NE(nullptr, Tree().SelectPath(folder.c_str(), TRUE));
        if (!browser || browser->GetActiveList()->GetItemCount() != count) {
            ADD_FAILURE() << "the folder's pictures are not listed";
            return nullptr;
        }
        return browser;
    }
    std::string Previewed()
    {
        return fs::path(m_frame->m_dlgPreviewPane.m_wndViewer.m_wndImage.GetImageFile().GetString())
            .filename()
            .string();
    }

    std::string m_photos;
};

TEST_F(BrowserTreeRoad, TheBrowserMenusGalleryPictureAndFrameCommandsReachTheirWindows)
{
    CImageBrowserDlg* browser = Browse(m_photos, 3);
    ASSERT_NE(nullptr, browser);
    browser->SelectItem(1, TRUE, FALSE);
    const CString selected = browser->GetSelectedPath();
    ASSERT_FALSE(selected.IsEmpty());
    // Each command opens its window on the selected file, which is closed again at once.
    auto opens = [&](UINT id, auto* type, CString* picture) {
        using Dlg = std::remove_pointer_t<decltype(type)>;
        auto shown = std::make_shared<bool>(false);
        auto live = std::make_shared<bool>(true);
        QTimer::singleShot(0, [shown, live, picture] {
            Dlg* d = *live ? mvtest::ShownDialog<Dlg>() : nullptr;
            if (!d)
                return;
            *shown = true;
            if constexpr (std::is_same_v<Dlg, CEffectGalleryDlg>)
                *picture = d->m_strPicture;
            d->EndDialog(IDCANCEL);
        });
        browser->SendMessage(WM_COMMAND, id, 0);
        *live = false;
        return *shown;
    };
    CString galleryPicture;
    EXPECT_TRUE(opens(CImageBrowserDlg::ID_BROWSER_EFFECT_GALLERY, static_cast<CEffectGalleryDlg*>(nullptr),
                      &galleryPicture));
    EXPECT_EQ(selected, galleryPicture);
    EXPECT_TRUE(opens(CImageBrowserDlg::ID_BROWSER_ADD_FRAME, static_cast<CFrameDlg*>(nullptr), nullptr));

    // Edit picture opens the selected picture for cutting out, as File > Open does, over a page
    // that holds a picture (not saved), which is not edited: out of browse mode, the cut-out pane
    // shows the file.
    CPalView* view = dynamic_cast<CPalView*>(m_frame->GetActiveView());
    ASSERT_NE(nullptr, view);
    view->InsertImageFile(selected, FALSE, FALSE, 0, 0, TRUE, TRUE);
    ASSERT_FALSE(view->m_selection.IsEmpty());
    std::vector<std::string> asked;
    MvSetModalHook([&](MvModalQuestion& q) {
        asked.emplace_back(q.text.GetString());
        return (q.type & MB_TYPEMASK) == MB_YESNOCANCEL ? IDNO : IDYES;
    });
    browser->SendMessage(WM_COMMAND, CImageBrowserDlg::ID_BROWSER_EDIT_PICTURE, 0);
    MvSetModalHook(nullptr);
    EXPECT_FALSE(m_frame->m_bBrowseMode);
    EXPECT_EQ(selected, m_frame->m_strOpenedPicture);
    EXPECT_EQ(0, m_frame->m_nWorkMode);
    EXPECT_EQ(nullptr, view->GetDocument()->GetInPlaceActiveItem(view)) << "the page's picture is not edited";
    // As File > Open, the page was offered for saving first.
    EXPECT_NE(std::find_if(asked.begin(), asked.end(),
                           [](const std::string& t) { return t.find("Save changes") != std::string::npos; }),
              asked.end());
}

TEST_F(BrowserTreeRoad, ADamagedFileInTheDetailsViewShowsItsFileInformation)
{
    ASSERT_TRUE(mvtest::WriteFile(m_photos + "/broken.jpg", "not a picture at all"));
    CImageBrowserDlg* browser = Browse(m_photos, 4);
    ASSERT_NE(nullptr, browser);
    browser->SendMessage(WM_COMMAND, CImageBrowserDlg::ID_BROWSER_VIEW_DETAILS, 0);
    // File information on the damaged file: its name, size and date, the picture's fields empty.
    browser->m_nCurrentItem = -1;
    for (int i = 0; i < browser->m_files.GetCount(); ++i)
        if (std::string(browser->m_files.GetAt(i)->m_pszName) == "broken.jpg")
            browser->m_nCurrentItem = i;
    ASSERT_GE(browser->m_nCurrentItem, 0);
    browser->SelectItem(browser->m_nCurrentItem, TRUE, FALSE);
    auto fields = std::make_shared<std::vector<std::string>>();
    QTimer::singleShot(0, [fields] {
        CFilePropertiesDlg* d = mvtest::ShownDialog<CFilePropertiesDlg>();
        if (!d)
            return;
        for (const int id : {26037, 26035, 26032, 26033, 26034}) {
            CString text;
            d->GetDlgItemText(id, text);
            fields->emplace_back(text.GetString());
        }
        d->EndDialog(IDOK);
    });
    browser->SendMessage(WM_COMMAND, CImageBrowserDlg::ID_BROWSER_FILE_INFO, 0);
    ASSERT_EQ(fields->size(), 5u) << "the file information dialog opened";
    EXPECT_EQ((*fields)[0], m_photos + "/broken.jpg");
    EXPECT_EQ((*fields)[1], "20 bytes");
    for (size_t i = 2; i < fields->size(); ++i)
        EXPECT_EQ((*fields)[i], "") << i;
}

TEST_F(BrowserTreeRoad, FilesPastedIntoTheBrowsedFolderRemovedInTheShellWriteNothingAndTheFolderLeaves)
{
    const std::string gone = m_dir + "/gone";
    fs::create_directories(gone);
    ASSERT_TRUE(WriteSolid(gone + "/g.bmp", 16, 16, 10, 20, 30));
    CImageBrowserDlg* browser = Browse(gone, 1);
    ASSERT_NE(nullptr, browser);
    ASSERT_NE(nullptr, Tree().FindItemByPath(gone.c_str(), FALSE));
    fs::remove_all(gone); // removed from the shell while the panel shows it
    std::vector<std::string> said;
    MvSetModalHook([&](MvModalQuestion& q) {
        if (q.kind == MV_MODAL_MESSAGEBOX)
            said.emplace_back(q.text.GetString());
        return q.kind == MV_MODAL_MESSAGEBOX ? IDOK : MV_MODAL_ASK_USER;
    });
    CStringList paths;
    paths.AddTail((m_photos + "/p0.bmp").c_str());
    EXPECT_FALSE(browser->DropFileList(paths, FALSE));
    MvSetModalHook(nullptr);
    EXPECT_FALSE(fs::exists(gone)) << "no file in the folder's place";
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(gone + ": the folder is gone"), std::string::npos) << said[0];
    // The tree let the folder go and shows its parent, and so does the panel.
    EXPECT_EQ(nullptr, Tree().FindItemByPath(gone.c_str(), FALSE));
    EXPECT_EQ(Tree().GetSelectedPath(), CString(m_dir.c_str()));
    EXPECT_EQ(browser->GetFolder(), CString(m_dir.c_str()));
}

// The names of the files the panel lists, and of the files in a folder on disk, sorted.
std::vector<std::string> Listed(const CImageBrowserDlg& browser)
{
    std::vector<std::string> names;
    for (int i = 0; i < browser.m_files.GetCount(); ++i)
        names.emplace_back(browser.m_files.GetAt(i)->m_pszName);
    std::sort(names.begin(), names.end());
    return names;
}
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A delete for good from the tree that cannot take all of a folder (a read-only folder in it): what
// is left stays in the tree, and the browser lists the browsed folder as it is on disk, or the
// deleted folder's when the browsed one went.
TEST_F(BrowserTreeRoad, APartialDeleteFromTheTreeLeavesTheBrowserListingWhatIsOnDisk)
{
    const std::pair<const char*, int> browsed[] = {{"", 3}, {"/sub", 2}};
    int n = 0;
    for (const auto& [below, pictures] : browsed) {
        SCOPED_TRACE(below);
        const std::string album = m_dir + "/album" + std::to_string(++n);
        fs::create_directories(album + "/locked/inner");
        fs::create_directories(album + "/sub");
        for (int i = 0; i < 3; ++i) {
            const std::string name = "/p" + std::to_string(i) + ".bmp";
            fs::copy_file(m_photos + name, album + name);
            if (i < 2)
                fs::copy_file(m_photos + name, album + "/sub" + name);
        }
        CImageBrowserDlg* browser = Browse(album + below, pictures);
        ASSERT_NE(nullptr, browser);
        CFolderTreeCtrl& tree = Tree();
        const HTREEITEM item = tree.FindItemByPath(album.c_str(), FALSE);
        ASSERT_NE(nullptr, item);
        std::vector<std::string> said;
        MvSetModalHook([&](MvModalQuestion& q) {
            if (q.kind == MV_MODAL_MESSAGEBOX)
                said.emplace_back(q.text.GetString());
            return q.kind == MV_MODAL_MESSAGEBOX ? IDYES : MV_MODAL_ASK_USER;
        });
        ASSERT_EQ(0, ::chmod((album + "/locked").c_str(), 0555));
        tree.m_hCurrent = item;
        // As any user: the read-only folder keeps what is in it.
        ASSERT_TRUE(mvtest::SetPermissionOverride(false));
        const BOOL deleted = tree.DeleteCurrent(TRUE);
        ASSERT_TRUE(mvtest::SetPermissionOverride(true));
        ::chmod((album + "/locked").c_str(), 0755);
        MvSetModalHook(nullptr);
        EXPECT_FALSE(deleted);
        ASSERT_TRUE(fs::is_directory(album + "/locked/inner"));
        EXPECT_FALSE(fs::exists(album + "/sub"));
        EXPECT_FALSE(fs::exists(album + "/p0.bmp"));
        ASSERT_FALSE(said.empty());
        EXPECT_NE(said.back().find("Cannot delete all of " + album), std::string::npos) << said.back();
        // The folder keeps its item, with what is left below it.
        EXPECT_EQ(item, tree.FindItemByPath(album.c_str(), FALSE));
        EXPECT_NE(nullptr, tree.FindChildByLabel(item, "locked"));
        EXPECT_EQ(nullptr, tree.FindChildByLabel(item, "sub"));
        EXPECT_EQ(item, tree.GetSelectedItem());
        EXPECT_EQ(CString(album.c_str()), browser->GetFolder());
        EXPECT_EQ(FilesIn(album), Listed(*browser));
        EXPECT_EQ(browser->m_files.GetCount(), browser->GetActiveList()->GetItemCount());
    }
}

// A window of the test's whose timer fires once after a given time: a reference the slide show's
// ticks are measured against.
class CReferenceTimer : public CWnd {
public:
    BOOL Start(UINT ms)
    {
        if (!m_hWnd && !CreateEx(0, AfxRegisterWndClass(0), "reference", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr))
            return FALSE;
        fired = false;
        return SetTimer(1, ms, nullptr) != 0;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER) {
            KillTimer(1);
            fired = true;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    bool fired = false;
};

TEST_F(BrowserTreeRoad, TheSlideShowWaitsWhileThePreviewOrItsOverviewIsHeld)
{
    CImageBrowserDlg* browser = Browse(m_photos, 3);
    ASSERT_NE(nullptr, browser);
    CPreviewPane& preview = m_frame->m_dlgPreviewPane;
    browser->SelectItem(0, TRUE, FALSE);
    browser->ShowSelected();
    ASSERT_EQ("p0.bmp", Previewed());
    preview.SendMessage(WM_COMMAND, 33181, 0);
    ASSERT_TRUE(preview.m_bSlideShow);
    CViewerPane& viewer = preview.m_wndViewer;
    ASSERT_TRUE(viewer.m_bPanMode);
    CReferenceTimer reference;
    // Held: no step for longer than a slide lasts.
    const UINT longerThanASlide = CImageBrowserDlg::kSlideShowMs * 3 / 2;
    auto heldThrough = [&](CWnd& held, CPoint at) {
        const std::string before = Previewed();
        held.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        EXPECT_TRUE(reference.Start(longerThanASlide));
        EXPECT_TRUE(mvtest::PumpUntil([&] { return reference.fired; }));
        EXPECT_EQ(before, Previewed()) << "the slide show stepped on while the picture was held";
        // Let go, it steps on again.
        held.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        EXPECT_TRUE(mvtest::PumpUntil([&] { return Previewed() != before; })) << "the slide show did not go on";
    };
    heldThrough(viewer, CPoint(20, 20));
    // The overview's outline, held, likewise.
    viewer.CreateOverview();
    ASSERT_NE(nullptr, viewer.m_pOverview);
    viewer.m_pOverview->UpdateViewRect();
    const CRect outline = viewer.m_pOverview->m_rcView;
    ASSERT_FALSE(outline.IsRectEmpty());
    heldThrough(*viewer.m_pOverview, outline.CenterPoint());
    preview.SendMessage(WM_COMMAND, 33181, 0);
}

// ---- on a virtual display with a window manager, driven by xdotool -----------------------------

// Runs a shell command in the background; its process id, or -1.
pid_t Spawn(const std::string& command)
{
    pid_t pid = -1;
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    return pid;
}

// Whether the background command has ended (its status in *status).
bool Ended(pid_t pid, int* status)
{
    return waitpid(pid, status, WNOHANG) == pid;
}

// Where the toolkit sends the pointer's input now, for a failure's message: a grab, a popup or a
// capture takes it wherever the pointer is.
std::string PointerInputState()
{
    auto name = [](const QObject* o) {
        return o ? std::string(o->metaObject()->className()) + " \"" + o->objectName().toStdString() + "\""
                 : std::string("none");
    };
    const QPoint at = QCursor::pos();
    return "pointer at " + std::to_string(at.x()) + "," + std::to_string(at.y()) + " over " +
           name(QApplication::widgetAt(at)) + ", mouse grabber " + name(QWidget::mouseGrabber()) + ", popup " +
           name(QApplication::activePopupWidget()) + ", capture " + (::GetCapture() ? "held" : "none") +
           ", active window " + name(QApplication::activeWindow()) + ", buttons " +
           std::to_string(int(QApplication::mouseButtons()));
}

// The pointer's last events as the editor got them, kept in memory only (writing them out as they
// come slows the editor enough to hide a fault), for a failure's message: each event's receiver and
// buttons and, in an item view, the item under it, the selection and the current item just before.
class PointerLog : public QObject {
public:
    PointerLog() { qApp->installEventFilter(this); }
    ~PointerLog() override { qApp->removeEventFilter(this); }
    std::string Text() const
    {
        std::string text;
        for (const std::string& line : m_lines)
            text += "\n  " + line;
        return text.empty() ? " none" : text;
    }

protected:
    bool eventFilter(QObject* to, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseMove)
            return false;
        const auto* m = static_cast<QMouseEvent*>(e);
        const QPoint at = m->position().toPoint();
        std::string line = std::string(type == QEvent::MouseButtonPress     ? "press"
                                       : type == QEvent::MouseButtonRelease ? "release"
                                                                            : "move") +
                           " at " + std::to_string(at.x()) + "," + std::to_string(at.y()) + " to " +
                           to->metaObject()->className() + ", buttons " + std::to_string(int(m->buttons()));
        auto* view = to->parent() ? qobject_cast<QAbstractItemView*>(to->parent()) : nullptr;
        if (view && view->viewport() == to) {
            auto text = [](const QModelIndex& i) {
                return i.isValid() ? "\"" + i.data().toString().toStdString() + "\"" : std::string("nothing");
            };
            line += ", over " + text(view->indexAt(at)) + ", current " + text(view->currentIndex()) + ", " +
                    std::to_string(view->selectionModel() ? view->selectionModel()->selectedIndexes().size()
                                                          : 0) +
                    " selected";
        }
        m_lines.push_back(line);
        if (m_lines.size() > kKept)
            m_lines.pop_front();
        return false;
    }

private:
    static constexpr size_t kKept = 40;
    std::deque<std::string> m_lines;
};

// Real input given step by step while the editor goes on handling its messages, inside a drag's
// own loop too: a step's command starts once the step before has ended and what it waits on is
// shown.
class InputSteps : public QObject {
public:
    struct Step {
        std::string command;         // run by the shell: xdotool, a screenshot; or nothing
        std::function<bool()> until; // what the editor shows before the next step; or nothing
        std::string what;            // told when that is not shown in time
    };
    explicit InputSteps(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Advance(); });
        m_timer.start(kTickMs);
    }
    ~InputSteps() override
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool Finished() const { return m_next >= m_steps.size() || !m_failure.empty(); }
    const std::string& Failure() const { return m_failure; }

private:
    static constexpr int kTickMs = 10;
    static constexpr int kStepSeconds = 60;

    void Advance()
    {
        if (Finished())
            return;
        const Step& step = m_steps[m_next];
        if (!m_started) {
            m_started = true;
            m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStepSeconds);
            if (!step.command.empty() && (m_pid = Spawn(step.command)) < 0)
                return Fail("could not run " + step.command);
        }
        const bool late = std::chrono::steady_clock::now() > m_deadline;
        if (m_pid > 0) {
            int status = -1;
            if (!Ended(m_pid, &status)) {
                if (late)
                    Fail(step.command + " did not end");
                return;
            }
            m_pid = -1;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                return Fail(step.command + " failed");
        }
        if (step.until && !step.until()) {
            if (late)
                Fail(step.what + " not shown after " + step.command + "; " + PointerInputState());
            return;
        }
        ++m_next;
        m_started = false;
    }
    void Fail(const std::string& why)
    {
        m_failure = why;
        m_timer.stop();
        // What the screen showed then is kept; whatever is held is let go, so that no drag outlives
        // the test.
        EXPECT_EQ(0, std::system("xwd -root -silent -out " MIROVEL_BUILD_DIR "/screenshots/input-failed.xwd"));
        EXPECT_EQ(0, std::system("xdotool key Escape mouseup 1 keyup ctrl"));
    }

    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_started = false;
    pid_t m_pid = -1;
    std::chrono::steady_clock::time_point m_deadline;
    std::string m_failure;
    QTimer m_timer;
};

class BrowserTreeRoadOnDisplay : public BrowserTreeRoad {
protected:
    void SetUp() override
    {
        if (!mvtest::OnTestDisplay())
            GTEST_SKIP() << "runs under a display (BrowserTreeRoadUnderX starts it)";
        // The window manager started beside this run frames the window; points are taken after.
        ASSERT_TRUE(mvtest::AwaitWindowManager())
            << "no window manager on the display";
        BrowserTreeRoad::SetUp();
        m_frame->MoveWindow(0, 0, 1024, 740);
        m_frame->ShowWindow(SW_SHOW);
        // The window manager has framed and placed the window once the toolkit sees it mapped.
        ASSERT_TRUE(mvtest::PumpUntil([&] { return MvWindowClientWidget(m_frame->m_hWnd)->isVisible(); }));
        // Points on the screen are taken once the window is drawn at its size: placed and framed.
        ASSERT_TRUE(mvtest::PumpUntil([&] { return MvGetWindowPaints(m_frame->m_hWnd).atSize; }));
        fs::create_directories(MIROVEL_BUILD_DIR "/screenshots");
    }
    // xdotool with the arguments, the editor's messages handled meanwhile.
    bool Xdo(const std::string& args)
    {
        const pid_t pid = Spawn("xdotool " + args);
        int status = -1;
        return pid > 0 && mvtest::PumpUntil([&] { return Ended(pid, &status); }) && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }
    static std::string Point(CPoint p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
    // The screen point of an item's label middle, as the tree lays it out now.
    CPoint LabelAt(HTREEITEM item)
    {
        CRect r(0, 0, 0, 0);
        Tree().GetItemRect(item, &r, TRUE);
        CPoint p = r.CenterPoint();
        Tree().ClientToScreen(&p);
        return p;
    }
    // Points on the screen as the window shows them: a busy tree or list lays its items out again
    // (and scrolls) a little after a change, so each read is followed by a fresh picture of the
    // window, and the points count once a read gives what the one before that picture gave.
    std::vector<CPoint> Aimed(const std::function<std::vector<CPoint>()>& read)
    {
        std::vector<CPoint> points, before;
        const bool still = mvtest::PumpUntil([&] {
            points = read();
            if (points == before)
                return true;
            before = points;
            const long drawn = MvGetWindowPaints(m_frame->m_hWnd).count;
            m_frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
            mvtest::PumpUntil([&] { return MvGetWindowPaints(m_frame->m_hWnd).count > drawn; }, 60);
            return false;
        });
        EXPECT_TRUE(still) << "the items kept moving";
        return points;
    }
    // The screen points of the items' label middles, scrolled into view, once the tree shows them.
    std::vector<CPoint> ScreenAt(const std::vector<HTREEITEM>& items)
    {
        for (HTREEITEM item : items)
            Tree().EnsureVisible(item);
        return Aimed([&] {
            std::vector<CPoint> points;
            for (HTREEITEM item : items)
                points.push_back(LabelAt(item));
            return points;
        });
    }
    CPoint ScreenAt(HTREEITEM item) { return ScreenAt(std::vector<HTREEITEM>{item})[0]; }
    // The test's folders on rows of the tree away from its top and bottom, where a drag scrolls it:
    // the folder's parent on the first row.
    void Frame(const std::string& folder)
    {
        const HTREEITEM item = Tree().FindItemByPath(folder.c_str(), TRUE);
        Tree().Expand(item, TVE_EXPAND);
        Tree().Select(Tree().GetParentItem(item), TVGN_FIRSTVISIBLE);
    }
    // Presses on the source, drags in steps to the target and waits for the tree to highlight it.
    bool DragTo(HTREEITEM source, HTREEITEM target)
    {
        const std::vector<CPoint> ends = ScreenAt({source, target});
        const PointerLog log;
        const CPoint from = ends[0], to = ends[1];
        if (!Xdo("mousemove " + Point(from) + " mousedown 1"))
            return false;
        for (int s = 1; s <= 8; ++s) {
            const CPoint p(from.x + (to.x - from.x) * s / 8, from.y + (to.y - from.y) * s / 8 + (s < 8 ? 3 : 0));
            if (!Xdo("mousemove " + Point(p)))
                return false;
        }
        if (mvtest::PumpUntil([&] { return Tree().IsDragging() && Tree().GetDropHilightItem() == target; }, 60))
            return true;
        const HTREEITEM lit = Tree().GetDropHilightItem();
        CPoint pressed = from;
        Tree().ScreenToClient(&pressed);
        const HTREEITEM under = Tree().HitTest(pressed);
        ADD_FAILURE() << "dragging " << Tree().IsDragging() << ", highlighted "
                      << (lit ? Tree().GetItemText(lit).GetString() : "nothing") << ", wanted "
                      << Tree().GetItemText(target).GetString() << " at " << Point(to) << "; pressed at "
                      << Point(from) << " on " << (under ? Tree().GetItemText(under).GetString() : "nothing")
                      << " now, to take " << Tree().GetItemText(source).GetString() << "; "
                      << PointerInputState() << "; the pointer's events:" << log.Text();
        Shot("tree-drag-failed");
        // Let go, so that the button held does not reach the tests after this one.
        EXPECT_TRUE(Xdo("key Escape mouseup 1"));
        return false;
    }
    void Shot(const std::string& name)
    {
        const std::string cmd = "xwd -root -silent -out " MIROVEL_BUILD_DIR "/screenshots/" + name + ".xwd";
        EXPECT_EQ(0, std::system(cmd.c_str()));
    }
};

TEST_F(BrowserTreeRoadOnDisplay, FoldersAreDraggedInTheTreeWithTheMouse)
{
    for (const char* sub : {"/tree/moved/inner", "/tree/copied/inner", "/tree/kept", "/tree/dest"})
        fs::create_directories(m_dir + sub);
    ASSERT_NE(nullptr, Browse(m_dir + "/tree", 0));
    CFolderTreeCtrl& tree = Tree();
    const std::string dest = m_dir + "/tree/dest";
    auto item = [&](const std::string& path) { return tree.FindItemByPath(path.c_str(), TRUE); };

    // Moved: gone from its place, under its new parent on disk and in the tree, the target selected.
    Frame(m_dir + "/tree");
    HTREEITEM destItem = item(dest);
    ASSERT_TRUE(DragTo(item(m_dir + "/tree/moved"), destItem));
    BOOL imageShown = FALSE;
    EXPECT_TRUE(CImageList::MvDragState(nullptr, &imageShown) && imageShown) << "the folder's picture at the pointer";
    Shot("tree-drag");
    ASSERT_TRUE(Xdo("mouseup 1"));
    ASSERT_TRUE(mvtest::PumpUntil([&] { return !tree.IsDragging() && fs::is_directory(dest + "/moved/inner"); }));
    EXPECT_FALSE(fs::exists(m_dir + "/tree/moved"));
    EXPECT_EQ(CString(dest.c_str()), tree.GetSelectedPath());
    EXPECT_NE(nullptr, tree.FindChildByLabel(tree.GetSelectedItem(), "moved"));
    EXPECT_EQ(nullptr, tree.FindChildByLabel(item(m_dir + "/tree"), "moved"));

    // With Ctrl held at the release: copied, the original kept.
    Frame(m_dir + "/tree");
    destItem = item(dest);
    ASSERT_TRUE(DragTo(item(m_dir + "/tree/copied"), destItem));
    ASSERT_TRUE(Xdo("keydown ctrl mousemove_relative 1 0"));
    ASSERT_TRUE(Xdo("mouseup 1 keyup ctrl"));
    ASSERT_TRUE(mvtest::PumpUntil([&] { return !tree.IsDragging() && fs::is_directory(dest + "/copied/inner"); }));
    EXPECT_TRUE(fs::is_directory(m_dir + "/tree/copied/inner"));

    // Escape in the middle: nothing moves, the tree as it was.
    Frame(m_dir + "/tree");
    destItem = item(dest);
    ASSERT_TRUE(DragTo(item(m_dir + "/tree/kept"), destItem));
    ASSERT_TRUE(Xdo("key Escape"));
    ASSERT_TRUE(mvtest::PumpUntil([&] { return !tree.IsDragging(); }));
    ASSERT_TRUE(Xdo("mouseup 1"));
    EXPECT_TRUE(fs::is_directory(m_dir + "/tree/kept"));
    EXPECT_FALSE(fs::exists(dest + "/kept"));
    EXPECT_EQ(nullptr, tree.GetDropHilightItem());

    // Held near the bottom row the tree scrolls down.
    for (int i = 0; i < 60; ++i)
        fs::create_directories(m_dir + "/tree/dest/many" + std::to_string(100 + i));
    tree.RefillItem(item(dest), TRUE);
    tree.Expand(item(dest), TVE_EXPAND);
    HTREEITEM kept = item(m_dir + "/tree/kept");
    tree.SelectItem(kept);
    Frame(m_dir + "/tree");
    const CPoint from = ScreenAt(kept);
    CRect client;
    tree.GetClientRect(&client);
    tree.ClientToScreen(&client);
    CRect row;
    tree.GetItemRect(kept, &row, FALSE);
    const CPoint bottom(from.x, client.bottom - row.Height() / 2);
    // The tree starts a drag on the second move beyond its threshold; moves sent together would
    // arrive as one.
    ASSERT_TRUE(Xdo("mousemove " + Point(from) + " mousedown 1"));
    ASSERT_TRUE(Xdo("mousemove " + Point(from + CSize(0, 8))));
    ASSERT_TRUE(Xdo("mousemove " + Point(from + CSize(0, 20))));
    ASSERT_TRUE(mvtest::PumpUntil([&] { return tree.IsDragging(); }, 60));
    const HTREEITEM topBefore = tree.GetFirstVisibleItem();
    ASSERT_TRUE(Xdo("mousemove " + Point(bottom)));
    EXPECT_TRUE(mvtest::PumpUntil([&] { return tree.GetFirstVisibleItem() != topBefore; }, 60)) << "the tree did not scroll";
    ASSERT_TRUE(Xdo("key Escape mouseup 1"));
    EXPECT_TRUE(mvtest::PumpUntil([&] { return !tree.IsDragging(); }));
    EXPECT_TRUE(fs::is_directory(m_dir + "/tree/kept"));

    // Over a folder and on to blank space below the last row, released there: no folder stays
    // highlighted and nothing moves. Folders of the home item, with the file system's root
    // collapsed, leave that space.
    const std::string home = std::getenv("HOME");
    for (const char* sub : {"/blank/from/inner", "/blank/to"})
        fs::create_directories(home + sub);
    tree.Expand(tree.FindItemByPath("/", FALSE), TVE_COLLAPSE);
    HTREEITEM homeItem = tree.GetChildItem(tree.m_hComputer);
    while (homeItem && tree.GetItemPath(homeItem, FALSE) != CString(home.c_str()))
        homeItem = tree.GetNextSiblingItem(homeItem);
    ASSERT_NE(nullptr, homeItem);
    tree.RefillItem(homeItem, TRUE);
    tree.Expand(homeItem, TVE_EXPAND);
    const HTREEITEM blankItem = tree.FindChildByLabel(homeItem, "blank");
    ASSERT_NE(nullptr, blankItem);
    tree.Expand(blankItem, TVE_EXPAND);
    const HTREEITEM fromItem = tree.FindChildByLabel(blankItem, "from"), toItem = tree.FindChildByLabel(blankItem, "to");
    ASSERT_TRUE(fromItem && toItem);
    tree.Select(tree.GetRootItem(), TVGN_FIRSTVISIBLE);
    HTREEITEM lastRow = tree.GetFirstVisibleItem();
    for (HTREEITEM next = lastRow; next; next = tree.GetNextVisibleItem(next))
        lastRow = next;
    tree.GetClientRect(&client);
    tree.GetItemRect(lastRow, &row, TRUE);
    // Below the last row and above the band near the bottom where a drag scrolls.
    CPoint blank(row.CenterPoint().x, row.bottom + row.Height());
    ASSERT_LT(blank.y, client.bottom - 2 * row.Height()) << "no blank space below the tree's rows";
    tree.ClientToScreen(&blank);
    ASSERT_TRUE(DragTo(fromItem, toItem));
    ASSERT_TRUE(Xdo("mousemove " + Point(blank)));
    EXPECT_TRUE(mvtest::PumpUntil([&] { return tree.GetDropHilightItem() == nullptr; }, 60))
        << "a folder stays highlighted over blank space";
    ASSERT_TRUE(Xdo("getmouselocation")); // the tree repaints meanwhile
    Shot("tree-drag-blank");
    ASSERT_TRUE(Xdo("mouseup 1"));
    ASSERT_TRUE(mvtest::PumpUntil([&] { return !tree.IsDragging(); }));
    EXPECT_TRUE(fs::is_directory(home + "/blank/from/inner"));
    EXPECT_FALSE(fs::exists(home + "/blank/to/from"));
    EXPECT_EQ(fromItem, tree.FindChildByLabel(blankItem, "from"));
    EXPECT_EQ(nullptr, tree.FindChildByLabel(toItem, "from"));
}

TEST_F(BrowserTreeRoadOnDisplay, TheBrowsedFolderRenamedInPlaceShowsItsNewPathAndPictures)
{
    CImageBrowserDlg* browser = Browse(m_photos, 3);
    ASSERT_NE(nullptr, browser);
    CFolderTreeCtrl& tree = Tree();
    // F2 on the selected folder, a new name typed, Enter.
    std::vector<std::string> told;
    MvSetModalHook([&](MvModalQuestion& q) {
        told.emplace_back(q.text.GetString());
        return q.kind == MV_MODAL_MESSAGEBOX ? MvDefaultMessageBoxAnswer(q.type) : MV_MODAL_ASK_USER;
    });
    tree.SetFocus();
    ASSERT_TRUE(mvtest::PumpUntil([&] { return CWnd::GetFocus() == &tree; }));
    ASSERT_TRUE(Xdo("key F2"));
    ASSERT_TRUE(mvtest::PumpUntil(
        [&] {
            auto* edit = MvWindowClientWidget(tree.m_hWnd)->findChild<QLineEdit*>();
            return edit && edit->isVisible();
        },
        60));
    ASSERT_TRUE(Xdo("key ctrl+a"));
    ASSERT_TRUE(Xdo("type holiday"));
    ASSERT_TRUE(Xdo("key Return"));
    const std::string renamed = m_dir + "/holiday";
    const bool done = mvtest::PumpUntil([&] { return fs::is_directory(renamed); }, 60);
    MvSetModalHook(nullptr);
    ASSERT_TRUE(done) << (told.empty() ? std::string("nothing said") : told.back());
    EXPECT_FALSE(fs::exists(m_photos));
    ASSERT_TRUE(mvtest::PumpUntil([&] { return browser->GetFolder() == CString(renamed.c_str()); }));
    CString shown;
    m_frame->m_dlgBrowserBar.GetDlgItemText(CBrowserBarDlg::IDC_PATH, shown);
    EXPECT_EQ(CString(renamed.c_str()), shown);
    EXPECT_EQ(3, browser->GetActiveList()->GetItemCount());
    EXPECT_EQ(CString(renamed.c_str()), tree.GetSelectedPath());
}

// The colour of a thumbnail cell's middle as the panel keeps it.
COLORREF CellColour(CImageBrowserDlg& panel, int i)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap cell;
    cell.CreateBitmap(panel.m_sizeCell.cx, panel.m_sizeCell.cy, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&cell);
    panel.m_imlThumbs.Draw(&dc, i, CPoint(0, 0), ILD_NORMAL);
    const COLORREF c = dc.GetPixel(panel.m_sizeCell.cx / 2, panel.m_sizeCell.cy / 2);
    dc.SelectObject(old);
    return c;
}

// Purple, faded or not: red and blue alike and well above green.
bool Purple(QRgb c)
{
    return std::abs(qRed(c) - qBlue(c)) < 40 && qRed(c) > qGreen(c) + 60 && qBlue(c) > qGreen(c) + 60;
}

TEST_F(BrowserTreeRoadOnDisplay, ThumbnailsDraggedOntoATreeFolderGoThereWithTheirCompanions)
{
    const struct {
        const char* what;
        bool ctrl; // held at the release
    } cases[] = {{"moved", false}, {"copied with Ctrl", true}};
    // Each case's folders, made before the tree first lists their parent.
    auto folder = [&](int n, const char* name) { return m_dir + "/drag" + std::to_string(n) + "/" + name; };
    for (int n = 1; n <= 2; ++n)
        for (const char* name : {"from", "to"})
            fs::create_directories(folder(n, name));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const std::string from = folder(n, "from"), to = folder(n, "to");
        // Three purple pictures, a colour found nowhere else on the screen (not the pure magenta that
        // pictures are drawn clear in), and a green one that stays.
        const std::vector<std::string> dragged = {"m1.bmp", "m2.bmp", "m3.bmp"};
        for (const std::string& name : dragged)
            ASSERT_TRUE(WriteSolid(from + "/" + name, 160, 120, 220, 20, 230));
        ASSERT_TRUE(WriteSolid(from + "/stays.bmp", 160, 120, 40, 160, 60));
        for (const std::string& name : {dragged[0], dragged[1], dragged[2], std::string("stays.bmp")})
            ASSERT_TRUE(mvtest::WriteFile(from + "/" + name + ".rgn", "alpha"));
        CImageBrowserDlg* browser = Browse(from, 4);
        ASSERT_NE(nullptr, browser);
        browser->SendMessage(WM_COMMAND, CImageBrowserDlg::ID_BROWSER_VIEW_THUMBNAILS, 0);
        ASSERT_TRUE(mvtest::PumpUntil([&] {
            const COLORREF cell = CellColour(*browser, 2);
            return Purple(qRgb(GetRValue(cell), GetGValue(cell), GetBValue(cell)));
        })) << "the thumbnails were not made";

        CListCtrl& list = browser->m_listThumb;
        auto itemAt = [&](int i) {
            list.EnsureVisible(i, FALSE);
            CRect r(0, 0, 0, 0);
            list.GetItemRect(i, &r, LVIR_ICON);
            CPoint p = r.CenterPoint();
            list.ClientToScreen(&p);
            return p;
        };
        const std::vector<CPoint> thumbs = Aimed([&] { return std::vector<CPoint>{itemAt(0), itemAt(1), itemAt(2)}; });
        const CPoint first = thumbs[0], second = thumbs[1], third = thumbs[2];
        Frame(to);
        const HTREEITEM target = Tree().FindItemByPath(to.c_str(), TRUE);
        ASSERT_NE(nullptr, target);
        const CPoint over = ScreenAt(target);
        // The drag image is looked for around the pointer, in the tree, where nothing else is purple.
        const int reach = 40;
        CRect treeRect, looked;
        Tree().GetWindowRect(&treeRect);
        ASSERT_TRUE(looked.IntersectRect(CRect(over.x - reach, over.y - reach, over.x + reach, over.y + reach), treeRect));
        const std::string shot = MIROVEL_BUILD_DIR "/screenshots/thumbnail-drag-" + std::to_string(n) + ".png";
        fs::remove(shot);

        auto selected = [&](UINT count) { return [&list, count] { return list.GetSelectedCount() == count; }; };
        auto dragging = [&] { return !browser->m_dropTarget.m_bEnabled; };
        std::vector<InputSteps::Step> steps = {
            // The first picture clicked, the next two added with Ctrl.
            {"xdotool mousemove " + Point(first) + " click 1", selected(1), "the first thumbnail selected"},
            {"xdotool keydown ctrl mousemove " + Point(second) + " click 1 keyup ctrl", selected(2),
             "the second thumbnail added"},
            {"xdotool keydown ctrl mousemove " + Point(third) + " click 1 keyup ctrl", selected(3),
             "the third thumbnail added"},
            // Pressed on one of them and moved past the drag distance in separate moves.
            {"xdotool mousemove " + Point(second) + " mousedown 1", nullptr, ""},
            {"xdotool mousemove " + Point(second + CSize(0, 4)), nullptr, ""},
            {"xdotool mousemove " + Point(second + CSize(0, 20)), dragging, "the thumbnails' drag begun"},
        };
        // Across to the folder in steps, each one seen by the drag.
        const CPoint start = second + CSize(0, 20);
        for (int s = 1; s <= 6; ++s) {
            const CPoint p(start.x + (over.x - start.x) * s / 6, start.y + (over.y - start.y) * s / 6);
            steps.push_back({"xdotool mousemove " + Point(p), nullptr, ""});
        }
        steps.back().until = [&] { return Tree().GetDropHilightItem() == target; };
        steps.back().what = "the folder under the pointer highlighted";
        steps.push_back({"xwd -root -silent | gm convert xwd:- 'png:" + shot + "'", nullptr, ""});
        if (c.ctrl)
            steps.push_back({"xdotool keydown ctrl mousemove_relative 1 0", nullptr, ""});
        steps.push_back({std::string("xdotool mouseup 1") + (c.ctrl ? " keyup ctrl" : ""),
                         [&] { return !dragging() && fs::exists(to + "/m3.bmp.rgn"); }, "the drop done"});
        const PointerLog log;
        InputSteps input(std::move(steps));
        ASSERT_TRUE(mvtest::PumpUntil([&] { return input.Finished(); }, 600));
        ASSERT_EQ("", input.Failure()) << "the pointer's events:" << log.Text();

        // On disk: the three pictures and their companions in the folder, gone from their own
        // unless copied; the one not selected left alone.
        for (const std::string& name : dragged)
            for (const std::string& file : {name, name + ".rgn"}) {
                EXPECT_TRUE(fs::exists(to + "/" + file)) << file;
                EXPECT_EQ(c.ctrl, fs::exists(from + "/" + file)) << file;
            }
        EXPECT_TRUE(fs::exists(from + "/stays.bmp"));
        EXPECT_FALSE(fs::exists(to + "/stays.bmp"));
        // The browser lists the folder without them when they were moved.
        ASSERT_TRUE(mvtest::PumpUntil([&] { return list.GetItemCount() == (c.ctrl ? 4 : 1); }))
            << list.GetItemCount() << " listed";
        EXPECT_EQ(CString(from.c_str()), browser->GetFolder());

        // The screenshot taken over the folder shows the dragged thumbnail at the pointer.
        QImage screen(QString::fromStdString(shot));
        ASSERT_FALSE(screen.isNull()) << "no screenshot at " << shot;
        int purple = 0;
        for (int y = looked.top; y < looked.bottom; ++y)
            for (int x = looked.left; x < looked.right; ++x)
                purple += screen.valid(x, y) && Purple(screen.pixel(x, y));
        EXPECT_GT(purple, looked.Width() * looked.Height() / 3) << "the thumbnail is not drawn at the pointer in " << shot;
    }
}

// Starts the display tests above under a virtual display with a window manager.
TEST(BrowserTreeRoadUnderX, RealDragsAndRenamesInTheEditor)
{
    if (mvtest::OnTestDisplay())
        GTEST_SKIP() << "already under a display";
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb", "xdotool", "xwd", "gm", "openbox"}));
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string cmd = "MIROVEL_TEST_DISPLAY=1 " + mvtest::DisplayCommand() +
                            "sh -c 'openbox >/dev/null 2>&1 & wm=$!; \"$0\" --gtest_filter=\"BrowserTreeRoadOnDisplay.*\"; "
                            "rc=$?; kill $wm; exit $rc' '" +
                            self + "' 2>&1";
    int status = -1;
    const std::string out = mvtest::CommandOutput(cmd, &status);
    EXPECT_EQ(0, status) << out;
    EXPECT_NE(out.find("[  PASSED  ] 3 tests."), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(MIROVEL_BUILD_DIR "/screenshots/tree-drag.xwd"));
    EXPECT_TRUE(fs::exists(MIROVEL_BUILD_DIR "/screenshots/thumbnail-drag-1.png"));
}

} // namespace browsertreeroad
