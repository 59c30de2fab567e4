// The image control: one picture in an image document, shown in its window or drawn for its
// container, driven through _DImage by DISPID and heard through _DImageEvents.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "imagectl/EffectPresets.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageDropTarget.h"
#include "platform/base/File.h"
#include "platform/base/Sync.h"
#include "platform/ole/Control.h"

class CCutoutParamDlg;
class CDib;
class CDibRegion;
class CImageDoc;
class CSelectTool;
struct UndoRecord;
struct RegionPair;
struct MarkerSetPair;

// One picture operation or region command handed to the control's picture operations.
struct PictureOperation {
    enum Kind {
        Command,     // a CallMenuCom code with its parameters
        RotateAngle, // RotateImage(angle)
        Change,      // ChangeImage(path)
        Effect,      // a DoEffect preset
    };
    Kind kind = Command;
    LONG code = 0;
    LONG p1 = 0, p2 = 0, p3 = 0;
    double angle = 0.0;
    CString path;
    imagectl::EffectPreset effect;
};

// Modal dialogs the control opens.
enum class ControlDialog {
    EffectTab, // filter (1) or deforming (0) set
    Rotate,    // free angle
    CutoutParams,
    Effect,      // DoEffect's dialog of a category
    FuzzyColour, // DoEffect's colour choice
    About,
};

class CImageCtrl : public COleControl {
    DECLARE_DYNCREATE(CImageCtrl)
public:
    static constexpr DWORD kMiscStatus = 0x30091;
    static constexpr UINT kUserTypeNameId = 1;
    static constexpr int kDefaultUndoDepth = 20;
    static constexpr BYTE kDefaultTolerance = 40;
    static constexpr int kDefaultFeatherWidth = 50;
    static constexpr COLORREF kDefaultDisplayColour = 0x00FFFF;

    CImageCtrl();
    ~CImageCtrl() override;

    // ---- _DImage (DISPIDs in imagectl/ImageCommands.h) ----
    LONG_PTR CallMenuCom(LONG ComIndex, LONG param1, LONG param2, LONG param3);
    CString GetImageFile();
    LONG_PTR GetDibPointer();
    BOOL ExploreFile(LPCTSTR LpFileName);
    BOOL StickImage(LPCTSTR LpSFileName, LONG_PTR LpDibPointer, LONG_PTR LpSRectPointer,
                    LONG_PTR LpDRectPointer, double rad, SHORT nMask);
    void SetRotateAngle(double rad);
    void SetZoomRate(float fZoomRate);
    LONG_PTR GetCRgnPointer(LONG_PTR lpRect);
    void SetSrcRectSize(LONG lRcWidth, LONG lRcHeight);
    LONG GetSaveSize();
    CString GetStickFile();
    BOOL SetLanguageDllName(LPCTSTR lpstrBmpName);
    BOOL IsTransparent();
    BOOL InitImageOcx(LPCTSTR OriginalFileName, BOOL DelInside, BOOL bFrame);
    void SetCompressMode(LONG lCompressMode);
    void SetDrawDCType(LPCTSTR lpDCType);
    void SetSaveForEmail(LONG lCompressMode, LONG lWidth, LONG lHeight);
    void SetViewStatus(LONG lViewStatus);
    void SetTransformID(LONG lTransformID);
    LONG InitImageEffect(SHORT type, LONG_PTR ptListCtrl, LONG_PTR ptImgList, LONG_PTR ptMemDC);
    SHORT DoEffect(SHORT nType, SHORT nIndex, SHORT nAction);
    void GetImageSize(LONG* x, LONG* y);
    void MovePosition(LONG left, LONG top, LONG right, LONG bottom);
    SHORT GetSelRect(LONG* left, LONG* top, LONG* right, LONG* bottom);
    void ChangeImage(LPCTSTR NewFileName);
    void RotateImage(double rad);
    BOOL MergeImage(LPCTSTR LpSFileName, LONG_PTR LpDibPointer, LONG_PTR LpSRectPointer,
                    LONG_PTR LpDRectPointer, double rad, LPCTSTR LpSMergeName, LONG_PTR LpMergeRect);
    void SetBlendFile(LONG_PTR pMaskDib, LONG_PTR pBlend);
    BOOL HasOutLine();
    LONG_PTR GetBlend();
    void AboutBox();

