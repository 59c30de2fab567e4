// The container side: a document whose items each embed an object (a control) created by class
// id, and the items' life: loaded, active in place in a view, active with the user interface,
// back to loaded; drawing of an inactive item from the recording of its last look; saving of
// the document as the stream "Contents" plus one storage per item.
#pragma once

#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ole/Dispatch.h"
#include "platform/ole/OleObject.h"
#include "platform/ole/Storage.h"
#include "platform/window/Clipboard.h"
#include "platform/window/DocView.h"

class COleDataSource;
class COleDataObject;

class COleDocument;
class COleClientItem;
class CMenu;

// The commands of an object's verbs: ID_OLE_VERB_FIRST + n runs verb n of the selected item.
constexpr UINT ID_OLE_VERB_LAST = ID_OLE_VERB_FIRST + 15;

enum OLE_NOTIFICATION {
    OLE_CHANGED = 0,
    OLE_SAVED = 1,
    OLE_CLOSED = 2,
    OLE_RENAMED = 3,
    OLE_CHANGED_STATE = 4,
    OLE_CHANGED_ASPECT = 5,
};

// Something a COleDocument holds.
// What "Object Descriptor" holds: the object's class, the aspect it is shown in, its extent and
// the point of the object that was grabbed (both HIMETRIC).
struct OBJECTDESCRIPTOR {
    DWORD cbSize;
    CLSID clsid;
    DWORD dwDrawAspect;
    SIZE sizel;
    POINT pointl;
    DWORD dwStatus;
};

class CDocItem : public CCmdTarget {
    DECLARE_DYNAMIC(CDocItem)
public:
    COleDocument* GetDocument() const { return m_pDocument; }
    // A blank item is not written when the document is saved.
    virtual BOOL IsBlank() const { return FALSE; }

    COleDocument* m_pDocument = nullptr;
};

class COleClientItem : public CDocItem, public COleObjectRoot {
    DECLARE_DYNAMIC(COleClientItem)
public:
    enum ItemState { emptyState, loadedState, openState, activeState, activeUIState };

    // Registers the item with the document (when given).
    explicit COleClientItem(COleDocument* pContainerDoc = nullptr);
    ~COleClientItem() override;

    // Creates the object of a registered class and embeds it; FALSE when that fails.
    BOOL CreateNewItem(REFCLSID clsid);

    // ---- through data objects (the clipboard, drag and drop) ----
    // Adds the item's formats to a source: "Embedded Object" (the object's class and saved state,
    // as an item record carries them) and "Object Descriptor" (class, aspect and extent). No
    // picture format: a paste into this program still takes the program's own format first.
    // Throws COleException when the object cannot save its state.
    void GetClipboardData(COleDataSource* pDataSource, BOOL bIncludeLink = FALSE, LPPOINT lpOffset = nullptr,
                          LPSIZE lpSize = nullptr);
    // Whether the data offers an embedded object to make an item from.
    static BOOL CanCreateFromData(COleDataObject* pDataObject);
    // Makes the object from the data's "Embedded Object", its class checked as for an archive's
    // record (IsAcceptableClass); FALSE, the item staying empty, when there is none or it is refused.
    BOOL CreateFromData(COleDataObject* pDataObject);
    // Makes an item with no object that shows the data's picture (CF_DIB) as its recorded look;
    // FALSE, the item staying empty, when the data offers no picture or a damaged one.
    BOOL CreateStaticFromData(COleDataObject* pDataObject);
    // The same from a packed picture's bytes (header, colours, rows).
    BOOL SetStaticPicture(std::vector<BYTE> picture);
    BOOL IsStatic() const { return !m_lpObject && !m_staticPicture.empty(); }
    // Brings the recorded look up to date with the object as it is now.
    void UpdateLink();
    // The object's state as bytes (what it saves into a storage of its own), to be given back
    // later; FAILED without an object or when it cannot save.
    HRESULT SaveObjectState(std::vector<BYTE>& bytes) const;
    // The object takes the state saved before and its recorded look follows; FALSE without an
    // object or when it refuses the state (it keeps its own then).
    BOOL LoadObjectState(const std::vector<BYTE>& bytes);
    // The formats' numbers, registered by name.
    static CLIPFORMAT EmbeddedObjectFormat();
    static CLIPFORMAT ObjectDescriptorFormat();
    // The end of every creation (a new object, or one read from an archive), with its status;
    // TRUE when the item is usable.
    virtual BOOL FinishCreate(SCODE sc);
    // Whether a record read from an archive may make an object of that class; a refused class
    // is an archive error. The base takes any registered class.
    virtual BOOL IsAcceptableClass(REFCLSID clsid);

