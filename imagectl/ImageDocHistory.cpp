// The document's history of picture states on disk: each picture operation reserves the next
// state file and writes its result there; undo and redo load the neighbouring state. The name
// of the state shown only ever moves to a file that was written and loads.
#include <algorithm>

#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibRegion.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/base/FileSystem.h"

namespace imagedoc_history {

constexpr UINT kNoDiskSpaceMessage = 32877;

bool Exists(const CString& path)
{
    return !path.IsEmpty() && _access(path, 0) == 0;
}

void DeleteWithCompanion(const CString& path)
{
    if (path.IsEmpty())
        return;
    DeleteFile(path);
    DeleteFile(ConRgnFileName(path));
}

} // namespace imagedoc_history

BOOL CImageDoc::WriteStateFile(const CString& path)
{
    // The companion of an earlier state by this name must not pass for this one's.
    DeleteFile(ConRgnFileName(path));
    // States live in the private temporary folder and go at exit, or at the next start after a
    // crash: they need not reach the disk before the user goes on.
    bool ok = ThSaveScratchDib(*m_pImage, path) != FALSE;
    if (ok && m_pAlpha) {
        const CSize size = GetImageSize();
        if (m_pAlpha->GetImgWidth() != size.cx || m_pAlpha->GetImgHeight() != size.cy)
            m_pAlpha->Scale(size.cx, size.cy, 0);
        ok = ThSaveScratchDib(*m_pAlpha, ConRgnFileName(path)) != FALSE;
    }
    if (!ok)
        imagedoc_history::DeleteWithCompanion(path);
    return ok;
}

BOOL CImageDoc::PushTempState()
{
    using imagedoc_history::DeleteWithCompanion;
    while (!m_history.empty() && m_history.back() != m_strCurrentFileName) {
        DeleteWithCompanion(m_history.back());
        m_history.pop_back();
    }
    if (static_cast<int>(m_history.size()) >= m_nHistoryLimit && !m_history.empty()) {
        DeleteWithCompanion(m_strBaseFileName);
        m_strBaseFileName = m_history.front();
        m_history.erase(m_history.begin());
    }
    const CString name = m_pOwner->MakeTempFileName(m_nSizeHint, TRUE, ".bmp");
    if (name.IsEmpty()) {
        m_pOwner->ShowMessage(imagedoc_history::kNoDiskSpaceMessage);
        return FALSE;
    }
    m_history.push_back(name);
    EnsureWorkFile();
    return TRUE;
}

void CImageDoc::SaveState()
{
    if (m_history.empty() || !HasImage())
        return;
    const CString name = m_history.back();
    if (WriteStateFile(name)) {
        m_strCurrentFileName = name;
        return;
    }
    // The state has no file: it leaves the history, and the picture is written on request.
    m_history.pop_back();
    m_strCurrentFileName.Empty();
    m_pOwner->ShowMessage(imagedoc_history::kNoDiskSpaceMessage);
}

void CImageDoc::EnsureWorkFile()
{
    if (!HasImage() || imagedoc_history::Exists(m_strFileName))
        return;
    const CString name = m_pOwner->MakeTempFileName(kDefaultSizeHint, TRUE, ".bmp");
    if (name.IsEmpty() || !WriteStateFile(name)) {
        m_strFileName.Empty();
        m_pOwner->ShowMessage(imagedoc_history::kNoDiskSpaceMessage);
        return;
    }
    m_strFileName = name;
    m_strCurrentFileName = name;
}

CString CImageDoc::GetCurrentFile()
{
    EnsureWorkFile();
    if (HasImage() && m_strCurrentFileName.IsEmpty()) {
        // A state whose write failed: written now to a file of its own.
        const CString name = m_pOwner->MakeTempFileName(kDefaultSizeHint, TRUE, ".bmp");
        if (name.IsEmpty() || !WriteStateFile(name)) {
            m_pOwner->ShowMessage(imagedoc_history::kNoDiskSpaceMessage);
            return CString();
        }
        // It takes the place in the history that its failed write left.
        m_history.push_back(name);
        m_strCurrentFileName = name;
        return name;
    }
    if (imagedoc_history::Exists(m_strCurrentFileName))
        return m_strCurrentFileName;
    return m_strFileName;
}

