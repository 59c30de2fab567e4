// The browser panel's commands on files: transforms one by one and in batches, conversion,
// renaming, deleting and files dropped or pasted into the folder.
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "app/Aid.h"
#include "browser/BrowserFileOps.h"
#include "browser/ChoiceDlg.h"
#include "browser/FileInfoDlg.h"
#include "browser/ImageBrowserDlg.h"
#include "browser/ImageFormatDlg.h"
#include "browser/ImageSizeDlg.h"
#include "browser/RenameDlg.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "imagectl/RotateAngleDlg.h"
#include "platform/shell/FileOp.h"
#include "platform/shell/ShellExec.h"

namespace image_browser_files {

constexpr UINT kStrCannotChange = 20109; // "%1 was not changed: %2"
constexpr UINT kStrTurnLoses = 20125;    // "%1 cannot be turned without loss ... Turn it anyway?"
constexpr UINT kStrAngleLoses = 20126;   // "%1 can be turned by this angle only ... Turn it anyway?"
constexpr UINT kStrReadOnly = 20127;     // "%1 is read-only ..."

// Fills %1 through AfxFormatString1 first, then puts b in place of %2 by hand, so it relies on the
// first call leaving %2 in the text. Each %2 is replaced, and nothing changes when the string has
// none.
CString Format2(UINT id, const CString& a, const CString& b)
{
    CString text;
    AfxFormatString1(text, id, a);
    text.Replace("%2", b);
    return text;
}

} // namespace image_browser_files

// Walks the active list's selection from the top, so the order is the one on screen. The caller's
// list is emptied first, stays empty without an active list, and is returned only for convenience.
// Indices past the end of m_files are passed over, because the list control keeps its own item
// count.
CStringList* CImageBrowserDlg::GetSelectedPaths(CStringList& paths) const
{
    paths.RemoveAll();
    if (!m_pCurList)
        return &paths;
    for (int i = m_pCurList->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_pCurList->GetNextItem(i, LVNI_SELECTED))
        if (i < m_files.GetCount())
            paths.AddTail(BrJoinPath(m_strFolder, m_files.GetAt(i)->m_pszName));
    return &paths;
}

void CImageBrowserDlg::ReportFailure(const CString& path, const CString& reason)
{
    AfxMessageBox(image_browser_files::Format2(image_browser_files::kStrCannotChange, path, reason),
                  MB_OK | MB_ICONEXCLAMATION);
}

// Drops the answers that hold for one command only. If they stayed, the next command would
// overwrite read-only files without asking, or send its results to the folder picked for the last
// one.
void CImageBrowserDlg::EndCommand()
{
    m_bYesToAll = FALSE;
    m_strBatchFolder.Empty();
}

