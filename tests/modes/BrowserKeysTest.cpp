// The browser pane as a user drives it: the staged editor (an installation of the test's own,
// whose samples folder the first start shows) on a virtual X display with a window manager, worked
// by real key presses and clicks (xdotool). The arrow keys move the selection in the thumbnail,
// list and details views; a double-click before any picture was opened puts the picture on the
// page; Ctrl+C and Ctrl+V copy a picture into another folder; in browse mode Right and Space step
// through the pictures, the slide show passes over a corrupt file without a message and Escape
// ends it; Shift+F10 and the Menu key open a picture's menu at it and Return does what a
// double-click does; the picture menu's Edit picture opens the picture for cutting out. One editor
// serves every test, in order; what the panel selects is read from the clipboard after Ctrl+C.
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/RealDesk.h"

namespace browserkeystest {

namespace fs = std::filesystem;
using mvtest::Changed;
using mvtest::Desk;

// The list's and the preview's background.
constexpr QRgb kListBackground = 0xFFFCFEF1;
// The browser pane (and the folders pane when shown) lie in the left part of the screen.
constexpr int kPanesRight = 480;
// A thumbnail cell's height in the list, and its picture's middle below the cell's top.
constexpr int kCellPitch = 138;
constexpr int kCellMiddle = 54;
// The pictures the samples folder holds, in the panel's name order; Broken.jpg is none.
const std::vector<std::string> kPictures = {"Apple.jpg", "Balloon.jpg", "Broken.jpg", "Fish.jpg"};
// The folder pastes go to: beside the samples, next to them in the folder tree.
constexpr char kOtherFolder[] = "samples copies";

// The box of the pixels that hold in the rectangle, counting only rows with at least `least`.
QRect BoxWhere(const QImage& img, const QRect& within, int least, const std::function<bool(QRgb)>& holds)
{
    QRect box;
    const QRect area = within & img.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int n = 0, x0 = area.right(), x1 = area.left();
        for (int x = area.left(); x <= area.right(); ++x)
            if (holds(img.pixel(x, y))) {
                ++n;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
            }
        if (n >= least)
            box |= QRect(QPoint(x0, y), QPoint(x1, y));
    }
    return box;
}

