// The layer's own printer: its contexts draw each page into a picture at 300 pixels per inch and
// the document becomes a PDF file. The file is written beside its target and takes the target's
// name only at EndDoc; AbortDoc or a failure leaves nothing and keeps an earlier file whole.
#include <QPageSize>

#include <cstring>

#include "platform/print/PrintDlg.h"
#include "platform/print/PrinterPage.h"

#include <atomic>

namespace mvpdfprinter {

// While set, MvNewPagePicture returns null pictures, which sends StartDoc down its out-of-memory
// path when a surface has no picture yet.
std::atomic<bool> g_refusePagePictures{false};
constexpr const char* kPdfDevice = "PDF File";
constexpr double kTenthsPerMillimetre = 10.0;

// The application's printer's page, A4 upright without one.
QPageLayout AppLayout()
{
    // A missing device mode, or a block too short to hold a DEVMODE, falls back to A4 instead of
    // being read.
    PRINTDLG pd{};
    if (!MvAppGetPrinterDeviceDefaults(&pd) || !pd.hDevMode || GlobalSize(pd.hDevMode) < sizeof(DEVMODE))
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    auto* dm = static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode));
    // The layout is a value of its own, so it stays valid after the block is unlocked.
    QPageLayout layout = MvLayoutOfDevMode(*dm);
    GlobalUnlock(pd.hDevMode);
    return layout;
}

} // namespace mvpdfprinter

// A paper code known to the toolkit wins over the measurements. Otherwise the sides count in
// tenths of a millimetre: 2970 by 2100 becomes an upright sheet of 210 by 297 mm. A side of zero
// or less gives A4.
QPageSize MvPageSizeOf(short code, short width, short length)
{
    using mvpdfprinter::kTenthsPerMillimetre;
    const QPageSize::PageSizeId id =
        code == DMPAPER_USER ? QPageSize::Custom : QPageSize::id(static_cast<int>(code));
    if (id != QPageSize::Custom)
        return QPageSize(id);
    if (width <= 0 || length <= 0)
        return QPageSize(QPageSize::A4);
    // The sheet's sides whichever way round they are given: the orientation tells how it lies.
    QSizeF mm(width / kTenthsPerMillimetre, length / kTenthsPerMillimetre);
    if (mm.width() > mm.height())
        mm.transpose();
    return QPageSize(mm, QPageSize::Millimeter);
}

// The margins are zero, so the printable part is the whole sheet.
QPageLayout MvLayoutOfDevMode(const DEVMODE& dm)
{
    const QPageSize size = MvPageSizeOf(dm.dmPaperSize, dm.dmPaperWidth, dm.dmPaperLength);
    const auto orientation =
        dm.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0));
}

QImage MvNewPagePicture(const QSize& size)
{
    if (mvpdfprinter::g_refusePagePictures.load() || size.isEmpty())
        return QImage();
    // The toolkit gives a null picture when the memory cannot be had.
    QImage picture(size, QImage::Format_RGB32);
    // A new picture's pixels are uninitialised, so the blank page must be painted white.
    if (!picture.isNull())
        picture.fill(Qt::white);
    return picture;
}

void MvRefusePagePictures(bool refuse)
{
    mvpdfprinter::g_refusePagePictures.store(refuse);
}

// Tries again when the constructor could not get the picture, so a surface made while memory was
// short can still print later.
bool MvPrinterPageSurface::HasPagePicture()
{
    if (m_page.isNull())
        m_page = MvNewPagePicture(QSize(caps.horzRes, caps.vertRes));
    image = &m_page;
    return !m_page.isNull();
}

// A document still being written is dropped. In a destructor the call reaches this class's
// AbortDoc, not a derived one.
MvPdfFileSurface::~MvPdfFileSurface()
{
    AbortDoc();
}

