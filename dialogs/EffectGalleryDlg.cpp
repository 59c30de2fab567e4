/*
 * Shows a picture next to small previews of one effect category and applies the preview the user
 * clicks. The previews are bitmap files: whenever the category or the picture changes,
 * GenerateVariants empties the effects folder, writes the files anew and has the browser panel
 * reload them. Effects run inside the image control through RunEffect, and undo and redo are asked
 * of the control too; the dialog itself keeps just the category and a modified flag. OnCreate
 * builds the child windows, OnInitDialog then lays them out and loads the picture, and OnOK stores
 * a modified result before the dialog closes.
 */
#include "dialogs/EffectGalleryDlg.h"

#include <memory>

#include "app/Aid.h"
#include "dialogs/PreviewFolders.h"
#include "dibcore/Dib.h"
#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "frame/MainFrm.h"
#include "frame/Navigator.h"
#include "imagectl/ImageCommands.h"
#include "view/PalView.h"

namespace effectgallery {
namespace {
constexpr char kFolderName[] = "Effects";
constexpr int kPanelGap = 3;
constexpr int kPanelTop = 5;
constexpr int kPanelBottom = 6;
constexpr int kViewerTop = 4;
constexpr UINT kReBarExtraStyle = 0x8;
// The same -1 that FirstSelectedVariant returns when nothing is selected, so the control sees one
// value for "no variant".
constexpr SHORT kNoPreset = -1;

// The toolbar: 21 entries, the last a separator that the zoom combo covers.
// clang-format off
constexpr UINT kButtons[CEffectGalleryDlg::kToolbarEntries] = {
    CEffectGalleryDlg::ID_OVERVIEW, ID_SEPARATOR, CEffectGalleryDlg::ID_UNDO, CEffectGalleryDlg::ID_REDO,
    ID_SEPARATOR, 32850, 32851, 32852, 32853, ID_SEPARATOR, 32854, 32855, 32856, ID_SEPARATOR,
    32857, 32858, 32859, 32861, 32862, ID_SEPARATOR, ID_SEPARATOR};
// clang-format on
constexpr UINT kDropDownButtons[] = {32850, 32851, 32852, 32853, 32856, 32857, 32858, 32859, 32861, 32862};
// 32850 + 6 = 32856, the one button whose arrow opens a menu instead of going straight to an
// effect dialog.
constexpr UINT kFuzzyButton = CEffectGalleryDlg::ID_CATEGORY_FIRST + effectFuzzy;
} // namespace
} // namespace effectgallery

// The category range runs over 32850..32862 without a gap, so its handlers also cover 32860;
// CategoryOfCommand sorts that number out.
BEGIN_MESSAGE_MAP(CEffectGalleryDlg, CDialog)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_MESSAGE(WM_KICKIDLE, &CEffectGalleryDlg::OnKickIdle)
ON_COMMAND_RANGE(CEffectGalleryDlg::ID_CATEGORY_FIRST, CEffectGalleryDlg::ID_CATEGORY_LAST,
                 &CEffectGalleryDlg::OnCategory)
ON_UPDATE_COMMAND_UI_RANGE(CEffectGalleryDlg::ID_CATEGORY_FIRST, CEffectGalleryDlg::ID_CATEGORY_LAST,
                           &CEffectGalleryDlg::OnUpdateCategory)
