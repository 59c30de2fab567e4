// The image document: loading with the alpha companion, temporary states going with it, and the
// painters' sizes, caches and fills, on real files.
#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

#include <filesystem>

#include "dibcore/DibFile.h"
#include "dibcore/DibRegion.h"
#include "dibcore/ImageCodec.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/Afx.h"
#include "tests/common/TestSupport.h"
#include "tests/dibcore/DibTestUtil.h"
#include "tests/imagectl/ImageTestSupport.h"

namespace imagedocument {

namespace fs = std::filesystem;

// Each test gets an empty folder of its own, a control and a document tied to that control. The
// folder matters because loading a picture also looks at, and may write, a companion file beside
// it.
class ImageDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = mvtest::MakeTempDir("doc");
        m_ctl = new CImageCtrl;
        m_doc = new CImageDoc(m_ctl);
    }
    // The document holds on to the control it was made with, so it goes first. A test that has
    // deleted the document itself sets m_doc to null, which makes the delete here harmless.
    void TearDown() override
    {
        delete m_doc;
        m_ctl->Release();
    }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    // A 24 x 16 PNG carrying its own alpha (its left half opaque); false when it cannot be made.
    bool WriteAlphaPng(const std::string& png) const
    {
        // The colours and the alpha are first written as two BMPs beside the PNG and stay there.
        // Their names differ from the PNG's companion name, so they do not count as one.
        const std::string rgb = png + ".rgb.bmp", grey = png + ".grey.bmp";
        if (!imagetest::WriteSolid(rgb, 24, 16, RGB(250, 10, 10)) ||
            !imagetest::WriteAlpha(grey, 24, 16, [](int x, int) { return BYTE(x < 12 ? 255 : 0); }))
            return false;
        CImageCodec colour(rgb.c_str(), DIB_TYPE_BMP), alpha(grey.c_str(), DIB_TYPE_BMP);
        // The order counts: both sources must have been read before AlphaSet joins the grey
        // picture to the colours as their alpha, and the PNG is saved only after that. The &&
        // chain stops at the first step that fails.
        return colour.IsValid() && alpha.IsValid() && colour.AlphaSet(alpha) && colour.Save(png.c_str(), DIB_TYPE_PNG);
    }

    std::string m_dir;
    CImageCtrl* m_ctl = nullptr;
    CImageDoc* m_doc = nullptr;
};

TEST_F(ImageDocument, ACompanionOfAnotherSizeIsFittedToThePictureAndWrittenBack)
{
    // ConRgnFileName gives the name under which the document looks for a picture's alpha, so a
    // file written there beforehand is picked up by Load.
    const std::string pic = Path("p.bmp"), companion = ConRgnFileName(pic.c_str()).GetString();
    ASSERT_TRUE(imagetest::WriteSolid(pic, 40, 30, RGB(0, 90, 180)));
    ASSERT_TRUE(imagetest::WriteAlpha(companion, 10, 10, [](int x, int) { return BYTE(x < 5 ? 255 : 0); }));
    ASSERT_TRUE(m_doc->Load(pic.c_str()));
    ASSERT_NE(nullptr, m_doc->GetAlpha());
    // The 10 x 10 alpha has been stretched to the picture's 40 x 30, so one position can be used
    // for both. It stays at 8 bits a pixel beside the 24-bit picture.
    EXPECT_EQ(40, m_doc->GetAlpha()->GetImgWidth());
    EXPECT_EQ(30, m_doc->GetAlpha()->GetImgHeight());
    EXPECT_EQ(8, m_doc->GetAlpha()->GetBitCount());
    EXPECT_EQ(24, m_doc->m_pImage->GetBitCount());
    // Reads the companion afresh from disk, which shows that the fitted alpha was saved and not
    // just kept in memory.
    CDib onDisk;
    ASSERT_NE(0, onDisk.InitRgnDib(companion.c_str()));
    EXPECT_EQ(40, onDisk.GetImgWidth());
    EXPECT_EQ(30, onDisk.GetImgHeight());
    EXPECT_EQ(pic.c_str(), m_doc->m_strFileName);
    EXPECT_EQ(pic.c_str(), m_doc->GetCurrentFile());
}

