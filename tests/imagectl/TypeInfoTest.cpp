// The image control describes its dispatch interface: one type description whose members are the
// dispatch map, and every method name resolves to its DISPID, so a caller that binds by name
// reaches the same members as the editor's calls by number.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "platform/Afx.h"

namespace imagetypeinfo {

namespace ic = imagectl;

// Pairs a method name with the DISPID it must resolve to. The tests read the table both ways: each
// name has to give its number, and its length has to match the dispatch map and the type
// description.
struct Name {
    const char* name;
    DISPID id;
};

// The interface as the editor knows it.
constexpr Name kNames[] = {
    {"CallMenuCom", ic::DISPID_CallMenuCom},
    {"GetImageFile", ic::DISPID_GetImageFile},
    {"GetDibPointer", ic::DISPID_GetDibPointer},
    {"ExploreFile", ic::DISPID_ExploreFile},
    {"StickImage", ic::DISPID_StickImage},
    {"SetRotateAngle", ic::DISPID_SetRotateAngle},
    {"SetZoomRate", ic::DISPID_SetZoomRate},
    {"GetCRgnPointer", ic::DISPID_GetCRgnPointer},
    {"SetSrcRectSize", ic::DISPID_SetSrcRectSize},
    {"GetSaveSize", ic::DISPID_GetSaveSize},
    {"GetStickFile", ic::DISPID_GetStickFile},
    {"SetLanguageDllName", ic::DISPID_SetLanguageDllName},
    {"IsTransparent", ic::DISPID_IsTransparent},
    {"InitImageOcx", ic::DISPID_InitImageOcx},
    {"SetCompressMode", ic::DISPID_SetCompressMode},
    {"SetDrawDCType", ic::DISPID_SetDrawDCType},
    {"SetSaveForEmail", ic::DISPID_SetSaveForEmail},
    {"SetViewStatus", ic::DISPID_SetViewStatus},
    {"SetTransformID", ic::DISPID_SetTransformID},
    {"InitImageEffect", ic::DISPID_InitImageEffect},
    {"DoEffect", ic::DISPID_DoEffect},
    {"GetImageSize", ic::DISPID_GetImageSize},
    {"MovePosition", ic::DISPID_MovePosition},
    {"GetSelRect", ic::DISPID_GetSelRect},
    {"ChangeImage", ic::DISPID_ChangeImage},
    {"RotateImage", ic::DISPID_RotateImage},
    {"MergeImage", ic::DISPID_MergeImage},
    {"SetBlendFile", ic::DISPID_SetBlendFile},
    {"HasOutLine", ic::DISPID_HasOutLine},
    {"GetBlend", ic::DISPID_GetBlend},
    {"AboutBox", ic::DISPID_ImageAboutBox},
};

// Holds one control through two references: the one from creation in m_ctl and the one
// QueryInterface adds in m_disp. Each is released separately.
class ImageTypeInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ctl = new CImageCtrl;
        ASSERT_EQ(S_OK, m_ctl->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_disp)));
    }
    void TearDown() override
    {
        // Either pointer can be null here: a test that gives up its references early clears both,
        // and a failed QueryInterface assertion in SetUp still leads to TearDown.
        if (m_disp)
            m_disp->Release();
        if (m_ctl)
            m_ctl->Release();
    }
    // Resolves a single name through IDispatch and returns whatever id the call left behind. The
    // HRESULT goes to hr only when the caller passes one, so a refusal can be checked by id, by
    // code or by both.
    DISPID IdOf(const std::string& name, HRESULT* hr = nullptr)
    {
        // GetIDsOfNames takes non-const strings, so the name is copied into a buffer that may be
        // written to.
        std::string copy = name;
        LPOLESTR names[] = {copy.data()};
        // Neither a real result nor DISPID_UNKNOWN (-1), so a call that fails without setting the
        // id does not pass for a proper refusal.
        DISPID id = 12345;
        const HRESULT r = m_disp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (hr)
            *hr = r;
        return id;
    }

    CImageCtrl* m_ctl = nullptr;
    IDispatch* m_disp = nullptr;
};

TEST_F(ImageTypeInfo, EveryNameOfTheInterfaceResolvesToItsDispid)
{
    for (const Name& n : kNames) {
        SCOPED_TRACE(n.name);
        HRESULT hr = E_FAIL;
        EXPECT_EQ(n.id, IdOf(n.name, &hr));
        EXPECT_EQ(S_OK, hr);
        // Names are matched as OLE matches them, without regard to case.
        std::string lower = n.name;
        // tolower is undefined for negative values other than EOF, hence the cast to unsigned char
        // first.
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(n.id, IdOf(lower));
    }
    // And the table is the whole dispatch map.
    const auto entries = m_ctl->DispEntries();
    // Equal counts rule out a map entry that the table lacks; the loop below then looks each entry
    // up by the map's own name and number.
    ASSERT_EQ(std::size(kNames), entries.size());
    for (const AFX_DISPMAP_ENTRY* e : entries)
        EXPECT_EQ(e->lDispID, IdOf(e->lpszName)) << e->lpszName;
}