ON_COMMAND(CEffectGalleryDlg::ID_OVERVIEW, &CEffectGalleryDlg::OnOverview)
ON_UPDATE_COMMAND_UI(CEffectGalleryDlg::ID_OVERVIEW, &CEffectGalleryDlg::OnUpdateOverview)
ON_COMMAND(CEffectGalleryDlg::ID_UNDO, &CEffectGalleryDlg::OnUndo)
ON_UPDATE_COMMAND_UI(CEffectGalleryDlg::ID_UNDO, &CEffectGalleryDlg::OnUpdateUndo)
ON_COMMAND(CEffectGalleryDlg::ID_REDO, &CEffectGalleryDlg::OnRedo)
ON_UPDATE_COMMAND_UI(CEffectGalleryDlg::ID_REDO, &CEffectGalleryDlg::OnUpdateRedo)
ON_COMMAND(CEffectGalleryDlg::ID_FUZZY_COLOUR, &CEffectGalleryDlg::OnFuzzyColour)
ON_UPDATE_COMMAND_UI(CEffectGalleryDlg::ID_FUZZY_COLOUR, &CEffectGalleryDlg::OnUpdateAlways)
ON_COMMAND(CEffectGalleryDlg::ID_FUZZY_DIALOG, &CEffectGalleryDlg::OnFuzzyDialog)
ON_UPDATE_COMMAND_UI(CEffectGalleryDlg::ID_FUZZY_DIALOG, &CEffectGalleryDlg::OnUpdateAlways)
END_MESSAGE_MAP()

CEffectGalleryDlg::CEffectGalleryDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CEffectGalleryDlg::~CEffectGalleryDlg()
{
    // The window has to go while the child window members still exist and this class still
    // receives its messages; in a base class destructor both would be gone.
    if (m_hWnd)
        DestroyWindow();
}

int CEffectGalleryDlg::CategoryOfCommand(UINT nID)
{
    // 32860 would be the 2-D rotation, which has no button: nothing selects it.
    if (nID < ID_CATEGORY_FIRST || nID > ID_CATEGORY_LAST || nID == ID_CATEGORY_FIRST + effectRotate)
        return -1;
    // For example 32856 gives 6, effectFuzzy.
    return static_cast<int>(nID - ID_CATEGORY_FIRST);
}

CString CEffectGalleryDlg::VariantPath(const CString& folder, int p)
{
    // Numbers in the names start at 1 and have two digits: p = 0 ends in 01.bmp, p = 9 in 10.bmp.
    // The padding keeps alphabetical order equal to variant order up to 99.
    CString prefix, name;
    prefix.LoadString(IDS_VARIANT_PREFIX);
    name.Format("%s%02d.bmp", prefix.GetString(), p + 1);
    return folder + "/" + name;
}

SHORT CEffectGalleryDlg::RunEffect(SHORT nCategory, SHORT nIndex, SHORT nAction)
{
    // Callers read 0 as "nothing was applied", so a missing control leaves the picture state and
    // the modified flag alone.
    return HasControl() ? m_wndViewer.m_wndImage.DoEffect(nCategory, nIndex, nAction) : 0;
}

int CEffectGalleryDlg::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    using namespace effectgallery;
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_wndViewer.Create(this);
    if (!m_wndReBar.Create(this, RBS_BANDBORDERS, kReBarStyle, AFX_IDW_REBAR))
        return -1;
    m_wndReBar.SetBarStyle(m_wndReBar.GetBarStyle() | kReBarExtraStyle);
    // Without the toolbar the window still opens, but the browser panel is not created. OnSize,
    // OnInitDialog and OnPaint therefore test its handle before they use it.
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY,
                               CRect(0, 0, 0, 0), IDR_TOOLBAR) ||
        !m_wndToolBar.LoadBitmapId(IDB_TOOLBAR))
        return 0;
    // Keeps the dialog as the receiver of the toolbar's commands although the bar is placed inside
    // the rebar below.
    m_wndToolBar.SetOwnerWnd(this);
    // Splits a drop-down button in two: the face still sends its command, which picks the
    // category, and the arrow sends TBN_DROPDOWN, handled in OnNotify.
    m_wndToolBar.SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    m_wndToolBar.SetButtons(kButtons, kToolbarEntries);
    // Comes after SetButtons because the index is looked up among the buttons already set. Lens
    // and emboss, 32854 and 32855, get no arrow, in line with ApplyDropDown.
    for (UINT id : kDropDownButtons) {
        const int i = m_wndToolBar.CommandToIndex(id);
        m_wndToolBar.SetButtonStyle(i, m_wndToolBar.GetButtonStyle(i) | TBSTYLE_DROPDOWN);
    }
    // Entry 20 is the last of the 21, the separator kept free for the combo.
    m_wndToolBar.AddComboBox(kZoomEntry, CZoomCombo::kFullList);
    m_pZoomCombo = &m_wndToolBar.m_wndZoom;
    m_pZoomCombo->SetTargetWnd(&m_wndViewer);
    m_wndViewer.m_pZoomCombo = m_pZoomCombo;
    m_wndViewer.m_bPanMode = TRUE;
    if (HasControl())
        m_wndViewer.m_wndImage.SetViewStatus(1); // clicks go to the pane, which pans
    m_wndReBar.AddBar(&m_wndToolBar, nullptr, nullptr, kBandStyle);
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    // Registered before the panel is created, so the panel has its owner from the start.
    m_wndBrowser.m_pOwners[slotEffectGallery] = this;
    m_wndBrowser.Create(this);
    return 0;
}

void CEffectGalleryDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // WM_SIZE can arrive while OnCreate is still running, before both panes exist.
    if (m_wndViewer.m_hWnd && m_wndBrowser.m_hWnd)
        LayoutChildren();
}

void CEffectGalleryDlg::LayoutChildren()
{
    using namespace effectgallery;
    // The bars go first because the height of the rebar, read below, sets where the panes begin.
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    int hr = 0;
    if (m_wndReBar.m_hWnd) {
        CRect bar;
        m_wndReBar.GetWindowRect(&bar);
        hr = bar.Height();
    }
    int ho = 0;
    CWnd* ok = GetDlgItem(IDOK);
    CWnd* cancel = GetDlgItem(IDCANCEL);
    if (ok) {
        CRect r;
        ok->GetWindowRect(&r);
        ho = r.Height();
        // The button centres sit at 0.382 of the width from either side: with a client width of
        // 1000, OK is centred near 382 and Cancel near 618.
        ok->MoveWindow(client.left + static_cast<int>(kGoldenSection * W) - r.Width() / 2,
                       client.bottom - r.Height(), r.Width(), r.Height());
    }
    if (cancel) {
        CRect r;
        cancel->GetWindowRect(&r);
        cancel->MoveWindow(client.right - static_cast<int>(kGoldenSection * W) - r.Width() / 2,
                           client.bottom - r.Height(), r.Width(), r.Height());
    }
    // With a client height of 700, a rebar of 40 and buttons of 25, the panel starts at 45 and is
    // 629 high, ending one pixel above the buttons. The viewer starts at 44 and is 631 high,
    // ending exactly at them.
    m_wndBrowser.MoveWindow(client.left + kPanelGap, client.top + hr + kPanelTop, kPanelWidth,
                            H - hr - ho - kPanelBottom);
    m_wndViewer.MoveWindow(client.left + kViewerLeft, client.top + hr + kViewerTop, W - kViewerLeft,
                           H - hr - ho - kViewerTop);
    Invalidate(); // the panel's frame moves with it
}

BOOL CEffectGalleryDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The whole screen as the window manager gives it, its title bar and panels left out; the
    // children follow every size it gives (OnSize).
    ShowWindow(SW_SHOWMAXIMIZED);
    if (!m_wndViewer.m_hWnd || !m_wndBrowser.m_hWnd)
        return TRUE;
    LayoutChildren();
    m_wndViewer.ShowWindow(SW_SHOW);
    m_wndBrowser.ShowWindow(SW_SHOW);
    if (HasControl()) {
        m_wndViewer.m_wndImage.ShowWindow(SW_SHOW);
        if (!m_strPicture.IsEmpty())
            m_wndViewer.LoadPicture(m_strPicture, m_bFrame);
    }
    m_strEffectsFolder = MvPreviewFolder(effectgallery::kFolderName);
    // The panel must know the folder before GenerateVariants asks it to rebuild, and the picture
    // must be loaded by then, since the variants are made from what the control holds.
    m_wndBrowser.SetFolder(m_strEffectsFolder);
    GenerateVariants();
    return TRUE;
}

