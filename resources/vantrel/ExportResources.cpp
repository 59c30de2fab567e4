// The export of a page to a picture file: the zoom strip under the file dialog, its questions and
// the progress title.
#include "resources/ResourceModule.h"

namespace vantrelexportres {
constexpr UINT kExportStrip = 26010;
constexpr UINT kZoomEdit = 6325;
constexpr UINT kPixelWidth = 6253;
constexpr UINT kPixelHeight = 6251;
// A template placed inside the file dialog has to be a child window. DS_CONTROL lets the Tab key
// move between the strip and the dialog around it, and WS_CLIPSIBLINGS keeps the strip from
// painting over its neighbours.
constexpr UINT kStripStyle = 0x54000404; // WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | DS_CONTROL | DS_3DLOOK
constexpr UINT kChildVisible = 0x50000000;
constexpr UINT kRightAligned = 0x0002;      // SS_RIGHT
// ES_NUMBER refuses typed characters other than digits, but it checks neither pasted text nor the
// range, so 5 or 5000 can still be entered; message 20113 names the limits of 10 and 1000.
constexpr UINT kZoomEditStyle = 0x50812080; // WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL
} // namespace vantrelexportres

MV_RESOURCES(VantrelExport)
{
    using namespace vantrelexportres;
    // 16078 and 20114 spell out what the No button does, so their wording has to change together
    // with the handling of the answer. 20137 takes one printf-style string.
    r.Strings({
        {16078, "The desktop is transparent, and of these types only PNG and TGA pictures keep that "
                "transparency.\nSave the picture as PNG instead? (No saves it as chosen, on a white desktop.)"},
        {20112, "Exporting the page..."},
        {20113, "Please enter a zoom from 10 to 1000 percent."},
        {20114, "At this zoom the picture is very large, and converting it to its type may take long and "
                "need much memory.\nSave it as a BMP picture instead? (No cancels the export.)"},
        {20137, "%s already exists.\nDo you want to replace it?"},
    });
    // The members left out, such as the position and the caption, keep their defaults. The width
    // is right-aligned and ends at 210, the "x" starts at 213 and the height at 221, so both
    // numbers stay close to the "x" whatever their length.
    r.Dialog(kExportStrip,
             {.cx = 300,
              .cy = 26,
              .fontName = "Sans",
              .pointSize = 8,
              .style = kStripStyle,
              .controls = {
                  Control("Static", 0xFFFF, "Export &zoom (%):", 7, 8, 66, 8, kChildVisible),
                  Control("Edit", kZoomEdit, "100", 75, 6, 36, 12, kZoomEditStyle),
                  Control("Static", 0xFFFF, "Picture size:", 124, 8, 50, 8, kChildVisible),
                  Control("Static", kPixelWidth, "", 176, 8, 34, 8, kChildVisible | kRightAligned),
                  Control("Static", 0xFFFF, "x", 213, 8, 6, 8, kChildVisible),
                  Control("Static", kPixelHeight, "", 221, 8, 34, 8, kChildVisible),
                  Control("Static", 0xFFFF, "pixels", 258, 8, 30, 8, kChildVisible),
              }});
}
