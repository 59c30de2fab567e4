/*
 * Mouse gestures on the image control become shapes that are joined to the document's region. The
 * tools follow one path: a press takes the capture, moves draw feedback in client pixels, and the
 * end of the gesture converts the result to picture pixels and passes it through Join to
 * ApplyShape. The brush differs in that it joins on the press and on every move. Handlers that
 * continue a gesture first ask HasCapture, so stray moves and releases do nothing. The control's
 * factory at the end turns a command code into the matching tool.
 */
#include "imagectl/SelectTool.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "dibcore/DibRegion.h"
#include "imagectl/ImageApp.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/OutlineTools.h"
#include "platform/base/Folders.h"
#include "platform/gdi/GdiDefs.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/window/WindowDC.h"

namespace imagectl_tools {

// The stroke is drawn as wide as this many picture pixels.
constexpr int kStrokeImageWidth = 4;
// A polygon no larger than this many client pixels either way joins nothing.
constexpr int kMinPolygonBox = 2;
constexpr int kStrokeJoinWidth = 2;
// Indexed by sub-kind modulo kRoundDabs, so square and round dabs share the four sizes.
constexpr int kDabSizes[4] = {20, 15, 10, 5};
constexpr int kRoundDabs = 4;
constexpr COLORREF kShapeBandColour = 0xFF;
constexpr const char* kShapeFiles[4] = {"8square.bmp", "16square.bmp", "24square.bmp", "32square.bmp"};

// A drag may go in any direction; this puts left before right and top before bottom.
CRect Normalised(CPoint a, CPoint b)
{
    CRect r(a.x, a.y, b.x, b.y);
    r.NormalizeRect();
    return r;
}

// A client rectangle in picture pixels, at least one pixel each way.
CRect ToImage(CImageCtrl* pCtrl, CRect r)
{
    // A small drag on an enlarged picture can fall within a single picture pixel and come out
    // empty, so it is widened to one.
    pCtrl->ClientToImageRect(&r);
    if (r.Width() < 1)
        r.right = r.left + 1;
    if (r.Height() < 1)
        r.bottom = r.top + 1;
    return r;
}

// Works on a copy, because the polygon tool still needs its client points after the conversion.
std::vector<POINT> ToImage(CImageCtrl* pCtrl, const std::vector<POINT>& client)
{
    std::vector<POINT> image(client);
    for (POINT& p : image)
        pCtrl->ClientToImagePoint(&p);
    return image;
}

// A pen line in copy mode, in the colour of the region being edited.
void PenLine(CImageCtrl* pCtrl, int width, CPoint from, CPoint to, int rop)
{
    CClientDC dc(pCtrl);
    CPen pen;
    pen.CreatePen(PS_SOLID, width, pCtrl->m_pDoc->GetOutlineColor());
    CPen* old = dc.SelectObject(&pen);
    dc.SetROP2(rop);
    dc.MoveTo(from);
    dc.LineTo(to);
    dc.SelectObject(old);
}

// What data points to depends on kind. Rectangles, ellipses, circles and dabs pass a new CRect and
// bitmap shapes a released CDibRegion; neither is deleted here, so the caller gives them up.
// Polygons and strokes pass the address of a local vector, which must not be kept beyond the call.
void Join(CImageCtrl* pCtrl, int kind, void* data, int mode)
{
    pCtrl->m_pDoc->ApplyShape(ShapeRecord{kind, data, mode});
}

} // namespace imagectl_tools

// ---- base ---------------------------------------------------------------------------------------

void CSelectTool::OnLButtonDown(CImageCtrl*, UINT, int, int)
{
    m_bButtonDown = TRUE;
}

void CSelectTool::OnMouseMove(CImageCtrl*, UINT, int, int) {}

void CSelectTool::OnLButtonUp(CImageCtrl*, UINT, int, int)
{
    m_bButtonDown = FALSE;
}

// Shift does not toggle: it forces subtracting, also when the control is already set to subtract.
int CSelectTool::CombineMode(const CImageCtrl* pCtrl, UINT nFlags)
{
    return (nFlags & MK_SHIFT) || pCtrl->GetCombineMode() == imagectl::COMBINE_SUBTRACT ? SHAPE_MODE_SUBTRACT
                                                                                        : SHAPE_MODE_ADD;
}

// GetCapture returns null when no window of the thread has the capture, which would equal the
// handle of a control without a window; hence the first test.
bool CSelectTool::HasCapture(const CImageCtrl* pCtrl)
{
    return pCtrl->m_hWnd && ::GetCapture() == pCtrl->m_hWnd;
}

