// A launcher that drives the editor from outside (a window test with real input) names a file in
// MIROVEL_STATE_FILE: whenever the editor is idle and what it shows has changed, one line is appended
// with the work mode, the bars and panes shown, the page's objects, the zooms and the places of the
// windows a user aims at. Without the variable nothing is written.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/PalApp.h"
#include "document/PalDoc.h"
#include "document/PalObj.h"
#include "document/PalPaper.h"
#include "frame/ColorPopup.h"
#include "frame/MainFrm.h"
#include "imagectl/ImageCommands.h"
#include "view/PalView.h"

namespace stateprobe {
namespace {

void Put(std::string& line, const char* key, long long value)
{
    line += std::string(key) + "=" + std::to_string(value) + " ";
}

// A rectangle as left,top,right,bottom.
void PutScreenRect(std::string& line, const char* key, const CRect& r)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s=%ld,%ld,%ld,%ld ", key, static_cast<long>(r.left), static_cast<long>(r.top),
                  static_cast<long>(r.right), static_cast<long>(r.bottom));
    line += buf;
}

// A window's client area on the screen; 0,0,0,0 when hidden.
void PutRect(std::string& line, const char* key, CWnd* pWnd)
{
    CRect r(0, 0, 0, 0);
    if (pWnd && pWnd->GetSafeHwnd() && pWnd->IsWindowVisible()) {
        pWnd->GetClientRect(&r);
        pWnd->ClientToScreen(&r);
    }
    PutScreenRect(line, key, r);
}

// A rectangle of the page (page units) on the screen, as left,top,right,bottom.
void PutPageRect(std::string& line, const char* key, CPalView* view, CRect r)
{
    view->PageToClient(r);
    view->ClientToScreen(&r);
    PutScreenRect(line, key, r);
}

BOOL Shown(CWnd& w)
{
    return w.GetSafeHwnd() && w.IsWindowVisible();
}

// Whether a menu item of the command could be chosen now, as the routing decides it.
class CEnabledProbe : public CCmdUI {
public:
    explicit CEnabledProbe(UINT nID) { m_nID = nID; }
    void Enable(BOOL bOn) override { m_bOn = bOn; }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCTSTR) override {}
    BOOL m_bOn = TRUE;
};

// A text as one word of a state line: spaces as '_', a tab as '|'.
std::string OneWord(std::string word)
{
    for (char& c : word)
        c = c == ' ' ? '_' : c == '\t' ? '|' : c;
    return word;
}

// The text of a main-menu item as the menu last showed it, one word: spaces as '_', the tab before
// its key as '|'; "-" when there is no such item.
std::string MenuItemText(CFrameWnd* frame, int popup, int item)
{
    CMenu* menu = frame->GetMenu();
    CMenu* sub = menu ? menu->GetSubMenu(popup) : nullptr;
    CString text;
    if (!sub || sub->GetMenuString(static_cast<UINT>(item), text, MF_BYPOSITION) <= 0)
        return "-";
    return OneWord(text.GetString());
}

BOOL CommandEnabled(CFrameWnd* frame, UINT nID)
{
    CEnabledProbe probe(nID);
    probe.DoUpdate(frame, FALSE);
    return probe.m_bOn;
}

} // namespace
} // namespace stateprobe

