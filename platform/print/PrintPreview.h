// Print preview: a context of the application's printer that keeps each printed page as a
// picture instead of printing it, and the modal window that shows those pages.
#pragma once

#include <functional>

#include "platform/gdi/Dc.h"
#include "platform/window/MessageBox.h"

class CWnd;

// The question the preview asks the modal hook: the pages, each the whole sheet as it comes out of
// the printer, their size in printer pixels and a reader of their pixels. IDOK asks to print them,
// IDCANCEL closes.
constexpr int MV_MODAL_PRINTPREVIEW = 204;
struct MvPrintPreviewQuestion : MvModalQuestion {
    int pages = 0;
    SIZE pageSize{0, 0};
    std::function<COLORREF(int page, int x, int y)> pixel;
};
MvPrintPreviewQuestion* MvAsPrintPreview(MvModalQuestion& question);

// A preview context with the sheet, printable part and resolution of the printer pd names, as
// its own context would have them; its document (StartDoc ... EndDoc) keeps the pages, AbortDoc
// drops them. FALSE when there is no such printer.
struct PRINTDLG;
BOOL MvCreatePreviewDC(const PRINTDLG& pd, CDC& dc);
// Shows the pages of a preview context's finished document, modal above pOwner, with the title
// as caption; IDOK when the user asked to print, IDCANCEL when closed or there is nothing to show.
int MvShowPrintPreview(CDC& dc, LPCTSTR title, CWnd* pOwner);