void CImageDoc::KeepOpenedState()
{
    // Only the step that leaves the opened file keeps it; any later step lets it go.
    if (m_strCurrentFileName.IsEmpty() || m_strCurrentFileName != m_strFileName || !HasImage()) {
        DropKeptState();
        return;
    }
    auto image = std::make_unique<CDib>();
    std::unique_ptr<CDib> alpha;
    if (m_pAlpha)
        alpha = std::make_unique<CDib>();
    // Short of memory, undo reads the file as before.
    if (!image->CopyDib(m_pImage) || (alpha && !alpha->CopyDib(m_pAlpha))) {
        DropKeptState();
        return;
    }
    m_strKeptFileName = m_strCurrentFileName;
    m_pKeptImage = std::move(image);
    m_pKeptAlpha = std::move(alpha);
}

void CImageDoc::DropKeptState()
{
    m_strKeptFileName.Empty();
    m_pKeptImage.reset();
    m_pKeptAlpha.reset();
}

BOOL CImageDoc::LoadState(const CString& path)
{
    if (path.IsEmpty())
        return FALSE;
    CDib* alpha = nullptr;
    CDib* picture = nullptr;
    if (m_pKeptImage && path == m_strKeptFileName) {
        picture = m_pKeptImage.release();
        alpha = m_pKeptAlpha.release();
        DropKeptState();
    } else {
        picture = new CDib;
        if (picture->InitDibData(path) != 1) {
            delete picture;
            return FALSE;
        }
        const CString companion = ConRgnFileName(path);
        if (imagedoc_history::Exists(companion)) {
            alpha = new CDib;
            if (alpha->InitRgnDib(companion) == 0) {
                delete alpha;
                alpha = nullptr;
            }
        }
    }
    DropCutoutCopy(); // it may still be reading the picture that goes
    delete m_pImage;
    m_pImage = picture;
    delete m_pAlpha;
    m_pAlpha = alpha;
    m_pOwner->m_regionLock.Lock();
    m_pOwner->m_nOutlineValid = 0;
    const CSize size = GetImageSize();
    if (m_pSelection && (m_pSelection->m_nWidth != size.cx || m_pSelection->m_nHeight != size.cy))
        m_pSelection->Scale(size.cx, size.cy);
    m_pOwner->m_regionLock.Unlock();
    m_strCurrentFileName = path;
    return TRUE;
}

BOOL CImageDoc::UndoImage()
{
    if (m_history.empty())
        return TRUE;
    CString target = m_strCurrentFileName;
    const auto it = std::find(m_history.rbegin(), m_history.rend(), m_strCurrentFileName);
    if (m_strCurrentFileName.IsEmpty()) {
        // The state shown has no file (its write failed): the newest written state is the one before.
        target = m_history.back();
    } else if (it != m_history.rend()) {
        const std::size_t i = static_cast<std::size_t>(m_history.rend() - it) - 1;
        if (i > 0)
            target = m_history[i - 1];
        else
            target = imagedoc_history::Exists(m_strBaseFileName) ? m_strBaseFileName : m_strFileName;
    }
    if (target == m_strCurrentFileName)
        return TRUE;
    return LoadState(target);
}

BOOL CImageDoc::RedoImage()
{
    if (m_history.empty())
        return TRUE;
    CString target = m_strCurrentFileName;
    if (m_strCurrentFileName == m_strFileName || m_strCurrentFileName == m_strBaseFileName) {
        target = m_history.front();
    } else {
        const auto last = m_history.end() - 1;
        const auto it = std::find(m_history.begin(), last, m_strCurrentFileName);
        if (it != last)
            target = *(it + 1);
    }
    if (target == m_strCurrentFileName)
        return TRUE;
    return LoadState(target);
}

void CImageDoc::DeleteTempFiles()
{
    DropKeptState();
    imagedoc_history::DeleteWithCompanion(m_strBaseFileName);
    m_strBaseFileName.Empty();
    while (!m_history.empty()) {
        imagedoc_history::DeleteWithCompanion(m_history.back());
        m_history.pop_back();
    }
}
