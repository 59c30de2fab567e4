// Compound files: a document's stream "Contents" and one storage per item, checked with an
// independent reader, and saves that fail without harming the file already on disk.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "tests/common/TestSupport.h"
#include "tests/ole/OleTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Two lowercase digits per byte, high half first and no separators, which is how ListWithOlefile's
// Python script prints stream bytes, so expected and listed text compare directly. "memo" becomes
// 6d656d6f.
std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Unsigned matters: where plain char is signed, a byte such as 0xE7 from UTF-8 text would
    // shift to a negative index into digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Returns void because the ASSERT macros need it. A failed ASSERT leaves just this helper, so the
// caller runs on with the failure recorded.
void PutStream(IStorage* stg, const char* name, const std::string& bytes)
{
    IStream* s = nullptr;
    ASSERT_EQ(S_OK, stg->CreateStream(name, STGM_CREATE | STGM_READWRITE, &s));
    ULONG written = 0;
    ASSERT_EQ(S_OK, s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written));
    EXPECT_EQ(bytes.size(), written);
    s->Release();
}

// Opens the stream afresh, so reading starts at its first byte whatever position an earlier
// pointer had. A failed open gives the text "<missing>", which shows up plainly in a failed
// comparison.
std::string GetStream(IStorage* stg, const char* name)
{
    IStream* s = nullptr;
    if (FAILED(stg->OpenStream(name, STGM_READ, &s)))
        return "<missing>";
    std::string out(static_cast<size_t>(s->GetSize()), '\0');
    ULONG got = 0;
    s->Read(out.data(), static_cast<ULONG>(out.size()), &got);
    // Trimmed to what was really read, so a short read gives a shorter string instead of one
    // padded with zeros.
    out.resize(got);
    s->Release();
    return out;
}

// Files in a folder, to see that a failed save leaves no temporary file behind.
std::vector<std::string> FolderEntries(const std::string& dir)
{
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // The directory iterator promises no order, so sorting is what lets callers compare against a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// The document of the test: "Contents" holding the item count, and each item's storage written
// by its control (the test control module, through its persistence interface).
class Document : public oletest::RegisteredModule {
protected:
    // Saves a document with controls whose texts are given; returns the commit's result.
    HRESULT Save(const std::string& path, const std::vector<std::string>& texts)
    {
        IStorage* root = nullptr;
        // Transacted, so what is written below is held back until Commit; the test of a save
        // failing halfway relies on the old file staying readable up to then.
        HRESULT hr = StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_TRANSACTED, 0, &root);
        if (FAILED(hr))
            return hr;
        DWORD count = static_cast<DWORD>(texts.size());
        // The count goes in as the DWORD's raw four bytes in machine order: two items give
        // 02000000 on a little-endian machine.
        PutStream(root, "Contents", std::string(reinterpret_cast<const char*>(&count), sizeof count));
        for (size_t i = 0; i < texts.size(); ++i) {
            COleDispatchDriver ctl;
            EXPECT_TRUE(ctl.CreateDispatch(testctl::kProgID));
            // These byte strings tell InvokeHelper how to read its variable arguments, so each
            // must match what is passed: a character pointer for VTS_BSTR, an int for VTS_I4.
            // Hence the cast from size_t below, which would otherwise pass a wider value.
            static const BYTE oneText[] = VTS_BSTR;
            static const BYTE oneLong[] = VTS_I4;
            BOOL ok;
            ctl.InvokeHelper(testctl::DISPID_SetText, DISPATCH_METHOD, VT_BOOL, &ok, oneText,
                             texts[i].c_str());
            LONG n;
            // Gives each control its own number, 1 for the first and 2 for the second. It comes
            // back as the first four bytes of the control's saved state, so swapped items would be
            // noticed.
            ctl.InvokeHelper(testctl::DISPID_Touch, DISPATCH_METHOD, VT_I4, &n, oneLong,
                             static_cast<int>(i + 1));
            IPersistStorage* persist = nullptr;
            EXPECT_EQ(S_OK, ctl.m_lpDispatch->QueryInterface(IID_IPersistStorage,
                                                             reinterpret_cast<void**>(&persist)));
            std::string name = "Embedding " + std::to_string(i + 1);
            IStorage* item = nullptr;
            EXPECT_EQ(S_OK, root->CreateStorage(name.c_str(), STGM_CREATE | STGM_READWRITE, &item));
            // FALSE says this is not the storage the control was loaded from. SaveCompleted must
            // follow to end the saving state, and its null means the control gets no new storage
            // to hold on to. Both come before the item is released.
            EXPECT_EQ(S_OK, persist->Save(item, FALSE));
            persist->SaveCompleted(nullptr);
            item->Release();
            persist->Release();
        }
        // The result is kept so that root is released whether or not the commit worked, and the
        // caller still sees why it failed.
        hr = root->Commit(0);
        root->Release();
        return hr;
    }
};

