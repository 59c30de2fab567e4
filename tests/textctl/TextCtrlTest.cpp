// The staged text control as the editor meets it: registered by DllRegisterServer, created by
// ProgID, driven through its DISPIDs, drawn into memory pictures, and loading its state record
// defensively.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "tests/common/TestSupport.h"
#include "tests/textctl/TextTestSupport.h"

namespace texttests {

namespace tc = textctl;
using texttest::Canvas;
using RunRec = texttest::TextRunRecord;
using texttest::StateWriter;
using texttest::TextCalls;

// Each test gets a new control object, held only through m_unk, and reaches it by the interfaces a
// container would use. Load and Save pass the state through a storage in memory, Calls sends
// commands and properties through IDispatch, and Draw renders into a Canvas whose pixels Inked
// collects. The object is never activated here, so commands act on the whole text. Registration
// has to succeed before the ProgID can be looked up and the object created.
class TextControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, AfxOleRegisterServerModule(texttest::StagedModule().c_str(), TRUE));
        CLSID clsid = GUID_NULL;
        ASSERT_EQ(S_OK, CLSIDFromProgID(tc::kTextProgID, &clsid));
        ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                         reinterpret_cast<void**>(&m_unk)));
    }
    void TearDown() override
    {
        // A failed ASSERT in SetUp leaves m_unk null, and TearDown still runs after it.
        if (m_unk)
            m_unk->Release();
    }
    // The caller owns the returned reference and must release it or hand it on. On failure the
    // test is marked failed and the result is null.
    template <class I> I* As(REFIID iid)
    {
        I* p = nullptr;
        EXPECT_EQ(S_OK, m_unk->QueryInterface(iid, reinterpret_cast<void**>(&p)));
        return p;
    }
    // The reference from As passes to the TextCalls object, whose dispatch driver releases it when
    // it is destroyed.
    TextCalls Calls() { return TextCalls(As<IDispatch>(IID_IDispatch)); }
    HRESULT Load(const std::vector<BYTE>& bytes)
    {
        IStorage* stg = texttest::StorageWith(bytes);
        IPersistStorage* ps = As<IPersistStorage>(IID_IPersistStorage);
        HRESULT hr = ps->Load(stg);
        ps->Release();
        stg->Release();
        return hr;
    }
    // FALSE tells the control that this is not the storage it was loaded from, so it has to write
    // its full state. The stream is read back before the storage is released.
    std::vector<BYTE> Save()
    {
        IStorage* stg = nullptr;
        EXPECT_EQ(S_OK, StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE, 0, &stg));
        IPersistStorage* ps = As<IPersistStorage>(IID_IPersistStorage);
        EXPECT_EQ(S_OK, ps->Save(stg, FALSE));
        ps->Release();
        std::vector<BYTE> out = texttest::ContentsOf(stg);
        stg->Release();
        return out;
    }
    void Draw(CDC& dc, const CRect& bounds)
    {
        IViewObject* view = As<IViewObject>(IID_IViewObject);
        EXPECT_EQ(S_OK, view->Draw(DVASPECT_CONTENT, dc.GetSafeHdc(), &bounds));
        view->Release();
    }
    // The pixels of a canvas that are not its fill.
    static std::set<std::pair<int, int>> Inked(Canvas& c, COLORREF fill)
    {
        // Only positions are kept, not colours, so two sets are equal when the same pixels were
        // touched, whatever they were painted with.
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x)
                if (c.At(x, y) != fill)
                    out.insert({x, y});
        return out;
    }
    void LoadLines(int lines, UINT colour = 0, BYTE align = 0)
    {
        std::string text;
        // The break goes in front of every line but the first, since a trailing one would add an
        // empty paragraph without an alignment.
        for (int i = 0; i < lines; ++i)
            text += (i ? "\n" : "") + std::string("Line ") + std::to_string(i + 1);
        ASSERT_EQ(S_OK, Load(StateWriter::Record({RunRec{text, 0, 240, colour}},
                                                 std::vector<BYTE>(size_t(lines), align))
                                 .bytes));
    }

    IUnknown* m_unk = nullptr;
};

TEST_F(TextControl, IsRegisteredUnderItsProgIDAsAnInsertableControl)
{
    COleClassRegistration reg;
    ASSERT_TRUE(AfxOleGetClassRegistration(tc::CLSID_TextCtrl, &reg));
    EXPECT_STREQ(tc::kTextProgID, reg.strProgID);
    EXPECT_TRUE(reg.bControl);
    EXPECT_TRUE(reg.bInsertable);
    // Both paths are normalised first, so a different spelling of the same file does not fail the
    // comparison.
    EXPECT_EQ(std::filesystem::weakly_canonical(texttest::StagedModule()),
              std::filesystem::weakly_canonical(reg.strModulePath.GetString()));
    IID events = GUID_NULL;
    // A container asks for this interface id to know where to connect its event sink.
    ASSERT_EQ(S_OK, AfxOleGetDefaultSourceIID(m_unk, &events));
    EXPECT_EQ(tc::IID_DTextCtrlEvents, events);
}