// ---- rectangle, ellipse, circle -----------------------------------------------------------------

CRect CRectSelectTool::BandTo(CPoint pt) const
{
    return imagectl_tools::Normalised(m_ptAnchor, pt);
}

// The band is inverted, so drawing the same one again removes it. The hollow brush leaves the
// inside untouched.
void CRectSelectTool::DrawBand(CImageCtrl* pCtrl, const CRect& band) const
{
    CClientDC dc(pCtrl);
    dc.SelectStockObject(NULL_BRUSH);
    dc.SetROP2(R2_NOT);
    if (m_nType == TOOL_ELLIPSE)
        dc.Ellipse(&band);
    else
        dc.Rectangle(&band);
}

bool CRectSelectTool::ReleaseShape(CPoint pt, CRect* pShape) const
{
    if (pt == m_ptAnchor)
        return false; // a click joins nothing
    *pShape = BandTo(pt);
    return true;
}

void CRectSelectTool::OnLButtonDown(CImageCtrl* pCtrl, UINT, int x, int y)
{
    pCtrl->SetCapture();
    // With both points equal, the first move has only an empty band to remove.
    m_ptAnchor = m_ptCurrent = CPoint(x, y);
}

void CRectSelectTool::OnMouseMove(CImageCtrl* pCtrl, UINT, int x, int y)
{
    if (!HasCapture(pCtrl))
        return;
    // The old band has to be removed with the old m_ptCurrent, before that is overwritten.
    DrawBand(pCtrl, BandTo(m_ptCurrent));
    DrawBand(pCtrl, BandTo(CPoint(x, y)));
    m_ptCurrent = CPoint(x, y);
}

void CRectSelectTool::OnLButtonUp(CImageCtrl* pCtrl, UINT nFlags, int x, int y)
{
    if (!HasCapture(pCtrl))
        return;
    // The capture goes before the click test, so that a plain click ends the gesture too.
    ReleaseCapture();
    CRect shape;
    if (!ReleaseShape(CPoint(x, y), &shape))
        return;
    const CRect image = imagectl_tools::ToImage(pCtrl, shape);
    imagectl_tools::Join(pCtrl, m_nType, new CRect(image), CombineMode(pCtrl, nFlags));
}

// The anchor is the centre, not a corner, and the radius is the distance to the mouse cut to whole
// pixels. From (50, 50) to (53, 54) it is 5, giving the box 45 to 55 both ways.
CRect CCircleSelectTool::BandTo(CPoint pt) const
{
    const double dx = pt.x - m_ptAnchor.x;
    const double dy = pt.y - m_ptAnchor.y;
    const int r = static_cast<int>(std::sqrt(dx * dx + dy * dy));
    return CRect(m_ptAnchor.x - r, m_ptAnchor.y - r, m_ptAnchor.x + r, m_ptAnchor.y + r);
}

void CCircleSelectTool::DrawBand(CImageCtrl* pCtrl, const CRect& band) const
{
    CClientDC dc(pCtrl);
    dc.SelectStockObject(NULL_BRUSH);
    dc.SetROP2(R2_NOT);
    dc.Ellipse(&band);
}

// ---- polygon ------------------------------------------------------------------------------------

void CPolygonSelectTool::OnLButtonDown(CImageCtrl* pCtrl, UINT nFlags, int x, int y)
{
    const CPoint pt(x, y);
    // The first press starts the polygon; later presses fix the segment from the anchor with a
    // lasting line. The capture stays until the double-click.
    if (!HasCapture(pCtrl)) {
        pCtrl->SetCapture();
        m_ptFirst = pt;
        m_bFirstSegment = TRUE;
    } else {
        imagectl_tools::PenLine(pCtrl, 1, m_ptAnchor, pt, R2_COPYPEN);
    }
    m_ptAnchor = m_ptLast = pt;
    m_points.push_back(pt);
    CSelectTool::OnLButtonDown(pCtrl, nFlags, x, y);
}

