// The picture libraries: categories found on disk, the combo and the user's own folder kept in
// the profile, and the libraries the build stages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "browser/FileItem.h"
#include "dialogs/BackgroundDlg.h"
#include "dialogs/PictureLibrary.h"
#include "dibcore/Dib.h"
#include "tests/common/TestSupport.h"
#include "tests/picdialogs/PicDialogFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace picdlgtest;

// Copies the names in the order ListCategories returns them and sorts nothing itself, so a test
// that compares the result with a fixed list checks the order as well as the contents.
std::vector<std::string> Categories(const std::string& root)
{
    CStringArray names;
    CPictureLibrary::ListCategories(root.c_str(), names);
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        out.push_back(names[i].GetString());
    return out;
}

// Categories Wood, animals and Zoo with a picture each, and one that holds only a folder.
void MakeLibrary(const std::string& root)
{
    // Made out of order and in mixed case on purpose. By character code "animals" would come last,
    // since 'a' (97) follows 'Z' (90); ignoring case it comes first. A failed ASSERT here ends
    // only this helper, and the calling test carries on.
    for (const char* name : {"Zoo", "Wood", "animals"})
        ASSERT_TRUE(WritePicture(root + "/" + name + "/a.bmp", 8, 8, RGB(200, 0, 0)));
    // The picture lies one level too deep: a scan that went into subfolders would wrongly report
    // Empty as a category.
    fs::create_directories(root + "/Empty/Sub");
    ASSERT_TRUE(WritePicture(root + "/Empty/Sub/deep.bmp", 8, 8, RGB(0, 0, 200)));
    mvtest::WriteFile(root + "/loose.txt", "a file of the root is no category");
}

TEST(PictureLibrary, CategoriesHoldAFileAndSortIgnoringCase)
{
    const std::string root = mvtest::MakeTempDir("lib");
    MakeLibrary(root);
    EXPECT_EQ(Categories(root), (std::vector<std::string>{"animals", "Wood", "Zoo"}));
    // A root that does not exist gives an empty list, the same as a root without categories.
    EXPECT_TRUE(Categories(root + "/missing").empty());
}

class LibraryDialog : public PicDialogFixture {};

TEST_F(LibraryDialog, TheLibraryLiesBesideBinWithItsCaseKept)
{
    // "bin" inside a folder name and upper-case letters change nothing.
    m_app->m_strExeFolder = "/opt/cabinet/Photos/bin/";
    // The folder "cabinet" contains the letters "bin", so cutting at the first match would leave
    // "/opt/ca". Only the last path component may be replaced by the library's name.
    EXPECT_EQ(CPictureLibrary::GetLibraryRoot("frames"), CString("/opt/cabinet/Photos/frames"));
    m_app->m_strExeFolder = (m_install + "/bin/").c_str();
    EXPECT_EQ(CPictureLibrary::GetLibraryRoot("Background"), CString((m_install + "/Background").c_str()));
}

