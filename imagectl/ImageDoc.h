// The image document of one image control: the picture and its alpha, the temporary states,
// the selection and the two cut-out markers, the attached blend record, the caches the painters
// keep, and the cut-out engine.
#pragma once

#include <future>
#include <initializer_list>
#include <memory>
#include <vector>

#include "cutout/CutoutEngine.h"
#include "platform/base/Geometry.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

class CArchive;
class CBlend;
class CDC;
class CDib;
class CDibRegion;
class CImageCtrl;
class CWnd;

// One outline polyline in picture pixels; outer 1 for an outer boundary, 0 for a hole.
struct OutlinePolyline {
    std::vector<POINT> points;
    LONG outer = 1;
};

// A tool's shape handed to CImageDoc::ApplyShape. Kinds 0 to 2 carry a CRect* and kinds 7 to 10
// a CDibRegion* of the picture's size, both freed by the document; kinds 3 to 5 a
// std::vector<POINT>* that stays the caller's. Mode 4 subtracts, anything else adds.
struct ShapeRecord {
    int kind = 0;
    void* data = nullptr;
    int mode = 2;
};
constexpr int SHAPE_MODE_ADD = 2;
constexpr int SHAPE_MODE_SUBTRACT = 4;

class CImageDoc {
public:
    // Bytes a temporary state needs before anything is loaded.
    static constexpr int kDefaultSizeHint = 0x600000;
    static constexpr int kHistoryLimit = 3;
    // The transformed render keeps its working picture at most this large.
    static constexpr long long kMaxRenderPixels = 0x200000;
    // Pictures of at most this many pixels render at full working size.
    static constexpr long long kSmallPicturePixels = 76800;

    explicit CImageDoc(CImageCtrl* pOwner);
    ~CImageDoc();
    CImageDoc(const CImageDoc&) = delete;
    CImageDoc& operator=(const CImageDoc&) = delete;

    // Loads a picture and its alpha; FALSE (no image) when the file does not load.
    BOOL Load(const char* pszPath);
    CSize GetImageSize() const;
    // The file holding the state shown now, made first when there is none.
    CString GetCurrentFile();
    void EnsureWorkFile();
    CDib* GetAlpha() const { return m_pAlpha; }
    // Whether the picture is there with its header and pixels.
    BOOL HasImage() const;
    // Deletes the base state and every history state, each with its companion.
    void DeleteTempFiles();
    // Reserves the file of the next state; FALSE (32877 shown) when there is no room.
    BOOL PushTempState();
    // Writes the changed picture into the newest state, which becomes the one shown.
    void SaveState();
    // Step the state shown back or forward; FALSE, with nothing changed, when its file does not load.
    BOOL UndoImage();
    BOOL RedoImage();

