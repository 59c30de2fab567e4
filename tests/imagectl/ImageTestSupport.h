// Shared pieces of the image control tests: pictures written by the tests themselves, the staged
// control module registered into the process's own registry, and calls by DISPID.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dibcore/Dib.h"
#include "imagectl/ImageCommands.h"
#include "platform/Afx.h"
#include "platform/ole/Ole.h"
#include "platform/window/MessageBox.h"

#include <map>

namespace imagetest {

inline std::string StagedModule()
{
    return std::string(MIROVEL_STAGE_BIN) + "/image.so";
}
inline std::string StagedResources()
{
    return std::string(MIROVEL_STAGE_BIN) + "/Image.dll";
}

// A picture of w x h at a bit depth whose pixel (x, y) (top-left origin) has colour(x, y).
inline bool WritePicture(const std::string& path, int w, int h, int bpp,
                         const std::function<COLORREF(int, int)>& colour)
{
    CDib pic;
    if (!pic.InitDibData(24, w, h, 0))
        return false;
    for (int y = 0; y < h; ++y) {
        BYTE* row = pic.RowBits(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            COLORREF c = colour(x, y);
            row[3 * x] = GetBValue(c);
            row[3 * x + 1] = GetGValue(c);
            row[3 * x + 2] = GetRValue(c);
        }
    }
    if (bpp == 8 && !pic.ConvertToGray(1))
        return false;
    return pic.SaveDibData(path.c_str()) != FALSE;
}

inline bool WriteSolid(const std::string& path, int w, int h, COLORREF c, int bpp = 24)
{
    return WritePicture(path, w, h, bpp, [c](int, int) { return c; });
}

// An 8-bit grey alpha picture of w x h, level(x, y).
inline bool WriteAlpha(const std::string& path, int w, int h, const std::function<BYTE(int, int)>& level)
{
    CDib a;
    if (!a.InitDibData(8, w, h, 0))
        return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            a.RowBits(h - 1 - y)[x] = level(x, y);
    return a.SaveDibData(path.c_str()) != FALSE;
}

// Answers every message box with OK and keeps its text while it lives.
struct ShownMessages {
    ShownMessages()
    {
        MvSetModalHook([this](MvModalQuestion& q) {
            texts.push_back(q.text.GetString());
            return IDOK;
        });
    }
    ~ShownMessages() { MvSetModalHook(nullptr); }
    ShownMessages(const ShownMessages&) = delete;
    ShownMessages& operator=(const ShownMessages&) = delete;
    std::vector<std::string> texts;
};

// Registers the staged module before each test that creates the control through the registry.
class RegisteredImageModule : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, AfxOleRegisterServerModule(StagedModule().c_str(), TRUE)); }
};

// Counts the control's events by DISPID; advised on the control's event connection point.
class EventCounter : public COleObjectRoot, public IDispatch {
public:
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == imagectl::IID_DImageEvents) {
            *ppv = static_cast<IDispatch*>(this);
            InternalAddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return InternalQueryInterface(riid, ppv); }
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalRelease(); }
    HRESULT GetTypeInfoCount(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        ++counts[id];
        return S_OK;
    }
    std::map<DISPID, int> counts;
};

// Advises a new counter on pCtl's events; the connection holds it.
template <class Ctl> EventCounter* CountEvents(Ctl* pCtl)
{
    IConnectionPoint* point = nullptr;
    if (pCtl->FindConnectionPoint(imagectl::IID_DImageEvents, &point) != S_OK)
        return nullptr;
    auto* sink = new EventCounter;
    DWORD cookie = 0;
    point->Advise(static_cast<IDispatch*>(sink), &cookie);
    sink->Release();
    point->Release();
    return sink;
}

// The staged resource library as the default one and a top window to own dialogs, for a fixture.
class DialogHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_res = LoadLibrary(StagedResources().c_str());
        ASSERT_NE(nullptr, m_res);
        m_old = AfxGetResourceHandle();
        AfxSetResourceHandle(m_res);
        ASSERT_TRUE(m_top.CreateEx(0, nullptr, "owner", WS_OVERLAPPED, 0, 0, 600, 500, nullptr, nullptr));
    }
    void TearDown() override
    {
        m_top.DestroyWindow();
        AfxSetResourceHandle(m_old);
        FreeLibrary(m_res);
    }

    HINSTANCE m_res = nullptr;
    HINSTANCE m_old = nullptr;
    CWnd m_top;
};

} // namespace imagetest