    // ---- _DImageEvents ----
    void FireResetViewStatus()
    {
        FireEvent(imagectl::DISPID_ResetViewStatus, reinterpret_cast<const BYTE*>(VTS_NONE));
    }
    void FireOperation() { FireEvent(imagectl::DISPID_Operation, reinterpret_cast<const BYTE*>(VTS_NONE)); }

    // ---- overrides ----
    HRESULT GetClassID(CLSID* pClsid) override;
    DWORD GetMiscStatus() override { return kMiscStatus; }
    DWORD GetControlFlags() override;
    UINT GetUserTypeNameID() const { return kUserTypeNameId; }
    CString GetUserTypeName() override { return LoadControlString(kUserTypeNameId); }
    // Edit and Properties, as the base class runs them.
    void OnEnumVerbs(std::vector<OLEVERB>& verbs) override { AddStandardVerbs(verbs); }
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
    void OnDraw(CDC* pDC, const CRect& rcBounds, const CRect& rcInvalid) override;
    void OnDrawMetafile(CDC* pDC, const CRect& rcBounds) override;
    void OnSetClientSite() override;
    // The saved state: the control's part, then the document's picture record.
    void Serialize(CArchive& ar) override;
    void OnShowToolBars() override;
    void OnHideToolBars() override;
    HRESULT OnActivateInPlace(BOOL bUIActivate, MSG* pMsg) override;

    // ---- lifecycle and helpers ----
    void InvalidateAll();
    void ResetTrace();
    void Cleanup();
    // Which painter OnDraw uses on a screen.
    enum class Painter { Plain, Transformed };
    Painter ChoosePainter() const;
    // Shows a message of the control's string table (the resource library's, or the built-in text).
    int ShowMessage(UINT nID, UINT nType = 0);
    // A picture file that does not open: its name and why (gone, unreadable, empty, no picture).
    CString OpenFailureText(LPCTSTR path) const;
    void ShowOpenFailure(LPCTSTR path);
    CString LoadControlString(UINT nID) const;
    // Empties the four undo lists and frees their records.
    void ClearAllUndo();
    int GetCombineMode() const { return m_nCombineMode; }

    // ---- entries served by the control's later pieces ----
    // A new tool for a tool code of CallMenuCom, or null.
    CSelectTool* CreateTool(LONG code);
    void ApplyPictureOperation(const PictureOperation& op);
    // CMD_UNDO, CMD_REDO (result: 1 when a step was undone or redone), CMD_REVERT, CMD_CLEAR_REDO.
    LONG UndoCommand(LONG code);
    // Records a region change (before side: the selection) as one main undo step.
    void RecordSelectionUndo();
    // The control's temporary files and their clean-up list.
    static void DeleteCrashLeftovers();
    void RecordTempFile(const char* pszPath);
    CString MakeTempFileName(int nNeeded, BOOL bRecord, const char* pszSuffix);
    void DeleteCleanupList();
    // ---- undo and redo ----
    // Null: a picture step. Fires Operation; keeps at most the history's picture steps and the depth.
    void PushUndo(UndoRecord* pRecord);
    void PushMarkerUndo(UndoRecord* pRecord);
    void CommitRegionUndo();
    BOOL Undo();
    BOOL Redo();
    BOOL UndoMarker();
    BOOL RedoMarker();
    void ClearRedo();
    void RevertToActivation();
    // The swap-space check: shows 32886 and answers TRUE when the picture needs more than is free.
    BOOL SwapSpaceRefused();

    // ---- temporary files ----
    // Free bytes of the Windows folder's file system, counted at most 2^31.
    static double FreeSwapSpace();
    // Bytes an operation on the picture needs (of the BMP file at pszPath, or the loaded picture).
    int EstimateNeededSpace(const char* pszPath);
    // Free bytes of the file system holding a folder; tests replace it.
    static std::function<ULONGLONG(const CString& folder)> s_freeSpace;
    // Whether two folders lie on one file system; tests replace it.
    static std::function<bool(const CString& a, const CString& b)> s_sameFileSystem;
    static constexpr int kCleanupRecordBytes = 260;

