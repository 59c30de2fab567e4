/*
 * Opens shared objects and answers lookups by number in the resource tables they hand over.
 * LoadLibrary turns a name into a real path, reuses or opens the module, and gives out the address
 * of its Module entry as the handle. Later calls check that handle against the list of loaded
 * modules, under one lock. Lookups give pointers into the module's own table, so these last only
 * until the final FreeLibrary. The default module comes from a state chosen per thread.
 */
#include "platform/base/Resource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/base/Folders.h"

namespace mvresource {

struct Module {
    void* dl = nullptr;
    CString path; // the real path of the file
    const MvResourceTable* table = nullptr;
    int refs = 1;
};

struct Loaded {
    std::mutex lock;
    // A handle is the address of a Module, so each entry is allocated on its own and stays put
    // when the vector grows.
    std::vector<std::unique_ptr<Module>> modules;
};

Loaded& L()
{
    static Loaded* l = new Loaded; // modules may be freed by static destructors of others
    return *l;
}

// Call with the lock held.
Module* Find(HMODULE h)
{
    // Compares addresses without dereferencing h, so a null or unknown handle simply finds
    // nothing.
    for (auto& m : L().modules)
        if (reinterpret_cast<HMODULE>(m.get()) == h)
            return m.get();
    return nullptr;
}

// Null both for an unknown handle and for a library without a table. The lock ends on return, so
// the caller must keep the module loaded while it reads the table.
const MvResourceTable* TableOf(HINSTANCE h)
{
    std::lock_guard<std::mutex> hold(L().lock);
    Module* m = Find(h);
    return m ? m->table : nullptr;
}

// The file to load: beside the program for a bare name; a name differing only in case when
// the exact one is missing.
CString Resolve(LPCTSTR fileName)
{
    namespace fs = std::filesystem;
    CString name(fileName);
    if (name.Find('/') < 0)
        name = MvGetExecutableFolder() + name;
    std::error_code ec;
    if (fs::exists(name.GetString(), ec))
        return name;
    fs::path p(name.GetString());
    CString wanted(p.filename().string());
    // With ec, a folder that cannot be opened gives an empty loop, and so an empty result, instead
    // of an exception.
    for (const auto& entry : fs::directory_iterator(p.parent_path(), ec)) {
        CString candidate(entry.path().filename().string());
        if (candidate.CompareNoCase(wanted) == 0)
            return CString(entry.path().string());
    }
    return CString();
}

AFX_MODULE_STATE g_appState;
// Null means that the program's own state applies on this thread.
thread_local AFX_MODULE_STATE* t_state = nullptr;

// The member pointer picks the map to search, so one body serves several kinds of resource. The
// result points into the map itself.
template <typename Map>
auto Lookup(HINSTANCE h, const Map MvResourceTable::*member, UINT id) -> const typename Map::mapped_type*
{
    const MvResourceTable* t = TableOf(h);
    if (!t)
        return nullptr;
    auto it = (t->*member).find(id);
    return it == (t->*member).end() ? nullptr : &it->second;
}

// Goes from id to file name, then from file name to bytes; out is written only when both steps
// succeed.
BOOL FindData(HINSTANCE h, const std::map<UINT, CString> MvResourceTable::*member, UINT id,
              MvDataResource* out)
{
    const MvResourceTable* t = TableOf(h);
    if (!t || !out)
        return FALSE;
    auto it = (t->*member).find(id);
    if (it == (t->*member).end())
        return FALSE;
    auto file = t->files.find(it->second);
    if (file == t->files.end())
        return FALSE;
    out->data = file->second.first;
    out->size = file->second.second;
    out->fileName = it->second;
    return TRUE;
}

} // namespace mvresource

HINSTANCE LoadLibrary(LPCTSTR fileName)
{
    if (!fileName || !*fileName)
        return nullptr;
    CString path = mvresource::Resolve(fileName);
    if (path.IsEmpty())
        return nullptr;
    std::error_code ec;
    // A symbolic link and its target become the same path here, which lets the search below
    // recognise a module already loaded.
    CString real(std::filesystem::canonical(path.GetString(), ec).string());
    if (ec)
        return nullptr;

    auto& l = mvresource::L();
    // Held to the end, so two threads cannot both open the same file. The mutex is not recursive:
    // code run by dlopen or the entry function must not call functions here that take it.
    std::lock_guard<std::mutex> hold(l.lock);
    for (auto& m : l.modules)
        if (m->path == real) {
            ++m->refs;
            return reinterpret_cast<HINSTANCE>(m.get());
        }
    // RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_LOCAL keeps
    // the module's symbols from resolving those of libraries loaded later.
    void* dl = ::dlopen(real, RTLD_NOW | RTLD_LOCAL);
    if (!dl)
        return nullptr;
    auto module = std::make_unique<mvresource::Module>();
    module->dl = dl;
    module->path = real;
    using Entry = const MvResourceTable* (*)();
    // A library without the entry function is still accepted; its table stays null.
    if (auto entry = reinterpret_cast<Entry>(::dlsym(dl, MV_RESOURCE_ENTRY))) {
        module->table = entry();
        if (!module->table || !module->table->problems.empty()) {
            // The texts are reached through the module's table, so they are printed before
            // dlclose.
            if (module->table)
                for (const CString& p : module->table->problems)
                    std::fprintf(stderr, "%s: %s\n", real.GetString(), p.GetString());
            ::dlclose(dl);
            return nullptr;
        }
    }
    l.modules.push_back(std::move(module));
    return reinterpret_cast<HINSTANCE>(l.modules.back().get());
}