int CEffectGalleryDlg::MakeVariantFiles(const CDib& picture, int category, COLORREF fuzzyColour, SIZE box,
                                        const CString& folder)
{
    CDib base;
    // The effects work on a reduced copy, so the caller's picture stays untouched and the cost per
    // variant does not depend on its full size. An invalid picture or a failed copy gives 0 files.
    if (!picture.IsValid() || !base.CopyDib(&picture) || !base.CreateThumbail(box))
        return 0;
    const int n = EffectVariantCount(category);
    int written = 0;
    for (int p = 0; p < n; ++p) {
        CDib variant;
        // Each variant starts from the same thumbnail; reusing one picture would pile the effects
        // on top of each other.
        if (!variant.CopyDib(&base))
            break;
        // The result is not tested: a refused variant still gets its file, so that file number p +
        // 1 keeps standing for variant p.
        ApplyEffectVariant(variant, category, p, fuzzyColour);
        // These change the size: back into the thumbnail box.
        if (category == effectTwist || category == effectRotate || category == effectRotate3D)
            variant.CreateThumbail(box);
        if (variant.SaveDibData(VariantPath(folder, p)))
            ++written;
    }
    return written;
}

void CEffectGalleryDlg::GenerateVariants()
{
    if (m_strEffectsFolder.IsEmpty())
        return;
    // Cleared first because categories can differ in their number of variants, and leftovers of a
    // longer one would show up among the new files.
    CAid::DeleteFolderFiles(m_strEffectsFolder);
    // Without a picture the control hands out no pointer: no variants then.
    const auto* picture =
        HasControl() ? reinterpret_cast<const CDib*>(m_wndViewer.m_wndImage.GetDibPointer()) : nullptr;
    // The pointer is used within this call only and passed on as const; MakeVariantFiles takes its
    // own copy.
    if (picture) {
        COLORREF fuzzy = 0;
        // The fuzzy previews depend on a colour the control keeps, so it is read anew on every
        // rebuild.
        if (m_nCategory == effectFuzzy)
            fuzzy = static_cast<COLORREF>(
                m_wndViewer.m_wndImage.CallMenuCom(imagectl::CMD_GET_FUZZY_COLOR, 0, 0, 0));
        MakeVariantFiles(*picture, m_nCategory, fuzzy, m_wndBrowser.m_sizeThumbBox, m_strEffectsFolder);
    }
    // Runs without a picture too, so that the panel drops thumbnails whose files were just
    // deleted.
    if (m_wndBrowser.m_hWnd)
        m_wndBrowser.RebuildThumbnails();
}

void CEffectGalleryDlg::AfterEffect()
{
    // An effect such as a twist can change the picture's size, so the layout is brought up to date
    // before the overview is. The new previews are made from the changed picture, which means that
    // a second click adds to the first effect.
    m_wndViewer.UpdateLayout();
    m_bModified = TRUE;
    m_wndViewer.UpdateOverview();
    GenerateVariants();
}

void CEffectGalleryDlg::ApplyVariant(int index)
{
    // An effect that was not applied (no picture) changes nothing and is not a modification.
    if (RunEffect(static_cast<SHORT>(m_nCategory), static_cast<SHORT>(index), imagectl::EFFECT_ACTION_PRESET))
        AfterEffect();
}

int CEffectGalleryDlg::FirstSelectedVariant() const
{
    CListCtrl* list = m_wndBrowser.GetActiveList();
    // A missing list and an empty selection both give -1. With several items selected, the first
    // one counts.
    return list && list->m_hWnd ? list->GetNextItem(-1, LVNI_SELECTED) : -1;
}

