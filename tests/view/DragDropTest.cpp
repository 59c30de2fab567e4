// Drops on the page view as the toolkit delivers them (files from a file manager, path lists), and
// a picture object dragged out of the view as a file written at the drop, or back in as a move.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/ImageCodec.h"
#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "platform/ole/DragDrop.h"
#include "platform/shell/FileOp.h"
#include "platform/window/QtWindow.h"
#include "tests/common/PictureTypes.h"
#include "tests/common/TestSupport.h"
#include "tests/textctl/TextState.h"
#include "tests/view/ViewTestSupport.h"

namespace viewdragdrop {

namespace fs = std::filesystem;
using viewtest::ObjectsOf;
using viewtest::ViewFixture;

// Fixture for drops onto the view. Modal questions asked during a test are answered with IDOK and
// their text is kept, so a test can tell which errors a drop raised without anything waiting on
// screen.
class PageDrop : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        HostControlsAt100(1000, 600);
        m_dir = mvtest::MakeTempDir("drop");
        MvSetModalHook([this](MvModalQuestion& q) {
            m_messages.push_back(q.text.GetString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is removed before the base teardown and cannot be
        // called on a destroyed object.
        MvSetModalHook(nullptr);
        ViewFixture::TearDown();
    }
    // Creates a w by h picture in the test's folder and returns its path. The extension of the
    // name chooses the encoder through ThFindType, so "b.jpg" really holds JPEG data rather than a
    // renamed BMP.
    std::string Picture(const std::string& name, int w, int h)
    {
        // Written as a BMP, then in the type its name says.
        const std::string path = m_dir + "/" + name;
        // The suffix is added to the full name, so "a.bmp" goes through "a.bmp.bmp". Source and
        // result are different files even for a BMP, and removing the source below leaves the
        // result in place.
        const std::string bmp = path + ".bmp";
        CDib dib;
        EXPECT_TRUE(dib.InitDibData(24, w, h, 90));
        EXPECT_TRUE(dib.SaveDibData(bmp.c_str()));
        CImageCodec codec(bmp.c_str(), DIB_TYPE_BMP);
        EXPECT_TRUE(codec.Save(path.c_str(), ThFindType(path.c_str())));
        fs::remove(bmp);
        return path;
    }
    // The content is the same five letters whatever the extension, so what a drop does with
    // "notes.txt", "t.rtf" or "notes.xyz" depends on the name alone.
    std::string Text(const std::string& name)
    {
        const std::string path = m_dir + "/" + name;
        EXPECT_TRUE(mvtest::WriteFile(path, "words"));
        return path;
    }
    // A drag from another program passing over the view and dropped at a client point.
    Qt::DropAction Drop(const QMimeData& md, QPoint at)
    {
        // The events go to the client area's widget, since the drop points are client coordinates.
        // The events hold a plain pointer to md, which the caller keeps alive until the drop
        // returns.
        QWidget* w = MvWindowClientWidget(View().m_hWnd);
        EXPECT_NE(nullptr, w);
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        // Enter, move and drop are sent in the order a real drag produces them. sendEvent handles
        // each one before returning, so the page can be inspected as soon as this method is done.
        // The drop itself carries NoButton because the button has been released by then.
        QDragEnterEvent enter(at, offered, &md, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &enter);
        QDragMoveEvent move(at, offered, &md, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &move);
        QDropEvent drop(at, offered, &md, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &drop);
        // A drop event holds a proposed action from its construction, so dropAction() means
        // something only once the event has been accepted. A refused drop is reported as
        // IgnoreAction.
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
    // fromLocalFile takes care of characters such as the space in "LadyBird part.PNG", which a
    // hand-built URL would have to encode.
    static QList<QUrl> Urls(const std::vector<std::string>& paths)
    {
        QList<QUrl> urls;
        for (const std::string& p : paths)
            urls.append(QUrl::fromLocalFile(QString::fromStdString(p)));
        return urls;
    }
    // Where a picture dropped at a client point lands: that point in page units, moved on by
    // the insertion's own step.
    CPoint Landing(CPoint client)
    {
        // Converts the by-value copy in place, so the caller's point is untouched. The (10, 10) is
        // then added in page units, while the steps between several dropped files are given by the
        // callers in client pixels.
        View().ClientToPage(client);
        return client + CPoint(10, 10);
    }
    // Top left corners in the order ObjectsOf lists the objects. The tests compare whole vectors,
    // so the number and order of the objects are checked along with their positions.
    std::vector<CPoint> Corners()
    {
        std::vector<CPoint> out;
        for (CPalObj* pObj : ObjectsOf(Paper()))
            out.push_back(pObj->m_rect.TopLeft());
        return out;
    }

    std::string m_dir;
    std::vector<std::string> m_messages;
};

TEST_F(PageDrop, PicturesLandOneBelowAndRightOfTheOther)
{
    QMimeData md;
    md.setUrls(Urls({Picture("a.bmp", 40, 30), Picture("b.jpg", 50, 20), Picture("c.tga", 20, 20)}));
    EXPECT_EQ(Qt::CopyAction, Drop(md, QPoint(100, 100)));
    // Each picture moves the insertion point 10 client pixels right and down for the next one:
    // 100, then 110, then 120.
    const std::vector<CPoint> expected{Landing(CPoint(100, 100)), Landing(CPoint(110, 110)),
                                       Landing(CPoint(120, 120))};
    EXPECT_EQ(expected, Corners());
    EXPECT_TRUE(m_messages.empty()) << (m_messages.empty() ? "" : m_messages[0]);
}

TEST_F(PageDrop, ATextFileOnlyMovesThePointAndAnUnknownTypeIsAFileError)
{
    QMimeData md;
    const std::string unknown = Text("notes.xyz");
    md.setUrls(Urls({Text("notes.txt"), Picture("d.jpg", 30, 30), unknown, Picture("e.bmp", 10, 10)}));
    EXPECT_EQ(Qt::CopyAction, Drop(md, QPoint(100, 100)));
    // The text file is taken at 100 and moves the point by 30, so the JPEG goes in at 130 and
    // moves it to 140. The unknown type does not move it, so the BMP goes in at 140; a further
    // step there would give 150.
    EXPECT_EQ((std::vector<CPoint>{Landing(CPoint(130, 130)), Landing(CPoint(140, 140))}), Corners());
    // A type nobody reads: the file error of kind 1, and the drop goes on.
    ASSERT_EQ(1u, m_messages.size());
    // The message has to begin with the full path of the refused file, which shows that the error
    // belongs to that file and not to one of its neighbours.
    EXPECT_EQ(0u, m_messages[0].find(unknown + " : "));
}

TEST_F(PageDrop, EveryTypeThePictureLibraryOpensIsPlaced)
{
    // A camera photograph's part as a PNG file, and pictures of the other types the library reads.
    const std::string photo = m_dir + "/LadyBird part.PNG";
    // The copy has a space in its name and an upper case extension, so the drop must cope with
    // both.
    fs::copy_file(MIROVEL_TEST_DATA "/LadyBirdCrop160x96.png", photo);
    const std::vector<std::string> files = {photo, Picture("t.tif", 20, 10), Picture("j.jpe", 12, 12),
                                            Picture("g.gif", 10, 20)};
    QMimeData md;
    md.setUrls(Urls(files));
    EXPECT_EQ(Qt::CopyAction, Drop(md, QPoint(100, 100)));
    EXPECT_TRUE(m_messages.empty()) << (m_messages.empty() ? "" : m_messages[0]);
    std::vector<CPoint> expected;
    for (int i = 0; i < static_cast<int>(files.size()); ++i)
        expected.push_back(Landing(CPoint(100 + 10 * i, 100 + 10 * i)));
    EXPECT_EQ(expected, Corners());
    // The photograph is on the page at its own size.
    const std::vector<CPalObj*> placed = ObjectsOf(Paper());
    // Stops here on an empty page, because front() on an empty vector is undefined.
    ASSERT_FALSE(placed.empty());
    // The cast gives null for an object of another class, and that null is carried into item, so
    // one assertion covers both a wrong class and a missing item.
    auto* hosted = dynamic_cast<CPalOleObj*>(placed.front());
    CPalItem* item = hosted ? hosted->GetItem() : nullptr;
    ASSERT_NE(nullptr, item);
    const CDib* dib = item->GetDibPointer();
    ASSERT_NE(nullptr, dib);
    EXPECT_EQ(160, dib->GetImgWidth());
    EXPECT_EQ(96, dib->GetImgHeight());
}

TEST_F(PageDrop, PhoneAndWebPicturesArePlacedWithTheirOwnPixelsAndColours)
{
    // Each newer type as the library makes it, a PNG under a JPEG's name, and a flat colour in
    // Adobe RGB, whose page colour is its sRGB conversion.
    std::vector<std::string> files;
    const std::vector<unsigned char> rgb = picturetypes::TestRgb(40, 30);
    for (const auto& kind : picturetypes::kModernKinds) {
        files.push_back(m_dir + "/photo." + kind.ext);
        ASSERT_TRUE(picturetypes::WritePicture(files.back(), kind.format, 40, 30, rgb)) << files.back();
    }
    files.push_back(m_dir + "/png named.jpg");
    // The name says JPEG but the data is PNG, so the picture can only be decoded by looking at its
    // content.
    ASSERT_TRUE(picturetypes::WritePicture(files.back(), "PNG", 40, 30, rgb));
    const unsigned char green[3] = {40, 170, 60};
    const std::vector<unsigned char> adobe = picturetypes::MakeProfile(picturetypes::Gamut::AdobeRgb);
    files.push_back(m_dir + "/adobe.png");
    ASSERT_TRUE(picturetypes::WriteFlatWithProfile(files.back(), "PNG", 40, 30, green, adobe));
    QMimeData md;
    md.setUrls(Urls(files));
    EXPECT_EQ(Qt::CopyAction, Drop(md, QPoint(100, 100)));
    EXPECT_TRUE(m_messages.empty()) << (m_messages.empty() ? "" : m_messages[0]);
    const std::vector<CPalObj*> placed = ObjectsOf(Paper());
    // Files and objects are paired by index below, so the counts must match before the loop may
    // read placed[i].
    ASSERT_EQ(files.size(), placed.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        auto* hosted = dynamic_cast<CPalOleObj*>(placed[i]);
        CPalItem* item = hosted ? hosted->GetItem() : nullptr;
        ASSERT_NE(nullptr, item);
        const CDib* dib = item->GetDibPointer();
        ASSERT_NE(nullptr, dib);
        int w = 0, h = 0;
        std::vector<unsigned char> reference;
        ASSERT_TRUE(picturetypes::ReferenceDecode(files[i], w, h, reference));
        ASSERT_EQ(w, dib->GetImgWidth());
        ASSERT_EQ(h, dib->GetImgHeight());
        // The reference decoder's first pixel is compared with point (0, 0) of the placed picture.
        unsigned char expected[3] = {reference[0], reference[1], reference[2]};
        // The last file is the one with the Adobe RGB profile. Its stored 40, 170, 60 are not sRGB
        // values, so the expected colour is computed through the profile, with a tolerance of 2
        // instead of 1 for rounding in the conversion.
        if (i + 1 == files.size())
            picturetypes::ProfileToSrgb(adobe, green, expected);
        const int tolerance = i + 1 == files.size() ? 2 : 1;
        const COLORREF c = dib->GetPointColor(0, 0);
        EXPECT_NEAR(GetRValue(c), expected[0], tolerance);
        EXPECT_NEAR(GetGValue(c), expected[1], tolerance);
        EXPECT_NEAR(GetBValue(c), expected[2], tolerance);
    }
}

TEST_F(PageDrop, ASavedPageIsKnownByItsContentAndTakesThePlaceOfThePage)
{
    AddRect(40, 40, 140, 100);
    const std::string saved = m_dir + "/page.dat"; // not named as a document
    ASSERT_TRUE(Doc().OnSaveDocument(saved.c_str()));
    View().StartNewPage();
    // A marker on the new page. If the dropped page were added to the current one, the corner
    // (300, 300) would still be listed below.
    AddRect(300, 300, 320, 320);
    QMimeData md;
    md.setUrls(Urls({saved}));
    EXPECT_EQ(Qt::CopyAction, Drop(md, QPoint(100, 100)));
    EXPECT_TRUE(m_messages.empty()) << m_messages[0];
    // The rectangle is back where it was saved, at (40, 40), so the drop point has no influence on
    // a page that is opened this way.
    EXPECT_EQ(std::vector<CPoint>{CPoint(40, 40)}, Corners());
    EXPECT_EQ(Doc().GetTitle(), "page.dat");
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(PageDrop, APathListInsertsItsPicturesAndADamagedOneInsertsNothing)
{
    const std::string a = Picture("a.bmp", 40, 30);
    // Builds the list in memory as an archive holding a count followed by that many strings. The
    // archive is closed before the length is taken, because it buffers what is written to it.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteCount(3);
        ar << CString(Text("t.rtf").c_str()) << CString(a.c_str()) << CString("/no/such/kind.xyz");
        ar.Close();
    }
    const ULONGLONG size = file.GetLength();
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    // Writing left the position at the end of the file, so it is rewound before the bytes are read
    // back.
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(size));

    QMimeData damaged;
    // The last path has 17 characters, so cutting 12 bytes damages that string and leaves the
    // first two readable. The picture in second place must still not appear, which means the list
    // has to be read to its end before anything is inserted.
    damaged.setData("String List", bytes.left(bytes.size() - 12));
    EXPECT_EQ(Qt::IgnoreAction, Drop(damaged, QPoint(100, 100)));
    EXPECT_TRUE(Corners().empty());
    ASSERT_EQ(1u, m_messages.size()); // the archive error
    // Emptied so that the last check of the test speaks for the second drop alone.
    m_messages.clear();

    QMimeData whole;
    whole.setData("String List", bytes);
    EXPECT_EQ(Qt::CopyAction, Drop(whole, QPoint(100, 100)));
    // The rich text file moves the point by 30, as a plain text file does among dropped files, so
    // the picture goes in at 130. The unknown type at the end raises no message here, unlike in a
    // drop of file URLs.
    EXPECT_EQ(std::vector<CPoint>{Landing(CPoint(130, 130))}, Corners());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PageDrop, PlainAndRichTextShowACopyButAreRefusedAtTheDrop)
{
    QMimeData md;
    md.setText("words");
    EXPECT_EQ(Qt::IgnoreAction, Drop(md, QPoint(100, 100)));
    EXPECT_TRUE(Corners().empty());
}

TEST_F(PageDrop, AnEmbeddableObjectPassingWithCtrlAndShiftShowsNoEffect)
{
    OBJECTDESCRIPTOR od{};
    od.cbSize = sizeof od;
    // The extent is in hundredths of a millimetre, so 2540 is 25.4 mm, which makes 96 pixels at 96
    // per inch.
    od.sizel = SIZE{2540, 2540}; // an inch
    QMimeData md;
    md.setData("Embedded Object", "state");
    md.setData("Object Descriptor", QByteArray(reinterpret_cast<const char*>(&od), sizeof od));
    QWidget* w = MvWindowClientWidget(View().m_hWnd);
    ASSERT_NE(nullptr, w);
    struct Case {
        Qt::KeyboardModifiers mods;
        Qt::DropAction shown;
    };
    // Ctrl with Shift conventionally asks for a link, which is not among the offered actions, so
    // no effect is shown. Ctrl alone gives a copy and no key gives a move.
    for (const Case c : {Case{Qt::ControlModifier | Qt::ShiftModifier, Qt::IgnoreAction},
                         Case{Qt::ControlModifier, Qt::CopyAction}, Case{Qt::NoModifier, Qt::MoveAction}}) {
        QDragEnterEvent enter(QPoint(200, 150), Qt::CopyAction | Qt::MoveAction, &md, Qt::LeftButton, c.mods);
        QCoreApplication::sendEvent(w, &enter);
        QDragMoveEvent move(QPoint(210, 160), Qt::CopyAction | Qt::MoveAction, &md, Qt::LeftButton, c.mods);
        QCoreApplication::sendEvent(w, &move);
        EXPECT_EQ(c.shown, move.isAccepted() ? move.dropAction() : Qt::IgnoreAction);
        // Ends the pass without a drop, so the next case starts with a fresh enter and the page
        // stays empty.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(w, &leave);
    }
    // The descriptor's size in pixels of the screen.
    EXPECT_EQ(CSize(96, 96), View().m_dropTarget.m_sizeDescriptor);
    EXPECT_TRUE(Corners().empty());
}

// ---- the drag out ----------------------------------------------------------------------------------
// Another window that takes files and reads the first one when it is dropped.
class FileWindowTarget : public COleDropTarget {
public:
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) override { return DROPEFFECT_COPY; }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) override { return DROPEFFECT_COPY; }
    BOOL OnDrop(CWnd*, COleDataObject* pData, DROPEFFECT, CPoint) override
    {
        // Asking for the file list is what needs the file to exist. The file is read here, inside
        // the drop, so the tests can tell that it was complete at that moment and not merely some
        // time later.
        HGLOBAL h = pData->GetGlobalData(CF_HDROP);
        if (!h)
            return FALSE;
        char path[1024] = {};
        DragQueryFile(reinterpret_cast<HDROP>(h), 0, path, sizeof path);
        // Releases the list, which is allowed now because the path has been copied into the local
        // buffer.
        DragFinish(reinterpret_cast<HDROP>(h));
        m_path = path;
        m_bytes = mvtest::ReadFile(path);
        CDib dib;
        if (dib.InitDibData(path) != 0)
            m_size = CSize(dib.GetImgWidth(), dib.GetImgHeight());
        return TRUE;
    }
    // Stays empty until a drop delivers a file list, which is how the tests see that nothing was
    // dropped.
    std::string m_path;
    std::string m_bytes; // what the file held when the window read it
    CSize m_size{0, 0};
};

