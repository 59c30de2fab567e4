// What the toolbars and the window's own parts show: every bar's button pictures told apart, none of
// the former placeholders, drawn again from their sources at twice the scale; under a dark palette
// the bars, panes, status bar and dialogs are dark with legible text. Screenshots of the main window
// in each work mode, light and dark, at 1x and 2x, are kept for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QRegion>
#include <QWidget>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/AboutDlg.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/window/QtWindow.h"
#include "tests/common/MessagePump.h"
#include "tests/common/PictureDiff.h"
#include "tests/common/RealDesk.h"
#include "tests/common/ResourceScope.h"
#include "tests/modes/ModesTestSupport.h"

namespace buttonpics {

// A window's client area as the toolkit draws it on a screen of the scale.
QImage Rendered(HWND hwnd, qreal scale, bool wholeWindow = false)
{
    QWidget* w = MvWindowClientWidget(hwnd);
    if (!w)
        return {};
    if (wholeWindow)
        w = w->window();
    QImage image((QSizeF(w->size()) * scale).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::magenta);
    w->render(&image);
    image.setDevicePixelRatio(1.0);
    return image.convertToFormat(QImage::Format_RGB32);
}

using mvtest::Differing;

double Luminance(QRgb c)
{
    return MvRelativeLuminance(RGB(qRed(c), qGreen(c), qBlue(c)));
}
double Contrast(QRgb a, QRgb b)
{
    return MvContrastRatio(RGB(qRed(a), qGreen(a), qBlue(a)), RGB(qRed(b), qGreen(b), qBlue(b)));
}

QRgb MostCommon(const QImage& image)
{
    std::map<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++count[image.pixel(x, y) | 0xFF000000u];
    QRgb best = 0;
    int most = -1;
    for (const auto& [c, n] : count)
        if (n > most) {
            best = c;
            most = n;
        }
    return best;
}

// The best contrast any pixel of the area has against the background: what text there reaches.
double BestContrast(const QImage& image, const QRect& area, QRgb background)
{
    double best = 1.0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            best = std::max(best, Contrast(image.pixel(x, y), background));
    return best;
}

double LightShare(const QImage& image)
{
    int light = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Luminance(image.pixel(x, y)) > 0.5)
                ++light;
    return image.isNull() ? 1.0 : static_cast<double>(light) / (image.width() * image.height());
}

QPalette DarkPalette()
{
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 32), text(235, 235, 235), button(53, 53, 56);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Light, QColor(80, 80, 84));
    p.setColor(QPalette::Midlight, QColor(66, 66, 70));
    p.setColor(QPalette::Mid, QColor(40, 40, 42));
    p.setColor(QPalette::Dark, QColor(24, 24, 26));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::ToolTipBase, button);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Link, QColor(90, 160, 240));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(140, 140, 140));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(140, 140, 140));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(140, 140, 140));
    return p;
}

// Sets a palette through the toolkit for the life of the object, and the former one after.
class PaletteScope {
public:
    explicit PaletteScope(const QPalette& palette)
    {
        MvEnsureToolkit();
        m_previous = QApplication::palette();
        QApplication::setPalette(palette);
    }
    ~PaletteScope() { QApplication::setPalette(m_previous); }

private:
    QPalette m_previous;
};

// A bar of the editor: its pictures by number and how many buttons show them.
struct Bar {
    const char* what;
    std::vector<UINT> bitmaps; // one bitmap of cells, or single pictures side by side
    int buttons;
};

const std::vector<Bar>& EveryBar()
{
    static const std::vector<Bar> bars = {
        {"main", {467}, 7},
        {"standard", {2302}, 13},
        {"mode", {24226}, 7},
        {"object", {412}, 9},
        {"image", {24227}, 11},
        {"marker", {24229}, 3},
        {"picture", {537}, 4},
        {"toolbox selection", {24211}, 3},
        {"toolbox shapes", {24212}, 3},
        {"toolbox corners", {24213}, 3},
        {"toolbox lasso", {24214}, 3},
        {"toolbox region", {24215}, 3},
        {"toolbox edit", {24219}, 3},
        {"toolbox picture", {24220}, 3},
        {"mask editor", {24222}, 17},
        {"effect gallery", {24201}, 15},
        {"layers", {24225}, 5},
        {"placement", {24208}, 5},
        {"preview", {24207}, 6},
        {"area", {24206}, 2},
        {"status bar", {386, 387, 388, 389, 24196, 24198, 24197}, 7},
    };
    return bars;
}

