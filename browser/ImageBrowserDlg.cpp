/*
 * Shows the files of one folder in two virtual lists, a thumbnail list and a report list, of which
 * one is visible at a time. The item index is the shared key: it names the same file in m_files,
 * in both lists and in the thumbnail image list, so a new order means resetting all that hangs on
 * it. SetFolder scans the folder and hands the names to the worker, which posts WM_THUMBS_READY;
 * the UI thread then puts the finished cells into their slots. What a click, a double-click or a
 * key does depends on which entry of m_pOwners is set. A pass is stopped before the files are
 * scanned again or sorted, since its results carry indexes.
 */
#include "browser/ImageBrowserDlg.h"

#include <sys/stat.h>

#include <filesystem>

#include "app/Aid.h"
#include "dibcore/DibFile.h"

BEGIN_MESSAGE_MAP(CThumbListCtrl, CListCtrl)
ON_WM_KEYUP()
END_MESSAGE_MAP()

void CThumbListCtrl::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The list keeps the focus, so the dialog would not see these keys by itself. The message is
    // packed again as Windows sends it, flags in the high word and repeat count in the low: flags
    // 0x0150 with count 1 give 0x01500001.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_KEYUP, nChar, static_cast<LPARAM>(nFlags) << 16 | (nRepCnt & 0xFFFF));
    CListCtrl::OnKeyUp(nChar, nRepCnt, nFlags);
}

// Both lists share the handlers for clicks, drags and label edits, but each has its own for
// display data, because the thumbnail list also needs image slots. The range entries hand the
// command id to one handler, which works out the choice from its offset within the range, so the
// ids of a range must stay consecutive and in order.
BEGIN_MESSAGE_MAP(CImageBrowserDlg, CDialog)
ON_WM_SIZE()
ON_WM_KEYUP()
ON_WM_DESTROY()
ON_WM_CREATE()
ON_NOTIFY(LVN_BEGINDRAG, CImageBrowserDlg::IDC_THUMB_LIST, &CImageBrowserDlg::OnBeginDrag)
ON_NOTIFY(LVN_BEGINDRAG, CImageBrowserDlg::IDC_REPORT_LIST, &CImageBrowserDlg::OnBeginDrag)
ON_NOTIFY(LVN_GETDISPINFO, CImageBrowserDlg::IDC_THUMB_LIST, &CImageBrowserDlg::OnGetDispInfoThumb)
ON_NOTIFY(LVN_GETDISPINFO, CImageBrowserDlg::IDC_REPORT_LIST, &CImageBrowserDlg::OnGetDispInfoReport)
ON_NOTIFY(LVN_ODCACHEHINT, CImageBrowserDlg::IDC_THUMB_LIST, &CImageBrowserDlg::OnCacheHintThumb)
ON_NOTIFY(NM_CUSTOMDRAW, CImageBrowserDlg::IDC_THUMB_LIST, &CImageBrowserDlg::OnCustomDrawThumb)
ON_NOTIFY(LVN_COLUMNCLICK, CImageBrowserDlg::IDC_REPORT_LIST, &CImageBrowserDlg::OnColumnClick)
ON_WM_TIMER()
ON_NOTIFY(NM_CLICK, CImageBrowserDlg::IDC_THUMB_LIST, &CImageBrowserDlg::OnItemClick)
ON_NOTIFY(NM_CLICK, CImageBrowserDlg::IDC_REPORT_LIST, &CImageBrowserDlg::OnItemClick)
ON_NOTIFY(NM_DBLCLK, CImageBrowserDlg::IDC_THUMB_LIST, &CImageBrowserDlg::OnItemDblClk)
ON_NOTIFY(NM_DBLCLK, CImageBrowserDlg::IDC_REPORT_LIST, &CImageBrowserDlg::OnItemDblClk)
ON_NOTIFY(NM_RCLICK, CImageBrowserDlg::IDC_THUMB_LIST, &CImageBrowserDlg::OnItemRClick)
ON_NOTIFY(NM_RCLICK, CImageBrowserDlg::IDC_REPORT_LIST, &CImageBrowserDlg::OnItemRClick)
ON_WM_INITMENUPOPUP()
ON_COMMAND(CImageBrowserDlg::ID_BROWSER_SELECT_ALL, &CImageBrowserDlg::OnSelectAll)
ON_COMMAND(CImageBrowserDlg::ID_BROWSER_REBUILD_THUMBNAILS, &CImageBrowserDlg::OnRebuildThumbnails)
ON_COMMAND(CImageBrowserDlg::ID_BROWSER_REFRESH_THUMBNAIL, &CImageBrowserDlg::OnRefreshThumbnail)
ON_MESSAGE(CImageBrowserDlg::WM_THUMBS_READY, &CImageBrowserDlg::OnThumbsReady)
ON_MESSAGE(CImageBrowserDlg::WM_PREVIEW_SELECTION, &CImageBrowserDlg::OnPreviewSelection)
ON_COMMAND_RANGE(CImageBrowserDlg::ID_BROWSER_VIEW_SMALLICONS, CImageBrowserDlg::ID_BROWSER_VIEW_THUMBNAILS,
                 &CImageBrowserDlg::OnViewMode)
ON_COMMAND_RANGE(CImageBrowserDlg::ID_BROWSER_SORT_NAME, CImageBrowserDlg::ID_BROWSER_SORT_DATE,
                 &CImageBrowserDlg::OnSortCommand)
ON_UPDATE_COMMAND_UI_RANGE(CImageBrowserDlg::ID_BROWSER_VIEW_SMALLICONS, CImageBrowserDlg::ID_BROWSER_VIEW_THUMBNAILS,
                           &CImageBrowserDlg::OnUpdateViewMode)
ON_UPDATE_COMMAND_UI_RANGE(CImageBrowserDlg::ID_BROWSER_SORT_NAME, CImageBrowserDlg::ID_BROWSER_SORT_DATE,
                           &CImageBrowserDlg::OnUpdateSortCommand)
ON_COMMAND(CImageBrowserDlg::ID_BROWSER_REFRESH, &CImageBrowserDlg::OnRefresh)
ON_COMMAND(CImageBrowserDlg::ID_BROWSER_DELETE, &CImageBrowserDlg::OnDelete)
ON_COMMAND(CImageBrowserDlg::ID_BROWSER_COPY, &CImageBrowserDlg::OnCopy)
ON_COMMAND(CImageBrowserDlg::ID_BROWSER_PASTE, &CImageBrowserDlg::OnPaste)
ON_UPDATE_COMMAND_UI(CImageBrowserDlg::ID_BROWSER_PASTE, &CImageBrowserDlg::OnUpdatePaste)
ON_COMMAND(CImageBrowserDlg::ID_BROWSER_RENAME, &CImageBrowserDlg::OnRename)
ON_COMMAND_RANGE(CImageBrowserDlg::ID_BROWSER_MIRROR_HORZ, CImageBrowserDlg::ID_BROWSER_ROTATE_MINUS_90,
                 &CImageBrowserDlg::OnTransform)
ON_COMMAND_RANGE(CImageBrowserDlg::ID_BROWSER_GRAY, CImageBrowserDlg::ID_BROWSER_BW, &CImageBrowserDlg::OnTransform)
ON_COMMAND_RANGE(CImageBrowserDlg::ID_BROWSER_BATCH_GRAY, CImageBrowserDlg::ID_BROWSER_BATCH_BW,
                 &CImageBrowserDlg::OnBatchTransform)
