/*
 * Carries a picture control through its life: construction, loading its strings, window creation,
 * in-place activation, painting and teardown. Setting the client site loads the resource library,
 * whose strings fall back to a built-in table. Painting goes through OnDraw, which hands the
 * document to its print, plain or transformed painter and then wakes the outline thread. That
 * thread runs between OnShowToolBars and OnHideToolBars and shares the last drawn rectangle and
 * outline clip, guarded by m_regionLock, and a few atomic flags. Cleanup stops it before the tool
 * and document are deleted.
 */
#include "imagectl/ImageCtrl.h"

#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "imagectl/ImageApp.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/SelectTool.h"
#include "imagectl/UndoRecord.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Folders.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiDefs.h"
#include "platform/window/MessageBox.h"

#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNCREATE(CImageCtrl, COleControl)

// clang-format off
BEGIN_MESSAGE_MAP(CImageCtrl, COleControl)
    ON_WM_CREATE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_NCLBUTTONDOWN()
    ON_MESSAGE(CImageCtrl::WM_TOOLBAR_COMMAND, &CImageCtrl::OnToolCommand)
    ON_WM_SETCURSOR()
    ON_WM_NCMOUSEMOVE()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_NCLBUTTONUP()
    ON_WM_SIZE()
    ON_WM_KEYDOWN()
    ON_WM_NCLBUTTONDBLCLK()
    ON_WM_NCRBUTTONDOWN()
    ON_WM_ERASEBKGND()
    ON_COMMAND(CImageCtrl::ID_CTRL_DESELECT, &CImageCtrl::OnDeselect)
    ON_UPDATE_COMMAND_UI(CImageCtrl::ID_CTRL_DESELECT, &CImageCtrl::OnUpdateSelectionCommand)
    ON_COMMAND(CImageCtrl::ID_CTRL_CLEAR, &CImageCtrl::ClearSelection)
    ON_UPDATE_COMMAND_UI(CImageCtrl::ID_CTRL_CLEAR, &CImageCtrl::OnUpdateSelectionCommand)
    ON_COMMAND(CImageCtrl::ID_CTRL_COPY, &CImageCtrl::CopySelection)
    ON_UPDATE_COMMAND_UI(CImageCtrl::ID_CTRL_COPY, &CImageCtrl::OnUpdateSelectionCommand)
    ON_COMMAND(CImageCtrl::ID_CTRL_CROP, &CImageCtrl::CropToSelection)
    ON_UPDATE_COMMAND_UI(CImageCtrl::ID_CTRL_CROP, &CImageCtrl::OnUpdateSelectionCommand)
END_MESSAGE_MAP()
// clang-format on

namespace imagectl_ctrl {

constexpr UINT kInvalidFormatMessage = 25143;

// Cleared by the first control constructed in this process.
bool g_firstConstruction = true;
constexpr const char* kResourceLibrary = "Image.dll";
constexpr const char* kLeftoverTempFile = "temp000.bmp";

// Texts used when no resource library could be loaded.
struct DefaultString {
    UINT id;
    const char* text;
};
// LoadControlString searches this table by id after the resource library fails to give a text, so
// an id missing from both comes out as an empty string.
constexpr DefaultString kDefaultStrings[] = {
    {1, "KORVEN Image Control"},
    {25143, "This is an invalid format file, fail to open it."},
    {32886,
     "Cannot execute this operation:\nThe primary swap disk is full.\nWe suggest that you free some space "
     "in your swap disk before continuing."},
    {32877,
     "Cannot execute this operation: There is no enough free disk space.\nDelete one or more files to save "
     "more disk space and then try again."},
};

} // namespace imagectl_ctrl

// Static, so one control can recognise a file that another control in the same process dragged
// out.
CSize CImageCtrl::s_sizeDragOut{0, 0};
CString CImageCtrl::s_strDragOutFile;

CImageCtrl::CImageCtrl()
{
    InitializeIIDs(&imagectl::IID_DImage, &imagectl::IID_DImageEvents);
    SetInitialSize(1, 1);
    // The flag drops before the call, so later controls in the process skip the deletion and leave
    // the files of controls already running alone.
    if (imagectl_ctrl::g_firstConstruction) {
        imagectl_ctrl::g_firstConstruction = false;
        DeleteCrashLeftovers();
    }
    // Only the path is set here; the library itself is loaded when the client site arrives.
    m_strResourcePath = ImageModuleFolder() + imagectl_ctrl::kResourceLibrary;
}

CImageCtrl::~CImageCtrl()
{
    Cleanup();
    FreeResourceLibrary();
}