    // ---- mouse, keys and coordinates ----
    void ClientToImagePoint(POINT* pt);
    void ClientToImageRect(RECT* rc);
    void ImageToClientPoint(POINT* pt);
    void ImageToClientRect(RECT* rc);
    void UpdateCursor();
    // Whether a key is held; tests replace it.
    static std::function<bool(int vk)> s_keyDown;
    static constexpr UINT WM_TOOLBAR_COMMAND = 20000;
    static constexpr UINT ID_CTRL_DESELECT = 20400;
    static constexpr UINT ID_CTRL_COPY = 20401;
    static constexpr UINT ID_CTRL_CROP = 20402;
    static constexpr UINT ID_CTRL_CLEAR = 20403;
    void HandleKey(UINT nChar);
    // The cursor id UpdateCursor sets for the current state (0: none).
    UINT CursorId() const;
    // Picture operations of the clipboard keys and the container's commands.
    void CopySelection();
    void CutSelection();
    void ClearSelection();
    void CropToSelection();
    // The drag-out of the selection and the frame tracking in the container, served by their pieces.
    void BeginDragOut();
    // What a drop of the dragged selection leaves: the selected part (white outside the selection)
    // written to path, its alpha companion of the same size (0 outside the selection grown by two
    // pixels) beside it, and the part's displayed size in s_sizeDragOut for that file
    // (s_strDragOutFile). FALSE, with neither file
    // left, when either cannot be written.
    BOOL WriteDragFile(const char* path);
    // Replaces the picture by a dropped file, shown at the picture's size at the zoom.
    BOOL LoadDroppedFile(const char* path);

    // ---- picture operations: each wraps the document's with the swap-space check, the wait
    // cursor, the undo record and the repaint ----
    void ApplyFilter(int type);
    void ApplyEmboss(int a);
    void ApplyFuzzy(int a, COLORREF colour, int c);
    void ApplyColorMask(COLORREF colour, int a, int b);
    void ApplyImageMask(CDib* mask, int a, int b, int x, int y, int left, int top, int right, int bottom);
    void ApplyLensEffect(int a, int b, int c);
    void ApplyBrightness(int a);
    void ApplyColorBalance(int a, int b, int c);
    void ApplyContrast(double a, double b, double c, COLORREF centre);
    void ApplyGamma(int a, int b, int c);
    void ApplyGray();
    void ApplyBlackWhite();
    void ApplyTwist(long a, double b, long c, int d);
    void ApplyWave(long a, double b, long c, int d);
    void ApplySpiral(double a);
    void ApplyMirror(int direction);
    void ApplyRotate(double t);
    void ApplyRotate3D(double angle, long a, int b);
    void ApplyDrop(double a, double b, long c, long d, long e);
    // ChangeImage's work: a file that does not load shows 25143 and changes nothing.
    void ApplyChangeImage(const CString& path);
    // Keeps the frame in proportion after the picture's size changed; kept is the part of the old
    // picture that remains, or (-1, -1, -1, -1) for all of it.
    void AdjustFrameToImage(CSize oldSize, CRect kept);
    // Region commands 4, 5, 9, 57, 58, 59, 88 and 90 on the region of the current mode.
    void EditRegion(int code, long p1, long p2, long p3);
    // A 24-bit copy of the picture (or of its selected part) fitted into *box for a preview.
    BOOL MakePreviewDib(CDib* out, CSize* box, BOOL whole);
    // Paints what waits to be painted before a long preview.
    void FlushPaint();

