// The staged control module as the editor meets it: registered by DllRegisterServer, created by
// ProgID as an embedded item of a container document and by class id as a child window, and
// driven only through _DImage by DISPID.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dibcore/DibFile.h"
#include "platform/Afx.h"
#include "platform/ole/ClientItem.h"
#include "platform/ole/ControlSite.h"
#include "tests/common/TestSupport.h"
#include "tests/imagectl/ImageTestSupport.h"

namespace imagemodule {

namespace ic = imagectl;
namespace fs = std::filesystem;

// This is a plain TEST with no fixture, because it makes and removes the registration itself. It
// leaves the class unregistered, which does not disturb the tests below: their fixtures register
// the module again in SetUp.
TEST(ImageModuleRegistration, RegistersTheControlClassUnderItsProgIDAndUnregistersIt)
{
    ASSERT_EQ(S_OK, AfxOleRegisterServerModule(imagetest::StagedModule().c_str(), TRUE));
    COleClassRegistration reg;
    ASSERT_TRUE(AfxOleGetClassRegistration(ic::CLSID_Image, &reg));
    EXPECT_STREQ(ic::kImageProgID, reg.strProgID);
    EXPECT_TRUE(reg.bControl);
    EXPECT_TRUE(reg.bInsertable);
    EXPECT_STREQ("Apartment", reg.strThreadingModel);
    EXPECT_EQ(0x30091u, reg.dwMiscStatus);
    EXPECT_EQ(ic::LIBID_IMAGELib, reg.typeLib);
    // Both paths are normalised first, so a symbolic link or a dot segment in either spelling does
    // not fail the comparison.
    EXPECT_EQ(fs::weakly_canonical(imagetest::StagedModule()),
              fs::weakly_canonical(reg.strModulePath.GetString()));
    // Starting from GUID_NULL means a lookup that reports success without writing the id still
    // fails the comparison below.
    CLSID byProgID = GUID_NULL;
    ASSERT_EQ(S_OK, CLSIDFromProgID(ic::kImageProgID, &byProgID));
    EXPECT_EQ(ic::CLSID_Image, byProgID);

    ASSERT_EQ(S_OK, AfxOleRegisterServerModule(imagetest::StagedModule().c_str(), FALSE));
    EXPECT_FALSE(AfxOleGetClassRegistration(ic::CLSID_Image, &reg));
    EXPECT_NE(S_OK, CLSIDFromProgID(ic::kImageProgID, &byProgID));
}

// A calls wrapper over an IDispatch, with the editor's argument types.
class ImageCalls {
public:
    // Takes over the reference that DispatchOf got from QueryInterface: attaching adds none, and
    // the driver releases it when it is destroyed. The caller must not release the pointer as
    // well.
    explicit ImageCalls(IDispatch* disp) { m_d.AttachDispatch(disp); }
    BOOL InitImageOcx(const std::string& file, BOOL delInside = FALSE, BOOL frame = FALSE)
    {
        // The VTS_ macros are string literals that join into one list with an entry per argument.
        // InvokeHelper is variadic, so the compiler cannot check the arguments against the list:
        // their count, order and types must be kept in step by hand.
        static const BYTE p[] = VTS_BSTR VTS_BOOL VTS_BOOL;
        BOOL r = FALSE;
        m_d.InvokeHelper(ic::DISPID_InitImageOcx, DISPATCH_METHOD, VT_BOOL, &r, p, file.c_str(), delInside,
                         frame);
        return r;
    }
    CSize GetImageSize()
    {
        static const BYTE p[] = VTS_PI4 VTS_PI4;
        // The control writes through these pointers and the method itself returns nothing, hence
        // VT_EMPTY. Starting at -1 keeps an untouched result apart from the (0, 0) that an empty
        // control answers.
        LONG x = -1, y = -1;
        m_d.InvokeHelper(ic::DISPID_GetImageSize, DISPATCH_METHOD, VT_EMPTY, nullptr, p, &x, &y);
        return CSize(x, y);
    }
    CString GetImageFile()
    {
        CString s;
        m_d.InvokeHelper(ic::DISPID_GetImageFile, DISPATCH_METHOD, VT_BSTR, &s, nullptr);
        return s;
    }
    BOOL ExploreFile(const std::string& target)
    {
        static const BYTE p[] = VTS_BSTR;
        BOOL r = FALSE;
        m_d.InvokeHelper(ic::DISPID_ExploreFile, DISPATCH_METHOD, VT_BOOL, &r, p, target.c_str());
        return r;
    }
    LONG CallMenuCom(LONG code, LONG p1 = 0, LONG p2 = 0, LONG p3 = 0)
    {
        static const BYTE p[] = VTS_I4 VTS_I4 VTS_I4 VTS_I4;
        // Starts at -1 so that the zeros the tests expect must come from the control.
        LONG r = -1;
        m_d.InvokeHelper(ic::DISPID_CallMenuCom, DISPATCH_METHOD, VT_I4, &r, p, code, p1, p2, p3);
        return r;
    }

private:
    COleDispatchDriver m_d;
};

class DocForItems : public COleDocument {
public:
    // Compound files must be on before OnNewDocument, which then creates the root storage where
    // the embedded items get their own.
    DocForItems() { EnableCompoundFile(); }
};
class ViewForItems : public CView {
public:
    // OnDraw is pure virtual in CView, so the view needs a body for it even though it paints
    // nothing.
    void OnDraw(CDC*) override {}
};

// A container with one view, where image controls are embedded by ProgID.
class ImageInContainer : public imagetest::RegisteredImageModule {
protected:
    void SetUp() override
    {
        // The test framework calls only this override, so the base must be called here, before
        // NewItem looks up the ProgID.
        imagetest::RegisteredImageModule::SetUp();
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                     nullptr));
        // The view is not deleted by the fixture: as a CView it deletes itself when its window
        // goes, and that happens when m_frame is destroyed.
        m_view = new ViewForItems;
        ASSERT_TRUE(
            m_view->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 380, 260), &m_frame, 1));
        ASSERT_TRUE(m_doc.OnNewDocument());
        m_dir = mvtest::MakeTempDir("module");
        // Without the hook an error box would wait for a user. The lambda captures this, so
        // TearDown has to remove it before the fixture dies.
        MvSetModalHook([this](MvModalQuestion& q) {
            m_messages.push_back(q.text.GetString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        MvSetModalHook(nullptr);
        // The document owns the client items and deletes them here, which is why the tests never
        // delete what NewItem returns. This happens while the frame still exists.
        m_doc.DeleteContents();
        m_frame.DestroyWindow();
    }
    COleClientItem* NewItem()
    {
        CLSID clsid = GUID_NULL;
        // EXPECT is used because ASSERT returns without a value and so does not compile in a
        // function that returns one. After a failure the item is still returned.
        EXPECT_EQ(S_OK, CLSIDFromProgID(ic::kImageProgID, &clsid));
        auto* item = new COleClientItem(&m_doc);
        EXPECT_TRUE(item->CreateNewItem(clsid));
        return item;
    }
    static IDispatch* DispatchOf(COleClientItem* item)
    {
        IDispatch* disp = nullptr;
        EXPECT_EQ(S_OK, item->m_lpObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)));
        return disp;
    }

    CWnd m_frame;
    CView* m_view = nullptr;
    DocForItems m_doc;
    std::string m_dir;
    std::vector<std::string> m_messages;
};

