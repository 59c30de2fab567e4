// The page view's text effects (shadow, colour fill, no fill), the turning of a text object into
// a picture object with its effects burnt in, and the commands that only pass a code to the
// control that is active in place.
#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "dialogs/ColorEffectDlg.h"
#include "dialogs/ShadowDlg.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibRegion.h"
#include "dibcore/FillEffect.h"
#include "document/PalDoc.h"
#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "document/PalPaper.h"
#include "document/PalUndo.h"
#include "platform/window/CommonDlg.h"
#include "textctl/TextCommands.h"
#include "view/PalView.h"

namespace PalViewTextImpl {

constexpr float kPreviewZoom = 100.0f;
constexpr float kConvertZoom = 400.0f;
// The conversion's picture stays within this many square page units times the zoom.
constexpr long long kConvertBudget = 300000000LL;
constexpr int kInkThreshold = 250;
constexpr int kPreviewMargin = 10;
constexpr int kDefaultShadowOffset = 5;
constexpr const char* kTempPicture = "~TempPic.bmp";
constexpr const char* kConvertedName = "text";
// The image control's codes of the forwarded picture commands.
constexpr LONG kImageDeform = 17;
constexpr LONG kImageGray = 22;

// The bounding rectangle of a mask's inked pixels; empty when nothing is inked.
CRect InkBounds(const CDib* pMask)
{
    CDibRegion ink;
    if (!ink.InitRgnData(pMask, kInkThreshold))
        return CRect(0, 0, 0, 0);
    return ink.GetBouder(1);
}

// A text effect changed: the page and the layers pane draw the object anew.
void DropCaches(CPalOleObj* pObj)
{
    pObj->FreeCache();
    delete pObj->m_pLayerPicture;
    // The object lives on after its layer picture, so the pointer must be cleared; a second call
    // then deletes null, which does nothing.
    pObj->m_pLayerPicture = nullptr;
}

// The text code of a forwarded text command and its parameter.
LONG TextCodeOf(UINT nID, LONG_PTR& param)
{
    param = 0;
    switch (nID) {
    case ID_TEXT_CODE_2:
        return textctl::TXT_BOLD;
    case ID_TEXT_CODE_4:
        return textctl::TXT_ITALIC;
    case ID_TEXT_CODE_6:
        return textctl::TXT_LARGER;
    case ID_TEXT_CODE_7:
        return textctl::TXT_SMALLER;
    case ID_TEXT_CODE_8:
        return textctl::TXT_COLOR;
    default:
        // Every id not named above is taken as an alignment choice, counted from ID_TEXT_CHOICE_0:
        // that id plus 2 gives parameter 2. Other ids below it must not be routed here, as the
        // unsigned subtraction would wrap.
        param = static_cast<LONG_PTR>(nID - ID_TEXT_CHOICE_0);
        return textctl::TXT_SET_ALIGN;
    }
}

} // namespace PalViewTextImpl

CPalItem* CPalView::GetInPlaceItem() const
{
    // Gives null without a document, without an active item, and for an active item of another
    // class.
    CPalDoc* pDoc = GetDocument();
    COleClientItem* pItem = pDoc ? pDoc->GetInPlaceActiveItem(const_cast<CPalView*>(this)) : nullptr;
    return dynamic_cast<CPalItem*>(pItem);
}

CPalOleObj* CPalView::GetSelectedText() const
{
    // The text effect commands all pass this test: while an item is edited in place, or with none
    // or several objects selected, they have nothing to act on.
    if (GetInPlaceItem() || m_selection.GetCount() != 1)
        return nullptr;
    auto* pObj = dynamic_cast<CPalOleObj*>(static_cast<CObject*>(m_selection.GetHead()));
    return pObj && pObj->GetKind() == CPalObj::kKindText && pObj->GetItem() ? pObj : nullptr;
}

void CPalView::OnUpdateTextRule(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetSelectedText() != nullptr);
}

void CPalView::OnUpdateTextNoFill(CCmdUI* pCmdUI)
{
    CPalOleObj* pObj = GetSelectedText();
    pCmdUI->Enable(pObj != nullptr);
    // The radio mark reads m_nFillType while the preview reads kFlagFill, so a command that
    // changes the fill has to set both together.
    pCmdUI->SetRadio(pObj && pObj->m_effect.m_nFillType == CEffect::kNoFill);
}

void CPalView::OnUpdateTextColorFill(CCmdUI* pCmdUI)
{
    CPalOleObj* pObj = GetSelectedText();
    pCmdUI->Enable(pObj != nullptr);
    pCmdUI->SetRadio(pObj && pObj->m_effect.m_nFillType == CEffect::kFillColour);
}