void CEffectGalleryDlg::OnCategory(UINT nID)
{
    const int category = CategoryOfCommand(nID);
    if (category < 0)
        return;
    m_nCategory = category;
    // A category button only exchanges the previews; the picture changes when a variant is
    // clicked.
    GenerateVariants();
}

void CEffectGalleryDlg::OnUpdateCategory(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(CategoryOfCommand(pCmdUI->m_nID) == m_nCategory ? 1 : 0);
}

void CEffectGalleryDlg::OnOverview()
{
    m_wndViewer.m_bShowOverview = !m_wndViewer.m_bShowOverview;
    m_wndViewer.ShowOverview();
}

void CEffectGalleryDlg::OnUpdateOverview(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_wndViewer.m_bShowOverview ? 1 : 0);
}

void CEffectGalleryDlg::UndoRedo(LONG code)
{
    if (!HasControl())
        return;
    // The previews are rebuilt because their source picture has just changed.
    m_wndViewer.m_wndImage.CallMenuCom(code, 0, 0, 0);
    GenerateVariants();
    m_wndViewer.UpdateLayout();
    m_wndViewer.UpdateOverview();
}

void CEffectGalleryDlg::OnUndo()
{
    UndoRedo(imagectl::CMD_UNDO);
}

void CEffectGalleryDlg::OnRedo()
{
    UndoRedo(imagectl::CMD_REDO);
}

void CEffectGalleryDlg::OnUpdateUndo(CCmdUI* pCmdUI)
{
    // Asked of the control at every idle update, so the dialog has no undo state of its own to
    // keep in step.
    pCmdUI->Enable(HasControl() && m_wndViewer.m_wndImage.CallMenuCom(imagectl::CMD_CAN_UNDO, 0, 0, 0) != 0);
}

void CEffectGalleryDlg::OnUpdateRedo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasControl() && m_wndViewer.m_wndImage.CallMenuCom(imagectl::CMD_CAN_REDO, 0, 0, 0) != 0);
}

void CEffectGalleryDlg::OnFuzzyColour()
{
    // A chosen colour counts as a setting, not as an edit: the fuzzy previews are shown with it,
    // but the modified flag and the viewer are left as they are.
    if (RunEffect(effectFuzzy, effectgallery::kNoPreset, imagectl::EFFECT_ACTION_COLOR)) {
        m_nCategory = effectFuzzy;
        GenerateVariants();
    }
}

void CEffectGalleryDlg::OnFuzzyDialog()
{
    // A selected index means a fuzzy variant only while the fuzzy previews are shown. With
    // contrast shown and its third variant selected, passing 2 would start the dialog from an
    // unrelated preset.
    const int p = m_nCategory == effectFuzzy ? FirstSelectedVariant() : effectgallery::kNoPreset;
    if (RunEffect(effectFuzzy, static_cast<SHORT>(p), imagectl::EFFECT_ACTION_DIALOG))
        AfterEffect();
}

void CEffectGalleryDlg::OnUpdateAlways(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void CEffectGalleryDlg::ApplyDropDown(UINT nID)
{
    using namespace effectgallery;
    const int category = static_cast<int>(nID) - static_cast<int>(ID_CATEGORY_FIRST);
    // These two have no drop-down action, so nothing happens even if a notification names them.
    if (category == effectLens || category == effectEmbossFilter)
        return;
    if (nID == kFuzzyButton) {
        CRect rect;
        // TB_GETRECT takes the command ID and fills in toolbar coordinates, while the menu needs
        // screen coordinates to open under the button.
        if (!m_wndToolBar.SendMessage(TB_GETRECT, nID, reinterpret_cast<LPARAM>(&rect)))
            return;
        m_wndToolBar.ClientToScreen(&rect);
        CMenu menu;
        if (!menu.LoadMenu(IDR_FUZZY_MENU))
            return;
        if (CMenu* popup = menu.GetSubMenu(0))
            popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN, rect.left, rect.bottom, this);
        return;
    }
    // As in OnFuzzyDialog, the selection counts only if the arrow belongs to the category on show.
    // The category itself stays as it was, so AfterEffect rebuilds the previews already in view.
    const int p =
        nID == ID_CATEGORY_FIRST + static_cast<UINT>(m_nCategory) ? FirstSelectedVariant() : kNoPreset;
    if (RunEffect(static_cast<SHORT>(category), static_cast<SHORT>(p), imagectl::EFFECT_ACTION_DIALOG))
        AfterEffect();
}

