// A saved page opens again: every kind of page object comes back where it was and saves the same
// page part a second time, the items' "Contents" and storages stay readable by an independent
// reader, Save writes back into the opened file, and damaged documents, documents without a page
// and compound files of other programs are refused with a message that leaves the page, its title
// and its modified flag as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dibcore/Dib.h"
#include "document/PalEllipse.h"
#include "document/PalItem.h"
#include "document/PalLine.h"
#include "document/PalOleObj.h"
#include "document/PalRect.h"
#include "imagectl/ImageCommands.h"
#include "platform/ole/Storage.h"
#include "tests/common/TestSupport.h"
#include "tests/ole/OleTestSupport.h"
#include "tests/textctl/TextState.h"
#include "tests/view/ViewTestSupport.h"
#include "tests/window/ClipboardTestSupport.h"
#include "textctl/TextCommands.h"

namespace documentfiletest {

namespace fs = std::filesystem;
using viewtest::ViewFixture;

// The elements of a compound file as the independent reader lists them: path -> "storage <clsid>"
// or "stream <hex>".
std::map<std::string, std::string> Elements(const std::string& path)
{
    std::map<std::string, std::string> out;
    std::istringstream in(oletest::ListWithOlefile(path));
    for (std::string line; std::getline(in, line);) {
        // "<kind> <path, spaces and all> <value>"
        const size_t first = line.find(' '), last = line.rfind(' ');
        if (first == std::string::npos || last <= first)
            continue;
        out[line.substr(first + 1, last - first - 1)] = line.substr(0, first) + " " + line.substr(last + 1);
    }
    return out;
}

// One pixel of a 24-bit picture (rows bottom-up, blue first).
void Put(CDib& dib, int x, int y, COLORREF c)
{
    BYTE* p = dib.RowBits(dib.GetImgHeight() - 1 - y) + 3 * x;
    p[0] = GetBValue(c);
    p[1] = GetGValue(c);
    p[2] = GetRValue(c);
}

// One copy of a compound file with an element taken out, written through our own storage.
bool WithoutElement(const std::string& from, const std::string& to, const std::string& storage,
                    const std::string& element)
{
    IStorage* root = nullptr;
    if (FAILED(StgOpenStorage(from.c_str(), nullptr, STGM_READWRITE, nullptr, 0, &root)))
        return false;
    IStorage* where = root;
    if (!storage.empty() && FAILED(root->OpenStorage(storage.c_str(), STGM_READWRITE, &where))) {
        root->Release();
        return false;
    }
    bool ok = SUCCEEDED(where->DestroyElement(element.c_str()));
    if (where != root)
        where->Release();
    ok = ok && SUCCEEDED(root->SetFilePath(to.c_str())) && SUCCEEDED(root->Commit(0));
    root->Release();
    return ok;
}

// The bytes a record writer puts into an archive.
std::string Written(const std::function<void(CArchive&)>& write)
{
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        write(ar);
        ar.Close();
    }
    std::string bytes(static_cast<size_t>(mem.GetLength()), '\0');
    mem.SeekToBegin();
    mem.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

std::string ReadStream(IStorage* root, const char* name)
{
    IStream* s = nullptr;
    if (FAILED(root->OpenStream(name, STGM_READ, &s)))
        return std::string();
    std::string bytes(static_cast<size_t>(s->GetSize()), '\0');
    ULONG read = 0;
    s->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    s->Release();
    return bytes.substr(0, read);
}

// One copy of a document whose page part ends otherwise: its last `drop` bytes replaced by tail.
bool WithPageEnd(const std::string& from, const std::string& to, size_t drop, const std::string& tail)
{
    IStorage* root = nullptr;
    if (FAILED(StgOpenStorage(from.c_str(), nullptr, STGM_READWRITE, nullptr, 0, &root)))
        return false;
    std::string page = ReadStream(root, "Page");
    bool ok = page.size() >= drop;
    page = page.substr(0, page.size() - std::min(drop, page.size())) + tail;
    IStream* s = nullptr;
    ok = ok && SUCCEEDED(root->CreateStream("Page", STGM_READWRITE | STGM_CREATE, &s));
    ULONG written = 0;
    ok = ok && SUCCEEDED(s->Write(page.data(), static_cast<ULONG>(page.size()), &written)) &&
         written == page.size();
    if (s)
        s->Release();
    ok = ok && SUCCEEDED(root->SetFilePath(to.c_str())) && SUCCEEDED(root->Commit(0));
    root->Release();
    return ok;
}

class DocumentFile : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        HostControlsAt100(800, 600);
        m_folder = mvtest::MakeTempDir("docfile");
        // The page is not saved when an open asks; every other message is kept.
        MvSetModalHook([this](MvModalQuestion& q) {
            if (q.text.Find("Save changes") == 0)
                return IDNO;
            m_messages.push_back(q.text.GetString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        MvSetModalHook(nullptr);
        ViewFixture::TearDown();
    }

    // A picture whose companion mask cuts out its left half (transparent) and softens a band.
    CPalOleObj* AddCutOut(const CRect& rect, BOOL bFrame)
    {
        const std::string path = m_folder + "/cut" + std::to_string(m_pictures++) + ".bmp";
        CDib picture, mask;
        EXPECT_TRUE(picture.InitDibData(24, 60, 40, 0));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                Put(picture, x, y, RGB(200, x * 4, y * 6));
        EXPECT_TRUE(picture.SaveDibData(path.c_str()));
        EXPECT_TRUE(mask.InitDibData(24, 60, 40, 0));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                Put(mask, x, y, x < 30 ? RGB(0, 0, 0) : x < 36 ? RGB(128, 128, 128) : RGB(255, 255, 255));
        EXPECT_TRUE(mask.SaveDibData((path + ".rgn").c_str()));
        CPalOleObj* pObj = AddHosted(rect, CPalObj::kKindImage, imagectl::kImageProgID);
        EXPECT_TRUE(pObj->GetItem()->InitImageOcx(path.c_str(), FALSE, bFrame));
        return pObj;
    }
    CPalOleObj* AddText(const CRect& rect)
    {
        CPalOleObj* pObj = AddHosted(rect, CPalObj::kKindText, textctl::kTextProgID);
        IPersistStorage* ps = nullptr;
        EXPECT_EQ(S_OK, pObj->GetItem()->m_lpObject->QueryInterface(IID_IPersistStorage,
                                                                      reinterpret_cast<void**>(&ps)));
        IStorage* stg = texttest::StorageWith(
            texttest::StateWriter::Record({texttest::TextRunRecord{"Saved page", 1, 240, 0x0000C0}}, {1}).bytes);
        EXPECT_EQ(S_OK, ps->Load(stg));
        stg->Release();
        ps->Release();
        // Effects of the text: a shadow and a fill.
        pObj->m_effect.m_nFlags |= CEffect::kFlagShadow;
        pObj->m_effect.m_nShadowKind = 1;
        pObj->m_effect.m_crShadow = RGB(90, 90, 90);
        pObj->m_effect.m_sizeShadow = CSize(4, 3);
        pObj->m_effect.m_nFlags |= CEffect::kFlagFill;
        pObj->m_effect.m_nFillType = CEffect::kFillColour;
        pObj->m_effect.m_crFill = RGB(250, 240, 120);
        return pObj;
    }
    void SelectOnly(std::initializer_list<CPalObj*> objs)
    {
        bool first = true;
        for (CPalObj* p : objs) {
            View().SelectPalObj(p, first ? FALSE : TRUE, TRUE);
            first = false;
        }
    }
    // Every kind of page object, some of them turned and mirrored.
    void ComposeEveryKind()
    {
        AddCutOut(CRect(20, 20, 140, 100), FALSE);
        CPalOleObj* frame = AddCutOut(CRect(160, 20, 280, 100), TRUE);
        frame->Flip(FALSE, TRUE);
        AddText(CRect(300, 20, 480, 90));
        CPalObj* rect = AddRect(20, 140, 140, 220);
        rect->m_effect.m_nFlags |= CEffect::kFlagFill;
        rect->m_effect.m_nFillType = CEffect::kFillColour;
        rect->m_effect.m_crFill = RGB(30, 160, 60);
        rect->RotateBy(0.4);
        rect->SetLockState(1);
        auto* ellipse = new CPalEllipse(160, 140, &Paper());
        ellipse->SetRect(160, 140, 280, 210);
        ellipse->m_effect.m_nFlags |= CEffect::kFlagFill;
        ellipse->m_effect.m_nFillType = CEffect::kFillColour;
        ellipse->m_effect.m_crFill = RGB(200, 60, 60);
        ellipse->Flip(TRUE, FALSE);
        Paper().AddObject(ellipse, FALSE);
        auto* line = new CPalLine(300, 140, &Paper());
        line->SetRect(300, 140, 470, 230);
        line->m_effect.m_nLineStart = 1;
        line->m_effect.m_nLineEnd = 2;
        line->m_effect.m_logPen.lopnWidth = CPoint(4, 4);
        Paper().AddObject(line, FALSE);
        // A group of a rectangle and an ellipse, turned as a whole.
        CPalObj* a = AddRect(40, 260, 120, 320);
        a->m_effect.m_nFlags |= CEffect::kFlagFill;
        a->m_effect.m_nFillType = CEffect::kFillColour;
        a->m_effect.m_crFill = RGB(40, 40, 200);
        auto* b = new CPalEllipse(140, 270, &Paper());
        b->SetRect(140, 270, 220, 340);
        Paper().AddObject(b, FALSE);
        SelectOnly({a, b});
        Paper().Group(&View());
        auto* group = static_cast<CPalObj*>(View().m_selection.GetHead());
        group->RotateBy(0.3);
        group->InvalidateChange(&View());
        // Another program's picture, pasted as the picture alone: an item without an object.
        auto* pasted = new CPalOleObj(CRect(300, 260, 360, 310), &Paper());
        pasted->SetKind(CPalObj::kKindEmbedded);
        auto* pItem = new CPalItem(&Doc(), pasted);
        pasted->SetItem(pItem);
        Paper().m_objects.AddTail(pasted);
        EXPECT_TRUE(pItem->SetStaticPicture(cliptest::Packed24(6, 5)));
        View().m_selection.RemoveAll();
        View().m_selectionOrder.RemoveAll();
        Doc().ClearUndo();
        Doc().SetModifiedFlag(TRUE);
    }
    // The view's pixels on a grid: the same size of view, the page at 100 % from its corner.
    std::vector<COLORREF> Look()
    {
        SetClient(800, 600);
        View().SetZoom(100.0f, FALSE, CRect(-1, -1, -1, -1));
        View().ScrollByDelta(-1000, -1000);
        Paint();
        std::vector<COLORREF> out;
        for (int y = 0; y < 380; y += 2)
            for (int x = 0; x < 520; x += 2)
                out.push_back(Pixel(x, y));
        return out;
    }
    std::string SaveAs(const std::string& name)
    {
        const std::string path = m_folder + "/" + name;
        EXPECT_TRUE(Doc().OnSaveDocument(path.c_str()));
        Doc().SetPathName(path.c_str(), FALSE);
        return path;
    }
    BOOL Open(const std::string& path)
    {
        m_messages.clear();
        return m_app->OpenDocumentFile(path.c_str()) != nullptr;
    }

    std::string m_folder;
    std::vector<std::string> m_messages;
    int m_pictures = 0;
};

TEST_F(DocumentFile, EveryKindOfObjectComesBackAndSavesTheSamePage)
{
    ComposeEveryKind();
    const std::vector<COLORREF> composed = Look();
    const std::string first = SaveAs("page.orv");
    std::vector<CRect> rects;
    std::vector<double> angles;
    std::vector<int> kinds;
    for (CPalObj* p : viewtest::ObjectsOf(Paper())) {
        rects.push_back(p->m_rect);
        angles.push_back(p->m_dAngle);
        kinds.push_back(p->GetKind());
    }

    // In a fresh page, as File > Open reaches it.
    View().StartNewPage();
    ASSERT_TRUE(Paper().m_objects.IsEmpty());
    ASSERT_TRUE(Open(first)) << (m_messages.empty() ? "" : m_messages[0]);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(Doc().GetTitle(), "page.orv");
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_EQ(Doc().GetUndoCount(), 0);
    EXPECT_EQ(dynamic_cast<CMainFrame*>(m_app->m_pMainWnd)->m_nWorkMode, 2);
    const std::vector<CPalObj*> back = viewtest::ObjectsOf(Paper());
    ASSERT_EQ(back.size(), rects.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i]->GetKind(), kinds[i]) << i;
        EXPECT_EQ(back[i]->m_rect, rects[i]) << i;
        EXPECT_DOUBLE_EQ(back[i]->m_dAngle, angles[i]) << i;
        EXPECT_EQ(back[i]->m_pPaper, &Paper()) << i;
    }
    BOOL h = FALSE, v = FALSE;
    back[1]->GetFlip(h, v);
    EXPECT_TRUE(!h && v);
    back[4]->GetFlip(h, v);
    EXPECT_TRUE(h && !v);
    EXPECT_EQ(back[3]->GetLockState(), 1);
    ASSERT_TRUE(back[6]->IsGroup());
    EXPECT_EQ(back[6]->m_pChildren->GetCount(), 2);
    EXPECT_EQ(static_cast<CPalLine*>(back[5])->m_effect.m_nLineEnd, 2);
    auto* pasted = dynamic_cast<CPalOleObj*>(back[7]);
    ASSERT_NE(pasted, nullptr);
    EXPECT_TRUE(pasted->GetItem()->IsStatic());
    // The page looks as it did: the cut-out's transparent half, the text, the shapes; the pictures
    // were saved whole (a JPEG of them would be off by several levels).
    const std::vector<COLORREF> reopened = Look();
    ASSERT_EQ(reopened.size(), composed.size());
    int off = 0;
    for (size_t i = 0; i < reopened.size(); ++i) {
        const COLORREF x = reopened[i], y = composed[i];
        const bool far = std::abs(GetRValue(x) - GetRValue(y)) > 1 || std::abs(GetGValue(x) - GetGValue(y)) > 1 ||
               std::abs(GetBValue(x) - GetBValue(y)) > 1;
        off += far;
    }
    EXPECT_EQ(off, 0);
    // The text is a text control again, with its words.
    auto* text = dynamic_cast<CPalOleObj*>(back[2]);
    ASSERT_NE(text, nullptr);
    const std::string words = m_folder + "/words.txt";
    EXPECT_EQ(1, text->GetItem()->TextCommand(textctl::TXT_WRITE_FILE, reinterpret_cast<LONG_PTR>(words.c_str()),
                                              textctl::TXT_FORMAT_PLAIN));
    EXPECT_EQ(mvtest::ReadFile(words), "Saved page");

