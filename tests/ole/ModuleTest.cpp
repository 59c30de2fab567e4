// The class registry and module loading: the test control module registers itself into this
// process's registry and is created by ProgID and by class id through it.
#include <unistd.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/Profile.h"
#include "tests/common/TestSupport.h"
#include "tests/ole/OleTestSupport.h"

namespace {

namespace fs = std::filesystem;
using oletest::ModulePath;
using oletest::RegisteredModule;

std::string RegistryText()
{
    return mvtest::ReadFile(AfxOleRegistryPath().GetString());
}

TEST_F(RegisteredModule, RegistrationLandsInTheProcessOwnRegistryFile)
{
    // The shared test main points XDG_CONFIG_HOME at a private folder.
    const std::string expected = std::string(std::getenv("XDG_CONFIG_HOME")) + "/KORVEN/classes.conf";
    EXPECT_EQ(expected, AfxOleRegistryPath().str());
    ASSERT_TRUE(fs::exists(expected));

    COleClassRegistration reg;
    ASSERT_TRUE(AfxOleGetClassRegistration(testctl::CLSID_TestCtl, &reg));
    EXPECT_EQ(fs::canonical(ModulePath()).string(), reg.strModulePath.str());
    EXPECT_EQ(CString(testctl::kProgID), reg.strProgID);
    EXPECT_EQ(CString("Apartment"), reg.strThreadingModel);
    EXPECT_EQ(testctl::kMiscStatus, reg.dwMiscStatus);
    EXPECT_TRUE(reg.bControl);
    EXPECT_TRUE(reg.bInsertable);
    EXPECT_EQ(testctl::LIBID_TestCtl, reg.typeLib);

    CLSID clsid = GUID_NULL;
    ASSERT_EQ(S_OK, CLSIDFromProgID(testctl::kProgID, &clsid));
    EXPECT_EQ(testctl::CLSID_TestCtl, clsid);
    DWORD misc = 0;
    ASSERT_EQ(S_OK, OleRegGetMiscStatus(testctl::CLSID_TestCtl, 1, &misc));
    EXPECT_EQ(testctl::kMiscStatus, misc);
    EXPECT_NE(std::string::npos, RegistryText().find("TypeLib {5C1E0A34-7B42-4D19-9A61-2F03C48E51B7}"));
}

TEST_F(RegisteredModule, CreatesTheControlByProgIDAndByClassID)
{
    COleDispatchDriver byProgID, byClass;
    COleException error;
    ASSERT_TRUE(byProgID.CreateDispatch(testctl::kProgID, &error)) << std::hex << error.m_sc;
    ASSERT_TRUE(byClass.CreateDispatch(testctl::CLSID_TestCtl, &error)) << std::hex << error.m_sc;
    ASSERT_NE(byProgID.m_lpDispatch, byClass.m_lpDispatch);

    // Two objects with their own state.
    static const BYTE oneLong[] = VTS_I4;
    LONG count = 0;
    byProgID.InvokeHelper(testctl::DISPID_Touch, DISPATCH_METHOD, VT_I4, &count, oneLong, 5);
    LONG a = 0, b = 0;
    byProgID.InvokeHelper(testctl::DISPID_GetValue, DISPATCH_METHOD, VT_I4, &a, nullptr);
    byClass.InvokeHelper(testctl::DISPID_GetValue, DISPATCH_METHOD, VT_I4, &b, nullptr);
    EXPECT_EQ(5, a);
    EXPECT_EQ(0, b);
}

TEST_F(RegisteredModule, UnknownClassesAndProgIDsFail)
{
    const CLSID other = {0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(other, nullptr, CLSCTX_ALL, IID_IDispatch, &p));
    EXPECT_EQ(nullptr, p);
    CLSID clsid = testctl::CLSID_TestCtl;
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID("Nobody.Here.1", &clsid));
    EXPECT_EQ(testctl::CLSID_TestCtl, clsid);

    COleDispatchDriver d;
    COleException error;
    EXPECT_FALSE(d.CreateDispatch("Nobody.Here.1", &error));
    EXPECT_EQ(CO_E_CLASSSTRING, error.m_sc);
    EXPECT_EQ(nullptr, d.m_lpDispatch);