ON_COMMAND(CImageBrowserDlg::ID_BROWSER_BATCH_RESIZE, &CImageBrowserDlg::OnBatchResize)
ON_COMMAND(CImageBrowserDlg::ID_BROWSER_BATCH_RENAME, &CImageBrowserDlg::OnBatchRename)
ON_COMMAND(CImageBrowserDlg::ID_BROWSER_BATCH_CONVERT, &CImageBrowserDlg::OnBatchConvert)
ON_COMMAND(CImageBrowserDlg::ID_BROWSER_RESIZE, &CImageBrowserDlg::OnResize)
ON_COMMAND(CImageBrowserDlg::ID_BROWSER_ROTATE_ANGLE, &CImageBrowserDlg::OnRotateAngle)
ON_COMMAND(CImageBrowserDlg::ID_BROWSER_FILE_INFO, &CImageBrowserDlg::OnFileInfo)
ON_COMMAND(CImageBrowserDlg::ID_BROWSER_FOLDER_PROPERTIES, &CImageBrowserDlg::OnFolderProperties)
ON_COMMAND_RANGE(CImageBrowserDlg::ID_BROWSER_EFFECT_GALLERY, CImageBrowserDlg::ID_BROWSER_ADD_FRAME,
                 &CImageBrowserDlg::OnForwardedCommand)
ON_NOTIFY(LVN_ENDLABELEDIT, CImageBrowserDlg::IDC_THUMB_LIST, &CImageBrowserDlg::OnEndLabelEdit)
ON_NOTIFY(LVN_ENDLABELEDIT, CImageBrowserDlg::IDC_REPORT_LIST, &CImageBrowserDlg::OnEndLabelEdit)
END_MESSAGE_MAP()

namespace image_browser_impl {

// A COLORREF holds blue, green, red from the high byte down: red is 0xFC, green 0xFE and blue 0xF1
// here.
constexpr COLORREF kListBackground = 0xF1FEFC;
constexpr int kColumnWidth = 100;

// A 24-bit bottom-up picture as the 32-bit top-down rows a bitmap is made from.
BOOL MakeBitmap(CBitmap& bmp, const std::vector<BYTE>& rows, int w, int h)
{
    const int stride = ThumbRecord::Stride(w);
    // Short data is refused before the loop, which reads h full strides. An empty vector, as from
    // a cell that was never made, ends here for a nonzero size.
    if (rows.size() < static_cast<size_t>(stride) * h)
        return FALSE;
    std::vector<BYTE> top(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // Turns the rows over: with h = 3, output row 0 reads source row 2 and output row 2 reads
        // source row 0. Source rows are a stride apart, which need not be w * 3, while output rows
        // are packed at four bytes a pixel.
        const BYTE* src = rows.data() + static_cast<size_t>(h - 1 - y) * stride;
        BYTE* dst = top.data() + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            // The three colour bytes keep their order; the fourth stays at the zero the vector was
            // filled with.
            dst[x * 4] = src[x * 3];
            dst[x * 4 + 1] = src[x * 3 + 1];
            dst[x * 4 + 2] = src[x * 3 + 2];
        }
    }
    return bmp.CreateBitmap(w, h, 1, 32, top.data());
}

// A bitmap's pixels as 24-bit bottom-up rows of w x h (what the thumbnail maker takes).
std::vector<BYTE> RowsOf(CBitmap& bmp, int w, int h)
{
    const int stride = ThumbRecord::Stride(w);
    // Zero-filled so that the caller gets a buffer of the full size even when the bitmap is
    // missing or smaller than w x h.
    std::vector<BYTE> rows(static_cast<size_t>(stride) * h, 0);
    BITMAP info{};
    if (!bmp.GetBitmap(&info) || info.bmWidth < w || info.bmHeight < h)
        return rows;
    std::vector<BYTE> bgrx(static_cast<size_t>(info.bmWidth) * info.bmHeight * 4);
    bmp.GetBitmapBits(static_cast<DWORD>(bgrx.size()), bgrx.data());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The source step is the bitmap's own width, not w, so a larger bitmap gives its top
            // left w x h part. The walk counts on four bytes a pixel in what GetBitmapBits
            // returns.
            const BYTE* p = bgrx.data() + (static_cast<size_t>(y) * info.bmWidth + x) * 4;
            BYTE* q = rows.data() + static_cast<size_t>(h - 1 - y) * stride + x * 3;
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
        }
    return rows;
}

// The position in this table is the report column, and also the value m_nSortColumn is compared
// with for the sort arrows.
const char* const kColumns[] = {"Name", "Size", "Type", "Date Modified"};

// Whether the preview can show the file: its picture decodes (at a small size, which for a JPEG
// is a reduced decode), so that the slide show never stops on the viewer's message about it.
BOOL CanShowPicture(const CString& path)
{
    // The name test comes first and spares the decode for files that are not pictures.
    if (!ThIsPictureFile(path))
        return FALSE;
    alignas(8) BYTE info[1064];
    BYTE* bits = nullptr;
    const int ok = ThLoadFittedDib(reinterpret_cast<BITMAPINFO*>(info), &bits, nullptr, path, SIZE{16, 16},
                                   RECT{-1, -1, -1, -1}, 0, RGB(255, 255, 255));
    // The bits are released whether or not the load succeeded; only the answer is kept, so
    // ShowPicture has to load the file for itself.
    ThFreeDibBits(bits);
    return ok != 0;
}

// The column a sort command sorts by (the commands run name, type, size, date).
int SortColumnOf(UINT nID)
{
    // The menu order differs from the column order, hence the table: the third sort command has
    // offset 2 and gives sortSize, though Size is the second column. The id must lie within the
    // four sort commands, as the index is not checked.
    static const int columns[] = {sortName, sortType, sortSize, sortDate};
    return columns[nID - CImageBrowserDlg::ID_BROWSER_SORT_NAME];
}

} // namespace image_browser_impl

// The callback runs on the worker thread and touches nothing but the window handle. The test for
// null matters because PostMessage with a null handle posts to the calling thread's own queue
// instead of a window. The worker is not started here; the first successful SetFolder does that.
CImageBrowserDlg::CImageBrowserDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_strCacheRoot(CThumbMaker::GetDefaultCacheRoot()), m_worker([this] {
          // On the worker: only a post, which the UI thread answers when it is ready.
          if (HWND h = m_hWnd)
              ::PostMessage(h, WM_THUMBS_READY, 0, 0);
      })
{
}

CImageBrowserDlg::~CImageBrowserDlg()
{
    // OnDestroy stops the worker as well, but it runs only when there was a window. The callback
    // holds this object's pointer, so the thread must be over before the members go.
    m_worker.StopWorker();
}

void CImageBrowserDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_REPORT_LIST, m_listReport);
    DDX_Control(pDX, IDC_THUMB_LIST, m_listThumb);
}

BOOL CImageBrowserDlg::Create(CWnd* pParent)
{
    return CDialog::Create(IDD, pParent);
}