// Stops the outline thread first, because it draws from state that is freed below. The pointers
// are nulled after deletion, so HasPicture answers FALSE afterwards and a second call deletes
// nothing twice.
void CImageCtrl::Cleanup()
{
    StopOutlineThread();
    ClearAllUndo();
    delete m_pTool;
    m_pTool = nullptr;
    delete m_pDoc;
    m_pDoc = nullptr;
    CString leftover = MvGetTempFolder() + imagectl_ctrl::kLeftoverTempFile;
    if (_access(leftover, 0) == 0)
        DeleteFile(leftover);
    // Abort closes the list file without throwing, which matters because the destructor comes
    // through here; the list is then dealt with while no handle of this control holds it open.
    m_cleanupList.Abort();
    DeleteCleanupList();
}

HRESULT CImageCtrl::GetClassID(CLSID* pClsid)
{
    if (!pClsid)
        return E_POINTER;
    *pClsid = imagectl::CLSID_Image;
    return S_OK;
}

DWORD CImageCtrl::GetControlFlags()
{
    // Without clipPaintDC the base class does not clip painting to the control's rectangle, and
    // noFlickerActivate spares the redraw when the control switches between inactive and active.
    return (COleControl::GetControlFlags() & ~static_cast<DWORD>(clipPaintDC)) | noFlickerActivate;
}

HRESULT CImageCtrl::Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    // The methods run with the module's own resources.
    AFX_MANAGE_STATE(ImageModuleState());
    return COleControl::Invoke(dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, pExcepInfo,
                               puArgErr);
}

// ---- resource library ---------------------------------------------------------------------------

void CImageCtrl::FreeResourceLibrary()
{
    // Both OnFinalRelease and the destructor get here, so the handle is checked and nulled to
    // release each acquisition once.
    if (m_hResource) {
        ImageReleaseResourceLibrary(m_hResource);
        m_hResource = nullptr;
    }
}

void CImageCtrl::LoadResourceLibrary()
{
    // Releasing first keeps acquisitions and releases paired when the library is loaded again, for
    // instance after a new client site.
    FreeResourceLibrary();
    m_hResource = ImageAcquireResourceLibrary(m_strResourcePath);
    if (!m_hResource)
        m_hResource = ImageAcquireResourceLibrary(imagectl_ctrl::kResourceLibrary);
}

void CImageCtrl::OnSetClientSite()
{
    AFX_MANAGE_STATE(ImageModuleState());
    LoadResourceLibrary();
    COleControl::OnSetClientSite();
}

void CImageCtrl::OnFinalRelease()
{
    // Must precede the base call, which can destroy the object.
    FreeResourceLibrary();
    COleControl::OnFinalRelease();
}

CString CImageCtrl::LoadControlString(UINT nID) const
{
    AFX_MANAGE_STATE(ImageModuleState());
    CString text;
    // A text from the library wins over the built-in one. With no library, id 25143 gives the
    // invalid-format sentence from the table.
    if (AfxGetResourceHandle() && text.LoadString(nID))
        return text;
    for (const auto& s : imagectl_ctrl::kDefaultStrings)
        if (s.id == nID)
            return CString(s.text);
    return CString();
}

int CImageCtrl::ShowMessage(UINT nID, UINT nType)
{
    return AfxMessageBox(LoadControlString(nID), nType);
}

CString CImageCtrl::OpenFailureText(LPCTSTR path) const
{
    struct stat st {};
    const CString cause = CString(path) + " " + ThWhyUnreadable(path) + ".";
    // The invalid-format text only where the file is there to be read and is no picture.
    const bool there = ::stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && ::access(path, R_OK) == 0;
    // For an empty file st_size is 0, so only the cause is shown; a missing path or a folder ends
    // the same way. A readable file with content gets the format message, a blank line and then
    // the cause.
    return there ? LoadControlString(imagectl_ctrl::kInvalidFormatMessage) + "\n\n" + cause : cause;
}

void CImageCtrl::ShowOpenFailure(LPCTSTR path)
{
    AfxMessageBox(OpenFailureText(path), MB_OK | MB_ICONEXCLAMATION);
}

// ---- activation ---------------------------------------------------------------------------------

HRESULT CImageCtrl::OnActivateInPlace(BOOL bUIActivate, MSG* pMsg)
{
    return COleControl::OnActivateInPlace(bUIActivate, pMsg);
}

void CImageCtrl::OnShowToolBars()
{
    m_nViewStatus = -1;
    m_rectLastDrawn.SetRectEmpty();
    m_bCtrlUIActive = TRUE;
    // Cleared before the thread starts; OnDraw sets it to 1 once the picture has been painted.
    m_nOutlineValid = 0;
    StartOutlineThread();
    // Remembers the newest undo record without owning it, as the point RevertToActivation refers
    // to; null means the history was empty on activation.
    m_pActivationMark = m_undo.empty() ? nullptr : m_undo.back();
    // An existing tool is kept, so activating again does not reset the user's choice to the
    // rectangle tool.
    if (HasPicture() && !m_pTool)
        m_pTool = CreateTool(imagectl::CMD_TOOL_RECT);
}