TEST_F(TextControl, CommandsAnswerThroughInvokeOnTheWholeTextWhileInactive)
{
    LoadLines(2);
    TextCalls t = Calls();
    struct Step {
        LONG code;
        LONG_PTR p1;
        LONG query;
        LONG expected;
    };
    // The steps share one object and build on each other. The second TXT_BOLD toggles the first
    // one off, and the refused alignments 3 and -1 come after TXT_ALIGN_RIGHT, so that "unchanged"
    // shows as 2 and not as the initial 0.
    const Step steps[] = {
        {tc::TXT_IS_BOLD, 0, tc::TXT_IS_BOLD, 0},
        {tc::TXT_BOLD, 0, tc::TXT_IS_BOLD, 1},
        {tc::TXT_BOLD, 0, tc::TXT_IS_BOLD, 0},
        {tc::TXT_ITALIC, 0, tc::TXT_IS_ITALIC, 1},
        {tc::TXT_ITALIC, 0, tc::TXT_IS_ITALIC, 0},
        {tc::TXT_SET_ALIGN, tc::TXT_ALIGN_CENTER, tc::TXT_GET_ALIGN, 1},
        {tc::TXT_SET_ALIGN, tc::TXT_ALIGN_RIGHT, tc::TXT_GET_ALIGN, 2},
        {tc::TXT_SET_ALIGN, 3, tc::TXT_GET_ALIGN, 2}, // no such alignment: unchanged
        {tc::TXT_SET_ALIGN, -1, tc::TXT_GET_ALIGN, 2},
        {tc::TXT_SET_ALIGN, tc::TXT_ALIGN_LEFT, tc::TXT_GET_ALIGN, 0},
        {99, 0, tc::TXT_GET_ALIGN, 0}, // unknown codes do nothing
    };
    for (const Step& s : steps) {
        // Command starts its result at -1, so a 0 here was really returned by the control.
        EXPECT_EQ(0, t.Command(s.code, s.p1)) << s.code;
        EXPECT_EQ(s.expected, t.Command(s.query)) << s.code << "/" << s.p1;
    }
    t.SetZoom(150.0f);
    EXPECT_FLOAT_EQ(150.0f, t.Zoom());
    for (float bad : {0.0f, -5.0f, 20000.0f}) {
        // A refused property arrives as an exception thrown by pointer, which the handler must
        // free with Delete. ADD_FAILURE is reached only if nothing was thrown.
        try {
            t.SetZoom(bad);
            ADD_FAILURE() << bad << " was taken";
        } catch (COleDispatchException* e) {
            e->Delete();
        }
    }
    EXPECT_FLOAT_EQ(150.0f, t.Zoom());
}

TEST_F(TextControl, WritesItsTextAsPlainTextAndRefusesOtherFormatsAndPlacesItCannotWrite)
{
    LoadLines(2);
    TextCalls t = Calls();
    const std::string dir = mvtest::MakeTempDir("textfile");
    const std::string file = dir + "/out.txt";
    // The path travels as a bare pointer inside an integer argument, so the string must live until
    // the call returns.
    auto write = [&](const std::string& path, LONG_PTR format) {
        return t.Command(tc::TXT_WRITE_FILE, reinterpret_cast<LONG_PTR>(path.c_str()), format);
    };
    EXPECT_EQ(1, write(file, tc::TXT_FORMAT_PLAIN));
    EXPECT_EQ("Line 1\nLine 2", mvtest::ReadFile(file));

    // Rich text is not one of its formats, and a missing folder cannot be written: the file that
    // is there stays as it was.
    t.Command(tc::TXT_BOLD);
    EXPECT_EQ(0, write(file, 2));
    EXPECT_EQ(0, write(dir + "/missing/out.txt", tc::TXT_FORMAT_PLAIN));
    EXPECT_EQ(0, t.Command(tc::TXT_WRITE_FILE, 0, tc::TXT_FORMAT_PLAIN));
    EXPECT_EQ("Line 1\nLine 2", mvtest::ReadFile(file));
    // A failed write must not create the missing folder on the way either.
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
}