// Checks the same file twice: byte for byte through olefile, then by loading the second item into
// a new control. A mistake shared by our writer and our reader would pass the second check but not
// the first.
TEST_F(Document, TwoItemsAreReadBackByAnIndependentReader)
{
    std::string dir = mvtest::MakeTempDir("doc");
    std::string path = dir + "/two.orv";
    // The second text is not ASCII: its two characters take six bytes in UTF-8, so a length
    // counted in characters would be caught.
    ASSERT_EQ(S_OK, Save(path, {"first picture", "第二"}));
    EXPECT_EQ(S_OK, StgIsStorageFile(path.c_str()));

    // The control's expected record: its number, the text's length in bytes, then the text without
    // a terminator. For item 2 on a little-endian machine that is 02000000, 06000000,
    // e7acace4ba8c.
    auto state = [](LONG value, const std::string& text) {
        LONG len = static_cast<LONG>(text.size());
        return Hex(std::string(reinterpret_cast<const char*>(&value), 4) +
                   std::string(reinterpret_cast<const char*>(&len), 4) + text);
    };
    const std::string clsid = "5C1E0A31-7B42-4D19-9A61-2F03C48E51B7";
    // The script sorts paths element by element, so a storage comes before the streams inside it,
    // and "Contents" before "Embedding 1".
    const std::string expected = "stream Contents 02000000\n"
                                 "storage Embedding 1 " +
                                 clsid +
                                 "\n"
                                 "stream Embedding 1/Contents " +
                                 state(1, "first picture") +
                                 "\n"
                                 "storage Embedding 2 " +
                                 clsid +
                                 "\n"
                                 "stream Embedding 2/Contents " +
                                 state(2, "第二") + "\n";
    EXPECT_EQ(expected, oletest::ListWithOlefile(path));

    // And through our own reader, into fresh controls.
    IStorage* root = nullptr;
    ASSERT_EQ(S_OK, StgOpenStorage(path.c_str(), nullptr, STGM_READ, nullptr, 0, &root));
    std::vector<CString> streams, storages;
    // Just the direct children are listed: the "Contents" inside each item does not appear among
    // the root's streams.
    root->GetElementNames(&streams, &storages);
    EXPECT_EQ((std::vector<CString>{"Contents"}), streams);
    EXPECT_EQ((std::vector<CString>{"Embedding 1", "Embedding 2"}), storages);
    IStorage* item = nullptr;
    ASSERT_EQ(S_OK, root->OpenStorage("Embedding 2", STGM_READ, &item));
    CLSID cls;
    ReadClassStg(item, &cls);
    EXPECT_EQ(testctl::CLSID_TestCtl, cls);
    COleDispatchDriver ctl;
    // The control is created from the class id read out of the file, not from the known name, so
    // the stored id has to be usable by itself.
    ASSERT_TRUE(ctl.CreateDispatch(cls));
    IPersistStorage* persist = nullptr;
    ASSERT_EQ(S_OK,
              ctl.m_lpDispatch->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist)));
    EXPECT_EQ(S_OK, persist->Load(item));
    persist->Release();
    CString text;
    ctl.InvokeHelper(testctl::DISPID_GetText, DISPATCH_METHOD, VT_BSTR, &text, nullptr);
    EXPECT_EQ(CString("第二"), text);
    item->Release();
    root->Release();
}

TEST_F(Document, ADocumentWithoutItemsHoldsTheCountZero)
{
    std::string path = mvtest::MakeTempDir("empty") + "/none.orv";
    // With no texts the loop in Save does not run, but the count is still written, as four zero
    // bytes.
    ASSERT_EQ(S_OK, Save(path, {}));
    EXPECT_EQ("stream Contents 00000000\n", oletest::ListWithOlefile(path));
}

TEST_F(Document, ASaveIntoAFolderThatCannotExistFailsAndCreatesNothing)
{
    // Tests run as root, for whom permission bits are no obstacle: the folder here is a path
    // through a regular file, which no user can create anything under.
    std::string dir = mvtest::MakeTempDir("notdir");
    std::string plain = dir + "/plain";
    ASSERT_TRUE(mvtest::WriteFile(plain, "x"));
    EXPECT_EQ(STG_E_PATHNOTFOUND, Save(plain + "/doc.orv", {"a"}));
    EXPECT_EQ((std::vector<std::string>{"plain"}), FolderEntries(dir));
    // Here the parent folder is simply absent. The save must give the same error and must not
    // create "missing" on the way.
    EXPECT_EQ(STG_E_PATHNOTFOUND, Save(dir + "/missing/doc.orv", {"a"}));
    EXPECT_EQ((std::vector<std::string>{"plain"}), FolderEntries(dir));
}