// The placeholders the bars showed before: 16-pixel cells side by side on the light grey.
std::vector<QImage> FormerPictures(QRgb face)
{
    const QImage all(MIROVEL_TEST_DATA "/former-button-pictures.bmp");
    std::vector<QImage> cells;
    for (int x = 0; x + 16 <= all.width(); x += 16) {
        QImage cell = all.copy(x, 0, 16, 16).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < 16; ++y)
            for (int i = 0; i < 16; ++i)
                if ((cell.pixel(i, y) & 0xFFFFFFu) == 0xC0C0C0u)
                    cell.setPixel(i, y, face);
        cells.push_back(cell);
    }
    return cells;
}

class CHostFrame : public CFrameWnd {};

class ButtonPictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources.Loaded());
        frame = new CHostFrame;
        ASSERT_TRUE(frame->Create(nullptr, "bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 200)));
    }
    void TearDown() override
    {
        if (frame && frame->m_hWnd)
            frame->DestroyWindow();
        mvtest::DrainMessages();
    }
    // A bar of the bar's pictures, one button each, painted.
    std::unique_ptr<CToolBar> MakeBar(const Bar& spec, CImageList& list, int* cell)
    {
        auto bar = std::make_unique<CToolBar>();
        if (!bar->CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0), 0xE900))
            return nullptr;
        *cell = 16;
        if (spec.bitmaps.size() == 1) {
            if (!bar->LoadBitmap(MAKEINTRESOURCE(spec.bitmaps[0])))
                return nullptr;
        } else {
            // The status bar's single pictures, gathered as the frame draws them.
            for (UINT id : spec.bitmaps) {
                CBitmap bitmap;
                BITMAP info{};
                if (!bitmap.LoadBitmap(id) || !bitmap.GetBitmap(&info))
                    return nullptr;
                if (!list.GetSafeHandle() && !list.Create(info.bmWidth, info.bmHeight, ILC_COLOR32 | ILC_MASK, 8, 0))
                    return nullptr;
                *cell = info.bmWidth;
                if (list.Add(&bitmap, RGB(192, 192, 192)) < 0)
                    return nullptr;
            }
            bar->SetSizes(CSize(*cell + 7, *cell + 6), CSize(*cell, *cell));
            bar->SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list.GetSafeHandle()));
        }
        std::vector<UINT> ids;
        for (int i = 0; i < spec.buttons; ++i)
            ids.push_back(0x9000 + static_cast<UINT>(i));
        bar->SetButtons(ids.data(), spec.buttons);
        frame->RecalcLayout();
        bar->UpdateWindow();
        return bar;
    }
    // Where button i draws its picture, at scale 1.
    static QRect PictureRect(CToolBar& bar, int i, int cell)
    {
        CRect r;
        bar.GetItemRect(i, &r);
        return QRect(r.left + (r.Width() - cell) / 2, r.top + 3, cell, cell);
    }

    mvtest::ResourceScope resources{MIROVEL_STAGE_BIN "/vantrel.dll"};
    CHostFrame* frame = nullptr;
};

