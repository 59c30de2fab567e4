// The main window: the frame of the single document with its status bar, its seven toolbars, their
// drop-down menus and tips, and the window placement kept between runs.
#pragma once

#include <array>
#include <utility>

#include "dialogs/LayersDlg.h"
#include "dialogs/PictureEditDlg.h"
#include "frame/BrowserPanes.h"
#include "frame/ComboToolBar.h"
#include "frame/Navigator.h"
#include "frame/PaneDialogs.h"
#include "frame/SizingDialogBar.h"
#include "frame/ToolBoxDlg.h"
#include "view/RulerBar.h"

class CMainFrame;
class CPalItem;
class CPalView;

// The status bar of the main window: after painting itself it has the frame draw the last values
// again, which it writes straight into the bar.
class CMainStatusBar : public CStatusBar {
public:
    CMainFrame* m_pFrame = nullptr;

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    static constexpr UINT IDS_FRAME_TITLE = 2010;
    // A drop-down button whose menu carries the commands; the button itself does nothing.
    static constexpr UINT ID_RESERVED_33091 = 33091;
    // The frame's own commands.
    static constexpr UINT ID_MODE_MARK = 34100;
    static constexpr UINT ID_MODE_REFINE = 34101;
    static constexpr UINT ID_MODE_COMPOSE = 34102;
    static constexpr UINT ID_VIEW_BROWSE = 32980;
    static constexpr UINT ID_VIEW_MAIN_TOOLBAR = 32999;
    static constexpr UINT ID_VIEW_STANDARD_TOOLBAR = 33000;
    static constexpr UINT ID_VIEW_OBJECT_TOOLBAR = 33001;
    // The bars the work modes and the page's selection show and hide; their View items show whether
    // they are on the screen, and cannot switch them.
    static constexpr UINT IDW_IMAGE_BAR = 59402;
    static constexpr UINT IDW_MARKER_BAR = 59404;
    static constexpr UINT IDW_MODE_BAR = 59405;
    static constexpr UINT IDW_PICTURE_BAR = 59411;
    static constexpr UINT ID_EDIT_PICTURE_OBJECT = 32962;
    static constexpr UINT ID_OUTPUT_AREA = 32967;
    // Line styles (24042 to 24049), then line ends (24050 to 24055).
    static constexpr UINT ID_LINE_STYLE_FIRST = 24042;
    static constexpr UINT ID_LINE_ENDS_FIRST = 24050;
    static constexpr UINT ID_LINE_ENDS_LAST = 24055;
    static constexpr DWORD kFrameStyle = 0x00CF8000; // overlapped window and the document's name in the title
    static constexpr DWORD kDynamicBarStyle = 0x50402834;
    static constexpr DWORD kFixedBarStyle = 0x50402832;
    static constexpr DWORD kStatusBarStyle = 0x50008200;
    static constexpr int kStatusPanes = 8;

    CMainFrame();
    ~CMainFrame() override;

    // The picture-opening road: the cut-out pane loads the picture, then a new page and marking
    // mode. FALSE, with page and mode unchanged, when the user declines or the control refuses it.
    // bPageOffered: the page was already offered for saving (the document's open asks first), so
    // the new page replaces it without asking again.
    BOOL OpenPicture(LPCTSTR lpszPath, BOOL bPageOffered = FALSE);
    // A saved page was opened in place of the page: composing mode shows it, and the cut-out pane
    // holds no picture that the mode buttons could put in its place.
    void ShowOpenedPage();
    // File > New replaced the page: as for an opened page, without a change of zoom. Before any
    // picture was opened there is nothing to leave.
    void ShowNewPage();
    // Marks painted in marking mode are work: TRUE when there are none, or the user lets them go.
    BOOL MayDropMarks();
    // A picture from the browser onto the page at the view's top-left corner, with undo; before
    // any picture was opened the page is brought forward first (BrowserPanes.cpp).
    BOOL PlaceBrowsedPicture(const CString& path);
    // Applies the bar set of the present work mode (the update of the compose command does so at
    // every idle pass).
    void ApplyModeBars();