TEST_F(ImageInContainer, AnEmbeddedControlLoadsAPictureAndAnswersWithItsSizeAndFile)
{
    const std::string pic = m_dir + "/red.bmp";
    ASSERT_TRUE(imagetest::WriteSolid(pic, 40, 30, RGB(200, 0, 0)));
    COleClientItem* item = NewItem();
    ASSERT_NE(nullptr, item->m_lpObject);
    EXPECT_TRUE(AfxOleIsModuleLoaded(imagetest::StagedModule().c_str())); // served by the staged module
    ImageCalls ctl(DispatchOf(item));

    EXPECT_EQ(CSize(0, 0), ctl.GetImageSize());
    EXPECT_STREQ("", ctl.GetImageFile());
    ASSERT_TRUE(ctl.InitImageOcx(pic));
    EXPECT_EQ(CSize(40, 30), ctl.GetImageSize());
    EXPECT_STREQ(pic.c_str(), ctl.GetImageFile());
    EXPECT_TRUE(m_messages.empty());
    // The item hears the new extent: the picture's size in HIMETRIC.
    CSize ext;
    ASSERT_TRUE(item->GetExtent(&ext));
    // Pixels at 96 to the inch become hundredths of an inch, rounded, and then hundredths of a
    // millimetre, truncated. For 40: 4000 / 96 rounds to 42, and 42 * 254 / 10 gives 1066; for 30:
    // 31, then 787. Converting in one step would give 1058 for the width, so the intermediate
    // rounding matters.
    EXPECT_EQ(CSize(MulDiv(40, 100, 96) * 254 / 10, MulDiv(30, 100, 96) * 254 / 10), ext);
}

