// The folder tree's drag cursors: Ctrl held over a folder that takes the drop (a copy), Ctrl held
// where nothing takes it, and a move where nothing takes it.
#include "resources/ResourceModule.h"

MV_RESOURCES(TreeDragCursors)
{
    r.Cursor(486, "drag_copy.cur");
    r.Cursor(487, "drag_copy_none.cur");
    r.Cursor(488, "drag_none.cur");
}