int MvPdfFileSurface::StartDoc(const char* /*docName*/, const char* output)
{
    if (Writing() || !output || !*output)
        return SP_ERROR;
    // Checked before a file is opened, so lack of memory leaves nothing to undo.
    if (!HasPagePicture())
        return SP_OUTOFMEMORY;
    m_file = std::make_unique<CReplaceFile>();
    if (!m_file->OpenReplacement(output)) {
        m_file.reset();
        return SP_ERROR;
    }
    m_qfile = std::make_unique<QFile>();
    // The descriptor belongs to m_file, which still needs it for the commit, so the QFile must not
    // close it.
    if (!m_qfile->open(m_file->MvDescriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        Drop();
        return SP_ERROR;
    }
    m_writer = std::make_unique<QPdfWriter>(m_qfile.get());
    m_writer->setResolution(m_dotsPerInch);
    m_writer->setPageLayout(m_layout);
    m_writer->setCreator("Mirovel");
    m_pages = 0;
    return 1;
}

int MvPdfFileSurface::EndPage()
{
    if (!m_writer || !FinishPage())
        return SP_ERROR;
    // Beginning the painter opens the first page and newPage each later one: three pages take one
    // begin and two newPage calls. A document without pages therefore has no painter.
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer.get()))
            return SP_ERROR;
    } else if (!m_writer->newPage()) {
        return SP_ERROR;
    }
    // The writer's device is the printable part of the sheet, as the page picture is.
    m_painter->drawImage(QRect(0, 0, m_writer->width(), m_writer->height()), m_page);
    ++m_pages;
    return 1;
}

int MvPdfFileSurface::EndDoc()
{
    // An open page or an empty document is abandoned, which also ensures that m_painter exists
    // below. AbortDoc is virtual, so a CupsSurface cancels its job here too.
    if (!m_writer || m_inPage || m_pages == 0) {
        AbortDoc();
        return SP_ERROR;
    }
    // The order matters: ending the painter completes the PDF, the writer goes before the QFile it
    // writes to, and the flush comes before the commit. A failure in painting or flushing skips
    // the commit, so the target keeps its earlier content.
    const bool painted = m_painter->end();
    m_painter.reset();
    m_writer.reset();
    const bool flushed = m_qfile->flush() && m_qfile->error() == QFileDevice::NoError;
    m_qfile.reset();
    const BOOL committed = painted && flushed && m_file->Commit();
    m_file.reset();
    return committed ? 1 : SP_ERROR;
}

int MvPdfFileSurface::AbortDoc()
{
    if (!Writing())
        return SP_ERROR;
    Drop();
    return 1;
}

void MvPdfFileSurface::Drop()
{
    // The painter may exist but be inactive, when its begin failed in EndPage. It goes first
    // because it draws on the writer, which in turn writes to m_qfile.
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_writer.reset();
    m_qfile.reset();
    if (m_file)
        m_file->Abort();
    m_file.reset();
    m_inPage = false;
}

// Takes the drawing area from the layout's printable part and the physical size from the full
// sheet; the offsets are the distance between their corners. The picture may be null here, which
// HasPagePicture reports at StartDoc.
MvPrinterPageSurface::MvPrinterPageSurface(const QPageLayout& layout, int dotsPerInch)
    : m_layout(layout), m_dotsPerInch(dotsPerInch)
{
    const QRect sheet = layout.fullRectPixels(dotsPerInch);
    const QRect printable = layout.paintRectPixels(dotsPerInch);
    m_page = MvNewPagePicture(printable.size());
    // The surface points into itself, so image holds only while this object stays at its address.
    image = &m_page;
    printing = true;
    caps.technology = DT_RASPRINTER;
    caps.logPixelsX = caps.logPixelsY = dotsPerInch;
    caps.horzRes = printable.width();
    caps.vertRes = printable.height();
    caps.physicalWidth = sheet.width();
    caps.physicalHeight = sheet.height();
    caps.physicalOffsetX = printable.left();
    caps.physicalOffsetY = printable.top();
}

QPageLayout MvAppPrinterLayout()
{
    return mvpdfprinter::AppLayout();
}

void MvInstallPrinterContexts()
{
    // The static initialiser runs once, so repeated calls set the hook a single time.
    static const bool installed = [] {
        MvSetCreateDcHook([](const char*, const char* device, const char*,
                             const void* devMode) -> std::shared_ptr<MvSurface> {
            if (!device || !*device)
                return nullptr;
            const auto* dm = static_cast<const DEVMODE*>(devMode);
            // The name must match exactly; any other goes to the system's printers, and an unknown
            // one yields no surface. Without a device mode the PDF printer uses the application's
            // page.
            if (std::strcmp(device, mvpdfprinter::kPdfDevice) == 0)
                return std::make_shared<MvPdfFileSurface>(dm ? MvLayoutOfDevMode(*dm) : mvpdfprinter::AppLayout());
            return MvCreateSystemPrinterSurface(device, dm);
        });
        return true;
    }();
    (void)installed;
}