    // Saved again from the opened page: the same page part, the items as an earlier reader knows them.
    const std::string second = SaveAs("again.orv");
    const auto a = Elements(first), b = Elements(second);
    ASSERT_TRUE(a.count("Page")) << oletest::ListWithOlefile(first);
    EXPECT_EQ(a.at("Page"), b.at("Page"));
    ASSERT_TRUE(a.count("Contents"));
    // Three items: the picture, the frame and the text, each a storage holding the control's state;
    // the pasted picture has no object to save and travels in the page part.
    const std::string contents = a.at("Contents");
    EXPECT_EQ(contents.substr(0, std::string("stream 03000000").size()), "stream 03000000");
    EXPECT_NE(contents.find("4350616c4974656d"), std::string::npos) << "no record of class CPalItem";
    int storages = 0;
    for (const auto& [name, value] : a)
        if (name.rfind("Embedding ", 0) == 0 && name.find('/') == std::string::npos) {
            ++storages;
            EXPECT_EQ(value.rfind("storage", 0), 0u) << name;
            EXPECT_TRUE(a.count(name + "/Contents")) << name;
            EXPECT_EQ(b.count(name), 1u) << name;
        }
    EXPECT_EQ(storages, 3);
}

TEST_F(DocumentFile, SaveWritesBackIntoTheOpenedDocument)
{
    AddText(CRect(40, 40, 200, 100));
    AddRect(40, 140, 120, 200);
    Doc().SetModifiedFlag(TRUE);
    const std::string path = SaveAs("inplace.orv");
    View().StartNewPage();
    ASSERT_TRUE(Open(path));
    AddRect(300, 300, 360, 360);
    Doc().SetModifiedFlag(TRUE);
    // No question: Save writes into the file it came from.
    m_messages.clear();
    ASSERT_TRUE(Doc().OnFileSave());
    EXPECT_TRUE(m_messages.empty()) << m_messages[0];
    View().StartNewPage();
    ASSERT_TRUE(Open(path));
    EXPECT_EQ(viewtest::ObjectsOf(Paper()).size(), 3u);
    EXPECT_EQ(viewtest::ObjectsOf(Paper()).back()->m_rect, CRect(300, 300, 360, 360));
}

