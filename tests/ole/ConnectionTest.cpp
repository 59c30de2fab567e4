// Events: a container finds the control's default source interface from its type information,
// advises a sink on that connection point, and hears events synchronously.
#include <gtest/gtest.h>

#include "tests/ole/OleTestSupport.h"

namespace {

using namespace testctl;
using oletest::RecordingSink;

// Plays the container's side of a connection-point conversation. The fixture creates the control
// by ProgID, looks up its default source interface and keeps the matching connection point in
// m_point. The tests built on it advise RecordingSink objects there, drive the control through
// m_ctl.InvokeHelper and look at what the sinks noted and at their reference counts. A sink starts
// with one reference that belongs to the test, so the tests end by releasing it. The last test
// works without the fixture and feeds the lookup with type descriptions made by hand.
class Events : public oletest::RegisteredModule {
protected:
    void SetUp() override
    {
        oletest::RegisteredModule::SetUp();
        ASSERT_TRUE(m_ctl.CreateDispatch(kProgID));
        IID source = GUID_NULL;
        ASSERT_EQ(S_OK, AfxOleGetDefaultSourceIID(m_ctl.m_lpDispatch, &source));
        ASSERT_EQ(IID_DTestCtlEvents, source);
        CInterfacePtr<IConnectionPointContainer> cpc;
        ASSERT_EQ(S_OK, m_ctl.m_lpDispatch->QueryInterface(IID_IConnectionPointContainer,
                                                           reinterpret_cast<void**>(&cpc)));
        ASSERT_EQ(S_OK, cpc->FindConnectionPoint(source, &m_point));
    }
    void TearDown() override
    {
        // The pointer is null when SetUp stopped early or when a test has already let go of the
        // connection point itself.
        if (m_point)
            m_point->Release();
    }
    // The caller owns the first reference of the new sink and must give it back with Release.
    RecordingSink* NewSink() { return new RecordingSink(IID_DTestCtlEvents); }

    COleDispatchDriver m_ctl;
    // Holds the reference FindConnectionPoint gave out, so exactly one Release belongs to it.
    IConnectionPoint* m_point = nullptr;
};

TEST_F(Events, AnEventFiredInsideAMethodReachesTheSinkBeforeTheCallReturns)
{
    RecordingSink* sink = NewSink();
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, m_point->Advise(sink, &cookie));
    EXPECT_NE(0u, cookie);

    std::vector<std::string> order;
    LONG valueSeenBySink = -1;
    // The handler captures locals of this test by reference, so the sink has to be disconnected
    // before they go out of scope.
    sink->onEvent = [&](const oletest::SeenEvent&) {
        order.push_back("event");
        // Re-entering the control from the handler sees the state the method set before firing.
        m_ctl.InvokeHelper(DISPID_GetValue, DISPATCH_METHOD, VT_I4, &valueSeenBySink, nullptr);
    };
    static const BYTE oneLong[] = VTS_I4;
    LONG fired = 0;
    // Passing 42 runs the handler inside this call: it pushes "event" and reads 42 back, and then
    // "returned" is pushed. An event delivered later would turn the order round.
    m_ctl.InvokeHelper(DISPID_Touch, DISPATCH_METHOD, VT_I4, &fired, oneLong, 42);
    order.push_back("returned");

    ASSERT_EQ((std::vector<std::string>{"event", "returned"}), order);
    EXPECT_EQ(42, valueSeenBySink);
    ASSERT_EQ(1u, sink->events.size());
    EXPECT_EQ(DISPID_Changed, sink->events[0].dispid);
    // The sink notes each argument as its type and value, so Touch(42) shows as a long and a
    // string made from it.
    EXPECT_EQ((std::vector<std::string>{"I4:42", "BSTR:value 42"}), sink->events[0].args);

