// Compiled into every resource module: its table, the builder and the entry the loader calls.
#include "resources/ResourceModule.h"

namespace mvres {

namespace {

// Each kind of resource is stored through here. emplace leaves an existing entry alone, so the
// first one given stays and the second is only reported, as in "string 1 is given twice". The
// report goes into the table because this runs while the library loads, when no caller could catch
// an exception.
template <typename Map, typename Value>
void Add(MvResourceTable& t, Map& map, const char* kind, UINT id, Value&& v)
{
    if (!map.emplace(id, std::forward<Value>(v)).second) {
        CString problem;
        problem.Format("%s %u is given twice", kind, id);
        t.problems.push_back(problem);
    }
}

// Needs t.files to be filled already, and a name has to match its key there exactly. Each missing
// file adds its own line, so one load shows them all.
void CheckFiles(MvResourceTable& t, const std::map<UINT, CString>& map, const char* kind)
{
    for (const auto& [id, name] : map)
        if (!t.files.count(name)) {
            CString problem;
            problem.Format("%s %u names the file \"%s\", which the module does not hold", kind, id, name);
            t.problems.push_back(problem);
        }
}

} // namespace

MvResourceTable& ThisModule()
{
    // A local static is built on first use. The registrars of different source files run in no
    // fixed order, and whichever comes first still finds a finished table.
    static MvResourceTable table;
    return table;
}

void Builder::String(UINT id, const char* text)
{
    Add(m_table, m_table.strings, "string", id, CString(text));
}

void Builder::Strings(std::initializer_list<std::pair<UINT, const char*>> entries)
{
    // Going through String catches an id repeated within one list as well as one from another
    // block.
    for (const auto& [id, text] : entries)
        String(id, text);
}

void Builder::Menu(UINT id, std::vector<MvMenuItem> items)
{
    Add(m_table, m_table.menus, "menu", id, MvMenuResource{std::move(items)});
}

void Builder::Dialog(UINT id, MvDialogResource dialog)
{
    Add(m_table, m_table.dialogs, "dialog", id, std::move(dialog));
}

void Builder::Accelerators(UINT id, std::vector<ACCEL> entries)
{
    Add(m_table, m_table.accelerators, "accelerator table", id, MvAccelResource{std::move(entries)});
}

void Builder::Bitmap(UINT id, const char* fileName)
{
    Add(m_table, m_table.bitmaps, "bitmap", id, CString(fileName));
}
void Builder::Pictures(UINT id, int cellSize, std::initializer_list<const char*> names)
{
    // The names are kept in order as one strip. They are not file names, so the file check leaves
    // them out.
    MvPictureStrip strip{cellSize, {}};
    for (const char* name : names)
        strip.names.emplace_back(name);
    // One number is either a bitmap file or pictures by name.
    if (m_table.bitmaps.count(id)) {
        CString problem;
        problem.Format("bitmap %u is given twice", id);
        m_table.problems.push_back(problem);
        return;
    }
    Add(m_table, m_table.pictures, "bitmap", id, std::move(strip));
}
void Builder::Cursor(UINT id, const char* fileName)
{
    Add(m_table, m_table.cursors, "cursor", id, CString(fileName));
}
void Builder::Icon(UINT id, const char* fileName)
{
    Add(m_table, m_table.icons, "icon", id, CString(fileName));
}

MvMenuItem Item(const char* text, UINT id, UINT flags)
{
    return MvMenuItem{CString(text), id, flags, {}};
}

MvMenuItem Popup(const char* text, std::vector<MvMenuItem> items, UINT flags)
{
    // The popup flag is added to the caller's flags. The item owns its entries, so menus can nest
    // to any depth.
    return MvMenuItem{CString(text), 0, flags | kMenuPopup, std::move(items)};
}

MvMenuItem Separator()
{
    return MvMenuItem{CString(), 0, kMenuSeparator, {}};
}

MvDialogControl Control(const char* className, UINT id, const char* text, int x, int y, int cx, int cy,
                        DWORD style, DWORD exStyle)
{
    return MvDialogControl{CString(className), id, CString(text), x, y, cx, cy, style, exStyle};
}

} // namespace mvres

extern "C" __attribute__((visibility("default"))) const MvResourceTable* MvGetResources()
{
    // The work is done once, on the first call, and later calls return the same pointer. The table
    // belongs to the module and lives only as long as it is loaded. The pointer is returned even
    // if there are problems, so a caller has to look at the table's list of them.
    static const MvResourceTable* ready = [] {
        MvResourceTable& t = mvres::ThisModule();
        // Must come before the checks, or each named file would be reported as missing.
        mvres::AddEmbeddedFiles(t);
        mvres::CheckFiles(t, t.bitmaps, "bitmap");
        mvres::CheckFiles(t, t.cursors, "cursor");
        mvres::CheckFiles(t, t.icons, "icon");
        return &t;
    }();
    return ready;
}