BOOL CImageBrowserDlg::OnInitDialog()
{
    using namespace image_browser_impl;
    // The base call runs DoDataExchange, which attaches the two list members to their controls.
    // Nothing below would have a window to work on before it.
    CDialog::OnInitDialog();

    m_imlThumbs.Create(m_sizeCell.cx, m_sizeCell.cy, ILC_COLOR24 | ILC_MASK, 1, 1);
    m_listThumb.SetIconSpacing(m_sizeIconSpacing.cx, m_sizeIconSpacing.cy);
    m_listThumb.SetImageList(&m_imlThumbs, LVSIL_NORMAL);
    m_listThumb.SetBkColor(kListBackground);
    m_listThumb.SetTextBkColor(kListBackground);

    CBitmap frame;
    // If the frame bitmap does not load, m_frameRows keeps what it held and the maker is built
    // with that.
    if (frame.LoadBitmap(m_nFrameBitmapId))
        m_frameRows = RowsOf(frame, m_sizeCell.cx, m_sizeCell.cy);
    m_maker = std::make_shared<CThumbMaker>(m_sizeCell, m_sizeThumbBox, m_frameRows, m_strCacheRoot);
    // A cell made from no picture serves as the placeholder. It comes from the same maker as the
    // real cells, so its frame and size match theirs and a thumbnail can replace it without a
    // shift.
    ThumbCell empty;
    m_maker->MakeCellBitmap(empty, nullptr, 0, 0);
    MakeBitmap(m_bmpPlaceholder, empty.rows, empty.width, empty.height);

    m_listReport.SetBkColor(kListBackground);
    m_listReport.SetTextBkColor(kListBackground);
    m_listReport.SetImageList(CSysImageList::GetList(), LVSIL_SMALL);
    // The sort arrows of the column headers: ascending, descending.
    m_imlHeader.Create(16, 16, ILC_COLORDDB | ILC_MASK, 0, 1);
    m_imlHeader.SetBkColor(GetSysColor(COLOR_BTNFACE));
    // The order matters: UpdateSortArrows uses image 0 for ascending and 1 for descending.
    for (UINT icon : {IDI_SORT_ASCENDING, IDI_SORT_DESCENDING})
        m_imlHeader.Add(LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(icon)));
    m_listReport.SetHeaderImageList(&m_imlHeader);
    // Only the column at index 1, the size, is aligned right, so that the digits line up.
    for (int i = 0; i < 4; ++i)
        m_listReport.InsertColumn(i, kColumns[i], i == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT, kColumnWidth, i);
    // The size the template gave may come before the lists exist: the current list is chosen now.
    ApplyViewMode();
    return TRUE;
}

void CImageBrowserDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // WM_SIZE also arrives while the dialog is being created, before the lists are attached.
    if (!m_listThumb.m_hWnd || !m_listReport.m_hWnd)
        return;
    // Makes m_pCurList valid for the calls below, in case this is the first size after the lists
    // came to exist.
    ApplyViewMode();
    // What the user looks at stays in view: the selection, in the layers pane the page's, or else
    // the items shown before the resize.
    int keep = FirstVisibleItem();
    // The candidates are tried from weakest to strongest and the last that applies wins: the first
    // visible item, then the first selected one, then the layers pane's object. All of it is read
    // before MoveWindow, which would change what is visible.
    if (const int selected = FirstSelected(); selected >= 0)
        keep = selected;
    if (CBrowserOwner* layers = m_pOwners[slotLayers])
        if (const int item = layers->FirstSelectedObjectItem(); item >= 0)
            keep = item;
    m_listReport.MoveWindow(0, 0, cx, cy);
    m_listThumb.MoveWindow(0, 0, cx, cy);
    m_pCurList->EnsureVisible(keep, FALSE);
}

int CImageBrowserDlg::FirstVisibleItem() const
{
    if (!m_pCurList)
        return 0;
    CRect client;
    m_pCurList->GetClientRect(&client);
    // Walks from the top and stops at the first item whose icon touches the client area, even by a
    // part. With no list, no items or none in view the answer is 0, which callers can't tell from
    // the first item.
    for (int i = 0; i < m_pCurList->GetItemCount(); ++i) {
        CRect icon;
        CRect shown;
        if (m_pCurList->GetItemRect(i, &icon, LVIR_ICON) && shown.IntersectRect(&icon, &client))
            return i;
    }
    return 0;
}

void CImageBrowserDlg::OnDestroy()
{
    // The timer belongs to the window, so it is killed while the handle still exists.
    StopSlideShow();
    // The worker ends before the lists and the files it works for.
    m_worker.StopWorker();
    m_files.FreeItems();
    CDialog::OnDestroy();
}

BOOL CImageBrowserDlg::SetFolder(const char* folder)
{
    // Looks at the dialog's own visible flag, not at its parents'. When refused, the folder, the
    // lists and the worker stay as they were.
    if (!m_hWnd || !(GetStyle() & WS_VISIBLE))
        return FALSE;
    BeginWaitCursor();
    // A running pass carries indexes into the old folder, so it ends before m_files is scanned
    // again. The thread itself is started once and then kept for later folders.
    if (m_worker.IsStarted())
        m_worker.StopPass();
    else
        m_worker.Start();
    // Taken before the reload, because afterwards m_nPreviewIndex would point at some other file
    // or past the end. The index is checked against the count; when it names no file, the path
    // stays empty and only a change of folder can clear the picture.
    const CString shown = m_strFolder;
    const CString previewed = m_nPreviewIndex >= 0 && m_nPreviewIndex < m_files.GetCount()
                                  ? BrJoinPath(m_strFolder, m_files.GetAt(m_nPreviewIndex)->m_pszName)
                                  : CString();
    // A null folder counts as an empty string. The stored path is normalized, so comparing it with
    // the one shown before is a plain string comparison.
    m_strFolder = BrNormalizeFolder(folder ? folder : "");
    ReloadFolder();
    RequestPass();
    m_nPreviewIndex = -1;
    // A picture of another folder, or one gone from this one, is no longer shown.
    if (CBrowserOwner* pane = m_pOwners[slotBrowserPane];
        pane && pane->IsBrowseMode() && (shown != m_strFolder || (!previewed.IsEmpty() && _access(previewed, 0) != 0)))
        pane->ClearPicture();
    EndWaitCursor();
    return TRUE;
}

void CImageBrowserDlg::ReloadFolder()
{
    // Both lists are reset, not just the visible one, since each holds an item count of its own. A
    // new thumbnail pass is left to the caller.
    m_files.ScanFolder(m_strFolder, m_nSortColumn, m_bAscending);
    ResetThumbList();
    ResetReportList();
}

void CImageBrowserDlg::ResetThumbList()
{
    m_listThumb.SetRedraw(FALSE);
    m_listThumb.DeleteAllItems();
    m_listThumb.SetItemCountEx(m_files.GetCount(), LVSICF_NOINVALIDATEALL);
    // All old images go at once by making the image list anew. Its handle changes with that, so
    // the list control has to be given the image list again.
    if (m_imlThumbs.GetImageCount() > 0) {
        m_imlThumbs.DeleteImageList();
        m_imlThumbs.Create(m_sizeCell.cx, m_sizeCell.cy, ILC_COLOR24 | ILC_MASK, 0, 1);
        m_listThumb.SetImageList(&m_imlThumbs, LVSIL_NORMAL);
    }
    // Reserves one slot per file, so that image i belongs to file i from the start. The slots have
    // no defined picture until PutPlaceholder or PlaceCell fills them.
    m_imlThumbs.SetImageCount(static_cast<UINT>(m_files.GetCount()));
    m_listThumb.SetRedraw(TRUE);
}

void CImageBrowserDlg::ResetReportList()
{
    m_listReport.SetRedraw(FALSE);
    m_listReport.DeleteAllItems();
    m_listReport.SetItemCountEx(m_files.GetCount(), LVSICF_NOINVALIDATEALL);
    m_listReport.SetRedraw(TRUE);
}

