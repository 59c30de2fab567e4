// The archive records of page objects and their appearance: sizes and fields, round trips of
// groups and lines, and archives that are foreign, cyclic or cut short.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "DocTestSupport.h"
#include "document/Effect.h"
#include "document/PalArchive.h"
#include "document/PalEllipse.h"
#include "document/PalLine.h"
#include "document/PalRect.h"

namespace archivetest {

using Bytes = std::vector<BYTE>;

// Runs fn against a storing archive over a memory file and returns exactly the bytes it wrote, so
// tests can check sizes and offsets. If fn writes nothing, the result is an empty vector.
Bytes Store(const std::function<void(CArchive&)>& fn)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        fn(ar);
        // The archive buffers its output. Closing it here pushes the last bytes into the file;
        // taking the length before that could give a short record.
        ar.Close();
    }
    Bytes out(static_cast<size_t>(file.GetLength()));
    // Writing left the file position at the end, so without this seek the read would return
    // nothing.
    file.SeekToBegin();
    if (!out.empty())
        file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

// Feeds the bytes to fn through a loading archive, with pDoc set as the archive's document for as
// long as scope lives. pDoc may be null for records that need no page, as the texture test does.
// An exception from fn passes through to the caller, and bytes that fn leaves unread go unnoticed.
void Load(const Bytes& bytes, CPalDoc* pDoc, const std::function<void(CArchive&)>& fn)
{
    CMemFile file;
    if (!bytes.empty())
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    PalArchive::DocSiteScope scope(ar, pDoc);
    fn(ar);
}

// Reads one page object; an archive fault comes back as false, with nothing left behind.
bool LoadObject(const Bytes& bytes, CPalDoc* pDoc, std::unique_ptr<CPalObj>& out)
{
    try {
        Load(bytes, pDoc, [&](CArchive& ar) {
            CPalObj* p = nullptr;
            ar >> p;
            // Reached only when the read has finished, so after a fault out still holds what the
            // caller passed in. The tests rely on this when they expect a null pointer after a
            // failure.
            out.reset(p);
        });
        return true;
    } catch (CArchiveException* e) {
        // Framework exceptions are thrown as pointers, and the catcher must release them with
        // Delete. Only archive exceptions count as a failed read; another kind would escape and
        // fail the test.
        e->Delete();
        return false;
    }
}