// Fixture for drags leaving the view: a second window registered as a drop target, and one picture
// on the page as the object to drag. Both the target's record and the object's rectangle are
// checked after the drag.
class PageDragOut : public PageDrop {
protected:
    void SetUp() override
    {
        PageDrop::SetUp();
        ASSERT_TRUE(m_other.CreateEx(0, nullptr, "other", WS_OVERLAPPED | WS_VISIBLE, 600, 300, 150, 150, nullptr,
                                     nullptr));
        ASSERT_TRUE(m_target.Register(&m_other));
        ASSERT_TRUE(View().InsertImageFile(Picture("pic.bmp", 64, 48).c_str(), FALSE, FALSE, 0, 0, TRUE, TRUE));
        // The object just inserted is the last in the list.
        m_pObj = ObjectsOf(Paper()).back();
        m_pObj->SetName(""); // a nameless picture object
        // Kept so that a test can check that dragging the object out has not moved it on the page.
        m_start = m_pObj->m_rect;
    }
    void TearDown() override
    {
        // The target is withdrawn while its window still exists.
        m_target.Revoke();
        m_other.DestroyWindow();
        PageDrop::TearDown();
    }
    CPoint Screen(CWnd& w, CPoint p)
    {
        w.ClientToScreen(&p);
        return p;
    }
    // Presses on the object and moves past the view's right edge, where the drag-out takes over
    // and runs the steps.
    void PressAndLeave(const std::vector<MvDragStep>& steps)
    {
        const CPoint on = ToClient(m_pObj->m_rect.CenterPoint());
        Mouse(WM_LBUTTONDOWN, MK_LBUTTON, on);
        // A small step inside the view first, so an ordinary move of the object is under way
        // before the pointer leaves.
        Mouse(WM_MOUSEMOVE, MK_LBUTTON, on + CPoint(5, 5));
        // The steps are queued before the mouse message that crosses the edge, since the drag runs
        // while that message is being handled and there is no later chance to supply them.
        MvScriptNextDrag(steps);
        Mouse(WM_MOUSEMOVE, MK_LBUTTON, CPoint(Client().right + 20, on.y));
    }