void CImageBrowserDlg::RequestPass()
{
    // The worker gets copies of the names, in list order, and so never reads m_files, which the UI
    // thread may sort or free. The place of a name in the vector is the index that comes back with
    // its cell.
    std::vector<CString> names;
    names.reserve(static_cast<size_t>(m_files.GetCount()));
    for (int i = 0; i < m_files.GetCount(); ++i)
        names.emplace_back(m_files.GetAt(i)->m_pszName);
    // Lets the pass begin near what the user sees; OnCacheHintThumb moves this point while the
    // list scrolls.
    m_worker.SetFirstVisibleItem(m_listThumb.GetTopIndex());
    m_worker.RequestPass(m_strFolder, std::move(names), m_maker);
}

void CImageBrowserDlg::PutPlaceholder(int index)
{
    CFileItem* item = m_files.GetAt(index);
    // A slot number of -1 means that nothing has been put there yet. Any other value leaves the
    // slot alone, so a finished thumbnail is not painted over by the placeholder.
    if (item->m_nSlot != -1)
        return;
    m_imlThumbs.Replace(index, &m_bmpPlaceholder, nullptr);
    item->m_nSlot = index;
}

void CImageBrowserDlg::PlaceCell(int index, const ThumbCell& cell)
{
    CBitmap bmp;
    // The index is checked here because the cell may come from the worker, with a position given
    // out earlier.
    if (index < 0 || index >= m_files.GetCount() ||
        !image_browser_impl::MakeBitmap(bmp, cell.rows, cell.width, cell.height))
        return;
    // The image is masked by colour through Add, which can only append, so it is brought to its
    // slot in three steps. With 5 files and index 2 the new image lands at 5, changes places with
    // image 2, and the old one, now at 5, is removed. The count is 5 again and no other index has
    // moved.
    const int t = m_imlThumbs.Add(&bmp, kThumbBackground);
    if (t < 0)
        return;
    // From here PutPlaceholder leaves the slot alone.
    m_files.GetAt(index)->m_nSlot = index;
    m_imlThumbs.Copy(index, t, ILCF_SWAP);
    m_imlThumbs.Remove(t);
    m_listThumb.RedrawItems(index, index);
}

LRESULT CImageBrowserDlg::OnThumbsReady(WPARAM, LPARAM)
{
    // Takes all the cells finished so far, so one message can serve several of them.
    for (const CThumbWorker::Placed& placed : m_worker.TakeCells())
        PlaceCell(placed.index, placed.cell);
    return 0;
}

void CImageBrowserDlg::OnGetDispInfoThumb(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* info = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
    LVITEM& item = info->item;
    *pResult = 0;
    if (item.iItem < 0 || item.iItem >= m_files.GetCount())
        return;
    // The list gets a pointer to the item's own string, not a copy.
    if (item.mask & LVIF_TEXT)
        item.pszText = m_files.GetAt(item.iItem)->m_pszName;
    if (item.mask & LVIF_IMAGE) {
        // The image number is the item number. The slot is filled at once, since the list may draw
        // it as soon as this returns.
        item.iImage = item.iItem;
        PutPlaceholder(item.iItem);
    }
}

void CImageBrowserDlg::OnGetDispInfoReport(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* info = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
    LVITEM& item = info->item;
    *pResult = 0;
    if (item.iItem < 0 || item.iItem >= m_files.GetCount())
        return;
    const CFileItem* file = m_files.GetAt(item.iItem);
    if (item.mask & LVIF_TEXT) {
        static CString s_text; // the list copies the text at once
        // Column 0 is the name, 1 the size, 2 the type, and all others show the date, following
        // kColumns.
        switch (item.iSubItem) {
        case 0:
            s_text = file->m_pszName;
            break;
        case 1:
            s_text = CAid::FormatThousandsU(file->m_dwSize);
            break;
        case 2:
            s_text = CAid::GetFileTypeName(BrJoinPath(m_strFolder, file->m_pszName));
            break;
        default:
            s_text = file->m_time.Format("%Y-%m-%d %H:%M");
            break;
        }
        item.pszText = const_cast<LPTSTR>(s_text.GetString());
    }
    // The icon comes from the system image list set in OnInitDialog, so no slot of the thumbnail
    // list is involved.
    if (item.mask & LVIF_IMAGE)
        item.iImage = CSysImageList::GetIconIndex(BrJoinPath(m_strFolder, file->m_pszName));
}

void CImageBrowserDlg::OnCacheHintThumb(NMHDR* pNMHDR, LRESULT* pResult)
{
    // The list asks for what is in view: its first item is made next.
    m_worker.SetFirstVisibleItem(reinterpret_cast<NMLVCACHEHINT*>(pNMHDR)->iFrom);
    *pResult = 0;
}

void CImageBrowserDlg::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    // The column number is used as the sort key without translation, unlike the menu commands,
    // which go through SortColumnOf.
    ChooseSortColumn(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem);
    *pResult = 0;
}

void CImageBrowserDlg::OnSortCommand(UINT nID)
{
    ChooseSortColumn(image_browser_impl::SortColumnOf(nID));
}

void CImageBrowserDlg::OnUpdateSortCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetRadio(image_browser_impl::SortColumnOf(pCmdUI->m_nID) == m_nSortColumn);
}

void CImageBrowserDlg::OnUpdateViewMode(CCmdUI* pCmdUI)
{
    // The mode is the command's offset from the first view command: 0 to 2 are the styles of the
    // report list, 3 is the thumbnail list.
    pCmdUI->SetRadio(static_cast<int>(pCmdUI->m_nID - ID_BROWSER_VIEW_SMALLICONS) == m_nViewMode);
}

void CImageBrowserDlg::ChooseSortColumn(int column)
{
    // The same column again turns the order round; another keeps the direction.
    if (column == m_nSortColumn)
        m_bAscending = !m_bAscending;
    else
        m_nSortColumn = column;
    // From name ascending, choosing the date gives date ascending, and choosing the date once more
    // gives date descending.
    SortFiles(m_nSortColumn);
}

void CImageBrowserDlg::SortFiles(int column)
{
    BeginWaitCursor();
    // The pass was given the names in the old order; its cells would land on the wrong files after
    // the sort.
    m_worker.StopPass();
    // Only the list of the current mode is rebuilt. The other one catches up when OnViewMode
    // switches to it, which comes through here again. The pass is asked for anew only in thumbnail
    // mode.
    if (m_nViewMode != 3) {
        m_listReport.SetRedraw(FALSE);
        // The list is emptied before the sort and gets its count back after it, which also drops
        // the selection; KeepInOrder saves and restores that where it must last.
        m_listReport.DeleteAllItems();
        m_files.SortItems(column, m_bAscending);
        m_listReport.SetItemCountEx(m_files.GetCount(), LVSICF_NOINVALIDATEALL);
        UpdateSortArrows();
        m_listReport.SetRedraw(TRUE);
    } else {
        m_files.SortItems(column, m_bAscending);
        // The slots still hold the pictures of the old order. Marking them unfilled makes the
        // placeholder show until the new pass delivers each file's cell.
        m_files.ResetSlots();
        ResetThumbList();
        if (m_worker.IsStarted())
            RequestPass();
        // The index would now name another file, so the next step starts without a current
        // picture.
        m_nPreviewIndex = -1;
    }
    EndWaitCursor();
}

void CImageBrowserDlg::UpdateSortArrows()
{
    for (int i = 0; i < 4; ++i) {
        LVCOLUMN column{};
        column.mask = LVCF_IMAGE;
        // An image of -1 takes the arrow off the other columns.
        column.iImage = i != m_nSortColumn ? -1 : (m_bAscending ? 0 : 1);
        m_listReport.SetColumn(i, &column);
    }
}