// ---- text effects -----------------------------------------------------------------------------------

BOOL CPalView::RenderTextPreview(CPalOleObj* pObj, CDib*& pPicture, CDib*& pMask, BOOL bFill)
{
    using namespace PalViewTextImpl;
    // Both results stay null unless TRUE is returned; then the caller owns the two bitmaps.
    pPicture = pMask = nullptr;
    CRect r = pObj->m_rectTrack;
    r.NormalizeRect();
    r.OffsetRect(-r.left, -r.top);
    // A text shorter than its frame is rendered only as high as it needs; a taller one keeps the
    // frame's height.
    const int height = pObj->TextHeightAt(this, kPreviewZoom);
    if (height > 0 && height < r.Height())
        r.bottom = r.top + height;
    CDib* pPic = nullptr;
    CDib* pMsk = nullptr;
    if (!pObj->RenderText(this, kPreviewZoom, r, pPic, pMsk))
        return FALSE;
    std::unique_ptr<CDib> pic(pPic), mask(pMsk);
    CRect cut = InkBounds(mask.get());
    cut.InflateRect(kPreviewMargin, kPreviewMargin);
    // The margin can reach beyond the bitmap: ink from 4 to 50 grows to -6 to 60, and the lower
    // end is brought back to 0. Picture and mask are cropped by one rectangle so that their pixels
    // keep matching.
    cut.IntersectRect(&cut, CRect(0, 0, pic->GetImgWidth(), pic->GetImgHeight()));
    if (cut.IsRectEmpty() || !pic->Crop(cut) || !mask->Crop(cut))
        return FALSE;
    if (bFill && (pObj->m_effect.m_nFlags & CEffect::kFlagFill)) {
        CClientDC dc(this);
        pObj->FillPicture(&dc, pic.get());
    }
    pPicture = pic.release();
    pMask = mask.release();
    return TRUE;
}

void CPalView::OnTextShadow()
{
    using namespace PalViewTextImpl;
    CPalOleObj* pObj = GetSelectedText();
    if (!pObj)
        return;
    CShadowDlg dlg;
    CDib* pPicture = nullptr;
    CDib* pMask = nullptr;
    // A text that does not render has no preview: the command ends with nothing changed.
    if (!RenderTextPreview(pObj, pPicture, pMask))
        return;
    dlg.m_pPicture.reset(pPicture);
    dlg.m_pAlpha.reset(pMask);
    CEffect& effect = pObj->m_effect;
    dlg.m_colour = effect.m_crShadow;
    dlg.m_nOffsetX = effect.m_sizeShadow.cx;
    dlg.m_nOffsetY = effect.m_sizeShadow.cy;
    // A shadow without an offset would lie hidden under the text, so 0, 0 is offered as 5, 5; an
    // offset of 0, 3 stays as it is.
    if (dlg.m_nOffsetX == 0 && dlg.m_nOffsetY == 0)
        dlg.m_nOffsetX = dlg.m_nOffsetY = kDefaultShadowOffset;
    if (dlg.DoModal() != IDOK)
        return;
    // The object is written only after OK; the dialog worked on copies, so cancelling leaves the
    // effect as it was.
    effect.m_nFlags |= CEffect::kFlagShadow;
    effect.m_crShadow = dlg.m_colour;
    effect.m_sizeShadow = CSize(dlg.m_nOffsetX, dlg.m_nOffsetY);
    // The cached drawings still show the old effect and have to be gone before the repaint that
    // Invalidate asks for.
    PalViewTextImpl::DropCaches(pObj);
    GetDocument()->SetModifiedFlag();
    Invalidate(TRUE);
}

void CPalView::OnTextGradientFill()
{
    CPalOleObj* pObj = GetSelectedText();
    if (!pObj)
        return;
    CEffect& effect = pObj->m_effect;
    CColorEffectDlg dlg;
    dlg.m_strTitle.LoadString(CColorEffectDlg::IDS_TITLE);
    const _FillEffect& fill = effect.m_fillGradient;
    dlg.SetFillEffect(fill.crBegin, fill.crEnd, fill.nFillMode, fill.nFillOrientation, fill.nFillStyle);
    // The text as it is, without its fill: the dialog shows the new one over it.
    CDib* pPicture = nullptr;
    CDib* pMask = nullptr;
    if (!RenderTextPreview(pObj, pPicture, pMask, FALSE))
        return;
    dlg.m_pPicture = pPicture;
    dlg.m_pMask = pMask;
    if (effect.m_nFlags & CEffect::kFlagShadow) {
        dlg.m_crBackground = effect.m_crShadow;
        dlg.m_ptOffset = CPoint(effect.m_sizeShadow.cx, effect.m_sizeShadow.cy);
    }
    if (dlg.DoModal() != IDOK)
        return;
    // An OK with m_bUnchanged set takes the fill off instead of storing one; m_fillGradient is
    // left alone, so the dialog opens with that gradient the next time.
    if (dlg.m_bUnchanged) {
        effect.m_nFlags &= ~CEffect::kFlagFill;
        effect.m_nFillType = CEffect::kNoFill;
    } else {
        dlg.GetFillEffect(&effect.m_fillGradient);
        effect.m_nFlags |= CEffect::kFlagFill;
        effect.m_nFillType = CEffect::kFillGradient;
    }
    PalViewTextImpl::DropCaches(pObj);
    GetDocument()->SetModifiedFlag();
    Invalidate(TRUE);
}