// Works on m_nCurrentItem, not on the selection, so a batch must set it before each call. A
// current item out of range counts as skipped and returns 1, which lets a batch go on. The order
// is: settle the target, ask about write protection, transform, ask about loss if needed, then
// update the list.
int CImageBrowserDlg::TransformFile(int mode, int angle, int width, int height, BOOL keepRatio, BOOL batch)
{
    if (m_nCurrentItem < 0 || m_nCurrentItem >= m_files.GetCount())
        return 1;
    const CString source = BrJoinPath(m_strFolder, m_files.GetAt(m_nCurrentItem)->m_pszName);
    CString target = m_strBatchFolder.IsEmpty() ? source : CAid::CombinePath(m_strBatchFolder, source);
    // Only an existing file that cannot be written is asked about; a new one is simply made. The
    // file stays as it is, mode and times too, until the new picture takes its place.
    if (CBrowserFileOps::IsReadOnlyTarget(target)) {
        // A single file can go to another path the user picks; an empty answer means cancel. From
        // here on target may differ from source, which decides below whether a thumbnail is
        // refreshed or a file added.
        if (!batch) {
            CString notice;
            AfxFormatString1(notice, image_browser_files::kStrReadOnly, CAid::GetFileName(target));
            AfxMessageBox(notice, MB_OK | MB_ICONINFORMATION);
            target = CAid::AskWritablePath(target);
            if (target.IsEmpty())
                return 0;
        } else if (!m_bYesToAll) {
            // Closing the question ends the whole batch (0), choice 2 leaves out this file and
            // goes on (1), and choice 1 writes it and silences the question for the rest. Other
            // choices write this file only, so the next read-only target asks again.
            CChoiceDlg choice;
            AfxFormatString1(choice.m_strMessage, IDS_CANNOT_WRITE_TARGET, CAid::GetFileName(target));
            if (choice.DoModal() != IDOK)
                return 0;
            if (choice.m_nChoice == 2)
                return 1;
            if (choice.m_nChoice == 1)
                m_bYesToAll = TRUE;
        }
    }
    CTransformRequest request;
    request.mode = mode;
    request.angle = angle;
    request.width = width;
    request.height = height;
    request.keepRatio = keepRatio;
    // Holds its own copy of target, so it has to be built after the questions above, which may
    // have changed the path. It tests the target again when called instead of relying on the
    // earlier check.
    request.beforeWrite = [target] {
        return !CBrowserFileOps::IsReadOnlyTarget(target) || CAid::SetFileReadOnly(target, 1);
    };
    // A turn that would lose some of a JPEG's picture is made only when the user agrees.
    request.stopBeforeLoss = TRUE;
    CString reason;
    BOOL lossFollows = FALSE;
    // FALSE with lossFollows set means the transform stopped to let the user decide; FALSE without
    // it is a real failure and goes on to the report below. After a yes, the same request runs
    // again with only the stop lifted.
    BOOL done = CBrowserFileOps::TransformPicture(source, target, request, reason, &lossFollows);
    if (!done && lossFollows) {
        CString question;
        // The angle text is for the free-angle mode with an angle that is no multiple of 90: 30 %
        // 90 is 30, so it is used, while 180 % 90 is 0 and gives the turn text. The fixed turns
        // pass angle 0 and get the turn text too.
        AfxFormatString1(question,
                         mode == BROWSER_ROTATE_ANGLE && angle % 90 != 0 ? image_browser_files::kStrAngleLoses
                                                                          : image_browser_files::kStrTurnLoses,
                         CAid::GetFileName(source));
        // Declining returns 0, so in a batch it also stops the files still to come.
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 0;
        request.stopBeforeLoss = FALSE;
        done = CBrowserFileOps::TransformPicture(source, target, request, reason);
    }
    if (!done) {
        ReportFailure(target, reason);
        // A file another program removed or renamed leaves the list, and the preview, too.
        if (!batch && _access(source, 0) != 0)
            SetFolder(m_strFolder);
        return 0;
    }
    // A picture replaced in place gets a new thumbnail, and a new file is appended only when it
    // landed in the shown folder: "/pics/a.jpg" has its last slash at 5, and Left(5) gives
    // "/pics". A result elsewhere leaves the list alone.
    if (!batch) {
        if (target == source)
            RefreshThumbnail(m_nCurrentItem);
        else if (target.Left(target.ReverseFind('/')) == m_strFolder)
            AddFile(target);
    }
    return 1;
}

void CImageBrowserDlg::OnTransform(UINT nID)
{
    // The horizontal mirror is the starting value, so its own command needs no case and falls to
    // the default.
    int mode = BROWSER_MIRROR_HORZ;
    switch (nID) {
    case ID_BROWSER_MIRROR_VERT: mode = BROWSER_MIRROR_VERT; break;
    case ID_BROWSER_ROTATE_90: mode = BROWSER_ROTATE_90; break;
    case ID_BROWSER_ROTATE_MINUS_90: mode = BROWSER_ROTATE_MINUS_90; break;
    case ID_BROWSER_GRAY: mode = BROWSER_GRAY; break;
    case ID_BROWSER_BW: mode = BROWSER_BW; break;
    default: break;
    }
    BeginWaitCursor();
    TransformFile(mode, 0, 0, 0, FALSE, FALSE);
    EndWaitCursor();
    EndCommand();
}