void CImageBrowserDlg::OnViewMode(UINT nID)
{
    // The mode is set before the sort, because SortFiles picks the list to rebuild by it. The list
    // is shown last, when its content is in order.
    m_nViewMode = static_cast<int>(nID - ID_BROWSER_VIEW_SMALLICONS);
    SortFiles(m_nSortColumn);
    ApplyViewMode();
}

void CImageBrowserDlg::ApplyViewMode()
{
    if (m_nViewMode == 3) {
        m_pCurList = &m_listThumb;
    } else {
        // Indexed by the mode, so the table must follow the order of the view commands. One
        // control serves all three views and only its type bits change.
        static const DWORD styles[] = {LVS_SMALLICON, LVS_LIST, LVS_REPORT};
        m_pCurList = &m_listReport;
        m_listReport.SetRedraw(FALSE);
        m_listReport.ModifyStyle(LVS_TYPEMASK, styles[m_nViewMode]);
        m_listReport.SetRedraw(TRUE);
    }
    // The new list is shown before the other is hidden; both fill the whole client area.
    m_pCurList->ShowWindow(SW_SHOW);
    (m_pCurList == &m_listThumb ? m_listReport : m_listThumb).ShowWindow(SW_HIDE);
}

CString CImageBrowserDlg::GetSelectedPath() const
{
    if (!m_pCurList)
        return CString();
    // With several files selected this gives the first one, and with none an empty string.
    const int i = m_pCurList->GetNextItem(-1, LVNI_SELECTED);
    if (i < 0 || i >= m_files.GetCount())
        return CString();
    return BrJoinPath(m_strFolder, m_files.GetAt(i)->m_pszName);
}

void CImageBrowserDlg::SelectItem(int index, BOOL select, BOOL ensureVisible)
{
    if (!m_pCurList)
        return;
    // The mask covers only the selected bit, so the focus stays where it is, and other selected
    // items stay selected too.
    m_pCurList->SetItemState(index, select ? LVIS_SELECTED : 0, LVIS_SELECTED);
    if (select && ensureVisible)
        m_pCurList->EnsureVisible(index, FALSE);
}

int CImageBrowserDlg::FirstSelected() const
{
    return m_pCurList ? m_pCurList->GetNextItem(-1, LVNI_SELECTED) : -1;
}

void CImageBrowserDlg::OnItemClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // The layers pane follows the selection even when the click hit no item, so this comes before
    // the index check.
    if (CBrowserOwner* layers = m_pOwners[slotLayers]) {
        layers->ApplySelectionToView();
        Invalidate();
        UpdateWindow();
    }
    const int i = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->iItem;
    if (i < 0 || i >= m_files.GetCount() || m_strFolder.IsEmpty())
        return;
    const CString path = BrJoinPath(m_strFolder, m_files.GetAt(i)->m_pszName);
    // The first owner found in this order takes the click and the rest are not asked. The last
    // branch, the browser pane, acts only in browse mode.
    if (CBrowserOwner* o = m_pOwners[slotFrame]) {
        o->SetFrameFile(path);
    } else if (CBrowserOwner* o = m_pOwners[slotBlend]) {
        o->SetMaskFile(path);
    } else if (CBrowserOwner* o = m_pOwners[slotBackground]) {
        o->SetPickedPath(path);
        o->RefreshPreview();
    } else if (CBrowserOwner* o = m_pOwners[slotPicker]) {
        o->SetPickedPath(path);
    } else if (CBrowserOwner* o = m_pOwners[slotColorEffect]) {
        if (const int s = FirstSelected(); s >= 0)
            o->SelectPreview(s);
    } else if (CBrowserOwner* o = m_pOwners[slotEffectGallery]) {
        o->ApplyVariant(i);
    } else if (CBrowserOwner* pane = m_pOwners[slotBrowserPane]; pane && pane->IsBrowseMode()) {
        // ShowNext moves one item forward, so the index is set one before the wanted item: for
        // item 4 it becomes 3 and the step lands on 4. For item 0 it becomes -1, from which the
        // search starts at the top. A click on the picture already shown does nothing.
        const int s = FirstSelected();
        if (s != m_nPreviewIndex) {
            m_nPreviewIndex = s - 1;
            ShowNext();
        }
    }
}

void CImageBrowserDlg::OnItemDblClk(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    OpenItem(reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->iItem);
}

// Serves both the double-click and the Enter key. An index of -1, from a click beside the items or
// from an empty selection, is ignored.
void CImageBrowserDlg::OpenItem(int i)
{
    if (i < 0 || i >= m_files.GetCount())
        return;
    const CString path = BrJoinPath(m_strFolder, m_files.GetAt(i)->m_pszName);
    if (CBrowserOwner* o = m_pOwners[slotBackground]) {
        // The path is stored before the dialog closes, as closing with OK is what makes the choice
        // final.
        o->SetPickedPath(path);
        o->CloseWithOK();
    } else if (CBrowserOwner* o = m_pOwners[slotPicker]) {
        o->SetPickedPath(path);
        o->CloseWithOK();
    } else if (CBrowserOwner* o = m_pOwners[slotColorEffect]) {
        if (const int s = FirstSelected(); s >= 0) {
            o->SelectPreview(s);
            o->CloseWithOK();
        }
    } else if (CBrowserOwner* o = m_pOwners[slotBrowserPane]) {
        // Unlike a single click, this does not depend on browse mode.
        o->InsertImageFile(path);
    }
}