    // The animated outline thread of a UI-active control.
    void StartOutlineThread();
    void StopOutlineThread();
    // One redraw of the borders, run by the outline thread; FALSE when there was none to draw, and
    // the thread then sleeps until a paint of the control wakes it.
    BOOL DrawOutline();
    // Wakes the outline thread: something was painted that may have a border to animate.
    void WakeOutlineThread() { m_evOutlineWake.SetEvent(); }
    // Runs a modal dialog; IDOK or IDCANCEL. pColour carries the colour of the colour choices.
    int RunDialog(ControlDialog which, SHORT nType, SHORT nIndex, COLORREF* pColour = nullptr);
    // Shows the engine's current values in the cut-out parameter dialog.
    void FillCutoutParams(CCutoutParamDlg& dlg) const;

    // Members, in declaration order.
    float m_fZoomRate = 1.0f;
    BOOL m_bButtonDown = FALSE;
    BOOL m_bChangedSinceDeactivation = FALSE;
    int m_nSaveForEmailMode = -1;
    int m_nSaveForEmailWidth = 0;
    int m_nSaveForEmailHeight = 0;
    int m_nViewStatus = -1;
    int m_nCompressMode = 0;
    BOOL m_bAlphaRender = TRUE;
    BOOL m_bEdgeBlur = TRUE;
    BOOL m_bFlatRender = FALSE;
    int m_nReserved = -1;
    COLORREF m_crDisplay = kDefaultDisplayColour;
    std::atomic<BOOL> m_bOutlineOn{TRUE};
    BOOL m_bFeatherView = FALSE;
    int m_nFeatherMode = 0;
    int m_nFeatherWidth = kDefaultFeatherWidth;
    CRect m_rectLastOutlineClip{0, 0, 0, 0};
    CRect m_rectLastDrawn{0, 0, 0, 0};
    CCriticalSection m_regionLock;
    // Shared with the outline thread.
    std::atomic<int> m_nOutlineStop{1};
    std::atomic<int> m_nOutlineStopped{1};
    std::atomic<int> m_nOutlineValid{1};
    CEvent m_evOutlineWake; // auto-reset: a paint, or the thread's stop
    CString m_strDCType;
    int m_nTransformID = -1;
    CString m_strCleanupListPath;
    CFile m_cleanupList;
    CString m_strResourcePath;
    BYTE m_nTraceTolerance = kDefaultTolerance;
    int m_nTraceMode = 1;
    CPoint m_ptTrace{-1, -1};
    UINT m_nTraceKeyFlags = 0;
    int m_nTraceUndoOffset = 0;
    RegionPair* m_pPendingRegions = nullptr;
    double m_dAngle = 0.0;
    int m_nSrcWidth = 0;
    int m_nSrcHeight = 0;
    UndoRecord* m_pActivationMark = nullptr;
    BOOL m_bOverSelection = FALSE;
    int m_nCombineMode = imagectl::COMBINE_NEW;
    std::vector<UndoRecord*> m_undo;
    std::vector<UndoRecord*> m_redo;
    std::vector<UndoRecord*> m_markerUndo;
    std::vector<UndoRecord*> m_markerRedo;
    int m_nUndoDepth = kDefaultUndoDepth;
    COLORREF m_crFuzzy = kDefaultDisplayColour;
    HINSTANCE m_hResource = nullptr;
    CSelectTool* m_pTool = nullptr;
    CImageDoc* m_pDoc = nullptr;
    CImageDropTarget m_dropTarget;
    std::atomic<BOOL> m_bCtrlUIActive{FALSE}; // between OnShowToolBars and OnHideToolBars

    // The size recorded by the last drag-out and the name of its file (an empty size: none).
    static CSize s_sizeDragOut;
    static CString s_strDragOutFile;
    // Whether a name is the drag-out file the control made.
    static BOOL IsDragOutFile(const CString& name);
    // HIMETRIC length of a pixel count.
    static LONG PixelsToHimetric(int nPixels);

protected:
    void OnFinalRelease() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* pDC);