    // An interface the control does not have.
    IUnknown* unk = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(testctl::CLSID_TestCtl, nullptr, CLSCTX_ALL, IID_IUnknown,
                                     reinterpret_cast<void**>(&unk)));
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, unk->QueryInterface(IID_IClassFactory, &none));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(0u, unk->Release()); // the last reference: the object goes (ASan watches)
}

TEST_F(RegisteredModule, ReferenceCountsKeepTheObjectAndQueryInterfaceKeepsIdentity)
{
    IDispatch* disp = oletest::CreateTestControl();
    ASSERT_NE(nullptr, disp);
    IUnknown* unk1 = nullptr;
    IUnknown* unk2 = nullptr;
    ASSERT_EQ(S_OK, disp->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk1)));
    IConnectionPointContainer* cpc = nullptr;
    ASSERT_EQ(S_OK, disp->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc)));
    ASSERT_EQ(S_OK, cpc->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk2)));
    EXPECT_EQ(unk1, unk2); // one identity whichever interface is asked
    EXPECT_EQ(5u, disp->AddRef());
    disp->Release();
    unk1->Release();
    unk2->Release();
    cpc->Release();
    EXPECT_EQ(0u, disp->Release());
}

// A copy of the module at a path of its own, registered from there, so it can be unloaded and
// removed without disturbing the other tests.
class ModuleCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = mvtest::MakeTempDir("module") + "/copyctl.so";
        fs::copy_file(ModulePath(), m_path);
        ASSERT_EQ(S_OK, AfxOleRegisterServerModule(m_path.c_str(), TRUE));
    }
    void TearDown() override
    {
        CoFreeUnusedLibraries();
        EXPECT_EQ(S_OK, AfxOleRegisterServerModule(ModulePath(), TRUE));
    }
    std::string m_path;
};

TEST_F(ModuleCopy, StaysLoadedWhileObjectsLiveAndUnloadsAfter)
{
    COleClassRegistration reg;
    ASSERT_TRUE(AfxOleGetClassRegistration(testctl::CLSID_TestCtl, &reg));
    ASSERT_EQ(fs::canonical(m_path).string(), reg.strModulePath.str());

    IDispatch* disp = oletest::CreateTestControl();
    ASSERT_NE(nullptr, disp);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(S_OK, CoGetClassObject(testctl::CLSID_TestCtl, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                     reinterpret_cast<void**>(&factory)));
    CoFreeUnusedLibraries();
    EXPECT_TRUE(AfxOleIsModuleLoaded(m_path.c_str())); // object and factory held
    disp->Release();
    CoFreeUnusedLibraries();
    EXPECT_TRUE(AfxOleIsModuleLoaded(m_path.c_str())); // the factory alone still holds it
    ASSERT_EQ(S_OK, factory->LockServer(TRUE));
    factory->Release();
    CoFreeUnusedLibraries();
    EXPECT_TRUE(AfxOleIsModuleLoaded(m_path.c_str())); // a server lock holds it
    // LockServer(FALSE) needs the factory again.
    ASSERT_EQ(S_OK, CoGetClassObject(testctl::CLSID_TestCtl, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                     reinterpret_cast<void**>(&factory)));
    factory->LockServer(FALSE);
    factory->Release();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(AfxOleIsModuleLoaded(m_path.c_str()));

    // Loaded again on demand.
    disp = oletest::CreateTestControl();
    ASSERT_NE(nullptr, disp);
    EXPECT_TRUE(AfxOleIsModuleLoaded(m_path.c_str()));
    disp->Release();
}

