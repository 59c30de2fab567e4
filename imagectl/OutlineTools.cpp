/*
 * Two mouse tools change the document's outline polylines in place and then call EditRegion so
 * that the selection follows. The edit tool works in three steps: a hover records the vertex under
 * the mouse and its neighbours, a press near that vertex takes the capture, and the release writes
 * the new position. The draw tool collects client points from the first press up to a
 * double-click, turns them into a gapless path in picture pixels and splices that path into the
 * outlines. For both, holding the mouse capture is what marks a gesture as running.
 */
#include "imagectl/OutlineTools.h"

#include <cmath>
#include <cstdlib>

#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/gdi/GdiDefs.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/window/WindowDC.h"

namespace imagectl_outline_tools {

constexpr int kPickHalf = 2;
constexpr COLORREF kDrawColour = 0x0000FF;
constexpr int kOutlinesCode = 9;

// PtInRect leaves out the right and bottom edges, so the box around (10, 10) spans 8 to 12 but is
// hit only from 8 to 11.
CRect PickBox(CPoint pt)
{
    return CRect(pt.x - kPickHalf, pt.y - kPickHalf, pt.x + kPickHalf, pt.y + kPickHalf);
}

// With R2_NOT the pen colour has no effect and a second identical call restores the pixels;
// R2_COPYPEN leaves the line standing.
void Line(CImageCtrl* pCtrl, CPoint from, CPoint to, int rop)
{
    CClientDC dc(pCtrl);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, kDrawColour);
    CPen* old = dc.SelectObject(&pen);
    dc.SetROP2(rop);
    dc.MoveTo(from);
    dc.LineTo(to);
    dc.SelectObject(old);
}

CPoint ToClient(CImageCtrl* pCtrl, POINT pt)
{
    pCtrl->ImageToClientPoint(&pt);
    return CPoint(pt);
}

// The sign of a non-zero value.
int Sign(int v)
{
    return v < 0 ? -1 : 1;
}

} // namespace imagectl_outline_tools

// ---- outline edit -------------------------------------------------------------------------------

bool COutlineEditTool::PickValid(const CImageDoc* pDoc) const
{
    // The stored indices mean something only for the document and outline generation they were
    // taken from, so both are compared before the indices are used. The line index is checked
    // before it selects an outline, the vertex index after.
    if (!pDoc || pDoc != m_pPickDoc || pDoc->m_nOutlineGeneration != m_nPickGeneration || m_nLine < 0 ||
        m_nLine >= static_cast<int>(pDoc->m_outlines.size()))
        return false;
    const int n = static_cast<int>(pDoc->m_outlines[static_cast<std::size_t>(m_nLine)].points.size());
    return m_nPicked >= 0 && m_nPicked < n;
}

void COutlineEditTool::OnMouseMove(CImageCtrl* pCtrl, UINT, int x, int y)
{
    using namespace imagectl_outline_tools;
    const CPoint pt(x, y);
    if (HasCapture(pCtrl)) {
        // Only sub-kind 0 drags, as in OnLButtonDown and OnLButtonUp.
        if (m_nSubKind != 0)
            return;
        // Inverting twice restores the screen, so the old feedback is drawn again at m_ptCurrent
        // before the new one. OnLButtonDown draws the first one, which keeps the pairs even.
        DrawFeedback(pCtrl, m_ptCurrent);
        DrawFeedback(pCtrl, pt);
        m_ptCurrent = pt;
        return;
    }
    const CImageDoc* doc = pCtrl->m_pDoc;
    for (std::size_t l = 0; l < doc->m_outlines.size(); ++l) {
        const std::vector<POINT>& points = doc->m_outlines[l].points;
        const int n = static_cast<int>(points.size());
        for (int p = 0; p < n; ++p) {
            // The first vertex hit in outline order wins. A move that hits none keeps the earlier
            // pick, which is why the press tests the position again.
            if (!PickBox(ToClient(pCtrl, points[static_cast<std::size_t>(p)])).PtInRect(pt))
                continue;
            ::SetCursor(::LoadCursor(nullptr, IDC_CROSS));
            m_nLine = static_cast<int>(l);
            m_nPicked = p;
            // Neighbours on the closed polyline; a single vertex is its own neighbour.
            m_nPrevious = p == 0 ? n - 1 : p - 1;
            m_nNext = p == n - 1 ? 0 : p + 1;
            // The neighbours are kept in client pixels because DrawFeedback draws straight from
            // them during the drag.
            m_ptPrevious = ToClient(pCtrl, points[static_cast<std::size_t>(m_nPrevious)]);
            m_ptNext = ToClient(pCtrl, points[static_cast<std::size_t>(m_nNext)]);
            m_ptPicked = ToClient(pCtrl, points[static_cast<std::size_t>(p)]);
            m_pPickDoc = doc;
            m_nPickGeneration = doc->m_nOutlineGeneration;
            return;
        }
    }
}

