/*
 * Gives each picture dialog test a fresh application on its own installation and routes modal
 * questions through a hook that records and answers them. The helpers write single-colour picture
 * files, link staged libraries into the installation, and provide a memory canvas whose pixels can
 * be compared within a tolerance. SetUp must run before a library is linked, since it creates the
 * installation path.
 */
#include "tests/picdialogs/PicDialogFixture.h"

#include <cstdlib>
#include <filesystem>

#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"

namespace picdlgtest {

void PicDialogFixture::SetUp()
{
    apptest::ClearProfile();
    m_install = apptest::MakeInstallation();
    m_app = std::make_unique<apptest::TestApp>(m_install);
    m_app->SetUpWithoutWindows();
    MvSetModalHook([this](MvModalQuestion& q) {
        m_kinds.push_back(q.kind);
        if (q.kind == MV_MODAL_MESSAGEBOX)
            m_messages.push_back(q.text);
        // Without an answer set by the test, every question is cancelled; m_answer is read at each
        // call, so a test may change it midway.
        return m_answer ? m_answer(q) : IDCANCEL;
    });
}

void PicDialogFixture::TearDown()
{
    // The hook uses this fixture's members, so it is removed before the application is torn down.
    MvSetModalHook(nullptr);
    m_app.reset();
    // A test whose main window closed leaves its quit in the thread's queue; the next test's modal
    // loops would take it as theirs and end at once.
    MSG msg;
    while (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

void PicDialogFixture::LinkStagedLibrary(const char* name)
{
    std::filesystem::create_directory_symlink(StageFolder() + "/" + name, m_install + "/" + name);
}

std::string StageFolder()
{
    return std::filesystem::path(MIROVEL_STAGE_BIN).parent_path().string();
}

bool WritePicture(const std::string& path, int w, int h, COLORREF colour)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    CDib pic;
    if (!pic.InitDibData(24, w, h, 0))
        return false;
    for (int y = 0; y < h; ++y) {
        BYTE* row = pic.RowBits(y);
        for (int x = 0; x < w; ++x) {
            // 24-bit rows store blue, green, red.
            row[x * 3] = GetBValue(colour);
            row[x * 3 + 1] = GetGValue(colour);
            row[x * 3 + 2] = GetRValue(colour);
        }
    }
    // The comparison is case-sensitive, so a name ending in .JPG is written as BMP.
    if (path.size() > 4 && path.substr(path.size() - 4) == ".jpg") {
        const std::string bmp = path + ".tmp.bmp";
        // The JPEG is converted from a temporary BMP, which is removed whether or not the
        // conversion succeeds.
        const bool ok = pic.SaveDibData(bmp.c_str()) && ThConvertFileToFile(bmp.c_str(), path.c_str(), 95) == 1;
        std::filesystem::remove(bmp);
        return ok;
    }
    return pic.SaveDibData(path.c_str()) != FALSE;
}

Canvas::Canvas(int w, int h)
{
    m_dc.CreateCompatibleDC(nullptr);
    m_bmp.CreateBitmap(w, h, 1, 32, nullptr);
    m_old = m_dc.SelectObject(&m_bmp);
    m_dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
}

Canvas::~Canvas()
{
    // Deselects m_bmp before the members are destroyed, because a bitmap should not be deleted
    // while selected into a DC.
    m_dc.SelectObject(m_old);
}

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    // Each channel is compared separately and the limit is inclusive: with tolerance 10, 255
    // matches 245 but not 244.
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

} // namespace picdlgtest