class BrowserByKeys : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!mvtest::MissingDeskTool().empty() || !mvtest::ToolOnPath("xclip"))
            return;
        s_home = mvtest::DeskHome("browserkeys", {"install"});
        s_bin = mvtest::PrivateInstallation(s_home + "/install");
        if (s_bin.empty())
            return;
        // The first start shows the installation's samples folder: three photographs and a
        // file named as a picture that is none.
        const fs::path samples = Samples();
        fs::create_directories(samples);
        fs::create_directories(fs::path(s_home) / "install" / kOtherFolder);
        for (const char* name : {"Apple.jpg", "Balloon.jpg", "Fish.jpg"})
            fs::copy_file(fs::path(MIROVEL_STAGE_BIN) / ".." / "samples" / name, samples / name);
        std::ofstream(samples / "Broken.jpg") << "these bytes are no picture\n";
        s_desk = std::make_unique<Desk>();
        if (!s_desk->Start(s_home))
            return;
        s_desk->StartEditor(s_home, s_home + "/errors.txt", {.stateFile = s_home + "/state", .bin = s_bin});
        s_main = s_desk->MainWindow();
        if (s_main.empty())
            return;
        // View > Browser: the pane lists the samples folder, which the first start picked.
        s_desk->Run("xdotool windowactivate --sync " + s_main);
        s_desk->Key("alt+v r");
        mvtest::WaitShown([] { return !ListArea(Shot()).isEmpty(); });
    }
    static void TearDownTestSuite() { s_desk.reset(); }

    void SetUp() override
    {
        if (const std::string tool = mvtest::MissingDeskTool(); !tool.empty())
            GTEST_SKIP() << tool << " is not installed";
        ASSERT_TRUE(mvtest::ToolOnPath("xclip"));
        ASSERT_NE(nullptr, s_desk) << "the private installation could not be made";
        m_desk = s_desk.get();
        ASSERT_FALSE(s_main.empty()) << "the editor's main window did not come up";
        ASSERT_FALSE(ListArea(Shot()).isEmpty()) << "the browser pane did not show";
    }
    void TearDown() override
    {
        if (!m_desk)
            return;
        EXPECT_TRUE(m_desk->EditorRuns()) << mvtest::ReadFile(s_home + "/errors.txt");
        EXPECT_EQ("", MessageBox()) << "a message was left open";
    }

    // The editor's last state line.
    static std::string LastState()
    {
        std::istringstream in(mvtest::ReadFile(s_home + "/state"));
        std::string line, last;
        while (std::getline(in, line))
            if (!line.empty())
                last = line;
        return last;
    }
    static fs::path Samples() { return fs::path(s_home) / "install" / "samples"; }
    static QImage Shot() { return s_desk->Shot(s_home + "/shot.png"); }

    // The browser pane's list as the screen shows it: in each row the run of its background as
    // wide as the list (the folder tree and the preview show the same colour, in runs of other
    // widths). The width is taken the first time, with the browser the only pane.
    static QRect ListArea(const QImage& shot)
    {
        QRect box;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < kPanesRight;) {
                if (shot.pixel(x, y) != kListBackground) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < shot.width() && shot.pixel(x, y) == kListBackground)
                    ++x;
                const int run = x - start;
                if (s_listWidth ? std::abs(run - s_listWidth) <= 2 : run >= 100)
                    box |= QRect(QPoint(start, y), QPoint(x - 1, y));
            }
        if (box.height() < 200)
            return QRect();
        if (!s_listWidth)
            s_listWidth = box.width();
        return box;
    }
    // The id of a message box of the editor on the screen, or empty.
    std::string MessageBox() const
    {
        for (const auto& [id, title] : m_desk->EditorWindows())
            if (title == "Mirovel")
                return id;
        return {};
    }
    // The middle of thumbnail i, while the list shows its first item at the top.
    QPoint Cell(int i) const
    {
        const QRect list = ListArea(Shot());
        return QPoint(list.left() + 50, list.top() + kCellMiddle + kCellPitch * i);
    }

    // The files on the clipboard after Ctrl+C, by name: what the panel selects. Keys given in
    // `busyFirst` are typed just before the Ctrl+C, both while the editor is busy (held still).
    std::vector<std::string> Copied(const std::string& busyFirst = {}) const
    {
        // Something else on the clipboard first, so that the copy shows as a change. xclip's claim
        // reaches the display a moment after it returns: were the copy made before, xclip would
        // take the clipboard back from it.
        m_desk->Run("sh -c 'printf none | xclip -selection clipboard >/dev/null'");
        EXPECT_TRUE(
            mvtest::WaitShown([&] { return m_desk->Run("timeout 5 xclip -o -selection clipboard") == "none"; }))
            << "the clipboard never took the test's own text";
        if (!busyFirst.empty()) {
            m_desk->HoldEditor(true);
            m_desk->Key(busyFirst);
        }
        m_desk->Key("ctrl+c");
        m_desk->HoldEditor(false);
        std::vector<std::string> names;
        mvtest::WaitShown(
            [&] {
                std::istringstream in(m_desk->Run("timeout 5 xclip -o -selection clipboard -t text/uri-list"));
                names.clear();
                for (std::string line; std::getline(in, line);) {
                    if (!line.empty() && line.back() == '\r')
                        line.pop_back();
                    if (line.rfind("file://", 0) == 0)
                        names.push_back(fs::path(line).filename().string());
                }
                return !names.empty();
            });
        return names;
    }
    std::string Selected(const std::string& busyFirst = {}) const
    {
        const std::vector<std::string> names = Copied(busyFirst);
        return names.size() == 1 ? names[0] : std::to_string(names.size()) + " files";
    }
    // A click on the list below its items gives it the keys (a click on a selected item would
    // start renaming it).
    void FocusList() const
    {
        const QRect list = ListArea(Shot());
        m_desk->Click(list.left() + 8, list.bottom() - 8);
    }
    // A menu of the editor is up.
    bool MenuShown() const { return m_desk->EditorWindows().size() > 1; }
    // A view of the panel from its context menu: View, then the item's letter.
    void ChooseView(const std::string& letter) const
    {
        const QRect list = ListArea(Shot());
        m_desk->Click(list.left() + 8, list.bottom() - 8, 3);
        ASSERT_TRUE(mvtest::WaitShown([&] { return MenuShown(); })) << "no context menu";
        m_desk->Key("v " + letter);
        ASSERT_TRUE(mvtest::WaitShown([&] { return !MenuShown(); }));
    }
    // The picture area right of the panes.
    static QRect PictureArea(const QImage& shot)
    {
        return QRect(kPanesRight + 40, 300, shot.width() - kPanesRight - 80, shot.height() - 400);
    }

    static inline std::unique_ptr<Desk> s_desk;
    static inline std::string s_home, s_bin, s_main;
    static inline int s_listWidth = 0;
    // Screenshots of the steps, for a person to look at (the folder is emptied when first used).
    static mvtest::ShotNames& Shots()
    {
        static mvtest::ShotNames shots("browserkeys");
        return shots;
    }
    Desk* m_desk = nullptr;
};

