/*
 * Builds the main window and keeps its parts in step: toolbars, docked panes, rulers and a status
 * bar whose values the frame draws itself. Creation runs from the bars through docking and the
 * stored placement to the panes, and each step relies on the windows made before it. Later size
 * changes and bar switches lead to LayoutPanes, which shares out the client area anew. Status
 * values are stored first and drawn from the stored copy, so each repaint of the bar can show them
 * again. Keys, right clicks, tips and drop-down buttons are picked out before the framework sees
 * them, and closing writes the placement that the next start reads.
 */
#include "frame/MainFrm.h"

#include "app/PalApp.h"
#include "document/PalDoc.h"
#include "view/PalView.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace mainfrm {
namespace {

constexpr UINT kStatusBarId = 59393;
// Pane 0 is the stretching prompt pane. Panes 1 to 7 match kPanePictures and the array from
// StatusTexts by position, so a new order has to be made in all three.
constexpr UINT kIndicators[CMainFrame::kStatusPanes] = {0, 17210, 17211, 17212, 17213, 17215, 17217, 17216};
// The picture of each value pane, and whether it is loaded as stored (else with system colours).
struct PanePicture {
    UINT bitmap;
    BOOL asStored;
};
constexpr PanePicture kPanePictures[CMainFrame::kStatusPanes] = {
    {0, FALSE},      {386, FALSE},    {387, FALSE},    {388, FALSE},
    {389, FALSE},    {24196, TRUE},   {24198, TRUE},   {24197, TRUE}};
constexpr int kScreenPpi = 96;
// Sizes are shown in pixels: a width of 250 page units becomes 250 * 96 / 100 = 240.
constexpr int kPageUnitsPerInch = 100;
constexpr char kDegreeSign[] = "\xC2\xB0"; // in UTF-8

constexpr char kSettings[] = "Settings";
constexpr char kWindowPos[] = "WindowPos";
constexpr char kPlacementFormat[] = "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d";
constexpr int kPlacementFields = 10;

constexpr size_t kTipChars = 80; // the notification's own buffer
constexpr int kTipStringMax = 256;

// The toolbars' drop-down buttons: the menu resource and the submenu shown.
struct DropDownMenu {
    UINT command;
    UINT menu;
    int submenu;
};
constexpr DropDownMenu kDropDownMenus[] = {{32967, 532, 0}, {32968, 529, 0}, {32975, 530, 0}, {32966, 540, 0},
                                           {32961, 516, 0}, {32964, 531, 0}, {10100, 114, 1}};
// These are the bars that have drop-down buttons in BarSpecs. A bar missing here has its drop-down
// notification passed on to the framework, and no menu from kDropDownMenus opens.
constexpr UINT kDropDownBars[] = {59405, 59407, 59411, 59412};

// A toolbar of the frame as created at start.
struct BarLabel {
    int index;
    UINT stringId; // 0: the literal text
    const char* literal;
};
struct BarSpec {
    // A pointer to member lets the table be built without a frame; CreateToolBars applies it to
    // its own object.
    CComboToolBar CMainFrame::*bar;
    UINT id;
    DWORD style;
    UINT bitmap;
    // An ID of 0 makes a separator. Separators take up an index but no picture: in the main
    // toolbar 32968 has index 3, as the 0 before it counts, yet it uses the third image of the
    // strip.
    std::vector<UINT> buttons;
    std::vector<std::pair<int, UINT>> dropDowns; // index, button style
    std::vector<BarLabel> labels;
    // Must be the position of ID_ZOOM_COMBO in buttons, since that button gives way to the combo.
    // In the object toolbar it is 10, the last entry.
    int zoomIndex; // -1: none
    UINT title;
};

constexpr UINT kDD = TBSTYLE_DROPDOWN;
// With this style a click anywhere on the button opens the menu; with kDD only the arrow does, and
// the rest of the button sends its command.
constexpr UINT kWhole = TBSTYLE_DROPDOWN | BTNS_WHOLEDROPDOWN;

std::vector<BarSpec> BarSpecs()
{
    const DWORD dyn = CMainFrame::kDynamicBarStyle, fixed = CMainFrame::kFixedBarStyle;
    return {
        {&CMainFrame::m_wndMainToolBar,
         59412,
         dyn,
         467,
         {33042, 33043, 0, 32968, 32975, 0, 31000, 0, 32964, 32967},
         {{3, kWhole}, {4, kWhole}, {8, kWhole}, {9, kWhole}},
         {{0, 10125, nullptr},
          {1, 10123, nullptr},
          {3, 10144, nullptr},
          {4, 10145, nullptr},
          {6, 10119, nullptr},
          {8, 10126, nullptr},
          {9, 10142, nullptr}},
         -1,
         17111},
        {&CMainFrame::m_wndStandardToolBar,
         59407,
         dyn,
         2302,
         {10100, 32961, 32980, 32981, 0, 57635, 57634, 57637, 0, 57643, 57644, 0, 32770, 32769, 32773, 10000,
          CComboToolBar::ID_ZOOM_COMBO},
         {{0, kDD}, {1, kDD}},
         {},
         16,
         17112},
        {&CMainFrame::m_wndModeToolBar,
         59405,
         fixed,
         24226,
         {57601, 0, 34100, 34101, 34102, 0, 32975, 33085, 33088},
         {{6, kWhole}},
         {{0, 10125, nullptr},
          {2, 25146, nullptr},
          {3, 25147, nullptr},
          {4, 25148, nullptr},
          {6, 10145, nullptr},
          {7, 10126, nullptr},
          {8, 10142, nullptr}},
         -1,
         17111},
        {&CMainFrame::m_wndObjectToolBar,
         59410,
         fixed,
         412,
         {33992, 33993, 33991, 33990, 33994, 0, 32770, 32769, 32773, 10000, CComboToolBar::ID_ZOOM_COMBO},
         {},
         {},
         10,
         17113},
        {&CMainFrame::m_wndImageToolBar,
         59402,
         fixed,
         24227,
         {32924, 0, 32935, 32936, 0, 32927, 32929, 0, 32937, 0, 32899, 32898, 32931, 32932, 0, 32934,
          CComboToolBar::ID_ZOOM_COMBO},
         {},
         {},
         16,
         17113},
        {&CMainFrame::m_wndMarkerToolBar,
         59404,
         fixed,
         24229,
         {33050, 33051, 33053},
         {},
         {{0, 25149, nullptr}, {1, 25150, nullptr}, {2, 25152, nullptr}},
         -1,
         17111},
        {&CMainFrame::m_wndPictureToolBar,
         59411,
         dyn,
         537,
         {32962, 32966, 32965, 32963},
         {{1, kWhole}},
         {{0, 10131, nullptr}, {1, 10136, nullptr}, {2, 10135, nullptr}, {3, 10130, nullptr}},
         -1,
         17114},
    };
}

CString LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// The second newline-separated part of a command's string: its tip.
CString TipOfCommand(UINT id)
{
    // A missing string resource gives an empty text, which has no newline and so ends as an empty
    // tip.
    CString all = LoadText(id);
    std::string s(all.GetString());
    if (s.size() > static_cast<size_t>(kTipStringMax))
        s.resize(kTipStringMax);
    size_t nl = s.find('\n');
    if (nl == std::string::npos)
        return CString();
    // From "Opens a file\nOpen\nmore" this keeps "Open". Without a second newline, find returns
    // npos and substr takes everything to the end.
    std::string tip = s.substr(nl + 1);
    return CString(tip.substr(0, tip.find('\n')));
}

// Reads the placement's numbers as "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d" would, up to the first that does
// not fit its field; a number too large for its field counts as unreadable. Returns how many were read.
int ReadNumbers(const char* text, long long (&out)[kPlacementFields])
{
    // Entries of out beyond the returned count are never written, so the caller may use them only
    // after checking the count. The text "0,1,-1" returns 3.
    const char* p = text;
    for (int i = 0; i < kPlacementFields; ++i) {
        if (i > 0) {
            if (*p != ',')
                return i;
            ++p;
        }
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
        // reject a good number.
        errno = 0;
        long long value = std::strtoll(p, &end, 10);
        if (end == p || errno == ERANGE)
            return i;
        bool unsignedField = i < 2;
        // The unsigned fields accept a minus sign, as %u does: -1 passes here and becomes
        // 4294967295 when LoadWindowPlacement casts it to UINT.
        long long lo = unsignedField ? -0xFFFFFFFFLL : INT32_MIN;
        long long hi = unsignedField ? 0xFFFFFFFFLL : INT32_MAX;
        if (value < lo || value > hi)
            return i;
        out[i] = value;
        p = end;
    }
    return kPlacementFields;
}

} // namespace
} // namespace mainfrm