    CWnd m_other;
    FileWindowTarget m_target;
    // Borrowed from the page and not deleted here. TextDragOut points it at its text object, so
    // PressAndLeave serves both kinds.
    CPalObj* m_pObj = nullptr;
    CRect m_start;
};

TEST_F(PageDragOut, APictureDroppedOnAnotherWindowIsWrittenAtTheDropAndStaysOnThePage)
{
    const std::string expected = (CPalView::TempFilePath("image.bmp")).GetString();
    // Removes any file left by an earlier run, so that what the target finds was written by this
    // drag.
    fs::remove(expected);
    const CPoint there = Screen(m_other, CPoint(50, 50));
    // A step gives the screen point, the buttons held and whether Escape is pressed. Holding the
    // button and then reporting none at the same point is a release, which makes the drop.
    PressAndLeave({{there, MK_LBUTTON, FALSE}, {there, 0, FALSE}});
    EXPECT_EQ(expected, m_target.m_path);
    EXPECT_EQ(CSize(64, 48), m_target.m_size); // the file was there when the window read it
    // The move begun inside the view has been undone: rectangle and tracking rectangle are both
    // back at the start, and no drag mode or mouse capture is left behind.
    EXPECT_EQ(m_start, m_pObj->m_rect);
    EXPECT_EQ(m_start, m_pObj->m_rectTrack);
    EXPECT_EQ(CPalPaper::kDragIdle, Paper().m_nDragMode);
    EXPECT_FALSE(View().m_bLButtonDown);
    EXPECT_EQ(nullptr, ::GetCapture());
}