void CPolygonSelectTool::OnMouseMove(CImageCtrl* pCtrl, UINT, int x, int y)
{
    if (!HasCapture(pCtrl))
        return;
    const CPoint pt(x, y);
    // A move with the button down draws freehand and stores every point. With the button up only
    // the rubber line moves: the old one is inverted away, then the new one drawn.
    if (m_bButtonDown) {
        imagectl_tools::PenLine(pCtrl, 1, m_ptLast, pt, R2_COPYPEN);
        m_ptAnchor = pt;
        m_points.push_back(pt);
    } else {
        imagectl_tools::PenLine(pCtrl, 1, m_ptAnchor, m_ptLast, R2_NOT);
        imagectl_tools::PenLine(pCtrl, 1, m_ptAnchor, pt, R2_NOT);
    }
    // While the anchor is still the first vertex, the closing line would lie on the rubber line
    // and cancel it out. m_bFirstSegment tells that no closing line is on screen yet, so there is
    // none to remove.
    if (m_ptAnchor != m_ptFirst) {
        // The closing rubber line back to the first vertex.
        if (!m_bFirstSegment)
            imagectl_tools::PenLine(pCtrl, 1, m_ptFirst, m_ptLast, R2_NOT);
        m_bFirstSegment = FALSE;
        imagectl_tools::PenLine(pCtrl, 1, m_ptFirst, pt, R2_NOT);
    }
    m_ptLast = pt;
}

void CPolygonSelectTool::OnLButtonUp(CImageCtrl* pCtrl, UINT nFlags, int x, int y)
{
    // Ends only the freehand part: capture and points stay, and the polygon goes on with the next
    // click.
    CSelectTool::OnLButtonUp(pCtrl, nFlags, x, y);
}

void CPolygonSelectTool::OnLButtonDblClk(CImageCtrl* pCtrl, UINT nFlags, int x, int y)
{
    if (!HasCapture(pCtrl))
        return;
    ReleaseCapture();
    m_points.push_back(POINT{x, y});
    std::vector<POINT> image = imagectl_tools::ToImage(pCtrl, m_points);
    CRgn rgn;
    // The region serves only to measure the polygon, in client pixels as drawn. The box must be
    // over 2 pixels both ways, so 3 by 3 is joined and 2 by 50 is not.
    if (rgn.CreatePolygonRgn(m_points.data(), static_cast<int>(m_points.size()), WINDING)) {
        CRect box;
        rgn.GetRgnBox(&box);
        if (box.Width() > imagectl_tools::kMinPolygonBox && box.Height() > imagectl_tools::kMinPolygonBox)
            imagectl_tools::Join(pCtrl, TOOL_POLYGON, &image, CombineMode(pCtrl, nFlags));
        else
            pCtrl->InvalidateAll(); // wipes the feedback lines
    }
    // The tool object can be used again, so the next polygon must start with no points.
    m_points.clear();
}

// ---- stroke -------------------------------------------------------------------------------------

void CStrokeSelectTool::OnLButtonDown(CImageCtrl* pCtrl, UINT nFlags, int x, int y)
{
    const CPoint pt(x, y);
    if (!HasCapture(pCtrl)) {
        pCtrl->SetCapture();
        m_ptFirst = pt;
    }
    m_ptAnchor = m_ptLast = pt;
    m_points.push_back(pt);
    CSelectTool::OnLButtonDown(pCtrl, nFlags, x, y);
}

void CStrokeSelectTool::OnMouseMove(CImageCtrl* pCtrl, UINT, int x, int y)
{
    if (!HasCapture(pCtrl))
        return;
    // A 4 by 4 picture rectangle is converted to learn the pen width at the present zoom. On a
    // much reduced picture it can shrink to nothing, hence the minimum of 1.
    CRect width(0, 0, imagectl_tools::kStrokeImageWidth, imagectl_tools::kStrokeImageWidth);
    pCtrl->ImageToClientRect(&width);
    const CPoint pt(x, y);
    imagectl_tools::PenLine(pCtrl, std::max(width.Width(), 1), m_ptLast, pt, R2_COPYPEN);
    m_ptAnchor = pt;
    m_points.push_back(pt);
    m_ptLast = pt;
}

// Unlike the polygon, a stroke is finished by the button release, so it consists of a single drag.
void CStrokeSelectTool::OnLButtonUp(CImageCtrl* pCtrl, UINT nFlags, int x, int y)
{
    if (!HasCapture(pCtrl))
        return;
    ReleaseCapture();
    m_points.push_back(POINT{x, y});
    std::vector<POINT> image = imagectl_tools::ToImage(pCtrl, m_points);
    // The stroke always adds, whatever Shift or the combine mode say.
    imagectl_tools::Join(pCtrl, TOOL_STROKE, &image, SHAPE_MODE_ADD);
    m_points.clear();
    CSelectTool::OnLButtonUp(pCtrl, nFlags, x, y);
}

// ---- bitmap shapes ------------------------------------------------------------------------------

CShapeSelectTool::CShapeSelectTool(int nType) : CRectSelectTool(nType), m_strShapePath(ShapePath(nType)) {}