TEST_F(ButtonPictures, EveryBarShowsItsOwnPictureOnEachButtonAndDrawsThemAgainAtTwiceTheScale)
{
    const COLORREF faceColour = GetSysColor(COLOR_BTNFACE);
    const QRgb face = qRgb(GetRValue(faceColour), GetGValue(faceColour), GetBValue(faceColour));
    const std::vector<QImage> former = FormerPictures(face);
    ASSERT_GT(former.size(), 90u);
    for (const Bar& spec : EveryBar()) {
        SCOPED_TRACE(spec.what);
        CImageList list;
        int cell = 16;
        auto bar = MakeBar(spec, list, &cell);
        ASSERT_NE(nullptr, bar);
        const QImage one = Rendered(bar->GetSafeHwnd(), 1.0), two = Rendered(bar->GetSafeHwnd(), 2.0);
        ASSERT_FALSE(one.isNull());
        QImage flat(cell, cell, QImage::Format_RGB32);
        flat.fill(face);
        std::vector<QImage> pictures;
        for (int i = 0; i < spec.buttons; ++i) {
            SCOPED_TRACE(i);
            const QRect at = PictureRect(*bar, i, cell);
            const QImage picture = one.copy(at);
            // A picture is there: the button is not bare.
            EXPECT_GT(Differing(picture, flat), 0.05);
            for (size_t k = 0; k < pictures.size(); ++k)
                EXPECT_GT(Differing(picture, pictures[k]), 0.04) << "looks like button " << k;
            if (cell == 16) {
                for (size_t k = 0; k < former.size(); ++k)
                    EXPECT_GT(Differing(picture, former[k]), 0.1) << "is former placeholder " << k;
            }
            pictures.push_back(picture);
            // Twice the scale: the same picture drawn from its source, not its pixels doubled.
            const QImage sharp = two.copy(QRect(at.topLeft() * 2, at.size() * 2));
            const QImage doubled = picture.scaled(at.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            EXPECT_GT(Differing(sharp, doubled), 0.03);
            EXPECT_LT(Differing(sharp.scaled(at.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation), picture),
                      0.45);
        }
        bar->DestroyWindow();
    }
}

TEST_F(ButtonPictures, ADisabledButtonShowsItsPictureInTheToolkitsDisabledLook)
{
    CImageList list;
    int cell = 16;
    auto bar = MakeBar(EveryBar()[2], list, &cell);
    ASSERT_NE(nullptr, bar);
    const QImage before = Rendered(bar->GetSafeHwnd(), 1.0).copy(PictureRect(*bar, 0, cell));
    bar->SetButtonStyle(0, bar->GetButtonStyle(0) | TBBS_DISABLED);
    bar->UpdateWindow();
    const QImage after = Rendered(bar->GetSafeHwnd(), 1.0).copy(PictureRect(*bar, 0, cell));
    // The same picture, greyed: changed, and with less colour than before.
    EXPECT_GT(Differing(before, after), 0.05);
    auto saturation = [](const QImage& img) {
        double sum = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                sum += QColor(img.pixel(x, y)).hsvSaturationF();
        return sum;
    };
    EXPECT_LT(saturation(after), saturation(before));
}

// The cream the browser's tree and lists and the viewers' backdrop are given for a light face.
constexpr QRgb kCream = 0xFFFCFEF1u;

// Every pixel of the image outside the hole: light ones counted, and those of the colour.
struct Backdrop {
    int pixels = 0, light = 0, ofColour = 0;
};
Backdrop CountOutside(const QImage& image, const QRegion& hole, QRgb colour)
{
    Backdrop b;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (hole.contains(QPoint(x, y)))
                continue;
            const QRgb p = image.pixel(x, y) | 0xFF000000u;
            ++b.pixels;
            b.light += Luminance(p) > 0.5;
            b.ofColour += p == colour;
        }
    return b;
}