void CPalApp::ReportState()
{
    using namespace stateprobe;
    static const char* file = std::getenv("MIROVEL_STATE_FILE");
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    if (!file || !*file || !frame)
        return;
    std::string line;
    Put(line, "mode", frame->m_nWorkMode);
    Put(line, "browse", frame->m_bBrowseMode);
    // Where the keys go: to a window at all, and the focus window's place.
    Put(line, "focus", CWnd::GetFocus() != nullptr);
    PutRect(line, "focusrect", CWnd::GetFocus());
    Put(line, "main", Shown(frame->m_wndMainToolBar));
    Put(line, "standard", Shown(frame->m_wndStandardToolBar));
    Put(line, "object", Shown(frame->m_wndObjectToolBar));
    Put(line, "marker", Shown(frame->m_wndMarkerToolBar));
    Put(line, "picturepane", Shown(frame->m_wndPicturePane));
    Put(line, "inserttext", CommandEnabled(frame, ID_INSERT_TEXT));
    Put(line, "exportpage", CommandEnabled(frame, ID_EXPORT_PAGE));
    Put(line, "zoomin", CommandEnabled(frame, ID_ZOOM_IN));
    Put(line, "print", CommandEnabled(frame, ID_FILE_PRINT));
    Put(line, "printpreview", CommandEnabled(frame, ID_FILE_PRINT_PREVIEW));
    line += "edit1=" + MenuItemText(frame, 1, 0) + " ";
    Put(line, "status", Shown(frame->m_wndStatusBar));
    // The status bar's prompt.
    const std::string prompt =
        frame->m_wndStatusBar.GetSafeHwnd() ? OneWord(frame->m_wndStatusBar.GetPaneText(0).GetString()) : "";
    line += "prompt=" + (prompt.empty() ? std::string("-") : prompt) + " ";
    Put(line, "layers", Shown(frame->m_wndLayersPane));
    Put(line, "folders", Shown(frame->m_wndFoldersPane));
    Put(line, "browser", Shown(frame->m_wndBrowserPane));
    Put(line, "preview", Shown(frame->m_wndPreviewPane));
    CImageBrowserDlg* browser = frame->m_dlgBrowserBar.GetBrowser();
    Put(line, "files", browser ? browser->m_files.GetCount() : 0);
    auto* view = dynamic_cast<CPalView*>(frame->GetActiveView());
    CPalPaper* paper = view ? view->GetPaper() : nullptr;
    Put(line, "objects", paper ? paper->m_objects.GetCount() : 0);
    CPalDoc* doc = view ? view->GetDocument() : nullptr;
    Put(line, "paper", doc ? doc->m_pageType.m_bShowPaper : 0);
    if (doc) {
        // The paper in page units: width,height.
        line += "papersize=" + std::to_string(doc->m_pageType.m_nPaperWidth) + "," +
                std::to_string(doc->m_pageType.m_nPaperHeight) + " ";
    }
    Put(line, "modified", doc && doc->IsModified());
    if (view) {
        // The orientation a print of the page asks the printer for.
        DEVMODE dm{};
        view->SetUpPrinterDevMode(&dm);
        Put(line, "printorientation", dm.dmOrientation);
    }
    Put(line, "selected", view ? view->m_selection.GetCount() : 0);
    // Where the lowest selected object stands among the page's objects, from the bottom; -1 for none.
    long long lowest = -1;
    if (paper && !view->m_selection.IsEmpty()) {
        const CObject* first = view->m_selection.GetHead();
        long long index = 0;
        for (POSITION pos = paper->m_objects.GetHeadPosition(); pos && lowest < 0; ++index)
            if (paper->m_objects.GetNext(pos) == first)
                lowest = index;
    }
    Put(line, "selindex", lowest);
    Put(line, "undo", doc ? doc->GetUndoCount() : 0);
    Put(line, "undopos", doc ? doc->m_nUndoPos : 0);
    Put(line, "inplace", doc && doc->GetInPlaceActiveItem(view) != nullptr);
    Put(line, "firstkind", paper && !paper->m_objects.IsEmpty()
                               ? static_cast<CPalObj*>(paper->m_objects.GetHead())->GetKind()
                               : -1);
    if (view) {
        Put(line, "tool", view->m_nTool);
        // The single selected object's angle in the degrees the status bar and the angle dialog show.
        if (view->m_selection.GetCount() == 1)
            Put(line, "angle", CPalView::DialogDegrees(static_cast<CPalObj*>(view->m_selection.GetHead())->m_dAngle));
        Put(line, "zoom", static_cast<long long>(view->GetZoom() * 10));
    }
    if (view) {
        CWnd* focus = CWnd::GetFocus();
        Put(line, "viewfocus", focus && focus->GetSafeHwnd() == view->GetSafeHwnd());
        Put(line, "inplace", doc && doc->GetInPlaceActiveItem(view) != nullptr);
        PutRect(line, "palette", view->m_pObjectDlg);
        // Which scroll bars the page shows: 1 across, 2 down.
        int bars = 0;
        for (int bar : {SB_HORZ, SB_VERT}) {
            SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
            if (view->GetSafeHwnd() && view->GetScrollInfo(bar, &si) && si.nMax > si.nMin && si.nPage > 0)
                bars |= bar == SB_HORZ ? 1 : 2;
        }
        Put(line, "bars", bars);
        const CZoomCombo& picker = frame->m_wndObjectToolBar.m_wndZoom;
        Put(line, "zoomfit", picker.GetSafeHwnd() ? picker.m_bShowsFit : -1);
    }
    if (paper && !paper->m_objects.IsEmpty()) {
        // Every object's place on the screen, bottom first: l,t,r,b;l,t,r,b...
        std::string rects = "rects=";
        for (POSITION pos = paper->m_objects.GetHeadPosition(); pos;) {
            CRect r = static_cast<CPalObj*>(paper->m_objects.GetNext(pos))->m_rect;
            view->PageToClient(r);
            view->ClientToScreen(&r);
            rects += std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                     std::to_string(r.bottom) + (pos ? ";" : "");
        }
        line += rects + " ";
        // Every object's bounds together, on the screen.
        CRect all;
        paper->GetListBounds(all, paper->m_objects);
        PutPageRect(line, "allrect", view, all);
        auto* last = static_cast<CPalObj*>(paper->m_objects.GetTail());
        Put(line, "kind", last->GetKind());
        Put(line, "objleft", last->m_rect.left); // page units
        Put(line, "objtop", last->m_rect.top);
        PutScreenRect(line, "objpage", last->m_rect); // page units
        Put(line, "objright", last->m_rect.right);
        Put(line, "objbottom", last->m_rect.bottom);
        PutPageRect(line, "objrect", view, last->m_rect);
    }
    CViewerPane& viewer = frame->m_dlgPictureEdit.m_wndViewer;
    Put(line, "vzoom", static_cast<long long>(viewer.m_fZoom * 10));
    // What the pane edits: 0 Keep marks, 1 Remove marks, 2 the selection.
    Put(line, "edittarget", frame->m_dlgPictureEdit.m_nEditTarget);
    Put(line, "vscroll", viewer.m_ptScroll.y);
    Put(line, "vscrollx", viewer.m_ptScroll.x);
    PutRect(line, "viewrect", view);
    if (view && doc) {
        // The paper on the screen while it is shown; 0,0,0,0 while it is hidden.
        const CSize size = doc->GetPaperSize();
        if (doc->m_pageType.m_bShowPaper)
            PutPageRect(line, "paperrect", view, CRect(0, 0, size.cx, size.cy));
        else
            PutScreenRect(line, "paperrect", CRect(0, 0, 0, 0));
    }
    PutRect(line, "viewer", &viewer);
    PutRect(line, "picture", &viewer.m_wndImage);
    // Whether the cut-out pane's picture has a selection (the cut-out's outline).
    CImageWnd& control = viewer.m_wndImage;
    Put(line, "cutsel",
        control.GetSafeHwnd() && control.GetDibPointer() != 0 &&
            control.CallMenuCom(imagectl::CMD_HAS_SELECTION, 0, 0, 0) != 0);
    PutRect(line, "modebar", &frame->m_wndModeToolBar);
    // The mode buttons, where a click aims, and whether their commands can be chosen.
    const std::pair<UINT, const char*> modes[] = {{CMainFrame::ID_MODE_MARK, "mark"},
                                                  {CMainFrame::ID_MODE_REFINE, "refine"},
                                                  {CMainFrame::ID_MODE_COMPOSE, "compose"}};
    auto buttonOnScreen = [](CToolBar& bar, UINT id) {
        CRect button(0, 0, 0, 0);
        if (const int index = Shown(bar) ? bar.CommandToIndex(id) : -1; index >= 0) {
            bar.GetItemRect(index, &button);
            bar.ClientToScreen(&button);
        }
        return button;
    };
    for (const auto& [id, name] : modes) {
        PutScreenRect(line, (std::string(name) + "btn").c_str(), buttonOnScreen(frame->m_wndModeToolBar, id));
        Put(line, (std::string(name) + "on").c_str(), CommandEnabled(frame, id));
    }
    // The marker toolbar's Clear button (Clear Marks).
    PutScreenRect(line, "clearbtn", buttonOnScreen(frame->m_wndMarkerToolBar, 33053));
    PutRect(line, "mainbar", &frame->m_wndMainToolBar);
    PutScreenRect(line, "openbtn", buttonOnScreen(frame->m_wndModeToolBar, ID_FILE_OPEN));
    // The tip on the screen: what a user hovering a button reads.
    const std::string tip = OneWord(CToolTipCtrl::MvTipOnScreen().GetString());
    line += "tip=" + (tip.empty() ? std::string("-") : tip) + " ";
    PutRect(line, "zoombox", &frame->m_wndImageToolBar.m_wndZoom);
    // The band above the main window's client area: its border and its menu bar.
    {
        CRect window, client;
        frame->GetWindowRect(&window);
        frame->GetClientRect(&client);
        frame->ClientToScreen(&client);
        PutScreenRect(line, "menuband", CRect(window.left, window.top, window.right, client.top));
    }
    PutRect(line, "browsebtn", frame->m_dlgBrowserBar.GetSafeHwnd()
                                   ? frame->m_dlgBrowserBar.GetDlgItem(CBrowserBarDlg::IDC_BROWSE)
                                   : nullptr);
    CWnd* pathField = frame->m_dlgBrowserBar.GetSafeHwnd() ? frame->m_dlgBrowserBar.GetDlgItem(CBrowserBarDlg::IDC_PATH)
                                                          : nullptr;
    PutRect(line, "pathfield", pathField);
    PutRect(line, "list", browser);
    PutRect(line, "previewpane", &frame->m_dlgPreviewPane);
    // The highlighted folder's name in the tree, where a click or a key aims.
    CFolderTreeCtrl& tree = frame->m_dlgFolderPane.m_dlgFolder.m_tree;
    CRect label(0, 0, 0, 0);
    if (tree.GetSafeHwnd() && tree.IsWindowVisible())
        if (const HTREEITEM selected = tree.GetSelectedItem(); selected && tree.GetItemRect(selected, &label, TRUE))
            tree.ClientToScreen(&label);
    PutScreenRect(line, "treesel", label);
    PutRect(line, "tree", &tree);
    CListCtrl* layerList = frame->m_dlgLayers.GetSafeHwnd() ? frame->m_dlgLayers.m_wndList.GetActiveList() : nullptr;
    PutRect(line, "layerlist", layerList);
    Put(line, "layeritems", layerList && layerList->GetSafeHwnd() ? layerList->GetItemCount() : -1);
    {
        // The objects highlighted in the Layers list and those selected on the page, by their place
        // from the bottom: i,j,...
        std::vector<CPalObj*> objects;
        if (paper)
            for (POSITION pos = paper->m_objects.GetHeadPosition(); pos;)
                objects.push_back(static_cast<CPalObj*>(paper->m_objects.GetNext(pos)));
        std::vector<int> listed;
        if (layerList && layerList->GetSafeHwnd() && layerList->IsWindowVisible())
            for (int i = 0; i < layerList->GetItemCount(); ++i)
                if (layerList->GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)
                    listed.push_back(frame->m_dlgLayers.ObjectIndexOfItem(i, static_cast<int>(objects.size())));
        std::sort(listed.begin(), listed.end());
        std::vector<int> selected;
        for (size_t k = 0; k < objects.size(); ++k)
            if (objects[k]->m_bSelected)
                selected.push_back(static_cast<int>(k));
        auto joined = [](const std::vector<int>& v) {
            std::string text;
            for (int k : v) {
                if (!text.empty())
                    text += ',';
                text += std::to_string(k);
            }
            return text.empty() ? std::string("-") : text;
        };
        line += "layersel=" + joined(listed) + " ";
        line += "pagesel=" + joined(selected) + " ";
    }
    PutRect(line, "cutout", &frame->m_dlgPictureEdit);
    // The docking panes a user drags and docks: where each lies and whether it floats.
    PutRect(line, "navpane", &frame->m_wndNavigatorPane);
    Put(line, "navfloat", frame->m_wndNavigatorPane.GetSafeHwnd() && frame->m_wndNavigatorPane.IsFloating());
    PutRect(line, "layerspane", &frame->m_wndLayersPane);
    PutRect(line, "client", frame);
    if (line == m_strLastState)
        return;
    m_strLastState = line;
    if (FILE* f = std::fopen(file, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}