void CImageCtrl::OnHideToolBars()
{
    m_bCtrlUIActive = FALSE;
    StopOutlineThread();
    if (IsModified()) {
        m_bChangedSinceDeactivation = TRUE;
        InvalidateAll();
    }
}

int CImageCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Set before registering, so the target already knows its control when the first drag arrives.
    // Returning -1 on a failed registration makes the window creation fail.
    m_dropTarget.m_pOwner = this;
    return m_dropTarget.Register(this) ? 0 : -1;
}

void CImageCtrl::OnSize(UINT nType, int cx, int cy)
{
    // The rectangles are also used by the outline thread, so they change together under the lock.
    m_regionLock.Lock();
    m_rectLastDrawn.SetRect(0, 0, cx, cy);
    m_nOutlineValid = 0;
    // Borders scaled for the old size are made again, also where the clip box stays the same.
    m_rectLastOutlineClip.SetRectEmpty();
    m_regionLock.Unlock();
    CWnd::OnSize(nType, cx, cy);
}

BOOL CImageCtrl::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, so Windows does not fill it before each paint and cause
    // flicker.
    return TRUE;
}

void CImageCtrl::InvalidateAll()
{
    // The lock is released before InvalidateControl, so it is not held while the container is
    // called.
    m_regionLock.Lock();
    m_rectLastOutlineClip.SetRectEmpty();
    m_regionLock.Unlock();
    InvalidateControl(nullptr, TRUE);
}

void CImageCtrl::ResetTrace()
{
    // (-1, -1) stands for no trace point.
    m_ptTrace = CPoint(-1, -1);
    if (m_pDoc)
        m_pDoc->Deselect();
}

BOOL CImageCtrl::HasPicture() const
{
    return m_pDoc && m_pDoc->HasImage();
}

// ---- painting -----------------------------------------------------------------------------------

CImageCtrl::Painter CImageCtrl::ChoosePainter() const
{
    // A UI-active control is painted plain whatever its angle, frame or alpha; the transformed
    // painter serves the inactive control only.
    if (m_bCtrlUIActive || !m_pDoc)
        return Painter::Plain;
    if ((m_bAlphaRender && m_pDoc->GetAlpha()) || ThIsSpecialAngle(m_dAngle) != 0 || m_pDoc->m_bFrame ||
        m_bFlatRender)
        return Painter::Transformed;
    return Painter::Plain;
}

void CImageCtrl::OnDraw(CDC* pDC, const CRect& rcBounds, const CRect&)
{
    m_regionLock.Lock();
    m_rectLastDrawn = rcBounds;
    m_regionLock.Unlock();
    // Returning here also leaves the outline flag unset and the thread asleep, as there is nothing
    // to outline.
    if (!HasPicture() || rcBounds.Width() < 1 || rcBounds.Height() < 1)
        return;
    if (pDC->GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER) {
        m_pDoc->Print(pDC, rcBounds, m_dAngle, m_nSrcWidth, m_nSrcHeight, m_strDCType);
    } else {
        CRect clip;
        pDC->GetClipBox(&clip);
        CRect visible;
        if (visible.IntersectRect(&clip, &rcBounds)) {
            if (ChoosePainter() == Painter::Plain)
                m_pDoc->Paint(pDC, rcBounds);
            else
                m_pDoc->PaintTransformed(pDC, rcBounds, m_dAngle, m_nSrcWidth, m_nSrcHeight);
        }
    }
    // Set before the wake, so the thread finds the flag raised when it runs.
    m_nOutlineValid = 1;
    WakeOutlineThread();
}

void CImageCtrl::OnDrawMetafile(CDC* pDC, const CRect& rcBounds)
{
    // While the control is UI-active nothing is recorded, unless a change noted by OnHideToolBars
    // is still pending; that lets one recording through and is cleared first.
    if (m_bChangedSinceDeactivation || !m_bCtrlUIActive) {
        m_bChangedSinceDeactivation = FALSE;
        COleControl::OnDrawMetafile(pDC, rcBounds);
    }
}

// ---- helpers ------------------------------------------------------------------------------------

LONG CImageCtrl::PixelsToHimetric(int nPixels)
{
    constexpr int kHundred = 100;
    constexpr double kCentimetresPerInch = 2.54;
    constexpr double kTen = 10;
    // MulDiv rounds to whole hundredths of an inch before the conversion, and the cast then
    // truncates. At 96 pixels per inch, 96 pixels give 100 and so 2540, while 1 pixel gives 1,
    // then 25.4, then 25.
    return static_cast<LONG>(
        static_cast<long long>(MulDiv(nPixels, kHundred, OLE_PIXELS_PER_INCH) * kCentimetresPerInch * kTen));
}

BOOL CImageCtrl::IsDragOutFile(const CString& name)
{
    // Before any drag-out the stored name is empty; without this test an empty name would match
    // it.
    if (s_strDragOutFile.IsEmpty() || name.IsEmpty())
        return FALSE;
    return name == s_strDragOutFile;
}