CString CShapeSelectTool::ShapePath(int nType)
{
    const CString folder = MvInstallFolderOf(ImageModuleFolder());
    // A type outside the four shape types is held to the first or last file, so the index stays in
    // range. An offset of 2 gives 24square.bmp.
    const int index = std::clamp(nType - TOOL_SHAPE_8, 0, 3);
    return folder + "shape/" + imagectl_tools::kShapeFiles[index];
}

// The mask is read and scaled anew for every call, twice per mouse move. A band that is too small
// or a file that fails to load draws nothing both times, so drawing and removing still match.
void CShapeSelectTool::DrawBand(CImageCtrl* pCtrl, const CRect& band) const
{
    if (band.Width() <= 1 || band.Height() <= 1)
        return;
    CDibRegion shape;
    if (!shape.InitRgnData(m_strShapePath) || !shape.Scale(band.Width(), band.Height()) ||
        !shape.CreateBord(FALSE, FALSE, FALSE, FALSE))
        return;
    CClientDC dc(pCtrl);
    dc.SetROP2(R2_NOT);
    shape.PaintBorder(&dc, band, imagectl_tools::kShapeBandColour, 0, 0);
}

void CShapeSelectTool::OnLButtonUp(CImageCtrl* pCtrl, UINT nFlags, int x, int y)
{
    if (!HasCapture(pCtrl))
        return;
    ReleaseCapture();
    // The conversion returns at least one pixel each way, so Scale is not asked for an empty size.
    CRect rect = imagectl_tools::ToImage(pCtrl, BandTo(CPoint(x, y)));
    const CSize size = pCtrl->m_pDoc->GetImageSize();
    auto shape = std::make_unique<CDibRegion>();
    // A missing shape file joins nothing.
    if (!shape->InitRgnData(m_strShapePath) || !shape->Scale(rect.Width(), rect.Height()))
        return;
    const CRect image(0, 0, size.cx, size.cy);
    // A shape reaching over the edge is scaled to full size first and then cropped, so it is cut
    // off rather than squeezed. In a 100 by 100 picture, (-10, 5, 30, 45) leaves (0, 5, 30, 45)
    // visible, which is the part (10, 0, 40, 40) of the shape. One wholly outside joins nothing.
    if (rect.left < 0 || rect.top < 0 || rect.right > size.cx || rect.bottom > size.cy) {
        CRect visible;
        if (!visible.IntersectRect(&rect, &image))
            return;
        CRect part = visible;
        part.OffsetRect(-rect.left, -rect.top);
        if (!shape->Crop(part, nullptr))
            return;
        rect = visible;
    }
    // The joined region has the size of the whole picture, with the shape placed in it at rect.
    auto result = std::make_unique<CDibRegion>();
    if (!result->InitRegion(size.cx, size.cy, 0))
        return;
    // This inversion and the one after Stick belong together; change them only as a pair.
    shape->InvertSelect();
    result->Stick(shape.get(), image, rect);
    result->InvertSelect();
    // release() gives the region up to the call; the scaled shape is still freed here.
    imagectl_tools::Join(pCtrl, m_nType, result.release(), CombineMode(pCtrl, nFlags));
}

// ---- brush --------------------------------------------------------------------------------------

int CMarkerBrushTool::DabSize() const
{
    // Sub-kind 6 gives index 2 and so 10 pixels. The clamp keeps the index valid for other values.
    return imagectl_tools::kDabSizes[std::clamp(m_nSubKind, 0, 7) % imagectl_tools::kRoundDabs];
}

CRect CMarkerBrushTool::JoinDab(CImageCtrl* pCtrl, UINT nFlags, CPoint at) const
{
    const int d = DabSize();
    // The mouse point is the dab's top left corner, not its centre. The size is in client pixels,
    // so a dab covers fewer picture pixels the more the picture is enlarged.
    const CRect client(at.x, at.y, at.x + d, at.y + d);
    CRect image = client;
    pCtrl->ClientToImageRect(&image);
    const int kind = m_nSubKind < imagectl_tools::kRoundDabs ? TOOL_RECT : TOOL_ELLIPSE;
    imagectl_tools::Join(pCtrl, kind, new CRect(image), CombineMode(pCtrl, nFlags));
    return client;
}

void CMarkerBrushTool::Refresh(CImageCtrl* pCtrl, const CRect& client) const
{
    // With m_bOutlineOn set the whole control is repainted, otherwise just the rectangle the dabs
    // touched.
    if (pCtrl->m_bOutlineOn)
        pCtrl->InvalidateAll();
    else
        pCtrl->InvalidateControl(&client, TRUE);
}