TEST_F(ModuleCopy, TheModuleObjectStartsOnLoadAndEndsOnUnloadWithItsOwnProfile)
{
    CoFreeUnusedLibraries();
    ASSERT_FALSE(AfxOleIsModuleLoaded(m_path.c_str()));
    CProfile profile(CProfile::DefaultPath(testctl::kAppName));
    auto count = [&](const char* entry) {
        return static_cast<int>(profile.GetInt(testctl::kStatsSection, entry, 0));
    };
    const int starts = count(testctl::kStartsEntry), exits = count(testctl::kExitsEntry);

    COleDispatchDriver ctl;
    ASSERT_TRUE(ctl.CreateDispatch(testctl::CLSID_TestCtl));
    EXPECT_EQ(starts + 1, count(testctl::kStartsEntry));
    CString name;
    ctl.InvokeHelper(testctl::DISPID_AppName, DISPATCH_METHOD, VT_BSTR, &name, nullptr);
    EXPECT_EQ(CString(testctl::kAppName), name); // renamed by the module in its InitInstance
    LONG a = 0, b = 0;
    ctl.InvokeHelper(testctl::DISPID_CountCalls, DISPATCH_METHOD, VT_I4, &a, nullptr);
    ctl.InvokeHelper(testctl::DISPID_CountCalls, DISPATCH_METHOD, VT_I4, &b, nullptr);
    EXPECT_EQ(a + 1, b);
    EXPECT_EQ(b, count(testctl::kCallsEntry));
    // A second object of the loaded module does not start the module again.
    COleDispatchDriver second;
    ASSERT_TRUE(second.CreateDispatch(testctl::CLSID_TestCtl));
    EXPECT_EQ(starts + 1, count(testctl::kStartsEntry));
    EXPECT_EQ(exits, count(testctl::kExitsEntry));

    ctl.ReleaseDispatch();
    second.ReleaseDispatch();
    CoFreeUnusedLibraries();
    ASSERT_FALSE(AfxOleIsModuleLoaded(m_path.c_str()));
    EXPECT_EQ(exits + 1, count(testctl::kExitsEntry));
    // The profile is the module's own file in the system folder, not the program's settings.
    EXPECT_NE(std::string::npos, profile.GetPath().Find("Mirovel Test Controls.ini"));
}

TEST_F(ModuleCopy, AMissingModuleFileIsReportedNotCrashed)
{
    CoFreeUnusedLibraries();
    ASSERT_FALSE(AfxOleIsModuleLoaded(m_path.c_str()));
    fs::remove(m_path);
    void* p = nullptr;
    EXPECT_EQ(CO_E_DLLNOTFOUND,
              CoCreateInstance(testctl::CLSID_TestCtl, nullptr, CLSCTX_ALL, IID_IDispatch, &p));
    EXPECT_EQ(nullptr, p);
    EXPECT_EQ(CO_E_DLLNOTFOUND, AfxOleRegisterServerModule(m_path.c_str(), TRUE));
}

TEST(ModuleLoading, AFileThatIsNoModuleOrLacksEntryPointsFails)
{
    std::string dir = mvtest::MakeTempDir("notmodule");
    std::string junk = dir + "/junk.so";
    ASSERT_TRUE(mvtest::WriteFile(junk, "not a shared object"));
    EXPECT_EQ(CO_E_DLLNOTFOUND, AfxOleRegisterServerModule(junk.c_str(), TRUE));
    // A real library without the entry points: the platform library itself.
    CString platform =
        AfxOleGetModulePath(AfxOleModuleFromAddress(reinterpret_cast<const void*>(&CoFreeUnusedLibraries)));
    ASSERT_FALSE(platform.IsEmpty());
    EXPECT_EQ(CO_E_ERRORINDLL, AfxOleRegisterServerModule(platform, TRUE));
}

TEST_F(RegisteredModule, UnregisteringRemovesClassProgIDAndTypeLibrary)
{
    ASSERT_EQ(S_OK, AfxOleRegisterServerModule(ModulePath(), FALSE));
    EXPECT_FALSE(AfxOleGetClassRegistration(testctl::CLSID_TestCtl, nullptr));
    CLSID clsid;
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(testctl::kProgID, &clsid));
    EXPECT_EQ(std::string::npos, RegistryText().find("TypeLib {5C1E0A34"));
    // Nothing left to remove: the type library step reports it, as DllUnregisterServer does.
    EXPECT_EQ(SELFREG_E_TYPELIB, AfxOleRegisterServerModule(ModulePath(), FALSE));
    ASSERT_EQ(S_OK, AfxOleRegisterServerModule(ModulePath(), TRUE));
    EXPECT_TRUE(AfxOleGetClassRegistration(testctl::CLSID_TestCtl, nullptr));
}