TEST_F(BrowserByKeys, ArrowKeysMoveTheSelectionInEveryView)
{
    for (const char* view : {"l", "d", "t"}) {
        SCOPED_TRACE(view);
        ChooseView(view);
        FocusList();
        m_desk->Key("Home");
        EXPECT_EQ(kPictures.front(), Selected());
        m_desk->Key("Down");
        EXPECT_EQ(kPictures[1], Selected());
        m_desk->Key("End");
        EXPECT_EQ(kPictures.back(), Selected());
        m_desk->Key("Up");
        EXPECT_EQ(kPictures[kPictures.size() - 2], Selected());
        m_desk->Key("Prior");
        EXPECT_EQ(kPictures.front(), Selected());
        m_desk->Key("Next");
        EXPECT_EQ(kPictures.back(), Selected());
    }
    m_desk->Key("Home");
}

TEST_F(BrowserByKeys, ADoubleClickBeforeAnyPictureWasOpenedPutsItOnThePage)
{
    const QImage before = m_desk->Settled(s_home + "/shot.png");
    const QPoint balloon = Cell(1);
    m_desk->Click(balloon.x(), balloon.y(), 1, 2);
    // The page comes forward with the photograph on it, where only the empty pane was.
    const QRect area = PictureArea(before);
    EXPECT_TRUE(mvtest::WaitShown([&] {
        const QImage now = Shot();
        return Changed(before, now, area.left(), area.top(), area.right(), area.bottom()) > 0.5;
    })) << "the picture did not come onto the page";
    m_desk->Settled(Shots()("double-click"));
}

TEST_F(BrowserByKeys, CtrlCAndCtrlVCopyAPictureIntoAnotherFolder)
{
    FocusList();
    m_desk->Key("Home");
    ASSERT_EQ(kPictures.front(), Selected()); // Ctrl+C has copied it
    // View > Folders: the samples folder is selected in the tree, in the highlight colours, and
    // the folder for the copies is the row below it.
    m_desk->Key("alt+v f");
    QRect selected;
    // The toolkit's highlight, a strong blue in every palette the editor takes (rows of it; a folder's
    // blue icon alone is too narrow to count as a row).
    auto highlight = [](QRgb p) { return qBlue(p) >= 100 && qBlue(p) - qRed(p) >= 100 && qGreen(p) <= 160; };
    ASSERT_TRUE(mvtest::WaitShown([&] {
        const QImage shot = Shot();
        const QRect list = ListArea(shot);
        selected = list.isEmpty() ? QRect() : BoxWhere(shot, QRect(0, 0, list.left(), shot.height()), 30, highlight);
        return selected.height() >= 10;
    })) << "no selected folder in the tree left of " << ListArea(Shot()).left();
    const int rowBelow = selected.bottom() + selected.height() / 2 + 2;
    m_desk->Click(selected.right() - 10, rowBelow);
    // The panel lists the empty folder (the selected row has moved there); Ctrl+V copies in.
    ASSERT_TRUE(mvtest::WaitShown([&] {
        const QImage shot = Shot();
        return BoxWhere(shot, QRect(0, rowBelow - 2, kPanesRight, 4), 30, highlight).height() > 0;
    }));
    FocusList();
    m_desk->Key("ctrl+v");
    const fs::path copy = fs::path(s_home) / "install" / kOtherFolder / kPictures.front();
    ASSERT_TRUE(mvtest::WaitShown([&] { return fs::exists(copy); })) << "nothing was pasted";
    EXPECT_EQ(mvtest::ReadFile((Samples() / kPictures.front()).string()), mvtest::ReadFile(copy.string()));
    EXPECT_TRUE(fs::exists(Samples() / kPictures.front())) << "a copy must leave the original";
    // The samples again (the row above), the folders pane hidden again.
    m_desk->Click(selected.right() - 10, selected.center().y());
    m_desk->Key("alt+v f");
    ASSERT_TRUE(mvtest::WaitShown([&] { return ListArea(Shot()).left() < 20; }));
}