void CPalView::OnTextNoFill()
{
    CPalOleObj* pObj = GetSelectedText();
    if (!pObj)
        return;
    // The colour and the gradient stay stored and only stop being used, so either dialog starts
    // from them again.
    pObj->m_effect.m_nFlags &= ~CEffect::kFlagFill;
    pObj->m_effect.m_nFillType = CEffect::kNoFill;
    PalViewTextImpl::DropCaches(pObj);
    Invalidate(TRUE);
    GetDocument()->SetModifiedFlag();
}

void CPalView::OnTextColorFill()
{
    CPalOleObj* pObj = GetSelectedText();
    if (!pObj)
        return;
    CColorDialog dlg(pObj->m_effect.m_crFill);
    if (dlg.DoModal() != IDOK)
        return;
    pObj->m_effect.m_crFill = dlg.GetColor();
    pObj->m_effect.m_nFlags |= CEffect::kFlagFill;
    pObj->m_effect.m_nFillType = CEffect::kFillColour;
    PalViewTextImpl::DropCaches(pObj);
    Invalidate(TRUE);
    GetDocument()->SetModifiedFlag();
}

// ---- text to picture --------------------------------------------------------------------------------

void CPalView::OnTextToPicture()
{
    if (CPalOleObj* pObj = GetSelectedText()) {
        BeginWaitCursor();
        // The conversion returns from many places, so the wait cursor is handled out here, where
        // the two calls pair up for each of them.
        ConvertTextToPicture(pObj);
        EndWaitCursor();
    }
}

