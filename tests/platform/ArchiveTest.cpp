/*
 * Checks the exact bytes CArchive writes and how it behaves on damaged input. Store runs a writing
 * callback over a memory file and returns the bytes, Load runs a reading callback over given
 * bytes, and LoadCause reports which archive exception that raised. Expected or broken archives
 * are put together by hand from small byte helpers and compared or read back. ArShape counts its
 * living instances in one static shared by the tests, so a test has to delete the shapes it makes
 * or loads, or the counts checked later will be off.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Archive.h"
#include "platform/base/Collections.h"
#include "tests/common/TestSupport.h"

// A small tree-shaped class like the page objects: a leaf or a group owning its children.
class ArShape : public CObject {
    // Loading creates objects from the class name found in the archive, which needs this
    // declaration and a constructor without arguments.
    DECLARE_SERIAL(ArShape)
public:
    ArShape() { ++s_alive; }
    ~ArShape() override
    {
        if (m_pChildren) {
            // GetNext moves the position on before it returns the child, so deleting that child
            // does not disturb the walk. Groups among the children free their own children the
            // same way.
            for (POSITION p = m_pChildren->GetHeadPosition(); p;)
                delete m_pChildren->GetNext(p);
            delete m_pChildren;
        }
        --s_alive;
    }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            // The marker is 1 for a leaf and 0 for a group. The children of a group stand between
            // marker and angle, and loading has to follow the same order.
            ar << m_nLock << m_strName << static_cast<int>(m_pChildren ? 0 : 1);
            if (m_pChildren)
                m_pChildren->Serialize(ar);
            ar << m_dAngle;
        } else {
            int leaf = 0;
            ar >> m_nLock >> m_strName >> leaf;
            if (leaf == 0) {
                // Hung on the member before it is filled, so that if reading a child raises, the
                // destructor still finds the list and what it holds.
                m_pChildren = new CObList(10);
                m_pChildren->Serialize(ar, RUNTIME_CLASS(ArShape));
            }
            ar >> m_dAngle;
        }
    }
    int m_nLock = 0;
    CString m_strName;
    double m_dAngle = 0;
    CObList* m_pChildren = nullptr;
    // Counts shapes on the stack as well as those on the heap.
    static int s_alive;
};
int ArShape::s_alive = 0;
// The last argument is the schema number, stored with the class name; an archive naming another
// number is refused with badSchema.
IMPLEMENT_SERIAL(ArShape, CObject, 0)

// A serializable class that is not a shape.
class ArOther : public CObject {
    DECLARE_SERIAL(ArOther)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_n;
        else
            ar >> m_n;
    }
    // The default shows up in the expected bytes as the four bytes 07 00 00 00.
    int m_n = 7;
};
IMPLEMENT_SERIAL(ArOther, CObject, 0)

namespace artest {

using Bytes = std::vector<BYTE>;

template <typename Fn> Bytes Store(Fn fn)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        fn(ar);
        // Pushes the buffered bytes into the file; without it the length read below could fall
        // short.
        ar.Close();
    }
    Bytes out(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

template <typename Fn> void Load(const Bytes& bytes, Fn fn)
{
    // The memory file takes a writable buffer, but the archive on it is opened for loading and the
    // bytes are not changed.
    CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    fn(ar);
}

// The cause of the CArchiveException that loading raises, or -1 when it raises none.
template <typename Fn> int LoadCause(const Bytes& bytes, Fn fn)
{
    try {
        Load(bytes, fn);
    } catch (CArchiveException* e) {
        // Copied out first, because Delete frees the exception.
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

// Low byte first: 0x8001 becomes 01 80.
Bytes Le16(WORD w)
{
    return {static_cast<BYTE>(w), static_cast<BYTE>(w >> 8)};
}
Bytes Le32(DWORD d)
{
    // For example 70000, which is 0x00011170, becomes 70 11 01 00.
    return {static_cast<BYTE>(d), static_cast<BYTE>(d >> 8), static_cast<BYTE>(d >> 16),
            static_cast<BYTE>(d >> 24)};
}
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes Text(const char* s)
{
    // Leaves out the terminating zero, as the archive stores a class name with its length in
    // front.
    return Bytes(s, s + std::strlen(s));
}

// Builds a group of two leaves with the angles 0 and 0.5. The caller owns the group, and deleting
// it deletes both leaves.
ArShape* MakeGroup()
{
    auto* g = new ArShape;
    g->m_strName = "group";
    g->m_pChildren = new CObList(10);
    for (int i = 0; i < 2; ++i) {
        auto* c = new ArShape;
        c->m_strName = "Rectangle";
        c->m_nLock = 0x101;
        c->m_dAngle = 0.5 * i;
        g->m_pChildren->AddTail(c);
    }
    return g;
}

} // namespace artest

// Lengths below 255 take one byte. From there 0xFF announces a 16-bit length, so 300 (0x012C) is
// FF 2C 01, and from 0xFFFE on FF FF FF announces a 32-bit one.
TEST(CArchive, StringLengthPrefixes)
{
    struct Case {
        size_t length;
        artest::Bytes prefix;
    } cases[] = {
        {0, {0x00}},
        {9, {0x09}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {300, {0xFF, 0x2C, 0x01}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        CString s('a', static_cast<int>(c.length));
        artest::Bytes bytes = artest::Store([&](CArchive& ar) { ar << s; });
        // Stops the test on a wrong size, since the next line cuts the prefix out of these bytes.
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_EQ(artest::Bytes(bytes.begin(), bytes.begin() + c.prefix.size()), c.prefix) << c.length;
        CString back;
        artest::Load(bytes, [&](CArchive& ar) { ar >> back; });
        EXPECT_EQ(back, s) << c.length;
    }
}

TEST(CArchive, NumbersAndCountsAreLittleEndian)
{
    artest::Bytes bytes = artest::Store([](CArchive& ar) {
        ar << 0x01020304 << static_cast<WORD>(0xA0B0) << static_cast<BYTE>(0x7F) << 1.0
           << static_cast<LONGLONG>(-2);
        ar.WriteCount(5);
        // The largest count that fits the two-byte form. 0xFFFF is itself the mark for a 32-bit
        // count, so that value and larger ones take six bytes.
        ar.WriteCount(0xFFFE);
        ar.WriteCount(0xFFFF);
        ar.WriteCount(70000);
    });
    artest::Bytes expected = artest::Cat({
        {0x04, 0x03, 0x02, 0x01, 0xB0, 0xA0, 0x7F},
        {0, 0, 0, 0, 0, 0, 0xF0, 0x3F},
        {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0x05, 0x00, 0xFE, 0xFF},
        {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00},
        {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00},
    });
    EXPECT_EQ(bytes, expected);
    // Counts read back only while the bytes left can hold that many elements: pad the data.
    bytes.resize(bytes.size() + 70000);
    artest::Load(bytes, [](CArchive& ar) {
        int i = 0;
        WORD w = 0;
        BYTE b = 0;
        double d = 0;
        LONGLONG ll = 0;
        // Values carry no type in the archive, so the variables must match the order and the
        // widths they were written with.
        ar >> i >> w >> b >> d >> ll;
        EXPECT_EQ(i, 0x01020304);
        EXPECT_EQ(w, 0xA0B0);
        EXPECT_EQ(b, 0x7F);
        EXPECT_EQ(d, 1.0);
        EXPECT_EQ(ll, -2);
        EXPECT_EQ(ar.ReadCount(), 5u);
        EXPECT_EQ(ar.ReadCount(), 0xFFFEu);
        EXPECT_EQ(ar.ReadCount(), 0xFFFFu);
        EXPECT_EQ(ar.ReadCount(), 70000u);
    });
}

TEST(CArchive, ClassTagsAndBackReferences)
{
    auto* a = new ArShape;
    auto* b = new ArShape;
    auto* o = new ArOther;
    a->m_strName = "A";
    b->m_strName = "B";
    artest::Bytes bytes =
        artest::Store([&](CArchive& ar) { ar << a << b << a << static_cast<CObject*>(nullptr) << o; });
    // Leaf record of a shape: lock (4), name (1 + 1), leaf marker (4), angle (8).
    auto record = [](const char* name) {
        return artest::Cat(
            {artest::Le32(0), {1, static_cast<BYTE>(name[0])}, artest::Le32(1), artest::Bytes(8, 0)});
    };
    // Classes and objects draw on one series of numbers, starting at 1. FFFF introduces a new
    // class with schema, name length and name; 0x8001 is the class bit 0x8000 plus class number 1;
    // a plain number points back to an object.
    artest::Bytes expected = artest::Cat({
        artest::Le16(0xFFFF),
        artest::Le16(0),
        artest::Le16(7),
        artest::Text("ArShape"),
        record("A"), // class 1, A 2
        artest::Le16(0x8001),
        record("B"),          // B 3
        artest::Le16(0x0002), // A again
        artest::Le16(0x0000), // null
        artest::Le16(0xFFFF),
        artest::Le16(0),
        artest::Le16(7),
        artest::Text("ArOther"),
        artest::Le32(7),
    });
    EXPECT_EQ(bytes, expected);

    artest::Load(bytes, [](CArchive& ar) {
        // Needed because A is listed twice, which the archive refuses by default.
        ar.SetUniqueObjects(FALSE);
        ArShape *ra = nullptr, *rb = nullptr, *ra2 = nullptr, *rnull = nullptr;
        ArOther* ro = nullptr;
        ar >> ra >> rb >> ra2 >> rnull >> ro;
        ASSERT_TRUE(ra && rb && ro);
        EXPECT_EQ(ra, ra2); // written twice, read back as one object
        EXPECT_EQ(rnull, nullptr);
        EXPECT_EQ(ra->m_strName, "A");
        EXPECT_EQ(rb->m_strName, "B");
        // ra2 points to the same object, so it is not deleted as well.
        delete ra;
        delete rb;
        delete ro;
    });
    delete a;
    delete b;
    delete o;
}

TEST(CArchive, BigIndexesUseTheEscapeTag)
{
    // Class 1, then objects 2, 3, ...: object number n is the (n - 1)th object.
    const int objects = 0x7FFF + 4;
    // Held by value in one block that does not grow while storing: the archive recognises an
    // object by its address.
    std::vector<ArOther> store(objects);
    ArShape shape, shape2; // their class is numbered after every object above
    artest::Bytes bytes = artest::Store([&](CArchive& ar) {
        for (ArOther& o : store)
            ar << &o;
        // Object number n sits at index n - 2. 0x7FFE still fits a 16-bit tag; 0x7FFF is the
        // escape mark itself, so that number and 0x8000 are written as the mark followed by 32
        // bits.
        ar << &store[0x7FFE - 2] << &store[0x7FFF - 2] << &store[0x8000 - 2]; // back references
        ar << &shape << &shape2; // the second names its class by a big tag
    });
    // The three back references follow the objects (each new ArOther is a tag and 4 bytes).
    size_t offset = 2 + 2 + 2 + 7 + 4 + static_cast<size_t>(objects - 1) * 6;
    // The first object takes 17 bytes because it spells out its class, the others 6. The
    // references then take 2 + 6 + 6 = 14.
    artest::Bytes refs(bytes.begin() + offset, bytes.begin() + offset + 14);
    EXPECT_EQ(refs, artest::Cat({artest::Le16(0x7FFE), artest::Le16(0x7FFF), artest::Le32(0x7FFF),
                                 artest::Le16(0x7FFF), artest::Le32(0x8000)}));
    // Classes and objects share the numbers: the shape class is objects + 2.
    DWORD shapeClass = static_cast<DWORD>(objects) + 2;
    const size_t leafRecord = 4 + 1 + 4 + 8; // lock, empty name, leaf marker, angle
    // The last shape is a six-byte class tag and its record of 17 bytes, so its tag starts 23
    // bytes before the end.
    size_t tail = bytes.size() - (6 + leafRecord);
    // In the 32-bit form the class bit moves up to 0x80000000. The class number here is 0x8003 + 2
    // = 0x8005.
    EXPECT_EQ(artest::Bytes(bytes.begin() + tail, bytes.begin() + tail + 6),
              artest::Cat({artest::Le16(0x7FFF), artest::Le32(0x80000000u | shapeClass)}));

    artest::Load(bytes, [&](CArchive& ar) {
        ar.SetUniqueObjects(FALSE);
        std::vector<ArOther*> read(objects);
        for (ArOther*& p : read)
            ar >> p;
        ArOther *r1 = nullptr, *r2 = nullptr, *r3 = nullptr;
        ArShape *s1 = nullptr, *s2 = nullptr;
        ar >> r1 >> r2 >> r3 >> s1 >> s2;
        // The back references give the very objects read before, so the loop over the vector frees
        // them and r1 to r3 are not deleted.
        EXPECT_EQ(r1, read[0x7FFE - 2]);
        EXPECT_EQ(r2, read[0x7FFF - 2]);
        EXPECT_EQ(r3, read[0x8000 - 2]);
        ASSERT_NE(s1, nullptr);
        ASSERT_NE(s2, nullptr);
        EXPECT_NE(s1, s2);
        for (ArOther* p : read)
            delete p;
        delete s1;
        delete s2;
    });
}

TEST(CArchive, GroupTreeRoundTrip)
{
    ArShape* g = artest::MakeGroup();
    artest::Bytes bytes = artest::Store([&](CArchive& ar) { ar << g; });
    // Gone before loading, so the final count concerns the tree that was read alone.
    delete g;
    artest::Load(bytes, [](CArchive& ar) {
        ArShape* r = nullptr;
        ar >> r;
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->m_pChildren, nullptr);
        ASSERT_EQ(r->m_pChildren->GetCount(), 2);
        auto* second = static_cast<ArShape*>(r->m_pChildren->GetTail());
        EXPECT_EQ(second->m_nLock, 0x101);
        EXPECT_EQ(second->m_dAngle, 0.5);
        // Nothing may be left over: reading has to consume exactly what writing produced.
        EXPECT_EQ(ar.GetBytesLeft(), 0u);
        delete r;
    });
    EXPECT_EQ(ArShape::s_alive, 0);
}

TEST(CArchive, BadArchivesRaiseAndFreeWhatWasRead)
{
    ArShape* g = artest::MakeGroup();
    CObList list;
    list.AddTail(g);
    artest::Bytes good = artest::Store([&](CArchive& ar) { list.Serialize(ar); });
    // The list does not own its elements, so the group is deleted by hand, after it has been
    // stored.
    delete g;
    auto readList = [](CArchive& ar) {
        CObList l;
        // When this raises, the loop below is skipped, so whatever had been read must already have
        // been freed for the live count to return to zero.
        l.Serialize(ar, RUNTIME_CLASS(ArShape));
        for (POSITION p = l.GetHeadPosition(); p;)
            delete l.GetNext(p);
    };
    // Every truncation, whatever field it cuts, raises and leaves no object behind.
    for (size_t n = 0; n < good.size(); ++n) {
        artest::Bytes cut(good.begin(), good.begin() + n);
        EXPECT_NE(artest::LoadCause(cut, readList), -1) << "cut at " << n;
        EXPECT_EQ(ArShape::s_alive, 0) << "cut at " << n;
    }
    // The uncut archive loads without an exception, which shows that the cuts caused the failures
    // above.
    EXPECT_EQ(artest::LoadCause(good, readList), -1);

    ArOther other;
    artest::Bytes foreign = artest::Store([&](CArchive& ar) {
        ar.WriteCount(1);
        ar << &other;
    });
    // The archives begin with a count, as the list reader expects, and go wrong right there or in
    // the first object's tag or class. A count of 500 with 20 bytes behind it, for instance, is
    // refused as endOfFile.
    struct Case {
        const char* what;
        artest::Bytes bytes;
        int cause;
    } cases[] = {
        {"a class that is not the expected base", foreign, CArchiveException::badClass},
        {"a count larger than the bytes left", artest::Cat({artest::Le16(500), artest::Bytes(20, 0)}),
         CArchiveException::endOfFile},
        {"a big count larger than the bytes left",
         artest::Cat({artest::Le16(0xFFFF), artest::Le32(0xFFFFFFF0)}), CArchiveException::endOfFile},
        {"an unknown class",
         artest::Cat({artest::Le16(1), artest::Le16(0xFFFF), artest::Le16(0), artest::Le16(5),
                      artest::Text("Nope!")}),
         CArchiveException::badClass},
        {"a different schema",
         artest::Cat({artest::Le16(1), artest::Le16(0xFFFF), artest::Le16(3), artest::Le16(7),
                      artest::Text("ArShape"), artest::Bytes(30, 0)}),
         CArchiveException::badSchema},
        {"a reference to an object never read", artest::Cat({artest::Le16(1), artest::Le16(0x0005)}),
         CArchiveException::badIndex},
        {"a class tag naming no class", artest::Cat({artest::Le16(1), artest::Le16(0x8003)}),
         CArchiveException::badIndex},
        {"a big tag naming no class",
         artest::Cat({artest::Le16(1), artest::Le16(0x7FFF), artest::Le32(0x80001234)}),
         CArchiveException::badIndex},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(artest::LoadCause(c.bytes, readList), c.cause) << c.what;
        EXPECT_EQ(ArShape::s_alive, 0) << c.what;
    }
}

TEST(CArchive, StringLongerThanTheDataIsRefusedBeforeAllocating)
{
    // The prefix announces 0x7FFFFFF0 characters, close to two gigabytes, while three follow.
    artest::Bytes bytes = artest::Cat({{0xFF, 0xFF, 0xFF}, artest::Le32(0x7FFFFFF0), artest::Text("abc")});
    EXPECT_EQ(artest::LoadCause(bytes,
                                [](CArchive& ar) {
                                    CString s;
                                    ar >> s;
                                }),
              CArchiveException::endOfFile);
}

TEST(CArchive, DeepNestingIsRefusedInsteadOfOverflowingTheStack)
{
    // A chain of groups, each holding one group: far deeper than anything a user builds.
    const int depth = CArchive::kMaxObjectDepth + 10;
    artest::Bytes bytes;
    auto add = [&](const artest::Bytes& b) { bytes.insert(bytes.end(), b.begin(), b.end()); };
    for (int i = 0; i < depth; ++i) {
        // The outermost group introduces the class; the inner ones name it by number.
        add(i == 0 ? artest::Cat(
                         {artest::Le16(0xFFFF), artest::Le16(0), artest::Le16(7), artest::Text("ArShape")})
                   : artest::Le16(0x8001));
        // No angles are added, since the depth limit should strike before one is read. Without the
        // limit the data would run out and the cause would be endOfFile, not badIndex.
        add(artest::Cat({artest::Le32(0), {0}, artest::Le32(0), artest::Le16(1)})); // a group of one
    }
    int cause = artest::LoadCause(bytes, [](CArchive& ar) {
        ArShape* s = nullptr;
        ar >> s;
        delete s;
    });
    EXPECT_EQ(cause, CArchiveException::badIndex);
    EXPECT_EQ(ArShape::s_alive, 0);
}

TEST(CArchive, ReferencesBackMakeNoSecondOwnerAndNoCycle)
{
    // On the stack, so one shape stays alive throughout and the counts below are 1 and not 0.
    ArShape a;
    CObList list;
    list.AddTail(&a);
    list.AddTail(&a);
    artest::Bytes twice = artest::Store([&](CArchive& ar) { list.Serialize(ar); });
    list.RemoveAll();
    auto readList = [](BOOL unique) {
        // Captures the flag by value, because the outer call has returned by the time the reader
        // runs.
        return [unique](CArchive& ar) {
            ar.SetUniqueObjects(unique);
            CObList l;
            l.Serialize(ar, RUNTIME_CLASS(ArShape));
            EXPECT_EQ(l.GetHead(), l.GetTail());
            // Head and tail are the same object here, so one delete is enough.
            delete l.GetHead();
        };
    };
    // By default one object listed twice is refused: each object has one owner.
    EXPECT_EQ(artest::LoadCause(twice, readList(TRUE)), CArchiveException::badIndex);
    EXPECT_EQ(ArShape::s_alive, 1); // only the local one
    EXPECT_EQ(artest::LoadCause(twice, readList(FALSE)), -1);
    EXPECT_EQ(ArShape::s_alive, 1);

    // A group whose child is the group itself would own itself; refused even where sharing is allowed.
    artest::Bytes cycle = artest::Cat({artest::Le16(0xFFFF),
                                       artest::Le16(0),
                                       artest::Le16(7),
                                       artest::Text("ArShape"),
                                       artest::Le32(0),
                                       {0},
                                       artest::Le32(0),
                                       artest::Le16(1),
                                       artest::Le16(0x0002),
                                       artest::Bytes(8, 0)});
    // The class has number 1 and the group number 2, so the child reference 0x0002 names the group
    // while it is still being read.
    int cause = artest::LoadCause(cycle, [](CArchive& ar) {
        ar.SetUniqueObjects(FALSE);
        ArShape* s = nullptr;
        ar >> s;
        delete s;
    });
    EXPECT_EQ(cause, CArchiveException::badIndex);
    EXPECT_EQ(ArShape::s_alive, 1);
}

TEST(CArchive, DamagedBytesOnlyEverRaiseTheArchiveException)
{
    CObList list;
    for (int i = 0; i < 3; ++i)
        list.AddTail(artest::MakeGroup());
    artest::Bytes good = artest::Store([&](CArchive& ar) { list.Serialize(ar); });
    for (POSITION p = list.GetHeadPosition(); p;)
        delete list.GetNext(p);
    // Fixed seed: the same damaged archives on every run.
    unsigned seed = 12345;
    // Unsigned arithmetic wraps by definition, so the series is the same everywhere; the values
    // lie in 0 to 32767.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    int raised = 0;
    for (int round = 0; round < 3000; ++round) {
        artest::Bytes bad = good;
        int flips = 1 + static_cast<int>(next() % 3);
        // A byte may be replaced by its own value, or one place hit twice, so a round can change
        // fewer bytes than it draws.
        for (int f = 0; f < flips; ++f)
            bad[next() % bad.size()] = static_cast<BYTE>(next());
        // An exception of another type is not caught here and fails the test.
        try {
            artest::Load(bad, [](CArchive& ar) {
                CObList l;
                l.Serialize(ar, RUNTIME_CLASS(ArShape));
                for (POSITION p = l.GetHeadPosition(); p;)
                    delete l.GetNext(p);
            });
        } catch (CArchiveException* e) {
            e->Delete();
            ++raised;
        }
        // Checked in each round whether loading raised or not, so the first leak is reported with
        // the round that caused it.
        ASSERT_EQ(ArShape::s_alive, 0) << "round " << round;
    }
    // Most damage is noticed; the rest changes values (names, angles) without breaking the structure.
    EXPECT_GT(raised, 1000);
}

TEST(CArchive, TruncatedFileOnDisk)
{
    std::string dir = mvtest::MakeTempDir("archive");
    std::string path = dir + "/objects.bin";
    ArShape* g = artest::MakeGroup();
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        ar << g;
        // The archive closes before the file, because closing it writes out what is still
        // buffered.
        ar.Close();
        f.Close();
    }
    delete g;
    std::string whole = mvtest::ReadFile(path);
    ASSERT_GT(whole.size(), 10u);
    // The last field stored is the group's eight-byte angle, so the cut leaves five bytes of it
    // and the failure comes at the very end of the load.
    ASSERT_TRUE(mvtest::WriteFile(path, whole.substr(0, whole.size() - 3)));

    CFile f(path.c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    ArShape* r = nullptr;
    try {
        ar >> r;
        ADD_FAILURE() << "a truncated archive loaded";
        delete r;
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        // The message names the file, which the archive can take from the file on disk beneath it.
        EXPECT_NE(e->GetMessageText().Find("objects.bin"), -1);
        e->Delete();
    }
    EXPECT_EQ(ArShape::s_alive, 0);
    // The file itself is left as it was.
    EXPECT_EQ(mvtest::ReadFile(path).size(), whole.size() - 3);
}

TEST(CArchive, LoadingFlushPutsTheFileAtTheNextUnreadByte)
{
    artest::Bytes bytes = artest::Store([](CArchive& ar) { ar << 1 << 2 << 3; });
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    int v = 0;
    ar >> v;
    // The archive may have read ahead into its buffer; flushing while loading moves the file back
    // to the first byte not yet handed out, here 4 after one int.
    ar.Flush();
    EXPECT_EQ(file.GetPosition(), 4u);
    int raw = 0;
    // Reads past the archive, straight from the file, and so gets the second number.
    file.Read(&raw, 4);
    EXPECT_EQ(raw, 2);
}