TEST_F(Document, ASaveThatFailsHalfwayLeavesTheEarlierFileIntact)
{
    std::string dir = mvtest::MakeTempDir("halfway");
    std::string path = dir + "/doc.orv";
    ASSERT_EQ(S_OK, Save(path, {"earlier"}));
    const std::string before = mvtest::ReadFile(path);
    // Makes sure there is a real file to lose, so that the comparison after the failed save means
    // something.
    ASSERT_GT(before.size(), 1024u);

    // A file-size limit stops the writing of the new file part of the way through, as a full
    // disk would; it holds for root too.
    std::string big(200000, 'p');
    struct rlimit old {};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard one stays as it was, so the old value can be put
    // back without special rights. Each text alone is 200000 bytes, far above 8192.
    small.rlim_cur = 8192;
    // Crossing the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error that Save can return, so this must come before the limit is set.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    HRESULT hr = Save(path, {big, big});
    // Put back before anything is checked: the limit covers the whole process and is inherited by
    // the children it starts, and ListWithOlefile writes a script and runs Python.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(STG_E_MEDIUMFULL, hr);
    EXPECT_EQ(before, mvtest::ReadFile(path));
    // Any temporary file used for the new version must be gone too, leaving just the document.
    EXPECT_EQ((std::vector<std::string>{"doc.orv"}), FolderEntries(dir));
    EXPECT_NE(std::string::npos, oletest::ListWithOlefile(path).find(Hex("earlier")));

    // Without the limit the same save succeeds and replaces the file.
    ASSERT_EQ(S_OK, Save(path, {big, big}));
    EXPECT_NE(before, mvtest::ReadFile(path));
    EXPECT_EQ((std::vector<std::string>{"doc.orv"}), FolderEntries(dir));
}

TEST(Storage, ReadingBrokenFilesFailsClearly)
{
    std::string dir = mvtest::MakeTempDir("broken");
    // A deliberately non-null value, never followed, so that the check for null below proves the
    // failing open cleared it.
    IStorage* stg = reinterpret_cast<IStorage*>(1);
    EXPECT_EQ(STG_E_FILENOTFOUND,
              StgOpenStorage((dir + "/absent.orv").c_str(), nullptr, STGM_READ, nullptr, 0, &stg));
    EXPECT_EQ(nullptr, stg);

    std::string text = dir + "/text.orv";
    mvtest::WriteFile(text, "this is not a compound file at all, just some words");
    EXPECT_EQ(STG_E_INVALIDHEADER, StgOpenStorage(text.c_str(), nullptr, STGM_READ, nullptr, 0, &stg));
    // S_FALSE is a success code, so FAILED() would not tell this answer from S_OK; callers have to
    // compare with S_OK.
    EXPECT_EQ(S_FALSE, StgIsStorageFile(text.c_str()));

    // A real document cut short at several places.
    IStorage* root = nullptr;
    std::string good = dir + "/good.orv";
    ASSERT_EQ(S_OK, StgCreateDocfile(good.c_str(), STGM_CREATE | STGM_READWRITE, 0, &root));
    // This stream and the 70000-byte one below are over the format's 4096-byte cutoff for small
    // streams, so both occupy ordinary sectors and the file is long enough for every cut below.
    PutStream(root, "Contents", std::string(5000, 'c'));
    IStorage* sub = nullptr;
    ASSERT_EQ(S_OK, root->CreateStorage("Embedding 1", STGM_READWRITE, &sub));
    PutStream(sub, "Contents", std::string(70000, 'd'));
    sub->Release();
    ASSERT_EQ(S_OK, root->Commit(0));
    root->Release();
    const std::string bytes = mvtest::ReadFile(good);
    // The cuts leave an empty file, the 8-byte signature alone, the 512-byte header alone, half
    // the file, and all but the last 512 bytes. Each must fail at opening, not later when a stream
    // is read.
    for (size_t keep : {size_t(0), size_t(8), size_t(512), bytes.size() / 2, bytes.size() - 512}) {
        std::string cut = dir + "/cut.orv";
        mvtest::WriteFile(cut, bytes.substr(0, keep));
        stg = nullptr;
        HRESULT hr = StgOpenStorage(cut.c_str(), nullptr, STGM_READ, nullptr, 0, &stg);
        EXPECT_TRUE(FAILED(hr)) << "kept " << keep << " of " << bytes.size();
        EXPECT_EQ(nullptr, stg);
    }
}