TEST_F(DocumentFile, ADocumentThatCannotBeOpenedChangesNothing)
{
    AddCutOut(CRect(20, 20, 140, 100), FALSE);
    AddText(CRect(160, 20, 300, 80));
    AddRect(20, 140, 140, 220);
    const std::string good = SaveAs("good.orv");
    const std::string bytes = mvtest::ReadFile(good);
    ASSERT_GT(bytes.size(), 2048u);

    struct Case {
        std::string name;
        std::string says;
    };
    std::vector<Case> cases;
    for (size_t cut : {size_t(8), size_t(600), bytes.size() / 2, bytes.size() - 1}) {
        const std::string name = "cut" + std::to_string(cut) + ".orv";
        ASSERT_TRUE(mvtest::WriteFile(m_folder + "/" + name, bytes.substr(0, cut)));
        cases.push_back({name, "damaged"});
    }
    ASSERT_TRUE(WithoutElement(good, m_folder + "/nopage.orv", "", "Page"));
    cases.push_back({"nopage.orv", "holds no page"});
    ASSERT_TRUE(WithoutElement(good, m_folder + "/nocontents.orv", "", "Contents"));
    cases.push_back({"nocontents.orv", "damaged"});
    ASSERT_TRUE(WithoutElement(good, m_folder + "/nostate.orv", "Embedding 1", "Contents"));
    cases.push_back({"nostate.orv", "damaged"});
    // A compound file of another program, whatever its name.
    {
        IStorage* other = nullptr;
        const std::string path = m_folder + "/letter.doc";
        ASSERT_EQ(S_OK, StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE, 0, &other));
        IStream* s = nullptr;
        ASSERT_EQ(S_OK, other->CreateStream("WordDocument", STGM_CREATE | STGM_READWRITE, &s));
        ULONG written = 0;
        s->Write("text", 4, &written);
        s->Release();
        ASSERT_EQ(S_OK, other->Commit(0));
        other->Release();
        cases.push_back({"letter.doc", "not a Mirovel document"});
    }

    // The page in the editor: a saved document, one more object, modified or not.
    View().StartNewPage();
    ASSERT_TRUE(Open(good));
    for (BOOL modified : {FALSE, TRUE}) {
        if (modified) {
            AddRect(400, 400, 450, 450);
            Doc().SetModifiedFlag(TRUE);
        }
        const std::vector<CPalObj*> before = viewtest::ObjectsOf(Paper());
        const std::vector<COLORREF> look = Look();
        int items = 0;
        for (POSITION pos = Doc().GetStartPosition(); pos; Doc().GetNextItem(pos))
            ++items;
        for (const Case& c : cases) {
            const std::string path = m_folder + "/" + c.name;
            EXPECT_FALSE(Open(path)) << c.name;
            ASSERT_EQ(m_messages.size(), 1u) << c.name;
            EXPECT_NE(m_messages[0].find(path), std::string::npos) << m_messages[0];
            EXPECT_NE(m_messages[0].find(c.says), std::string::npos) << c.name << ": " << m_messages[0];
            EXPECT_EQ(viewtest::ObjectsOf(Paper()), before) << c.name;
            EXPECT_EQ(Doc().GetTitle(), "good.orv") << c.name;
            EXPECT_EQ(Doc().GetPathName(), CString(good.c_str())) << c.name;
            EXPECT_EQ(Doc().IsModified(), modified) << c.name;
            int now = 0;
            for (POSITION pos = Doc().GetStartPosition(); pos; Doc().GetNextItem(pos))
                ++now;
            EXPECT_EQ(now, items) << c.name;
        }
        EXPECT_EQ(Look(), look);
    }
    // The good file is still good and was not touched.
    EXPECT_EQ(mvtest::ReadFile(good), bytes);
}

