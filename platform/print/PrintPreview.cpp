/*
 * Records a print job as pictures of whole sheets and shows the first of them in a modal window.
 * MvCreatePreviewDC attaches a recording surface with the printer's measures to a context; the
 * caller then prints to that context as to a printer, and MvShowPrintPreview finds the surface
 * again through the context's handle. Pages are handed out only after EndDoc has succeeded, so
 * showing earlier gives IDCANCEL. The modal hook is asked first, and the Qt dialog runs only when
 * the hook leaves the question open and there is a display.
 */
#include "platform/print/PrintPreview.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

#include "platform/print/PrintDlg.h"
#include "platform/print/PrintInfo.h"
#include "platform/print/PrinterPage.h"
#include "platform/window/Wnd.h"
#include "platform/window/WndImpl.h"

namespace mvpreview {

constexpr int kMargin = 16;  // grey around the sheet
constexpr int kShadow = 4;   // the sheet's shadow
constexpr double kScreenShare = 0.85;
// The answer for a point outside the pages. White is 0x00FFFFFF as a COLORREF, so the set top byte
// keeps the two apart.
constexpr COLORREF kNoPixel = 0xFFFFFFFF;
const QColor kBackground(128, 128, 128);

// m_inDoc and the base's m_inPage track what is open, while m_done marks m_pages as complete.
// StartDoc clears m_done and only EndDoc sets it, so a half-recorded document is not visible
// through Pages().
class PreviewSurface : public MvPrinterPageSurface {
public:
    PreviewSurface(const QPageLayout& layout, int dotsPerInch) : MvPrinterPageSurface(layout, dotsPerInch) {}
    int StartDoc(const char*, const char*) override
    {
        // Both refusals come before the clearing below, so a StartDoc that fails leaves the pages
        // of an earlier finished document in place.
        if (m_inDoc)
            return SP_ERROR;
        if (!HasPagePicture())
            return SP_OUTOFMEMORY;
        m_pages.clear();
        m_inDoc = true;
        m_done = false;
        return 1;
    }
    int StartPage() override { return BeginPage(m_inDoc); }
    // Each page is kept as the whole sheet: white where the printer cannot print, the printed
    // part at its place, as the paper comes out of the printer.
    int EndPage() override
    {
        // This closes the page even if the sheet below cannot be allocated, so a failed EndPage
        // must not be repeated for the same page.
        if (!FinishPage())
            return SP_ERROR;
        QImage sheet = MvNewPagePicture(QSize(caps.physicalWidth, caps.physicalHeight));
        if (sheet.isNull())
            return SP_OUTOFMEMORY;
        QPainter p(&sheet);
        // With offsets of 50 and 40, the page's pixel (0, 0) lands on the sheet at (50, 40). The
        // sheet is a separate picture, so m_page can be wiped for the next page.
        p.drawImage(caps.physicalOffsetX, caps.physicalOffsetY, m_page);
        // The painter must let go of the picture before it is moved into the list.
        p.end();
        m_pages.push_back(std::move(sheet));
        return 1;
    }
    int EndDoc() override
    {
        // A document without pages, or with a page still open, counts as failed and is dropped.
        // With no document open, AbortDoc changes nothing, so a second EndDoc returns SP_ERROR but
        // keeps the finished pages.
        if (!m_inDoc || m_inPage || m_pages.empty()) {
            AbortDoc();
            return SP_ERROR;
        }
        m_inDoc = false;
        m_done = true;
        return 1;
    }
    int AbortDoc() override
    {
        if (!m_inDoc)
            return SP_ERROR;
        m_pages.clear();
        m_inDoc = m_inPage = m_done = false;
        return 1;
    }
    // The pages of a finished document.
    const std::vector<QImage>* Pages() const { return m_done ? &m_pages : nullptr; }

private:
    std::vector<QImage> m_pages;
    bool m_inDoc = false;
    bool m_done = false;
};

// The first page on grey with a shadow, as large as fits a share of the screen.
QPixmap Sheet(const QImage& page)
{
    QSize room(800, 600);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        room = screen->availableSize() * kScreenShare;
    // An available screen of 1920 x 1040 gives 1632 x 884, less 36 and 96 leaves 1596 x 788; a
    // page of 2480 x 3508 then becomes 557 x 788. On a tiny screen the room can turn negative,
    // hence the lower bound of 1 x 1 below.
    room -= QSize(2 * kMargin + kShadow, 2 * kMargin + kShadow + 60); // the buttons below
    const QImage scaled = page.scaled(room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap sheet(scaled.width() + 2 * kMargin + kShadow, scaled.height() + 2 * kMargin + kShadow);
    sheet.fill(kBackground);
    QPainter p(&sheet);
    // The shadow goes first and the sheet covers all but a strip of kShadow pixels at the right
    // and bottom.
    p.fillRect(kMargin + kShadow, kMargin + kShadow, scaled.width(), scaled.height(), Qt::black);
    p.drawImage(kMargin, kMargin, scaled);
    p.setPen(Qt::black);
    // A one-pixel outline covers one pixel more than the width and height given, so this frame
    // lies just outside the picture on all four sides.
    p.drawRect(kMargin - 1, kMargin - 1, scaled.width() + 1, scaled.height() + 1);
    return sheet;
}

bool RunToolkitPreview(const std::vector<QImage>& pages, const QString& title, HWND owner)
{
    const mvwin::ModalFocus keys;
    auto rec = mvwin::FindWnd(owner);
    QDialog dlg(rec ? rec->outer : nullptr);
    dlg.setWindowTitle(title);
    auto* sheet = new QLabel(&dlg);
    // front() needs at least one page, which MvShowPrintPreview checks before calling.
    sheet->setPixmap(Sheet(pages.front()));
    sheet->setAlignment(Qt::AlignCenter);
    auto* buttons = new QDialogButtonBox(&dlg);
    QPushButton* print = buttons->addButton(QStringLiteral("&Print..."), QDialogButtonBox::AcceptRole);
    // Escape and the window's close button also end in a rejection, so only Print makes the
    // function return true.
    buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    (void)print;
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(sheet, 1);
    layout->addWidget(buttons);
    const bool accepted = dlg.exec() == QDialog::Accepted;
    keys.Closed();
    return accepted;
}

} // namespace mvpreview

MvPrintPreviewQuestion* MvAsPrintPreview(MvModalQuestion& question)
{
    // The cast relies on kind alone: whoever sets this kind must pass a real
    // MvPrintPreviewQuestion.
    return question.kind == MV_MODAL_PRINTPREVIEW ? static_cast<MvPrintPreviewQuestion*>(&question) : nullptr;
}

BOOL MvCreatePreviewDC(const PRINTDLG& pd, CDC& dc)
{
    const MvPrinterOf printer(pd);
    // The sheet, printable part and resolution the print itself gets, so that the preview's
    // pages are the printed ones.
    QPageLayout layout = MvAppPrinterLayout();
    int dpi = MvPrinterPageSurface::kDotsPerInch;
    // The PDF printer keeps kDotsPerInch, and the application's layout when it has no device mode.
    // For another printer the system call supplies both layout and dpi, or the context is refused.
    if (MvIsPdfDriver(printer.driver)) {
        if (printer.devMode)
            layout = MvLayoutOfDevMode(*printer.devMode);
    } else if (printer.device.IsEmpty() ||
               !MvSystemPrinterSheet(printer.device, printer.devMode, layout, dpi)) {
        return FALSE;
    }
    return dc.AttachSurface(std::make_shared<mvpreview::PreviewSurface>(layout, dpi));
}

int MvShowPrintPreview(CDC& dc, LPCTSTR title, CWnd* pOwner)
{
    // The cast gives null for a context that is not a preview. Holding the shared pointer keeps
    // the pages alive while the window is open.
    auto surface = std::dynamic_pointer_cast<mvpreview::PreviewSurface>(MvGetSurface(dc.GetSafeHdc()));
    const std::vector<QImage>* pages = surface ? surface->Pages() : nullptr;
    if (!pages || pages->empty())
        return IDCANCEL;
    MvPrintPreviewQuestion q;
    q.kind = MV_MODAL_PRINTPREVIEW;
    q.caption = title;
    q.pages = static_cast<int>(pages->size());
    q.pageSize = SIZE{pages->front().width(), pages->front().height()};
    // The reader holds a plain pointer into the surface, so a hook must not keep it for use after
    // the surface is gone.
    q.pixel = [pages](int page, int x, int y) -> COLORREF {
        if (page < 0 || page >= static_cast<int>(pages->size()) || !(*pages)[page].valid(x, y))
            return mvpreview::kNoPixel;
        return MvFromQColor((*pages)[page].pixelColor(x, y));
    };
    int answer = IDCANCEL;
    // Any hook answer other than IDOK counts as closing.
    if (MvAskModalHook(q, &answer))
        return answer == IDOK ? IDOK : IDCANCEL;
    mvwin::EnsureToolkit();
    // A modal dialog nobody can see would wait for an answer that cannot come.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "mirovel: print preview: nothing to show it on without a display\n");
        return IDCANCEL;
    }
    return mvpreview::RunToolkitPreview(*pages, QString::fromUtf8(title ? title : ""),
                                        pOwner ? pOwner->GetSafeHwnd() : nullptr)
               ? IDOK
               : IDCANCEL;
}