TEST_F(ImageDocument, APictureLoadsWithItsAlphaEvenWhenTheCompanionCannotBeWritten)
{
    // A PNG carrying its own alpha, beside which the companion's name is taken by a folder.
    const std::string png = Path("a.png");
    ASSERT_TRUE(WriteAlphaPng(png));
    // A folder under that name makes every attempt to create the file fail, even for a user whom
    // file permissions would not stop.
    ASSERT_TRUE(fs::create_directory(ConRgnFileName(png.c_str()).GetString()));

    // The picture and its alpha come from the PNG, so failing to write the companion must not turn
    // the load into a failure.
    ASSERT_TRUE(m_doc->Load(png.c_str()));
    ASSERT_NE(nullptr, m_doc->GetAlpha());
    EXPECT_EQ(CSize(24, 16), m_doc->GetImageSize());
    EXPECT_TRUE(fs::is_directory(ConRgnFileName(png.c_str()).GetString()));
}

// Showing a picture that carries its own alpha (a PNG's channel, a GIF's transparent colour) makes
// no file beside it: only a companion that is there already is kept in step.
TEST_F(ImageDocument, APictureWithItsOwnAlphaLoadsWithoutACompanionBesideIt)
{
    const std::string png = Path("own.png");
    ASSERT_TRUE(WriteAlphaPng(png));
    const std::string gif = Path("clear.gif");
    ASSERT_TRUE(mvtest::WriteFile(gif, dibtest::GifFile({255, 0, 0, 0, 0, 255}, 2, 1, 0, 0, 2, 1, {0, 1}, 1)));
    // Both pictures go through the same document, so the GIF is loaded over the PNG.
    for (const std::string& pic : {png, gif}) {
        SCOPED_TRACE(pic);
        ASSERT_TRUE(m_doc->Load(pic.c_str()));
        ASSERT_NE(nullptr, m_doc->GetAlpha());
        EXPECT_FALSE(fs::exists(ConRgnFileName(pic.c_str()).GetString()));
    }
}

TEST_F(ImageDocument, AnUnreadableFileLeavesNoPictureAndIsNotTouched)
{
    const std::string pic = Path("good.png"), cut = Path("cut.png");
    ASSERT_TRUE(imagetest::WriteSolid(Path("src.bmp"), 64, 64, RGB(1, 2, 3)));
    ASSERT_EQ(1, ThConvertFileToFile(Path("src.bmp").c_str(), pic.c_str(), 75));
    const std::string bytes = mvtest::ReadFile(pic);
    // A PNG opens with an 8-byte signature and a 25-byte header chunk, 33 bytes together. The
    // first 40 bytes thus still look like a picture with a size, but there are no pixels to read.
    ASSERT_TRUE(mvtest::WriteFile(cut, bytes.substr(0, 40)));
    // Three ways to fail: a file that breaks off, a name with no file, and a folder. Each must
    // leave the document empty with a size of 0 x 0, not half loaded.
    for (const std::string& bad : {cut, Path("missing.bmp"), m_dir}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(m_doc->Load(bad.c_str()));
        EXPECT_FALSE(m_doc->HasImage());
        EXPECT_EQ(CSize(0, 0), m_doc->GetImageSize());
    }
    // A failed load must neither rewrite the broken file nor leave a companion beside it.
    EXPECT_EQ(bytes.substr(0, 40), mvtest::ReadFile(cut));
    EXPECT_FALSE(fs::exists(ConRgnFileName(cut.c_str()).GetString()));
}