// Runs a script against the background dialog's library once it is up, then closes it.
class ScriptedBackground : public CBackgroundDlg {
public:
    // The script is only stored here and runs later, inside DoModal. Whatever its lambda captures
    // by reference must live until DoModal has returned.
    explicit ScriptedBackground(std::function<void(ScriptedBackground&)> script) : m_script(std::move(script)) {}
    BOOL OnInitDialog() override
    {
        // The base class comes first because it creates the controls and fills the combo that the
        // script reads. EndDialog during initialisation makes DoModal return without waiting for
        // input.
        CBackgroundDlg::OnInitDialog();
        m_ran.Run(m_script, *this);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    std::vector<std::string> Entries()
    {
        std::vector<std::string> out;
        for (int i = 0; i < m_comboCategory.GetCount(); ++i) {
            CString s;
            m_comboCategory.GetLBText(i, s);
            out.push_back(s.GetString());
        }
        return out;
    }
    void Select(int index)
    {
        // SetCurSel sends no CBN_SELCHANGE of its own, so the notification is sent by hand
        // afterwards. The handler then finds the new index already set, as after a user's pick,
        // and since SendMessage returns only when it is done, results can be checked on the next
        // line.
        m_comboCategory.SetCurSel(index);
        SendMessage(WM_COMMAND, MAKEWPARAM(CPictureLibrary::IDC_CATEGORY, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(m_comboCategory.m_hWnd));
    }
    void Browse()
    {
        SendMessage(WM_COMMAND, MAKEWPARAM(CPictureLibrary::IDC_BROWSE, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(CPictureLibrary::IDC_BROWSE)->m_hWnd));
    }

private:
    std::function<void(ScriptedBackground&)> m_script;
    ScriptRan m_ran;
};

TEST_F(LibraryDialog, TheComboOffersTheCategoriesThenTheOwnFolder)
{
    const std::string root = m_install + "/Background";
    MakeLibrary(root);
    const std::string own = mvtest::MakeTempDir("own");
    std::vector<CString> pickerStart;
    int button = IDCANCEL;
    // Stands in for the folder picker. On entry q.fileName holds the folder the picker would start
    // in, which is recorded before it is overwritten with the answer. The answer is filled in even
    // for a cancel, so the dialog has to go by the button and not by the path. Because button is
    // captured by reference, the script can change the reply midway.
    Answer([&](MvModalQuestion& q) {
        if (q.kind != MV_MODAL_FOLDERDIALOG)
            return IDCANCEL;
        pickerStart.push_back(q.fileName);
        q.fileName = own.c_str();
        return button;
    });
    ScriptedBackground dlg([&](ScriptedBackground& d) {
        // With three categories at indexes 0 to 2, the own folder entry is index 3.
        EXPECT_EQ(d.Entries(), (std::vector<std::string>{"animals", "Wood", "Zoo", "My own folder..."}));
        EXPECT_EQ(d.m_comboCategory.GetCurSel(), 0);
        EXPECT_EQ(d.m_library.m_strFolder, CString((root + "/animals").c_str()));
        EXPECT_EQ(d.m_browser.GetFolder(), CString((root + "/animals").c_str()));

        d.Select(2);
        EXPECT_EQ(d.m_browser.GetFolder(), CString((root + "/Zoo").c_str()));
        // The picker cancelled: the previous category stays selected and shown.
        d.Select(3);
        // Select had already moved the combo to 3, so a 2 here means the handler put it back after
        // the cancel.
        EXPECT_EQ(d.m_comboCategory.GetCurSel(), 2);
        EXPECT_EQ(d.m_library.m_nSelected, 2);
        EXPECT_EQ(d.m_browser.GetFolder(), CString((root + "/Zoo").c_str()));
        // Confirmed: shown and remembered.
        button = IDOK;
        d.Select(3);
        EXPECT_EQ(d.m_library.m_nSelected, 3);
        EXPECT_EQ(d.m_browser.GetFolder(), CString(own.c_str()));
        // Selecting it again does nothing; the browse button asks again.
        const size_t asked = pickerStart.size();
        // Two pickers have run by now, one cancelled and one confirmed, and this selection must
        // leave the count at two.
        d.Select(3);
        EXPECT_EQ(pickerStart.size(), asked);
        // Leaves the own folder first, so that the browse button has to bring the combo back to
        // index 3 itself.
        d.Select(0);
        d.Browse();
        EXPECT_EQ(pickerStart.size(), asked + 1);
        EXPECT_EQ(d.m_comboCategory.GetCurSel(), 3);
        EXPECT_EQ(d.m_browser.GetFolder(), CString(own.c_str()));
    });
    dlg.DoModal();
    // The three are the cancelled pick, the confirmed one and the browse button's. The last starts
    // in the folder that the second one stored.
    ASSERT_EQ(pickerStart.size(), 3u);
    EXPECT_EQ(pickerStart[0], CString("")); // nothing remembered yet
    EXPECT_EQ(pickerStart[2], CString(own.c_str()));
    EXPECT_EQ(AfxGetApp()->GetProfileString("LastPaths", "Back Path", ""), CString(own.c_str()));

    // A new dialog opens on the first category again, its picker on the remembered folder.
    pickerStart.clear();
    // The answer set above still applies and button is still IDOK, so this picker is confirmed
    // too.
    ScriptedBackground again([&](ScriptedBackground& d) {
        EXPECT_EQ(d.m_comboCategory.GetCurSel(), 0);
        d.Browse();
    });
    again.DoModal();
    ASSERT_EQ(pickerStart.size(), 1u);
    EXPECT_EQ(pickerStart[0], CString(own.c_str()));
}

TEST_F(LibraryDialog, AMissingLibraryOffersOnlyTheOwnFolder)
{
    // No library is made in this test, so the own folder entry is the only one and the browser
    // lists no files.
    ScriptedBackground dlg([&](ScriptedBackground& d) {
        EXPECT_EQ(d.Entries(), (std::vector<std::string>{"My own folder..."}));
        EXPECT_EQ(d.m_browser.m_files.GetCount(), 0);
    });
    dlg.DoModal();
}

// ---- the libraries the build lays out ----

std::vector<std::string> FilesOf(const std::string& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().string());
    // directory_iterator gives no fixed order; sorting keeps the run and its failure messages
    // repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(StagedLibraries, FramesHaveATransparentWindowAndAnOpaqueBorder)
{
    const std::string root = StageFolder() + "/frames";
    ASSERT_EQ(Categories(root), (std::vector<std::string>{"Classic", "Modern", "Playful"}));
    int frames = 0, companions = 0;
    for (const std::string& cat : Categories(root)) {
        CBrowserFiles listed;
        // ScanFolder shows what the browser would offer, while FilesOf below sees every entry on
        // disk, the .rgn companions included.
        ASSERT_TRUE(listed.ScanFolder((root + "/" + cat).c_str(), 0, TRUE));
        EXPECT_EQ(listed.GetCount(), 4) << cat << ": the alpha companion is not offered";
        for (const std::string& path : FilesOf(root + "/" + cat)) {
            // The length test comes first because size() - 4 is unsigned and would wrap round for
            // a shorter path, making substr throw.
            if (path.size() > 4 && path.substr(path.size() - 4) == ".rgn") {
                ++companions;
                continue;
            }
            CDib pic;
            CDib* alpha = nullptr;
            ASSERT_NE(pic.InitFrameDib(alpha, path.c_str()), 0) << path;
            ASSERT_NE(alpha, nullptr) << path;
            const int w = alpha->GetImgWidth(), h = alpha->GetImgHeight();
            // At 8 bits a pixel is one byte, which is why the lines below can index a row directly
            // by column.
            EXPECT_EQ(alpha->GetBitCount(), 8);
            EXPECT_LT(alpha->RowBits(h / 2)[w / 2], 5) << path;   // the window
            EXPECT_GT(alpha->RowBits(h / 2)[2], 250) << path;     // the left border
            EXPECT_GT(alpha->RowBits(2)[w / 2], 250) << path;     // the bottom border
            // The alpha picture from InitFrameDib belongs to the caller. The checks above are
            // EXPECTs, which do not return on failure, so this line is still reached.
            delete alpha;
            ++frames;
        }
    }
    // Three categories with four frames each.
    EXPECT_EQ(frames, 12);
    EXPECT_EQ(companions, 3);
}

TEST(StagedLibraries, MasksAreGreyRampsAfterConversion)
{
    const std::string root = StageFolder() + "/blend";
    ASSERT_EQ(Categories(root), (std::vector<std::string>{"Shapes", "Soft"}));
    int masks = 0;
    for (const std::string& cat : Categories(root)) {
        for (const std::string& path : FilesOf(root + "/" + cat)) {
            CDib mask;
            ASSERT_EQ(mask.InitDibData(path.c_str()), 1) << path;
            ASSERT_TRUE(mask.ConvertToGray(1)) << path;
            EXPECT_EQ(mask.GetBitCount(), 8);
            // Starting at the opposite ends lets the first sample set both values. Every seventh
            // pixel in each direction is enough to find the dark and bright ends: a 100 x 100 mask
            // gives 15 x 15 = 225 samples.
            int lo = 255, hi = 0;
            for (int y = 0; y < mask.GetImgHeight(); y += 7)
                for (int x = 0; x < mask.GetImgWidth(); x += 7) {
                    // The explicit int is needed because lo is an int and the pixel a BYTE, from
                    // which min could not deduce one type.
                    lo = std::min<int>(lo, mask.RowBits(y)[x]);
                    hi = std::max<int>(hi, mask.RowBits(y)[x]);
                }
            EXPECT_LT(lo, 20) << path;
            EXPECT_GT(hi, 200) << path; // the tinted ramp keeps most of its brightness
            ++masks;
        }
    }
    EXPECT_EQ(masks, 8);
    // The ramp rises from left to right.
    CDib ramp;
    ASSERT_EQ(ramp.InitDibData((root + "/Shapes/ramp.bmp").c_str()), 1);
    ASSERT_TRUE(ramp.ConvertToGray(1));
    const BYTE* row = ramp.RowBits(ramp.GetImgHeight() / 2);
    // Compares three points of the middle row, ten pixels in from either end and at the centre;
    // each must be strictly brighter than the one before.
    EXPECT_LT(row[10], row[ramp.GetImgWidth() / 2]);
    EXPECT_LT(row[ramp.GetImgWidth() / 2], row[ramp.GetImgWidth() - 10]);
}

TEST(StagedLibraries, BackgroundsHoldTilesAndScenes)
{
    const std::string root = StageFolder() + "/Background";
    ASSERT_EQ(Categories(root), (std::vector<std::string>{"Patterns", "Scenes"}));
    struct Want {
        const char* file;
        int w, h, bits;
    } const wants[] = {
        {"Patterns/dots.png", 32, 32, 0},     {"Patterns/waves.png", 64, 64, 0},
        {"Patterns/weave.png", 100, 75, 0},   {"Patterns/checker.bmp", 48, 48, 8},
        {"Scenes/meadow.jpg", 1024, 768, 0},  {"Scenes/dunes.jpg", 1920, 1080, 0},
        {"Scenes/tower.jpg", 800, 1200, 0},   {"Scenes/shore.jpg", 2560, 1600, 0},
    };
    for (const Want& w : wants) {
        CDib pic;
        ASSERT_EQ(pic.InitDibData((root + "/" + w.file).c_str()), 1) << w.file;
        EXPECT_EQ(pic.GetImgWidth(), w.w) << w.file;
        EXPECT_EQ(pic.GetImgHeight(), w.h) << w.file;
        // A zero in the table means the depth is not checked; only checker.bmp asks for one, 8
        // bits.
        if (w.bits)
            EXPECT_EQ(pic.GetBitCount(), w.bits) << w.file;
    }
    // A tile's opposite edges meet without a seam.
    CDib tile;
    ASSERT_EQ(tile.InitDibData((root + "/Patterns/waves.png").c_str()), 1);
    // The tile is 64 pixels wide, so columns 0 and 63 become neighbours when it repeats. They need
    // only be near each other, as adjacent pixels of a pattern may differ a little.
    const COLORREF left = tile.GetPointColor(0, 20), right = tile.GetPointColor(63, 20);
    EXPECT_TRUE(Near(left, right, 16));
}

} // namespace