void CMarkerBrushTool::OnLButtonDown(CImageCtrl* pCtrl, UINT nFlags, int x, int y)
{
    pCtrl->SetCapture();
    m_ptLast = CPoint(x, y);
    // The press already joins a dab, so a click without a move marks something.
    Refresh(pCtrl, JoinDab(pCtrl, nFlags, m_ptLast));
}

void CMarkerBrushTool::OnMouseMove(CImageCtrl* pCtrl, UINT nFlags, int x, int y)
{
    if (!HasCapture(pCtrl))
        return;
    // A quick drag reports points far apart: dabs along the way, a quarter of a dab apart, keep the
    // band whole instead of leaving a row of dots.
    const CPoint to(x, y);
    const CPoint from = m_ptLast;
    const int dx = to.x - from.x, dy = to.y - from.y;
    const int spacing = std::max(1, DabSize() / 4);
    // Rounded up so that no gap exceeds the spacing. With a 20 pixel dab the spacing is 5, and a
    // move of (12, 3) takes 3 steps: (4, 1), (8, 2) and (12, 3). A move of zero length still makes
    // one.
    const int steps = std::max(1, (std::max(std::abs(dx), std::abs(dy)) + spacing - 1) / spacing);
    CRect swept;
    // Starts at 1 because the dab at the starting point was joined by the previous event. The last
    // step lands exactly on the mouse point.
    for (int i = 1; i <= steps; ++i) {
        const CRect dab = JoinDab(pCtrl, nFlags, CPoint(from.x + dx * i / steps, from.y + dy * i / steps));
        swept = i == 1 ? dab : swept | dab;
    }
    m_ptLast = to;
    // One repaint for all dabs of the move, over the rectangle enclosing them.
    Refresh(pCtrl, swept);
}

void CMarkerBrushTool::OnLButtonUp(CImageCtrl* pCtrl, UINT, int, int)
{
    // Nothing is joined here, as the dabs went into the document while the mouse moved.
    if (HasCapture(pCtrl))
        ReleaseCapture();
}

// ---- the control's tool factory -----------------------------------------------------------------

CSelectTool* CImageCtrl::CreateTool(LONG code)
{
    using namespace imagectl;
    // The tool is created with new and handed over to the caller; a code that names no tool gives
    // null, which the caller has to expect.
    switch (code) {
    case CMD_TOOL_RECT:
        return new CRectSelectTool(TOOL_RECT);
    case CMD_TOOL_ELLIPSE:
        return new CRectSelectTool(TOOL_ELLIPSE);
    case CMD_TOOL_POLYGON:
        return new CPolygonSelectTool;
    case CMD_TOOL_TRACE:
        return new CTraceTool;
    case CMD_BRUSH_DEFAULT:
        // Sub-kind 4 is the round dab of 20 pixels, the same as CMD_BRUSH_ROUND_20 when the codes
        // run on without gaps.
        return new CMarkerBrushTool(4);
    case CMD_BRUSH_SQUARE_20:
    case CMD_BRUSH_SQUARE_15:
    case CMD_BRUSH_SQUARE_10:
    case CMD_BRUSH_SQUARE_5:
    case CMD_BRUSH_ROUND_20:
    case CMD_BRUSH_ROUND_15:
    case CMD_BRUSH_ROUND_10:
    case CMD_BRUSH_ROUND_5:
        // The distance from the first code is the sub-kind, so the eight codes must stay
        // consecutive, squares before rounds, in the order of kDabSizes.
        return new CMarkerBrushTool(static_cast<int>(code - CMD_BRUSH_SQUARE_20));
    case CMD_TOOL_CIRCLE:
        return new CCircleSelectTool;
    case CMD_TOOL_SHAPE_8:
    case CMD_TOOL_SHAPE_16:
    case CMD_TOOL_SHAPE_24:
    case CMD_TOOL_SHAPE_32:
        // Command codes and tool types must run in step, since the offset of one is added to the
        // other.
        return new CShapeSelectTool(TOOL_SHAPE_8 + static_cast<int>(code - CMD_TOOL_SHAPE_8));
    case CMD_TOOL_STROKE:
        return new CStrokeSelectTool;
    case CMD_TOOL_OUTLINE_EDIT0:
        return new COutlineEditTool(0);
    case CMD_TOOL_OUTLINE_EDIT2:
        return new COutlineEditTool(2);
    case CMD_TOOL_OUTLINE_EDIT1:
        return new COutlineEditTool(1);
    case CMD_TOOL_OUTLINE_EDIT3:
        return new COutlineEditTool(3);
    case CMD_TOOL_OUTLINE_DRAW:
        return new COutlineDrawTool;
    default:
        return nullptr;
    }
}