void CImageBrowserDlg::OnBatchTransform(UINT nID)
{
    BatchTransform(nID == ID_BROWSER_BATCH_GRAY ? BROWSER_GRAY : BROWSER_BW, 0, 0, FALSE);
}

// Called before every file of a batch. The picked folder stays in m_strBatchFolder until
// EndCommand, which is why the question comes once; picking none leaves it empty, and the FALSE
// ends the batch.
BOOL CImageBrowserDlg::ChooseBatchFolder()
{
    // A folder that cannot be written sends the results to one the user picks, asked once.
    if (_access(m_strFolder, 2) != 0 && m_strBatchFolder.IsEmpty())
        m_strBatchFolder = CAid::GetWritableFolder(m_strFolder);
    return _access(m_strFolder, 2) == 0 || !m_strBatchFolder.IsEmpty();
}

// Must return an object made with new: RunBatch takes ownership and deletes it.
CProgressDlg* CImageBrowserDlg::NewBatchProgress()
{
    return new CProgressDlg;
}

// The frame shared by the batch transforms and conversions. However the loop ends, by failure,
// Cancel or the last file, the clean-up after it runs, so files finished before a stop show their
// new state.
void CImageBrowserDlg::RunBatch(UINT titleId, const std::function<BOOL(int)>& step)
{
    if (!m_pCurList)
        return;
    CString title;
    title.LoadString(titleId);
    std::unique_ptr<CProgressDlg> progress(NewBatchProgress());
    progress->Start(title);
    // Taken once before the loop as the base of the percentage: 3 files done of 8 give 3 * 100 / 8
    // = 37.
    const int count = static_cast<int>(m_pCurList->GetSelectedCount());
    int done = 0;
    for (int i = m_pCurList->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_pCurList->GetNextItem(i, LVNI_SELECTED)) {
        if (!ChooseBatchFolder())
            break;
        // TransformFile finds its file through the current item, not through the index given to
        // step.
        m_nCurrentItem = i;
        if (!step(i))
            break;
        ++done;
        progress->SetPos(count > 0 ? done * 100 / count : 100);
        // Cancel stops after the file in hand.
        if (progress->PumpMessages())
            break;
    }
    progress->Finish();
    EndCommand();
    // What was done shows: the selection's thumbnails are made again.
    DeleteSelectedCache();
    // Comes last, because DeleteSelectedCache works from the selection and names as they stand
    // before the folder is read again.
    SetFolder(m_strFolder);
}

void CImageBrowserDlg::BatchTransform(int mode, int width, int height, BOOL keepRatio)
{
    const UINT title = mode == BROWSER_GRAY ? IDS_BATCH_GRAY : mode == BROWSER_BW ? IDS_BATCH_BW : IDS_BATCH_RESIZE;
    // The step ignores its index because RunBatch has already made that item current. Capturing by
    // reference is fine, as RunBatch is finished with the step when it returns.
    RunBatch(title, [&](int) { return TransformFile(mode, 0, width, height, keepRatio, TRUE); });
}

void CImageBrowserDlg::BatchConvert(const CString& format)
{
    RunBatch(IDS_BATCH_CONVERT, [&](int i) {
        const CString source = BrJoinPath(m_strFolder, m_files.GetAt(i)->m_pszName);
        CString result, reason;
        // The output folder is read inside the step, not before the batch, since ChooseBatchFolder
        // may set it just before the step runs.
        if (CBrowserFileOps::ConvertPicture(source, m_strBatchFolder.IsEmpty() ? m_strFolder : m_strBatchFolder,
                                            format, result, reason))
            return TRUE;
        ReportFailure(source, reason);
        return FALSE;
    });
}