public:
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnNcLButtonDown(UINT nHitTest, CPoint point);
    LRESULT OnToolCommand(WPARAM wParam, LPARAM lParam);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnNcMouseMove(UINT nHitTest, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDblClk(UINT nFlags, CPoint point);
    void OnNcLButtonUp(UINT nHitTest, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    void OnNcRButtonDown(UINT nHitTest, CPoint point);
    void OnDeselect();
    void OnUpdateSelectionCommand(CCmdUI* pCmdUI);
    // The frame tracking's share of the non-client press and move.
    void TrackFrameDown(UINT nHitTest, CPoint point);
    void TrackFrameMove(UINT nHitTest, CPoint point);
    // The frame r dragged by (dx, dy) at a tracker hit; corners keep the w0 : h0 aspect. A frame
    // that would leave the container's client area is r.
    CRect ResizeTrackedRect(int hit, CRect r, int dx, int dy, int w0, int h0);
    static void DrawTrackFrame(CDC* pDC, const CRect& r);
    // Degrees 0..359 of (x, y) about (cx, cy), the y axis pointing down.
    static int PointAngle(int cx, int cy, int x, int y);
    // The corners of r turned by t about its centre: top-left, top-right, bottom-right, bottom-left.
    static void RotateCorners(POINT out[4], const CRect& r, double t);
protected:

private:
    void LoadResourceLibrary();
    void FreeResourceLibrary();
    BOOL HasPicture() const;
    LONG_PTR RunCommand(LONG code, LONG p1, LONG p2, LONG p3);
    // Frees a record, forgetting the activation mark and the pending pair that point into it.
    void FreeRecord(UndoRecord* pRecord);
    void FreeRecords(std::vector<UndoRecord*>& list);
    // Undo or redo of one record of the main lists.
    BOOL StepMain(bool bUndo);
    BOOL StepMarker(bool bUndo);
    // The selection after a marker changed: the cut-out of the markers, or none without Keep marks.
    void FollowMarkers();
    // Deletes the marker of the region mode as one step of the marker lists, which keeps the
    // outline before and after it.
    void DeleteMarker();
    // Takes both markers and the selection away as one undo step of the region mode's lists.
    void ClearMarks();
    // Puts back both markers and the selection of one side of the step.
    void PutMarkerSet(const MarkerSetPair& set, bool bBefore);
    // Re-sends a mouse message in a view status; TRUE when the control is in one.
    BOOL ResendInViewStatus(UINT message, UINT nFlags, CPoint point, bool bAlwaysGrandparent);
    BOOL ResendNonClient(UINT message, WPARAM wParam, CPoint screenPoint);
    // A press outside the picture's window during a gesture of several clicks: the gesture ends and
    // the press goes to the window under it; TRUE when it did.
    BOOL PressEndsGesture(UINT message, UINT nFlags, CPoint point);
    // Records the region of the mode at the first press of a gesture.
    void RecordGestureStart(UINT nFlags);
    bool OutlineToolActive() const;
    // Completes a gesture: the region record and, in marker modes, the cut-out.
    void FinishGesture();
    void ReplaceTool(CSelectTool* pTool);
    // A tool command in the middle of a gesture: the capture goes and the region is kept as it is.
    void EndGestureForToolChange();
    void SetDisplayColour(COLORREF cr);
    // The common frame of an operation: TRUE when the document operation ran and succeeded.
    template <class Op>
    BOOL RunDocOperation(Op&& op);
    // Records a frame step (the picture step alone when the container keeps the frame).
    void PushFrameStep(BOOL bHaveFrame, const CRect& before, const CRect& after, RegionPair* pSelection);
    // A rectangle of the container's client area in the host's units.
    void ContainerToHost(CRect& rc);
    // A copy of the selection as the before side of a new pair, or null without a selection.
    RegionPair* SelectionBefore() const;
    // A picture step with the selection given; null: a plain picture step.
    void PushSelectionImage(RegionPair* pSelection);
    template <class Op>
    void ApplyPictureStep(Op&& op);
    // After the swap-space check: a copy of the selection (bAnyRegion: any held, else one with a
    // non-empty bounding rectangle); FALSE when there is none or no picture.
    BOOL TakeSelectionCopy(CDibRegion& copy, bool bAnyRegion);
    template <class Op>
    void ApplySelectionEffect(Op&& op, bool bSelectionBefore);

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
};
