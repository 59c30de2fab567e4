// Shared pieces of the text control tests: the staged module registered into the process's own
// registry, calls by DISPID, state records written here independently of the control, and
// drawing into memory pictures.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Afx.h"
#include "platform/ole/Ole.h"
#include "tests/textctl/TextState.h"
#include "textctl/TextCommands.h"

namespace texttest {

inline std::string StagedModule()
{
    return std::string(MIROVEL_STAGE_BIN) + "/textctl.so";
}

// The "Contents" stream of a storage.
inline std::vector<BYTE> ContentsOf(IStorage* stg)
{
    std::vector<BYTE> out;
    IStream* s = nullptr;
    if (FAILED(stg->OpenStream("Contents", STGM_READ, &s)))
        return out;
    BYTE buf[4096];
    ULONG n = 0;
    while (SUCCEEDED(s->Read(buf, sizeof buf, &n)) && n > 0)
        out.insert(out.end(), buf, buf + n);
    s->Release();
    return out;
}

// The control's calls with the editor's argument types.
class TextCalls {
public:
    explicit TextCalls(IDispatch* disp) { m_d.AttachDispatch(disp); }
    void SetZoom(float zoom) { m_d.SetProperty(textctl::DISPID_TextZoom, VT_R4, double(zoom)); }
    void SetMask(BOOL mask) { m_d.SetProperty(textctl::DISPID_TextMaskDraw, VT_BOOL, mask); }
    float Zoom() const
    {
        float z = 0;
        m_d.GetProperty(textctl::DISPID_TextZoom, VT_R4, &z);
        return z;
    }
    LONG Command(LONG code, LONG_PTR p1 = 0, LONG_PTR p2 = 0)
    {
        static const BYTE p[] = VTS_I4 VTS_PTR VTS_PTR VTS_PTR VTS_PTR;
        LONG r = -1;
        m_d.InvokeHelper(textctl::DISPID_TextCommand, DISPATCH_METHOD, VT_I4, &r, p, code, p1, p2, LONG_PTR(0),
                         LONG_PTR(0));
        return r;
    }
    LONG Command(LONG code, const RECT& rect) { return Command(code, reinterpret_cast<LONG_PTR>(&rect)); }
    POINT ScrollDelta()
    {
        static const BYTE p[] = VTS_PTR;
        LONG pair[2] = {-7, -7};
        m_d.InvokeHelper(textctl::DISPID_GetScrollDelta, DISPATCH_METHOD, VT_EMPTY, nullptr, p,
                         reinterpret_cast<LONG_PTR>(pair));
        return POINT{pair[0], pair[1]};
    }
    IDispatch* Get() const { return m_d.m_lpDispatch; }

private:
    mutable COleDispatchDriver m_d;
};

// A picture of w x h filled with a colour, with its context ready to draw on.
class Canvas {
public:
    Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) : m_w(w), m_h(h)
    {
        EXPECT_TRUE(m_dc.CreateCompatibleDC(nullptr));
        EXPECT_TRUE(m_bmp.CreateBitmap(w, h, 1, 32, nullptr));
        m_old = m_dc.SelectObject(&m_bmp);
        m_dc.FillSolidRect(0, 0, w, h, fill);
    }
    ~Canvas() { m_dc.SelectObject(m_old); }
    CDC& DC() { return m_dc; }
    COLORREF At(int x, int y) { return m_dc.GetPixel(x, y); }
    int Width() const { return m_w; }
    int Height() const { return m_h; }

private:
    int m_w, m_h;
    CDC m_dc;
    CBitmap m_bmp;
    CBitmap* m_old = nullptr;
};

} // namespace texttest
