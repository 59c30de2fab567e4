// Shared pieces of the text control tests: the staged module registered into the process's own
// registry, calls by DISPID, state records written here independently of the control, and
// drawing into memory pictures.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Afx.h"
#include "platform/ole/Ole.h"
#include "textctl/TextCommands.h"

namespace texttest {

inline std::string StagedModule()
{
    return std::string(MIROVEL_STAGE_BIN) + "/textctl.so";
}

// One run of a state record as the tests write it.
struct TextRunRecord {
    std::string utf8;
    BYTE flags = 0; // 1 bold, 2 italic
    WORD sizeTenths = 240;
    UINT colour = 0;
};

// Little-endian bytes of a state record: version, extent, stock properties, then the text.
class StateWriter {
public:
    StateWriter& U8(BYTE v)
    {
        bytes.push_back(v);
        return *this;
    }
    StateWriter& U16(WORD v) { return U8(BYTE(v)).U8(BYTE(v >> 8)); }
    StateWriter& U32(UINT v) { return U16(WORD(v)).U16(WORD(v >> 16)); }
    StateWriter& Raw(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    static StateWriter Record(const std::vector<TextRunRecord>& runs, const std::vector<BYTE>& aligns, int cx = 6350,
                              int cy = 1693)
    {
        StateWriter w;
        w.U32(0x00010000).U32(UINT(cx)).U32(UINT(cy)).U32(0);
        w.U32(0x3158544B).U32(UINT(runs.size()));
        for (const TextRunRecord& r : runs)
            w.U8(r.flags).U16(r.sizeTenths).U32(r.colour).U32(UINT(r.utf8.size())).Raw(r.utf8);
        w.U32(UINT(aligns.size()));
        for (BYTE a : aligns)
            w.U8(a);
        return w;
    }
    std::vector<BYTE> bytes;
};

// A storage in memory holding a "Contents" stream of the bytes.
inline IStorage* StorageWith(const std::vector<BYTE>& bytes)
{
    IStorage* stg = nullptr;
    EXPECT_EQ(S_OK, StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE, 0, &stg));
    IStream* s = nullptr;
    EXPECT_EQ(S_OK, stg->CreateStream("Contents", STGM_CREATE | STGM_READWRITE, &s));
    ULONG written = 0;
    EXPECT_EQ(S_OK, s->Write(bytes.data(), ULONG(bytes.size()), &written));
    s->Release();
    return stg;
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
    LONG Command(LONG code, LONG_PTR p1 = 0)
    {
        static const BYTE p[] = VTS_I4 VTS_PTR VTS_PTR VTS_PTR VTS_PTR;
        LONG r = -1;
        m_d.InvokeHelper(textctl::DISPID_TextCommand, DISPATCH_METHOD, VT_I4, &r, p, code, p1, LONG_PTR(0),
                         LONG_PTR(0), LONG_PTR(0));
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