// ---- the status bar ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMainStatusBar, CStatusBar)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CMainStatusBar::OnPaint()
{
    // The base paints the whole bar first; the values go on top afterwards, or its painting would
    // cover them.
    CStatusBar::OnPaint();
    if (m_pFrame)
        m_pFrame->RedrawStatusInfo();
}

// ---- CMainFrame -----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_MESSAGE(CMainFrame::WM_LAYOUT_PANES, &CMainFrame::OnLayoutPanesMessage)
ON_MESSAGE(WM_MV_HELPSHOWN, &CMainFrame::OnHelpShown)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_ACTIVATE()
ON_WM_DEVICECHANGE()
ON_WM_INITMENUPOPUP()
// work modes and routing
ON_COMMAND(CMainFrame::ID_MODE_MARK, &CMainFrame::OnModeMark)
ON_UPDATE_COMMAND_UI(CMainFrame::ID_MODE_MARK, &CMainFrame::OnUpdateModeMark)
ON_COMMAND(CMainFrame::ID_MODE_REFINE, &CMainFrame::OnModeRefine)
ON_UPDATE_COMMAND_UI(CMainFrame::ID_MODE_REFINE, &CMainFrame::OnUpdateModeRefine)
ON_COMMAND(CMainFrame::ID_MODE_COMPOSE, &CMainFrame::OnModeCompose)
ON_UPDATE_COMMAND_UI(CMainFrame::ID_MODE_COMPOSE, &CMainFrame::OnUpdateModeCompose)
ON_COMMAND(CMainFrame::ID_VIEW_BROWSE, &CMainFrame::OnViewBrowse)
ON_UPDATE_COMMAND_UI(CMainFrame::ID_VIEW_BROWSE, &CMainFrame::OnUpdateViewBrowse)
ON_COMMAND(10100, &CMainFrame::OnViewFolders)
ON_UPDATE_COMMAND_UI(10100, &CMainFrame::OnUpdateViewFolders)
ON_COMMAND(32961, &CMainFrame::OnViewBrowserBar)
ON_UPDATE_COMMAND_UI(32961, &CMainFrame::OnUpdateViewBrowserBar)
ON_COMMAND(31000, &CMainFrame::OnViewLayers)
ON_UPDATE_COMMAND_UI(31000, &CMainFrame::OnUpdateViewLayers)
ON_COMMAND(32981, &CMainFrame::OnViewNavigator)
ON_UPDATE_COMMAND_UI(32981, &CMainFrame::OnUpdateViewNavigator)
ON_COMMAND_RANGE(CMainFrame::ID_VIEW_MAIN_TOOLBAR, CMainFrame::ID_VIEW_OBJECT_TOOLBAR, &CMainFrame::OnViewToolBar)
ON_COMMAND_EX_RANGE(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_FIRST + 26, &CMainFrame::OnFrameBarCheck)
ON_UPDATE_COMMAND_UI_RANGE(CMainFrame::ID_VIEW_MAIN_TOOLBAR, CMainFrame::ID_VIEW_OBJECT_TOOLBAR, &CMainFrame::OnUpdateViewToolBar)
ON_UPDATE_COMMAND_UI(CMainFrame::IDW_IMAGE_BAR, &CMainFrame::OnUpdateFollowingBar)
ON_UPDATE_COMMAND_UI(CMainFrame::IDW_MARKER_BAR, &CMainFrame::OnUpdateFollowingBar)
ON_UPDATE_COMMAND_UI(CMainFrame::IDW_MODE_BAR, &CMainFrame::OnUpdateFollowingBar)
ON_UPDATE_COMMAND_UI(CMainFrame::IDW_PICTURE_BAR, &CMainFrame::OnUpdateFollowingBar)
ON_COMMAND_RANGE(32897, 32960, &CMainFrame::OnPictureEditCommand)
ON_UPDATE_COMMAND_UI_RANGE(32897, 32960, &CMainFrame::OnUpdatePictureEditCommand)
ON_COMMAND_RANGE(33050, 33053, &CMainFrame::OnPictureEditCommand)
ON_UPDATE_COMMAND_UI_RANGE(33050, 33053, &CMainFrame::OnUpdatePictureEditCommand)
ON_COMMAND_RANGE(33010, 33013, &CMainFrame::OnBrowserViewCommand)
ON_UPDATE_COMMAND_UI_RANGE(33010, 33013, &CMainFrame::OnUpdateBrowserViewCommand)
ON_COMMAND_RANGE(CMainFrame::ID_LINE_STYLE_FIRST, CMainFrame::ID_LINE_ENDS_LAST, &CMainFrame::OnLineStyle)
ON_COMMAND(CMainFrame::ID_EDIT_PICTURE_OBJECT, &CMainFrame::OnEditPictureObject)
ON_UPDATE_COMMAND_UI(CMainFrame::ID_EDIT_PICTURE_OBJECT, &CMainFrame::OnUpdateEditPictureObject)
ON_COMMAND(32963, &CMainFrame::OnEffectGallery)
ON_UPDATE_COMMAND_UI(32963, &CMainFrame::OnUpdateEffectGallery)
ON_UPDATE_COMMAND_UI_RANGE(32965, 32966, &CMainFrame::OnUpdateEffectGallery)
ON_UPDATE_COMMAND_UI(32964, &CMainFrame::OnUpdateNotInBrowseMode)
ON_UPDATE_COMMAND_UI_RANGE(32967, 32968, &CMainFrame::OnUpdateNotInBrowseMode)
ON_COMMAND(CMainFrame::ID_OUTPUT_AREA, &CMainFrame::OnOutputArea)
ON_COMMAND(CMainFrame::ID_RESERVED_33091, &CMainFrame::OnReserved33091)
ON_COMMAND_RANGE(33066, 33067, &CMainFrame::OnFolderTreeCommand)
ON_UPDATE_COMMAND_UI(33066, &CMainFrame::OnUpdateHideFolder)
ON_COMMAND(33184, &CMainFrame::OnPreviewFullScreen)
ON_UPDATE_COMMAND_UI(33184, &CMainFrame::OnUpdatePreviewFullScreen)
END_MESSAGE_MAP()