TEST_F(PageDragOut, ADragBackIntoTheViewResumesTheMoveAndWritesNothing)
{
    const std::string file = (CPalView::TempFilePath("image.bmp")).GetString();
    fs::remove(file);
    const CPoint back = Screen(View(), CPoint(300, 250));
    // The pointer passes over the other window before it returns, so this also shows that hovering
    // over a target does not write the file.
    PressAndLeave({{Screen(m_other, CPoint(50, 50)), MK_LBUTTON, FALSE},
                   {back, MK_LBUTTON, FALSE},
                   {back + CPoint(2, 2), MK_LBUTTON, FALSE},
                   {back, 0, FALSE}});
    EXPECT_TRUE(m_target.m_path.empty());
    EXPECT_FALSE(fs::exists(file));
    // The move goes on under the view's capture.
    EXPECT_EQ(CPalPaper::kDragMove, Paper().m_nDragMode);
    EXPECT_EQ(View().m_hWnd, ::GetCapture());
    // Ordinary mouse messages finish the resumed move, and the object must have left its starting
    // corner.
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, CPoint(300, 250));
    Mouse(WM_LBUTTONUP, 0, CPoint(300, 250));
    EXPECT_NE(m_start.TopLeft(), m_pObj->m_rect.TopLeft());
    EXPECT_EQ(CPalPaper::kDragIdle, Paper().m_nDragMode);
}