// Does not go through RunBatch: the paths are handed over in one call, in list order, with a wait
// cursor instead of a progress window. They are collected first, as they are built from the names
// still in the list.
void CImageBrowserDlg::BatchRename(const CString& prefix, int start, int digits)
{
    CStringList selected;
    GetSelectedPaths(selected);
    std::vector<CString> paths;
    for (POSITION pos = selected.GetHeadPosition(); pos;)
        paths.push_back(selected.GetNext(pos));
    BeginWaitCursor();
    CString failed, reason;
    const int done = CBrowserFileOps::BatchRename(paths, prefix, start, digits, failed, reason);
    EndWaitCursor();
    // Fewer renamed than given means the run stopped early, and failed and reason then tell where
    // and why.
    if (done < static_cast<int>(paths.size()))
        ReportFailure(failed, reason);
    // The list still holds the old names: their records go.
    DeleteSelectedCache();
    SetFolder(m_strFolder);
}

// Changes only the record in memory; the file on disk must already bear the name. The name is
// freed and duplicated with the C functions, so m_pszName must always come from malloc or strdup.
// Both lists draw from the same records and are both redrawn. KeepInOrder may move the item, so
// the caller's index can be out of date afterwards.
void CImageBrowserDlg::SetItemName(int index, const CString& name)
{
    if (index < 0 || index >= m_files.GetCount())
        return;
    CFileItem* item = m_files.GetAt(index);
    std::free(item->m_pszName);
    item->m_pszName = ::strdup(name);
    m_listThumb.RedrawItems(index, index);
    m_listReport.RedrawItems(index, index);
    KeepInOrder(index);
}

// The typed text goes through TypedName before the comparison, so an entry that comes out as the
// old name succeeds without touching the disk. The file is renamed first and the record after it,
// which leaves the list right when the disk refuses.
BOOL CImageBrowserDlg::RenameItem(int index, const CString& typedName)
{
    if (index < 0 || index >= m_files.GetCount())
        return FALSE;
    const CString oldName = m_files.GetAt(index)->m_pszName;
    const CString newName = CBrowserFileOps::TypedName(typedName);
    if (newName == oldName)
        return TRUE;
    CString reason;
    if (!CBrowserFileOps::RenameInFolder(m_strFolder, oldName, newName, reason)) {
        ReportFailure(BrJoinPath(m_strFolder, oldName), reason);
        return FALSE;
    }
    SetItemName(index, newName);
    return TRUE;
}

void CImageBrowserDlg::OnRename()
{
    if (m_pCurList && m_nCurrentItem >= 0 && m_nCurrentItem < m_files.GetCount())
        m_pCurList->EditLabel(m_nCurrentItem);
}

void CImageBrowserDlg::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0; // the list takes its texts from the file records
    const auto* info = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
    // The text is null when the user gave up the edit; nothing is renamed then.
    if (info->item.pszText)
        RenameItem(info->item.iItem, info->item.pszText);
}

BOOL CImageBrowserDlg::DeleteSelected()
{
    // GetKeyState is negative while the key is down.
    return DeleteSelectedFiles(GetKeyState(VK_SHIFT) < 0);
}

BOOL CImageBrowserDlg::DeleteSelectedFiles(BOOL forGood)
{
    CStringList paths;
    GetSelectedPaths(paths);
    if (paths.IsEmpty())
        return FALSE;
    // FOF_ALLOWUNDO is what sends the files to the trash; without it they are deleted for good.
    // The folder is reloaded whatever the result, since a failed run may have removed some of
    // them.
    const BOOL ok = CAid::ShellFileOpList(paths, CString(), FO_DELETE, forGood ? 0 : FOF_ALLOWUNDO);
    SetFolder(m_strFolder);
    return ok;
}

