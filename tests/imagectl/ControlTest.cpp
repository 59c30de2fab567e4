// The control with a picture, made in this process: save-size arithmetic, extent, the painter
// it chooses, the command channel's answers, DoEffect's guards and presets, the drag-out size
// rule, the shared resource library and the cut-out preparation.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>

#include "cutout/CutoutEngine.h"
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"
#include "imagectl/EffectPresets.h"
#include "imagectl/ImageApp.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/Afx.h"
#include "platform/window/CommonDlg.h"
#include "tests/common/TestSupport.h"
#include "tests/imagectl/ImageTestSupport.h"

namespace imagecontrol {

namespace ic = imagectl;
namespace fs = std::filesystem;

// Drives an image control inside the test process and compares its answers with the state of its
// own members and its document. The control starts without a document, and InitImageOcx supplies
// one; commands then go in as numeric codes through CallMenuCom and effects through DoEffect. A
// modal hook stores message texts and answers IDOK, which lets the refusal test check what the
// user would be told. Where a test changes something shared, such as the current directory or the
// drag-out file, it puts it back itself.
class ImageControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = mvtest::MakeTempDir("ctl");
        m_ctl = New();
        MvSetModalHook([this](MvModalQuestion& q) {
            m_messages.push_back(q.text.GetString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The lambda in the hook refers to this fixture, so it is removed before the controls are
        // released and the fixture ends.
        MvSetModalHook(nullptr);
        for (CImageCtrl* c : m_more)
            c->Release();
        m_ctl->Release();
    }
    CImageCtrl* New() { return new CImageCtrl; }
    std::string Picture(const std::string& name, int w, int h, int bpp = 24, COLORREF c = RGB(10, 120, 230))
    {
        // Written afresh on each call, so a loop may use one name for pictures of different sizes.
        std::string path = m_dir + "/" + name;
        // ASSERT_TRUE would not compile here, as it returns without a value from a function that
        // must return the path.
        EXPECT_TRUE(imagetest::WriteSolid(path, w, h, c, bpp));
        return path;
    }
    CImageCtrl* m_ctl = nullptr;
    std::vector<CImageCtrl*> m_more;
    std::string m_dir;
    std::vector<std::string> m_messages;
};

// Bytes of a BMP row of n bits, padded to 4 bytes.
UINT Stride(UINT bits)
{
    // Rounds up to whole 32-bit units. A 13-pixel row of 24 bits has 312 bits: 343 / 32 is 10, so
    // it takes 40 bytes.
    return (bits + 31) / 32 * 4;
}

TEST_F(ImageControl, SaveSizeIsThePictureAndAOneBitMaskPlusTheOverhead)
{
    struct Case {
        int w, h;
    };
    // 32 and 33 pixels lie on either side of a step in the mask row, which grows from 4 to 8
    // bytes.
    for (Case c : {Case{1, 1}, Case{13, 7}, Case{32, 3}, Case{33, 5}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        ASSERT_TRUE(m_ctl->InitImageOcx(Picture("s.bmp", c.w, c.h).c_str(), FALSE, FALSE));
        // For 13 x 7 this is 40 * 7 for the picture, 4 * 7 for the mask and 2048 on top: 2356
        // bytes.
        const UINT expected = Stride(24 * c.w) * c.h + Stride(c.w) * c.h + 2048;
        EXPECT_EQ(static_cast<LONG>(expected), m_ctl->GetSaveSize());
    }
}

TEST_F(ImageControl, ASaveSizePastTheLargestAnswerIsTheLargestAnswer)
{
    ASSERT_TRUE(m_ctl->InitImageOcx(Picture("big.bmp", 1, 1).c_str(), FALSE, FALSE));
    // Only the header is read: a top-down 40000 x 30000 picture of 24 bits needs about 3.75 GB.
    BITMAPINFOHEADER& h = m_ctl->m_pDoc->m_pImage->m_pBMI->bmiHeader;
    // The code below edits the live header of the loaded picture, so the true values are kept for
    // the end of the test.
    const BITMAPINFOHEADER saved = h;
    h.biWidth = 40000;
    h.biHeight = -30000;
    // 120000 * 30000 plus 5000 * 30000 is 3.75 billion, more than a 32-bit LONG can hold. The
    // answer has to stop at the maximum and not wrap to a negative number.
    EXPECT_EQ(std::numeric_limits<LONG>::max(), m_ctl->GetSaveSize());
    h.biHeight = -300;
    // The height counts by its magnitude, so -300 gives 36,000,000 + 1,500,000 + 2048 =
    // 37,502,048.
    EXPECT_EQ(static_cast<LONG>(Stride(24 * 40000) * 300 + Stride(40000) * 300 + 2048), m_ctl->GetSaveSize());
    // The pixel buffer is still that of a 1 x 1 picture; the header must describe it again before
    // other code uses it.
    h = saved;
}

TEST_F(ImageControl, TheSourceSizeIsTheMagnitudeOfWhatIsGivenAndTheMostNegativeIsTheLargest)
{
    struct Case {
        LONG given;
        int expected;
    };
    const LONG lowest = std::numeric_limits<LONG>::min(), highest = std::numeric_limits<LONG>::max();
    // The lowest LONG is -2147483648, whose magnitude is one more than the highest. Plain negation
    // would overflow, so it is expected to become 2147483647.
    for (Case c : {Case{60, 60}, Case{-30, 30}, Case{0, 0}, Case{lowest, highest}, Case{highest, highest}}) {
        // The height is passed with the opposite sign, so the cases other than zero try a negative
        // value in at least one argument.
        m_ctl->SetSrcRectSize(c.given, -c.expected);
        EXPECT_EQ(c.expected, m_ctl->m_nSrcWidth) << c.given;
        EXPECT_EQ(c.expected, m_ctl->m_nSrcHeight) << c.given;
    }
}

TEST_F(ImageControl, TheExtentOfA96PixelPictureIsOneInchInHimetric)
{
    ASSERT_TRUE(m_ctl->InitImageOcx(Picture("inch.bmp", 96, 48).c_str(), FALSE, FALSE));
    SIZEL ext{};
    ASSERT_EQ(S_OK, m_ctl->GetExtent(DVASPECT_CONTENT, &ext));
    // HIMETRIC units are 0.01 mm and an inch is 25.4 mm: 96 pixels at 96 per inch give 2540, and
    // 48 give 1270.
    EXPECT_EQ(2540, ext.cx);
    EXPECT_EQ(1270, ext.cy);
    EXPECT_TRUE(m_ctl->IsModified());
}

TEST_F(ImageControl, TheDragOutSizeAppliesOnlyToTheDragOutFileItself)
{
    const std::string dragFile = Picture("~orv17drag.bmp", 50, 40);
    // Ends in the same "drag.bmp" as the real drag-out file, so a match on part of the name would
    // wrongly give it the drag-out size.
    const std::string lookalike = Picture("mydrag.bmp", 50, 40);
    // These two are static and so shared by all controls; the test empties them at its end to keep
    // later tests unaffected.
    CImageCtrl::s_strDragOutFile = dragFile.c_str();
    CImageCtrl::s_sizeDragOut = CSize(96, 96);
    SIZEL ext{};
    ASSERT_TRUE(m_ctl->InitImageOcx(lookalike.c_str(), FALSE, FALSE));
    m_ctl->GetExtent(DVASPECT_CONTENT, &ext);
    EXPECT_EQ(CImageCtrl::PixelsToHimetric(50), ext.cx);
    ASSERT_TRUE(m_ctl->InitImageOcx(dragFile.c_str(), FALSE, FALSE));
    m_ctl->GetExtent(DVASPECT_CONTENT, &ext);
    // 2540 is the extent of the 96 pixels set for dragging, not of the 50 the picture really has.
    EXPECT_EQ(2540, ext.cx);
    CImageCtrl::s_strDragOutFile.Empty();
    CImageCtrl::s_sizeDragOut = CSize(0, 0);
}

TEST_F(ImageControl, ABareNameIsTakenFromTheCurrentDirectory)
{
    Picture("bare.bmp", 8, 8);
    char old[4096];
    ASSERT_GT(GetCurrentDirectory(sizeof old, old), 0u);
    ASSERT_TRUE(SetCurrentDirectory(m_dir.c_str()));
    BOOL ok = m_ctl->InitImageOcx("bare.bmp", FALSE, FALSE);
    // The current directory belongs to the whole process. It is restored before the result is
    // asserted, so a failed load cannot leave later tests in the temporary directory.
    SetCurrentDirectory(old);
    ASSERT_TRUE(ok);
    // The control keeps the full path, so the file stays findable after the directory has changed
    // back.
    EXPECT_STREQ((m_dir + "/bare.bmp").c_str(), m_ctl->GetImageFile());
}

TEST_F(ImageControl, ThePainterFollowsActivationAngleFrameFlatnessAndAlpha)
{
    const std::string pic = Picture("p.bmp", 20, 10);
    ASSERT_TRUE(m_ctl->InitImageOcx(pic.c_str(), FALSE, FALSE));
    CDib alpha;
    ASSERT_TRUE(alpha.InitDibData(8, 20, 10, 255));
    struct Case {
        BOOL uiActive;
        double angle;
        BOOL frame, flat, alphaRender, hasAlpha;
        CImageCtrl::Painter expected;
    };
    using P = CImageCtrl::Painter;
    // Each row but the last changes one or two inputs from the plain case. The last one sets them
    // all and still expects Plain, which shows that UI activation is decided ahead of the rest.
    const Case cases[] = {
        {FALSE, 0.0, FALSE, FALSE, TRUE, FALSE, P::Plain},
        {FALSE, 0.3, FALSE, FALSE, TRUE, FALSE, P::Transformed},
        {FALSE, 1.5707963705062866, FALSE, FALSE, TRUE, FALSE,
         P::Transformed}, // a quarter turn is a rotation
        {FALSE, 0.0, TRUE, FALSE, TRUE, FALSE, P::Transformed},
        {FALSE, 0.0, FALSE, TRUE, TRUE, FALSE, P::Transformed},
        {FALSE, 0.0, FALSE, FALSE, TRUE, TRUE, P::Transformed},
        {FALSE, 0.0, FALSE, FALSE, FALSE, TRUE, P::Plain}, // alpha not drawn
        {TRUE, 0.3, TRUE, TRUE, TRUE, TRUE, P::Plain},     // while UI-active, always plain
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uiActive << " " << c.angle << " " << c.frame << " " << c.flat
                                        << " " << c.alphaRender << " " << c.hasAlpha);
        m_ctl->m_bCtrlUIActive = c.uiActive;
        m_ctl->SetRotateAngle(c.angle);
        m_ctl->m_pDoc->m_bFrame = c.frame;
        m_ctl->m_bFlatRender = c.flat;
        m_ctl->m_bAlphaRender = c.alphaRender;
        // Lends the document a CDib that lives on this test's stack. The pointer is taken back at
        // the end of each round, so the document is never released while holding it.
        m_ctl->m_pDoc->m_pAlpha = c.hasAlpha ? &alpha : nullptr;
        EXPECT_EQ(c.expected, m_ctl->ChoosePainter());
        m_ctl->m_pDoc->m_pAlpha = nullptr;
    }
    // Leaves the control inactive again before TearDown releases it.
    m_ctl->m_bCtrlUIActive = FALSE;
}

TEST_F(ImageControl, CommandsWithAPictureAnswerAndSetWhatTheySay)
{
    ASSERT_TRUE(m_ctl->InitImageOcx(Picture("c.bmp", 16, 16).c_str(), FALSE, FALSE));
    // Codes that do nothing answer 1 and change nothing.
    const COLORREF colour = m_ctl->m_crDisplay;
    for (LONG code : {9L, 18L, 19L, 20L, 33L, 71L, 92L, 1000L, -1L, -92L}) {
        EXPECT_EQ(1, m_ctl->CallMenuCom(code, 5, 6, 7)) << code;
        EXPECT_EQ(colour, m_ctl->m_crDisplay);
        EXPECT_EQ(0, m_ctl->m_pDoc->m_nRegionMode);
    }
    struct Query {
        LONG code, p1;
        LONG_PTR expected;
    };
    // The rows run in order and build on each other: the subtract command turns the combine mode
    // from 0 to 2, and setting the tolerance to 300 stores 300 - 256 = 44. Moving a row changes
    // what later ones should expect.
    const Query queries[] = {
        {ic::CMD_GET_TOOL_TYPE, 0, 1}, // no tool answers like the circle tool
        {ic::CMD_GET_COMBINE_MODE, 0, 0},
        {ic::CMD_COMBINE_SUBTRACT, 0, 1},
        {ic::CMD_GET_COMBINE_MODE, 0, 2},
        {ic::CMD_GET_TOLERANCE, 0, 40},
        {ic::CMD_SET_TOLERANCE, 300, 1},
        {ic::CMD_GET_TOLERANCE, 0, 44}, // the low 8 bits
        {ic::CMD_GET_TRACE_MODE, 0, 1},
        {ic::CMD_SET_TRACE_MODE, 2, 1},
        {ic::CMD_GET_TRACE_MODE, 0, 2},
        {ic::CMD_GET_FUZZY_COLOR, 0, 0x00FFFF},
        {ic::CMD_HAS_SELECTION, 0, 0},
        {ic::CMD_HAS_MARKER, 0, 0},
        {ic::CMD_HAS_BOTH_MARKERS, 0, 0},
        {ic::CMD_IS_PLAIN_FRAME, 0, 0},
        {ic::CMD_CAN_UNDO, 0, 0},
        {ic::CMD_CAN_REDO, 0, 0},
        {ic::CMD_UNDO, 0, 0}, // nothing to undo
        {ic::CMD_GET_FEATHERED_SELECTION, 0, 0},
    };
    for (const Query& q : queries)
        EXPECT_EQ(q.expected, m_ctl->CallMenuCom(q.code, q.p1, 0, 0)) << "code " << q.code;

    // Outline off clears the display colour, and switching it on again does not bring it back.
    EXPECT_EQ(1, m_ctl->CallMenuCom(ic::CMD_COLOR_MAGENTA, 0, 0, 0));
    // The colour set here is what makes the clearing visible: switching the outline off must bring
    // it to 0.
    EXPECT_EQ(0xFF00FFu, m_ctl->m_crDisplay);
    m_ctl->CallMenuCom(ic::CMD_OUTLINE_OFF, 0, 0, 0);
    m_ctl->CallMenuCom(ic::CMD_OUTLINE_ON, 0, 0, 0);
    EXPECT_EQ(0u, m_ctl->m_crDisplay);
    EXPECT_TRUE(m_ctl->m_bOutlineOn);

    // Mode switches, and render flags taken from the first parameter.
    m_ctl->CallMenuCom(ic::CMD_EDIT_BACKGROUND, 0, 0, 0);
    EXPECT_EQ(2, m_ctl->m_pDoc->m_nRegionMode);
    // The mode is stored twice, as the current one and as the saved one, and the command has to
    // set both.
    EXPECT_EQ(2, m_ctl->m_pDoc->m_nSavedRegionMode);
    m_ctl->CallMenuCom(ic::CMD_SET_FLAT_RENDER, 1, 0, 0);
    m_ctl->CallMenuCom(ic::CMD_SET_ALPHA_RENDER, 0, 0, 0);
    EXPECT_TRUE(m_ctl->m_bFlatRender);
    EXPECT_FALSE(m_ctl->m_bAlphaRender);
    // Transparency follows the alpha flag that was switched off just above.
    EXPECT_FALSE(m_ctl->IsTransparent());
}

TEST_F(ImageControl, DeletingInMarkerModeRemovesTheMarkerAndClearingMarkersRemovesBoth)
{
    ASSERT_TRUE(m_ctl->InitImageOcx(Picture("m.bmp", 16, 16).c_str(), FALSE, FALSE));
    CImageDoc* doc = m_ctl->m_pDoc;
    // Goes through the addresses of the document's three region pointers, so each gets a region of
    // its own. The test does not free them; deleting and clearing are left to the commands.
    for (CDibRegion** r : {&doc->m_pForeground, &doc->m_pBackground, &doc->m_pSelection}) {
        *r = new CDibRegion;
        ASSERT_TRUE((*r)->InitRegion(16, 16, 0));
    }
    EXPECT_EQ(1, m_ctl->CallMenuCom(ic::CMD_HAS_BOTH_MARKERS, 0, 0, 0));
    EXPECT_EQ(1, m_ctl->CallMenuCom(ic::CMD_HAS_SELECTION, 0, 0, 0));
    LONG l = 0, t = 0, r = 0, b = 0;
    EXPECT_EQ(1, m_ctl->GetSelRect(&l, &t, &r, &b));
    // A region filled with 0 counts as selected throughout, so the rectangle is the whole 16 x 16
    // picture.
    EXPECT_EQ(CRect(0, 0, 16, 16), CRect(l, t, r, b));

    // The mode decides what the delete command acts on: here the foreground marker goes, and the
    // background marker stays.
    m_ctl->CallMenuCom(ic::CMD_EDIT_FOREGROUND, 0, 0, 0);
    m_ctl->CallMenuCom(ic::CMD_DELETE, 0, 0, 0);
    EXPECT_EQ(nullptr, doc->m_pForeground);
    EXPECT_NE(nullptr, doc->m_pBackground);
    EXPECT_EQ(1, m_ctl->CallMenuCom(ic::CMD_HAS_MARKER, 0, 0, 0));
    // With one marker left, the query for any marker still answers 1 while the one for both turns
    // to 0.
    EXPECT_EQ(0, m_ctl->CallMenuCom(ic::CMD_HAS_BOTH_MARKERS, 0, 0, 0));

    // Given a real position first, so its reset to (-1, -1) by the clear command can be seen.
    m_ctl->m_ptTrace = CPoint(3, 3);
    m_ctl->CallMenuCom(ic::CMD_CLEAR_MARKERS, 0, 0, 0);
    EXPECT_EQ(0, m_ctl->CallMenuCom(ic::CMD_HAS_MARKER, 0, 0, 0));
    EXPECT_EQ(0, m_ctl->CallMenuCom(ic::CMD_HAS_SELECTION, 0, 0, 0)); // it also deselects
    EXPECT_EQ(CPoint(-1, -1), m_ctl->m_ptTrace);
}

TEST_F(ImageControl, PreparingTheCutoutTurnsThePictureTo24BitsAndPresegmentsIt)
{
    const std::string pic = m_dir + "/blocks.bmp";
    // Squares of 16 pixels alternate between two strong colours, 4 across and 3 down, which gives
    // the segmentation clear edges to find.
    ASSERT_TRUE(imagetest::WritePicture(pic, 64, 48, 24, [](int x, int y) {
        return ((x / 16 + y / 16) % 2) ? RGB(230, 40, 40) : RGB(30, 60, 200);
    }));
    ASSERT_TRUE(m_ctl->InitImageOcx(pic.c_str(), FALSE, FALSE));
    CDib* image = m_ctl->m_pDoc->m_pImage;
    ASSERT_TRUE(image->ConvertToGray(1)); // as a picture changed to grey would be
    ASSERT_EQ(8, image->GetBitCount());
    EXPECT_EQ(1, m_ctl->CallMenuCom(ic::CMD_PREPARE_CUTOUT, 0, 0, 0));
    // Read through the pointer taken before the command, so the conversion back to 24 bits has to
    // happen in the same CDib object.
    EXPECT_EQ(24, image->GetBitCount());
    const CCutoutEngine& engine = m_ctl->m_pDoc->m_engine;
    EXPECT_EQ(64, engine.GetMapWidth());
    EXPECT_EQ(48, engine.GetMapHeight());
    // More than one region is all that is asked; the exact number is left to the engine.
    EXPECT_GT(engine.GetRegionCount(), 1);
}

TEST_F(ImageControl, DoEffectWithoutAPictureTouchesNothingAndOutOfTableIndexesAreRefused)
{
    EXPECT_EQ(0, m_ctl->DoEffect(2, 0, 0));
    // The refused effect must not create a document as a side effect.
    EXPECT_EQ(nullptr, m_ctl->m_pDoc);
    ASSERT_TRUE(m_ctl->InitImageOcx(Picture("e.bmp", 8, 8).c_str(), FALSE, FALSE));
    // Cleared after the load, which makes the check at the end of the test depend on the effects
    // alone.
    m_ctl->m_pDoc->m_bRenderDirty = FALSE;
    struct Case {
        SHORT type, index, action, expected;
    };
    // Columns are type, index, action and expected answer. The colour table of type 2 has 24
    // entries, so 23 is its last index, and 24 and -1 are refused.
    const Case cases[] = {
        {2, 24, 0, 0}, {2, -1, 0, 0}, {3, 12, 0, 0}, {7, 6, 0, 0},  {11, 6, 0, 0}, // past the tables
        {2, 23, 0, 1}, {3, 11, 0, 1}, {10, 3, 0, 1}, {13, 0, 0, 1}, {-1, 0, 0, 1}, // in range, or no effect
        {4, 2, 1, 1},  {5, 0, 1, 1},  {10, 0, 1, 1}, {14, 0, 1, 1},                // no dialog of their own
        {2, 30, 1, 0}, {5, 0, 2, 1},  {0, 0, 7, 1}, // no variant 30; no colour but fuzzy's; no action 7
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, m_ctl->DoEffect(c.type, c.index, c.action))
            << c.type << "," << c.index << "," << c.action;
    EXPECT_TRUE(m_ctl->m_pDoc->m_bRenderDirty);
}

TEST_F(ImageControl, TheFuzzyColourChoiceChangesOnlyTheColourOnOk)
{
    ASSERT_TRUE(m_ctl->InitImageOcx(Picture("c.bmp", 8, 8).c_str(), FALSE, FALSE));
    CDib before;
    ASSERT_TRUE(before.CopyDib(m_ctl->m_pDoc->m_pImage));
    struct Case {
        int button;
        COLORREF offered, kept;
        SHORT result;
    };
    COLORREF asked = CLR_INVALID;
    // The rounds follow on from each other: cancelling keeps the initial 0x00FFFF, OK takes
    // 0x123456, and the second cancel keeps 0x123456 although 0xABCDEF was offered.
    for (const Case& c : {Case{IDCANCEL, 0x123456, 0x00FFFF, 0}, Case{IDOK, 0x123456, 0x123456, 1},
                          Case{IDCANCEL, 0xABCDEF, 0x123456, 0}}) {
        // Stands in for the user. It notes the colour the dialog opened with, then writes the
        // offered one into the question in both cases, so a cancelled dialog also carries a new
        // colour that the control must ignore.
        MvSetModalHook([&](MvModalQuestion& q) {
            if (q.kind != MV_MODAL_COLORDIALOG)
                return IDCANCEL;
            auto& cq = static_cast<MvCommonDialogQuestion&>(q);
            asked = cq.color;
            cq.color = c.offered;
            return c.button;
        });
        const COLORREF start = m_ctl->m_crFuzzy;
        EXPECT_EQ(c.result, m_ctl->DoEffect(6, 0, 2));
        // This hook captures locals of the loop by reference and must not outlive the round.
        MvSetModalHook(nullptr);
        EXPECT_EQ(start, asked); // the dialog opens on the colour in use
        EXPECT_EQ(c.kept, m_ctl->m_crFuzzy);
    }
    // Nothing was applied to the picture.
    EXPECT_TRUE(m_ctl->m_undo.empty());
    ASSERT_EQ(before.GetImgWidth(), m_ctl->m_pDoc->m_pImage->GetImgWidth());
    // Compared row by row: 8 pixels of 3 bytes are 24 bytes, a multiple of 4, so there is no
    // padding to leave out.
    for (int y = 0; y < before.GetImgHeight(); ++y)
        EXPECT_EQ(0, std::memcmp(before.RowBits(y), m_ctl->m_pDoc->m_pImage->RowBits(y), 8 * 3)) << y;
}

TEST(ImageEffectPresets, TablesHoldTheirValues)
{
    EXPECT_EQ(24u, ic::kColorBalanceTriples.size());
    for (size_t i = 0; i < ic::kColorBalanceTriples.size(); ++i) {
        const auto& t = ic::kColorBalanceTriples[i];
        // Three levels for three channels make 27 combinations; leaving out the three with equal
        // channels gives the 24 checked above.
        EXPECT_FALSE(t.red == t.green && t.green == t.blue) << i;
        for (int v : {t.red, t.green, t.blue})
            EXPECT_TRUE(v == -48 || v == 0 || v == 48) << i;
        if (i > 0) {
            const auto& p = ic::kColorBalanceTriples[i - 1];
            // Strictly ascending order rules out duplicates. With the count and the allowed
            // values, this fixes the table completely: first (-48, -48, 0), last (48, 48, 0).
            EXPECT_LT(std::tie(p.red, p.green, p.blue), std::tie(t.red, t.green, t.blue)) << i;
        }
    }
    EXPECT_EQ(-48, ic::kColorBalanceTriples.front().red);
    EXPECT_EQ(0, ic::kColorBalanceTriples.front().blue);
    EXPECT_EQ(48, ic::kColorBalanceTriples.back().green);
    EXPECT_EQ(0, ic::kColorBalanceTriples.back().blue);
}

TEST(ImageEffectPresets, EachCategoryCallsItsEffectWithTheTableValues)
{
    using K = ic::EffectKind;
    struct Case {
        SHORT type, index;
        K kind;
        std::vector<double> args;
    };
    // Within type 5 the index also picks the kind of effect: 5 gives an emboss and 6 a filter.
    // Type 10 has no effect but still succeeds, with kind None.
    const Case cases[] = {
        {0, 3, K::Contrast, {1.0, 0, 0}},
        {1, 2, K::Gamma, {35, 0, 0}},
        {2, 0, K::ColorBalance, {-48, -48, 0}},
        {2, 23, K::ColorBalance, {48, 48, 0}},
        {3, 0, K::ColorBalance, {-60, -60, -60}},
        {3, 6, K::ColorBalance, {10, 10, 10}},
        {4, 1, K::Lens, {2, 1, 50}},
        {5, 5, K::Emboss, {6}},
        {5, 6, K::Filter, {1}},
        {6, 2, K::Fuzzy, {2, 50}},
        {7, 3, K::Spiral, {120}},
        {8, 4, K::Twist, {270, 2, 4, 1}},
        {9, 5, K::Wave, {90, 6, 10, 1}},
        {10, 0, K::None, {}},
        {11, 5, K::Rotate3D, {240, 10, 2}},
        {12, 2, K::Drop, {0.5, 0.5, 90, 9, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.index);
        ic::EffectPreset p;
        ASSERT_TRUE(ic::MakeEffectPreset(c.type, c.index, RGB(1, 2, 3), &p));
        EXPECT_EQ(c.kind, p.kind);
        // Just the arguments listed in the case are compared, so a shorter list leaves the
        // remaining ones unchecked.
        for (size_t i = 0; i < c.args.size(); ++i)
            EXPECT_DOUBLE_EQ(c.args[i], p.args[i]) << i;
    }
    ic::EffectPreset fuzzy;
    ASSERT_TRUE(ic::MakeEffectPreset(6, 0, RGB(1, 2, 3), &fuzzy));
    // The caller's colour passes through into the preset and is not taken from a table.
    EXPECT_EQ(RGB(1, 2, 3), fuzzy.colour);
}

TEST_F(ImageControl, AResourceLibrarySharedByControlsStaysWhileOneOfThemHoldsIt)
{
    const CString lib = imagetest::StagedResources().c_str();
    ASSERT_TRUE(m_ctl->SetLanguageDllName(lib));
    ASSERT_NE(nullptr, m_ctl->m_hResource);
    CImageCtrl* second = New();
    ASSERT_TRUE(second->SetLanguageDllName(lib));
    // Equal handles show that the second control uses the library already loaded.
    EXPECT_EQ(m_ctl->m_hResource, second->m_hResource);
    // The first control goes; the second still reads its strings from the library.
    m_ctl->Release();
    // A new control takes the place of the released one, so TearDown has something valid to
    // release.
    m_ctl = New();
    {
        // The module state is switched until the end of the enclosing block; the braces keep the
        // rest of the test out of it.
        AFX_MANAGE_STATE(ImageModuleState());
        EXPECT_EQ(second->m_hResource, AfxGetResourceHandle());
        EXPECT_STREQ("KORVEN Image Property Page", MvFindString(AfxGetResourceHandle(), 2)->GetString());
    }
    second->Release();
    {
        AFX_MANAGE_STATE(ImageModuleState());
        // The last control holding the library has gone, so the module's resource handle must be
        // cleared with it.
        EXPECT_EQ(nullptr, AfxGetResourceHandle()); // no handle names a freed library
    }
    // Without any library the control still has its own texts.
    EXPECT_STREQ("This is an invalid format file, fail to open it.", m_ctl->LoadControlString(25143));
    // A path that does not load leaves the control running on those texts.
    EXPECT_TRUE(m_ctl->SetLanguageDllName((m_dir + "/none/Image.dll").c_str()));
    // The call above reports success although nothing was loaded; a null handle is what marks the
    // fallback to built-in texts.
    EXPECT_EQ(nullptr, m_ctl->m_hResource);
    EXPECT_STREQ("KORVEN Image Control", m_ctl->LoadControlString(1));
}

TEST_F(ImageControl, UiActivationTakesTheModesAndDeactivationOfAModifiedControlForcesARedraw)
{
    ASSERT_TRUE(m_ctl->InitImageOcx(Picture("a.bmp", 8, 8).c_str(), FALSE, FALSE));
    // These values differ from what activation sets, so the resets below can be told from
    // untouched members.
    m_ctl->m_nViewStatus = 2;
    m_ctl->m_rectLastDrawn = CRect(1, 2, 3, 4);
    m_ctl->OnShowToolBars();
    EXPECT_TRUE(m_ctl->m_bCtrlUIActive);
    EXPECT_EQ(-1, m_ctl->m_nViewStatus);
    EXPECT_TRUE(m_ctl->m_rectLastDrawn.IsRectEmpty());
    EXPECT_EQ(0, m_ctl->m_nOutlineValid);
    // Two rounds follow. An unmodified control leaves this flag FALSE on deactivation; after a
    // second activation with the modified flag set, the same call must turn it TRUE.
    m_ctl->m_bChangedSinceDeactivation = FALSE;
    m_ctl->SetModifiedFlag(FALSE);
    m_ctl->OnHideToolBars();
    EXPECT_FALSE(m_ctl->m_bChangedSinceDeactivation);
    m_ctl->OnShowToolBars();
    m_ctl->SetModifiedFlag(TRUE);
    m_ctl->OnHideToolBars();
    EXPECT_FALSE(m_ctl->m_bCtrlUIActive);
    EXPECT_TRUE(m_ctl->m_bChangedSinceDeactivation);
}

} // namespace imagecontrol

namespace imagecontrol {

// A refused file (a truncated picture, a text file, a missing one) leaves the picture shown
// before: same bitmap, same size, same file, and the refusal is told.
TEST_F(ImageControl, ARefusedPictureKeepsThePreviousOne)
{
    const std::string good = Picture("good.bmp", 24, 16);
    const std::string truncated = Picture("truncated.bmp", 64, 64);
    // A BMP starts with a 14-byte file header and a 40-byte info header, so a cut at 40 bytes ends
    // inside the second one.
    fs::resize_file(truncated, 40);
    const std::string text = m_dir + "/notes.bmp";
    ASSERT_TRUE(mvtest::WriteFile(text, "not a picture\n"));
    ASSERT_TRUE(m_ctl->InitImageOcx(good.c_str(), FALSE, FALSE));
    // Kept to compare by address: a refused load must leave the very same bitmap in place, not an
    // equal one loaded again.
    const LONG_PTR dib = m_ctl->GetDibPointer();
    ASSERT_NE(0, dib);
    const std::string empty = m_dir + "/empty.bmp";
    ASSERT_TRUE(mvtest::WriteFile(empty, ""));
    // The message names the file and says what is wrong with it; only a file that is there to be
    // read and is no picture is called one of an invalid format.
    const struct {
        std::string file;
        const char* cause;
        bool invalidFormat;
    } cases[] = {
        {truncated, "is a damaged BMP picture", true},
        {text, "is not a picture", true},
        {empty, "is empty", false},
        {m_dir + "/missing.bmp", "is gone", false},
    };
    for (const auto& c : cases) {
        const std::string& bad = c.file;
        SCOPED_TRACE(bad);
        // Emptied for each file, so the count of one below belongs to this refusal alone.
        m_messages.clear();
        EXPECT_FALSE(m_ctl->InitImageOcx(bad.c_str(), FALSE, FALSE));
        ASSERT_EQ(1u, m_messages.size());
        // The path and the cause must stand next to each other in the message, with one blank
        // between them.
        EXPECT_NE(m_messages[0].find(bad + " " + c.cause), std::string::npos) << m_messages[0];
        // rfind with position 0 can match at the very start alone, so this asks whether the
        // message begins with the sentence, and that must agree with the case's flag.
        EXPECT_EQ(m_messages[0].rfind("This is an invalid format file, fail to open it.", 0) == 0, c.invalidFormat)
            << m_messages[0];
        EXPECT_EQ(dib, m_ctl->GetDibPointer());
        LONG w = 0, h = 0;
        m_ctl->GetImageSize(&w, &h);
        EXPECT_EQ(24, w);
        EXPECT_EQ(16, h);
        EXPECT_STREQ(good.c_str(), m_ctl->GetImageFile());
    }
}

} // namespace imagecontrol
