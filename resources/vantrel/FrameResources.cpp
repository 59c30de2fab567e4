// The main window's shared pieces: the docking pane's template, the toolbar edit field and the
// splitter cursors.
#include "resources/ResourceModule.h"

namespace frameres {
constexpr UINT kSizingBar = 17003;
constexpr UINT kBarEdit = 494;
constexpr UINT kBarEditText = 26051;
constexpr UINT kCursorSplitWE = 17001;
constexpr UINT kCursorSplitNS = 17002;
constexpr UINT kPictureToolBarBitmap = 537;
constexpr UINT kChild = 0x40000000;        // WS_CHILD
constexpr UINT kChildVisible = 0x50000000; // WS_CHILD | WS_VISIBLE
constexpr UINT kBorderedEdit = 0x00800080; // WS_BORDER | ES_AUTOHSCROLL
constexpr UINT kTabStop = 0x00010000;
} // namespace frameres

MV_RESOURCES(FrameBars)
{
    // The pane: an empty child window of the pane's default size; its owner puts a dialog in it.
    r.Dialog(frameres::kSizingBar, {.x = 0,
                                    .y = 0,
                                    .cx = 130,
                                    .cy = 180,
                                    .caption = "",
                                    .fontName = "Sans",
                                    .pointSize = 8,
                                    .style = frameres::kChild,
                                    .controls = {}});
    r.Dialog(frameres::kBarEdit,
             {.x = 0,
              .y = 0,
              .cx = 120,
              .cy = 14,
              .caption = "",
              .fontName = "Sans",
              .pointSize = 8,
              .style = frameres::kChild,
              .controls = {Control("Edit", frameres::kBarEditText, "", 0, 1, 118, 12,
                                   frameres::kChildVisible | frameres::kBorderedEdit | frameres::kTabStop)}});
    r.Cursor(frameres::kCursorSplitWE, "split_we.cur");
    r.Cursor(frameres::kCursorSplitNS, "split_ns.cur");
    // The picture toolbar's four buttons.
    r.Pictures(frameres::kPictureToolBarBitmap, 16,
               {"document-edit", "mirovel-frame", "mirovel-blend", "mirovel-effects"});
}
