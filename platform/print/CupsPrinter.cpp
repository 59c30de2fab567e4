// The system's printers, reached through the print system (CUPS). The toolkit's print support
// tells each printer's sheets, printable part and resolutions; a job is created at StartDoc, the
// pages go to it as one PDF document at EndDoc, and AbortDoc cancels the job and removes it from
// the queue. DOCINFO with an output path prints to that PDF file instead, on the printer's sheet.
#include <QList>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/Folders.h"
#include "platform/print/PrintDlg.h"
#include "platform/print/PrinterPage.h"
#include "platform/window/WndImpl.h"

namespace mvcups {

// A page picture of A4 at 600 dots per inch takes about 140 MB; finer resolutions are not drawn.
constexpr int kMaxDotsPerInch = 600;
constexpr int kUsualDotsPerInch = 300;
constexpr short kDraft = -1;
constexpr short kLow = -2;
constexpr short kMedium = -3;
constexpr std::size_t kSendChunk = 64 * 1024;

// The resolution a device mode's print quality asks for among those the printer offers.
int ResolutionFor(const QPrinterInfo& info, short quality)
{
    QList<int> offered = info.supportedResolutions();
    offered.removeIf([](int dpi) { return dpi <= 0; });
    std::sort(offered.begin(), offered.end());
    int dpi = kUsualDotsPerInch;
    if (quality > 0) {
        dpi = quality;
        for (int r : offered)
            if (r <= quality)
                dpi = r;
    } else if (!offered.isEmpty()) {
        if (quality == kDraft || quality == kLow)
            dpi = offered.front();
        else if (quality == kMedium)
            dpi = offered[offered.size() / 2];
        else
            dpi = offered.back();
    }
    return std::min(dpi, kMaxDotsPerInch);
}

// The print system's name of a sheet: the printer's own when it has the size.
std::string MediaOf(const QPrinterInfo& info, const QPageSize& size)
{
    for (const QPageSize& offered : info.supportedPageSizes())
        if (offered.isEquivalentTo(size))
            return offered.key().toStdString();
    const QSizeF mm = size.size(QPageSize::Millimeter);
    char custom[64];
    std::snprintf(custom, sizeof custom, "Custom.%.1fx%.1fmm", mm.width(), mm.height());
    return custom;
}

struct JobOptions {
    std::vector<std::pair<std::string, std::string>> values;
    void Add(const char* name, std::string value) { values.emplace_back(name, std::move(value)); }
};

class CupsSurface : public MvPdfFileSurface {
public:
    CupsSurface(std::string queue, const QPageLayout& layout, int dpi, JobOptions options)
        : MvPdfFileSurface(layout, dpi), m_queue(std::move(queue)), m_options(std::move(options))
    {
    }
    ~CupsSurface() override { CancelJob(); }

    int StartDoc(const char* docName, const char* output) override
    {
        if (m_job || Writing())
            return SP_ERROR;
        if (output && *output)
            return MvPdfFileSurface::StartDoc(docName, output);
        // A job is made only for a page that can be drawn.
        if (!HasPagePicture())
            return SP_OUTOFMEMORY;
        static std::atomic<int> serial{0};
        m_spool = std::string(MvGetTempFolder().GetString()) + "print-" + std::to_string(::getpid()) + "-" +
                  std::to_string(++serial) + ".pdf";
        m_title = docName && *docName ? docName : "Mirovel";
        cups_option_t* options = nullptr;
        int count = 0;
        for (const auto& [name, value] : m_options.values)
            count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
        const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, m_queue.c_str(), m_title.c_str(), count, options);
        cupsFreeOptions(count, options);
        if (job <= 0) {
            Report("cannot start a job");
            return SP_ERROR;
        }
        m_job = job;
        if (MvPdfFileSurface::StartDoc(docName, m_spool.c_str()) <= 0) {
            CancelJob();
            return SP_ERROR;
        }
        return job;
    }
    int EndDoc() override
    {
        if (!m_job)
            return MvPdfFileSurface::EndDoc();
        const bool written = MvPdfFileSurface::EndDoc() > 0;
        const bool sent = written && Send();
        ::unlink(m_spool.c_str());
        if (!sent) {
            CancelJob();
            return SP_ERROR;
        }
        m_job = 0;
        return 1;
    }
    int AbortDoc() override
    {
        const bool writing = Writing();
        MvPdfFileSurface::AbortDoc();
        const bool hadJob = m_job != 0;
        CancelJob();
        return writing || hadJob ? 1 : SP_ERROR;
    }

private:
    void Report(const char* what) const
    {
        std::fprintf(stderr, "mirovel: printer %s: %s: %s\n", m_queue.c_str(), what, cupsLastErrorString());
    }
    // The written document into the job, which then prints.
    bool Send()
    {
        std::ifstream in(m_spool, std::ios::binary);
        if (!in || cupsStartDocument(CUPS_HTTP_DEFAULT, m_queue.c_str(), m_job, m_title.c_str(), CUPS_FORMAT_PDF,
                                     1) != HTTP_STATUS_CONTINUE) {
            Report("cannot send the document");
            return false;
        }
        std::vector<char> buffer(kSendChunk);
        bool ok = true;
        while (ok && in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const auto n = static_cast<size_t>(in.gcount());
            if (n > 0)
                ok = cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer.data(), n) == HTTP_STATUS_CONTINUE;
        }
        ok = ok && !in.bad();
        const ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, m_queue.c_str());
        if (!ok || status > IPP_STATUS_OK_EVENTS_COMPLETE) {
            Report("the document was refused");
            return false;
        }
        return true;
    }
    // A job that will not be finished leaves the queue and its history.
    void CancelJob()
    {
        if (m_job && !cupsCancelJob2(CUPS_HTTP_DEFAULT, m_queue.c_str(), m_job, 1))
            Report("cannot cancel the job");
        m_job = 0;
    }

    std::string m_queue;
    JobOptions m_options;
    std::string m_spool;
    std::string m_title;
    int m_job = 0;
};

} // namespace mvcups