TEST_F(TextControl, ContentHeightFollowsZoomSizeAndWidth)
{
    LoadLines(3);
    TextCalls t = Calls();
    t.SetZoom(100.0f);
    // 24 points at 96 pixels per inch are 24 * 96 / 72 = 32 pixels, so three lines need at least
    // 96. The upper bound of 144 leaves room for line spacing.
    const LONG h100 = t.Command(tc::TXT_CONTENT_HEIGHT);
    // 24-point lines are 32 pixels of font each at 100 percent.
    EXPECT_GE(h100, 3 * 32);
    EXPECT_LE(h100, 3 * 48);
    t.SetZoom(200.0f);
    // The tolerances absorb rounding of each line's height to whole pixels; the wider relative
    // slack is needed at 25 percent.
    EXPECT_NEAR(2 * h100, t.Command(tc::TXT_CONTENT_HEIGHT), 6);
    t.SetZoom(25.0f);
    EXPECT_NEAR(h100 / 4, t.Command(tc::TXT_CONTENT_HEIGHT), 4);
    t.SetZoom(100.0f);
    t.Command(tc::TXT_LARGER);
    const LONG larger = t.Command(tc::TXT_CONTENT_HEIGHT);
    EXPECT_GT(larger, h100);
    t.Command(tc::TXT_SMALLER);
    // One step larger and one smaller must cancel exactly, hence no tolerance here.
    EXPECT_EQ(h100, t.Command(tc::TXT_CONTENT_HEIGHT));

    // Drawn narrow, the lines wrap: the height follows the width of the last layout.
    Canvas narrow(80, 400);
    Draw(narrow.DC(), CRect(0, 0, 80, 400));
    // More than 32 pixels of growth means that at least one extra line appeared, not just a
    // rounding difference.
    EXPECT_GT(t.Command(tc::TXT_CONTENT_HEIGHT), h100 + 32);
    // An extent set since then is the width again (the container keeps it with the object's size).
    IOleObject* obj = As<IOleObject>(IID_IOleObject);
    // Extents are in hundredths of a millimetre: 240 pixels are 240 * 2540 / 96 = 6350 and 64
    // pixels are 1693. These are the default extents in StateWriter::Record, so the height must
    // return to h100 exactly.
    SIZEL wide = {MulDiv(240, 2540, 96), MulDiv(64, 2540, 96)};
    ASSERT_EQ(S_OK, obj->SetExtent(DVASPECT_CONTENT, &wide));
    obj->Release();
    EXPECT_EQ(h100, t.Command(tc::TXT_CONTENT_HEIGHT));
}

TEST_F(TextControl, DrawsGlyphsInTheirColourOrBlackInMaskModeAndNeverABackground)
{
    LoadLines(2, RGB(200, 0, 0));
    TextCalls t = Calls();
    t.SetZoom(100.0f);
    // Blue shares no channel with the red text, so red and blue tell the share of glyph and of
    // fill apart.
    const COLORREF blue = RGB(0, 0, 255);
    Canvas colour(300, 100, blue);
    Draw(colour.DC(), CRect(0, 0, 300, 100));
    const auto inked = Inked(colour, blue);
    ASSERT_GT(inked.size(), 200u);
    // Every pixel is the fill, red, or a blend of the two: no background was painted.
    for (auto [x, y] : inked) {
        const COLORREF c = colour.At(x, y);
        ASSERT_EQ(0, GetGValue(c)) << x << "," << y;
        // A pixel half covered by a glyph has about 100 of red and 127 of blue: 100 / 200 + 127 /
        // 255 is about 1. A background in another colour would break the sum or the green check.
        ASSERT_NEAR(1.0, GetRValue(c) / 200.0 + GetBValue(c) / 255.0, 0.03)
            << x << "," << y;
    }
    t.SetMask(TRUE);
    Canvas mask(300, 100, RGB(255, 255, 255));
    Draw(mask.DC(), CRect(0, 0, 300, 100));
    const auto masked = Inked(mask, RGB(255, 255, 255));
    EXPECT_EQ(inked, masked); // the same glyphs
    bool black = false;
    for (auto [x, y] : masked) {
        const COLORREF c = mask.At(x, y);
        // Black blended into white has equal channels, so any tint would mean the text colour
        // still came through.
        ASSERT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)) << x << "," << y;
        black = black || c == RGB(0, 0, 0);
    }
    EXPECT_TRUE(black);
}