    // ---- regions ----
    // A selection with a non-empty bounding rectangle.
    BOOL HasSelection() const;
    void Deselect();
    void ClearMarkers();
    BOOL HasForeground() const { return m_pForeground != nullptr; }
    BOOL HasBackground() const { return m_pBackground != nullptr; }
    // The picture to 24 bits, then its pre-segmentation for the cut-out.
    BOOL PrepareCutout();
    CDibRegion* GetSelection() const { return m_pSelection; }
    CDibRegion* GetForegroundMarker() const { return m_pForeground; }
    CDibRegion* GetBackgroundMarker() const { return m_pBackground; }
    // Hold a copy of region (none when null); the caller keeps its own.
    void SetSelection(const CDibRegion* region);
    void SetForegroundMarker(const CDibRegion* region);
    void SetBackgroundMarker(const CDibRegion* region);
    // The region the tools edit in the current region mode (null when it does not exist).
    CDibRegion* GetCurrentRegion() const;
    BOOL IsPointInSelection(int x, int y) const;
    void SelectAll();
    void InvertRegion();
    void MorphRegion(int code);
    void ApplyShape(ShapeRecord shape);
    BOOL TraceBoundary(UINT flags, int x, int y, CImageCtrl* control, BYTE tolerance, int traceMode);
    BOOL Retrace(UINT flags, int x, int y, CImageCtrl* control, BYTE tolerance, int traceMode);
    void BuildOutlines();
    // Needs the region lock held by the caller.
    void OutlinesToSelection();
    COLORREF GetOutlineColor() const;
    BOOL GetSelectedImage(CDib* out) const;
    void PasteSelectedImage(CDib* processed);
    BOOL SaveSelectionToFile(const char* path) const;
    // Runs the cut-out on the markers; the selection stays when the engine makes no mask. With
    // bPrepared the copy BeginCutoutCopy started for this gesture is used (any other is dropped).
    void RunCutout(bool bPrepared = false);
    // Starts copying the picture for the cut-out at the end of a marker stroke, on another thread:
    // the stroke leaves the picture alone, and the release then waits for less.
    void BeginCutoutCopy();
    void DropCutoutCopy();
    // A new 24-bit picture of the image's size: the selection in black feathered into white over
    // nWidth pixels; the caller owns it. Null without a selection.
    CDib* MakeFeatheredSelection(int nWidth, int nMode);

    // ---- picture operations: each but CopyToClipboard is one history step ----
    // Effects on the selected part (the whole picture without a selection).
    BOOL Filter(int type);
    BOOL Emboss(int a);
    BOOL ColorMask(COLORREF colour, int a, int b);
    BOOL Gray();
    BOOL BlackWhite();
    BOOL Lens(int a, int b, int c);
    BOOL Brightness(int a);
    BOOL ColorBalance(int a, int b, int c);
    BOOL Contrast(double a, double b, double c, DWORD d);
    BOOL Gamma(int a, int b, int c);
    BOOL Mask(const CDib* mask, int a, int b, CPoint point, CRect rect);
    // Transforms of the whole picture; parts they uncover become transparent (a frame picture
    // without alpha: its centre grey).
    BOOL Twist(long a, double b, long c, int d);
    BOOL Wave(long a, double b, long c, int d);
    BOOL Spiral(double a);
    BOOL Rotate3D(double a, long b, int c);
    BOOL Drop(double a, double b, long c, long d, long e);
    BOOL Fuzzy(int a, COLORREF colour, int c);
    BOOL Mirror(int direction);
    BOOL Rotate(double angle);
    BOOL Crop(const CDibRegion* region);
    BOOL ClearArea(const CDibRegion* region);
    // FALSE, with nothing changed, when the file does not load (*pUnreadable set) or no state is free.
    BOOL ChangeImage(const char* path, BOOL* pUnreadable = nullptr);
    // The selected part, white outside the region, onto the clipboard; no history step.
    void CopyToClipboard(const CDibRegion* region, CWnd* owner);
    // The centre grey of a frame picture without alpha (r = g = b).
    static BYTE CentreGrey(const CDib& picture);

    // ---- saved state ----
    // Writes or reads the picture record of the control's saved state; a record that cannot be
    // read gives FALSE (archive exceptions go to the caller).
    BOOL Serialize(CArchive& ar);
    // The raw form after its form value: a bitmap file image checked against the bytes left.
    BOOL ReadRawImage(CArchive& ar);

    // ---- painting ----
    void Paint(CDC* pDC, CRect dest);
    void PaintScaled(CDC* pDC, CRect dest);
    void PaintTransformed(CDC* pDC, CRect dest, double angle, int srcWidth, int srcHeight);
    void PaintBorders(CDC* pDC, CRect bounds, BOOL bRescale);
    // Pictures are not printed from the control.
    void Print(CDC* pDC, CRect bounds, double angle, int srcWidth, int srcHeight, const CString& dcType);

