// Loadable modules and the resources they carry by number: strings, menus, dialog templates,
// accelerator tables, bitmaps, cursors and icons.
//
// LoadLibrary loads any shared object; one built as a resource module (resources/ResourceModule.h)
// also answers the Mv…Find functions below. A bare name is looked for beside the program; when a
// file of that exact name does not exist, one whose name differs only in letter case is taken
// ("image.dll" loads "Image.dll"). Lookups of a missing module or resource give null or FALSE.
#pragma once

#include <map>
#include <vector>

#include "platform/base/String.h"

// ---- what a module carries ---------------------------------------------------------------
namespace mvres {
constexpr UINT kMenuPopup = 0x0010; // the same bits as the menu flags of the window layer
constexpr UINT kMenuSeparator = 0x0800;
} // namespace mvres

struct MvMenuItem {
    CString text; // with '&' before the mnemonic and '\t' before the shortcut text
    UINT id = 0;  // command; 0 for popups and separators
    UINT flags = 0;
    std::vector<MvMenuItem> items; // a popup's items
    bool IsPopup() const { return (flags & mvres::kMenuPopup) != 0; }
    bool IsSeparator() const { return (flags & mvres::kMenuSeparator) != 0; }
};

struct MvMenuResource {
    std::vector<MvMenuItem> items; // the bar (or the list of popups) at the top
};

// Positions and sizes in dialog units.
struct MvDialogControl {
    CString className; // "Button", "Edit", "Static", "ComboBox", "ListBox", "msctls_trackbar32", …
    UINT id = 0;
    CString text;
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
};

struct MvDialogResource {
    int x = 0, y = 0, cx = 0, cy = 0;
    CString caption;
    CString fontName;
    int pointSize = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::vector<MvDialogControl> controls;
};

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt; // FVIRTKEY and the modifier bits
    WORD key;   // a virtual key code, or a character without FVIRTKEY
    WORD cmd;
};

struct MvAccelResource {
    std::vector<ACCEL> entries;
};

// The bytes of a file the module embeds (a BMP file, a cursor or icon file); valid while the
// module stays loaded.
struct MvDataResource {
    const BYTE* data = nullptr;
    size_t size = 0;
    CString fileName;
};

// Button pictures by name, addressed by number like a bitmap of cells side by side: each name is an
// icon of the desktop's theme (the freedesktop naming) or one of the program's own drawn pictures.
// Loaded as a bitmap they are drawn at cellSize pixels square; the layer shows them at the screen's
// scale.
struct MvPictureStrip {
    int cellSize = 16;
    std::vector<CString> names;
};

// The contents of one resource module, built by the module itself when it is loaded.
struct MvResourceTable {
    std::map<UINT, CString> strings;
    std::map<UINT, MvMenuResource> menus;
    std::map<UINT, MvDialogResource> dialogs;
    std::map<UINT, MvAccelResource> accelerators;
    std::map<UINT, CString> bitmaps; // id -> embedded file name
    std::map<UINT, MvPictureStrip> pictures; // bitmap ids drawn from named pictures
    std::map<UINT, CString> cursors;
    std::map<UINT, CString> icons;
    std::map<CString, std::pair<const BYTE*, size_t>> files; // embedded files by name
    std::vector<CString> problems; // entries given twice or naming no file: the module is refused
};

// ---- loading --------------------------------------------------------------------------------
// Null when the file is missing or does not load (or is a resource module with problems, which
// are reported on stderr). Loading the same file again counts up and gives the same handle.
HINSTANCE LoadLibrary(LPCTSTR fileName);
// Counts down; the module goes when the count reaches 0.
BOOL FreeLibrary(HMODULE module);
void* GetProcAddress(HMODULE module, LPCSTR name);
// The file a loaded module came from (empty for an unknown handle).
CString MvModuleFilePath(HMODULE module);

// The module that resources are looked up in by default (LoadString and CString::LoadString).
// It belongs to the current module state, so that a control module can have its own.
void AfxSetResourceHandle(HINSTANCE module);
HINSTANCE AfxGetResourceHandle();

// The per-module state: a control module switches to its own while its code runs.
struct AFX_MODULE_STATE {
    HINSTANCE m_hCurrentResourceHandle = nullptr;
};
// The state in force on this thread (the program's own unless a scope switched it).
AFX_MODULE_STATE* AfxGetModuleState();
AFX_MODULE_STATE* AfxGetAppModuleState();
// Switches this thread to another module state for the life of the object.
class MvModuleStateScope {
public:
    explicit MvModuleStateScope(AFX_MODULE_STATE* state);
    ~MvModuleStateScope();
    MvModuleStateScope(const MvModuleStateScope&) = delete;
    MvModuleStateScope& operator=(const MvModuleStateScope&) = delete;

private:
    AFX_MODULE_STATE* m_previous;
};
#define AFX_MANAGE_STATE(state) MvModuleStateScope mv_module_state_scope_(state)

// ---- finding resources ----------------------------------------------------------------------
// Copies string id into buf (cut to max - 1 characters) and returns its length; 0 when missing.
int LoadString(HINSTANCE module, UINT id, LPTSTR buf, int max);
const CString* MvFindString(HINSTANCE module, UINT id);
// String nIDS of the resource module with every "%1" replaced by lpsz1.
void AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1);
const MvMenuResource* MvFindMenu(HINSTANCE module, UINT id);
const MvDialogResource* MvFindDialog(HINSTANCE module, UINT id);
const MvAccelResource* MvFindAccelerators(HINSTANCE module, UINT id);
BOOL MvFindBitmap(HINSTANCE module, UINT id, MvDataResource* out);
const MvPictureStrip* MvFindPictures(HINSTANCE module, UINT id);
// A file the module embeds, by its name.
BOOL MvFindModuleFile(HINSTANCE module, LPCTSTR name, MvDataResource* out);
BOOL MvFindCursor(HINSTANCE module, UINT id, MvDataResource* out);
BOOL MvFindIcon(HINSTANCE module, UINT id, MvDataResource* out);

// The name of the function a resource module exports to hand over its table.
#define MV_RESOURCE_ENTRY "MvGetResources"