// After Select all, a click on one picture selects it alone, and opens no rename box.
TEST_F(BrowserByKeys, AClickAfterSelectAllSelectsTheClickedFileAlone)
{
    ChooseView("t");
    FocusList();
    m_desk->Key("Home");
    const QRect list = ListArea(Shot());
    m_desk->Click(list.left() + 8, list.bottom() - 8, 3);
    ASSERT_TRUE(mvtest::WaitShown([&] { return MenuShown(); })) << "no context menu";
    m_desk->Key("l");
    ASSERT_TRUE(mvtest::WaitShown([&] { return !MenuShown(); }));
    ASSERT_EQ(std::to_string(kPictures.size()) + " files", Selected());
    const QPoint fish = Cell(3);
    m_desk->Click(fish.x(), fish.y());
    EXPECT_EQ(kPictures[3], Selected());
    for (const std::string& name : kPictures)
        EXPECT_TRUE(fs::exists(Samples() / name)) << "renamed: " << name;
    m_desk->Key("Home");
}

// A picture turned while the list is arranged by date moves to the end; it is then the one
// selection, so Delete asks about it alone.
TEST_F(BrowserByKeys, ATurnedPictureThatMovesInTheSortIsTheOneSelection)
{
    // Oldest first: the samples in name order, a day apart.
    for (size_t i = 0; i < kPictures.size(); ++i) {
        const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * (10 - static_cast<int>(i)));
        fs::last_write_time(Samples() / kPictures[i], when);
    }
    const QRect list = ListArea(Shot());
    auto folderMenu = [&](const std::string& keys) {
        m_desk->Click(list.left() + 8, list.bottom() - 8, 3);
        ASSERT_TRUE(mvtest::WaitShown([&] { return MenuShown(); })) << "no context menu";
        m_desk->Key(keys);
        ASSERT_TRUE(mvtest::WaitShown([&] { return !MenuShown(); }));
    };
    folderMenu("r");
    folderMenu("a d");
    // Whatever happens below, the later tests find the list in name order again.
    struct NameOrder {
        Desk* desk;
        QRect list;
        ~NameOrder()
        {
            for (const char* keys : {"r", "a n"}) {
                desk->Click(list.left() + 8, list.bottom() - 8, 3);
                mvtest::WaitShown([&] { return desk->EditorWindows().size() > 1; });
                desk->Key(keys);
                mvtest::WaitShown([&] { return desk->EditorWindows().size() == 1; });
            }
            desk->Click(list.left() + 8, list.bottom() - 8);
            desk->Key("Home");
        }
    } nameOrder{m_desk, list};
    FocusList();
    m_desk->Key("Home");
    ASSERT_EQ(kPictures[0], Selected());
    const std::string before = mvtest::ReadFile((Samples() / kPictures[0]).string());
    const QPoint first = Cell(0);
    m_desk->Click(first.x(), first.y(), 3);
    ASSERT_TRUE(mvtest::WaitShown([&] { return MenuShown(); })) << "no context menu";
    m_desk->Key("t r");
    // A picture whose blocks do not fill it is asked about first: Yes.
    ASSERT_TRUE(mvtest::WaitShown([&] {
        if (const std::string box = MessageBox(); !box.empty()) {
            m_desk->Shot(Shots()("turn-question"), box);
            m_desk->Key("Return");
            m_desk->WaitGone(box);
        }
        return mvtest::ReadFile((Samples() / kPictures[0]).string()) != before;
    })) << "the picture was not turned";
    EXPECT_EQ(kPictures[0], Selected()) << "the turned picture alone is selected";
    m_desk->Settled(Shots()("turned"));
    // Delete asks about what is selected, that one file: Yes (left of No) takes it alone to the trash.
    m_desk->Key("Delete");
    const std::string box = m_desk->WaitWindow("Deleting");
    ASSERT_FALSE(box.empty()) << "Delete asked nothing";
    m_desk->Shot(Shots()("delete-question"), box);
    const mvtest::DeskGeometry g = m_desk->Frame(box);
    m_desk->Click(g.x + g.width - mvtest::kButtonFromRight - mvtest::kButtonPitch,
                  g.y + g.height - mvtest::kButtonFromBottom);
    ASSERT_TRUE(m_desk->WaitGone(box));
    ASSERT_TRUE(mvtest::WaitShown([&] { return !fs::exists(Samples() / kPictures[0]); })) << "nothing was deleted";
    for (size_t i = 1; i < kPictures.size(); ++i)
        EXPECT_TRUE(fs::exists(Samples() / kPictures[i])) << kPictures[i] << " went with it";
    // Back from the trash for the later tests.
    for (const auto& e : fs::recursive_directory_iterator(s_home))
        if (e.path().filename() == kPictures[0] && e.path().parent_path().filename() == "files") {
            fs::rename(e.path(), Samples() / kPictures[0]);
            break;
        }
    EXPECT_TRUE(fs::exists(Samples() / kPictures[0])) << "not found in the trash";
}