TEST(ClassRegistry, AProgIDThatWouldBreakTheFileIsRefusedAndNothingChanges)
{
    HINSTANCE self = AfxOleModuleFromAddress(reinterpret_cast<const void*>(&CoFreeUnusedLibraries));
    const CLSID clsid = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
    ASSERT_TRUE(AfxOleRegisterServerClass(clsid, "Good.Name.1", self, afxRegApartmentThreading));
    std::string before = RegistryText();
    for (const char* bad : {"Bad\nName", "Bad]Name", "Bad=Name"})
        EXPECT_FALSE(AfxOleRegisterServerClass(clsid, bad, self, 0)) << bad;
    EXPECT_EQ(before, RegistryText());
    CLSID found;
    ASSERT_EQ(S_OK, CLSIDFromProgID("Good.Name.1", &found));
    EXPECT_EQ(clsid, found);
    // A ProgID that now names another class is left to it.
    const CLSID other = {0x11111112, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
    EXPECT_TRUE(AfxOleUnregisterClass(other, "Good.Name.1"));
    EXPECT_EQ(S_OK, CLSIDFromProgID("Good.Name.1", &found));
    EXPECT_TRUE(AfxOleUnregisterClass(clsid, "Good.Name.1"));
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID("Good.Name.1", &found));
}

TEST(ClassRegistry, AHandleThatIsNoModuleRegistersNothing)
{
    int local = 0;
    const CLSID clsid = {0x11111113, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
    EXPECT_FALSE(AfxOleRegisterServerClass(clsid, "Stack.Thing.1", reinterpret_cast<HINSTANCE>(&local), 0));
    EXPECT_FALSE(AfxOleGetClassRegistration(clsid, nullptr));
}

} // namespace

namespace {

// The build step: the registration tool run as its own process, into a registry of its own.
TEST(RegistrationTool, RegistersAndUnregistersModulesGivenOnTheCommandLine)
{
    std::string config = mvtest::MakeTempDir("toolconfig");
    std::string registry = config + "/KORVEN/classes.conf";
    auto run = [&](const std::string& args) {
        std::string cmd = "XDG_CONFIG_HOME='" + config + "' '" MIROVEL_REGSVR "' " + args + " 2>/dev/null";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(0, run(std::string("'") + ModulePath() + "'"));
    std::string text = mvtest::ReadFile(registry);
    EXPECT_NE(std::string::npos, text.find("ProgID " + std::string(testctl::kProgID)));
    EXPECT_NE(std::string::npos, text.find("InprocServer32=" + fs::canonical(ModulePath()).string()));

    EXPECT_EQ(1, run(""));                            // nothing to do is a usage error
    EXPECT_EQ(1, run("'" + config + "/missing.so'")); // a module that does not load

    ASSERT_EQ(0, run(std::string("-u '") + ModulePath() + "'"));
    EXPECT_EQ(std::string::npos, mvtest::ReadFile(registry).find("ProgID " + std::string(testctl::kProgID)));
}

} // namespace

namespace {

// A registry file the registering user cannot read is left whole: rewriting it with only the new
// entry would lose every other registration.
TEST(RegistrationTool, AnUnreadableRegistryIsNotRewritten)
{
    // Outside the test's private folders, which the unprivileged user cannot enter.
    std::string config = "/tmp/mirovel-lockedconfig-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(config.data()));
    fs::create_directories(config + "/KORVEN");
    fs::permissions(config, fs::perms::all);
    fs::permissions(config + "/KORVEN", fs::perms::all);
    std::string registry = config + "/KORVEN/classes.conf";
    const std::string earlier = "[CLSID {00000000-0000-0000-0000-000000000001}]\nInprocServer32=/x/y.so\n";
    ASSERT_TRUE(mvtest::WriteFile(registry, earlier));
    fs::permissions(registry, fs::perms::none);
    // Root reads any file, so the tool runs as an unprivileged user then.
    std::string as = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    std::string cmd = "XDG_CONFIG_HOME='" + config + "' XDG_DATA_HOME='" + config + "' TMPDIR='" + config +
                      "' HOME='" + config + "' " + as + "'" MIROVEL_REGSVR "' '" + ModulePath() + "' >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(0, WEXITSTATUS(status));
    fs::permissions(registry, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(earlier, mvtest::ReadFile(registry));
    fs::remove_all(config);
}

} // namespace
