// The templates of the panes' child dialogs, the toolbox and its bar, and the panes' titles.
#include "resources/ResourceModule.h"

namespace paneres {
constexpr UINT kChild = 0x40000000; // WS_CHILD

MvDialogResource ChildTemplate(int cx, int cy)
{
    return {.x = 0,
            .y = 0,
            .cx = cx,
            .cy = cy,
            .caption = "",
            .fontName = "Sans",
            .pointSize = 8,
            .style = kChild,
            .controls = {}};
}
} // namespace paneres

MV_RESOURCES(PaneTemplates)
{
    r.Dialog(26573, paneres::ChildTemplate(130, 200)); // folders
    r.Dialog(26578, paneres::ChildTemplate(200, 200)); // preview
    r.Dialog(26585, paneres::ChildTemplate(120, 90));  // navigator
    r.Dialog(26574, paneres::ChildTemplate(200, 200)); // cut-out pane
    r.Dialog(26612, paneres::ChildTemplate(130, 200)); // layers
    r.Dialog(26602, paneres::ChildTemplate(40, 150));  // toolbox
    r.Dialog(26603, paneres::ChildTemplate(50, 165));  // toolbox bar
    r.Strings({
        {17103, "Layers"},
        {17104, "Folders"},
        {17105, "Browser"},
        {17106, "Picture"},
        {17107, "Navigator"},
    });
}