TEST(Storage, NamesModesAndStreamsBehave)
{
    IStorage* root = nullptr;
    // Without a path the storage lives in memory, so these checks touch no file.
    ASSERT_EQ(S_OK, StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE, 0, &root));
    IStream* s = nullptr;
    const char* badNames[] = {"", "a/b", "a\\b", "a:b", "a!b", "0123456789012345678901234567890X"};
    for (const char* name : badNames) {
        EXPECT_EQ(STG_E_INVALIDNAME, root->CreateStream(name, STGM_CREATE, &s)) << name;
    }
    ASSERT_EQ(S_OK, root->CreateStream("0123456789012345678901234567890", 0, &s)); // 31 is the limit
    s->Release();
    ASSERT_EQ(S_OK, root->CreateStream("data", 0, &s));
    s->Release();
    // Without STGM_CREATE an existing name is refused instead of replaced.
    EXPECT_EQ(STG_E_FILEALREADYEXISTS, root->CreateStream("data", 0, &s));
    // Streams read what was written, from where they are placed.
    ASSERT_EQ(S_OK, root->OpenStream("data", STGM_READWRITE, &s));
    ASSERT_EQ(S_OK, s->Write("abcdef", 6, nullptr));
    ULONGLONG pos = 0;
    // Four back from the end of six bytes is position 2. The read then asks for 8 bytes, gets the
    // 4 that remain and still returns S_OK, so callers must look at the count. The zeroed buffer
    // ends the text.
    ASSERT_EQ(S_OK, s->Seek(-4, STREAM_SEEK_END, &pos));
    EXPECT_EQ(2u, pos);
    char buf[8] = {};
    ULONG got = 0;
    ASSERT_EQ(S_OK, s->Read(buf, 8, &got));
    EXPECT_EQ(4u, got);
    EXPECT_STREQ("cdef", buf);
    EXPECT_EQ(STG_E_INVALIDFUNCTION, s->Seek(-1, STREAM_SEEK_SET, nullptr));
    s->Release();
    IStorage* wrongKind = nullptr;
    // Names are looked up by kind: "data" exists, but as a stream, so opening it as a storage
    // finds nothing.
    EXPECT_EQ(STG_E_FILENOTFOUND, root->OpenStorage("data", STGM_READ, &wrongKind));
    EXPECT_EQ(S_OK, root->DestroyElement("data"));
    EXPECT_EQ(STG_E_FILENOTFOUND, root->OpenStream("data", STGM_READ, &s));
    root->Release();

    // An existing file is not replaced unless asked.
    std::string existing = mvtest::MakeTempDir("exists") + "/x.orv";
    mvtest::WriteFile(existing, "keep me");
    EXPECT_EQ(STG_E_FILEALREADYEXISTS, StgCreateDocfile(existing.c_str(), STGM_READWRITE, 0, &root));
    EXPECT_EQ("keep me", mvtest::ReadFile(existing));
}

TEST(Storage, AStreamRefusesPositionsAndSizesItCannotHoldAndKeepsItsBytes)
{
    IStorage* root = nullptr;
    ASSERT_EQ(S_OK, StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE, 0, &root));
    IStream* s = nullptr;
    EXPECT_EQ(STG_E_INVALIDPOINTER, root->CreateStream("nowhere", 0, nullptr));
    EXPECT_EQ(STG_E_INVALIDPOINTER, root->CreateStorage("nowhere", 0, nullptr));
    ASSERT_EQ(S_OK, root->CreateStream("data", 0, &s));
    ASSERT_EQ(S_OK, s->Write("abc", 3, nullptr));
    ULONGLONG pos = 0;
    // A position far past the end is allowed, since seeking alone stores nothing. Moving on from
    // it by LLONG_MAX would overflow a signed 64-bit position, so that is refused.
    ASSERT_EQ(S_OK, s->Seek(LLONG_MAX - 2, STREAM_SEEK_SET, &pos));
    EXPECT_EQ(STG_E_INVALIDFUNCTION, s->Seek(LLONG_MAX, STREAM_SEEK_CUR, nullptr));
    // Starts at a value other than zero, to show that the refused write sets it. Eight bytes from
    // LLONG_MAX - 2 would end beyond LLONG_MAX.
    ULONG written = 99;
    EXPECT_EQ(STG_E_MEDIUMFULL, s->Write("12345678", 8, &written));
    EXPECT_EQ(0u, written);
    EXPECT_EQ(STG_E_MEDIUMFULL, s->SetSize(ULLONG_MAX));
    // Neither the refused write nor the refused resize may change the stream: it keeps its 3
    // bytes.
    EXPECT_EQ(3u, s->GetSize());
    s->Release();
    EXPECT_EQ("abc", GetStream(root, "data"));
    root->Release();
}

