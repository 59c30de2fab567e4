// Internal to platform/print: a printer surface that draws each page into a picture of a sheet's
// printable part; the PDF printer, the system's printers and the print preview take their pages
// from it. GetDeviceCaps reports the sheet, the printable part and its offsets at the surface's
// resolution.
#pragma once

#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <memory>

#include "platform/base/ReplaceFile.h"
#include "platform/gdi/QtSurface.h"

struct DEVMODE;

// The picture a printer surface draws a page or a sheet into (white); a null picture when the
// memory for it cannot be had. Tests refuse it here as a machine short of memory would.
QImage MvNewPagePicture(const QSize& size);
void MvRefusePagePictures(bool refuse);

class MvPrinterPageSurface : public MvSurface {
public:
    static constexpr int kDotsPerInch = 300;
    // The layout's margins are the unprintable edges of the sheet.
    explicit MvPrinterPageSurface(const QPageLayout& layout, int dotsPerInch = kDotsPerInch);

protected:
    // A new white page while a document is open and no page is; SP_ERROR otherwise, and
    // SP_OUTOFMEMORY when there is no picture to draw it in.
    int BeginPage(bool docOpen)
    {
        if (!docOpen || m_inPage)
            return SP_ERROR;
        if (!HasPagePicture())
            return SP_OUTOFMEMORY;
        m_page.fill(Qt::white);
        m_inPage = true;
        return 1;
    }
    // Whether the page picture is there, made now when it could not be made before: a document
    // that cannot draw its page does not start.
    bool HasPagePicture();
    // Ends the page under way; false when there was none.
    bool FinishPage()
    {
        const bool was = m_inPage;
        m_inPage = false;
        return was;
    }

    QPageLayout m_layout;
    int m_dotsPerInch;
    QImage m_page;
    bool m_inPage = false;
};

// A document written as a PDF file of the surface's sheet: the file is written beside its target
// and takes the target's name only at EndDoc; AbortDoc or a failure leaves nothing and keeps an
// earlier file whole.
class MvPdfFileSurface : public MvPrinterPageSurface {
public:
    using MvPrinterPageSurface::MvPrinterPageSurface;
    ~MvPdfFileSurface() override;

    int StartDoc(const char* docName, const char* output) override;
    int StartPage() override { return BeginPage(m_writer != nullptr); }
    int EndPage() override;
    int EndDoc() override;
    int AbortDoc() override;

protected:
    // Whether a document is being written.
    bool Writing() const { return m_writer != nullptr || m_file != nullptr; }

private:
    void Drop();

    std::unique_ptr<CReplaceFile> m_file;
    std::unique_ptr<QFile> m_qfile;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
};

// The sheet of a device mode's paper code, or of its measures (tenths of a millimetre, either
// way round) for DMPAPER_USER; A4 when it names none.
QPageSize MvPageSizeOf(short code, short width, short length);
// The sheet a device mode asks for (A4 upright when it names none); no margins.
QPageLayout MvLayoutOfDevMode(const DEVMODE& dm);
// The application's printer's sheet, A4 upright without one.
QPageLayout MvAppPrinterLayout();
// A context surface for a printer the system offers (null when it has no such printer), with
// the device mode's paper, orientation, copies, colour and resolution, or the printer's own
// defaults without one.
std::shared_ptr<MvSurface> MvCreateSystemPrinterSurface(const char* device, const DEVMODE* dm);
// The sheet (with its printable part) and resolution a job on that printer would get; false when
// the system has no such printer.
bool MvSystemPrinterSheet(const char* device, const DEVMODE* dm, QPageLayout& layout, int& dotsPerInch);