BOOL CEffectGalleryDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    // Both the ANSI and the Unicode request go to the main frame, which supplies the texts. With
    // another main window they fall through to the base class.
    if (nm && (nm->code == TTN_NEEDTEXTA || nm->code == TTN_NEEDTEXTW)) {
        if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            return main->GetToolTipText(nm, pResult);
    }
    if (nm && nm->code == TBN_DROPDOWN && nm->idFrom == IDR_TOOLBAR) {
        // For this notification iItem holds the command ID of the button, not its position.
        ApplyDropDown(static_cast<UINT>(reinterpret_cast<NMTOOLBAR*>(lParam)->iItem));
        *pResult = TBDDRET_DEFAULT;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT CEffectGalleryDlg::OnKickIdle(WPARAM, LPARAM)
{
    // A dialog's toolbar gets no idle updates from a frame window, so checks and undo states would
    // go stale without this. TRUE greys buttons whose command has no handler.
    if (m_wndToolBar.m_hWnd)
        m_wndToolBar.OnUpdateCmdUI(this, TRUE);
    return 0;
}

void CEffectGalleryDlg::OnOK()
{
    // An unmodified picture is not written anywhere; OK then just closes.
    if (HasControl() && m_bModified) {
        CImageWnd& ctl = m_wndViewer.m_wndImage;
        const CString file = ctl.GetImageFile();
        // Mode 0 hands the control's file to the first selected page object. An empty selection,
        // or one that is not a picture object, is passed over.
        if (m_nResultMode == 0) {
            CPalView* view = MvActivePalView();
            if (view && !view->m_selection.IsEmpty())
                if (auto* obj = dynamic_cast<CPalOleObj*>(static_cast<CObject*>(view->m_selection.GetHead())))
                    if (CPalItem* item = obj->GetItem())
                        item->ChangeImage(file);
        } else if (m_nResultMode == 1) {
            const CString target = CAid::GetWritablePath(m_strPicture);
            if (target.IsEmpty()) {
                CDialog::OnOK();
                return;
            }
            // A failed write keeps the gallery open with the result still to be saved.
            if (!ctl.ExploreFile(target)) {
                CString text;
                AfxFormatString1(text, IDS_SAVE_FAILED, target);
                AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
                return;
            }
            auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
            CImageBrowserDlg* panel = main ? main->m_dlgBrowserBar.GetBrowser() : nullptr;
            // Only a picture overwritten in place makes its thumbnail in the main browser
            // outdated; a result written to another path does not.
            if (target == m_strPicture && panel && panel->GetActiveList()) {
                const int item = panel->GetActiveList()->GetNextItem(-1, LVNI_SELECTED);
                if (item >= 0)
                    panel->RefreshThumbnail(item);
            }
        }
        // Not reached after a failed write, so a second OK tries the save again.
        m_bModified = FALSE;
    }
    CDialog::OnOK();
}

void CEffectGalleryDlg::OnPaint()
{
    CPaintDC dc(this);
    if (!m_wndBrowser.m_hWnd)
        return;
    CRect r;
    m_wndBrowser.GetWindowRect(&r);
    ScreenToClient(&r);
    // The frame is drawn on the dialog itself, one pixel outside the panel, because the panel's
    // own window would cover anything drawn within it.
    r.InflateRect(1, 1);
    dc.Draw3dRect(&r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
}

void CEffectGalleryDlg::OnDestroy()
{
    CDialog::OnDestroy();
    CAid::DeleteFolderFiles(m_strEffectsFolder);
}
