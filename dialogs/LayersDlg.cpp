#include "dialogs/LayersDlg.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#include "app/Aid.h"
#include "browser/FileItem.h"
#include "dialogs/PreviewFolders.h"
#include "dibcore/Dib.h"
#include "document/PalObj.h"
#include "document/PalOleObj.h"
#include "document/PalPaper.h"
#include "frame/MainFrm.h"
#include "platform/base/Archive.h"
#include "platform/base/ReplaceFile.h"
#include "view/PalView.h"

namespace layersdlg {
namespace {
constexpr double kPi = 3.1415927;
constexpr int kPenMargin = 3;

// A layer file in the image library's picture format, through the replace step without forcing it
// to disk: the files are previews made again from the page whenever one is missing, and waiting for
// the disk on every change would hold up the editor.
BOOL WriteLayerFile(CDib& pic, const CString& path)
{
    CReplaceFile file;
    if (!file.OpenReplacement(path, nullptr, FALSE))
        return FALSE;
    try {
        CArchive ar(&file, CArchive::store);
        pic.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return file.Commit();
}

// The folder's change time in nanoseconds, 0 when it cannot be read: unchanged since the pane's
// last write, no file of it was taken away.
long long FolderStamp(const CString& folder)
{
    std::error_code ec;
    const auto t = std::filesystem::last_write_time(std::filesystem::path(folder.GetString()), ec);
    return ec ? 0 : static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
}
} // namespace
} // namespace layersdlg

BEGIN_MESSAGE_MAP(CLayersDlg, CDialog)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CLayersDlg::CLayersDlg(CWnd*) {}

CLayersDlg::~CLayersDlg()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CLayersDlg::Create(CWnd* pParentWnd)
{
    return CDialog::Create(IDD, pParentWnd);
}

int CLayersDlg::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    static const UINT buttons[] = {ID_OBJECT_BRING_FORWARD, ID_OBJECT_SEND_BACKWARD, ID_OBJECT_BRING_TO_FRONT,
                                   ID_OBJECT_SEND_TO_BACK, ID_EDIT_CLEAR};
    if (m_wndToolBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT,
                              WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY, CRect(0, 0, 0, 0),
                              AFX_IDW_TOOLBAR) &&
        m_wndToolBar.LoadBitmapId(IDB_LAYERS_TOOLBAR)) {
        m_wndToolBar.SetButtons(buttons, static_cast<int>(std::size(buttons)));
        RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
        // The buttons are the main window's commands (the page view handles them) and take their
        // state from there.
        CWnd* pMain = AfxGetMainWnd();
        m_wndToolBar.SetOwnerWnd(pMain ? pMain : GetTopLevelParent());
    }
    m_wndList.m_sizeCell = CSize(kCell, kCell);
    m_wndList.m_sizeThumbBox = CSize(kThumbBox, kThumbBox);
    m_wndList.m_sizeIconSpacing = CSize(kSpacingX, kSpacingY);
    m_wndList.m_nFrameBitmapId = IDB_LAYER_FRAME;
    m_wndList.m_pOwners[slotLayers] = this;
    // The list's thumbnail records stay with this editor's own preview folders.
    m_wndList.m_strCacheRoot = MvPreviewFolder("LayersCache");
    if (m_wndList.Create(this))
        m_wndList.ShowWindow(SW_SHOW);
    return 0;
}

BOOL CLayersDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Made here; a folder that cannot be made is empty and leaves the list empty.
    m_strLayersFolder = MvPreviewFolder("Layers");
    return TRUE;
}

void CLayersDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    if (!m_wndList.m_hWnd || !m_wndToolBar.m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    CRect bar;
    m_wndToolBar.GetWindowRect(&bar);
    ScreenToClient(&bar);
    // The bar's own height for its buttons (it had no room when it was made).
    const int height = std::max(static_cast<int>(bar.Height()), static_cast<int>(m_wndToolBar.CalcFixedLayout(FALSE, TRUE).cy));
    m_wndToolBar.MoveWindow(bar.left, bar.top, client.Width(), height);
    m_rectList = CRect(client.left + 1, client.top + height + 3, client.right - 3, client.bottom - 3);
    m_wndList.MoveWindow(&m_rectList);
    if (auto* pMain = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        pMain->LayoutPanes();
    Invalidate();
}

void CLayersDlg::OnPaint()
{
    CPaintDC dc(this);
    if (m_rectList.IsRectEmpty())
        return;
    CRect frame = m_rectList;
    frame.InflateRect(1, 1);
    dc.Draw3dRect(&frame, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
}

void CLayersDlg::OnDestroy()
{
    CDialog::OnDestroy();
    const CString cache = m_wndList.m_strCacheRoot;
    if (!m_strLayersFolder.IsEmpty()) {
        // The list's records of the folder go with it.
        const CString records = cache + "/" + CAid::GetFolderKey(m_strLayersFolder + "/");
        CAid::DeleteFolderFiles(records);
        RemoveDirectory(records);
        MvRemovePreviewFolder(m_strLayersFolder);
    }
    MvRemovePreviewFolder(cache);
}

BOOL CLayersDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (nm && (nm->code == TTN_NEEDTEXTA || nm->code == TTN_NEEDTEXTW))
        if (auto* pMain = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            return pMain->GetToolTipText(nm, pResult);
    return CDialog::OnNotify(wParam, lParam, pResult);
}

// ---- the page's objects ---------------------------------------------------------------------------------

CPalView* CLayersDlg::ActiveView()
{
    auto* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    return pFrame ? dynamic_cast<CPalView*>(pFrame->GetActiveView()) : nullptr;
}

std::vector<CPalObj*> CLayersDlg::PageObjects(CPalView* pView)
{
    std::vector<CPalObj*> objects;
    CPalPaper* pPaper = pView ? pView->GetPaper() : nullptr;
    if (!pPaper)
        return objects;
    CObList& list = pPaper->GetObjects();
    objects.reserve(static_cast<size_t>(list.GetCount()));
    for (POSITION pos = list.GetHeadPosition(); pos;)
        objects.push_back(static_cast<CPalObj*>(list.GetNext(pos)));
    return objects;
}

double CLayersDlg::UprightAngle(double radians)
{
    double a = -radians * 180.0 / layersdlg::kPi;
    while (a <= -180.0)
        a += 360.0;
    while (a > 180.0)
        a -= 360.0;
    return a;
}

CString CLayersDlg::LayerFileName(int n, int count)
{
    int digits = 2;
    for (int c = count; c >= 100; c /= 10)
        ++digits;
    CString name;
    name.Format("%0*d.layer", digits, n);
    return name;
}

int CLayersDlg::ObjectIndexOfItem(int item, int count) const
{
    const CBrowserFiles& files = m_wndList.m_files;
    if (item < 0 || item >= files.GetCount())
        return -1;
    // The item's own number, not its place: a file that could not be written leaves a gap.
    const char* name = files.GetAt(item)->m_pszName;
    char* end = nullptr;
    const long n = std::strtol(name, &end, 10);
    if (end == name || std::strcmp(end, ".layer") != 0 || n < 1 || n > count)
        return -1;
    return static_cast<int>(n - 1);
}

CPalObj* CLayersDlg::ObjectOfItem(int item)
{
    const std::vector<CPalObj*> objects = PageObjects(ActiveView());
    const int k = ObjectIndexOfItem(item, static_cast<int>(objects.size()));
    return k < 0 ? nullptr : objects[static_cast<size_t>(k)];
}

CDib* CLayersDlg::BuildLayerPicture(CPalView* pView, CPalObj* pObj)
{
    using layersdlg::kPenMargin;
    std::unique_ptr<CDib> pic;
    double turn = 0.0;
    if (auto* pOle = dynamic_cast<CPalOleObj*>(pObj)) {
        // The object's own picture, not turned: it is upright already.
        CDib* rendered = nullptr;
        pOle->RenderToDib(rendered);
        pic.reset(rendered);
    } else {
        // Shapes and lines as the view draws them, turned with the object: turned back upright.
        CRect bounds;
        pObj->GetBoundRect(bounds, TRUE);
        pView->PageToClient(bounds);
        // The outline's pen reaches past the bounds.
        bounds.InflateRect(kPenMargin, kPenMargin);
        const int w = std::max(1, bounds.Width()), h = std::max(1, bounds.Height());
        CClientDC screen(pView);
        CDC mem;
        CBitmap bitmap;
        if (mem.CreateCompatibleDC(&screen) && bitmap.CreateCompatibleBitmap(&screen, w, h)) {
            CBitmap* pOld = mem.SelectObject(&bitmap);
            mem.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
            pView->OnPrepareDC(&mem);
            const CPoint org = mem.GetViewportOrg();
            mem.SetViewportOrg(org.x - bounds.left, org.y - bounds.top);
            pObj->Draw(&mem);
            mem.SetMapMode(MM_TEXT);
            mem.SetViewportOrg(0, 0);
            mem.SetWindowOrg(0, 0);
            mem.SelectObject(pOld);
            pic = std::make_unique<CDib>();
            if (!pic->InitDibData(24, w, h, 0) ||
                ::GetDIBits(mem.GetSafeHdc(), bitmap, 0, static_cast<UINT>(h), pic->m_pBits, pic->m_pBMI,
                            DIB_RGB_COLORS) == 0)
                pic.reset();
        }
        // The view turns with y growing downwards, the library's turn the other way round.
        turn = -UprightAngle(pObj->m_dAngle);
    }
    // An object with nothing to show keeps its place in the list with a blank thumbnail.
    if (!pic || !pic->IsValid()) {
        pic = std::make_unique<CDib>();
        if (!pic->InitDibData(24, kThumbBox, kThumbBox, 255))
            return nullptr;
    }
    if (turn != 0.0)
        pic->RotateFreeAngleR(turn * layersdlg::kPi / 180.0, 255);
    pic->CreateThumbail(CSize(kThumbBox, kThumbBox));
    return pic.release();
}

// ---- refresh and selection ------------------------------------------------------------------------------

BOOL CLayersDlg::WriteLayerThumbnails()
{
    BOOL rebuilt = FALSE;
    CPalView* pView = ActiveView();
    const std::vector<CPalObj*> objects = PageObjects(pView);
    const int count = static_cast<int>(objects.size());
    // Another number of objects renames the files: the folder is written anew. Otherwise a file
    // is written again only when its place shows another picture, or it went missing.
    m_bNamesChanged = count != static_cast<int>(m_written.size()) || m_wndList.m_files.GetCount() != count ||
                      m_wndList.GetFolder() != BrNormalizeFolder(m_strLayersFolder);
    if (m_bNamesChanged) {
        CAid::DeleteFolderFiles(m_strLayersFolder);
        m_written.assign(static_cast<size_t>(count), nullptr);
    }
    m_changed.clear();
    const long long stamp = layersdlg::FolderStamp(m_strLayersFolder);
    const bool untouched = !m_bNamesChanged && stamp != 0 && stamp == m_nFolderStamp;
    for (int n = 1; n <= count; ++n) {
        CPalObj* pObj = objects[static_cast<size_t>(n - 1)];
        BOOL built = FALSE;
        if (!pObj->m_pLayerPicture) {
            pObj->m_pLayerPicture = BuildLayerPicture(pView, pObj);
            rebuilt = built = TRUE;
        }
        CDib* pic = pObj->m_pLayerPicture;
        const CString path = m_strLayersFolder + "/" + LayerFileName(n, count);
        const CDib*& written = m_written[static_cast<size_t>(n - 1)];
        if (!pic || (!built && written == pic && (untouched || GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES)))
            continue;
        written = layersdlg::WriteLayerFile(*pic, path) ? pic : nullptr;
        m_changed.push_back(n - 1);
    }
    m_nFolderStamp = layersdlg::FolderStamp(m_strLayersFolder);
    return rebuilt;
}

void CLayersDlg::Refresh()
{
    if (!m_hWnd || !IsWindowVisible() || !m_bDirty)
        return;
    m_bDirty = FALSE;
    WriteLayerThumbnails();
    if (m_bNamesChanged) {
        m_wndList.RebuildFolderNow(m_strLayersFolder);
    } else {
        // The same files: only the ones written again get new thumbnails.
        for (int i : m_changed)
            m_wndList.RefreshThumbnail(i);
        if (!m_changed.empty())
            if (CListCtrl* pList = m_wndList.GetActiveList())
                pList->Invalidate();
    }
    // Whatever changed the page (an undo, a redo, a new order), the list shows its selection: items
    // kept from before would keep their old highlights.
    SyncSelectionFromView();
}

void CLayersDlg::SyncSelectionFromView()
{
    if (!m_hWnd || !IsWindowVisible())
        return;
    const std::vector<CPalObj*> objects = PageObjects(ActiveView());
    const int count = static_cast<int>(objects.size());
    int last = -1;
    for (int i = 0; i < m_wndList.m_files.GetCount(); ++i) {
        const int k = ObjectIndexOfItem(i, count);
        const BOOL selected = k >= 0 && objects[static_cast<size_t>(k)]->m_bSelected;
        m_wndList.SelectItem(i, selected, FALSE);
        if (selected)
            last = i;
    }
    if (CListCtrl* pList = m_wndList.GetActiveList()) {
        if (last >= 0)
            pList->EnsureVisible(last, FALSE);
        pList->Invalidate();
        pList->UpdateWindow();
    }
}

void CLayersDlg::ApplySelectionToView()
{
    CPalView* pView = ActiveView();
    CListCtrl* pList = m_wndList.GetActiveList();
    if (!pView || !pList)
        return;
    // Choosing layers selects on the page, as Select All does: not while the page is hidden, where
    // the list goes back to the page's selection.
    if (auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        pFrame && !pFrame->BringPageFor(ID_EDIT_SELECT_ALL)) {
        SyncSelectionFromView();
        return;
    }
    const std::vector<CPalObj*> objects = PageObjects(pView);
    std::vector<BOOL> chosen(objects.size(), FALSE);
    for (int i = 0; i < m_wndList.m_files.GetCount(); ++i) {
        if (!(pList->GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED))
            continue;
        const int k = ObjectIndexOfItem(i, static_cast<int>(objects.size()));
        if (k >= 0)
            chosen[static_cast<size_t>(k)] = TRUE;
    }
    for (size_t k = 0; k < objects.size(); ++k) {
        if (chosen[k])
            pView->SelectPalObj(objects[k], TRUE, FALSE);
        else
            pView->DeselectPalObj(objects[k], TRUE);
    }
}

BOOL CLayersDlg::IsObjectSelected(int index)
{
    CPalObj* pObj = ObjectOfItem(index);
    return pObj && pObj->m_bSelected;
}

int CLayersDlg::FirstSelectedObjectItem()
{
    const std::vector<CPalObj*> objects = PageObjects(ActiveView());
    const int count = static_cast<int>(objects.size());
    int item = -1;
    int first = count;
    for (int i = 0; i < m_wndList.m_files.GetCount(); ++i) {
        const int k = ObjectIndexOfItem(i, count);
        if (k >= 0 && k < first && objects[static_cast<size_t>(k)]->m_bSelected) {
            item = i;
            first = k;
        }
    }
    return item;
}

BOOL CLayersDlg::HandleShortcutKeys(MSG* pMsg)
{
    CPalView* pView = ActiveView();
    return pView ? pView->HandleShortcutKeys(pMsg) : FALSE;
}