// Where a child window lies in its parent's client area.
QRect PlaceIn(CWnd& parent, CWnd& child)
{
    CRect r;
    child.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The editor with a picture open, under a palette chosen through the toolkit.
class WindowColours : public modestest::EditorTest {
public:
    using modestest::EditorTest::Idle;
    // A viewer pane's backdrop beside its picture: the cream under a light palette; under a dark
    // one nothing light.
    void ExpectBackdrop(CViewerPane& viewer, bool dark)
    {
        ASSERT_TRUE(Visible(viewer));
        const QImage shown = Rendered(viewer.GetSafeHwnd(), 1.0);
        // The picture, and the overview of it over the pane's corner.
        QRegion picture;
        for (CWnd* shows :
             {static_cast<CWnd*>(&viewer.m_wndImage), static_cast<CWnd*>(&viewer.m_dlgOverview)})
            if (Visible(*shows))
                picture += PlaceIn(viewer, *shows);
        const Backdrop b = CountOutside(shown, picture, kCream);
        ASSERT_GT(b.pixels, 0) << "no backdrop beside the picture";
        if (dark)
            EXPECT_EQ(0, b.light) << "light strips beside the picture";
        else
            EXPECT_EQ(b.pixels, b.ofColour);
    }
    // The About box's links: blue (red when hovered) on a light face; legible on a dark one.
    void ExpectLinks(CAboutDlg& about, bool dark)
    {
        for (CLinkButton* link : {&about.m_linkMail1, &about.m_linkMail2, &about.m_linkWeb})
            for (BOOL hover : {FALSE, TRUE}) {
                SCOPED_TRACE(std::string(link->m_strText.GetString()) + (hover ? " hovered" : ""));
                link->m_bHover = hover;
                link->RedrawWindow();
                const QImage box = Rendered(about.GetSafeHwnd(), 1.0);
                const QRect at = PlaceIn(about, *link);
                const QRgb face = MostCommon(box.copy(at));
                EXPECT_EQ(MostCommon(box), face) << "the link's field is a patch of its own";
                if (dark) {
                    EXPECT_LT(Luminance(face), 0.1);
                    EXPECT_GE(BestContrast(box, at, face), 4.5);
                } else {
                    const QRgb ink = hover ? 0xFFFF0000u : 0xFF0000FFu;
                    bool inked = false;
                    for (int y = at.top(); y <= at.bottom(); ++y)
                        for (int x = at.left(); x <= at.right(); ++x)
                            inked = inked || (box.pixel(x, y) | 0xFF000000u) == ink;
                    EXPECT_TRUE(inked) << "no text in the link's own colour";
                }
            }
        for (CLinkButton* link : {&about.m_linkMail1, &about.m_linkMail2, &about.m_linkWeb})
            link->m_bHover = FALSE;
    }
    // The folders pane's tree and the browser's thumbnail list: the cream with dark text under a
    // light palette; dark with legible text under a dark one.
    void ExpectTreeAndList(bool dark)
    {
        CFolderTreeCtrl& tree = m_frame->m_dlgFolderPane.m_dlgFolder.m_tree;
        CImageBrowserDlg* browser = m_frame->m_dlgBrowserBar.GetBrowser();
        ASSERT_TRUE(Visible(tree));
        ASSERT_NE(nullptr, browser);
        ASSERT_TRUE(Visible(browser->m_listThumb));
        ASSERT_EQ(1, browser->m_listThumb.GetItemCount());
        struct Label {
            const char* what;
            CWnd* wnd;
            CRect text;
        } labels[] = {{"tree", &tree, {}}, {"thumbnails", &browser->m_listThumb, {}}};
        ASSERT_TRUE(tree.GetItemRect(tree.GetFirstVisibleItem(), &labels[0].text, TRUE));
        ASSERT_TRUE(browser->m_listThumb.GetItemRect(0, &labels[1].text, LVIR_LABEL));
        for (const Label& label : labels) {
            SCOPED_TRACE(label.what);
            const QImage shown = Rendered(label.wnd->GetSafeHwnd(), 1.0);
            const QRgb background = MostCommon(shown);
            const QRect text(label.text.left, label.text.top, label.text.Width(), label.text.Height());
            EXPECT_EQ(background, MostCommon(shown.copy(text))) << "the label stands on a patch of its own";
            EXPECT_GE(BestContrast(shown, text, background), 4.5);
            if (dark) {
                EXPECT_LT(Luminance(background), 0.1);
                EXPECT_LT(LightShare(shown), 0.08) << "a light patch";
            } else {
                EXPECT_EQ(kCream, background);
            }
        }
    }
    // Folders and browser panes on in browse mode, a folder of one picture picked in the tree.
    void Browse()
    {
        const std::string folder = m_dir + "/shown";
        std::filesystem::create_directories(folder);
        ASSERT_FALSE(modestest::WritePicture(folder + "/disc.bmp", 120, 80).empty());
        for (UINT command : {10100, 32961, 32980})
            m_frame->SendMessage(WM_COMMAND, command, 0);
        ASSERT_TRUE(m_frame->m_bBrowseMode);
        ASSERT_NE(nullptr, m_frame->m_dlgFolderPane.m_dlgFolder.m_tree.SelectPath(folder.c_str(), TRUE));
        Settle();
    }
    void Open()
    {
        ASSERT_TRUE(m_frame->OpenPicture(modestest::WritePicture(m_dir + "/photo.bmp", 320, 240).c_str()));
        m_frame->m_dlgPictureEdit.WaitForWorker();
        Idle();
        Settle();
    }
    // A selection in the middle of the picture, drawn with the rectangle tool.
    void SelectMiddle()
    {
        CPictureEditDlg& pane = m_frame->m_dlgPictureEdit;
        pane.DoCommand(32930);
        CImageWnd& ctl = pane.m_wndViewer.m_wndImage;
        const float z = pane.m_wndViewer.m_fZoom / 100.0f;
        auto at = [z](int x, int y) { return MAKELPARAM(static_cast<int>(x * z), static_cast<int>(y * z)); };
        ctl.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(80, 60));
        ctl.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(200, 150));
        ctl.SendMessage(WM_LBUTTONUP, 0, at(240, 180));
    }
    // Everything painted as it stands now.
    void Settle()
    {
        mvtest::DrainMessages();
        m_frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        mvtest::DrainMessages();
    }
};