BOOL CImageBrowserDlg::DropFileList(const CStringList& paths, BOOL move)
{
    if (paths.IsEmpty())
        return FALSE;
    CString reason;
    if (!CBrowserFileOps::CopyIntoFolder(paths, m_strFolder, move, reason)) {
        // A copy, so the callback below still gets this folder's name whatever SetFolder does to
        // m_strFolder.
        const CString gone = m_strFolder;
        AfxMessageBox(CBrowserFileOps::NotIntoFolderText(gone, move, reason), MB_OK | MB_ICONEXCLAMATION);
        // The list no longer stands for anything on disk; the tree lets the folder go too.
        SetFolder(gone);
        if (m_onFolderGone)
            m_onFolderGone(gone);
        return FALSE;
    }
    SetFolder(m_strFolder);
    return TRUE;
}

void CImageBrowserDlg::OnRefresh()
{
    SetFolder(m_strFolder);
}

BOOL CImageBrowserDlg::DropFiles(COleDataObject* pDataObject, BOOL move)
{
    CStringList paths;
    return CBrowserFileOps::ReadDroppedFiles(pDataObject, paths) && DropFileList(paths, move);
}

BOOL CImageBrowserDlg::CopySelected(BOOL cut)
{
    CStringList paths;
    GetSelectedPaths(paths);
    return CBrowserFileOps::PutFilesOnClipboard(this, paths, cut);
}