// A FIFO named like a picture, or like a picture's companion, is refused at once: opening one for
// reading would wait for a writer for good.
TEST_F(ImageDocument, FifosAreRefusedAtOnce)
{
    const std::string fifo = Path("pipe.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A regression would show here as a test that hangs, not as a failed check, because opening
    // the pipe would block.
    EXPECT_FALSE(m_doc->Load(fifo.c_str()));
    const std::string pic = Path("pic.bmp");
    CDib dib;
    // The arguments are the bit count, then width and height: a 24-bit picture of 12 x 8, which is
    // why the width checked below is 12.
    ASSERT_TRUE(dib.InitDibData(24, 12, 8, 0x60));
    ASSERT_TRUE(dib.SaveDibData(pic.c_str()));
    ASSERT_EQ(::mkfifo(ConRgnFileName(pic.c_str()).GetString(), 0600), 0);
    // The pipe in the companion's place is treated as if there were no companion: the picture
    // still loads, without alpha.
    ASSERT_TRUE(m_doc->Load(pic.c_str()));
    EXPECT_EQ(m_doc->GetImageSize().cx, 12);
    EXPECT_EQ(m_doc->GetAlpha(), nullptr);
}

TEST_F(ImageDocument, AnEightBitPictureBecomes24BitsAndTheSizeHintIsItsStateFileSize)
{
    const std::string pic = Path("grey8.bmp");
    ASSERT_TRUE(imagetest::WriteSolid(pic, 37, 11, RGB(90, 90, 90), 8));
    ASSERT_TRUE(m_doc->Load(pic.c_str()));
    // A row of 37 pixels takes 37 * 24 = 888 bits, or 111 bytes, and BMP rows are padded to a
    // multiple of four, so 112. Eleven rows make 1232 bytes. Counting from the file's own 8 bits
    // would give far too little.
    EXPECT_EQ(24, m_doc->m_pImage->GetBitCount());
    // A state is written as a 24-bit BMP: its rows are what the hint must cover.
    EXPECT_EQ((37 * 24 + 31) / 32 * 4 * 11, m_doc->m_nSizeHint);
}

TEST_F(ImageDocument, DestroyingTheDocumentDeletesItsStatesButNotThePicture)
{
    const std::string pic = Path("keep.bmp");
    ASSERT_TRUE(imagetest::WriteSolid(pic, 8, 8, RGB(9, 9, 9)));
    ASSERT_TRUE(m_doc->Load(pic.c_str()));
    // Three states, because the document keeps their names in two places: the first becomes the
    // base file and the other two the history. Each gets a companion, which must go with it.
    std::vector<std::string> states = {Path("~orv1.bmp"), Path("~orv2.bmp"), Path("~orv3.bmp")};
    for (const auto& s : states) {
        // The contents are no pictures at all, as deleting goes by name and does not need to read
        // the files.
        ASSERT_TRUE(mvtest::WriteFile(s, "state"));
        ASSERT_TRUE(mvtest::WriteFile(ConRgnFileName(s.c_str()).GetString(), "alpha"));
    }
    // Set by hand in place of real edits. The destructor takes its list of files to delete from
    // these two fields, and the loaded picture's name is in neither.
    m_doc->m_strBaseFileName = states[0].c_str();
    m_doc->m_history = {CString(states[1].c_str()), CString(states[2].c_str())};
    delete m_doc;
    // Keeps TearDown from deleting the document a second time.
    m_doc = nullptr;
    for (const auto& s : states) {
        EXPECT_FALSE(fs::exists(s)) << s;
        EXPECT_FALSE(fs::exists(ConRgnFileName(s.c_str()).GetString())) << s;
    }
    EXPECT_TRUE(fs::exists(pic));
}

// ---- painting ----------------------------------------------------------------------------------

// A memory context over a w x h picture filled with white.
class Canvas {
public:
    // The checks are EXPECT and not ASSERT because ASSERT returns from the function, which a
    // constructor does not allow. The white ground lets a test tell painted pixels from untouched
    // ones.
    Canvas(int w, int h)
    {
        EXPECT_TRUE(m_dc.CreateCompatibleDC(nullptr));
        EXPECT_TRUE(m_bmp.CreateBitmap(w, h, 1, 32, nullptr));
        m_old = m_dc.SelectObject(&m_bmp);
        m_dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    }
    // A bitmap must not be destroyed while it is selected into a context. The members are
    // destroyed after this body, m_bmp before m_dc, so the old bitmap has to be back in place by
    // now.
    ~Canvas() { m_dc.SelectObject(m_old); }
    CDC* DC() { return &m_dc; }
    COLORREF At(int x, int y) { return m_dc.GetPixel(x, y); }

private:
    CDC m_dc;
    CBitmap m_bmp;
    CBitmap* m_old = nullptr;
};

TEST_F(ImageDocument, RenderSizeFillsTheDestinationWithTheTurnedFrameAndStaysWithinThePicture)
{
    ASSERT_TRUE(imagetest::WriteSolid(Path("r.bmp"), 100, 50, RGB(1, 1, 1)));
    ASSERT_TRUE(m_doc->Load(Path("r.bmp").c_str()));
    const double pi = 3.14159265358979;
    // Upright and upside down: the destination's own size.
    EXPECT_EQ(CSize(200, 100), m_doc->RenderSize(CRect(0, 0, 200, 100), 0.0, 100, 50));
    EXPECT_EQ(CSize(200, 80), m_doc->RenderSize(CRect(0, 0, 200, 80), pi, 100, 50));
    // A quarter turn: the frame's height spans the destination's width.
    const CSize quarter = m_doc->RenderSize(CRect(0, 0, 200, 400), pi / 2, 100, 50);
    // The 100 x 50 frame on its side measures 50 x 100 and fills 200 x 400 at four times its size.
    // The unturned pixels needed for that are 400 x 200.
    EXPECT_NEAR(400, quarter.cx, 1); // truncated, so a hair of cosine may cost a pixel
    EXPECT_NEAR(200, quarter.cy, 1);
    // No frame size from the host: the picture's proportions stand in, nothing divides by zero.
    const CSize guessed = m_doc->RenderSize(CRect(0, 0, 150, 150), 0.5, 0, 0);
    // The frame size of 0 x 0 is replaced by that of the loaded 100 x 50 picture, hence the ratio
    // of 2 in the next check, although the destination is square.
    EXPECT_GT(guessed.cx, 0);
    EXPECT_NEAR(2.0, double(guessed.cx) / guessed.cy, 0.05);
    // An empty destination gives an empty size even though its height is not zero.
    EXPECT_EQ(CSize(0, 0), m_doc->RenderSize(CRect(0, 0, 0, 10), 0.5, 10, 10));
}

TEST_F(ImageDocument, LargePicturesRenderAtMostTheirOwnPixelCount)
{
    ASSERT_TRUE(imagetest::WriteSolid(Path("big.bmp"), 1600, 1400, RGB(1, 1, 1)));
    ASSERT_TRUE(m_doc->Load(Path("big.bmp").c_str()));
    // The destination asks for 8,960,000 pixels, four times the 2,240,000 the picture has.
    // Rendering them all would cost time and memory without showing more detail.
    const CSize s = m_doc->RenderSize(CRect(0, 0, 3200, 2800), 0.0, 1600, 1400);
    EXPECT_LE(static_cast<long long>(s.cx) * s.cy, CImageDoc::kMaxRenderPixels);
    EXPECT_NEAR(3200.0 / 2800.0, double(s.cx) / s.cy, 0.01);

    // A small picture stretched to a printer's scale (past any picture's size) stays within the
    // working limit as well, and keeps its proportions.
    ASSERT_TRUE(imagetest::WriteSolid(Path("small.bmp"), 100, 50, RGB(1, 1, 1)));
    ASSERT_TRUE(m_doc->Load(Path("small.bmp").c_str()));
    const CSize printed = m_doc->RenderSize(CRect(0, 0, 30000, 15000), 0.0, 100, 50);
    EXPECT_LE(static_cast<long long>(printed.cx) * printed.cy, CImageDoc::kMaxRenderPixels);
    // The request is for 450 million pixels. Staying above half the limit shows that the size is
    // cut back just as far as needed and not to the small picture's own 5000 pixels.
    EXPECT_GT(static_cast<long long>(printed.cx) * printed.cy, CImageDoc::kMaxRenderPixels / 2);
    EXPECT_NEAR(2.0, double(printed.cx) / printed.cy, 0.01);
}

TEST_F(ImageDocument, ATurnedFramePictureFillsItsCornersWithTheGreyOfItsCentre)
{
    ASSERT_TRUE(imagetest::WriteSolid(Path("f.bmp"), 60, 40, RGB(200, 100, 50)));
    m_doc->m_bFrame = TRUE;
    ASSERT_TRUE(m_doc->Load(Path("f.bmp").c_str()));
    Canvas canvas(200, 200);
    // The angle is in radians, about 30 degrees, so the corners of the render copy lie outside the
    // turned picture and need a fill.
    m_doc->PaintTransformed(canvas.DC(), CRect(0, 0, 120, 120), 0.5236, 60, 40);
    ASSERT_NE(nullptr, m_doc->m_pRenderCopy);
    EXPECT_EQ(nullptr, m_doc->m_pRenderAlpha);
    // Weighted grey in whole numbers: (6000 + 5900 + 550) / 100 = 124, with the fraction cut off.
    // In a picture of one colour the centre has this grey too.
    const BYTE g = (30 * 200 + 59 * 100 + 11 * 50) / 100;
    EXPECT_EQ(RGB(g, g, g), m_doc->m_pRenderCopy->GetPointColor(0, 0));
    EXPECT_NE(RGB(255, 255, 255), canvas.At(60, 60));
}

TEST_F(ImageDocument, ATurnedPictureWithAlphaHasTransparentCorners)
{
    ASSERT_TRUE(imagetest::WriteSolid(Path("t.bmp"), 60, 40, RGB(0, 0, 200)));
    // The alpha is opaque everywhere, so any transparency found after painting must come from the
    // turn itself.
    ASSERT_TRUE(imagetest::WriteAlpha(ConRgnFileName(Path("t.bmp").c_str()).GetString(), 60, 40,
                                      [](int, int) { return BYTE(255); }));
    ASSERT_TRUE(m_doc->Load(Path("t.bmp").c_str()));
    Canvas canvas(150, 150);
    m_doc->PaintTransformed(canvas.DC(), CRect(0, 0, 120, 120), 0.5236, 60, 40);
    ASSERT_NE(nullptr, m_doc->m_pRenderAlpha);
    // Alpha 0 in the corner of the render copy. The frame test above gets a grey fill and no alpha
    // copy for the same angle and size.
    EXPECT_EQ(RGB(0, 0, 0), m_doc->m_pRenderAlpha->GetPointColor(0, 0));
    EXPECT_EQ(RGB(255, 255, 255), canvas.At(1, 1)); // the corner shows what was below
    EXPECT_EQ(RGB(0, 0, 200), canvas.At(60, 60));
}

// The pixels of two canvases' w x h corners that differ.
int Differences(Canvas& a, Canvas& b, int w, int h)
{
    // Both canvases are compared from their top left corner, and w and h must lie within both of
    // them.
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            n += a.At(x, y) != b.At(x, y) ? 1 : 0;
    return n;
}

TEST_F(ImageDocument, BothPaintersKeepTheirCopiesForOneSizeAndShowAnyOtherAsAFreshDocumentDoes)
{
    // Stripes, so that a copy scaled for another size and scaled again would show.
    ASSERT_TRUE(imagetest::WritePicture(Path("s.bmp"), 300, 150, 24, [](int x, int y) {
        // Bands 3 pixels wide and 5 high alternate in a chequered pattern: (0, 0) is blue, (3, 0)
        // red, and (3, 5) blue again. Scaling blends such fine detail, so scaling twice leaves
        // other colours than scaling once.
        return (x / 3 + y / 5) % 2 ? RGB(250, 20, 0) : RGB(0, 40, 250);
    }));
    ASSERT_TRUE(m_doc->Load(Path("s.bmp").c_str()));
    // Pairs each painter with the field that holds its scaled copy, so one loop can test both. The
    // lambdas capture nothing, which is what lets them become plain function pointers.
    struct Painter {
        const char* name;
        CDib* CImageDoc::*copy;
        void (*paint)(CImageDoc&, CDC*, const CRect&);
    };
    const Painter painters[] = {
        {"plain", &CImageDoc::m_pDisplayCopy, [](CImageDoc& d, CDC* dc, const CRect& r) { d.Paint(dc, r); }},
        {"transformed", &CImageDoc::m_pRenderCopy,
         [](CImageDoc& d, CDC* dc, const CRect& r) { d.PaintTransformed(dc, r, 0.0, r.Width(), r.Height()); }},
    };
    for (const Painter& p : painters) {
        Canvas canvas(300, 200);
        p.paint(*m_doc, canvas.DC(), CRect(0, 0, 100, 50));
        // The address stands for the copy: if it is the same after a second paint at the same
        // size, the copy was kept and not made again.
        const CDib* copy = m_doc->*p.copy;
        ASSERT_NE(nullptr, copy) << p.name;
        p.paint(*m_doc, canvas.DC(), CRect(0, 0, 100, 50));
        EXPECT_EQ(copy, m_doc->*p.copy) << p.name;
        // One pixel wider is another size: made again, and shown as a document that never
        // painted shows it.
        for (const CRect size : {CRect(0, 0, 101, 51), CRect(0, 0, 120, 60), CRect(0, 0, 60, 30)}) {
            p.paint(*m_doc, canvas.DC(), size);
            EXPECT_EQ(size.Width(), (m_doc->*p.copy)->GetImgWidth()) << p.name;
            // This document has painted nothing yet, so it scales straight from the picture. It
            // shares the control with m_doc, so both paint under the same settings.
            CImageDoc fresh(m_ctl);
            ASSERT_TRUE(fresh.Load(Path("s.bmp").c_str()));
            Canvas expected(300, 200);
            p.paint(fresh, expected.DC(), size);
            // The canvas still holds the larger paintings of earlier rounds when the 60 x 30 one
            // is drawn, so just the area of the current size is compared.
            EXPECT_EQ(0, Differences(canvas, expected, size.Width(), size.Height())) << p.name << " " << size.Width();
        }
    }
    // Marked dirty, the copy is made again at the same size.
    m_doc->m_bRenderDirty = TRUE;
    // With its pixels freed, the copy can be valid again only if the painter has filled it anew.
    m_doc->m_pRenderCopy->Free();
    Canvas canvas(300, 200);
    m_doc->PaintTransformed(canvas.DC(), CRect(0, 0, 210, 105), 0.0, 210, 105);
    EXPECT_TRUE(m_doc->m_pRenderCopy->IsValid());
}

TEST_F(ImageDocument, ThePlainPaintShowsBothHalvesOfItsDisplayCopy)
{
    ASSERT_TRUE(imagetest::WritePicture(
        Path("d.bmp"), 400, 200, 24, [](int x, int) { return x < 200 ? RGB(250, 0, 0) : RGB(0, 0, 250); }));
    ASSERT_TRUE(m_doc->Load(Path("d.bmp").c_str()));
    Canvas canvas(300, 200);
    // Scaled from 400 x 200 to 100 x 50, the colours meet at x = 50. The points checked, x = 10
    // and x = 90, lie far enough from there not to be touched by blending.
    m_doc->Paint(canvas.DC(), CRect(0, 0, 100, 50));
    ASSERT_NE(nullptr, m_doc->m_pDisplayCopy);
    EXPECT_EQ(100, m_doc->m_pDisplayCopy->GetImgWidth());
    EXPECT_EQ(RGB(250, 0, 0), canvas.At(10, 25));
    EXPECT_EQ(RGB(0, 0, 250), canvas.At(90, 25));
}

// Both pictures have the same size, so a copy checked by its size alone would still seem to fit
// after the second load. Load itself must see to it that the old copies are no longer used.
TEST_F(ImageDocument, ANewPictureLoadedIntoTheDocumentIsWhatBothPaintersShowNext)
{
    ASSERT_TRUE(imagetest::WriteSolid(Path("red.bmp"), 400, 200, RGB(250, 0, 0)));
    ASSERT_TRUE(imagetest::WriteSolid(Path("blue.bmp"), 400, 200, RGB(0, 0, 250)));
    ASSERT_TRUE(m_doc->Load(Path("red.bmp").c_str()));
    Canvas canvas(300, 200);
    m_doc->Paint(canvas.DC(), CRect(0, 0, 100, 50));
    // The two painters get areas side by side, so each check point, the centre of its area, shows
    // the work of one painter alone.
    m_doc->PaintTransformed(canvas.DC(), CRect(100, 0, 300, 100), 0.0, 400, 200);
    // Confirms that both painters have drawn red, and so hold copies that could go stale, before
    // the blue picture comes in.
    ASSERT_EQ(RGB(250, 0, 0), canvas.At(50, 25));
    ASSERT_EQ(RGB(250, 0, 0), canvas.At(200, 50));
    ASSERT_TRUE(m_doc->Load(Path("blue.bmp").c_str()));
    m_doc->Paint(canvas.DC(), CRect(0, 0, 100, 50));
    m_doc->PaintTransformed(canvas.DC(), CRect(100, 0, 300, 100), 0.0, 400, 200);
    EXPECT_EQ(RGB(0, 0, 250), canvas.At(50, 25));
    EXPECT_EQ(RGB(0, 0, 250), canvas.At(200, 50));
}

TEST_F(ImageDocument, TheFeatheredViewFadesOutsideTheSelectionAlsoThroughTheDisplayCopy)
{
    ASSERT_TRUE(imagetest::WriteSolid(Path("f.bmp"), 400, 200, RGB(220, 0, 0)));
    ASSERT_TRUE(m_doc->Load(Path("f.bmp").c_str()));
    m_doc->m_pSelection = new CDibRegion;
    ASSERT_TRUE(m_doc->m_pSelection->InitRegion(400, 200, 255));
    // Selects the left half, x from 0 to 200, which makes the edge at x = 200 the one that fades.
    ASSERT_TRUE(m_doc->m_pSelection->AddSelect(CRect(0, 0, 200, 200), RGN_SHAPE_RECT));
    // The feather settings live on the control, and the document reads them from there while
    // painting.
    m_ctl->m_bFeatherView = TRUE;
    m_ctl->m_nFeatherWidth = 10;
    for (CRect dest : {CRect(0, 0, 400, 200), CRect(0, 0, 100, 50)}) { // the image itself, then a copy
        SCOPED_TRACE(dest.Width());
        Canvas canvas(400, 200);
        m_doc->Paint(canvas.DC(), dest);
        // An eighth of the way across is well inside the selection and keeps its full colour: x =
        // 50 at full size, x = 12 in the copy. The other point, two pixels from the right edge, is
        // far outside and must have changed.
        EXPECT_EQ(RGB(220, 0, 0), canvas.At(dest.Width() / 8, dest.Height() / 2));
        EXPECT_NE(RGB(220, 0, 0), canvas.At(dest.Width() - 2, dest.Height() / 2));
    }
}

TEST_F(ImageDocument, TheFeatheredSelectionIsAWhiteMaskFadingIntoBlackOutsideIt)
{
    ASSERT_TRUE(imagetest::WriteSolid(Path("m.bmp"), 400, 200, RGB(220, 0, 0)));
    ASSERT_TRUE(m_doc->Load(Path("m.bmp").c_str()));
    EXPECT_EQ(nullptr, m_doc->MakeFeatheredSelection(10, 0)); // no selection, no mask
    m_doc->m_pSelection = new CDibRegion;
    ASSERT_TRUE(m_doc->m_pSelection->InitRegion(400, 200, 255));
    ASSERT_TRUE(m_doc->m_pSelection->AddSelect(CRect(0, 0, 200, 200), RGN_SHAPE_RECT));

    // The mask is a new picture that the caller must delete, so it is held in a unique_ptr. The
    // second argument picks the profile of the fade: 0 for the eased one, 1 for the linear one.
    std::unique_ptr<CDib> eased(m_doc->MakeFeatheredSelection(20, 0));
    std::unique_ptr<CDib> linear(m_doc->MakeFeatheredSelection(20, 1));
    ASSERT_TRUE(eased && linear);
    for (const CDib* mask : {eased.get(), linear.get()}) {
        EXPECT_EQ(24, mask->GetBitCount());
        EXPECT_EQ(400, mask->GetImgWidth());
        EXPECT_EQ(200, mask->GetImgHeight());
        // The point (100, 100) lies deep in the selection, and x = 390 is 190 pixels beyond its
        // edge, far more than the feather width of 20. Both profiles must agree at these ends.
        EXPECT_EQ(RGB(255, 255, 255), mask->GetPointColor(100, 100));
        EXPECT_EQ(RGB(0, 0, 0), mask->GetPointColor(390, 100));
    }
    // Across the edge both fall from white to black, by their own profiles.
    int between = 0, differ = 0;
    // The range starts 5 pixels inside the edge and runs past the 20 pixels of the fade, so it
    // covers the whole slope. Reading red alone is enough for a grey mask.
    for (int x = 195; x < 230; ++x) {
        const int e = GetRValue(eased->GetPointColor(x, 100)), l = GetRValue(linear->GetPointColor(x, 100));
        between += (e > 0 && e < 255) ? 1 : 0;
        differ += e != l ? 1 : 0;
    }
    // A hard edge would have no or hardly any greys, so more than five of them prove a real slope.
    // One differing column is enough to show that the two profiles are not the same.
    EXPECT_GT(between, 5);
    EXPECT_GT(differ, 0);
    // The picture itself is left as it was.
    EXPECT_EQ(RGB(220, 0, 0), m_doc->m_pImage->GetPointColor(390, 100));
}

} // namespace imagedocument