CMainFrame::CMainFrame()
{
    // Stays zero when no complete placement is stored, because LoadWindowPlacement writes its
    // target only on success.
    std::memset(&m_wp, 0, sizeof m_wp);
    // CMainStatusBar::OnPaint reaches the stored values through this pointer.
    m_wndStatusBar.m_pFrame = this;
}

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    // With the string missing, the title the framework has already set stays in place.
    CString title = mainfrm::LoadText(IDS_FRAME_TITLE);
    if (!title.IsEmpty())
        m_strTitle = title;
    cs.style = static_cast<LONG>(kFrameStyle);
    return CFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // A -1 from here makes Windows destroy the new window, so each failing step can simply return
    // it.
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!CreateStatusBar() || !CreateToolBars())
        return -1;
    // Docking: the main and standard toolbars at their default place; the picture toolbar floats.
    m_wndMainToolBar.EnableDocking(CBRS_ALIGN_ANY);
    m_wndStandardToolBar.EnableDocking(CBRS_ALIGN_ANY);
    m_wndPictureToolBar.EnableDocking(CBRS_ALIGN_ANY);
    // Creates the frame's dock bars, which DockControlBar needs. The toolbars' own calls above
    // only say which sides they accept.
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndMainToolBar);
    DockControlBar(&m_wndStandardToolBar);
    m_bPlacementLoaded = LoadWindowPlacement(&m_wp);
    if (CreatePanes() == -1)
        return -1;
    // The last FALSE applies the change at once instead of leaving it to a later idle layout.
    ShowControlBar(&m_wndObjectToolBar, m_bObjectToolBar, FALSE);
    ShowControlBar(&m_wndMainToolBar, m_bMainToolBar, FALSE);
    ShowControlBar(&m_wndStandardToolBar, m_bStandardToolBar, FALSE);
    ShowControlBar(&m_wndPictureToolBar, FALSE, FALSE);
    // Out of sight until it is first docked.
    FloatControlBar(&m_wndPictureToolBar, CPoint(-300, -300), CBRS_ALIGN_TOP);
    CreateRulers();
    // A first start shows where the pictures are: the last picture folder, else the samples.
    if (CPalApp* app = PalGetApp(); app && app->m_bFirstRun) {
        CString folder = app->GetProfileString("LastPaths", "Image Path", "");
        if (folder.IsEmpty())
            folder = app->GetSamplesFolder();
        // A folder that is not there would only have its parents listed, and kept so.
        const DWORD attributes = GetFileAttributes(folder);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            m_dlgFolderPane.m_dlgFolder.SelectFolder(folder);
    }
    return 0;
}

// ---- the rulers ------------------------------------------------------------------------------------------

void CMainFrame::CreateRulers()
{
    // CBRS_HIDE_INPLACE lets the framework hide the rulers while an object is edited in place.
    constexpr DWORD kRulerStyle = WS_CHILD | WS_VISIBLE | CBRS_HIDE_INPLACE;
    // The horizontal ruler is tried only if the vertical one was made. A failure does not stop the
    // start, so the code that uses a ruler checks its window first.
    if (m_wndVertRuler.Create(this, kRulerStyle | CBRS_LEFT, ID_RULER_VERT))
        m_wndRuler.Create(this, kRulerStyle | CBRS_TOP, ID_RULER_HORZ);
}

// Both rulers get both coordinates, with fixed offsets: the point 100, 50 reaches the horizontal
// ruler as 102, 50 and the vertical one as 102, 70.
void CMainFrame::MoveRulerMarks(int x, int y)
{
    if (m_wndRuler.GetSafeHwnd())
        m_wndRuler.SetMark(x + 2, y);
    if (m_wndVertRuler.GetSafeHwnd())
        m_wndVertRuler.SetMark(x + 2, y + 20);
}

// bShow is only a wish. While the page is hidden TRUE acts as FALSE, so the call has to be
// repeated once the page is back.
void CMainFrame::ShowRulers(BOOL bShow)
{
    // The rulers measure the page: while the cut-out pane takes its place they are hidden too.
    bShow = bShow && IsPageShown();
    if (m_wndVertRuler.GetSafeHwnd())
        ShowControlBar(&m_wndVertRuler, bShow, FALSE);
    if (m_wndRuler.GetSafeHwnd())
        ShowControlBar(&m_wndRuler, bShow, FALSE);
}

BOOL CMainFrame::OnDeviceChange(UINT nEventType, DWORD_PTR dwData)
{
    CFolderTreeCtrl& tree = m_dlgFolderPane.m_dlgFolder.m_tree;
    if (tree.GetSafeHwnd())
        tree.OnDeviceChange(nEventType, dwData);
    // TRUE also grants requests, such as a query to remove a drive; the tree is told but its
    // answer is not used.
    return TRUE;
}