TEST_F(BrowserByKeys, BrowseModeStepsByKeysAndTheSlideShowPassesACorruptFile)
{
    // View > Browse Mode shows the first picture and selects it, and the Ctrl+C typed right after
    // the menu's keys, while the editor is still busy, copies that picture.
    const std::string seen = Selected("alt+v w");
    m_desk->Settled(Shots()("browse-mode"));
    ASSERT_EQ(kPictures.front(), seen) << LastState();
    const QImage apple = m_desk->Settled(s_home + "/shot.png");
    const QRect area = PictureArea(apple);
    auto shows = [&](const QImage& picture) {
        return Changed(picture, Shot(), area.left(), area.top(), area.right(), area.bottom()) < 0.01;
    };
    m_desk->Key("Right");
    EXPECT_EQ(kPictures[1], Selected());
    const QImage balloon = m_desk->Settled(s_home + "/shot.png");
    EXPECT_GT(Changed(apple, balloon, area.left(), area.top(), area.right(), area.bottom()), 0.3)
        << "Right did not change the picture";
    // Space: the next picture that can be shown, past the corrupt file, without a message.
    m_desk->Key("space");
    EXPECT_EQ(kPictures[3], Selected());
    const QImage fish = m_desk->Settled(Shots()("browse-fish"));
    EXPECT_GT(Changed(balloon, fish, area.left(), area.top(), area.right(), area.bottom()), 0.3);
    m_desk->Key("Left");
    EXPECT_EQ(kPictures[1], Selected());
    EXPECT_TRUE(mvtest::WaitShown([&] { return shows(balloon); }));

    // The slide show from the preview's toolbar (its second button, right of the browser pane):
    // round the folder past the corrupt file, never stopping on a message.
    const QRect list = ListArea(Shot());
    const QPoint play(list.right() + 56, list.top() - 12);
    m_desk->Run("xdotool mousemove 5 " + std::to_string(Shot().height() - 5));
    const QImage idleBar = m_desk->Settled(s_home + "/shot.png").copy(list.right(), list.top() - 30, 200, 30);
    m_desk->Click(play.x(), play.y());
    m_desk->Run("xdotool mousemove 5 " + std::to_string(Shot().height() - 5));
    for (const QImage* next : {&fish, &apple, &balloon, &fish}) {
        ASSERT_TRUE(mvtest::WaitShown([&] { return shows(*next) || !MessageBox().empty(); }));
        ASSERT_EQ("", MessageBox()) << "the slide show stopped on a message";
    }
    // Escape ends it: the toolbar shows the show off again, and the selection is the picture shown.
    m_desk->Key("Escape");
    EXPECT_TRUE(mvtest::WaitShown([&] {
        return Changed(idleBar, Shot().copy(list.right(), list.top() - 30, 200, 30), 0, 0, 200, 30) == 0;
    })) << "the slide show goes on";
    const std::string shown = Selected();
    const QImage last = m_desk->Settled(s_home + "/shot.png");
    for (const auto& [name, picture] : {std::pair{kPictures[0], &apple}, std::pair{kPictures[1], &balloon},
                                        std::pair{kPictures[3], &fish}})
        if (Changed(*picture, last, area.left(), area.top(), area.right(), area.bottom()) < 0.01)
            EXPECT_EQ(name, shown) << "the selection and the preview differ";
    m_desk->Key("alt+v w");
}

