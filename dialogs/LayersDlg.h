// The layers pane: one thumbnail per object of the current page, in the page's order, written as
// files into the editor's "Layers" folder and shown by a browser panel; its selection and the page
// view's follow each other, and its toolbar gives the main window's stacking and delete commands.
#pragma once

#include <vector>

#include "browser/BrowserOwner.h"
#include "browser/ImageBrowserDlg.h"
#include "frame/ComboToolBar.h"
#include "platform/Afx.h"

class CDib;
class CPalObj;
class CPalView;

class CLayersDlg : public CDialog, public CBrowserOwner {
public:
    static constexpr UINT IDD = 26612;
    static constexpr UINT IDB_LAYER_FRAME = 24224;
    static constexpr UINT IDB_LAYERS_TOOLBAR = 24225;
    static constexpr UINT ID_OBJECT_BRING_FORWARD = 32779;
    static constexpr UINT ID_OBJECT_SEND_BACKWARD = 32780;
    static constexpr UINT ID_OBJECT_BRING_TO_FRONT = 32777;
    static constexpr UINT ID_OBJECT_SEND_TO_BACK = 32778;
    static constexpr UINT ID_EDIT_CLEAR = 57632;
    static constexpr int kCell = 73;
    static constexpr int kThumbBox = 68;
    static constexpr int kSpacingX = 89;
    static constexpr int kSpacingY = 93;

    explicit CLayersDlg(CWnd* pParent = nullptr);
    ~CLayersDlg() override;

    BOOL Create(CWnd* pParentWnd);
    // After a redraw of the page: rebuilds the list while the pane is shown and something changed.
    void Refresh();
    // The view's selection shown in the list (only while the pane is shown).
    void SyncSelectionFromView();
    // The list's selection given to the view (the panel calls it on clicks and arrow keys).
    void ApplySelectionToView() override;
    BOOL IsObjectSelected(int index) override;
    // The list item of the page's first selected object (the panel keeps it in view on a resize).
    int FirstSelectedObjectItem() override;
    BOOL HandleShortcutKeys(MSG* pMsg) override;
    // Writes one file per object of the page; TRUE when a cached layer picture had to be built.
    BOOL WriteLayerThumbnails();

    // The angle that turns an object of the given angle (radians) upright, in degrees within
    // (-180, 180].
    static double UprightAngle(double radians);
    // The file name of object n (1-based) of count: padded to the digits of count, two at least,
    // so that the panel's name order is the page's order.
    static CString LayerFileName(int n, int count);
    // The page object that list item i shows (null for an item that names no object of the page).
    CPalObj* ObjectOfItem(int item);
    // The same as a place among count objects: -1 for an item that names none.
    int ObjectIndexOfItem(int item, int count) const;

    CImageBrowserDlg m_wndList;
    CDialogToolBar m_wndToolBar;
    CRect m_rectList;
    CString m_strLayersFolder;
    BOOL m_bDirty = FALSE;
    // What the last WriteLayerThumbnails did: the picture written at each place, the places
    // written, and whether the files were named anew (another number of objects).
    std::vector<const CDib*> m_written;
    std::vector<int> m_changed;
    BOOL m_bNamesChanged = TRUE;
    // The folder's change time after that write (nanoseconds).
    long long m_nFolderStamp = 0;

protected:
    // A pane is not ended by Enter or Escape.
    void OnOK() override {}
    void OnCancel() override {}
    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The active view of the main window, and its current page's objects from the head.
    static CPalView* ActiveView();
    static std::vector<CPalObj*> PageObjects(CPalView* pView);
    // The object's picture as the list shows it, upright and reduced to the thumbnail box.
    static CDib* BuildLayerPicture(CPalView* pView, CPalObj* pObj);

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