TEST_F(WindowColours, UnderADarkPaletteBarsPanesStatusBarAndDialogsAreDarkWithLegibleText)
{
    PaletteScope dark(DarkPalette());
    Open();
    struct Part {
        const char* what;
        CWnd* wnd;
    } parts[] = {
        {"mode toolbar", &m_frame->m_wndModeToolBar},   {"image toolbar", &m_frame->m_wndImageToolBar},
        {"marker toolbar", &m_frame->m_wndMarkerToolBar}, {"status bar", &m_frame->m_wndStatusBar},
    };
    for (const Part& part : parts) {
        SCOPED_TRACE(part.what);
        ASSERT_TRUE(part.wnd->GetSafeHwnd() && part.wnd->IsWindowVisible());
        const QImage shown = Rendered(part.wnd->GetSafeHwnd(), 1.0);
        ASSERT_FALSE(shown.isNull());
        EXPECT_LT(Luminance(MostCommon(shown)), 0.1);
        EXPECT_LT(LightShare(shown), 0.08) << "a light patch";
    }
    // The mode toolbar's labels and the status bar's prompt against their backgrounds.
    const QImage modes = Rendered(m_frame->m_wndModeToolBar.GetSafeHwnd(), 1.0);
    for (int i : {0, 2, 3}) {
        CRect r;
        m_frame->m_wndModeToolBar.GetItemRect(i, &r);
        EXPECT_GE(BestContrast(modes, QRect(r.left, r.top + 20, r.Width(), r.Height() - 20), MostCommon(modes)), 4.5)
            << "label " << i;
    }
    const QImage status = Rendered(m_frame->m_wndStatusBar.GetSafeHwnd(), 1.0);
    CRect prompt;
    m_frame->m_wndStatusBar.GetItemRect(0, &prompt);
    EXPECT_GE(BestContrast(status, QRect(prompt.left, prompt.top, prompt.Width(), prompt.Height()), MostCommon(status)),
              4.5);
    // The cut-out pane: no light strip beside the picture.
    ExpectBackdrop(m_frame->m_dlgPictureEdit.m_wndViewer, true);
    // A dialog of the layer: its face, its texts and its links.
    mvtest::ShotNames shots("modes/ButtonPictures-dark-parts");
    CAboutDlg about(m_frame);
    ASSERT_TRUE(about.Create(CAboutDlg::IDD, m_frame));
    about.ShowWindow(SW_SHOW);
    about.UpdateWindow();
    mvtest::DrainMessages();
    const QImage box = Rendered(about.GetSafeHwnd(), 1.0);
    EXPECT_TRUE(box.save(QString::fromStdString(shots("about"))));
    EXPECT_LT(Luminance(MostCommon(box)), 0.1);
    ExpectLinks(about, true);
    CWnd* version = nullptr;
    for (CWnd* c = about.GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        CString text;
        c->GetWindowText(text);
        if (text == "Version 1.0")
            version = c;
    }
    ASSERT_NE(nullptr, version);
    CRect vr;
    version->GetWindowRect(&vr);
    about.ScreenToClient(&vr);
    EXPECT_GE(BestContrast(box, QRect(vr.left, vr.top, vr.Width(), vr.Height()), MostCommon(box)), 4.5);
    about.DestroyWindow();
    // Browsing: the folders pane's tree, the browser's list and the preview's backdrop.
    Browse();
    EXPECT_TRUE(Rendered(m_frame->GetSafeHwnd(), 1.0, true).save(QString::fromStdString(shots("browse"))));
    ExpectTreeAndList(true);
    ExpectBackdrop(m_frame->m_dlgPreviewPane.m_wndViewer, true);
}