BOOL FreeLibrary(HMODULE module)
{
    auto& l = mvresource::L();
    std::lock_guard<std::mutex> hold(l.lock);
    auto it = std::find_if(l.modules.begin(), l.modules.end(),
                           [&](const auto& m) { return reinterpret_cast<HMODULE>(m.get()) == module; });
    if (it == l.modules.end())
        return FALSE;
    // After two loads the first call goes from 2 to 1 and the module stays; the second reaches 0
    // and its handle becomes unknown.
    if (--(*it)->refs == 0) {
        ::dlclose((*it)->dl);
        l.modules.erase(it);
    }
    return TRUE;
}

void* GetProcAddress(HMODULE module, LPCSTR name)
{
    std::lock_guard<std::mutex> hold(mvresource::L().lock);
    mvresource::Module* m = mvresource::Find(module);
    return (m && name) ? ::dlsym(m->dl, name) : nullptr;
}

CString MvModuleFilePath(HMODULE module)
{
    std::lock_guard<std::mutex> hold(mvresource::L().lock);
    mvresource::Module* m = mvresource::Find(module);
    return m ? m->path : CString();
}

AFX_MODULE_STATE* AfxGetAppModuleState()
{
    return &mvresource::g_appState;
}

AFX_MODULE_STATE* AfxGetModuleState()
{
    return mvresource::t_state ? mvresource::t_state : &mvresource::g_appState;
}

// Scopes nest: each keeps the state it replaced, so they must end in reverse order on the thread
// that made them.
MvModuleStateScope::MvModuleStateScope(AFX_MODULE_STATE* state) : m_previous(mvresource::t_state)
{
    mvresource::t_state = state;
}

MvModuleStateScope::~MvModuleStateScope()
{
    mvresource::t_state = m_previous;
}

void AfxSetResourceHandle(HINSTANCE module)
{
    AfxGetModuleState()->m_hCurrentResourceHandle = module;
}

HINSTANCE AfxGetResourceHandle()
{
    return AfxGetModuleState()->m_hCurrentResourceHandle;
}

const CString* MvFindString(HINSTANCE module, UINT id)
{
    return mvresource::Lookup(module, &MvResourceTable::strings, id);
}

int LoadString(HINSTANCE module, UINT id, LPTSTR buf, int max)
{
    const CString* s = MvFindString(module, id);
    if (!s || !buf || max <= 0)
        return 0;
    // With max 5 and "Hello!", n is min(6, 4) = 4: buf gets "Hell" and a terminator. An empty
    // string also returns 0, so 0 alone does not prove the id is missing.
    int n = std::min(s->GetLength(), max - 1);
    std::memcpy(buf, s->GetString(), static_cast<size_t>(n));
    buf[n] = 0;
    return n;
}

void AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1)
{
    // A missing id leaves rString empty, and Replace then has nothing to do.
    rString.LoadString(nIDS);
    rString.Replace("%1", lpsz1 ? lpsz1 : "");
}

BOOL CString::LoadString(UINT id)
{
    const CString* s = MvFindString(AfxGetResourceHandle(), id);
    if (!s) {
        Empty();
        return FALSE;
    }
    *this = *s;
    return TRUE;
}

const MvMenuResource* MvFindMenu(HINSTANCE module, UINT id)
{
    return mvresource::Lookup(module, &MvResourceTable::menus, id);
}

const MvDialogResource* MvFindDialog(HINSTANCE module, UINT id)
{
    return mvresource::Lookup(module, &MvResourceTable::dialogs, id);
}

const MvAccelResource* MvFindAccelerators(HINSTANCE module, UINT id)
{
    return mvresource::Lookup(module, &MvResourceTable::accelerators, id);
}

// Ids kept as picture strips are in another map and are not found here.
BOOL MvFindBitmap(HINSTANCE module, UINT id, MvDataResource* out)
{
    return mvresource::FindData(module, &MvResourceTable::bitmaps, id, out);
}

const MvPictureStrip* MvFindPictures(HINSTANCE module, UINT id)
{
    return mvresource::Lookup(module, &MvResourceTable::pictures, id);
}

// Names must match exactly, including case, unlike the module names in Resolve.
BOOL MvFindModuleFile(HINSTANCE module, LPCTSTR name, MvDataResource* out)
{
    const MvResourceTable* t = mvresource::TableOf(module);
    if (!t || !out || !name)
        return FALSE;
    auto file = t->files.find(CString(name));
    if (file == t->files.end())
        return FALSE;
    out->data = file->second.first;
    out->size = file->second.second;
    out->fileName = name;
    return TRUE;
}

BOOL MvFindCursor(HINSTANCE module, UINT id, MvDataResource* out)
{
    return mvresource::FindData(module, &MvResourceTable::cursors, id, out);
}

BOOL MvFindIcon(HINSTANCE module, UINT id, MvDataResource* out)
{
    return mvresource::FindData(module, &MvResourceTable::icons, id, out);
}