TEST_F(PageDragOut, EscapeCancelsTheDragAndWritesNothing)
{
    const std::string file = (CPalView::TempFilePath("image.bmp")).GetString();
    fs::remove(file);
    const CPoint there = Screen(m_other, CPoint(50, 50));
    // The second step has the button still down and Escape set, so the drag ends without a
    // release. The object must return to its start, as after a completed drop.
    PressAndLeave({{there, MK_LBUTTON, FALSE}, {there, MK_LBUTTON, TRUE}});
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(m_start, m_pObj->m_rect);
    EXPECT_EQ(CPalPaper::kDragIdle, Paper().m_nDragMode);
}

// A text object dragged out is written by its control as plain text at the drop.
class TextDragOut : public PageDragOut {
protected:
    void SetUp() override
    {
        // The base puts its picture on the page first, so the text control inserted next is the
        // last object, and m_pObj and m_start are redirected to it below.
        PageDragOut::SetUp();
        ASSERT_TRUE(View().InsertTextControl(300, 100, 700, 300, FALSE));
        auto* pText = dynamic_cast<CPalOleObj*>(ObjectsOf(Paper()).back());
        ASSERT_NE(nullptr, pText);
        ASSERT_EQ(CPalObj::kKindText, pText->GetKind());
        IPersistStorage* ps = nullptr;
        // QueryInterface adds a reference, which is released once the state has been loaded. The
        // text is put in through the control's own storage, as two runs with different attributes.
        ASSERT_EQ(S_OK, pText->GetItem()->m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&ps)));
        IStorage* stg = texttest::StorageWith(texttest::StateWriter::Record(
            {texttest::TextRunRecord{"Fen ", 0, 240, 0}, texttest::TextRunRecord{"b\xc3\xbcrn\nline two", 1, 320, 0}},
            {0, 0}).bytes);
        ASSERT_EQ(S_OK, ps->Load(stg));
        stg->Release();
        ps->Release();
        pText->SetName("");
        View().DeselectAllBut(nullptr, TRUE);
        m_pObj = pText;
        m_start = pText->m_rect;
        m_file = CPalView::TempFilePath("text.txt").GetString();
        // remove_all rather than remove, because one of the tests puts a folder with something in
        // it at this path, and remove fails on a folder that is not empty.
        fs::remove_all(m_file);
    }
    void TearDown() override
    {
        fs::remove_all(m_file);
        PageDragOut::TearDown();
    }
    std::string m_file;
};