void COutlineEditTool::OnLButtonDown(CImageCtrl* pCtrl, UINT, int x, int y)
{
    const CPoint pt(x, y);
    // The press does not search for a vertex: it takes the one the last hover recorded, and only
    // if the mouse is still inside its box.
    if (HasCapture(pCtrl) || m_nSubKind != 0 || !PickValid(pCtrl->m_pDoc) ||
        !imagectl_outline_tools::PickBox(m_ptPicked).PtInRect(pt))
        return;
    pCtrl->SetCapture();
    m_ptAnchor = m_ptCurrent = pt;
    DrawFeedback(pCtrl, pt);
}

void COutlineEditTool::OnLButtonUp(CImageCtrl* pCtrl, UINT, int x, int y)
{
    if (!HasCapture(pCtrl))
        return;
    ReleaseCapture();
    // The outlines may have been rebuilt while the button was down, so the pick is checked again
    // before it is used as an index for writing.
    if (m_nSubKind != 0 || !PickValid(pCtrl->m_pDoc))
        return;
    POINT image{x, y};
    pCtrl->ClientToImagePoint(&image);
    pCtrl->m_pDoc->m_outlines[static_cast<std::size_t>(m_nLine)].points[static_cast<std::size_t>(m_nPicked)] =
        image;
    m_ptPicked = CPoint(x, y);
    // The selection follows the moved vertex, as one step of its own.
    pCtrl->EditRegion(imagectl_outline_tools::kOutlinesCode, 0, 0, 0);
}

void COutlineEditTool::DrawFeedback(CImageCtrl* pCtrl, CPoint pt) const
{
    CClientDC dc(pCtrl);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* old = dc.SelectObject(&pen);
    // A hollow brush keeps the box to its frame; a filled one would invert the vertex underneath
    // as well.
    dc.SelectStockObject(NULL_BRUSH);
    dc.SetROP2(R2_NOT);
    dc.Rectangle(imagectl_outline_tools::PickBox(pt));
    dc.MoveTo(m_ptPrevious);
    dc.LineTo(pt);
    dc.LineTo(m_ptNext);
    dc.SelectObject(old);
}

// ---- outline draw -------------------------------------------------------------------------------

void COutlineDrawTool::OnLButtonDown(CImageCtrl* pCtrl, UINT nFlags, int x, int y)
{
    const CPoint pt(x, y);
    // The capture is held across several clicks. The first press starts the line, and later ones
    // fix the segment from m_ptAnchor, replacing the inverted rubber line by a lasting one.
    if (HasCapture(pCtrl)) {
        imagectl_outline_tools::Line(pCtrl, m_ptAnchor, pt, R2_COPYPEN);
    } else {
        pCtrl->SetCapture();
        m_ptFirst = pt;
        m_bFirstSegment = TRUE;
    }
    m_ptAnchor = m_ptLast = pt;
    m_points.push_back(pt);
    CSelectTool::OnLButtonDown(pCtrl, nFlags, x, y);
}

void COutlineDrawTool::OnMouseMove(CImageCtrl* pCtrl, UINT, int x, int y)
{
    if (!HasCapture(pCtrl))
        return;
    const CPoint pt(x, y);
    // With the button down the mouse draws freehand and every reported point is kept. With it up
    // only a rubber line from the last fixed point follows, and nothing is stored until the next
    // click.
    if (m_bButtonDown) {
        imagectl_outline_tools::Line(pCtrl, m_ptLast, pt, R2_COPYPEN);
        m_ptAnchor = pt;
        m_points.push_back(pt);
    } else {
        imagectl_outline_tools::Line(pCtrl, m_ptAnchor, m_ptLast, R2_NOT);
        imagectl_outline_tools::Line(pCtrl, m_ptAnchor, pt, R2_NOT);
    }
    m_ptLast = pt;
}

void COutlineDrawTool::OnLButtonUp(CImageCtrl* pCtrl, UINT nFlags, int x, int y)
{
    CSelectTool::OnLButtonUp(pCtrl, nFlags, x, y);
}

void COutlineDrawTool::OnLButtonDblClk(CImageCtrl* pCtrl, UINT, int x, int y)
{
    // Windows sends the second press of a double-click as this message instead of a button-down,
    // so the final point has to be added here.
    if (!HasCapture(pCtrl))
        return;
    ReleaseCapture();
    m_points.push_back(POINT{x, y});
    std::vector<POINT> image(m_points);
    for (POINT& p : image)
        pCtrl->ClientToImagePoint(&p);
    const std::vector<POINT> path = Densify(image);
    CImageDoc* doc = pCtrl->m_pDoc;
    // The outlines are rebuilt from the selection first, so the path is spliced into its present
    // border.
    if (doc->GetSelection())
        doc->BuildOutlines();
    for (OutlinePolyline& line : doc->m_outlines)
        Splice(line.points, path);
    pCtrl->EditRegion(imagectl_outline_tools::kOutlinesCode, 0, 0, 0);
    m_points.clear();
}

