// Shared pieces of the work-mode and picture-pane tests: the staged image control registered, the
// editor's resources, a host window, pictures of our own making and command-update recorders.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dialogs/PictureEditDlg.h"
#include "dibcore/Dib.h"
#include "platform/Afx.h"
#include "frame/MainFrm.h"
#include "imagectl/ImageCommands.h"
#include "tests/app/AppTestSupport.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/common/TestSupport.h"

namespace modestest {

inline void RegisterImageControl()
{
    ASSERT_EQ(S_OK, AfxOleRegisterServerModule((std::string(MIROVEL_STAGE_BIN) + "/image.so").c_str(), TRUE));
}

using frametest::EditorResources;

// A picture of our own: a light background with a dark disc in the middle, as a BMP file.
inline std::string WritePicture(const std::string& path, int w, int h)
{
    CDib dib;
    if (!dib.InitDibData(24, w, h, 230))
        return {};
    BYTE* bits = dib.m_pBits;
    const int stride = dib.GetLineBytes();
    const int r = std::min(w, h) / 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = x - w / 2, dy = y - h / 2;
            if (dx * dx + dy * dy <= r * r) {
                BYTE* p = bits + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
                p[0] = 30;
                p[1] = 40;
                p[2] = 160;
            }
        }
    return dib.SaveDibData(path.c_str()) ? path : std::string();
}

// A real photograph cut short at path: its header is sound, its picture data missing. The path,
// or empty when it could not be written.
inline std::string TruncatedPhoto(const std::string& path)
{
    std::ifstream in(MIROVEL_TEST_DATA "/Garden.jpg", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.size() > 2000 && mvtest::WriteFile(path, bytes.substr(0, 2000)) ? path : std::string();
}

// Records what an update handler decides.
class RecordingCmdUI : public CCmdUI {
public:
    explicit RecordingCmdUI(UINT id) { m_nID = id; }
    void Enable(BOOL bOn) override { enabled = bOn ? 1 : 0; }
    void SetCheck(int nCheck) override { checked = nCheck; }
    void SetRadio(BOOL bOn) override { checked = bOn ? 1 : 0; }
    int enabled = -1; // -1: left alone
    int checked = -1;
};

// The cut-out pane with every code it sends recorded; a crop can be made to fail as a control
// short of swap space fails it.
class CRecordingPictureEdit : public CPictureEditDlg {
public:
    LONG_PTR Send(LONG code) override
    {
        codes.push_back(code);
        if (code == imagectl::CMD_CROP && refuseCrop)
            return 0;
        return CPictureEditDlg::Send(code);
    }
    std::vector<LONG> codes;
    bool refuseCrop = false;
};

// A top-level window holding the pane.
class CHostWnd : public CWnd {
public:
    BOOL CreateHost(int w, int h)
    {
        return CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr);
    }
};

// The editor started with the image control registered, its main window and a folder of the test's.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterImageControl();
        apptest::ClearProfile();
        m_app = std::make_unique<apptest::TestApp>(apptest::MakeInstallation());
        ASSERT_TRUE(m_app->InitInstance());
        m_frame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
        ASSERT_NE(nullptr, m_frame);
        m_dir = mvtest::MakeTempDir("editor");
    }
    void TearDown() override { m_app.reset(); }

    // What an update handler of the routing decides for the command.
    RecordingCmdUI Update(UINT id)
    {
        RecordingCmdUI ui(id);
        ui.DoUpdate(m_frame, FALSE);
        return ui;
    }
    // A command as a menu item sends it.
    void Command(UINT id) { m_frame->SendMessage(WM_COMMAND, id, 0); }
    // What the framework's idle pass does for the mode toolbar's compose button.
    void Idle() { Update(34102); }
    static bool Visible(CWnd& w) { return w.GetSafeHwnd() && w.IsWindowVisible(); }

    std::unique_ptr<apptest::TestApp> m_app;
    CMainFrame* m_frame = nullptr;
    std::string m_dir;
};

} // namespace modestest