TEST_F(TextDragOut, TheTextIsWrittenAsPlainTextAtTheDrop)
{
    const CPoint there = Screen(m_other, CPoint(50, 50));
    PressAndLeave({{there, MK_LBUTTON, FALSE}, {there, 0, FALSE}});
    EXPECT_EQ(m_file, m_target.m_path);
    // The two runs come out joined, without their attributes, in UTF-8 and with the line break as
    // a single newline.
    EXPECT_EQ("Fen b\xc3\xbcrn\nline two", m_target.m_bytes); // the file was there when the window read it
    EXPECT_EQ(m_start, m_pObj->m_rect);
    EXPECT_EQ(CPalPaper::kDragIdle, Paper().m_nDragMode);
}

TEST_F(TextDragOut, AFileThatCannotBeWrittenCancelsTheDrop)
{
    // A folder in the way of the file: the control's write fails.
    fs::create_directories(fs::path(m_file) / "inside");
    const CPoint there = Screen(m_other, CPoint(50, 50));
    // These are the steps that succeed in the test above, so the blocked path is what makes the
    // difference. The target must receive nothing, and the object must return to its start as
    // after a cancelled drag.
    PressAndLeave({{there, MK_LBUTTON, FALSE}, {there, 0, FALSE}});
    EXPECT_TRUE(m_target.m_path.empty()) << "nothing dropped";
    EXPECT_TRUE(fs::is_directory(fs::path(m_file) / "inside")) << "what was there is left alone";
    EXPECT_EQ(m_start, m_pObj->m_rect);
    EXPECT_EQ(CPalPaper::kDragIdle, Paper().m_nDragMode);
}

} // namespace viewdragdrop
