// The methods of _DImage.
#include <cstdlib>
#include <limits>
#include <memory>

#include "dibcore/Blend.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibRegion.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/SelectTool.h"
#include "imagectl/UndoRecord.h"
#include "platform/base/FileSystem.h"
#include "platform/window/MessageBox.h"

namespace imagectl_dispatch {

constexpr int kExportJpegQuality = 75;
// Added to the pixel bytes in GetSaveSize, and its whole answer when there is no picture.
constexpr UINT kSaveSizeSlack = 2048;
constexpr int kDefaultMaskSide = 200;
constexpr BYTE kOpaque = 255;
constexpr UINT kInvalidPictureMessage = 25143;

// Bytes of a BMP row of n bits.
unsigned long long RowBytes(unsigned long long bits)
{
    // Rounds bits up to whole bytes and then to a multiple of four, as BMP rows require. Five
    // pixels of 24 bits are 120 bits, 15 bytes, and so 16; a single bit already takes 4.
    return ((bits + 7) / 8 + 3) / 4 * 4;
}

// A name without a folder is taken from the current directory.
CString AbsoluteName(LPCTSTR name)
{
    CString s(name);
    // A slash anywhere leaves the name as it is, so "sub/a.bmp" stays relative. An empty name
    // stays empty instead of turning into the directory itself.
    if (s.IsEmpty() || s.Find('/') >= 0)
        return s;
    char cwd[4096];
    DWORD n = GetCurrentDirectory(sizeof cwd, cwd);
    // GetCurrentDirectory returns 0 on failure and the size it needs when the buffer is too small.
    // In both cases cwd holds no usable path, and the bare name is returned.
    if (n == 0 || n >= sizeof cwd)
        return s;
    CString dir(cwd);
    // The root directory already ends in a slash; a second one would give "//a.bmp".
    if (dir.Right(1) != "/")
        dir += "/";
    return dir + s;
}

// The size of a signed length; abs of the most negative value would overflow, so it stands for
// the largest length.
int Magnitude(LONG n)
{
    constexpr LONG kLargest = std::numeric_limits<LONG>::max();
    return n == std::numeric_limits<LONG>::min() ? kLargest : std::abs(n);
}

} // namespace imagectl_dispatch