namespace mvcups {

// What a job on the printer gets from a device mode: the sheet with the printer's printable part,
// the resolution and the print system's options. False when the system has no such printer.
struct Sheet {
    QString queue;
    QPageLayout layout;
    int dpi = kUsualDotsPerInch;
    JobOptions options;
};

bool SheetOf(const char* device, const DEVMODE* dm, Sheet& sheet)
{
    mvwin::EnsureToolkit();
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromUtf8(device));
    if (info.isNull())
        return false;
    QPrinter printer(info, QPrinter::HighResolution);
    QPageSize size = info.defaultPageSize().isValid() ? info.defaultPageSize() : QPageSize(QPageSize::A4);
    auto orientation = QPageLayout::Portrait;
    short quality = DMRES_HIGH;
    int copies = 1;
    bool collate = false;
    bool colour = true;
    if (dm) {
        const QPageLayout asked = MvLayoutOfDevMode(*dm);
        if (dm->dmPaperSize != 0)
            size = asked.pageSize();
        orientation = asked.orientation();
        quality = dm->dmPrintQuality;
        copies = std::max<int>(1, dm->dmCopies);
        collate = dm->dmCollate != 0;
        colour = dm->dmColor != DMCOLOR_MONOCHROME;
    }
    // The printable margins follow the orientation the sheet has when its size is set.
    printer.setPageOrientation(orientation);
    printer.setPageSize(size);
    sheet.queue = info.printerName();
    sheet.layout = printer.pageLayout();
    sheet.dpi = ResolutionFor(info, quality);

    // The document's sheets are already turned as asked: the job names only the paper, so the
    // print system turns nothing a second time.
    JobOptions& options = sheet.options;
    options.Add("media", MediaOf(info, sheet.layout.pageSize()));
    options.Add("print-scaling", "none");
    options.Add("printer-resolution", std::to_string(sheet.dpi) + "dpi");
    options.Add("print-color-mode", colour ? "color" : "monochrome");
    if (copies > 1) {
        options.Add("copies", std::to_string(copies));
        options.Add("multiple-document-handling",
                    collate ? "separate-documents-collated-copies" : "separate-documents-uncollated-copies");
    }
    return true;
}

} // namespace mvcups

std::shared_ptr<MvSurface> MvCreateSystemPrinterSurface(const char* device, const DEVMODE* dm)
{
    mvcups::Sheet sheet;
    if (!mvcups::SheetOf(device, dm, sheet))
        return nullptr;
    return std::make_shared<mvcups::CupsSurface>(sheet.queue.toStdString(), sheet.layout, sheet.dpi,
                                                 std::move(sheet.options));
}

bool MvSystemPrinterSheet(const char* device, const DEVMODE* dm, QPageLayout& layout, int& dotsPerInch)
{
    mvcups::Sheet sheet;
    if (!mvcups::SheetOf(device, dm, sheet))
        return false;
    layout = sheet.layout;
    dotsPerInch = sheet.dpi;
    return true;
}