    // A command on the page acts only while the page is what the user sees. Where it is hidden the
    // command first brings it forward (no picture opened yet), first composes (Compose is
    // possible), or is greyed.
    enum class PageRoute { Acts, ShowPageFirst, ComposeFirst, Greyed };
    static BOOL ActsOnPage(UINT nID);
    static PageRoute PageRouteOf(UINT nID, int nWorkMode, BOOL bPageShown);
    // Composing is possible once the picture has been refined (the rule of the compose command).
    static BOOL CanCompose(int nWorkMode) { return nWorkMode == 1 || nWorkMode == 2; }
    // Whether the page view, rather than the cut-out pane, fills the window.
    BOOL IsPageShown() const;
    // The cut-out pane's own command (32935 undo, 32936 redo, its Delete key's) that Edit's Undo,
    // Redo or Delete and their keys stand for while the pane is what the user sees; 0 where they
    // are the page's.
    UINT PaneStepOf(UINT nID) const;
    // Edit's Undo, Redo or Delete taken by the pane's command (a command or an update): TRUE when it was.
    BOOL RoutePaneStep(UINT nID, int nCode, void* pExtra);
    // The name of the pane's step for Edit's item (bMenu, with its key after a tab) or a tip.
    static CString PaneStepLabel(UINT nID, BOOL bMenu);
    // Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z and Delete pressed in the cut-out pane or on the window: TRUE
    // when taken.
    BOOL PaneStepKey(MSG* pMsg);
    // Readies the page for a page command, whatever road it came by: TRUE once the command may act
    // (the page brought forward or composed first as its route says), FALSE where it is greyed.
    BOOL BringPageFor(UINT nID);

    // The status bar's value panes; the page view calls it whenever what it shows changes.
    void UpdateStatusInfo(long x, long y, long width, long height, long angle, long px, long py, BOOL bShowObject,
                          BOOL bHidePixel, COLORREF colour);
    void DrawStatusPane(CDC* pDC, int pane, const CString& text, UINT bitmapId, BOOL asStored);
    // Draws the values last written again (after the bar painted itself).
    void RedrawStatusInfo();
    // The texts of the value panes (index 1 to 7) for the values.
    static std::array<CString, kStatusPanes> StatusTexts(long x, long y, long width, long height, long angle,
                                                         long px, long py, BOOL bShowObject, BOOL bHidePixel,
                                                         COLORREF colour);
    // Copies a tip into the notification's buffer: at most 80 bytes and the ending, whole characters.
    static void CopyTipText(char* buffer, size_t size, const CString& text);
    // The tip of a toolbar button or of a child window named by its handle.
    BOOL GetToolTipText(NMHDR* pNMHDR, LRESULT* pResult);
    // Sizes the panes so that the picture and preview panes fill what the others leave.
    void LayoutPanes();
    // Asks for LayoutPanes once the current message is done (bars shown or hidden at idle).
    static constexpr UINT WM_LAYOUT_PANES = WM_APP + 0x120;
    void PostLayoutPanes();
    // The rulers' cursor marks follow a point of the view.
    void MoveRulerMarks(int x, int y);
    // Shows or hides both rulers at once, each only when it has a window.
    void ShowRulers(BOOL bShow);
    CRulerBar* GetHorzRuler() { return &m_wndRuler; }
    CVertRulerBar* GetVertRuler() { return &m_wndVertRuler; }
    // Shows the folder in the browser pane, when the browser panel is there.
    void SetBrowserFolder(const CString& folder);