    m_ctl.InvokeHelper(DISPID_Pulse, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
    // Pulse fires two events, which with the one from Touch makes three.
    ASSERT_EQ(3u, sink->events.size());
    EXPECT_EQ(DISPID_ResetViewStatus, sink->events[1].dispid);
    EXPECT_EQ(DISPID_Operation, sink->events[2].dispid);
    EXPECT_TRUE(sink->events[2].args.empty());

    EXPECT_EQ(S_OK, m_point->Unadvise(cookie));
    sink->Release();
}

TEST_F(Events, UnadviseStopsEventsAndReleasesTheSink)
{
    RecordingSink* sink = NewSink();
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, m_point->Advise(sink, &cookie));
    EXPECT_EQ(2, sink->RefCount()); // ours and the connection's
    ASSERT_EQ(S_OK, m_point->Unadvise(cookie));
    EXPECT_EQ(1, sink->RefCount());
    // A cookie is good for one Unadvise; using it again, or using 0, is answered with an error and
    // leaves the count alone.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, m_point->Unadvise(cookie));
    EXPECT_EQ(CONNECT_E_NOCONNECTION, m_point->Unadvise(0));

    m_ctl.InvokeHelper(DISPID_Pulse, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
    EXPECT_TRUE(sink->events.empty());
    sink->Release();
}

TEST_F(Events, SinksMayUnadviseThemselvesAndOthersWhileAnEventIsDelivered)
{
    RecordingSink* first = NewSink();
    RecordingSink* second = NewSink();
    RecordingSink* third = NewSink();
    DWORD c1 = 0, c2 = 0, c3 = 0;
    // The order of the Advise calls matters: the second sink misses the event because the first is
    // called ahead of it and disconnects it.
    ASSERT_EQ(S_OK, m_point->Advise(first, &c1));
    ASSERT_EQ(S_OK, m_point->Advise(second, &c2));
    ASSERT_EQ(S_OK, m_point->Advise(third, &c3));
    // The first handler drops itself and the second; the third still hears the event.
    first->onEvent = [&](const oletest::SeenEvent&) {
        EXPECT_EQ(S_OK, m_point->Unadvise(c1));
        EXPECT_EQ(S_OK, m_point->Unadvise(c2));
    };
    static const BYTE oneLong[] = VTS_I4;
    LONG n = 0;
    m_ctl.InvokeHelper(DISPID_Touch, DISPATCH_METHOD, VT_I4, &n, oneLong, 1);
    EXPECT_EQ(1u, first->events.size());
    EXPECT_EQ(0u, second->events.size());
    EXPECT_EQ(1u, third->events.size());
    // Both counts are back to the test's own reference, so the delivery in progress kept none of
    // its own.
    EXPECT_EQ(1, first->RefCount());
    EXPECT_EQ(1, second->RefCount());
    first->Release();
    second->Release();
    third->Release(); // still advised: the connection keeps it alive until the control goes
    m_point->Release();
    // Cleared so that TearDown does not release the connection point a second time. It is given up
    // before the control so that it cannot keep the control alive.
    m_point = nullptr;
    m_ctl.ReleaseDispatch(); // the control's end releases the last sink (LSan checks)
}

TEST_F(Events, ASinkWithoutTheEventInterfaceCannotConnect)
{
    // This sink answers for the control's own dispatch interface and not for its event interface,
    // which is what Advise asks for.
    RecordingSink* wrong = new RecordingSink(IID_DTestCtl);
    // Starts at a value other than zero to show that a refused Advise clears the cookie.
    DWORD cookie = 99;
    EXPECT_EQ(CONNECT_E_CANNOTCONNECT, m_point->Advise(wrong, &cookie));
    EXPECT_EQ(0u, cookie);
    EXPECT_EQ(1, wrong->RefCount());
    wrong->Release();

    CInterfacePtr<IConnectionPointContainer> cpc;
    ASSERT_EQ(S_OK, m_ctl.m_lpDispatch->QueryInterface(IID_IConnectionPointContainer,
                                                       reinterpret_cast<void**>(&cpc)));
    // A pointer that is neither null nor usable shows that a failed search overwrites the result
    // with null.
    IConnectionPoint* none = reinterpret_cast<IConnectionPoint*>(1);
    EXPECT_EQ(CONNECT_E_NOCONNECTION, cpc->FindConnectionPoint(IID_DTestCtl, &none));
    EXPECT_EQ(nullptr, none);
    IID iid = GUID_NULL;
    EXPECT_EQ(S_OK, m_point->GetConnectionInterface(&iid));
    EXPECT_EQ(IID_DTestCtlEvents, iid);
}

// An object that only gives class information.
class ClassInfoOnly : public COleObjectRoot, public IProvideClassInfo {
public:
    explicit ClassInfoOnly(std::vector<OLE_IMPLTYPE> types) : m_types(std::move(types)) {}
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override
    {
        // Both interfaces are answered with the same pointer, and the reference is counted before
        // it is handed out, as COM requires.
        if (riid == IID_IUnknown || riid == IID_IProvideClassInfo) {
            *ppv = static_cast<IProvideClassInfo*>(this);
            InternalAddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // These three forward to the root class, which keeps the reference count.
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return InternalQueryInterface(riid, ppv); }
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalRelease(); }
    // Describes the class with the entries given to the constructor, so each case below decides
    // what the lookup gets to read.
    HRESULT GetClassInfo(ITypeInfo** ppTI) override
    {
        return AfxOleCreateCoclassTypeInfo(CLSID_TestCtl, m_types, ppTI);
    }

private:
    std::vector<OLE_IMPLTYPE> m_types;
};

TEST(TypeInfo, OnlyADefaultUnrestrictedSourceCounts)
{
    // The ids differ in their first field, so the one that comes back tells which entry was
    // picked.
    const IID a = {1, 0, 0, {0}}, b = {2, 0, 0, {0}}, c = {3, 0, 0, {0}};
    struct Case {
        std::vector<OLE_IMPLTYPE> types;
        HRESULT hr;
        IID found;
    };
    // An entry counts when it is both default and source and is not restricted. In the third case
    // a is passed over as not default, and c is found behind it.
    const Case cases[] = {
        {{{a, IMPLTYPEFLAG_FDEFAULT}, {b, IMPLTYPEFLAG_FSOURCE}}, E_FAIL, GUID_NULL}, // source, not default
        {{{a, IMPLTYPEFLAG_FDEFAULT},
          {b, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE | IMPLTYPEFLAG_FRESTRICTED}},
         E_FAIL,
         GUID_NULL},
        {{{a, IMPLTYPEFLAG_FSOURCE}, {c, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}}, S_OK, c},
        {{}, E_FAIL, GUID_NULL},
    };
    for (const auto& cs : cases) {
        auto* obj = new ClassInfoOnly(cs.types);
        IID found = GUID_NULL;
        EXPECT_EQ(cs.hr, AfxOleGetDefaultSourceIID(obj, &found));
        EXPECT_EQ(cs.found, found);
        obj->Release();
    }
    // An object without class information.
    auto* sink = new oletest::RecordingSink(IID_DTestCtlEvents);
    IID found = GUID_NULL;
    // The sink has no class information to offer, and the lookup hands that error on to its
    // caller.
    EXPECT_EQ(E_NOINTERFACE, AfxOleGetDefaultSourceIID(sink, &found));
    sink->Release();

    // The type description itself answers out-of-range indexes with an error.
    ITypeInfo* ti = nullptr;
    ASSERT_EQ(S_OK, AfxOleCreateCoclassTypeInfo(CLSID_TestCtl, {{a, IMPLTYPEFLAG_FDEFAULT}}, &ti));
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(S_OK, ti->GetTypeAttr(&attr));
    EXPECT_EQ(TKIND_COCLASS, attr->typekind);
    EXPECT_EQ(CLSID_TestCtl, attr->guid);
    INT flags = 0;
    HREFTYPE ref = 0;
    ITypeInfo* none = nullptr;
    // With one entry cImplTypes is 1 and the valid index is 0, so the count itself is the first
    // index out of range.
    EXPECT_EQ(TYPE_E_ELEMENTNOTFOUND, ti->GetImplTypeFlags(attr->cImplTypes, &flags));
    EXPECT_EQ(TYPE_E_ELEMENTNOTFOUND, ti->GetRefTypeOfImplType(attr->cImplTypes, &ref));
    EXPECT_EQ(TYPE_E_ELEMENTNOTFOUND, ti->GetRefTypeInfo(7, &none));
    // The attributes belong to the type description and go back to it before it is released.
    ti->ReleaseTypeAttr(attr);
    ti->Release();
}

} // namespace