TEST_F(ImageInContainer, ExploreFileWritesAJpegAtQuality75WithTheAlphaCompanion)
{
    const std::string pic = m_dir + "/grad.bmp";
    // Red reaches 63 * 4 = 252 and green 47 * 5 = 235, so both fit a byte; only blue needs the
    // modulo. The varied content lets the JPEG quality show in the file's bytes.
    ASSERT_TRUE(imagetest::WritePicture(pic, 64, 48, 24,
                                        [](int x, int y) { return RGB(x * 4, y * 5, (x * y) % 256); }));
    ASSERT_TRUE(imagetest::WriteAlpha(ConRgnFileName(pic.c_str()).GetString(), 64, 48,
                                      [](int x, int) { return static_cast<BYTE>(x < 32 ? 255 : 0); }));
    COleClientItem* item = NewItem();
    ImageCalls ctl(DispatchOf(item));
    ASSERT_TRUE(ctl.InitImageOcx(pic));

    const std::string out = m_dir + "/out.jpg";
    ASSERT_TRUE(ctl.ExploreFile(out));
    const std::string written = mvtest::ReadFile(out);
    ASSERT_GT(written.size(), 2u);
    EXPECT_EQ('\xFF', written[0]);
    EXPECT_EQ('\xD8', written[1]);
    // The same conversion at 75 gives the same file; another quality does not.
    const std::string at75 = m_dir + "/ref75.jpg", at95 = m_dir + "/ref95.jpg";
    ASSERT_EQ(1, ThConvertFileToFile(pic.c_str(), at75.c_str(), 75));
    ASSERT_EQ(1, ThConvertFileToFile(pic.c_str(), at95.c_str(), 95));
    EXPECT_EQ(mvtest::ReadFile(at75), written);
    // Without this check the equality above would also hold if the quality argument had no effect.
    EXPECT_NE(mvtest::ReadFile(at95), written);
    // The alpha travels beside it.
    EXPECT_EQ(mvtest::ReadFile(ConRgnFileName(pic.c_str()).GetString()),
              mvtest::ReadFile(ConRgnFileName(out.c_str()).GetString()));

    // A picture without alpha exported over that file leaves no alpha beside it.
    const std::string plain = m_dir + "/plain.bmp";
    ASSERT_TRUE(imagetest::WriteSolid(plain, 16, 16, RGB(1, 2, 3)));
    ASSERT_TRUE(ctl.InitImageOcx(plain));
    // The target must be the same file: its alpha companion exists from the first export, so the
    // check below shows a removal and not merely a file that was never written.
    ASSERT_TRUE(ctl.ExploreFile(out));
    EXPECT_FALSE(fs::exists(ConRgnFileName(out.c_str()).GetString()));

    // A name of no known type, and a folder that cannot take the file, are refused.
    EXPECT_FALSE(ctl.ExploreFile(m_dir + "/out.xyz"));
    EXPECT_FALSE(fs::exists(m_dir + "/out.xyz"));
    EXPECT_FALSE(ctl.ExploreFile(m_dir + "/missing/out.png"));
}