// Renders the text, burns in its effects, cuts and turns the bitmaps, saves them and puts the
// inserted picture in place of the texts. Until the files are saved nothing on the page is
// touched, so an early FALSE leaves the page as it was; a failed insertion puts the texts back.
BOOL CPalView::ConvertTextToPicture(CPalOleObj* pObj)
{
    using namespace PalViewTextImpl;
    CPalDoc* pDoc = GetDocument();
    CPalPaper* pPaper = GetPaper();
    if (!pDoc || !pPaper)
        return FALSE;
    const CEffect& effect = pObj->m_effect;
    const BOOL bShadow = (effect.m_nFlags & CEffect::kFlagShadow) != 0;
    BOOL bFlipH = FALSE, bFlipV = FALSE;
    pObj->GetFlip(bFlipH, bFlipV);
    CRect r = pObj->m_rectTrack;
    r.NormalizeRect();
    // A text without width or height has nothing to render.
    if (r.Width() <= 0 || r.Height() <= 0)
        return FALSE;
    // Taken before the frame is shortened, because mirroring and turning pivot on the centre of
    // the whole frame.
    const CPoint centre = CPalObj::CentreOf(r);
    const double dAngle = pObj->m_dAngle;

    // The rectangle cut to the text, with room for its shadow.
    float fZoom = kConvertZoom;
    const int shadowY = bShadow ? static_cast<int>(effect.m_sizeShadow.cy * fZoom / 100.0f) : 0;
    const int height = pObj->TextHeightAt(this, fZoom);
    if (height > 0 && height + shadowY + CPalOleObj::kTextMargin < r.Height())
        r.bottom = r.top + height + shadowY + CPalOleObj::kTextMargin;

    // Where the picture lands: the cut rectangle as the object shows it, mirrored and turned.
    CRect target = r;
    // A text mirrored top to bottom sits at the lower end of its frame: with the centre at 50, a
    // cut rectangle from 0 to 40 lands at 60 to 100. Mirroring left to right needs nothing here,
    // since the width was not cut.
    if (bFlipV) {
        target.top = 2 * centre.y - r.bottom;
        target.bottom = 2 * centre.y - r.top;
    }
    POINT corners[4];
    RECT turned;
    CPalObj::GetRotatedCorners(target, centre, dAngle, corners, &turned);
    target = turned;

    r.OffsetRect(-r.left, -r.top);
    // 1000 by 1000 units give a budget of 300, which lowers the zoom from 400 to 300; 500 by 500
    // give 1200 and keep 400. The area is multiplied in 64 bits because a large frame could
    // overflow an int.
    const long long budget = kConvertBudget / (static_cast<long long>(r.Width()) * r.Height());
    if (budget < static_cast<long long>(fZoom))
        fZoom = static_cast<float>(budget);
    // The budget is a whole number, so this catches a budget of 0, which means an area above 300
    // million square units.
    if (fZoom < 1.0f)
        return FALSE;

    CDib* pPic = nullptr;
    CDib* pMsk = nullptr;
    if (!pObj->RenderText(this, fZoom, r, pPic, pMsk))
        return FALSE;
    std::unique_ptr<CDib> picture(pPic), mask(pMsk);
    // Worked out with the zoom really used, which may have dropped: an offset of 5 is 20 pixels at
    // 400 but 15 at 300.
    const CSize shadow(static_cast<int>(effect.m_sizeShadow.cx * fZoom / 100.0f),
                       static_cast<int>(effect.m_sizeShadow.cy * fZoom / 100.0f));
    {
        CClientDC dc(this);
        if (!pObj->BurnInEffects(&dc, picture.get(), mask.get(), bShadow ? &shadow : nullptr))
            return FALSE;
    }

    // Cut to the ink; the target loses the same margins, turned and scaled to page units.
    const CRect full(0, 0, picture->GetImgWidth(), picture->GetImgHeight());
    const CRect ink = InkBounds(mask.get());
    if (!ink.IsRectEmpty() && ink != full) {
        if (!picture->Crop(ink) || !mask->Crop(ink))
            return FALSE;
        // Frame and ink are turned about one centre by one angle, so the gap between their bounds
        // on each side is the margin lost by the cut.
        const CPoint c = CPalObj::CentreOf(full);
        RECT fullTurned, inkTurned;
        CPalObj::GetRotatedCorners(full, c, dAngle, corners, &fullTurned);
        CPalObj::GetRotatedCorners(ink, c, dAngle, corners, &inkTurned);
        const long long fw = std::max<long long>(fullTurned.right - fullTurned.left, 1);
        const long long fh = std::max<long long>(fullTurned.bottom - fullTurned.top, 1);
        const long long tw = target.Width(), th = target.Height();
        // Bitmap pixels become page units by the ratio of the target to the turned bitmap: 40
        // pixels cut from a width of 400 move the edge of a 100 unit target by 10. The sizes tw
        // and th were read before any edge moved, so opposite edges use the same scale.
        target.left += static_cast<int>((inkTurned.left - fullTurned.left) * tw / fw);
        target.top += static_cast<int>((inkTurned.top - fullTurned.top) * th / fh);
        target.right -= static_cast<int>((fullTurned.right - inkTurned.right) * tw / fw);
        target.bottom -= static_cast<int>((fullTurned.bottom - inkTurned.bottom) * th / fh);
    }
    // Turned only now, since the ink rectangle belongs to the unturned bitmap. Both bitmaps take
    // the same angle so that the mask still fits the picture.
    if (dAngle != 0.0 && (!picture->Rotate(-dAngle, 255) || !mask->Rotate(-dAngle, 0)))
        return FALSE;

    const CString strPicture = TempFilePath(kTempPicture);
    // Cleared first so that an older error is not reported as the cause; if saving fails without
    // setting errno, EIO stands in.
    errno = 0;
    if (!picture->SaveDibData(strPicture) || !mask->SaveDibData(ConAphpaFileName(strPicture))) {
        const int err = errno != 0 ? errno : EIO;
        CFileException(CFileException::OsErrorToException(err), err, strPicture).ReportError();
        return FALSE;
    }
    picture.reset();
    mask.reset();

    // The text objects leave the page into the record, which owns them from now on.
    std::vector<CPalObj*> taken;
    for (POSITION pos = m_selectionOrder.GetHeadPosition(); pos;)
        taken.push_back(static_cast<CPalObj*>(m_selectionOrder.GetNext(pos)));
    if (taken.empty())
        taken.push_back(pObj);
    auto* pUndo = new CPalUndo(UNDO_TEXT_TO_PICTURE);
    pUndo->SetPageOf(pDoc);
    pUndo->m_pSnapshots = new CObList;
    for (CPalObj* p : taken)
        InvalidatePalObj(p, TRUE, FALSE);
    // Cleared before the removal, so the selection keeps no object that has left the page; after
    // the insertion a filled selection then means the new picture.
    DeselectAllBut(nullptr, TRUE);
    for (CPalObj* p : taken) {
        // Each index counts in the list as the earlier removals left it: neighbours at 0 and 1 are
        // both recorded as 0. Putting them back therefore has to run in reverse, the last one
        // first.
        pUndo->m_indexes.push_back(pPaper->IndexOf(p));
        pPaper->RemoveObject(p);
        pUndo->m_pSnapshots->AddTail(p);
    }

    if (!InsertImageFile(strPicture, TRUE, TRUE, target.left, target.top, FALSE, FALSE) || m_selection.IsEmpty()) {
        // The texts go back where they were; nothing is recorded.
        for (size_t i = taken.size(); i-- > 0;) {
            pPaper->InsertAt(pUndo->m_indexes[i], taken[i]);
            SelectPalObj(taken[i], TRUE, TRUE);
        }
        // Emptied before the record is deleted, because the objects in it belong to the page
        // again.
        pUndo->m_pSnapshots->RemoveAll();
        delete pUndo;
        return FALSE;
    }
    auto* pNew = static_cast<CPalObj*>(m_selection.GetHead());
    // Called before and after SetRect so that both the place where the picture was inserted and
    // its final one are redrawn.
    InvalidatePalObj(pNew, TRUE, FALSE);
    pNew->SetName(kConvertedName);
    pNew->SetRect(target.left, target.top, target.right, target.bottom);
    InvalidatePalObj(pNew, TRUE, FALSE);
    pUndo->m_objects.AddTail(pNew);
    // The new picture's index is the last entry; those before it belong to the snapshots, in the
    // same order.
    pUndo->m_indexes.push_back(pPaper->IndexOf(pNew));
    pDoc->RecordUndo(pUndo);
    pDoc->SetModifiedFlag();
    return TRUE;
}

