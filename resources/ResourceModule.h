// Writing a resource module. Each source file of a module adds its entries in a block:
//
//     MV_RESOURCES(PageSetup)            // a name unique within the module
//     {
//         r.Strings({{26320, "The file does not exist."}, {26321, "Unknown picture type."}});
//         r.Menu(2128, {Popup("&File", {Item("&Open...\tCtrl+O", 57601), Separator(),
//                                       Item("E&xit", 57665)})});
//         r.Dialog(397, {.cx = 200, .cy = 80, .caption = "Low disk space", .fontName = "Sans",
//                        .pointSize = 8, .style = 0,
//                        .controls = {Control("Button", 1, "OK", 75, 60, 50, 14)}});
//         r.Accelerators(2128, {{FVIRTKEY | FCONTROL, 'O', 57601}});
//         r.Bitmap(310, "toolbar.bmp");  // a file in the module's files/ folder
//         r.Pictures(311, 16, {"document-open", "mirovel-keep"}); // named button pictures
//         r.Cursor(320, "pen.cur");
//         r.Icon(128, "app.ico");
//     }
//
// Files in the module's files/ folder are embedded when the module is built. An id given twice
// within one kind, or a bitmap, cursor or icon naming a file the module lacks, makes the module
// refuse to load, so such mistakes show at once.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/base/Resource.h"

namespace mvres {

class Builder {
public:
    explicit Builder(MvResourceTable& table) : m_table(table) {}
    void String(UINT id, const char* text);
    void Strings(std::initializer_list<std::pair<UINT, const char*>> entries);
    void Menu(UINT id, std::vector<MvMenuItem> items);
    void Dialog(UINT id, MvDialogResource dialog);
    void Accelerators(UINT id, std::vector<ACCEL> entries);
    void Bitmap(UINT id, const char* fileName);
    void Pictures(UINT id, int cellSize, std::initializer_list<const char*> names);
    void Cursor(UINT id, const char* fileName);
    void Icon(UINT id, const char* fileName);

private:
    MvResourceTable& m_table;
};

MvMenuItem Item(const char* text, UINT id, UINT flags = 0);
MvMenuItem Popup(const char* text, std::vector<MvMenuItem> items, UINT flags = 0);
MvMenuItem Separator();
MvDialogControl Control(const char* className, UINT id, const char* text, int x, int y, int cx, int cy,
                        DWORD style = 0, DWORD exStyle = 0);

// The table of the module being built; each module has its own (the symbols stay inside it).
__attribute__((visibility("hidden"))) MvResourceTable& ThisModule();
// Generated from the module's files/ folder.
__attribute__((visibility("hidden"))) void AddEmbeddedFiles(MvResourceTable& table);

struct Registrar {
    explicit Registrar(void (*fill)(Builder&))
    {
        Builder b(ThisModule());
        fill(b);
    }
};

} // namespace mvres

// The block's function is a member of namespace mvres, so Item, Popup, Separator and Control
// need no qualification inside it.
#define MV_RESOURCES(name)                                                                                   \
    namespace mvres {                                                                                        \
    static void fill_##name(Builder& r);                                                                     \
    static const Registrar registrar_##name(&fill_##name);                                                   \
    }                                                                                                        \
    void mvres::fill_##name([[maybe_unused]] Builder& r)