TEST_F(TextControl, PartsRenderedWithTheLayoutCodesStitchTogetherIntoTheWhole)
{
    LoadLines(4, RGB(0, 90, 30), 1);
    TextCalls t = Calls();
    for (float zoom : {25.0f, 100.0f, 400.0f}) {
        t.SetZoom(zoom);
        const int w = int(360 * zoom / 100), h = t.Command(tc::TXT_CONTENT_HEIGHT) + 4;
        Canvas whole(w, h);
        Draw(whole.DC(), CRect(0, 0, w, h));
        ASSERT_GT(Inked(whole, RGB(255, 255, 255)).size(), 50u) << zoom;
        // Four parts of uneven sizes, each rendered on its own picture.
        const int cx = w / 3, cy = h * 2 / 3;
        // At 100 percent w is 360 and cx is 120, so the parts are a third and two thirds wide. The
        // cuts run through the text, where a layout made separately for each part would show.
        const CRect parts[] = {{0, 0, cx, cy}, {cx, 0, w, cy}, {0, cy, cx, h}, {cx, cy, w, h}};
        for (const CRect& part : parts) {
            Canvas piece(part.Width(), part.Height());
            // The whole picture's bounds as seen from the piece: a part starting at x = 120 gives
            // -120 to 240. Lines thus break and align as in the full width. The next call gives
            // the part in the whole picture's own coordinates. Both must be sent again before each
            // Draw.
            t.Command(tc::TXT_LAYOUT_RECT, CRect(-part.left, -part.top, w - part.left, h - part.top));
            t.Command(tc::TXT_LAYOUT_PART, part);
            Draw(piece.DC(), CRect(0, 0, part.Width(), part.Height()));
            for (int y = 0; y < part.Height(); ++y)
                for (int x = 0; x < part.Width(); ++x)
                    ASSERT_EQ(whole.At(part.left + x, part.top + y), piece.At(x, y))
                        << "zoom " << zoom << " at " << part.left + x << "," << part.top + y;
        }
        // The codes hold for one drawing only: the next lays out in its own bounds again.
        Canvas again(w, h);
        Draw(again.DC(), CRect(0, 0, w, h));
        EXPECT_EQ(Inked(whole, RGB(255, 255, 255)), Inked(again, RGB(255, 255, 255)));
    }
}

TEST_F(TextControl, ItsStateRoundTripsAndADamagedStateIsRefusedLeavingTheTextAlone)
{
    // The first literal is split because the e would otherwise be read as another hex digit of
    // \x9F. The line break in the second run makes two paragraphs, so the record carries two
    // alignments across run borders.
    const std::vector<RunRec> runs = {{"Gr\xC3\xBC\xC3\x9F" "e ", 1, 300, RGB(10, 20, 30)},
                                   {"an alle\nzweite Zeile", 2, 180, RGB(200, 100, 0)}};
    const std::vector<BYTE> good = StateWriter::Record(runs, {1, 2}).bytes;
    ASSERT_EQ(S_OK, Load(good));
    EXPECT_EQ(good, Save());

    struct Case {
        const char* what;
        std::function<std::vector<BYTE>()> bytes;
    };
    // Overwrites bytes without changing the length, so each case differs from the good record only
    // in the field it names.
    const auto patched = [&](size_t at, std::vector<BYTE> with) {
        std::vector<BYTE> b = good;
        std::copy(with.begin(), with.end(), b.begin() + long(at));
        return b;
    };
    // Four 32-bit fields fill bytes 0 to 15, the magic follows at 16 and the run count at 20. A
    // run starts with 1 byte of flags, 2 of size and 4 of colour, which puts its length at 24 + 7
    // = 31 and its text at 35.
    constexpr size_t kRuns = 20, kFirstRun = 24, kFirstLength = kFirstRun + 7;
    const Case cases[] = {
        {"a run longer than the record", [&] { return patched(kFirstLength, {0xFF, 0xFF, 0xFF, 0x7F}); }},
        {"more runs than bytes", [&] { return patched(kRuns, {0xFF, 0xFF, 0xFF, 0x0F}); }},
        {"no runs", [&] { return patched(kRuns, {0, 0, 0, 0}); }},
        {"unknown flags", [&] { return patched(kFirstRun, {0x80}); }},
        {"a size of nothing", [&] { return patched(kFirstRun + 1, {0, 0}); }},
        {"a colour beyond RGB", [&] { return patched(kFirstRun + 3, {0, 0, 0, 1}); }},
        {"broken UTF-8", [&] { return patched(kFirstLength + 4, {0xC3, 0x28}); }},
        {"a wrong magic", [&] { return patched(16, {'X'}); }},
        {"a wrong version", [&] { return patched(2, {2}); }},
        {"an alignment out of range", [&] { return patched(good.size() - 1, {3}); }},
        {"alignments not one per paragraph",
         [&] {
             // The runs hold two paragraphs, but only one alignment is written.
             std::vector<BYTE> b = StateWriter::Record(runs, {1}).bytes;
             return b;
         }},
    };
    for (const Case& c : cases)
        EXPECT_NE(S_OK, Load(c.bytes())) << c.what;
    // Every truncation is refused too.
    for (size_t n = 0; n < good.size(); ++n)
        ASSERT_NE(S_OK, Load(std::vector<BYTE>(good.begin(), good.begin() + long(n)))) << n;
    // The good state must still come back byte for byte after all the refused loads, which shows
    // that none of them was applied in part.
    EXPECT_EQ(good, Save());
}

} // namespace texttests