    // "Settings"/"WindowPos": ten numbers. A normal rectangle that lies on no screen is moved onto
    // the nearest one, keeping its size.
    static BOOL LoadWindowPlacement(WINDOWPLACEMENT* pwp);
    static void SaveWindowPlacement(const WINDOWPLACEMENT* pwp);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // While the page view is active: the Menu key right-clicks the focus window, and a right click
    // released over the status bar or a dialog bar is dropped.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // While a shape tool is armed the idle text says how to draw the shape.
    void GetMessageString(UINT nID, CString& rMessage) const override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The framework's routing, with the commands on the page kept to where the page is shown.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    BOOL m_bDragInterrupted = FALSE;
    BOOL m_bBrowserPane = FALSE;
    BOOL m_bFoldersPane = FALSE;
    BOOL m_bBrowseMode = FALSE;
    BOOL m_bNavigatorPane = FALSE;
    BOOL m_bMainToolBar = FALSE;
    BOOL m_bStandardToolBar = FALSE;
    BOOL m_bObjectToolBar = FALSE;
    BOOL m_bLayersPane = FALSE;
    BOOL m_bPicturePane = TRUE;
    int m_nWorkMode = -1;
    CBrowserBarDlg m_dlgBrowserBar;
    CFolderPaneDlg m_dlgFolderPane;
    CPreviewPane m_dlgPreviewPane;
    CNavigatorPane m_dlgNavigator;
    CPictureEditDlg m_dlgPictureEdit;
    CLayersDlg m_dlgLayers;
    CSizingDialogBar m_wndBrowserPane;
    CSizingDialogBar m_wndFoldersPane;
    CSizingDialogBar m_wndPreviewPane;
    CSizingDialogBar m_wndNavigatorPane;
    CSizingDialogBar m_wndLayersPane;
    CSizingDialogBar m_wndPicturePane;
    CMainStatusBar m_wndStatusBar;
    CComboToolBar m_wndMainToolBar;
    CComboToolBar m_wndStandardToolBar;
    CComboToolBar m_wndObjectToolBar;
    CComboToolBar m_wndPictureToolBar;
    CComboToolBar m_wndModeToolBar;
    CComboToolBar m_wndImageToolBar;
    CComboToolBar m_wndMarkerToolBar;
    CRulerBar m_wndRuler;
    CVertRulerBar m_wndVertRuler;
    CToolBoxDlg m_dlgToolBox;
    CNoCloseDialogBar m_wndToolBoxBar;
    WINDOWPLACEMENT m_wp;
    BOOL m_bPlacementLoaded = FALSE;
    CString m_strOpenedPicture;
    // The copy of the cut-out pane's result that composing placed last (empty when it placed none).
    CString m_strComposed;

    struct StatusValues {
        long x = 0, y = 0, width = 0, height = 0, angle = 0, px = 0, py = 0;
        BOOL bShowObject = TRUE, bHidePixel = FALSE;
        COLORREF colour = 0;
    };
    // The values the panes show now.
    const StatusValues& GetStatusValues() const { return m_status; }
    // The picture toolbar and the toolbox follow a lone selected picture object and its editing in
    // place (outside browse mode), at every idle pass; the first time they are placed beside the
    // main toolbar and over the view.
    void FollowSelectionBars();

protected:
    StatusValues m_status;
    BOOL m_bStatusWritten = FALSE;

    BOOL CreateStatusBar();
    BOOL CreateToolBars();
    int CreatePanes();
    void ShowDropDownMenu(NMTOOLBAR* pNMToolBar, LRESULT* pResult);
    // A ruler that cannot be made is left out; the frame works without it.
    void CreateRulers();