void CImageBrowserDlg::ShowPreviewItem()
{
    // Both counts are checked: an empty list has nothing to select, and the index may be left over
    // from a longer list.
    if (m_strFolder.IsEmpty() || !m_pCurList || m_pCurList->GetItemCount() == 0 || m_nPreviewIndex < 0 ||
        m_nPreviewIndex >= m_files.GetCount())
        return;
    const CString path = BrJoinPath(m_strFolder, m_files.GetAt(m_nPreviewIndex)->m_pszName);
    if (CBrowserOwner* pane = m_pOwners[slotBrowserPane]; pane && pane->IsBrowseMode())
        pane->ShowPicture(path);
    // The list takes the keys: the arrows go on moving through the pictures from here.
    m_pCurList->SetFocus();
    // The shown item is the one current item: the list's own moves start from it.
    m_pCurList->SetItemState(m_nPreviewIndex, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_pCurList->EnsureVisible(m_nPreviewIndex, FALSE);
}

// Moves the preview by one, going round at both ends. With passUnreadable it goes on past files
// that can't be shown, with a status line for each, for at most one full round. The selection is
// taken off the old item here and put on the new one by ShowPreviewItem.
void CImageBrowserDlg::StepPreview(int direction, BOOL passUnreadable)
{
    if (!m_pCurList)
        return;
    const int count = m_pCurList->GetItemCount();
    if (m_nPreviewIndex >= 0)
        m_pCurList->SetItemState(m_nPreviewIndex, 0, LVIS_SELECTED);
    // At least one turn runs even with an empty list; the range check then leaves the loop and
    // ShowPreviewItem shows nothing.
    for (int tried = 0; tried < mv_max(count, 1); ++tried) {
        if (direction > 0) {
            // A start of -1 finds item 0. With 3 items, going forward from 2 finds nothing and
            // goes to 0, and going back from 0 goes to 2.
            m_nPreviewIndex = m_pCurList->GetNextItem(m_nPreviewIndex, LVNI_ALL);
            if (m_nPreviewIndex < 0)
                m_nPreviewIndex = 0; // past the last item: back to the first
        } else if (--m_nPreviewIndex < 0) {
            m_nPreviewIndex = count - 1;
        }
        // The plain step stops at whatever comes next, readable or not.
        if (!passUnreadable || m_nPreviewIndex < 0 || m_nPreviewIndex >= m_files.GetCount())
            break;
        const CString name = m_files.GetAt(m_nPreviewIndex)->m_pszName;
        if (image_browser_impl::CanShowPicture(BrJoinPath(m_strFolder, name)))
            break;
        CString text;
        text.Format("%s cannot be shown: it is not a picture or it cannot be read.", name.GetString());
        if (CBrowserOwner* pane = m_pOwners[slotBrowserPane])
            pane->ShowStatus(text);
        // Every item has been tried once by now. Without this exit a running timer would go round
        // the same unreadable folder again and again.
        if (tried == count - 1) {
            // Nothing in the folder can be shown: the show ends on the last one tried.
            if (CBrowserOwner* pane = m_pOwners[slotBrowserPane])
                pane->EndSlideShow();
            StopSlideShow();
            m_pCurList->SetItemState(m_nPreviewIndex, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            return;
        }
    }
    ShowPreviewItem();
}

void CImageBrowserDlg::ShowNext()
{
    StepPreview(1, FALSE);
}

void CImageBrowserDlg::ShowPrevious()
{
    StepPreview(-1, FALSE);
}

LRESULT CImageBrowserDlg::OnPreviewSelection(WPARAM, LPARAM)
{
    // A key moved the list's selection: the preview shows where it went.
    const int s = m_pCurList ? m_pCurList->GetNextItem(-1, LVNI_FOCUSED) : -1;
    CBrowserOwner* pane = m_pOwners[slotBrowserPane];
    if (s < 0 || s == m_nPreviewIndex || !pane || !pane->IsBrowseMode())
        return 0;
    m_nPreviewIndex = s - 1;
    ShowNext();
    return 0;
}

void CImageBrowserDlg::ShowSelected()
{
    // Shows the current picture anew: stepping back by one and then forward lands on the same
    // item, for example 5, 4, 5. Only when no picture is current does the first selected item take
    // its place.
    if (m_nPreviewIndex == -1 && FirstSelected() >= 0)
        m_nPreviewIndex = FirstSelected();
    --m_nPreviewIndex;
    ShowNext();
}

void CImageBrowserDlg::StartSlideShow()
{
    // Setting a timer with an id in use restarts its wait, which BrowseModeKey relies on after a
    // step by hand.
    m_nSlideTimer = SetTimer(TIMER_SLIDESHOW, kSlideShowMs);
}

void CImageBrowserDlg::StopSlideShow()
{
    if (m_nSlideTimer)
        KillTimer(m_nSlideTimer);
    // Zero marks that no timer is held, so a second stop has nothing to kill.
    m_nSlideTimer = 0;
}

void CImageBrowserDlg::OnTimer(UINT_PTR)
{
    // The timer's id is not looked at, so a second timer on this window would advance the show as
    // well.
    StepPreview(1, TRUE);
}

void CImageBrowserDlg::EditChosenPicture()
{
    // The item the menu was opened on goes before the selection, so the command acts on what was
    // clicked.
    const int item = m_nCurrentItem >= 0 ? m_nCurrentItem : FirstSelected();
    if (item < 0 || item >= m_files.GetCount() || m_strFolder.IsEmpty())
        return;
    if (CBrowserOwner* pane = m_pOwners[slotBrowserPane])
        pane->EditPicture(BrJoinPath(m_strFolder, m_files.GetAt(item)->m_pszName));
}

void CImageBrowserDlg::OnSelectAll()
{
    if (m_pCurList)
        for (int i = 0; i < m_pCurList->GetItemCount(); ++i)
            m_pCurList->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
}

// Takes keys before the controls get them, in a fixed order: the menu key, editing keys meant for
// other owners, the list's own commands, and last the browse mode keys. TRUE means that the key is
// used up; what is left goes to the base class.
BOOL CImageBrowserDlg::PreTranslateMessage(MSG* pMsg)
{
    // The menu key, and Shift+F10, open the selected item's menu at the item.
    const bool menuKey = (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_APPS) ||
                         ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) &&
                          pMsg->wParam == VK_F1 + 9 && (GetKeyState(VK_SHIFT) & 0x8000) != 0);
    if (menuKey && m_pCurList && pMsg->hwnd == m_pCurList->GetSafeHwnd()) {
        CRect item;
        const int i = FirstSelected();
        if (i >= 0 && m_pCurList->GetItemRect(i, &item, LVIR_BOUNDS)) {
            // Scrolling the item into view can move it, so its rectangle is read a second time
            // before the menu is placed at its centre.
            m_pCurList->EnsureVisible(i, FALSE);
            m_pCurList->GetItemRect(i, &item, LVIR_BOUNDS);
            ShowItemMenu(item.CenterPoint());
        } else {
            // This point lies outside the client area and hits no item, so ShowItemMenu falls back
            // to the menu it uses for empty space.
            ShowItemMenu(CPoint(-1, -1));
        }
        return TRUE;
    }
    if (pMsg->message == WM_KEYDOWN) {
        const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        const WPARAM key = pMsg->wParam;
        const bool editKey = key == VK_DELETE || (ctrl && (key == 'X' || key == 'C' || key == 'V' || key == 'Z' ||
                                                           key == 'Y' || key == 'A'));
        if (editKey) {
            // The layers pane gets these keys whole. For the other owners below they are dropped,
            // so that Delete in such a dialog does not reach DeleteSelected and remove files.
            if (CBrowserOwner* layers = m_pOwners[slotLayers]) {
                layers->HandleShortcutKeys(pMsg);
                return TRUE;
            }
            for (int slot : {slotEffectGallery, slotFrame, slotBlend, slotBackground, slotColorEffect})
                if (m_pOwners[slot])
                    return TRUE; // swallowed
        }
        if (key == VK_DELETE) {
            DeleteSelected();
            return TRUE;
        }
        if (key == VK_RETURN) {
            // In a dialog (the effect gallery, the frames ...) Enter is that dialog's: it presses its
            // default button. In a pane of the main window it opens the selected item, as a
            // double-click does.
            auto* dialog = dynamic_cast<CDialog*>(GetTopLevelParent());
            // FALSE leaves the key to the dialog's own handling. The comparison with this covers
            // the browser being the top-level window itself.
            if (dialog && dialog != this)
                return FALSE;
            if (m_pCurList && pMsg->hwnd == m_pCurList->GetSafeHwnd())
                OpenItem(FirstSelected());
            // Enter is used up even when it opened nothing; otherwise it would reach the dialog's
            // default button handling.
            return TRUE;
        }
        if (ctrl && key == 'A') {
            OnSelectAll();
            return TRUE;
        }
        // X and C both go to CopySelected, which is told by its argument whether the files are to
        // be cut.
        if (ctrl && (key == 'C' || key == 'X' || key == 'V') && BrowsesFiles()) {
            if (key == 'V')
                PasteFiles();
            else
                CopySelected(key == 'X');
            return TRUE;
        }
        if (BrowseModeKey(pMsg))
            return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CImageBrowserDlg::BrowseModeKey(MSG* pMsg)
{
    CBrowserOwner* pane = m_pOwners[slotBrowserPane];
    if (!pane || !pane->IsBrowseMode() || !m_pCurList || pMsg->message != WM_KEYDOWN)
        return FALSE;
    // A negative result means that the key is down. Combinations with Ctrl or Alt belong to other
    // commands.
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
        return FALSE;
    switch (pMsg->wParam) {
    case VK_ESCAPE:
        // Without a running show, Escape is passed on and keeps its usual meaning.
        if (!IsSlideShowRunning())
            return FALSE;
        pane->EndSlideShow();
        StopSlideShow();
        return TRUE;
    case VK_RIGHT:
    case VK_NEXT:
    case VK_SPACE:
    case VK_LEFT:
    case VK_PRIOR: {
        const BOOL forward = pMsg->wParam == VK_RIGHT || pMsg->wParam == VK_NEXT || pMsg->wParam == VK_SPACE;
        // From the picture shown, or else from the one the user selected.
        if (m_nPreviewIndex < 0)
            m_nPreviewIndex = FirstSelected();
        // With no picture shown and item 3 selected, the right arrow leads to 4 and the left one
        // to 2. Unreadable files are passed over here too, as in the slide show.
        StepPreview(forward ? 1 : -1, TRUE);
        // A step by hand starts the slide show's wait anew.
        if (IsSlideShowRunning())
            StartSlideShow();
        return TRUE;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
        // The list moves its selection; the preview follows once it has.
        PostMessage(WM_PREVIEW_SELECTION);
        // FALSE lets the key go on to the list. The message was posted, not sent, so it is handled
        // after the list has moved its focus.
        return FALSE;
    default:
        return FALSE;
    }
}

void CImageBrowserDlg::RebuildThumbnails()
{
    BeginWaitCursor();
    // The pass stops before the records are deleted, so that the worker is not reading or writing
    // them meanwhile.
    m_worker.StopPass();
    DeleteCacheRecords(m_strFolder);
    ReloadFolder();
    m_files.ResetSlots();
    if (m_worker.IsStarted())
        RequestPass();
    EndWaitCursor();
}

void CImageBrowserDlg::RefreshThumbnail(int index)
{
    if (index < 0 || index >= m_files.GetCount())
        return;
    ThumbCell cell;
    // The thumbnail is made from the file itself, not loaded from its record. It is placed before
    // ReadItemFromDisk, because that may sort the list and give this index to another file; the
    // index it returns is the one to select.
    if (m_maker->MakeThumbnail(BrJoinPath(m_strFolder, m_files.GetAt(index)->m_pszName),
                               m_maker->GetThumbCacheFolder(m_strFolder), cell))
        PlaceCell(index, cell);
    // The picture was written again: its size and time change too.
    SelectOnly(ReadItemFromDisk(index));
}

void CImageBrowserDlg::SelectOnly(int index)
{
    if (!m_pCurList || index < 0 || index >= m_files.GetCount())
        return;
    // Each search goes on from the item just handled, so clearing its state does not disturb the
    // walk. The wanted item is skipped to avoid taking its selection away and giving it back.
    for (int i = m_pCurList->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_pCurList->GetNextItem(i, LVNI_SELECTED))
        if (i != index)
            m_pCurList->SetItemState(i, 0, LVIS_SELECTED);
    m_pCurList->SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_pCurList->EnsureVisible(index, FALSE);
    // Menu commands work on m_nCurrentItem, so it follows the selection.
    m_nCurrentItem = index;
    if (CBrowserOwner* pane = m_pOwners[slotBrowserPane]; pane && pane->IsBrowseMode()) {
        m_nPreviewIndex = index;
        ShowPreviewItem();
    }
}

int CImageBrowserDlg::ReadItemFromDisk(int index)
{
    if (index < 0 || index >= m_files.GetCount())
        return index;
    CFileItem* item = m_files.GetAt(index);
    struct stat st {};
    // The index returned is the file's place after the update, which may differ from the one
    // passed in; callers must go on with the returned one.
    if (::stat(BrJoinPath(m_strFolder, item->m_pszName), &st) != 0)
        return index; // gone: the next reload lets it go
    item->m_dwSize = static_cast<DWORD>(st.st_size);
    item->m_time = CTime(static_cast<time_t>(st.st_mtim.tv_sec));
    // Both lists are told, since the hidden one shows the same file when it comes up.
    m_listReport.RedrawItems(index, index);
    m_listThumb.RedrawItems(index, index);
    return KeepInOrder(index);
}

int CImageBrowserDlg::KeepInOrder(int index)
{
    // When the order still holds, nothing is rebuilt, and the selection and the thumbnails stay as
    // they are.
    if (m_files.IsSorted(m_nSortColumn, m_bAscending) || index < 0 || index >= m_files.GetCount())
        return index;
    // The list is sorted again; the selected files stay selected wherever they land.
    const CFileItem* moved = m_files.GetAt(index);
    const CFileItem* current =
        m_nCurrentItem >= 0 && m_nCurrentItem < m_files.GetCount() ? m_files.GetAt(m_nCurrentItem) : nullptr;
    std::vector<const CFileItem*> selected;
    if (m_pCurList)
        for (int i = m_pCurList->GetNextItem(-1, LVNI_SELECTED); i >= 0 && i < m_files.GetCount();
             i = m_pCurList->GetNextItem(i, LVNI_SELECTED))
            selected.push_back(m_files.GetAt(i));
    SortFiles(m_nSortColumn);
    // Only the moved file is scrolled to; the others are selected without moving the view.
    for (const CFileItem* item : selected)
        SelectItem(m_files.IndexOf(item), TRUE, item == moved);
    if (current)
        m_nCurrentItem = m_files.IndexOf(current);
    return m_files.IndexOf(moved);
}

void CImageBrowserDlg::OnCustomDrawThumb(NMHDR* pNMHDR, LRESULT* pResult)
{
    using namespace image_browser_impl;
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    // Before the list is painted it is asked to report each item; without this answer the part
    // below would not be reached.
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
        *pResult = CDRF_NOTIFYITEMDRAW;
        return;
    }
    const int i = static_cast<int>(cd->nmcd.dwItemSpec);
    if (cd->nmcd.dwDrawStage != CDDS_ITEMPREPAINT || i < 0 || i >= m_files.GetCount())
        return;
    CDC* dc = CDC::FromHandle(cd->nmcd.hdc);
    // The cell is drawn by hand here, so the slot must be filled even if the list has not asked
    // for its image yet.
    PutPlaceholder(i);
    // The item's icon box: the cell with 8 pixels each side and 2 above and below, centred on the
    // list's icon rectangle (which here is as large as the image itself).
    CRect icon;
    m_listThumb.GetItemRect(i, &icon, LVIR_ICON);
    const int cellLeft = icon.left + (icon.Width() - m_sizeCell.cx) / 2;
    const int cellTop = icon.top + (icon.Height() - m_sizeCell.cy) / 2;
    const CRect r(cellLeft - 8, cellTop - 2, cellLeft + m_sizeCell.cx + 8, cellTop + m_sizeCell.cy + 2);
    m_imlThumbs.DrawIndirect(dc, i, CPoint(r.left + 8, r.top + 2), m_sizeCell, CPoint(0, 0), ILD_NORMAL, SRCCOPY,
                             CLR_NONE, CLR_DEFAULT);
    const UINT state = m_listThumb.GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED);
    // In the layers pane an object selected on the page counts as selected, even if its list item
    // is not.
    const BOOL selected =
        (state & LVIS_SELECTED) || (m_pOwners[slotLayers] && m_pOwners[slotLayers]->IsObjectSelected(i));
    // The list's colours are made for a light face; under a dark palette the list shows the
    // palette's background, and the ring and the label go with it.
    COLORREF ring = MvLegibleBackground(kListBackground);
    COLORREF text = MvLegibleText(RGB(0, 0, 0xFF), ring);
    // The selection goes before the focus: an item with both gets the highlight colours, and grey
    // text marks one that has only the focus.
    if (selected) {
        ring = GetSysColor(COLOR_HIGHLIGHT);
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else if (state & LVIS_FOCUSED) {
        text = GetSysColor(COLOR_GRAYTEXT);
    }
    dc->SetBkMode(OPAQUE);
    CBrush brush(ring);
    CRgn outer;
    CRgn inner;
    // The difference of the two rectangles is a ring 2 pixels wide round the cell. For a cell from
    // x = 100 to 180, r runs from 92 to 188, the outer edge from 98 to 182 and the inner from 100
    // to 180, so the ring does not touch the picture.
    outer.CreateRectRgn(r.left + 6, r.top, r.right - 6, r.bottom);
    inner.CreateRectRgn(r.left + 8, r.top + 2, r.right - 8, r.bottom - 2);
    outer.CombineRgn(&outer, &inner, RGN_DIFF);
    dc->FillRgn(&outer, &brush);
    CRect label;
    m_listThumb.GetItemRect(i, &label, LVIR_LABEL);
    dc->SetTextColor(text);
    // With the opaque mode set above, the label's background takes the ring's colour.
    dc->SetBkColor(ring);
    dc->TextOut(label.left, label.top, m_files.GetAt(i)->m_pszName);
    *pResult = CDRF_SKIPDEFAULT;
}

void CImageBrowserDlg::OnItemRClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // These owners have no item menu; only the browser pane and the picker get past this point.
    for (int slot : {slotEffectGallery, slotFrame, slotBlend, slotBackground, slotColorEffect, slotLayers})
        if (m_pOwners[slot])
            return;
    // The click's own point, in the list's client coordinates.
    ShowItemMenu(reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->ptAction);
}

void CImageBrowserDlg::ShowItemMenu(CPoint point)
{
    if (!m_pCurList)
        return;
    // HitTest takes client coordinates, so it comes before the conversion to the screen. It gives
    // -1 on empty space, which the commands then see as no current item.
    m_nCurrentItem = m_pCurList->HitTest(point);
    // The click made the item the one selected: the preview shows it, as a left click does.
    if (CBrowserOwner* pane = m_pOwners[slotBrowserPane]; pane && pane->IsBrowseMode() && m_nCurrentItem >= 0 &&
                                                          m_nCurrentItem != m_nPreviewIndex &&
                                                          m_pCurList->GetSelectedCount() == 1 &&
                                                          FirstSelected() == m_nCurrentItem) {
        m_nPreviewIndex = m_nCurrentItem;
        ShowPreviewItem();
    }
    int submenu = 0;
    // Submenu 0 is for empty space, 1 for one selected file and 2 for several. With an owner in
    // the picker slot it stays 0 wherever the click was.
    if (m_nCurrentItem >= 0 && !m_pOwners[slotPicker])
        submenu = m_pCurList->GetSelectedCount() > 1 ? 2 : (m_pCurList->GetSelectedCount() == 1 ? 1 : 0);
    m_pCurList->ClientToScreen(&point);
    CMenu menu;
    if (!menu.LoadMenu(IDR_BROWSER_MENU))
        return;
    if (CMenu* popup = menu.GetSubMenu(submenu))
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CImageBrowserDlg::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    // Brings the popup's items up to date just before it appears; the system menu is left alone.
    if (!bSysMenu)
        MvUpdateMenuItems(this, pPopupMenu, TRUE);
}

void CImageBrowserDlg::OnKeyUp(UINT nChar, UINT, UINT)
{
    CBrowserOwner* layers = m_pOwners[slotLayers];
    // Reached through CThumbListCtrl, which passes its key releases on. Only the arrows move the
    // selection, and only the layers pane has a view that must follow it.
    if (!layers || (nChar != VK_LEFT && nChar != VK_UP && nChar != VK_RIGHT && nChar != VK_DOWN))
        return;
    layers->ApplySelectionToView();
    Invalidate();
    UpdateWindow();
}

void CImageBrowserDlg::AddFile(const CString& path)
{
    struct stat st {};
    // A file that can't be read from disk is not added at all, while one whose thumbnail fails
    // still gets its place in the list.
    if (::stat(path, &st) != 0)
        return;
    ThumbCell cell;
    const BOOL made = m_maker->MakeThumbnail(path, m_maker->GetThumbCacheFolder(m_strFolder), cell);
    // Without a slash ReverseFind gives -1, so the name is then the whole path.
    const CString name = path.Mid(path.ReverseFind('/') + 1);
    m_files.Append(new CFileItem(FILE_ATTRIBUTE_ARCHIVE, CTime(static_cast<time_t>(st.st_mtim.tv_sec)),
                                 static_cast<DWORD>(st.st_size), name));
    const int index = m_files.GetCount() - 1;
    m_listThumb.SetItemCountEx(m_files.GetCount(), LVSICF_NOINVALIDATEALL);
    m_listReport.SetItemCountEx(m_files.GetCount(), LVSICF_NOINVALIDATEALL);
    // Sets the image count to the number of files before this one, so that Add appends at exactly
    // the new index. With 5 files already there the count becomes 5 and Add must return 5; any
    // other result leaves the slot for the placeholder.
    m_imlThumbs.SetImageCount(static_cast<UINT>(index));
    CBitmap bmp;
    if (made && image_browser_impl::MakeBitmap(bmp, cell.rows, cell.width, cell.height) &&
        m_imlThumbs.Add(&bmp, kThumbBackground) == index)
        m_files.GetAt(index)->m_nSlot = index;
    else
        m_imlThumbs.SetImageCount(static_cast<UINT>(index + 1)); // the placeholder comes when drawn
    // The file was appended at the end, so KeepInOrder moves it to its sorted place, and its
    // return value is the item to scroll to.
    if (m_pCurList)
        m_pCurList->EnsureVisible(KeepInOrder(index), FALSE);
}

void CImageBrowserDlg::DeleteSelectedCache()
{
    if (!m_pCurList)
        return;
    const CString cache = m_maker->GetThumbCacheFolder(m_strFolder);
    for (int i = m_pCurList->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_pCurList->GetNextItem(i, LVNI_SELECTED)) {
        m_nCurrentItem = i;
        // Only the thumbnail record goes; the picture and its list entry stay. m_nCurrentItem is
        // left at the last selected item.
        if (i < m_files.GetCount())
            CAid::ForceDeleteFile(CThumbMaker::GetRecordPath(cache, m_files.GetAt(i)->m_pszName));
    }
}

void CImageBrowserDlg::DeleteCacheRecords(const CString& folder)
{
    // Every record of the folder goes; its pictures are made again.
    CAid::DeleteFolderFiles(m_maker->GetThumbCacheFolder(folder));
}

void CImageBrowserDlg::RebuildFolderNow(const CString& folder)
{
    m_strFolder = BrNormalizeFolder(folder);
    // Does the whole work on the calling thread and returns when the folder is finished, unlike
    // RebuildThumbnails, which leaves it to the worker. With the records gone, LoadOrMakeCell has
    // to make each picture anew.
    DeleteCacheRecords(m_strFolder);
    m_listThumb.SetRedraw(FALSE);
    ReloadFolder();
    const CString cache = m_maker->GetThumbCacheFolder(m_strFolder);
    for (int i = 0; i < m_files.GetCount(); ++i) {
        ThumbCell cell;
        // A file that gives no cell is passed over and shows the placeholder when it is drawn.
        if (m_maker->LoadOrMakeCell(BrJoinPath(m_strFolder, m_files.GetAt(i)->m_pszName), cache, cell))
            PlaceCell(i, cell);
    }
    m_listThumb.SetRedraw(TRUE);
}