// When the window loses activation in the middle of a drag, the real button release may go to
// another program. The view is given one here, so that it does not stay in its dragging state.
void CMainFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CFrameWnd::OnActivate(nState, pWndOther, bMinimized);
    if (nState != WA_INACTIVE)
        return;
    auto* pView = dynamic_cast<CPalView*>(GetActiveView());
    if (!pView || !pView->GetSafeHwnd() || !pView->m_bLButtonDown)
        return;
    CPoint pt;
    ::GetCursorPos(&pt);
    pView->ScreenToClient(&pt);
    // Sent and not posted, so the view has finished the drag before the flag below is raised. A
    // position left of or above the view survives as a signed 16-bit value.
    pView->SendMessage(WM_LBUTTONUP, pView->m_nMouseFlags, MAKELPARAM(pt.x, pt.y));
    m_bDragInterrupted = TRUE;
}

BOOL CMainFrame::CreateStatusBar()
{
    if (!m_wndStatusBar.Create(this, kStatusBarStyle, mainfrm::kStatusBarId) ||
        !m_wndStatusBar.SetIndicators(mainfrm::kIndicators, kStatusPanes))
        return FALSE;
    // Each value pane is as wide as its indicator string; the frame draws its picture and text.
    CClientDC dc(&m_wndStatusBar);
    // RedrawStatusInfo draws with this same font; measuring with another would make the panes too
    // narrow or too wide.
    CFont* old = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    for (int i = 1; i < kStatusPanes; ++i) {
        UINT id = 0, style = 0;
        int width = 0;
        m_wndStatusBar.GetPaneInfo(i, id, style, width);
        // The pane's ID is also the ID of its indicator string, so the string's text sets the
        // width.
        width = dc.GetTextExtent(mainfrm::LoadText(id)).cx;
        // SBPS_DISABLED stops the bar from drawing the indicator text itself, which would show
        // beneath the frame's values.
        m_wndStatusBar.SetPaneInfo(i, id, style | SBPS_DISABLED, width);
    }
    dc.SelectObject(old);
    // Marks the values as written, so the first paint already shows zeros in the value panes.
    UpdateStatusInfo(0, 0, 0, 0, 0, 0, 0, TRUE, FALSE, 0);
    m_wndStatusBar.SetBarStyle(m_wndStatusBar.GetBarStyle() | CBRS_HIDE_INPLACE);
    return TRUE;
}

BOOL CMainFrame::CreateToolBars()
{
    for (const mainfrm::BarSpec& spec : mainfrm::BarSpecs()) {
        CComboToolBar& bar = this->*spec.bar;
        // The bar's window must exist before anything below, since images, buttons and texts all
        // go to it as messages.
        if (!bar.CreateEx(this, TBSTYLE_FLAT, spec.style, CRect(0, 0, 0, 0), spec.id))
            return FALSE;
        // MFC asks for buttons at least 7 wider and 6 higher than their images: 16 + 7 = 23 and 16
        // + 6 = 22. Bars with labels get their size further down, once the text is in.
        if (spec.labels.empty())
            bar.SetSizes(CSize(23, 22), CSize(16, 16));
        // A bar without its pictures still works: its buttons show no images.
        bar.LoadImages(spec.bitmap, spec.bitmap, 0);
        // Without this style a drop-down button shows no separate arrow part.
        bar.SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
        bar.SetButtons(spec.buttons.data(), static_cast<int>(spec.buttons.size()));
        for (const auto& [index, style] : spec.dropDowns) {
            UINT id = 0, oldStyle = 0;
            int image = 0;
            // SetButtonInfo replaces ID, style and image together, so the ID and image are read
            // first and handed back unchanged.
            bar.GetButtonInfo(index, id, oldStyle, image);
            bar.SetButtonInfo(index, id, style, image);
        }
        for (const mainfrm::BarLabel& label : spec.labels)
            bar.SetButtonText(label.index, label.stringId ? mainfrm::LoadText(label.stringId) : CString(label.literal));
        // Comes after SetButtons, because AddComboBox refuses an index the bar does not have and
        // takes its place from that button.
        if (spec.zoomIndex >= 0)
            bar.AddComboBox(spec.zoomIndex, CZoomCombo::kFullList);
        if (!spec.labels.empty()) {
            CRect first;
            // Read only after the labels are set, since the text changes the button's size. The
            // first button's size then goes to the whole bar.
            bar.GetItemRect(0, &first);
            bar.SetSizes(first.Size(), CSize(16, 16));
        }
        bar.SetWindowText(mainfrm::LoadText(spec.title));
    }
    // CComboToolBar::OnWindowPosChanged takes the close box off the bar's floating frame when this
    // is set.
    m_wndPictureToolBar.SetNoSysMenu(TRUE);
    // The object toolbar's picker zooms the page view.
    m_wndObjectToolBar.m_bZoomFollowsCommand = TRUE;
    return TRUE;
}

// ---- panes -------------------------------------------------------------------------------------------------