// clang-format off
BEGIN_DISPATCH_MAP(CImageCtrl, COleControl)
    DISP_FUNCTION_ID(CImageCtrl, "CallMenuCom", imagectl::DISPID_CallMenuCom, CallMenuCom, VT_I8, VTS_I4 VTS_I4 VTS_I4 VTS_I4)
    DISP_FUNCTION_ID(CImageCtrl, "GetImageFile", imagectl::DISPID_GetImageFile, GetImageFile, VT_BSTR, VTS_NONE)
    DISP_FUNCTION_ID(CImageCtrl, "GetDibPointer", imagectl::DISPID_GetDibPointer, GetDibPointer, VT_I8, VTS_NONE)
    DISP_FUNCTION_ID(CImageCtrl, "ExploreFile", imagectl::DISPID_ExploreFile, ExploreFile, VT_BOOL, VTS_BSTR)
    DISP_FUNCTION_ID(CImageCtrl, "StickImage", imagectl::DISPID_StickImage, StickImage, VT_BOOL, VTS_BSTR VTS_PTR VTS_PTR VTS_PTR VTS_R8 VTS_I2)
    DISP_FUNCTION_ID(CImageCtrl, "SetRotateAngle", imagectl::DISPID_SetRotateAngle, SetRotateAngle, VT_EMPTY, VTS_R8)
    DISP_FUNCTION_ID(CImageCtrl, "SetZoomRate", imagectl::DISPID_SetZoomRate, SetZoomRate, VT_EMPTY, VTS_R4)
    DISP_FUNCTION_ID(CImageCtrl, "GetCRgnPointer", imagectl::DISPID_GetCRgnPointer, GetCRgnPointer, VT_I8, VTS_PTR)
    DISP_FUNCTION_ID(CImageCtrl, "SetSrcRectSize", imagectl::DISPID_SetSrcRectSize, SetSrcRectSize, VT_EMPTY, VTS_I4 VTS_I4)
    DISP_FUNCTION_ID(CImageCtrl, "GetSaveSize", imagectl::DISPID_GetSaveSize, GetSaveSize, VT_I4, VTS_NONE)
    DISP_FUNCTION_ID(CImageCtrl, "GetStickFile", imagectl::DISPID_GetStickFile, GetStickFile, VT_BSTR, VTS_NONE)
    DISP_FUNCTION_ID(CImageCtrl, "SetLanguageDllName", imagectl::DISPID_SetLanguageDllName, SetLanguageDllName, VT_BOOL, VTS_BSTR)
    DISP_FUNCTION_ID(CImageCtrl, "IsTransparent", imagectl::DISPID_IsTransparent, IsTransparent, VT_BOOL, VTS_NONE)
    DISP_FUNCTION_ID(CImageCtrl, "InitImageOcx", imagectl::DISPID_InitImageOcx, InitImageOcx, VT_BOOL, VTS_BSTR VTS_BOOL VTS_BOOL)
    DISP_FUNCTION_ID(CImageCtrl, "SetCompressMode", imagectl::DISPID_SetCompressMode, SetCompressMode, VT_EMPTY, VTS_I4)
    DISP_FUNCTION_ID(CImageCtrl, "SetDrawDCType", imagectl::DISPID_SetDrawDCType, SetDrawDCType, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION_ID(CImageCtrl, "SetSaveForEmail", imagectl::DISPID_SetSaveForEmail, SetSaveForEmail, VT_EMPTY, VTS_I4 VTS_I4 VTS_I4)
    DISP_FUNCTION_ID(CImageCtrl, "SetViewStatus", imagectl::DISPID_SetViewStatus, SetViewStatus, VT_EMPTY, VTS_I4)
    DISP_FUNCTION_ID(CImageCtrl, "SetTransformID", imagectl::DISPID_SetTransformID, SetTransformID, VT_EMPTY, VTS_I4)
    DISP_FUNCTION_ID(CImageCtrl, "InitImageEffect", imagectl::DISPID_InitImageEffect, InitImageEffect, VT_I4, VTS_I2 VTS_PTR VTS_PTR VTS_PTR)
    DISP_FUNCTION_ID(CImageCtrl, "DoEffect", imagectl::DISPID_DoEffect, DoEffect, VT_I2, VTS_I2 VTS_I2 VTS_I2)
    DISP_FUNCTION_ID(CImageCtrl, "GetImageSize", imagectl::DISPID_GetImageSize, GetImageSize, VT_EMPTY, VTS_PI4 VTS_PI4)
    DISP_FUNCTION_ID(CImageCtrl, "MovePosition", imagectl::DISPID_MovePosition, MovePosition, VT_EMPTY, VTS_I4 VTS_I4 VTS_I4 VTS_I4)
    DISP_FUNCTION_ID(CImageCtrl, "GetSelRect", imagectl::DISPID_GetSelRect, GetSelRect, VT_I2, VTS_PI4 VTS_PI4 VTS_PI4 VTS_PI4)
    DISP_FUNCTION_ID(CImageCtrl, "ChangeImage", imagectl::DISPID_ChangeImage, ChangeImage, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION_ID(CImageCtrl, "RotateImage", imagectl::DISPID_RotateImage, RotateImage, VT_EMPTY, VTS_R8)
    DISP_FUNCTION_ID(CImageCtrl, "MergeImage", imagectl::DISPID_MergeImage, MergeImage, VT_BOOL, VTS_BSTR VTS_PTR VTS_PTR VTS_PTR VTS_R8 VTS_BSTR VTS_PTR)
    DISP_FUNCTION_ID(CImageCtrl, "SetBlendFile", imagectl::DISPID_SetBlendFile, SetBlendFile, VT_EMPTY, VTS_PTR VTS_PTR)
    DISP_FUNCTION_ID(CImageCtrl, "HasOutLine", imagectl::DISPID_HasOutLine, HasOutLine, VT_BOOL, VTS_NONE)
    DISP_FUNCTION_ID(CImageCtrl, "GetBlend", imagectl::DISPID_GetBlend, GetBlend, VT_I8, VTS_NONE)
    DISP_FUNCTION_ID(CImageCtrl, "AboutBox", imagectl::DISPID_ImageAboutBox, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CImageCtrl, COleControl)
    EVENT_CUSTOM_ID("ResetViewStatus", imagectl::DISPID_ResetViewStatus, FireResetViewStatus, VTS_NONE)
    EVENT_CUSTOM_ID("Operation", imagectl::DISPID_Operation, FireOperation, VTS_NONE)
END_EVENT_MAP()
// clang-format on

CString CImageCtrl::GetImageFile()
{
    return m_pDoc ? m_pDoc->GetCurrentFile() : CString();
}

// Gives the address of the document's own picture, not of a copy. InitImageOcx replaces the
// document, so the host has to ask again after each load.
LONG_PTR CImageCtrl::GetDibPointer()
{
    return m_pDoc ? reinterpret_cast<LONG_PTR>(m_pDoc->m_pImage) : 0;
}

// Exports the current file, not the picture in memory: the source is the name from GetCurrentFile,
// and the extension or name of the target must give a known type. The alpha travels in a companion
// file whose name ConRgnFileName derives from the picture's, so the target's companion must be
// brought in line too.
BOOL CImageCtrl::ExploreFile(LPCTSTR LpFileName)
{
    if (!HasPicture())
        return FALSE;
    if (ThFindType(LpFileName) == DIB_TYPE_UNKNOWN)
        return FALSE;
    CString source = m_pDoc->GetCurrentFile();
    // Only an answer of 1 from the conversion counts as success; the companion files are left
    // alone otherwise.
    if (source.IsEmpty() ||
        ThConvertFileToFile(source, LpFileName, imagectl_dispatch::kExportJpegQuality) != 1)
        return FALSE;
    const CString companion = ConRgnFileName(source), targetCompanion = ConRgnFileName(LpFileName);
    // Mode 0 of _access asks only whether the file exists. The FALSE passed to CopyFile lets it
    // overwrite a companion that is already there.
    if (_access(companion, 0) == 0)
        CopyFile(companion, targetCompanion, FALSE);
    else if (_access(targetCompanion, 0) == 0)
        DeleteFile(targetCompanion); // an earlier file's alpha must not pass for this one's
    return TRUE;
}

BOOL CImageCtrl::StickImage(LPCTSTR, LONG_PTR, LONG_PTR, LONG_PTR, double, SHORT)
{
    return FALSE;
}

// Only stores the angle. RotateImage turns the picture by its own argument and does not read this
// one.
void CImageCtrl::SetRotateAngle(double rad)
{
    m_dAngle = rad;
}

// Stored as given, without a range check or a repaint. LoadDroppedFile multiplies the picture's
// sides by it to size the frame, and WriteDragFile uses it to work out the size at which the
// dragged part is shown.
void CImageCtrl::SetZoomRate(float fZoomRate)
{
    m_fZoomRate = fZoomRate;
}

LONG_PTR CImageCtrl::GetCRgnPointer(LONG_PTR)
{
    return 0;
}

// The signs are dropped, so a width of -640 is kept as 640.
void CImageCtrl::SetSrcRectSize(LONG lRcWidth, LONG lRcHeight)
{
    m_nSrcWidth = imagectl_dispatch::Magnitude(lRcWidth);
    m_nSrcHeight = imagectl_dispatch::Magnitude(lRcHeight);
}

// Estimates the size from the header: the picture's rows, a second plane of one bit per pixel, and
// the slack. For 100 by 50 pixels of 24 bits that is 300 * 50 + 16 * 50 + 2048 = 17848.
LONG CImageCtrl::GetSaveSize()
{
    using imagectl_dispatch::RowBytes;
    if (!HasPicture())
        return static_cast<LONG>(imagectl_dispatch::kSaveSizeSlack);
    const BITMAPINFOHEADER& h = m_pDoc->m_pImage->m_pBMI->bmiHeader;
    const unsigned long long w = static_cast<UINT>(h.biWidth);
    // A DIB stored top-down has a negative height. Subtracting from an unsigned zero turns -50
    // into 50 and also handles the most negative value, whose signed negation would overflow.
    const unsigned long long ht = h.biHeight < 0 ? 0ULL - h.biHeight : h.biHeight;
    const unsigned long long b = h.biBitCount;
    const unsigned long long bytes =
        RowBytes(b * w) * ht + RowBytes(w) * ht + imagectl_dispatch::kSaveSizeSlack;
    // A picture too large for the answer's type reports the largest size rather than a negative one.
    constexpr LONG kLargest = std::numeric_limits<LONG>::max();
    return bytes > static_cast<unsigned long long>(kLargest) ? kLargest : static_cast<LONG>(bytes);
}

CString CImageCtrl::GetStickFile()
{
    if (!m_pDoc)
        return CString();
    // Runs before the name is read, so a name set by this call is the one returned.
    m_pDoc->EnsureWorkFile();
    return m_pDoc->m_strFileName;
}

BOOL CImageCtrl::SetLanguageDllName(LPCTSTR lpstrBmpName)
{
    // The path must be in place before OnSetClientSite runs, or that call would still find the old
    // one.
    m_strResourcePath = lpstrBmpName;
    OnSetClientSite();
    return TRUE;
}

BOOL CImageCtrl::IsTransparent()
{
    // A picture with neither alpha nor a frame is never reported as transparent; for the others
    // the answer is the flag the host set with CMD_SET_ALPHA_RENDER.
    if (m_pDoc && (m_pDoc->GetAlpha() || m_pDoc->m_bFrame))
        return m_bAlphaRender;
    return FALSE;
}

// Loads the picture into a new document and swaps it in only once the load has succeeded. FALSE
// means the former document is still in place. LoadDroppedFile relies on this method too.
BOOL CImageCtrl::InitImageOcx(LPCTSTR OriginalFileName, BOOL DelInside, BOOL bFrame)
{
    BeginWaitCursor();
    CString name = imagectl_dispatch::AbsoluteName(OriginalFileName);
    if (DelInside) {
        try {
            // Done before the load, so a file the host gave up is listed even when it turns out
            // not to be a picture.
            RecordTempFile(name);
        } catch (CFileException* e) {
            // A file the list cannot hold is kept rather than the load refused.
            e->Delete();
        }
    }
    // (-1, -1) stands for no trace point. A point kept from the old picture would make
    // CMD_SET_TOLERANCE apply its operation to the new one.
    m_ptTrace = CPoint(-1, -1);
    // The new picture loads before the old document goes: the file handed over may be one of its states.
    auto* doc = new CImageDoc(this);
    // Set ahead of Load, so that the load already runs with the flag in place.
    doc->m_bFrame = bFrame;
    if (!doc->Load(name)) {
        // A picture that does not load leaves the one shown before.
        delete doc;
        // The wait cursor ends before the failure is shown, or it would stay up along with the
        // message.
        EndWaitCursor();
        ShowOpenFailure(name);
        return FALSE;
    }
    // The outline thread uses the document only under the region lock.
    m_regionLock.Lock();
    // Only the pointer changes hands under the lock. The outline thread either finished with the
    // old document before or finds the new one after, so the old one can be deleted once the lock
    // is released.
    CImageDoc* old = m_pDoc;
    m_pDoc = doc;
    m_regionLock.Unlock();
    delete old;
    CSize px = m_pDoc->GetImageSize();
    // WriteDragFile noted the size at which the dragged part was shown. Using it here makes the
    // dropped part appear as large as it looked, not at its pixel size; a size with a zero side is
    // ignored.
    if (IsDragOutFile(name) && s_sizeDragOut.cx != 0 && s_sizeDragOut.cy != 0)
        px = s_sizeDragOut;
    SIZEL extent = {PixelsToHimetric(px.cx), PixelsToHimetric(px.cy)};
    if (m_hWnd || m_bCtrlUIActive) {
        OnSetExtent(&extent);
    } else {
        // Without a window the container hears of the new extent once, with the new look below:
        // every notice makes it record the whole picture again.
        m_sizeExtent = extent;
    }
    // An active control needs a tool for the mouse; one that is already chosen survives the load.
    if (m_bCtrlUIActive && !m_pTool)
        m_pTool = CreateTool(imagectl::CMD_TOOL_RECT);
    m_bChangedSinceDeactivation = TRUE;
    SetModifiedFlag(TRUE);
    InvalidateAll();
    EndWaitCursor();
    return TRUE;
}

void CImageCtrl::SetCompressMode(LONG lCompressMode)
{
    // A value outside 0 to 2 is ignored and the former mode stays.
    if (lCompressMode >= 0 && lCompressMode <= 2)
        m_nCompressMode = static_cast<int>(lCompressMode);
}

void CImageCtrl::SetDrawDCType(LPCTSTR lpDCType)
{
    m_strDCType = lpDCType;
}

void CImageCtrl::SetSaveForEmail(LONG lCompressMode, LONG lWidth, LONG lHeight)
{
    m_nSaveForEmailMode = lCompressMode;
    m_nSaveForEmailWidth = lWidth;
    m_nSaveForEmailHeight = lHeight;
}

void CImageCtrl::SetViewStatus(LONG lViewStatus)
{
    m_nViewStatus = lViewStatus;
}

void CImageCtrl::SetTransformID(LONG lTransformID)
{
    m_nTransformID = lTransformID;
}

LONG CImageCtrl::InitImageEffect(SHORT, LONG_PTR, LONG_PTR, LONG_PTR)
{
    return 0;
}

// nAction chooses between a dialog, a preset and the colour choice. The answer is 0 without a
// picture, for an invalid index or after a cancel, and 1 otherwise, also when the type or action
// calls for nothing.
SHORT CImageCtrl::DoEffect(SHORT nType, SHORT nIndex, SHORT nAction)
{
    using namespace imagectl;
    // Without a picture nothing is touched.
    if (!HasPicture())
        return 0;
    // Both flags are set before the action is looked at, so the picture is rendered again even
    // after a cancelled dialog.
    m_pDoc->m_bRenderDirty = TRUE;
    m_pDoc->m_bDisplayDirty = TRUE;
    switch (nAction) {
    case EFFECT_ACTION_DIALOG:
        if (nType < 0 || nType > EFFECT_LAST)
            return 1;
        // These three types open no dialog; they answer 1 before the index is checked.
        if (nType == EFFECT_LENS || nType == EFFECT_EMBOSS_FILTER || nType == EFFECT_NONE_10)
            return 1;
        if (!EffectIndexValid(nType, nIndex))
            return 0;
        if (nType == EFFECT_FUZZY) {
            // The dialog works on a copy, so a cancel leaves m_crFuzzy as it was. The colour kept
            // here is the one the preset action hands to MakeEffectPreset.
            COLORREF colour = m_crFuzzy;
            if (RunDialog(ControlDialog::Effect, nType, nIndex, &colour) == IDCANCEL)
                return 0;
            m_crFuzzy = colour;
            return 1;
        }
        return RunDialog(ControlDialog::Effect, nType, nIndex) == IDCANCEL ? 0 : 1;
    case EFFECT_ACTION_PRESET: {
        if (nType < 0 || nType > EFFECT_LAST)
            return 1;
        PictureOperation op;
        op.kind = PictureOperation::Effect;
        if (!MakeEffectPreset(nType, nIndex, m_crFuzzy, &op.effect))
            return 0;
        // A preset of kind None is valid but changes nothing: no operation is applied, and the
        // answer is still 1.
        if (op.effect.kind != EffectKind::None)
            ApplyPictureOperation(op);
        return 1;
    }
    case EFFECT_ACTION_COLOR: {
        if (nType != EFFECT_FUZZY)
            return 1;
        COLORREF colour = m_crFuzzy;
        if (RunDialog(ControlDialog::FuzzyColour, nType, nIndex, &colour) == IDCANCEL)
            return 0;
        m_crFuzzy = colour;
        return 1;
    }
    default:
        return 1;
    }
}

// Either pointer may be null and is then skipped. Without a document both sizes are 0.
void CImageCtrl::GetImageSize(LONG* x, LONG* y)
{
    CSize s = m_pDoc ? m_pDoc->GetImageSize() : CSize(0, 0);
    if (x)
        *x = s.cx;
    if (y)
        *y = s.cy;
}

void CImageCtrl::MovePosition(LONG left, LONG top, LONG right, LONG bottom)
{
    if (m_hWnd)
        MoveWindow(CRect(left, top, right, bottom), TRUE);
}

// Answers 0 and leaves the four variables untouched when nothing is selected, so the host must
// check the answer before reading them. Null pointers are skipped.
SHORT CImageCtrl::GetSelRect(LONG* left, LONG* top, LONG* right, LONG* bottom)
{
    if (!m_pDoc || !m_pDoc->HasSelection())
        return 0;
    CRect r = m_pDoc->m_pSelection->GetBouder(1);
    if (left)
        *left = r.left;
    if (top)
        *top = r.top;
    if (right)
        *right = r.right;
    if (bottom)
        *bottom = r.bottom;
    return 1;
}

// Goes through ApplyPictureOperation like the menu commands; kind says that path is the field to
// use.
void CImageCtrl::ChangeImage(LPCTSTR NewFileName)
{
    PictureOperation op;
    op.kind = PictureOperation::Change;
    op.path = NewFileName;
    ApplyPictureOperation(op);
}

void CImageCtrl::RotateImage(double rad)
{
    PictureOperation op;
    op.kind = PictureOperation::RotateAngle;
    op.angle = rad;
    ApplyPictureOperation(op);
}

BOOL CImageCtrl::MergeImage(LPCTSTR, LONG_PTR, LONG_PTR, LONG_PTR, double, LPCTSTR, LONG_PTR)
{
    return FALSE;
}

// Builds a complete new blend record first and swaps it in last, so that a failure on the way
// leaves the document and its undo list as they were. Without a mask from the host it makes one of
// 200 by 200 pixels, 8 bits deep, filled with 255.
void CImageCtrl::SetBlendFile(LONG_PTR pMaskDib, LONG_PTR pBlend)
{
    if (!m_pDoc)
        return;
    // Both integers are addresses handed over by the host and are used without a check beyond
    // null: each must be 0 or point to a live object of its type.
    const CBlend* given = reinterpret_cast<const CBlend*>(pBlend);
    const CDib* givenMask = reinterpret_cast<const CDib*>(pMaskDib);
    auto* mask = new CDib;
    if (givenMask) {
        // The host's mask is copied, so the conversion to gray does not alter the host's own
        // picture.
        if (!mask->CopyDib(givenMask) || !mask->ConvertToGray(1)) {
            delete mask;
            ShowMessage(imagectl_dispatch::kInvalidPictureMessage);
            return;
        }
    } else if (!mask->InitDibData(8, imagectl_dispatch::kDefaultMaskSide, imagectl_dispatch::kDefaultMaskSide,
                                  imagectl_dispatch::kOpaque)) {
        // Until the blend takes it, the mask is a bare pointer, so an early return has to delete
        // it.
        delete mask;
        return;
    }
    auto blend = std::make_unique<CBlend>();
    blend->m_pMask = mask;
    if (given)
        blend->CopyFields(*given);
    // One undo step, like every change of the picture: the records before and after.
    auto pair = std::make_unique<BlendPair>();
    // The "before" half must be taken while the old record still exists; it may be null when the
    // document had no blend. On failure the unique pointers free the new record and the pair.
    if (!pair->SetBefore(m_pDoc->m_pBlend) || !pair->SetAfter(blend.get())) {
        ShowMessage(imagectl_dispatch::kInvalidPictureMessage);
        return;
    }
    // The host may hand back the record GetBlend gave it: it goes only once copied.
    delete m_pDoc->m_pBlend;
    m_pDoc->m_pBlend = blend.release();
    m_pDoc->m_bRenderDirty = TRUE;
    m_pDoc->m_bDisplayDirty = TRUE;
    SetModifiedFlag(TRUE);
    // Releasing the pair hands it to the undo record; the unique pointer must not free it as well.
    PushUndo(new UndoRecord(IMGUNDO_BLEND, pair.release()));
    InvalidateAll();
}

// Tells whether the document has a blend record, which SetBlendFile gives it; m_bOutlineOn plays
// no part.
BOOL CImageCtrl::HasOutLine()
{
    return m_pDoc && m_pDoc->m_pBlend ? TRUE : FALSE;
}

// Lends the document's own record. The next successful SetBlendFile deletes it, after which this
// address must not be used.
LONG_PTR CImageCtrl::GetBlend()
{
    return m_pDoc ? reinterpret_cast<LONG_PTR>(m_pDoc->m_pBlend) : 0;
}

void CImageCtrl::AboutBox()
{
    RunDialog(ControlDialog::About, 0, 0);
}