// Every dialog of the editor's resources, made from its template alone under a dark palette: the
// layer paints its face, frames, fields and texts, so no part of any of them may stay light.
TEST_F(WindowColours, EveryDialogTemplateIsDarkWithLegibleTextsUnderADarkPalette)
{
    PaletteScope dark(DarkPalette());
    Open();
    using ResourceEntry = const MvResourceTable* (*)();
    auto entry = reinterpret_cast<ResourceEntry>(GetProcAddress(AfxGetResourceHandle(), MV_RESOURCE_ENTRY));
    ASSERT_NE(nullptr, entry);
    const MvResourceTable* table = entry();
    ASSERT_NE(nullptr, table);
    ASSERT_GT(table->dialogs.size(), 10u);
    mvtest::ShotNames shots("modes/ButtonPictures-dark-dialogs");
    for (const auto& [id, resource] : table->dialogs) {
        SCOPED_TRACE("dialog " + std::to_string(id) + " \"" + std::string(resource.caption.GetString()) + "\"");
        CDialog dialog;
        ASSERT_TRUE(dialog.Create(id, m_frame));
        dialog.ShowWindow(SW_SHOW);
        dialog.UpdateWindow();
        mvtest::DrainMessages();
        const QImage box = Rendered(dialog.GetSafeHwnd(), 1.0);
        ASSERT_FALSE(box.isNull());
        EXPECT_TRUE(box.save(QString::fromStdString(shots(std::to_string(id)))));
        EXPECT_LT(Luminance(MostCommon(box)), 0.1);
        EXPECT_LT(LightShare(box), 0.08) << "a light patch";
        // The static texts of the template, found among the dialog's windows by their text.
        std::set<std::string> texts;
        for (const MvDialogControl& c : resource.controls) {
            const DWORD type = c.style & SS_TYPEMASK;
            if (c.className == "Static" && !c.text.IsEmpty() &&
                (type <= SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP))
                texts.insert(c.text.GetString());
        }
        int checked = 0;
        for (CWnd* c = dialog.GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
            CString text;
            c->GetWindowText(text);
            if (!c->IsWindowVisible() || !texts.count(text.GetString()))
                continue;
            SCOPED_TRACE(std::string(text.GetString()));
            const QRect at = PlaceIn(dialog, *c);
            EXPECT_GE(BestContrast(box, at, MostCommon(box.copy(at))), 4.5);
            ++checked;
        }
        EXPECT_EQ(texts.empty(), checked == 0) << "a text of the template not found among the dialog's windows";
        dialog.DestroyWindow();
    }
}

