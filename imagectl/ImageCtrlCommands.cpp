// CallMenuCom: the host's command channel into the control.
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/SelectTool.h"

namespace imagectl_commands {

// What CMD_GET_TOOL_TYPE reports without a tool.
constexpr LONG kNoToolType = 1;
// Keeps the low eight bits of a host value, so a tolerance above 255 wraps instead of being
// capped: 300 is stored as 44.
constexpr int kToleranceMask = 0xFF;

// A COLORREF holds its bytes as blue, green, red from the top, so red is 0x0000FF and yellow, red
// plus green, is 0x00FFFF. RunCommand calls this for the CMD_COLOR codes only, which leaves the
// default branch to CMD_COLOR_CYAN.
COLORREF ColourOf(LONG code)
{
    using namespace imagectl;
    switch (code) {
    case CMD_COLOR_RED:
        return 0x0000FF;
    case CMD_COLOR_GREEN:
        return 0x00FF00;
    case CMD_COLOR_BLUE:
        return 0xFF0000;
    case CMD_COLOR_YELLOW:
        return 0x00FFFF;
    case CMD_COLOR_MAGENTA:
        return 0xFF00FF;
    default:
        return 0xFFFF00;
    }
}

// Fills in the code and its three parameters and nothing else; kind, effect, path and angle stay
// as a fresh PictureOperation has them. The operations built in DoEffect, ChangeImage and
// RotateImage set kind instead.
PictureOperation CommandOperation(LONG code, LONG p1, LONG p2, LONG p3)
{
    PictureOperation op;
    op.code = code;
    op.p1 = p1;
    op.p2 = p2;
    op.p3 = p3;
    return op;
}

} // namespace imagectl_commands

// Answers 0 without a picture and 1 for a code outside the command range. A 0 from a query such as
// CMD_HAS_SELECTION can therefore mean either "no" or "no picture".
LONG_PTR CImageCtrl::CallMenuCom(LONG ComIndex, LONG param1, LONG param2, LONG param3)
{
    if (!HasPicture())
        return 0;
    if (ComIndex < imagectl::CMD_FIRST || ComIndex > imagectl::CMD_LAST)
        return 1;
    return RunCommand(ComIndex, param1, param2, param3);
}

// The control owns its tool, so the old one is deleted here; a null old or new tool is fine. The
// new tool must not be the one already held, or the member would point at a deleted object.
void CImageCtrl::ReplaceTool(CSelectTool* pTool)
{
    delete m_pTool;
    m_pTool = pTool;
}

// Closes a mouse gesture still running when the host switches tools. Without the capture there is
// no gesture, and nothing changes, the region mode included. CommitRegionUndo runs while
// m_nRegionMode still has the gesture's value; the saved mode comes back only afterwards.
void CImageCtrl::EndGestureForToolChange()
{
    if (!CSelectTool::HasCapture(this))
        return;
    ReleaseCapture();
    m_pDoc->DropCutoutCopy();
    if (m_bButtonDown || m_pPendingRegions) {
        m_bButtonDown = FALSE;
        CommitRegionUndo();
    }
    m_pDoc->m_nRegionMode = m_pDoc->m_nSavedRegionMode;
}

void CImageCtrl::SetDisplayColour(COLORREF cr)
{
    m_crDisplay = cr;
    InvalidateAll();
}