TEST(Storage, AStreamGrownPastItsEndHoldsZerosInTheGap)
{
    IStorage* root = nullptr;
    ASSERT_EQ(S_OK, StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE, 0, &root));
    IStream* s = nullptr;
    ASSERT_EQ(S_OK, root->CreateStream("data", 0, &s));
    // Memory that held other bytes before, so that a gap left uncleared would show them.
    const std::string noise(1 << 16, '\x5A');
    ASSERT_EQ(S_OK, s->Write(noise.data(), static_cast<ULONG>(noise.size()), nullptr));
    ASSERT_EQ(S_OK, s->SetSize(0));
    // Placed at the start explicitly, so the test does not depend on whether shrinking moves the
    // position left at 65536 by the noise.
    ASSERT_EQ(S_OK, s->Seek(0, STREAM_SEEK_SET, nullptr));
    ASSERT_EQ(S_OK, s->Write("ab", 2, nullptr));
    ASSERT_EQ(S_OK, s->Seek(5000, STREAM_SEEK_SET, nullptr));
    ASSERT_EQ(S_OK, s->Write("c", 1, nullptr));
    ASSERT_EQ(S_OK, s->SetSize(9000));
    s->Release();
    // Two bytes and 4998 zeros reach offset 5000, where "c" stands; 3999 more zeros make 9000. One
    // gap comes from writing past the end, the other from SetSize.
    const std::string expected = "ab" + std::string(4998, '\0') + "c" + std::string(3999, '\0');
    const std::string got = GetStream(root, "data");
    // Must stop the test on a difference, because the mismatch below takes no end for got and
    // would run past a shorter one.
    ASSERT_EQ(expected.size(), got.size());
    // The offset of the first byte that differs, the size when none does.
    EXPECT_EQ(std::mismatch(expected.begin(), expected.end(), got.begin()).first - expected.begin(),
              static_cast<std::ptrdiff_t>(expected.size()));
    root->Release();
}

TEST(Storage, AStorageKeptInMemoryIsWrittenOnceItIsGivenAFile)
{
    IStorage* root = nullptr;
    ASSERT_EQ(S_OK, StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE, 0, &root));
    PutStream(root, "Contents", "memo");
    EXPECT_EQ(S_OK, root->Commit(0)); // nothing to write yet
    EXPECT_TRUE(root->GetFilePath().IsEmpty());
    std::string path = mvtest::MakeTempDir("later") + "/saved.orv";
    // Shows that the first commit created nothing here; the file must come from the second, which
    // still has the stream written before the path was known.
    ASSERT_FALSE(fs::exists(path));
    ASSERT_EQ(S_OK, root->SetFilePath(path.c_str()));
    ASSERT_EQ(S_OK, root->Commit(0));
    root->Release();
    EXPECT_EQ("stream Contents " + Hex("memo") + "\n", oletest::ListWithOlefile(path));
}

TEST(Storage, AFileOpenedForReadingIsNotWrittenBack)
{
    std::string path = mvtest::MakeTempDir("ro") + "/r.orv";
    IStorage* root = nullptr;
    ASSERT_EQ(S_OK, StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE, 0, &root));
    PutStream(root, "Contents", "abc");
    ASSERT_EQ(S_OK, root->Commit(0));
    root->Release();
    ASSERT_EQ(S_OK, StgOpenStorage(path.c_str(), nullptr, STGM_READ, nullptr, 0, &root));
    EXPECT_EQ("abc", GetStream(root, "Contents"));
    IStream* s = nullptr;
    // STGM_CREATE does not override the read-only opening of the root.
    EXPECT_EQ(STG_E_ACCESSDENIED, root->CreateStream("more", STGM_CREATE, &s));
    ASSERT_EQ(S_OK, root->OpenStream("Contents", STGM_READ, &s));
    EXPECT_EQ(STG_E_ACCESSDENIED, s->Write("x", 1, nullptr));
    s->Release();
    // Refused even though nothing was changed, unlike a storage in memory, whose commit without a
    // path succeeds.
    EXPECT_EQ(STG_E_ACCESSDENIED, root->Commit(0));
    root->Release();
}

} // namespace