// Steps along the longer axis one pixel at a time and works out the other coordinate from the
// slope, cut towards zero. From (0, 0) to (4, 2) it adds (1, 0), (2, 1), (3, 1) and then (4, 2)
// itself. The first point is compared with itself and so is added alone; repeated points stay
// repeated, and an empty input gives an empty path.
std::vector<POINT> COutlineDrawTool::Densify(const std::vector<POINT>& points)
{
    using imagectl_outline_tools::Sign;
    std::vector<POINT> path;
    if (points.empty())
        return path;
    POINT prev = points.front();
    for (const POINT& cur : points) {
        const int dx = cur.x - prev.x;
        const int dy = cur.y - prev.y;
        if (std::abs(dx) > std::abs(dy) && std::abs(dx) > 1) {
            const double slope = static_cast<double>(dy) / dx;
            for (int j = 1; j < std::abs(dx); ++j) {
                const int k = j * Sign(dx);
                path.push_back(POINT{prev.x + k, static_cast<LONG>(std::trunc(prev.y + k * slope))});
            }
        } else if (std::abs(dy) > 1) {
            // Exact diagonals come here too. The divisor cannot be zero, as dy is at least 2 in
            // size.
            const double slope = static_cast<double>(dx) / dy;
            for (int j = 1; j < std::abs(dy); ++j) {
                const int k = j * Sign(dy);
                path.push_back(POINT{static_cast<LONG>(std::trunc(prev.x + k * slope)), prev.y + k});
            }
        }
        path.push_back(cur);
        prev = cur;
    }
    return path;
}

void COutlineDrawTool::Splice(std::vector<POINT>& polyline, const std::vector<POINT>& path)
{
    const int M = static_cast<int>(polyline.size());
    const int N = static_cast<int>(path.size());
    int a1 = -1, b1 = -1, a2 = -1, b2 = -1;
    // Pass 1 accepts only equal coordinates; pass 2, run if there is no second contact yet,
    // accepts a difference of one pixel each way.
    for (int t = 1; t <= 2 && b2 < 0; ++t) {
        for (int k = 0; k < M; ++k)
            for (int j = 0; j < N; ++j) {
                const POINT& p = path[static_cast<std::size_t>(j)];
                const POINT& v = polyline[static_cast<std::size_t>(k)];
                if (std::abs(p.x - v.x) >= t || std::abs(p.y - v.y) >= t)
                    continue;
                if (b1 < 0) {
                    a1 = j, b1 = k;
                } else {
                    // Later hits overwrite this pair, so it ends as the last hit in vertex order,
                    // not the one next to the first.
                    a2 = j, b2 = k;
                }
            }
    }
    if (b1 < 0 || b2 < 0)
        return;
    // The second pass restarts at the first vertex, so its contact may lie before the first one's.
    if (b2 < b1) {
        // Path and vertex indices swap together, since each pair describes one contact.
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    std::vector<POINT> section;
    // The section leaves out both contacts and runs from the b1 end to the b2 end, so a path drawn
    // the other way is read backwards.
    if (a1 < a2)
        for (int j = a1 + 1; j < a2; ++j)
            section.push_back(path[static_cast<std::size_t>(j)]);
    else
        for (int j = a1 - 1; j > a2; --j)
            section.push_back(path[static_cast<std::size_t>(j)]);
    // The arc with fewer vertices gives way, whatever its length. With 10 vertices and contacts at
    // 2 and 4, vertex 3 is replaced; with contacts at 1 and 8, vertices 1 to 8 stay and 9 and 0
    // go.
    if (b2 - b1 < M / 2) {
        // With both contacts on one vertex the erase range would run backwards, so it is skipped.
        if (b2 - b1 > 1)
            polyline.erase(polyline.begin() + b1 + 1, polyline.begin() + b2);
        polyline.insert(polyline.begin() + b1 + 1, section.begin(), section.end());
        return;
    }
    // The tail goes first, while b2 is still a valid index. The section is put in reversed because
    // on the closed line it now leads from b2 round to b1.
    polyline.erase(polyline.begin() + b2 + 1, polyline.end());
    polyline.erase(polyline.begin(), polyline.begin() + b1);
    polyline.insert(polyline.begin(), section.rbegin(), section.rend());
}