// Copies the bytes instead of casting the pointer, because fields follow names of odd length and
// can lie at unaligned offsets. There is no bounds check: at + 4 must not exceed the size of b.
int IntAt(const Bytes& b, size_t at)
{
    int v = 0;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

// Tag 0xFFFF, schema, name length and "CPalRect".
constexpr size_t kRectClassHeader = 2 + 2 + 2 + 8;

TEST(PalObjArchive, NewRectangleRecordLayout)
{
    CPalRect rect;
    const Bytes b = Store([&](CArchive& ar) { ar << &rect; });
    // The 136 bytes are lock 4, name 1 + 9, group mark 4, fractions 32, corner mark 4, tracked
    // rectangle 16, angle 8, two empty strings 1 + 1 and appearance 56. With the 14-byte class
    // header the archive holds 150.
    ASSERT_EQ(b.size(), kRectClassHeader + 136);
    const size_t r = kRectClassHeader;
    EXPECT_EQ(IntAt(b, r), 0); // lock and flips
    EXPECT_EQ(b[r + 4], 9);    // name length
    EXPECT_EQ(std::memcmp(b.data() + r + 5, "Rectangle", 9), 0);
    EXPECT_EQ(IntAt(b, r + 14), 1); // not a group
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(b[r + 18 + i], 0); // four zero fractions
    EXPECT_EQ(IntAt(b, r + 50), 0);  // not laid out by corners
    const int track[4] = {0, 0, 2, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(IntAt(b, r + 54 + 4 * i), track[i]);
    // The appearance record: pen width 1, colour 0, style 6, line-end size 4 by 4, pen on.
    const int effect[14] = {0, 0, 0, 0, 1, 0, 6, 0, 0, 0, 4, 4, 0, 1};
    // The appearance closes the record, so it is found from the end: 150 - 56 = 94, which is 80
    // bytes into the object's own data.
    const size_t e = b.size() - 56;
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(IntAt(b, e + 4 * i), effect[i]) << "appearance field " << i;
}

TEST(PalObjArchive, LockAndFlipsPackIntoTheFirstField)
{
    doctest::TestDoc doc;
    CPalRect rect;
    rect.SetLockState(1);
    rect.Flip(TRUE, FALSE);
    const Bytes b = Store([&](CArchive& ar) { ar << &rect; });
    // The lock and the left-to-right flip take separate bits of one integer: 0x100 + 1 = 0x101.
    EXPECT_EQ(IntAt(b, kRectClassHeader), 0x101);
    // Storing leaves the object as it was.
    EXPECT_EQ(rect.GetLockState(), 1);

    std::unique_ptr<CPalObj> back;
    ASSERT_TRUE(LoadObject(b, &doc, back));
    EXPECT_EQ(back->GetKind(), CPalObj::kKindRect);
    EXPECT_EQ(back->GetLockState(), 1);
    // Both start as the opposite of the expected answer, so the checks fail if GetFlip leaves
    // either one unwritten.
    BOOL h = FALSE, v = TRUE;
    back->GetFlip(h, v);
    EXPECT_TRUE(h);
    EXPECT_FALSE(v);
    EXPECT_EQ(back->m_pPaper, &doc.Paper());
}

// A framework document that holds a page, as the editor's document does.
using FrameworkDoc = doctest::TestDoc;

TEST(PalObjArchive, ObjectsReadFindThePageOfTheArchivesDocument)
{
    FrameworkDoc doc;
    CPalRect rect;
    const Bytes b = Store([&](CArchive& ar) { ar << &rect; });
    CMemFile file;
    file.Write(b.data(), static_cast<UINT>(b.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    // The document is attached through the archive's own member here, not through the scope that
    // Load sets up. Reading must find the page by this route too.
    ar.m_pDocument = &doc;
    CPalObj* p = nullptr;
    ar >> p;
    // Takes ownership before the check, so the object is freed however the check turns out.
    std::unique_ptr<CPalObj> owned(p);
    EXPECT_EQ(p->m_pPaper, &doc.Paper());
}

TEST(PalObjArchive, GroupWithMirroredFrameAndLineRoundTrips)
{
    doctest::TestDoc doc;
    CPalPaper& paper = doc.Paper();
    CPalObj* rect = doctest::MakeRect(&paper, 10, 10, 110, 60);
    CPalLine* line = new CPalLine(50, 100, &paper);
    line->SetRect(50, 100, 150, 200);
    line->m_rectSegSaved = line->m_rectSeg = CRect(150, 100, 50, 200); // rising, first point at the top right
    line->m_ptFirst = line->m_ptFirstSaved = CPoint(150, 100);
    line->m_bFalling = FALSE;
    CPalEllipse* ellipse = new CPalEllipse(0, 0, &paper);
    ellipse->SetRect(120, 20, 220, 70);
    ellipse->SetAngle(0.5);

    CPalObj group;
    group.m_pChildren = new CObList;
    // The casts give the braced list a single element type, which the loop needs to deduce it. The
    // order matters later: the line is fetched back by index 1.
    for (CPalObj* c : {rect, static_cast<CPalObj*>(line), static_cast<CPalObj*>(ellipse)})
        group.m_pChildren->AddTail(c);
    CRect r;
    paper.GetListBounds(r, *group.m_pChildren);
    group.InitGroup(r.left, r.top, r.right, r.bottom, &paper);
    // Mirror the frame left to right and lay the children out again.
    group.SetGroupRect(r.right, r.top, r.left, r.bottom);
    group.RelayoutChildren();

    const Bytes b = Store([&](CArchive& ar) { ar << &group; });
    std::unique_ptr<CPalObj> back;
    ASSERT_TRUE(LoadObject(b, &doc, back));
    ASSERT_TRUE(back->IsGroup());
    EXPECT_EQ(back->GetGroupRect(), group.GetGroupRect());
    ASSERT_EQ(back->m_pChildren->GetCount(), 3);
    POSITION a = group.m_pChildren->GetHeadPosition();
    POSITION c = back->m_pChildren->GetHeadPosition();
    // The counts were found equal above, so both positions run out together and no child goes
    // uncompared.
    while (a && c) {
        CPalObj* want = static_cast<CPalObj*>(group.m_pChildren->GetNext(a));
        CPalObj* got = static_cast<CPalObj*>(back->m_pChildren->GetNext(c));
        EXPECT_EQ(got->GetKind(), want->GetKind());
        EXPECT_EQ(got->m_rectTrack, want->m_rectTrack) << "kind " << want->GetKind();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(got->m_ptCorners[i], want->m_ptCorners[i])
                << "kind " << want->GetKind() << " corner " << i;
        EXPECT_EQ(got->m_pPaper, &paper);
    }
    const CPalLine* lineBack =
        static_cast<const CPalLine*>(back->m_pChildren->GetAt(back->m_pChildren->FindIndex(1)));
    EXPECT_EQ(lineBack->m_rectSegSaved, line->m_rectSegSaved);
    EXPECT_EQ(lineBack->m_ptFirstSaved, line->m_ptFirstSaved);
    EXPECT_EQ(lineBack->m_ptGroupFirst, line->m_ptGroupFirst);
}

TEST(PalObjArchive, LineGeometrySnapshotHoldsTheBaseRecordOnly)
{
    doctest::TestDoc doc;
    CPalLine line(10, 20, &doc.Paper());
    line.SetRect(10, 20, 110, 220);
    const Bytes full = Store([&](CArchive& ar) { line.Serialize(ar); });
    const Bytes base = Store([&](CArchive& ar) { line.SerializeGeometry(ar); });
    // The saved segment is four integers, 16 bytes, and the first point two, 8 bytes. The full
    // record is therefore 24 bytes longer than the geometry alone.
    EXPECT_EQ(full.size(), base.size() + 16 + 8); // saved segment and first point
    // The flag must be set after a geometry-only pass, or a later full store of the same line
    // could lose its own part.
    EXPECT_TRUE(line.m_bFullArchive);

    CPalLine target;
    // A marker value that the stored line does not have, so a read that touched the point would
    // show.
    target.m_ptFirst = CPoint(7, 7);
    Load(base, &doc, [&](CArchive& ar) { target.SerializeGeometry(ar); });
    EXPECT_EQ(target.m_rectTrack, CRect(10, 20, 110, 220));
    EXPECT_EQ(target.m_ptFirst, CPoint(7, 7)); // the line's own part is not in the record
}

// Each case is a group record that is well formed except for its one child, so a refusal can only
// come from that child. The pointer must also stay null, with no half-read group handed out.
TEST(PalObjArchive, BadChildListsFailCleanly)
{
    doctest::TestDoc doc;
    // A group record by hand whose single child is given by writeChild.
    auto groupWith = [](const std::function<void(CArchive&)>& writeChild) {
        return Store([&](CArchive& ar) {
            // The header of a new class as the archive format has it: tag 0xFFFF, schema 0, name
            // length 7, then the bare name. It is written by hand so that the child can be
            // something a real group would not store.
            ar << static_cast<WORD>(0xFFFF) << static_cast<WORD>(0) << static_cast<WORD>(7);
            ar.Write("CPalObj", 7);
            ar << 0 << CString("") << 0; // lock, name, group
            ar.WriteCount(1);
            writeChild(ar);
            PalArchive::PutRect(ar, CRect(0, 0, 10, 10));
            ar << 1 << 1;
            for (int i = 0; i < 4; ++i)
                ar << 0.0;
            ar << 0;
            PalArchive::PutRect(ar, CRect(0, 0, 10, 10));
            ar << 0.0 << CString("") << CString("");
            CEffect effect;
            effect.Serialize(ar);
        });
    };
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"foreign class", groupWith([](CArchive& ar) {
             CEffect foreign;
             ar << &foreign;
         })},
        {"the group inside itself", groupWith([](CArchive& ar) { ar << static_cast<WORD>(2); })},
        {"a null child", groupWith([](CArchive& ar) { ar << static_cast<WORD>(0); })},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CPalObj> back;
        EXPECT_FALSE(LoadObject(c.bytes, &doc, back)) << c.what;
        EXPECT_EQ(back, nullptr) << c.what;
    }
}

// Each case overwrites bytes of a good record in place. The length stays right, so only the value
// itself can cause the refusal.
TEST(PalObjArchive, RecordsWithImpossibleGeometryFailCleanly)
{
    doctest::TestDoc doc;
    CPalRect rect;
    const Bytes good = Store([&](CArchive& ar) { ar << &rect; });
    const size_t r = kRectClassHeader;
    const double nan = std::nan("");
    const struct {
        const char* what;
        size_t at;
        std::vector<BYTE> value;
    } cases[] = {
        {"tracked rectangle far off the page", r + 54, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"angle not a number", r + 70,
         Bytes(reinterpret_cast<const BYTE*>(&nan), reinterpret_cast<const BYTE*>(&nan) + 8)},
        {"fraction of a huge size", r + 18, {0, 0, 0, 0, 0, 0, 0xF0, 0x7F}}, // infinity
        {"pen of a billion units", good.size() - 56 + 16, {0, 0, 0, 0x40}},
    };
    for (const auto& c : cases) {
        Bytes bad = good;
        std::copy(c.value.begin(), c.value.end(), bad.begin() + static_cast<std::ptrdiff_t>(c.at));
        std::unique_ptr<CPalObj> back;
        EXPECT_FALSE(LoadObject(bad, &doc, back)) << c.what;
    }
    // The untouched record must still load; otherwise the refusals above would prove nothing about
    // the patched values.
    std::unique_ptr<CPalObj> back;
    EXPECT_TRUE(LoadObject(good, &doc, back));
}

TEST(PalObjArchive, TruncatedGroupFailsAtEveryCut)
{
    doctest::TestDoc doc;
    CPalObj group;
    group.m_pChildren = new CObList;
    group.m_pChildren->AddTail(doctest::MakeRect(&doc.Paper(), 0, 0, 50, 50));
    group.m_pChildren->AddTail(new CPalLine(10, 10, &doc.Paper()));
    group.InitGroup(0, 0, 120, 120, &doc.Paper());
    const Bytes b = Store([&](CArchive& ar) { ar << &group; });
    // Tries every seventh length from 0, the empty archive, up to some length below the full size.
    // The cuts fall inside the header, both children and the trailing fields.
    for (size_t cut = 0; cut < b.size(); cut += 7) {
        std::unique_ptr<CPalObj> back;
        EXPECT_FALSE(LoadObject(Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(cut)), &doc, back))
            << "cut at " << cut;
    }
    std::unique_ptr<CPalObj> back;
    EXPECT_TRUE(LoadObject(b, &doc, back));
}

TEST(EffectArchive, RecordSizesFollowTheFlags)
{
    // The first 56 bytes are always there and each flag adds a section: 0x2 the fill, 0x8 the
    // edge, 0x10 the shadow. For 0x12 with a colour fill that is 4 for the fill type, 4 for the
    // colour and 16 for the shadow, 80 in all. With the fill flag but no fill, only the type is
    // added, giving 60.
    const struct {
        const char* what;
        int flags;
        int fillType;
        size_t size;
    } cases[] = {
        {"default", 0, CEffect::kNoFill, 56},
        {"fill colour and shadow", 0x12, CEffect::kFillColour, 56 + 4 + 4 + 16},
        {"fill flag without a fill", 0x2, CEffect::kNoFill, 56 + 4},
        {"edge", 0x8, CEffect::kNoFill, 56 + 12},
        {"gradient", 0x2, CEffect::kFillGradient, 56 + 4 + 20},
    };
    for (const auto& c : cases) {
        CEffect e;
        e.m_nFlags = c.flags;
        e.m_nFillType = c.fillType;
        EXPECT_EQ(Store([&](CArchive& ar) { e.Serialize(ar); }).size(), c.size) << c.what;
    }
}

TEST(EffectArchive, RoundTripKeepsSectionsAndResetsVerticalPenWidth)
{
    CEffect e;
    // 0x2 + 0x8 + 0x10: fill, edge and shadow together, so a section read in the wrong order or
    // size would spoil the fields after it.
    e.m_nFlags = 0x1A;
    e.m_nFillType = CEffect::kFillColour;
    e.m_crFill = RGB(1, 2, 3);
    e.m_crShadow = RGB(9, 9, 9);
    e.m_sizeShadow = CSize(-3, 8);
    e.m_nEdgeWidth = 12;
    e.m_logPen.lopnWidth = POINT{5, 7};
    const Bytes b = Store([&](CArchive& ar) { e.Serialize(ar); });
    CEffect back;
    // A value that is no expected result, so the check below passes only if the fill type really
    // comes from the record.
    back.m_nFillType = 99;
    CMemFile file;
    file.Write(b.data(), static_cast<UINT>(b.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    back.Serialize(ar);
    EXPECT_EQ(back.m_nFlags, 0x1A);
    EXPECT_EQ(back.m_nFillType, CEffect::kFillColour);
    EXPECT_EQ(back.m_crFill, RGB(1, 2, 3));
    EXPECT_EQ(back.m_crShadow, RGB(9, 9, 9));
    EXPECT_EQ(back.m_sizeShadow, CSize(-3, 8));
    EXPECT_EQ(back.m_nEdgeWidth, 12);
    EXPECT_EQ(back.m_logPen.lopnWidth.x, 5);
    // The vertical width was set to 7 but comes back as 1; only the horizontal width survives a
    // round trip.
    EXPECT_EQ(back.m_logPen.lopnWidth.y, 1);
}

TEST(EffectArchive, TexturePictureRoundTripsAndOversizedOneFails)
{
    CEffect e;
    e.m_nFlags = CEffect::kFlagFill;
    e.m_nFillType = CEffect::kFillTexture;
    e.m_nTexture = 3;
    ASSERT_TRUE(e.m_dibTexture.InitDibData(24, 5, 3, 0x40));
    // One byte unlike its neighbours shows that the pixels themselves were kept, not just a
    // picture of the right size.
    e.m_dibTexture.m_pBits[1] = 0x99;
    const Bytes b = Store([&](CArchive& ar) { e.Serialize(ar); });
    {
        CEffect back;
        Load(b, nullptr, [&](CArchive& ar) { back.Serialize(ar); });
        ASSERT_TRUE(back.m_dibTexture.IsValid());
        EXPECT_EQ(back.m_dibTexture.GetImgWidth(), 5);
        EXPECT_EQ(back.m_dibTexture.GetImgHeight(), 3);
        EXPECT_EQ(back.m_dibTexture.m_pBits[1], 0x99);
        EXPECT_EQ(back.m_nTexture, 3);
    }
    // A picture that claims more rows than the record holds is refused before anything is made.
    Bytes bad = b;
    // The sum is 72. Changing only the height leaves the pixel data at 3 rows of 16 bytes, 48 in
    // all, while the header now claims 20000 rows, or 320,000 bytes.
    const size_t heightAt = 56 + 4 + 4 + 4 + 4; // fill type, texture number, presence, width
    const int huge = 20000;
    std::memcpy(bad.data() + heightAt, &huge, sizeof huge);
    CEffect back;
    bool failed = false;
    try {
        Load(bad, nullptr, [&](CArchive& ar) { back.Serialize(ar); });
    } catch (CArchiveException* ex) {
        ex->Delete();
        failed = true;
    }
    EXPECT_TRUE(failed);
    // A refused record must not leave a texture that looks usable in the object being loaded.
    EXPECT_FALSE(back.m_dibTexture.IsValid());
}

TEST(EffectArchive, CopyThroughArchiveExchangesAppearances)
{
    doctest::TestDoc doc;
    CPalRect a, b;
    a.m_pPaper = b.m_pPaper = &doc.Paper();
    // Without this flag the record has no shadow section, and the shadow colour set next would not
    // reach the copy.
    a.m_effect.m_nFlags = CEffect::kFlagShadow;
    a.m_effect.m_crShadow = RGB(10, 20, 30);
    a.m_effect.m_logPen.lopnColor = RGB(200, 0, 0);
    // The first argument is the source and the second the target: b's appearance takes on a's
    // flags, shadow colour and pen colour.
    b.CopyThroughArchive(&a.m_effect, &b.m_effect);
    EXPECT_EQ(b.m_effect.m_nFlags, CEffect::kFlagShadow);
    EXPECT_EQ(b.m_effect.m_crShadow, RGB(10, 20, 30));
    EXPECT_EQ(b.m_effect.m_logPen.lopnColor, RGB(200, 0, 0));
}

} // namespace archivetest
