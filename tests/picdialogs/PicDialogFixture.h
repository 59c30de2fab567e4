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