    UINT GetItemState() const { return m_nItemState; }
    BOOL IsInPlaceActive() const { return m_nItemState == activeState || m_nItemState == activeUIState; }
    BOOL IsModified() const;
    BOOL IsBlank() const override { return m_lpObject == nullptr; }
    // The number that names the item's storage ("Embedding <n>").
    DWORD GetItemNumber() const { return m_dwItemNumber; }

    // Runs a verb; the primary verb activates the object in place inside pView.
    virtual BOOL DoVerb(LONG nVerb, CView* pView, MSG* lpMsg = nullptr);
    // The verbs the object offers a menu, empty without an object or verbs.
    std::vector<OLEVERB> GetVerbs() const;
    // The object's type name for users (USERCLASSTYPE_SHORT for a menu), empty when it has none.
    CString GetUserType(DWORD nFormOfType = USERCLASSTYPE_SHORT) const;
    // Ends activation; with OLECLOSE_SAVEIFDIRTY a modified object is saved into the document.
    void Close(OLECLOSE dwCloseOption = OLECLOSE_SAVEIFDIRTY);
    void Deactivate();
    void DeactivateUI();
    // The object's window while it is active in place, null otherwise.
    CWnd* GetInPlaceWindow();
    // Closes the object if it runs and lets it go; the item stays, empty.
    virtual void Release(OLECLOSE dwCloseOption = OLECLOSE_NOSAVE);
    // Releases the object, leaves the document and (bAutoDelete) frees the item.
    void Delete(BOOL bAutoDelete = TRUE);

    // The extent the object had at its last load or change, or that of a static item's look / asked
    // of the object now (HIMETRIC).
    BOOL GetCachedExtent(LPSIZE lpSize, DVASPECT nDrawAspect = DVASPECT_CONTENT);
    BOOL GetExtent(LPSIZE lpSize, DVASPECT nDrawAspect = DVASPECT_CONTENT);
    // Draws the object scaled to lpBounds: a running object draws itself now (through its view
    // object), so what was set on it just before shows; a static item plays its look. FALSE when
    // there is neither.
    BOOL Draw(CDC* pDC, LPCRECT lpBounds, DVASPECT nDrawAspect = DVASPECT_CONTENT);
    // Tells an active object its place in the view (default: OnGetItemPosition).
    void SetItemRects(LPCRECT lpPosRect = nullptr, LPCRECT lpClipRect = nullptr);
    CView* GetActiveView() const { return m_pView; }

    // Overridables.
    virtual void OnChange(OLE_NOTIFICATION nCode, DWORD dwParam);
    // The item's place in the active view's client area; the base puts it at the origin with the
    // size of its extent.
    virtual void OnGetItemPosition(CRect& rPosition);
    // The object asks for a new place; the base grants it.
    virtual BOOL OnChangeItemPosition(const CRect& rectPos);
    virtual void OnActivate();
    virtual void OnActivateUI();
    virtual void OnDeactivateUI(BOOL bUndoable);
    virtual void OnDeactivate();
    // The item's record: in the document's "Contents" its number, the object's state going into
    // the item's own storage; in any other archive (an in-memory copy) the object's class and
    // state follow inline, and loading makes a new object from them. While the document reads a
    // file (m_lpLoadingStg), the number names the storage the object loads from and stays the
    // item's number.
    void Serialize(CArchive& ar) override;

    // The item as a COM object: an interface asked of it is first offered to the hook.
    virtual LPUNKNOWN GetInterfaceHook(const void* piid);
    DWORD ExternalAddRef();
    DWORD ExternalRelease();
    DWORD ExternalQueryInterface(const void* iid, LPVOID* ppvObj);
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override;

    LPOLEOBJECT m_lpObject = nullptr;

protected:
    // Notes the object's extent after a load or a change. Its look is not recorded: the object
    // draws itself whenever it is drawn, and a recording would copy a whole picture each time.
    void UpdateCache();
    void SetState(UINT nState);
    // An item record: 0 no object, 1 an object's class and state, 2 a static item's picture.
    static constexpr UINT kStaticRecord = 2;
    void WriteItemFlat(CArchive& ar);
    void ReadItemFlat(CArchive& ar);
    // Makes the object of the class from its saved state; an archive error when the class is
    // refused or its object refuses the state.
    void LoadObject(REFCLSID clsid, IStorage* pStg);
    void ReadItemFromStorage(IStorage* pRoot, DWORD number);

