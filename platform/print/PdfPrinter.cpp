// The layer's own printer: its contexts draw each page into a picture at 300 pixels per inch and
// the document becomes a PDF file. The file is written beside its target and takes the target's
// name only at EndDoc; AbortDoc or a failure leaves nothing and keeps an earlier file whole.
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstring>
#include <memory>

#include "platform/base/ReplaceFile.h"
#include "platform/print/PrintDlg.h"
#include "platform/print/PrinterPage.h"

namespace mvpdfprinter {

constexpr const char* kPdfDevice = "PDF File";
constexpr int kDotsPerInch = MvPrinterPageSurface::kDotsPerInch;
constexpr double kTenthsPerMillimetre = 10.0;

QPageLayout LayoutOf(const DEVMODE& dm)
{
    QPageSize size(QPageSize::A4);
    const QPageSize::PageSizeId id =
        dm.dmPaperSize == DMPAPER_USER ? QPageSize::Custom : QPageSize::id(static_cast<int>(dm.dmPaperSize));
    if (id != QPageSize::Custom)
        size = QPageSize(id);
    else if (dm.dmPaperWidth > 0 && dm.dmPaperLength > 0)
        size = QPageSize(QSizeF(dm.dmPaperWidth / kTenthsPerMillimetre, dm.dmPaperLength / kTenthsPerMillimetre),
                         QPageSize::Millimeter);
    const auto orientation =
        dm.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0));
}

// The application's printer's page, A4 upright without one.
QPageLayout AppLayout()
{
    PRINTDLG pd{};
    if (!MvAppGetPrinterDeviceDefaults(&pd) || !pd.hDevMode || GlobalSize(pd.hDevMode) < sizeof(DEVMODE))
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    auto* dm = static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode));
    QPageLayout layout = LayoutOf(*dm);
    GlobalUnlock(pd.hDevMode);
    return layout;
}

class PdfSurface : public MvPrinterPageSurface {
public:
    explicit PdfSurface(const QPageLayout& layout) : MvPrinterPageSurface(layout) {}
    ~PdfSurface() override { AbortDoc(); }

    int StartDoc(const char* /*docName*/, const char* output) override
    {
        if (m_writer || !output || !*output)
            return SP_ERROR;
        m_file = std::make_unique<CReplaceFile>();
        if (!m_file->OpenReplacement(output)) {
            m_file.reset();
            return SP_ERROR;
        }
        m_qfile = std::make_unique<QFile>();
        if (!m_qfile->open(m_file->MvDescriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
            Drop();
            return SP_ERROR;
        }
        m_writer = std::make_unique<QPdfWriter>(m_qfile.get());
        m_writer->setResolution(kDotsPerInch);
        m_writer->setPageLayout(m_layout);
        m_writer->setCreator("Mirovel");
        m_pages = 0;
        return 1;
    }
    int StartPage() override { return BeginPage(m_writer != nullptr); }
    int EndPage() override
    {
        if (!m_writer || !FinishPage())
            return SP_ERROR;
        if (!m_painter) {
            m_painter = std::make_unique<QPainter>();
            if (!m_painter->begin(m_writer.get()))
                return SP_ERROR;
        } else if (!m_writer->newPage()) {
            return SP_ERROR;
        }
        m_painter->drawImage(QRect(0, 0, m_writer->width(), m_writer->height()), m_page);
        ++m_pages;
        return 1;
    }
    int EndDoc() override
    {
        if (!m_writer || m_inPage || m_pages == 0) {
            AbortDoc();
            return SP_ERROR;
        }
        const bool painted = m_painter->end();
        m_painter.reset();
        m_writer.reset();
        const bool flushed = m_qfile->flush() && m_qfile->error() == QFileDevice::NoError;
        m_qfile.reset();
        const BOOL committed = painted && flushed && m_file->Commit();
        m_file.reset();
        return committed ? 1 : SP_ERROR;
    }
    int AbortDoc() override
    {
        if (!m_writer && !m_file)
            return SP_ERROR;
        Drop();
        return 1;
    }

private:
    void Drop()
    {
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

    std::unique_ptr<CReplaceFile> m_file;
    std::unique_ptr<QFile> m_qfile;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
};

} // namespace mvpdfprinter

MvPrinterPageSurface::MvPrinterPageSurface(const QPageLayout& layout) : m_layout(layout)
{
    const QRect px = layout.fullRectPixels(kDotsPerInch);
    m_page = QImage(px.size(), QImage::Format_RGB32);
    m_page.fill(Qt::white);
    image = &m_page;
    printing = true;
    caps.technology = DT_RASPRINTER;
    caps.logPixelsX = caps.logPixelsY = kDotsPerInch;
    caps.horzRes = caps.physicalWidth = px.width();
    caps.vertRes = caps.physicalHeight = px.height();
}

QPageLayout MvAppPrinterLayout()
{
    return mvpdfprinter::AppLayout();
}

void MvInstallPrinterContexts()
{
    static const bool installed = [] {
        MvSetCreateDcHook([](const char*, const char* device, const char*) -> std::shared_ptr<MvSurface> {
            if (!device || std::strcmp(device, mvpdfprinter::kPdfDevice) != 0)
                return nullptr;
            return std::make_shared<mvpdfprinter::PdfSurface>(mvpdfprinter::AppLayout());
        });
        return true;
    }();
    (void)installed;
}