BOOL CImageBrowserDlg::PasteFiles()
{
    COleDataObject data;
    if (!data.AttachClipboard())
        return FALSE;
    // Cut files move, once: the clipboard lets them go after the paste, as file managers do.
    const BOOL cut = CBrowserFileOps::ClipboardFilesAreCut(&data);
    const BOOL done = DropFiles(&data, cut);
    // Emptied only after a move that worked: a failed paste keeps the cut files for another try,
    // and copied files can be pasted again.
    if (done && cut && OpenClipboard()) {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
    return done;
}

void CImageBrowserDlg::OnUpdatePaste(CCmdUI* pCmdUI)
{
    // Asks only whether a file list is present, without opening the clipboard or reading the
    // paths.
    pCmdUI->Enable(IsClipboardFormatAvailable(CF_HDROP));
}

void CImageBrowserDlg::OnBatchResize()
{
    CImageSizeDlg dlg;
    if (dlg.DoModal() == IDOK)
        BatchTransform(BROWSER_RESIZE, dlg.m_nWidth, dlg.m_nHeight, dlg.m_bKeepRatio);
}

void CImageBrowserDlg::OnBatchConvert()
{
    CImageFormatDlg dlg;
    // An accepted dialog without a format name is treated like a cancel.
    if (dlg.DoModal() == IDOK && !dlg.GetFormatName().IsEmpty())
        BatchConvert(dlg.GetFormatName());
}

void CImageBrowserDlg::OnBatchRename()
{
    if (!m_pCurList || m_nCurrentItem < 0 || m_nCurrentItem >= m_files.GetCount())
        return;
    CRenameDlg dlg;
    dlg.m_nCount = static_cast<int>(m_pCurList->GetSelectedCount());
    dlg.m_strFirstPath = BrJoinPath(m_strFolder, m_files.GetAt(m_nCurrentItem)->m_pszName);
    if (dlg.DoModal() == IDOK)
        BatchRename(dlg.m_strPrefix, dlg.m_nStart, dlg.m_nDigits);
}

void CImageBrowserDlg::OnResize()
{
    if (m_nCurrentItem < 0 || m_nCurrentItem >= m_files.GetCount())
        return;
    // BITMAPINFO declares room for one colour only, so the header is read into a larger buffer: a
    // 40-byte header and 256 colours of 4 bytes take 40 + 1024 = 1064.
    std::vector<BYTE> info(1064);
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    if (ThReadBmpInfo(BrJoinPath(m_strFolder, m_files.GetAt(m_nCurrentItem)->m_pszName), bi) != 0)
        return;
    CImageSizeDlg dlg;
    CString caption;
    caption.LoadString(IDS_RESIZE_PICTURE);
    dlg.SetCaption(caption);
    dlg.m_nSourceWidth = dlg.m_nWidth = bi->bmiHeader.biWidth;
    // A bitmap stored top-down has a negative height, so -600 is offered as 600.
    dlg.m_nSourceHeight = dlg.m_nHeight = std::abs(static_cast<int>(bi->bmiHeader.biHeight));
    if (dlg.DoModal() == IDOK) {
        BeginWaitCursor();
        TransformFile(BROWSER_RESIZE, 0, dlg.m_nWidth, dlg.m_nHeight, dlg.m_bKeepRatio, FALSE);
        EndWaitCursor();
    }
    EndCommand();
}

void CImageBrowserDlg::OnRotateAngle()
{
    CRotateAngleDlg dlg(this);
    RotateByChosenAngle(dlg);
}

BOOL CImageBrowserDlg::RotateByChosenAngle(CRotateAngleDlg& dlg)
{
    if (m_nCurrentItem < 0 || m_nCurrentItem >= m_files.GetCount())
        return FALSE;
    // A picture that does not load leaves the dial without a preview; the angle still counts.
    auto preview = std::make_unique<CDib>();
    // The thumbnail is tried only on a picture that loaded. On success release() hands the picture
    // to the dialog and this method no longer frees it; otherwise the unique_ptr deletes it here.
    if (preview->InitDibData(BrJoinPath(m_strFolder, m_files.GetAt(m_nCurrentItem)->m_pszName)) == 1 &&
        preview->CreateThumbail(SIZE{100, 100}))
        dlg.m_pPreview = preview.release();
    BOOL done = FALSE;
    if (dlg.DoModal() == IDOK) {
        BeginWaitCursor();
        done = TransformFile(BROWSER_ROTATE_ANGLE, dlg.m_nAngle, 0, 0, FALSE, FALSE) == 1;
        EndWaitCursor();
    }
    EndCommand();
    return done;
}

// Two or more selected files get the total-size dialog. With one or none selected it is the
// current item that is described, and a message gives the reason when its properties cannot be
// read.
void CImageBrowserDlg::OnFileInfo()
{
    CStringList selected;
    GetSelectedPaths(selected);
    if (selected.GetCount() >= 2) {
        std::vector<CString> paths;
        for (POSITION pos = selected.GetHeadPosition(); pos;)
            paths.push_back(selected.GetNext(pos));
        CFileInfoDlg dlg;
        dlg.m_nFileCount = static_cast<int>(paths.size());
        dlg.m_strFolder = m_strFolder;
        dlg.m_strTotal = CFileInfoDlg::TotalSizeText(paths);
        dlg.DoModal();
        return;
    }
    if (m_nCurrentItem < 0 || m_nCurrentItem >= m_files.GetCount())
        return;
    CFilePropertiesDlg dlg(this);
    const CString path = BrJoinPath(m_strFolder, m_files.GetAt(m_nCurrentItem)->m_pszName);
    if (dlg.Fill(path))
        dlg.DoModal();
    else
        AfxMessageBox(path + " " + ThWhyUnreadable(path) + ".", MB_OK | MB_ICONEXCLAMATION);
}

void CImageBrowserDlg::OnForwardedCommand(UINT nID)
{
    auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (!main)
        return;
    if (nID == ID_BROWSER_EFFECT_GALLERY)
        main->SendMessage(WM_COMMAND, ID_EFFECT_GALLERY, 0);
    else if (nID == ID_BROWSER_EDIT_PICTURE)
        EditChosenPicture();
    else if (CView* view = main->GetActiveView())
        view->SendMessage(WM_COMMAND, ID_PICTURE_FRAME_MERGE, 0);
}

void CImageBrowserDlg::OnFolderProperties()
{
    CWnd* main = AfxGetMainWnd();
    // Nothing is said when no file manager offers the window.
    MvShowItemProperties(main ? main->GetSafeHwnd() : nullptr, m_strFolder);
}