    // The size of the upright working picture of a transformed render into dest (0 x 0 when
    // nothing can be painted); srcWidth/srcHeight of 0 stand for the picture's own proportions.
    CSize RenderSize(CRect dest, double angle, int srcWidth, int srcHeight) const;

    // Fields, in declaration order.
    CImageCtrl* m_pOwner;
    CString m_strFileName;
    CString m_strBaseFileName;
    CString m_strCurrentFileName;
    std::vector<CString> m_history;
    int m_nSizeHint = kDefaultSizeHint;
    int m_nHistoryLimit = kHistoryLimit;
    COLORREF m_crFill = 0xFFFFFF;
    CCutoutEngine m_engine;
    std::vector<OutlinePolyline> m_outlines;
    // Counts the rebuilds of the outlines, so a vertex picked before one is known to be stale.
    unsigned m_nOutlineGeneration = 0;
    CDibRegion* m_pSelection = nullptr;
    CDibRegion* m_pTraceBase = nullptr;
    CDibRegion* m_pForeground = nullptr;
    CDibRegion* m_pBackground = nullptr;
    CDibRegion* m_pSelectionBorder = nullptr;
    CDibRegion* m_pForegroundBorder = nullptr;
    CDibRegion* m_pBackgroundBorder = nullptr;
    int m_nBorderPhase = 0;
    int m_nRegionMode = 0;
    int m_nSavedRegionMode = 0;
    double m_dRenderAngle = 0.0;
    int m_nRenderWidth = 0;
    int m_nRenderHeight = 0;
    CDib* m_pRenderCopy = nullptr;
    CDib* m_pRenderAlpha = nullptr;
    CBlend* m_pRenderBlend = nullptr;
    CDib* m_pDisplayCopy = nullptr;
    CBlend* m_pBlend = nullptr;
    BOOL m_bRenderDirty = TRUE;
    BOOL m_bDisplayDirty = FALSE;
    CDib* m_pImage = nullptr;
    CDib* m_pAlpha = nullptr;
    BOOL m_bFrame = FALSE;

    std::future<std::unique_ptr<CDib>> m_cutoutCopy;

private:
    // One history step around change: reserve, change, save. FALSE changes nothing more.
    template <class Change>
    BOOL Step(Change&& change);
    template <class Effect>
    BOOL SubImageStep(Effect&& effect);
    template <class Effect>
    BOOL GeometricStep(Effect&& effect);
    // An 8-bit alpha of the picture's size, all opaque, when there is none.
    BOOL MakeAlpha();
    // Writes the picture (and its alpha beside it) to path; on failure nothing is left there.
    BOOL WriteStateFile(const CString& path);
    // Loads a state file as the picture shown; FALSE leaves everything as it was.
    BOOL LoadState(const CString& path);
    // Before the first step away from the opened file: its picture is kept in memory, so that
    // undoing that step (composing crops and undoes at once) does not decode the file again.
    void KeepOpenedState();
    void DropKeptState();
    CString m_strKeptFileName;
    std::unique_ptr<CDib> m_pKeptImage;
    std::unique_ptr<CDib> m_pKeptAlpha;
    // Replaces *held by a copy of region (or nothing) under the region lock.
    void HoldCopy(CDibRegion*& held, const CDibRegion* region);
    CDibRegion*& CurrentRegionSlot();
    // Deletes and clears the given regions (and the outlines when asked) under the region lock.
    void DropRegions(std::initializer_list<CDibRegion**> regions, bool bOutlines);
    void PaintPicture(CDC* pDC, CDib* pPicture, const CRect& dest, const CBlend* pBlend);
    BOOL RebuildRender(int W, int H, double angle, double scale, int srcWidth, int srcHeight);
    static void PaintRegionBorder(CDC* pDC, const CDibRegion* pRegion, CDibRegion*& pBorder,
                                  const CRect& bounds, const CRect& clip, BOOL bRescale, COLORREF crFirst,
                                  COLORREF crSecond, int nPhase, bool bCover = false);
};