// The result starts as 1, so a command that merely acts answers 1 even if its dialog was
// cancelled; queries and undo overwrite it. The region mode is read once on entry, before a
// CMD_EDIT command can change it.
LONG_PTR CImageCtrl::RunCommand(LONG code, LONG p1, LONG p2, LONG p3)
{
    using namespace imagectl;
    CImageDoc* doc = m_pDoc;
    const int mode = doc->m_nRegionMode;
    LONG_PTR result = 1;
    switch (code) {
    case CMD_TOOL_RECT:
    case CMD_TOOL_ELLIPSE:
    case CMD_TOOL_POLYGON:
    case CMD_TOOL_TRACE:
    case CMD_BRUSH_DEFAULT:
    case CMD_BRUSH_SQUARE_20:
    case CMD_BRUSH_SQUARE_15:
    case CMD_BRUSH_SQUARE_10:
    case CMD_BRUSH_SQUARE_5:
    case CMD_BRUSH_ROUND_20:
    case CMD_BRUSH_ROUND_15:
    case CMD_BRUSH_ROUND_10:
    case CMD_BRUSH_ROUND_5:
    case CMD_TOOL_CIRCLE:
    case CMD_TOOL_SHAPE_8:
    case CMD_TOOL_SHAPE_16:
    case CMD_TOOL_SHAPE_24:
    case CMD_TOOL_SHAPE_32:
    case CMD_TOOL_STROKE:
    case CMD_TOOL_OUTLINE_EDIT0:
    case CMD_TOOL_OUTLINE_EDIT2:
    case CMD_TOOL_OUTLINE_EDIT1:
    case CMD_TOOL_OUTLINE_EDIT3:
    case CMD_TOOL_OUTLINE_DRAW: {
        // The old tool goes before the new one is made, so no two tools ever coexist.
        EndGestureForToolChange();
        ReplaceTool(nullptr);
        // m_pTool is null while CreateTool runs. Should it give back null, the control is without
        // a tool and CMD_GET_TOOL_TYPE answers kNoToolType.
        m_pTool = CreateTool(code);
        break;
    }
    case CMD_COMBINE_NEW:
    case CMD_COMBINE_ADD:
    case CMD_COMBINE_SUBTRACT:
        // The mode is the distance from CMD_COMBINE_NEW, so New is 0. Renumbering the three codes
        // would change the stored modes.
        m_nCombineMode = static_cast<int>(code - CMD_COMBINE_NEW);
        break;
    case CMD_SELECT_ALL:
    case CMD_SELECT_INVERT:
    case CMD_CROP:
    case CMD_MIRROR_H:
    case CMD_MIRROR_V:
    case CMD_ROTATE_270:
    case CMD_ROTATE_90:
    case CMD_ROTATE_180:
    case CMD_GRAY:
    case CMD_BLACK_WHITE:
    case CMD_CUT:
    case CMD_COPY:
    case CMD_CLEAR:
    case CMD_REGION_SMOOTH:
    case CMD_REGION_SHRINK:
    case CMD_REGION_GROW:
        ApplyPictureOperation(imagectl_commands::CommandOperation(code, p1, p2, p3));
        break;
    case CMD_RUN_CUTOUT:
        doc->RunCutout(); // acts only when both markers exist
        break;
    case CMD_FILTER_DIALOG:
    case CMD_DEFORM_DIALOG:
        // The second argument picks the page: 1 for the filters, 0 for the deformations.
        RunDialog(ControlDialog::EffectTab, code == CMD_FILTER_DIALOG ? 1 : 0, -1);
        break;
    case CMD_ROTATE_DIALOG:
        RunDialog(ControlDialog::Rotate, 0, 0);
        break;
    case CMD_CUTOUT_PARAMS:
        RunDialog(ControlDialog::CutoutParams, 0, 0);
        break;
    case CMD_DELETE:
        // Delete acts on whatever the region mode edits: the selection in selection mode, a marker
        // otherwise. RecordSelectionUndo comes before ResetTrace, so the undo step is taken from
        // the state before the reset.
        if (mode == REGION_SELECTION) {
            if (doc->HasSelection()) {
                RecordSelectionUndo();
                ResetTrace();
                InvalidateAll();
            } else {
                m_pPendingRegions = nullptr;
            }
        } else {
            DeleteMarker();
        }
        break;
    case CMD_UNDO:
    case CMD_REDO:
        // Undo and redo pass their outcome on to the host; revert and clearing the redo list drop
        // it and answer 1.
        result = UndoCommand(code);
        break;
    case CMD_REVERT:
    case CMD_CLEAR_REDO:
        UndoCommand(code);
        break;
    case CMD_CAN_UNDO:
        // The selection and the markers have separate histories. The same question can get another
        // answer after a CMD_EDIT command, though no step was added or undone.
        result = (mode == REGION_SELECTION ? m_undo : m_markerUndo).empty() ? 0 : 1;
        break;
    case CMD_CAN_REDO:
        result = (mode == REGION_SELECTION ? m_redo : m_markerRedo).empty() ? 0 : 1;
        break;
    case CMD_HAS_SELECTION:
        result = doc->HasSelection() ? 1 : 0;
        break;
    case CMD_COLOR_RED:
    case CMD_COLOR_GREEN:
    case CMD_COLOR_BLUE:
    case CMD_COLOR_YELLOW:
    case CMD_COLOR_MAGENTA:
    case CMD_COLOR_CYAN:
        SetDisplayColour(imagectl_commands::ColourOf(code));
        break;
    case CMD_OUTLINE_OFF:
        m_bOutlineOn = FALSE;
        // The colour goes to 0 along with the flag, and CMD_OUTLINE_ON does not bring it back: the
        // host has to send a colour command again.
        SetDisplayColour(0);
        break;
    case CMD_OUTLINE_ON:
        m_bOutlineOn = TRUE;
        InvalidateAll();
        break;
    case CMD_FEATHER_VIEW:
        m_bFeatherView = TRUE;
        InvalidateAll();
        break;
    case CMD_SET_FLAT_RENDER:
        m_bFlatRender = p1;
        break;
    case CMD_SET_ALPHA_RENDER:
        // IsTransparent hands this value back for a picture with alpha or a frame.
        m_bAlphaRender = p1;
        break;
    case CMD_SET_EDGE_BLUR:
        m_bEdgeBlur = p1;
        break;
    case CMD_EDIT_FOREGROUND:
    case CMD_EDIT_BACKGROUND:
    case CMD_EDIT_SELECTION: {
        const int newMode = code == CMD_EDIT_FOREGROUND   ? REGION_FOREGROUND
                            : code == CMD_EDIT_BACKGROUND ? REGION_BACKGROUND
                                                          : REGION_SELECTION;
        // The markers' borders are shown in the marker modes only: a switch between those and
        // the selection shows the picture anew, so that no border stays from the other side.
        const bool markersShown = doc->m_nRegionMode != REGION_SELECTION;
        m_regionLock.Lock();
        // The saved mode changes along with the current one; otherwise EndGestureForToolChange
        // would later bring back the mode from before this command. Both change under the lock, so
        // a thread holding it sees them agree.
        doc->m_nSavedRegionMode = newMode;
        doc->m_nRegionMode = newMode;
        m_regionLock.Unlock();
        // From foreground to background both sides of the test are true and nothing is repainted;
        // from foreground to selection they differ.
        if (markersShown != (newMode != REGION_SELECTION))
            InvalidateAll();
        break;
    }
    case CMD_HAS_BOTH_MARKERS:
        result = doc->HasForeground() && doc->HasBackground() ? 1 : 0;
        break;
    case CMD_PREPARE_CUTOUT:
        result = doc->PrepareCutout() ? 1 : 0;
        break;
    case CMD_CLEAR_MARKERS:
        ClearMarks();
        break;
    case CMD_HAS_MARKER:
        result = doc->HasForeground() || doc->HasBackground() ? 1 : 0;
        break;
    case CMD_IS_PLAIN_FRAME:
        result = doc->m_bFrame && !doc->GetAlpha() ? 1 : 0;
        break;
    case CMD_GET_FEATHERED_SELECTION:
        // Returns the object's address as an integer, or 0 when nothing is selected.
        return doc->HasSelection()
                   ? reinterpret_cast<LONG_PTR>(doc->MakeFeatheredSelection(m_nFeatherWidth, m_nFeatherMode))
                   : 0;
    case CMD_SET_FEATHER_WIDTH:
        m_nFeatherWidth = p1;
        InvalidateAll();
        break;
    case CMD_SET_FEATHER_MODE:
        m_nFeatherMode = p1;
        InvalidateAll();
        break;
    case CMD_GET_TOOL_TYPE:
        result = m_pTool ? m_pTool->GetType() : imagectl_commands::kNoToolType;
        break;
    case CMD_GET_COMBINE_MODE:
        result = m_nCombineMode;
        break;
    case CMD_GET_TRACE_MODE:
        result = m_nTraceMode;
        break;
    case CMD_SET_TRACE_MODE:
    case CMD_SET_TOLERANCE:
        if (code == CMD_SET_TRACE_MODE)
            m_nTraceMode = p1;
        else
            m_nTraceTolerance = static_cast<BYTE>(p1 & imagectl_commands::kToleranceMask);
        // The setting is stored in either case, but the operation is applied only when a trace
        // point exists, (-1, -1) standing for none, and the trace undo offset is 0. Storing first
        // lets the operation run with the new value in place.
        if (m_ptTrace != CPoint(-1, -1) && m_nTraceUndoOffset == 0)
            ApplyPictureOperation(imagectl_commands::CommandOperation(code, p1, p2, p3));
        break;
    case CMD_GET_TOLERANCE:
        result = m_nTraceTolerance;
        break;
    case CMD_GET_FUZZY_COLOR:
        result = static_cast<LONG>(m_crFuzzy);
        break;
    default: // 9, 18, 19, 20, 33 and 71 do nothing
        break;
    }
    return result;
}