TEST_F(ImageTypeInfo, UnknownNamesAndParameterNamesAreRefused)
{
    HRESULT hr = S_OK;
    EXPECT_EQ(DISPID_UNKNOWN, IdOf("NoSuchMethod", &hr));
    EXPECT_EQ(DISP_E_UNKNOWNNAME, hr);
    EXPECT_EQ(DISPID_UNKNOWN, IdOf("", &hr));
    EXPECT_EQ(DISP_E_UNKNOWNNAME, hr);
    // The map names no parameters: the member resolves, its parameter does not.
    std::string method = "SetViewStatus", param = "lViewStatus";
    // The first name is the member and the rest are its parameters. One unknown name fails the
    // whole call, yet each id is still filled in: the member's DISPID, then DISPID_UNKNOWN.
    LPOLESTR names[] = {method.data(), param.data()};
    DISPID ids[2] = {0, 0};
    EXPECT_EQ(DISP_E_UNKNOWNNAME, m_disp->GetIDsOfNames(IID_NULL, names, 2, LOCALE_USER_DEFAULT, ids));
    EXPECT_EQ(ic::DISPID_SetViewStatus, ids[0]);
    EXPECT_EQ(DISPID_UNKNOWN, ids[1]);
    // The same member name resolved just above, so only the interface id, which must be IID_NULL,
    // can cause this refusal.
    EXPECT_EQ(DISP_E_UNKNOWNINTERFACE,
              m_disp->GetIDsOfNames(IID_IDispatch, names, 1, LOCALE_USER_DEFAULT, ids));
}

TEST_F(ImageTypeInfo, OneTypeDescriptionOfTheDispatchInterface)
{
    UINT count = 0;
    ASSERT_EQ(S_OK, m_disp->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);
    // A non-null start value that is never dereferenced; it shows that a bad index clears the out
    // pointer. With a count of 1, index 1 is the first invalid one.
    ITypeInfo* none = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(DISP_E_BADINDEX, m_disp->GetTypeInfo(1, LOCALE_USER_DEFAULT, &none));
    EXPECT_EQ(nullptr, none);

    ITypeInfo* ti = nullptr;
    ASSERT_EQ(S_OK, m_disp->GetTypeInfo(0, LOCALE_USER_DEFAULT, &ti));
    ASSERT_NE(nullptr, ti);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(S_OK, ti->GetTypeAttr(&attr));
    EXPECT_EQ(TKIND_DISPATCH, attr->typekind);
    EXPECT_TRUE(attr->guid == ic::IID_DImage);
    EXPECT_EQ(std::size(kNames), static_cast<size_t>(attr->cFuncs));
    EXPECT_EQ(0, attr->cVars);
    // The attributes belong to the type description, so they go back to it while it is still held.
    ti->ReleaseTypeAttr(attr);
    for (const Name& n : kNames) {
        std::string copy = n.name;
        LPOLESTR names[] = {copy.data()};
        MEMBERID id = 0;
        EXPECT_EQ(S_OK, ti->GetIDsOfNames(names, 1, &id)) << n.name;
        EXPECT_EQ(n.id, id) << n.name;
    }
    // The description keeps the control alive while it is held (a freed one would be reported).
    m_disp->Release();
    // Cleared so that TearDown does not release the same reference twice.
    m_disp = nullptr;
    m_ctl->Release();
    m_ctl = nullptr;
    std::string name = "IsTransparent";
    LPOLESTR names[] = {name.data()};
    MEMBERID id = 0;
    EXPECT_EQ(S_OK, ti->GetIDsOfNames(names, 1, &id));
    ti->Release();
}

TEST_F(ImageTypeInfo, ACallerBindingByNameReachesTheMember)
{
    const DISPID id = IdOf("setviewstatus");
    COleDispatchDriver d;
    // AttachDispatch takes over a reference without adding one, and ReleaseDispatch gives it up.
    // This extra one keeps the fixture's own for TearDown.
    m_disp->AddRef();
    d.AttachDispatch(m_disp);
    // VTS_I4 announces one 4-byte integer argument, passed as the long 2L; VT_EMPTY with a null
    // result pointer means no return value is wanted.
    d.InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(VTS_I4), 2L);
    EXPECT_EQ(2, m_ctl->m_nViewStatus);
    d.ReleaseDispatch();
}

} // namespace imagetypeinfo