int CMainFrame::CreatePanes()
{
    // One row for each docked pane: its bar, the dialog inside it and how both are made. The loop
    // creates and docks them in the table's order, so moving a row also changes the docking.
    struct Pane {
        CSizingDialogBar* bar;
        UINT title;
        UINT id;
        DWORD style;
        BOOL visible;
        DWORD border;
        CDialog* child;
        UINT childTemplate;
    };
    // The folder tree's selection is the browser's folder.
    m_dlgFolderPane.m_dlgFolder.m_onFolderSelected = [this](const CString& folder) { SetBrowserFolder(folder); };
    // A folder the browser found gone leaves the tree as well.
    m_dlgBrowserBar.m_wndBrowser.m_onFolderGone = [this](const CString& folder) {
        // The browser may report a lost folder when the tree has no window, and then there is
        // nothing to remove.
        if (m_dlgFolderPane.m_dlgFolder.m_tree.GetSafeHwnd())
            m_dlgFolderPane.m_dlgFolder.m_tree.ForgetFolder(folder);
    };
    constexpr DWORD kLeftPane = 0x50001408, kRightPane = 0x50004108;
    // The preview and the picture pane each fill what the side panes leave; the preview docks first,
    // so that in browse mode it lies beside the browser and the picture pane beyond the window's edge.
    const Pane panes[] = {
        {&m_wndFoldersPane, 17104, 17005, kLeftPane, m_bFoldersPane, CBRS_BORDER_RIGHT, &m_dlgFolderPane, CFolderPaneDlg::IDD},
        {&m_wndBrowserPane, 17105, 17004, kLeftPane, m_bBrowserPane, CBRS_BORDER_LEFT, &m_dlgBrowserBar, CBrowserBarDlg::IDD},
        {&m_wndLayersPane, 17103, 17009, kRightPane, m_bLayersPane, CBRS_BORDER_RIGHT, &m_dlgLayers, CLayersDlg::IDD},
        {&m_wndPreviewPane, 17106, 17006, kLeftPane, m_bBrowseMode, CBRS_BORDER_RIGHT, &m_dlgPreviewPane, CPreviewPane::IDD},
        {&m_wndPicturePane, 17106, 59401, kLeftPane, m_bPicturePane, CBRS_BORDER_RIGHT, &m_dlgPictureEdit, CPictureEditDlg::IDD},
        {&m_wndNavigatorPane, 17107, 17007, kLeftPane, FALSE, CBRS_BORDER_RIGHT, &m_dlgNavigator, CNavigatorPane::IDD},
    };
    for (const Pane& p : panes) {
        // The last argument asks whether the bar starts hidden, hence the negation.
        if (!p.bar->Create(mainfrm::LoadText(p.title), this, p.style, p.id, !p.visible))
            return -1;
        p.bar->SetBarStyle(p.bar->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC | p.border);
        p.bar->EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
        // The qualified name picks the base class's Create with a template ID, even where a pane's
        // class hides it behind a Create of its own.
        p.child->CDialog::Create(p.childTemplate, p.bar);
        // Set only after the dialog exists, so the bar gets a child with a window unless the
        // dialog's creation failed.
        p.bar->m_pChildDlg = p.child;
        DockControlBar(p.bar);
    }
    if (m_dlgLayers.GetSafeHwnd())
        m_dlgLayers.ShowWindow(SW_HIDE);
    // The folder tree shows with its pane.
    if (m_bFoldersPane && m_dlgFolderPane.GetSafeHwnd())
        m_dlgFolderPane.ShowWindow(SW_SHOW);
    // The navigator's overview shows whenever its pane does.
    m_dlgNavigator.ShowWindow(SW_SHOW);

    constexpr UINT kToolBox = 26603;
    constexpr DWORD kToolBoxStyle = 0x00401C32;
    const CPoint kToolBoxOffset(7, 10);
    // The same number serves as the dialog template and as the bar's control ID.
    if (!m_wndToolBoxBar.Create(this, kToolBox, kToolBoxStyle, kToolBox))
        return -1;
    m_wndToolBoxBar.EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
    m_wndToolBoxBar.SetWindowText(mainfrm::LoadText(17116));
    // A toolbox that cannot be made fails the panes.
    if (!m_dlgToolBox.Create(&m_wndToolBoxBar))
        return -1;
    CRect client;
    m_dlgToolBox.GetClientRect(&client);
    // Moves the toolbox inside its bar without resizing it: position 7, 10 with the size it was
    // created with.
    m_dlgToolBox.MoveWindow(kToolBoxOffset.x, kToolBoxOffset.y, client.Width(), client.Height());
    m_dlgToolBox.ShowWindow(SW_SHOW);
    ShowControlBar(&m_wndToolBoxBar, FALSE, FALSE);
    // The position is also a sign. FollowSelectionBars takes a bar whose left and top are both
    // negative for one not yet placed and gives it its first real place, so a start position on
    // the screen would prevent that.
    FloatControlBar(&m_wndToolBoxBar, CPoint(-300, -300), CBRS_ALIGN_TOP);
    SetBrowserFolder(m_dlgBrowserBar.GetFolder());
    // The image toolbar's zoom picker zooms the cut-out pane's viewer and shows its zoom.
    m_wndImageToolBar.m_wndZoom.SetTargetWnd(&m_dlgPictureEdit.m_wndViewer);
    // The link goes both ways: the combo acts on the viewer, and the viewer reports its zoom to
    // the combo.
    m_dlgPictureEdit.m_wndViewer.m_pZoomCombo = &m_wndImageToolBar.m_wndZoom;
    Invalidate(FALSE);
    return 0;
}

void CMainFrame::SetBrowserFolder(const CString& folder)
{
    // The folder pane is created before the browser pane, so a folder may be selected while there
    // is no browser window. It is dropped then, and CreatePanes sets the browser's folder at its
    // end.
    if (m_dlgBrowserBar.GetSafeHwnd())
        m_dlgBrowserBar.SetFolder(folder);
}

void CMainFrame::OnSize(UINT nType, int cx, int cy)
{
    CFrameWnd::OnSize(nType, cx, cy);
    // A minimized window has no client area to share out.
    if (nType != SIZE_MINIMIZED)
        LayoutPanes();
}

BOOL CMainFrame::OnFrameBarCheck(UINT nID)
{
    // FALSE lets the command travel on to other handlers. After a success the panes have to be
    // laid out again, as a bar shown or hidden changes the room left over.
    if (!CFrameWnd::OnBarCheck(nID))
        return FALSE;
    LayoutPanes();
    return TRUE;
}

// Asks for a layout after the current message. While one request waits in the queue further ones
// are ignored, so ten calls in a row lead to one layout.
void CMainFrame::PostLayoutPanes()
{
    if (m_bLayoutPanesPosted || !m_hWnd)
        return;
    m_bLayoutPanesPosted = TRUE;
    PostMessage(WM_LAYOUT_PANES);
}

LRESULT CMainFrame::OnLayoutPanesMessage(WPARAM, LPARAM)
{
    // Cleared before the layout and not after it, so that a request made during the layout is
    // posted again and not lost.
    m_bLayoutPanesPosted = FALSE;
    LayoutPanes();
    return 0;
}

LRESULT CMainFrame::OnHelpShown(WPARAM wParam, LPARAM)
{
    // A zero wParam means that the help did not appear, and the application then tells the user.
    if (!wParam)
        if (auto* app = dynamic_cast<CPalApp*>(AfxGetApp()))
            app->ShowHelpNotShown();
    return 0;
}