    // ---- work modes and routing (WorkModes.cpp) ----
    CPalView* GetPalView();
    // The page picture being edited in place that a toolbox button acts on, null when the button
    // goes to the cut-out pane.
    CPalItem* ToolBoxTarget(UINT nID);
    BOOL HasPictureEdit() const;
    // The cut-out pane holds a picture to mark, refine and compose (a reopened page has none).
    BOOL PaneHasPicture();
    // The cut-out pane's picture given up, with all it holds.
    void ForgetPicture();
    void ShowBar(CControlBar& bar, BOOL bShow);
    LRESULT OnLayoutPanesMessage(WPARAM, LPARAM);
    // The desktop's opener ended on a help page: a failure names the help folder to the user.
    LRESULT OnHelpShown(WPARAM wParam, LPARAM);
    BOOL m_bLayoutPanesPosted = FALSE;
    void ShowPicturePane();
    // The page takes the cut-out pane's place: the picture pane and its bars go, the object
    // toolbar comes.
    void ShowPageBars();
    // The page bars, the page at 100 % from its corner, and the mode buttons.
    void ShowComposedPage();
    // The page's rulers as the view has them switched (at most a change; the idle pass calls it).
    void ShowPageRulers();
    void FocusView();
    // Places a copy of the cut-out pane's result, which the new picture object owns, at the drawing
    // area's corner (m_strComposed names it). FALSE, the reason shown, when nothing was placed.
    BOOL ComposePicture(const CString& path);
    // Composing: FALSE when the user kept the present page (nothing changed).
    BOOL ComposeNewPage();
    std::pair<CControlBar*, BOOL*> ToolBarOf(UINT nID);
    void OnModeMark();
    void OnUpdateModeMark(CCmdUI* pCmdUI);
    void OnModeRefine();
    void OnUpdateModeRefine(CCmdUI* pCmdUI);
    void OnModeCompose();
    void OnUpdateModeCompose(CCmdUI* pCmdUI);
    // The mode toolbar's buttons brought to the present mode at once.
    void ShowModeButtons();
    void OnViewBrowse();
    void OnUpdateViewBrowse(CCmdUI* pCmdUI);
    void OnViewFolders();
    void OnUpdateViewFolders(CCmdUI* pCmdUI);
    void OnViewBrowserBar();
    void OnUpdateViewBrowserBar(CCmdUI* pCmdUI);
    void OnViewLayers();
    void OnUpdateViewLayers(CCmdUI* pCmdUI);
    void OnViewNavigator();
    // Where the navigator opens floating, in screen coordinates: over the work area, clear of the
    // toolbars.
    CPoint NavigatorFloatPoint();
    void OnOutputArea();
    void OnReserved33091() {}
    void OnUpdateViewNavigator(CCmdUI* pCmdUI);
    void OnViewToolBar(UINT nID);
    // The framework's show/hide of a bar by its id (the status bar among them), after which the
    // panes take the space the bar freed or give up what it needs.
    BOOL OnFrameBarCheck(UINT nID);
    void OnUpdateViewToolBar(CCmdUI* pCmdUI);
    void OnUpdateFollowingBar(CCmdUI* pCmdUI);
    // The bars settle (work mode, browse mode, the page's selection) before a menu's items are
    // updated, so that their checks show the bars as they stand while the menu is open.
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    void OnPictureEditCommand(UINT nID);
    void OnUpdatePictureEditCommand(CCmdUI* pCmdUI);
    void OnBrowserViewCommand(UINT nID);
    void OnUpdateBrowserViewCommand(CCmdUI* pCmdUI);

    // ---- commands on the page's selection (FrameObjectCommands.cpp) ----
    // 24042 to 24049 set a line style, 24050 to 24055 line ends, on every selected object.
    void OnLineStyle(UINT nID);
    void OnEditPictureObject();
    void OnUpdateEditPictureObject(CCmdUI* pCmdUI);
    BOOL IsBrowserListFocused();
    void OnEffectGallery();
    void OnUpdateEffectGallery(CCmdUI* pCmdUI);
    void OnUpdateNotInBrowseMode(CCmdUI* pCmdUI);
    void OnFolderTreeCommand(UINT nID);
    void OnUpdateHideFolder(CCmdUI* pCmdUI);

    // ---- the bar list and full screen (FrameBarMenu.cpp) ----
    // The bars and panes with their check marks, at a screen point.
    void ShowBarListMenu(CPoint ptScreen);
    // Whether a right click released over this window shows the bar list.
    BOOL ShowsBarListFor(CWnd* pTarget);
    void OnPreviewFullScreen();
    void OnUpdatePreviewFullScreen(CCmdUI* pCmdUI);

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnClose();
    // Losing activation ends a drag in the page view, which it restarts when the button is still down.
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    void OnSize(UINT nType, int cx, int cy);
    // Volumes coming and going reach the folder tree through the main window.
    BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
    DECLARE_MESSAGE_MAP()
};
