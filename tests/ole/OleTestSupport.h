// Shared pieces of the ole tests: the test control module registered into the process's own
// registry, and an event sink that records what reaches it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ole/Ole.h"
#include "tests/common/TestSupport.h"
#include "tests/olemodule/TestCtlIds.h"

namespace oletest {

inline const char* ModulePath()
{
    return MIROVEL_TEST_OLE_MODULE;
}

// Registers the test module (idempotent) before each test that creates its control.
class RegisteredModule : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, AfxOleRegisterServerModule(ModulePath(), TRUE)); }
};

// A new control through the class registry, as IDispatch.
inline IDispatch* CreateTestControl()
{
    IDispatch* disp = nullptr;
    HRESULT hr = CoCreateInstance(testctl::CLSID_TestCtl, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                  reinterpret_cast<void**>(&disp));
    EXPECT_EQ(S_OK, hr);
    return disp;
}

// One event as the sink saw it: its DISPID and its arguments in call order, as text.
struct SeenEvent {
    DISPID dispid;
    std::vector<std::string> args;
};

// An event sink answering the control's event interface; onEvent runs inside Invoke.
class RecordingSink : public COleObjectRoot, public IDispatch {
public:
    explicit RecordingSink(REFIID eventIID) : m_iid(eventIID) {}

    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == m_iid) {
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
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* dp, VARIANT*, EXCEPINFO*, UINT*) override
    {
        SeenEvent e{id, {}};
        for (UINT i = dp->cArgs; i-- > 0;) {
            const VARIANT& v = dp->rgvarg[i];
            switch (v.vt) {
            case VT_I4:
                e.args.push_back("I4:" + std::to_string(v.lVal));
                break;
            case VT_BSTR:
                e.args.push_back("BSTR:" + std::string(v.bstrVal ? v.bstrVal : ""));
                break;
            default:
                e.args.push_back("vt" + std::to_string(v.vt));
            }
        }
        events.push_back(e);
        if (onEvent)
            onEvent(e);
        return S_OK;
    }
    LONG RefCount() const { return m_dwRef.load(); }

    std::vector<SeenEvent> events;
    std::function<void(const SeenEvent&)> onEvent;

private:
    IID m_iid;
};

// Lists a compound file with python3-olefile (the system Python, which has it), a reader
// independent of ours: one line per element, "storage <path> <clsid>" or "stream <path> <hex bytes>".
inline std::string ListWithOlefile(const std::string& path)
{
    const std::string script = mvtest::MakeTempDir("py") + "/list.py";
    mvtest::WriteFile(script, "import sys, olefile\n"
                              "f = olefile.OleFileIO(sys.argv[1])\n"
                              "for e in sorted(f.listdir(streams=True, storages=True)):\n"
                              "    p = '/'.join(e)\n"
                              "    if f.get_type(e) == olefile.STGTY_STORAGE:\n"
                              "        print('storage', p, f.getclsid(e))\n"
                              "    else:\n"
                              "        print('stream', p, f.openstream(e).read().hex())\n");
    const std::string cmd = "/usr/bin/python3 " + script + " '" + path + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    char buf[4096];
    size_t n;
    while (pipe && (n = fread(buf, 1, sizeof buf, pipe.get())) > 0)
        out.append(buf, n);
    return out;
}

} // namespace oletest