    // The site the object talks to.
    class XSite : public IOleClientSite {
    public:
        HRESULT QueryInterface(REFIID riid, void** ppv) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT SaveObject() override;
        HRESULT GetWindowContext(HWND* phwndParent, RECT* prcPosRect) override;
        BOOL MessageReflect() override { return FALSE; }
        HRESULT OnInPlaceActivate() override;
        HRESULT OnUIActivate() override;
        HRESULT OnUIDeactivate(BOOL fUndoable) override;
        HRESULT OnInPlaceDeactivate() override;
        HRESULT OnPosRectChange(LPCRECT lprcPosRect) override;
        void OnViewChange(DVASPECT dwAspect) override;
        void OnDataChange() override;
        COleClientItem* Item() { return m_pItem; }
        COleClientItem* m_pItem = nullptr;
    } m_xSite;
    friend class XSite;
    friend class COleDocument;

    UINT m_nItemState = emptyState;
    CView* m_pView = nullptr;
    DWORD m_dwItemNumber = 0;
    HENHMETAFILE m_hCache = nullptr; // a static item's look
    CSize m_sizeCache;               // the object's or the look's extent (HIMETRIC), empty if none
    std::vector<BYTE> m_staticPicture; // the packed picture a static item shows
};

// Turns the menu's item at iMenuItem into the object item of pClient: "<type> Object" opening
// the object's verbs (commands nIDVerbMin + verb number, up to nIDVerbMax), "<type> Object" alone
// when it has none, or a greyed "Object" without an item. The item's submenu is reused or
// destroyed by the next call.
void AfxOleSetEditMenu(COleClientItem* pClient, CMenu* pMenu, UINT iMenuItem, UINT nIDVerbMin,
                       UINT nIDVerbMax);
// Whether a menu is a verb list that AfxOleSetEditMenu made.
BOOL AfxOleIsVerbMenu(const CMenu* pMenu);

// A document holding client items, saved as a compound file.
class COleDocument : public CDocument {
    DECLARE_DYNAMIC(COleDocument)
public:
    COleDocument();
    ~COleDocument() override;

    void EnableCompoundFile(BOOL bEnable = TRUE) { m_bCompoundFile = bEnable; }
    // A client item without a number gets the next one; one that has a number keeps it.
    void AddItem(CDocItem* pItem);
    void RemoveItem(CDocItem* pItem);
    POSITION GetStartPosition() const;
    CDocItem* GetNextItem(POSITION& pos) const;
    COleClientItem* GetNextClientItem(POSITION& pos) const;
    // The item active in place in that view, or null.
    COleClientItem* GetInPlaceActiveItem(CWnd* pWnd);
    // The one item the view shows selected; null when it shows none or several.
    COleClientItem* GetPrimarySelectedItem(CView* pView);
    // The object-verb command is offered while the main window's view has one selected item. On a
    // menu its item becomes "<type> Object" with the item's verbs as a submenu, or a plain "Object"
    // with nothing selected; the item's greying is then the caller's through pCmdUI, submenu or not.
    void OnUpdateObjectVerbMenu(CCmdUI* pCmdUI);
    // The verb commands run verb n of the view's one selected item.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Runs a verb chosen from the menu on the item; the base runs it through the item's DoVerb.
    virtual BOOL DoObjectVerb(COleClientItem* pItem, LONG nVerb, CView* pView);
    // The next number for an item's storage.
    DWORD GetNewItemNumber() { return ++m_dwNextItemNumber; }

    BOOL OnNewDocument() override;
    // Writes "Contents" (Serialize) and each item's storage into the root storage: a new
    // compound file for a new path, else the storage the document has. The file on disk is
    // replaced only when all of it was written; FALSE (after the failure is reported) otherwise.
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    // Releases and frees every item.
    void DeleteContents() override;
    // Stores the number of non-blank items and each of them.
    void Serialize(CArchive& ar) override;
    // Writes the document's own streams into the root beside "Contents", before the items'
    // storages; throws CException on failure. The base writes none.
    virtual void SaveDocumentStreams(IStorage* pRoot);
    // Saves one item's object into its storage of the root; bCompleted tells the object its
    // state is now saved (left for after the file is written when saving the whole document).
    BOOL SaveItem(COleClientItem* pItem, IStorage* pRoot, BOOL bCompleted = TRUE);

    LPSTORAGE m_lpRootStg = nullptr;
    BOOL m_bCompoundFile = FALSE;
    // TRUE while the document writes its "Contents": items then keep their state in storages.
    BOOL m_bWritingStorage = FALSE;
    // Set while the document reads a file of its own: items read from an archive of this
    // document load their object from their storage in it.
    IStorage* m_lpLoadingStg = nullptr;

protected:
    CPtrList m_docItemList;
    DWORD m_dwNextItemNumber = 0;
};
