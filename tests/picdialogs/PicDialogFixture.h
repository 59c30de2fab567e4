// The editor's application object on an installation of the test's own, its profile empty, and
// modal questions answered by the test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Afx.h"
#include "tests/app/AppTestSupport.h"

namespace picdlgtest {

class PicDialogFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Answers every modal question with answer(q); records the message texts and kinds.
    void Answer(std::function<int(MvModalQuestion&)> answer) { m_answer = std::move(answer); }
    // A folder of the installation linked to the staged library of that name.
    void LinkStagedLibrary(const char* name);

    std::string m_install;
    std::unique_ptr<apptest::TestApp> m_app;
    std::vector<CString> m_messages;
    std::vector<int> m_kinds;
    std::function<int(MvModalQuestion&)> m_answer;
};

// The staged installation (the parent of the staged bin/).
std::string StageFolder();
// Writes a w x h picture of one colour (BMP by default, JPEG when the name ends with .jpg).
bool WritePicture(const std::string& path, int w, int h, COLORREF colour);
// Draws with paint into a white w x h memory picture and gives the pixel reader.
class Canvas {
public:
    Canvas(int w, int h);
    ~Canvas();
    CDC* DC() { return &m_dc; }
    COLORREF Pixel(int x, int y) { return m_dc.GetPixel(x, y); }

private:
    CDC m_dc;
    CBitmap m_bmp;
    CBitmap* m_old = nullptr;
};
bool Near(COLORREF a, COLORREF b, int tolerance = 10);

} // namespace picdlgtest

namespace picdlgtest {

// Notes that a dialog's script ran to its end, and fails the test when it did not by the time the
// dialog goes: a dialog that never opened (its template missing, say) would otherwise pass on
// assertions that were never reached.
class ScriptRan {
public:
    ScriptRan() = default;
    ScriptRan(const ScriptRan&) = delete;
    ScriptRan& operator=(const ScriptRan&) = delete;
    ~ScriptRan() { EXPECT_TRUE(m_ran) << "the dialog never opened, or its script stopped before its end"; }
    template <class Script, class... Args>
    void Run(Script& script, Args&... args)
    {
        script(args...);
        m_ran = true;
    }

private:
    bool m_ran = false;
};

// A dialog on its real template that runs script once it is up and then closes, unless the
// script closed it.
template <class Dlg>
class Scripted : public Dlg {
public:
    template <class... Args>
    explicit Scripted(std::function<void(Scripted&)> script, Args&&... args)
        : Dlg(std::forward<Args>(args)...), m_script(std::move(script))
    {
    }
    BOOL OnInitDialog() override
    {
        const BOOL r = Dlg::OnInitDialog();
        m_ran.Run(m_script, *this);
        if (!Ended())
            this->EndDialog(IDCANCEL);
        return r;
    }
    bool Ended() const { return this->m_nModalResult != -1; }
    // A button pressed (its BN_CLICKED, or OK and Cancel through the dialog's own handlers).
    void Press(int id)
    {
        CWnd* w = this->GetDlgItem(id);
        this->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(w ? w->m_hWnd : nullptr));
    }
    // Text typed into a box that has the focus.
    void Type(int id, const char* text)
    {
        this->GetDlgItem(id)->SetFocus();
        this->SetDlgItemText(id, text);
    }
    CString Text(int id)
    {
        CString s;
        this->GetDlgItemText(id, s);
        return s;
    }
    void Open(int& result) { result = static_cast<int>(this->DoModal()); }

private:
    std::function<void(Scripted&)> m_script;
    ScriptRan m_ran;
};

} // namespace picdlgtest