TEST_F(WindowColours, ALightPaletteKeepsTheCreamAndTheLinkColoursAndAChangedPaletteRecoloursWhatIsShown)
{
    Open();
    CAboutDlg about(m_frame);
    ASSERT_TRUE(about.Create(CAboutDlg::IDD, m_frame));
    about.ShowWindow(SW_SHOW);
    Browse();
    // The palette changes while everything is shown, to dark and back.
    for (bool dark : {false, true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        std::unique_ptr<PaletteScope> scope;
        if (dark)
            scope = std::make_unique<PaletteScope>(DarkPalette());
        Settle();
        ExpectLinks(about, dark);
        ExpectTreeAndList(dark);
        ExpectBackdrop(m_frame->m_dlgPreviewPane.m_wndViewer, dark);
    }
    about.DestroyWindow();
}

// A viewer pane whose tile is given, as "transparent.bmp" beside the program gives it.
class CTiledViewer : public CViewerPane {
public:
    void UseTile(std::unique_ptr<CDib> tile)
    {
        delete m_pTile;
        m_pTile = tile.release();
        m_bTileRead = TRUE;
    }
};

TEST(ViewerTile, TheTileBesideAPictureKeepsItsPatternAndIsDimmedUnderADarkPalette)
{
    modestest::RegisterImageControl();
    modestest::EditorResources resources;
    const std::string dir = mvtest::MakeTempDir("tile");
    // White and light grey squares of 8 pixels, the installation's pattern.
    auto tile = std::make_unique<CDib>();
    ASSERT_TRUE(tile->InitDibData(24, 16, 16, 255));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((x / 8 + y / 8) % 2 == 1)
                for (int c = 0; c < 3; ++c)
                    tile->RowBits(y)[3 * x + c] = 204;
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        std::unique_ptr<PaletteScope> scope;
        if (dark)
            scope = std::make_unique<PaletteScope>(DarkPalette());
        modestest::CHostWnd host;
        ASSERT_TRUE(host.CreateHost(500, 400));
        CTiledViewer viewer;
        ASSERT_TRUE(viewer.Create(&host));
        auto copy = std::make_unique<CDib>();
        ASSERT_TRUE(copy->InitDibData(24, 16, 16, 0));
        std::memcpy(copy->m_pBits, tile->m_pBits, static_cast<size_t>(tile->GetLineBytes()) * 16);
        viewer.UseTile(std::move(copy));
        viewer.m_bShowOverview = FALSE; // the pattern alone above the picture
        viewer.MoveWindow(0, 0, 400, 300);
        viewer.ShowWindow(SW_SHOW);
        ASSERT_TRUE(viewer.LoadPicture(modestest::WritePicture(dir + "/wide.bmp", 400, 100).c_str(), FALSE));
        viewer.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        mvtest::DrainMessages();
        const QImage shown = Rendered(viewer.GetSafeHwnd(), 1.0);
        const QRect picture = PlaceIn(viewer, viewer.m_wndImage);
        ASSERT_FALSE(picture.isEmpty());
        // Above the picture: the pattern, light as drawn or dimmed, with its white squares' share.
        std::map<QRgb, int> colours;
        for (int y = 0; y < picture.top(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                ++colours[shown.pixel(x, y) | 0xFF000000u];
        ASSERT_GE(colours.size(), 2u) << "no pattern";
        for (const auto& [colour, n] : colours) {
            if (dark)
                EXPECT_LT(Luminance(colour), 0.1) << std::hex << colour;
            else
                EXPECT_GT(Luminance(colour), 0.55) << std::hex << colour;
        }
        viewer.DestroyWindow();
        host.DestroyWindow();
    }
}

// The main window in each work mode at 1x and 2x, kept under the build's tests/ for a person.
void ShootWorkModes(WindowColours& t, CMainFrame* frame, const std::string& look)
{
    mvtest::ShotNames shots("modes/ButtonPictures-" + look);
    auto shoot = [&](const std::string& what) {
        for (qreal scale : {1.0, 2.0}) {
            const QImage shot = Rendered(frame->GetSafeHwnd(), scale, true);
            ASSERT_FALSE(shot.isNull());
            EXPECT_TRUE(shot.save(QString::fromStdString(shots(what + (scale == 1.0 ? "-1x" : "-2x")))));
        }
    };
    ASSERT_EQ(0, frame->m_nWorkMode);
    shoot("mark");
    frame->SendMessage(WM_COMMAND, 34101, 0);
    t.Idle();
    t.Settle();
    ASSERT_EQ(1, frame->m_nWorkMode);
    shoot("refine");
    t.SelectMiddle();
    {
        apptest::ModalScript script;
        script.Answer(IDNO);
        frame->SendMessage(WM_COMMAND, 34102, 0);
    }
    t.Idle();
    t.Settle();
    ASSERT_EQ(2, frame->m_nWorkMode);
    shoot("compose");
}

TEST_F(WindowColours, ScreenshotsOfEachWorkModeInTheLightPalette)
{
    Open();
    ShootWorkModes(*this, m_frame, "light");
}

TEST_F(WindowColours, ScreenshotsOfEachWorkModeInTheDarkPalette)
{
    PaletteScope dark(DarkPalette());
    Open();
    ShootWorkModes(*this, m_frame, "dark");
}

} // namespace buttonpics