TEST_F(BrowserByKeys, TheMenuKeysOpenTheItemsMenuAtTheItemAndReturnDoesWhatADoubleClickDoes)
{
    FocusList();
    m_desk->Key("Home");
    m_desk->Key("Down");
    ASSERT_EQ(kPictures[1], Selected());
    const QPoint balloon = Cell(1);
    for (const char* key : {"shift+F10", "Menu"}) {
        SCOPED_TRACE(key);
        m_desk->Key(key);
        std::string menu;
        ASSERT_TRUE(mvtest::WaitShown([&] {
            for (const auto& [id, title] : m_desk->EditorWindows())
                if (id != s_main)
                    menu = id;
            return !menu.empty();
        })) << "no menu opened";
        m_desk->Settled(Shots()(std::string("menu-") + key));
        const mvtest::DeskGeometry g = m_desk->Frame(menu);
        EXPECT_LT(std::abs(g.x - balloon.x()), 150) << "the menu opened away from the item";
        EXPECT_LT(std::abs(g.y - balloon.y()), 150) << "the menu opened away from the item";
        m_desk->Key("Escape");
        ASSERT_TRUE(mvtest::WaitShown([&] { return !MenuShown(); })) << "Escape left the menu open";
    }
    // Return puts the picture on the page, as the double-click did.
    const auto objects = [] { return mvtest::StateNumber(mvtest::LastState(s_home + "/state"), "objects"); };
    const long before = objects();
    m_desk->Key("Return");
    EXPECT_TRUE(mvtest::WaitShown([&] { return objects() == before + 1; }))
        << "Return put nothing on the page: " << LastState();
    m_desk->Settled(Shots()("return"));
}

TEST_F(BrowserByKeys, EditPictureOpensTheChosenPictureForCuttingOut)
{
    FocusList();
    m_desk->Key("Home");
    const QPoint fish = Cell(3);
    m_desk->Click(fish.x(), fish.y(), 3);
    ASSERT_TRUE(mvtest::WaitShown([&] { return MenuShown(); })) << "no context menu";
    m_desk->Key("e");
    // As File > Open over the page the double-click made: the page is not saved (No, of Yes, No
    // and Cancel), and a new page it is (Yes, of Yes and No): the second button from the right
    // each time, clicked (the window manager keeps the keys with the main window).
    auto opened = [&] { return m_desk->Title(s_main).find(kPictures[3]) != std::string::npos; };
    for (const char* question : {"save", "continue"}) {
        std::string box;
        ASSERT_TRUE(mvtest::WaitShown([&] { return !(box = MessageBox()).empty() || opened(); }));
        if (box.empty())
            break;
        m_desk->Shot(Shots()(std::string("question-") + question), box);
        const mvtest::DeskGeometry g = m_desk->Frame(box);
        m_desk->Click(g.x + g.width - mvtest::kButtonFromRight - mvtest::kButtonPitch,
                      g.y + g.height - mvtest::kButtonFromBottom);
        ASSERT_TRUE(m_desk->WaitGone(box)) << "see " << Shots().Dir();
    }
    EXPECT_TRUE(mvtest::WaitShown(opened)) << "the title names " << m_desk->Title(s_main);
    m_desk->Settled(Shots()("edit-picture"));
}

} // namespace browserkeystest