// Works out the height left under the toolbars and above the status bar, gives it to the panes,
// then gives the preview and the picture pane the width the side panes leave. The frame's own
// layout runs only after these sizes are set, because it reads them from the bars.
void CMainFrame::LayoutPanes()
{
    CView* view = GetActiveView();
    // Size messages arrive during creation too, before the view and the panes exist.
    if (!m_hWnd || !view || !view->m_hWnd || !m_wndPicturePane.GetSafeHwnd() || !m_wndNavigatorPane.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    int w = client.Width(), h = client.Height();
    // The rows of the top toolbars that are not floating; bars sharing a row count once.
    auto rowOf = [](CControlBar& bar) {
        CRect r(0, 0, 0, 0);
        if (bar.GetSafeHwnd() && bar.IsVisible() && !bar.IsFloating())
            bar.GetWindowRect(&r);
        return r;
    };
    CRect a = rowOf(m_wndModeToolBar), b = rowOf(m_wndImageToolBar), c = rowOf(m_wndMarkerToolBar);
    // With the mode and marker bars side by side in a row 40 high and the image bar in its own row
    // of 26, the height loses 40 + 26 + 5 = 71, not 111.
    if (!c.IsRectEmpty() && a.top == c.top)
        c.SetRectEmpty();
    if (!b.IsRectEmpty() && b.top >= a.top && b.bottom <= a.bottom)
        b.SetRectEmpty();
    if (!b.IsRectEmpty() && b.top >= c.top && b.bottom <= c.bottom)
        b.SetRectEmpty();
    h -= a.Height() + b.Height() + c.Height() + 5;
    if (m_wndStatusBar.GetSafeHwnd() && m_wndStatusBar.IsVisible()) {
        CRect status;
        m_wndStatusBar.GetWindowRect(&status);
        h -= status.Height();
    }
    CSizingDialogBar* panes[] = {&m_wndBrowserPane,   &m_wndFoldersPane, &m_wndPreviewPane,
                                 &m_wndNavigatorPane, &m_wndLayersPane,  &m_wndPicturePane};
    for (CSizingDialogBar* pane : panes)
        pane->SetFullLength(w, h + 3);
    // The navigator keeps the page's proportions inside its template size.
    if (!m_wndNavigatorPane.IsFloating()) {
        auto* doc = dynamic_cast<CPalDoc*>(GetActiveDocument());
        // Without a document, or with an empty page, the template's own size is used, which also
        // avoids dividing by zero below.
        CSize page = doc ? doc->GetCanvasSize() : CSize(0, 0);
        double w0 = m_wndNavigatorPane.m_sizeDefault.cx, h0 = m_wndNavigatorPane.m_sizeDefault.cy;
        if (page.cx > 0 && page.cy > 0) {
            // The tighter side decides. For a 200 x 200 template and an 800 x 600 page, 200 / 600
            // is more than 200 / 800, so the height shrinks to 600 * 200 / 800 = 150 and the width
            // stays 200.
            if (h0 / page.cy > w0 / page.cx)
                h0 = static_cast<double>(page.cy) * w0 / page.cx;
            else
                w0 = static_cast<double>(page.cx) * h0 / page.cy;
        }
        m_wndNavigatorPane.SetFloatSize(static_cast<int>(w0), static_cast<int>(h0) + 5);
    }
    // Browse mode is read from the preview pane's visibility here, so showing or hiding that pane
    // is enough to switch it at the next layout.
    m_bBrowseMode = m_wndPreviewPane.IsVisible();
    for (CSizingDialogBar* pane : {&m_wndFoldersPane, &m_wndBrowserPane, &m_wndLayersPane})
        if (pane->IsVisible() && !pane->IsFloating()) {
            CRect r;
            pane->GetWindowRect(&r);
            // Floating and hidden panes take no width. Each docked one counts 2 less than it
            // measures: a client width of 1000 with a 300 wide browser leaves 702, and the preview
            // is given 705.
            w -= r.Width() - 2;
        }
    m_wndPreviewPane.SetDockBreadth(w + 3, h);
    m_wndPreviewPane.SetFullScreenFloat();
    m_wndPicturePane.SetDockBreadth(w + 3, h);
    RecalcLayout(TRUE);
    DelayRecalcLayout(TRUE);
    // The frames are drawn after the layout, when the panes have their final places.
    for (CSizingDialogBar* pane : panes) {
        CClientDC dc(pane);
        pane->DrawFrame(&dc);
    }
}

// ---- the message filter ----------------------------------------------------------------------------------

void CMainFrame::GetMessageString(UINT nID, CString& rMessage) const
{
    // Only the idle text is replaced, by the prompt of the current tool; the descriptions of menu
    // items and buttons still come from the framework.
    if (nID == AFX_IDS_IDLEMESSAGE)
        if (auto* pView = dynamic_cast<CPalView*>(GetActiveView()); pView && pView->ToolPrompt() != 0) {
            CFrameWnd::GetMessageString(pView->ToolPrompt(), rMessage);
            return;
        }
    CFrameWnd::GetMessageString(nID, rMessage);
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    if (PaneStepKey(pMsg))
        return TRUE;
    // A window that has captured the mouse, as during a drag, receives its messages untouched.
    if (dynamic_cast<CPalView*>(GetActiveView()) && pMsg->hwnd != ::GetCapture()) {
        if (pMsg->message == WM_RBUTTONUP) {
            // A right click released over a toolbar or a pane lists the bars and panes; over the
            // status bar or a dialog bar it opens nothing else.
            CWnd* target = CWnd::FromHandle(pMsg->hwnd);
            if (ShowsBarListFor(target)) {
                CPoint pt(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
                target->ClientToScreen(&pt);
                ShowBarListMenu(pt);
            }
            // Swallowed even if the list was just shown. A release over another toolbar goes on to
            // the framework.
            if (target && (target->IsKindOf(RUNTIME_CLASS(CStatusBar)) || target->IsKindOf(RUNTIME_CLASS(CDialogBar))))
                return TRUE;
        } else if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_APPS) {
            // The Menu key right-clicks the focus window under the cursor, or near its corner.
            if (CWnd* focus = CWnd::GetFocus()) {
                CPoint pt;
                ::GetCursorPos(&pt);
                CRect window;
                focus->GetWindowRect(&window);
                if (window.PtInRect(pt))
                    focus->ScreenToClient(&pt);
                else
                    pt = CPoint(10, 10);
                // Posted, so that the release passes through this filter again and is handled like
                // one from a real mouse.
                focus->PostMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
                focus->PostMessage(WM_RBUTTONUP, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
            }
            return TRUE;
        }
    }
    return CFrameWnd::PreTranslateMessage(pMsg);
}

// Turns undo, redo and delete keys into commands for the picture pane. FALSE leaves the key to
// normal handling, so this must run before the framework's accelerators, which could use the same
// keys.
BOOL CMainFrame::PaneStepKey(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN)
        return FALSE;
    const BOOL ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    UINT command = 0;
    // Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo, and Delete counts only without Ctrl.
    if (ctrl && (pMsg->wParam == 'Z' || pMsg->wParam == 'Y'))
        command = pMsg->wParam == 'Y' || (::GetKeyState(VK_SHIFT) & 0x8000) ? ID_EDIT_REDO : ID_EDIT_UNDO;
    else if (!ctrl && pMsg->wParam == VK_DELETE)
        command = ID_EDIT_CLEAR;
    // Zero means the command is no step of the pane at the moment, so the key keeps its usual
    // meaning.
    if (command == 0 || PaneStepOf(command) == 0)
        return FALSE;
    // The page view sends its own keys on (to the pane's step while the pane is shown); here the
    // keys pressed where the pane or the window itself has the keyboard.
    const HWND pane = m_wndPicturePane.GetSafeHwnd();
    if (pMsg->hwnd != m_hWnd && !(pane && (pMsg->hwnd == pane || ::IsChild(pane, pMsg->hwnd))))
        return FALSE;
    // Goes through WM_COMMAND, so the key takes the same route as the menu item.
    SendMessage(WM_COMMAND, command, 0);
    return TRUE;
}

// ---- status values -------------------------------------------------------------------------------------

void CMainFrame::UpdateStatusInfo(long x, long y, long width, long height, long angle, long px, long py,
                                  BOOL bShowObject, BOOL bHidePixel, COLORREF colour)
{
    if (!m_wndStatusBar.GetSafeHwnd())
        return;
    // Kept because the status bar repaints without the caller, for example when another window
    // uncovers it.
    m_status = StatusValues{x, y, width, height, angle, px, py, bShowObject, bHidePixel, colour};
    m_bStatusWritten = TRUE;
    RedrawStatusInfo();
}

void CMainFrame::RedrawStatusInfo()
{
    // The bar can paint before any values are stored, and it shows none until then.
    if (!m_bStatusWritten || !m_wndStatusBar.GetSafeHwnd())
        return;
    std::array<CString, kStatusPanes> text = StatusTexts(m_status.x, m_status.y, m_status.width, m_status.height,
                                                          m_status.angle, m_status.px, m_status.py,
                                                          m_status.bShowObject, m_status.bHidePixel, m_status.colour);
    CClientDC dc(&m_wndStatusBar);
    // Puts back the font and both colours in one step, so none of them stays selected in the
    // context.
    int saved = dc.SaveDC();
    dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    for (int pane = 1; pane < kStatusPanes; ++pane)
        DrawStatusPane(&dc, pane, text[static_cast<size_t>(pane)], mainfrm::kPanePictures[pane].bitmap,
                       mainfrm::kPanePictures[pane].asStored);
    dc.RestoreDC(saved);
}

// Turns the values into one text for each pane. Index 0 stays empty, since the prompt belongs to
// the framework, and a group that is not shown leaves empty texts, with which DrawStatusPane wipes
// the old values.
std::array<CString, CMainFrame::kStatusPanes> CMainFrame::StatusTexts(long x, long y, long width, long height,
                                                                      long angle, long px, long py,
                                                                      BOOL bShowObject, BOOL bHidePixel,
                                                                      COLORREF colour)
{
    StatusValues v{x, y, width, height, angle, px, py, bShowObject, bHidePixel, colour};
    std::array<CString, kStatusPanes> text;
    // The two flags have opposite senses: bShowObject fills panes 1 to 3 when set, bHidePixel
    // empties panes 4 to 7 when set.
    if (v.bShowObject) {
        text[1].Format("%ld, %ld", v.x, v.y);
        // Page units to screen pixels, rounded.
        text[2].Format("%ld, %ld", static_cast<long>(MulDiv(static_cast<int>(v.width), mainfrm::kScreenPpi,
                                                            mainfrm::kPageUnitsPerInch)),
                       static_cast<long>(MulDiv(static_cast<int>(v.height), mainfrm::kScreenPpi,
                                                mainfrm::kPageUnitsPerInch)));
        // The sign is reversed and the result kept between -179 and 180 for angles from 0 to 359:
        // 90 shows as -90, 180 as 180 and 270 as 90.
        long shown = v.angle < 180 ? -v.angle : 360 - v.angle;
        text[3].Format("%ld%s ", shown, mainfrm::kDegreeSign);
    }
    if (!v.bHidePixel) {
        text[4].Format("%ld, %ld", v.px, v.py);
        text[5].Format("%3d", static_cast<int>(GetRValue(v.colour)));
        text[6].Format("%3d", static_cast<int>(GetGValue(v.colour)));
        text[7].Format("%3d", static_cast<int>(GetBValue(v.colour)));
    }
    return text;
}

void CMainFrame::DrawStatusPane(CDC* pDC, int pane, const CString& text, UINT bitmapId, BOOL asStored)
{
    CRect rect, first;
    m_wndStatusBar.GetItemRect(pane, &rect);
    m_wndStatusBar.GetItemRect(0, &first);
    // A pane pushed onto the prompt pane in a narrow bar shows nothing.
    if (first.right > rect.left)
        return;
    CBitmap bitmap;
    // Pictures not loaded as stored have their standard greys replaced by the desktop's colours.
    BOOL loaded = asStored ? bitmap.LoadBitmap(bitmapId) : bitmap.LoadMappedBitmap(bitmapId);
    // Zeroed, so that without a picture its width counts as 0 and the text starts at the pane's
    // left edge.
    BITMAP info{};
    if (loaded)
        bitmap.GetBitmap(&info);
    // The picture over the bar's face, drawn as the toolbars' pictures are, so it follows the
    // desktop's colours and scale.
    CImageList picture;
    if (loaded && picture.Create(info.bmWidth, info.bmHeight, ILC_COLOR32 | ILC_MASK, 1, 0) &&
        picture.Add(&bitmap, RGB(192, 192, 192)) >= 0) {
        pDC->FillSolidRect(rect.left + 1, rect.top + 1, info.bmWidth, info.bmHeight, GetSysColor(COLOR_BTNFACE));
        picture.Draw(pDC, 0, CPoint(rect.left + 1, rect.top + 1), ILD_TRANSPARENT);
    }
    // The text begins right after the picture: with the pane at 500 and a picture 16 wide, at 517.
    CRect area(rect.left + info.bmWidth + 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
    // Wipes the former text, whose end would otherwise show behind a shorter one.
    pDC->FillSolidRect(&area, GetSysColor(COLOR_BTNFACE));
    // At the area's top-left, clipped to it.
    pDC->DrawText(text, &area, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

// ---- tips and drop-down menus ----------------------------------------------------------------------------

BOOL CMainFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (nm && (nm->code == TTN_NEEDTEXTA || nm->code == TTN_NEEDTEXTW))
        return GetToolTipText(nm, pResult);
    // The notification carries the bar's ID in idFrom; bars outside the list leave it to the
    // framework.
    if (nm && nm->code == TBN_DROPDOWN) {
        for (UINT bar : mainfrm::kDropDownBars)
            if (nm->idFrom == bar) {
                ShowDropDownMenu(reinterpret_cast<NMTOOLBAR*>(lParam), pResult);
                return TRUE;
            }
    }
    return CFrameWnd::OnNotify(wParam, lParam, pResult);
}

BOOL CMainFrame::GetToolTipText(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* ttt = reinterpret_cast<TOOLTIPTEXT*>(pNMHDR);
    UINT id = static_cast<UINT>(pNMHDR->idFrom);
    // With this flag idFrom holds a window handle, as for a control laid over a bar, and the
    // command is that window's control ID.
    if (ttt->uFlags & TTF_IDISHWND)
        id = static_cast<UINT>(::GetWindowLongPtr(reinterpret_cast<HWND>(pNMHDR->idFrom), GWL_ID)) & 0xFFFF;
    CString tip;
    // The pane's steps come first, because undo and redo may mean the pane's own step and not the
    // document's.
    if (PaneStepOf(id) != 0) {
        tip = PaneStepLabel(id, FALSE);
    } else if (id == ID_EDIT_UNDO || id == ID_EDIT_REDO) {
        // The name of the step, as the document's last menu update made it.
        if (auto* doc = dynamic_cast<CPalDoc*>(GetActiveDocument()))
            tip = id == ID_EDIT_UNDO ? doc->m_strUndoLabel : doc->m_strRedoLabel;
    } else if (id != 0) {
        tip = mainfrm::TipOfCommand(id);
    }
    CopyTipText(ttt->szText, sizeof ttt->szText, tip);
    // Points into the notification itself, so the text outlives the local string.
    ttt->lpszText = ttt->szText;
    *pResult = 0;
    // Brings the tip to the front without moving it, resizing it or activating it.
    if (CWnd* tipWnd = CWnd::FromHandle(pNMHDR->hwndFrom))
        tipWnd->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0,
                             SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE | SWP_NOOWNERZORDER);
    return TRUE;
}

void CMainFrame::ShowDropDownMenu(NMTOOLBAR* pNMToolBar, LRESULT* pResult)
{
    *pResult = 0;
    for (const mainfrm::DropDownMenu& entry : mainfrm::kDropDownMenus) {
        if (static_cast<UINT>(pNMToolBar->iItem) != entry.command)
            continue;
        CMenu menu;
        if (!menu.LoadMenu(entry.menu))
            return;
        // The submenu belongs to menu, which therefore has to live until TrackPopupMenu returns.
        CMenu* popup = menu.GetSubMenu(entry.submenu);
        if (!popup)
            return;
        // At the button's bottom-left corner, with the frame routing the choice.
        CRect button;
        ::SendMessage(pNMToolBar->hdr.hwndFrom, TB_GETRECT, entry.command, reinterpret_cast<LPARAM>(&button));
        // TB_GETRECT finds the button by command, not by index, and answers in the toolbar's
        // client coordinates, while the menu needs screen coordinates.
        CPoint corner(button.left, button.bottom);
        ::ClientToScreen(pNMToolBar->hdr.hwndFrom, &corner);
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN, corner.x, corner.y, this);
        return;
    }
}

void CMainFrame::CopyTipText(char* buffer, size_t size, const CString& text)
{
    if (!buffer || size == 0)
        return;
    // Room for the ending, and no UTF-8 character cut in two.
    std::string s(text.GetString());
    // One byte is kept for the ending: a buffer of 80 takes at most 79 bytes of text.
    size_t n = std::min({s.size(), size - 1, mainfrm::kTipChars});
    // Steps back while the first byte left out continues a character. If a two-byte character lies
    // at 78 and 79 of a longer text, n goes from 79 to 78 and the character is dropped whole. A
    // text that fits is not shortened.
    while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
}

// ---- placement and closing ---------------------------------------------------------------------------------

BOOL CMainFrame::LoadWindowPlacement(WINDOWPLACEMENT* pwp)
{
    CWinApp* app = AfxGetApp();
    if (!app || !pwp)
        return FALSE;
    CString text = app->GetProfileString(mainfrm::kSettings, mainfrm::kWindowPos, "");
    if (text.IsEmpty())
        return FALSE;
    long long v[mainfrm::kPlacementFields];
    // All ten numbers or none: a damaged entry is treated like a missing one, and pwp keeps its
    // contents.
    if (mainfrm::ReadNumbers(text.GetString(), v) < mainfrm::kPlacementFields)
        return FALSE;
    WINDOWPLACEMENT wp{};
    // The length is not among the stored numbers, but Windows expects it in the structure.
    wp.length = sizeof wp;
    wp.flags = static_cast<UINT>(v[0]);
    wp.showCmd = static_cast<UINT>(v[1]);
    wp.ptMinPosition = POINT{static_cast<LONG>(v[2]), static_cast<LONG>(v[3])};
    wp.ptMaxPosition = POINT{static_cast<LONG>(v[4]), static_cast<LONG>(v[5])};
    wp.rcNormalPosition = RECT{static_cast<LONG>(v[6]), static_cast<LONG>(v[7]), static_cast<LONG>(v[8]),
                               static_cast<LONG>(v[9])};
    // A window stored on a screen that is gone would open out of reach.
    MvMoveOntoScreen(&wp.rcNormalPosition);
    *pwp = wp;
    return TRUE;
}

void CMainFrame::SaveWindowPlacement(const WINDOWPLACEMENT* pwp)
{
    CWinApp* app = AfxGetApp();
    if (!app || !pwp)
        return;
    CString text;
    // The order is that of the indexes in LoadWindowPlacement: flags, show command, minimized and
    // maximized positions, then the normal rectangle. A maximized window may give
    // "2,3,-1,-1,-1,-1,100,80,900,680".
    text.Format(mainfrm::kPlacementFormat, pwp->flags, pwp->showCmd, static_cast<int>(pwp->ptMinPosition.x),
                static_cast<int>(pwp->ptMinPosition.y), static_cast<int>(pwp->ptMaxPosition.x),
                static_cast<int>(pwp->ptMaxPosition.y), static_cast<int>(pwp->rcNormalPosition.left),
                static_cast<int>(pwp->rcNormalPosition.top), static_cast<int>(pwp->rcNormalPosition.right),
                static_cast<int>(pwp->rcNormalPosition.bottom));
    app->WriteProfileString(mainfrm::kSettings, mainfrm::kWindowPos, text);
}

void CMainFrame::OnClose()
{
    // A control edited in place is closed first, as an undoable step, so the save question
    // sees the page as the user left it.
    if (auto* view = dynamic_cast<CPalView*>(GetActiveView()))
        view->DeactivateInPlaceItem(TRUE);
    // The document agrees first (it may ask to save); a refusal writes nothing.
    CDocument* doc = GetActiveDocument();
    // A refusal keeps the window open, though the editing in place has already ended by then.
    if (doc && !doc->CanCloseFrame(this))
        return;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (GetWindowPlacement(&wp)) {
        // Replaces the flags Windows returned, so that only the maximized state is remembered in
        // them.
        wp.flags = IsZoomed() ? WPF_RESTORETOMAXIMIZED : 0;
        SaveWindowPlacement(&wp);
    }
    MvCloseAfterConsent();
}