TEST_F(ImageInContainer, EveryCommandReturnsZeroWithoutAPicture)
{
    COleClientItem* item = NewItem();
    ImageCalls ctl(DispatchOf(item));
    // The range runs past both ends, from three codes below zero to three above CMD_LAST, so codes
    // outside the command list must also give zero.
    for (LONG code = -3; code <= ic::CMD_LAST + 3; ++code)
        EXPECT_EQ(0, ctl.CallMenuCom(code, 1, 2, 3)) << "code " << code;

    // A picture that does not load leaves the control without one, and says so.
    const std::string broken = m_dir + "/broken.bmp";
    ASSERT_TRUE(mvtest::WriteFile(broken, "BM this is not a picture"));
    EXPECT_FALSE(ctl.InitImageOcx(broken));
    // ASSERT, because the next check indexes the first message. The count also shows that the
    // failed load speaks only once and that the commands before it showed no box.
    ASSERT_EQ(1u, m_messages.size());
    EXPECT_EQ("This is an invalid format file, fail to open it.\n\n" + broken +
                  " is a damaged BMP picture.",
              m_messages[0]);
    EXPECT_EQ(CSize(0, 0), ctl.GetImageSize());
    // CMD_GET_TOLERANCE answers 40 once a picture is loaded, as the child window test below shows,
    // so zero here means the failed load left no picture behind.
    for (LONG code : {LONG(ic::CMD_HAS_SELECTION), LONG(ic::CMD_GET_TOLERANCE), LONG(ic::CMD_UNUSED_9)})
        EXPECT_EQ(0, ctl.CallMenuCom(code));
    EXPECT_EQ("BM this is not a picture", mvtest::ReadFile(broken)); // the file is left as it was
}

// Controls made as child windows of a pane by class id, as the editor's window wrapper does.
class ImageAsChild : public imagetest::RegisteredImageModule {
protected:
    void SetUp() override
    {
        imagetest::RegisteredImageModule::SetUp();
        ASSERT_TRUE(m_pane.CreateEx(0, nullptr, "pane", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                                    nullptr));
        m_dir = mvtest::MakeTempDir("child");
    }
    void TearDown() override { m_pane.DestroyWindow(); }
    CWnd m_pane;
    std::string m_dir;
};

TEST_F(ImageAsChild, AChildControlByClassIdShowsItsPicture)
{
    const std::string pic = m_dir + "/halves.bmp";
    ASSERT_TRUE(imagetest::WritePicture(pic, 80, 60, 24,
                                        [](int x, int) { return x < 40 ? RGB(0, 0, 220) : RGB(0, 200, 0); }));
    COleControlSite site(&m_pane);
    // The rectangle is 160 x 120, twice the picture's 80 x 60 in each direction; the sample points
    // below depend on that.
    ASSERT_EQ(S_OK, site.CreateControl(ic::CLSID_Image, "image", WS_CHILD | WS_VISIBLE,
                                       CRect(10, 10, 170, 130), 2001));
    CWnd* wnd = m_pane.GetDlgItem(2001);
    ASSERT_NE(nullptr, wnd);
    static const BYTE init[] = VTS_BSTR VTS_BOOL VTS_BOOL;
    BOOL ok = FALSE;
    site.InvokeHelper(ic::DISPID_InitImageOcx, DISPATCH_METHOD, VT_BOOL, &ok, init, pic.c_str(), FALSE,
                      FALSE);
    ASSERT_TRUE(ok);
    // Paints at once, so that the pixels are there before GetPixel reads them.
    wnd->UpdateWindow();
    {
        // The inner scope releases the device context before the control's window is destroyed.
        CClientDC dc(wnd);
        // At double size the colours meet at x = 80. Window x = 20 falls on picture column 10, in
        // the left half, and x = 140 on column 70, in the right. Drawn unscaled from the corner,
        // the picture would end at 80 and miss the second point.
        EXPECT_EQ(RGB(0, 0, 220), dc.GetPixel(20, 60));
        EXPECT_EQ(RGB(0, 200, 0), dc.GetPixel(140, 60));
    }
    static const BYTE codes[] = VTS_I4 VTS_I4 VTS_I4 VTS_I4;
    LONG r = 0;
    site.InvokeHelper(ic::DISPID_CallMenuCom, DISPATCH_METHOD, VT_I4, &r, codes, ic::CMD_GET_TOLERANCE, 0, 0,
                      0);
    EXPECT_EQ(40, r);
    // Destroyed explicitly while the pane still lives, so that the lookup below can show the child
    // window is gone.
    site.DestroyControl();
    EXPECT_EQ(nullptr, m_pane.GetDlgItem(2001));
}

} // namespace imagemodule