// ---- forwarded commands -----------------------------------------------------------------------------

LONG_PTR CPalView::ForwardToInPlace(BOOL bText, LONG code, LONG_PTR param)
{
    CPalItem* pItem = GetInPlaceItem();
    if (!pItem)
        return 0;
    try {
        return bText ? pItem->TextCommand(code, param) : pItem->CallMenuCom(code, 0, 0, 0);
    } catch (COleException* e) {
        // MFC throws its exceptions by pointer, so the handler has to delete them. A failed call
        // then ends in 0, the same answer as without an active item.
        e->Delete();
    } catch (COleDispatchException* e) {
        e->Delete();
    }
    return 0;
}

void CPalView::OnImageCode(UINT nID)
{
    using namespace PalViewTextImpl;
    ForwardToInPlace(FALSE, nID == ID_IMAGE_DEFORM_DIALOG ? kImageDeform : kImageGray, 0);
}

void CPalView::OnUpdateImageCode(CCmdUI* pCmdUI)
{
    // Deform and Grey act on a page picture edited in place, and on nothing else.
    CPalItem* pItem = GetInPlaceItem();
    pCmdUI->Enable(pItem && pItem->GetOwner() && pItem->GetOwner()->GetKind() == CPalObj::kKindImage);
}

void CPalView::OnTextCode(UINT nID)
{
    LONG_PTR param = 0;
    const LONG code = PalViewTextImpl::TextCodeOf(nID, param);
    ForwardToInPlace(TRUE, code, param);
}

void CPalView::OnUpdateTextCode(CCmdUI* pCmdUI)
{
    CPalItem* pItem = GetInPlaceItem();
    if (!pItem || pItem->GetOwner() == nullptr || pItem->GetOwner()->GetKind() != CPalObj::kKindText)
        return;
    const UINT nID = pCmdUI->m_nID;
    // The view keeps no copy of these states: the active control is asked each time the command is
    // updated.
    if (nID == ID_TEXT_CODE_2)
        pCmdUI->SetCheck(ForwardToInPlace(TRUE, textctl::TXT_IS_BOLD, 0) != 0 ? 1 : 0);
    else if (nID == ID_TEXT_CODE_4)
        pCmdUI->SetCheck(ForwardToInPlace(TRUE, textctl::TXT_IS_ITALIC, 0) != 0 ? 1 : 0);
    else if (nID >= ID_TEXT_CHOICE_0)
        pCmdUI->SetCheck(ForwardToInPlace(TRUE, textctl::TXT_GET_ALIGN, 0) ==
                                 static_cast<LONG_PTR>(nID - ID_TEXT_CHOICE_0)
                             ? 1
                             : 0);
}