// A record of the page's extent as a writer of some version lays it out: tag, version, length,
// the fields, then whatever that version adds.
std::string ExtentRecord(UINT tag, WORD version, const CPageType::Extent& e, const std::string& more = {})
{
    return Written([&](CArchive& ar) {
        ar << tag << version << static_cast<UINT>(32 + more.size());
        ar << e.nOrientation << e.nPaperType << e.nPaperWidth << e.nPaperHeight;
        ar << e.nMarginLeft << e.nMarginTop << e.nMarginRight << e.nMarginBottom;
        ar << e.nDesktopWidth << e.nDesktopHeight << static_cast<int>(e.bShowPaper);
        ar.Write(more.data(), static_cast<UINT>(more.size()));
    });
}

TEST_F(DocumentFile, ADocumentOpensOnThePageItWasSavedOn)
{
    CPageType& pt = Doc().m_pageType;
    CPageType::Extent saved = pt.GetExtent();
    saved.nOrientation = 2;
    saved.nPaperType = 8;
    saved.nPaperWidth = 700;
    saved.nPaperHeight = 520;
    saved.nMarginLeft = 10;
    saved.nMarginBottom = 40;
    saved.nDesktopWidth = 1341;
    saved.nDesktopHeight = 1098;
    saved.bShowPaper = TRUE;
    pt.SetExtent(saved);
    View().StartNewPage();
    const CRect placed = AddCutOut(CRect(83, 7, 203, 87), FALSE)->m_rect;
    AddRect(400, 300, 480, 380);
    Doc().SetModifiedFlag(TRUE);
    const std::string path = SaveAs("extent.orv");
    // The record follows the objects: the page part ends with it.
    IStorage* root = nullptr;
    ASSERT_EQ(S_OK, StgOpenStorage(path.c_str(), nullptr, STGM_READ, nullptr, 0, &root));
    const std::string page = ReadStream(root, "Page");
    root->Release();
    const std::string record = Written([&](CArchive& ar) { CPageType::WriteExtent(ar, saved); });
    ASSERT_GT(page.size(), record.size());
    EXPECT_EQ(page.substr(page.size() - record.size()), record);
    const UINT tag = *reinterpret_cast<const UINT*>(record.data());

    // Pages of other extents are in the editor when each document opens, as after composing a
    // larger photograph.
    CPageType::Extent other = saved;
    other.nPaperWidth = 900;
    other.nPaperHeight = 640;
    other.nDesktopWidth = 2877;
    other.nDesktopHeight = 2231;
    other.bShowPaper = FALSE;
    CPageType::Extent later = saved;
    later.nDesktopWidth = 1500;
    struct Case {
        const char* name;
        std::string tail; // the page part's end in place of the record
        CPageType::Extent opensOn;
    };
    const Case cases[] = {
        {"saved.orv", record, saved},
        // Written before the extent was kept: the page stays as it is.
        {"older.orv", "", other},
        // A later writer's additions are passed over.
        {"later.orv", ExtentRecord(tag, 2, later, std::string(9, '\x5a')), later},
    };
    for (const Case& c : cases) {
        const std::string copy = m_folder + "/" + c.name;
        ASSERT_TRUE(WithPageEnd(path, copy, record.size(), c.tail)) << c.name;
        pt.SetExtent(other);
        View().StartNewPage();
        ASSERT_TRUE(Open(copy)) << c.name << ": " << (m_messages.empty() ? "" : m_messages[0]);
        EXPECT_TRUE(pt.GetExtent() == c.opensOn) << c.name;
        EXPECT_EQ(Doc().GetCanvasSize(),
                  c.opensOn.bShowPaper ? CSize(std::max(c.opensOn.nDesktopWidth, c.opensOn.nPaperWidth),
                                               std::max(c.opensOn.nDesktopHeight, c.opensOn.nPaperHeight))
                                       : CSize(c.opensOn.nDesktopWidth, c.opensOn.nDesktopHeight))
            << c.name;
        EXPECT_EQ(Doc().GetPaperSize(), CSize(c.opensOn.nPaperWidth, c.opensOn.nPaperHeight)) << c.name;
        const std::vector<CPalObj*> objs = viewtest::ObjectsOf(Paper());
        ASSERT_EQ(objs.size(), 2u) << c.name;
        EXPECT_EQ(objs[0]->m_rect, placed) << c.name;
        EXPECT_EQ(objs[1]->m_rect, CRect(400, 300, 480, 380)) << c.name;
        EXPECT_FALSE(Doc().IsModified()) << c.name;
    }
    // The opened extent is the document's own: the settings the user chose stay as they were, and
    // a new page starts from them; so does one after a large picture grew the desktop.
    const auto chosen = [] {
        CPageType profile;
        return profile.GetExtent();
    };
    const CPageType::Extent before = chosen();
    ASSERT_FALSE(before.nDesktopWidth == saved.nDesktopWidth && before.nPaperWidth == saved.nPaperWidth);
    auto startsFromTheSettings = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_TRUE(chosen() == before) << "the settings took the page's extent";
        ASSERT_TRUE(View().OfferNewPage());
        EXPECT_EQ(Doc().GetPaperSize(), CSize(before.nPaperWidth, before.nPaperHeight));
        EXPECT_EQ(CSize(pt.m_nDesktopWidth, pt.m_nDesktopHeight), CSize(before.nDesktopWidth, before.nDesktopHeight));
    };
    ASSERT_TRUE(Open(path));
    EXPECT_TRUE(pt.GetExtent() == saved);
    startsFromTheSettings("a document opened");
    {
        CDib large;
        ASSERT_TRUE(large.InitDibData(24, 3000, 2000, 0));
        const std::string picture = m_folder + "/large.bmp";
        ASSERT_TRUE(large.SaveDibData(picture.c_str()));
        ASSERT_TRUE(View().InsertImageFile(picture.c_str(), FALSE, FALSE, 0, 0, TRUE, TRUE));
        ASSERT_GT(pt.m_nDesktopWidth, before.nDesktopWidth) << "the desktop did not grow for the picture";
        startsFromTheSettings("a large picture inserted");
    }

    // Records that no writer makes are refused as damage, and the page stays as it was.
    CPageType::Extent noWidth = saved, tooDeep = saved, noDesk = saved;
    noWidth.nPaperWidth = 0;
    tooDeep.nDesktopHeight = CPageType::kMaxExtentSide + 1;
    noDesk.nDesktopWidth = -5;
    const std::pair<const char*, std::string> damaged[] = {
        {"tag.orv", ExtentRecord(tag ^ 1u, 1, saved)},
        {"version0.orv", ExtentRecord(tag, 0, saved)},
        {"nowidth.orv", ExtentRecord(tag, 1, noWidth)},
        {"toodeep.orv", ExtentRecord(tag, 1, tooDeep)},
        {"nodesk.orv", ExtentRecord(tag, 1, noDesk)},
        {"short.orv", record.substr(0, record.size() - 3)},
        {"trailing.orv", record + "x"},
        {"stub.orv", record.substr(0, 5)},
    };
    pt.SetExtent(other);
    View().StartNewPage();
    AddRect(10, 10, 50, 50);
    for (const auto& [name, tail] : damaged) {
        const std::string copy = m_folder + "/" + name;
        ASSERT_TRUE(WithPageEnd(path, copy, record.size(), tail)) << name;
        EXPECT_FALSE(Open(copy)) << name;
        ASSERT_EQ(m_messages.size(), 1u) << name;
        EXPECT_NE(m_messages[0].find("damaged"), std::string::npos) << name << ": " << m_messages[0];
        EXPECT_TRUE(pt.GetExtent() == other) << name;
        EXPECT_EQ(viewtest::ObjectsOf(Paper()).size(), 1u) << name;
    }
}

} // namespace documentfiletest
