// Print and print-setup dialogs on the toolkit's printing dialogs, answerable by the modal hook,
// and the application's printer selection.
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QLocale>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSet>

#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/print/PrintDlg.h"
#include "platform/print/PrinterPage.h"
#include "platform/window/WndImpl.h"

namespace mvprint {

// Without a system printer the layer's own printer writes PDF files.
constexpr const char* kPdfDevice = "PDF File";
constexpr const char* kPdfDriver = "pdf";
constexpr const char* kPdfPort = "FILE:";
constexpr const char* kSystemDriver = "printer";
constexpr double kTenthsPerMillimetre = 10.0;

// What a device mode and device names hold, in a form the toolkit takes.
struct Settings {
    CString driver, device, port;
    BOOL isDefault = FALSE;
    short orientation = DMORIENT_PORTRAIT;
    short paperSize = DMPAPER_A4;
    short paperWidth = 0; // portrait, tenths of a millimetre
    short paperLength = 0;
    short copies = 1;
    BOOL collate = FALSE;
    short quality = DMRES_HIGH;
    short color = DMCOLOR_COLOR;
    DWORD fields = 0;
};

QString ToQ(const CString& s)
{
    return QString::fromUtf8(s.GetString());
}

CString FromQ(const QString& s)
{
    return CString(s.toUtf8().constData());
}

bool IsPdf(const Settings& s)
{
    return s.driver == kPdfDriver;
}

// Code and portrait size of a page size; sizes without a code are the user's own.
void SetPaper(Settings& s, const QPageSize& size)
{
    const QSizeF mm = size.size(QPageSize::Millimeter);
    s.paperSize = size.windowsId() > 0 ? static_cast<short>(size.windowsId()) : DMPAPER_USER;
    s.paperWidth = static_cast<short>(mm.width() * kTenthsPerMillimetre + 0.5);
    s.paperLength = static_cast<short>(mm.height() * kTenthsPerMillimetre + 0.5);
}

QPageSize PageSizeOf(const Settings& s)
{
    return MvPageSizeOf(s.paperSize, s.paperWidth, s.paperLength);
}

// The settings of a printer as it is set up by itself: the system's printer info, or the PDF
// printer's without one.
bool SettingsOf(const QPrinterInfo& info, Settings& s)
{
    s = Settings();
    s.isDefault = TRUE;
    if (!info.isNull()) {
        s.driver = kSystemDriver;
        s.device = FromQ(info.printerName());
        s.port = s.device;
        SetPaper(s, info.defaultPageSize().isValid() ? info.defaultPageSize() : QPageSize(QPageSize::A4));
    } else {
        s.driver = kPdfDriver;
        s.device = kPdfDevice;
        s.port = kPdfPort;
        const bool letter = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
        SetPaper(s, QPageSize(letter ? QPageSize::Letter : QPageSize::A4));
    }
    s.fields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLLATE | DM_PRINTQUALITY | DM_COLOR;
    return !s.device.IsEmpty();
}

bool DefaultSettings(Settings& s)
{
    mvwin::EnsureToolkit();
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull() && !QPrinterInfo::availablePrinters().isEmpty())
        info = QPrinterInfo::availablePrinters().front();
    return SettingsOf(info, s);
}

// Whether the system has the printer now (the PDF printer it always has).
bool PrinterExists(const CString& device)
{
    mvwin::EnsureToolkit();
    return device == kPdfDevice || (!device.IsEmpty() && !QPrinterInfo::printerInfo(ToQ(device)).isNull());
}

// FALSE when either handle is missing or not a block of its kind.
bool Load(const PRINTDLG& pd, Settings& s)
{
    if (!pd.hDevMode || !pd.hDevNames || GlobalSize(pd.hDevMode) < sizeof(DEVMODE) ||
        GlobalSize(pd.hDevNames) <= sizeof(DEVNAMES))
        return false;
    const SIZE_T namesSize = GlobalSize(pd.hDevNames);
    auto* dn = static_cast<const DEVNAMES*>(GlobalLock(pd.hDevNames));
    const char* base = reinterpret_cast<const char*>(dn);
    auto text = [&](WORD offset) {
        // A text must start and end inside the block.
        if (offset >= namesSize || !std::memchr(base + offset, 0, namesSize - offset))
            return CString();
        return CString(base + offset);
    };
    s.driver = text(dn->wDriverOffset);
    s.device = text(dn->wDeviceOffset);
    s.port = text(dn->wOutputOffset);
    s.isDefault = (dn->wDefault & DN_DEFAULTPRN) != 0;
    GlobalUnlock(pd.hDevNames);
    auto* dm = static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode));
    s.fields = dm->dmFields;
    s.orientation = dm->dmOrientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    s.paperSize = dm->dmPaperSize;
    s.paperWidth = dm->dmPaperWidth;
    s.paperLength = dm->dmPaperLength;
    s.copies = dm->dmCopies > 0 ? dm->dmCopies : 1;
    s.collate = dm->dmCollate != 0;
    s.quality = dm->dmPrintQuality;
    s.color = dm->dmColor;
    GlobalUnlock(pd.hDevMode);
    return !s.device.IsEmpty();
}

// A block of the size wanted, keeping the handle when there is one.
HGLOBAL Block(HGLOBAL h, SIZE_T bytes)
{
    if (h && GlobalSize(h) == bytes)
        return h;
    return h ? GlobalReAlloc(h, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT) : GlobalAlloc(GHND, bytes);
}

// FALSE when memory ran out; pd then keeps what it had.
bool Store(const Settings& s, PRINTDLG& pd)
{
    const CString* texts[] = {&s.driver, &s.device, &s.port};
    SIZE_T namesSize = sizeof(DEVNAMES);
    for (const CString* t : texts)
        namesSize += static_cast<SIZE_T>(t->GetLength()) + 1;
    HGLOBAL names = Block(pd.hDevNames, namesSize);
    HGLOBAL mode = names ? Block(pd.hDevMode, sizeof(DEVMODE)) : nullptr;
    if (!names || !mode) {
        if (names && names != pd.hDevNames)
            GlobalFree(names);
        return false;
    }
    auto* dn = static_cast<DEVNAMES*>(GlobalLock(names));
    char* base = reinterpret_cast<char*>(dn);
    std::memset(base, 0, namesSize);
    WORD offset = sizeof(DEVNAMES);
    WORD* offsets[] = {&dn->wDriverOffset, &dn->wDeviceOffset, &dn->wOutputOffset};
    for (int i = 0; i < 3; ++i) {
        *offsets[i] = offset;
        std::memcpy(base + offset, texts[i]->GetString(), static_cast<size_t>(texts[i]->GetLength()) + 1);
        offset = static_cast<WORD>(offset + texts[i]->GetLength() + 1);
    }
    dn->wDefault = s.isDefault ? DN_DEFAULTPRN : 0;
    GlobalUnlock(names);

    auto* dm = static_cast<DEVMODE*>(GlobalLock(mode));
    std::memset(dm, 0, sizeof(DEVMODE));
    std::strncpy(dm->dmDeviceName, s.device.GetString(), CCHDEVICENAME - 1);
    dm->dmSize = sizeof(DEVMODE);
    dm->dmFields = s.fields | (s.paperSize == DMPAPER_USER ? DM_PAPERWIDTH | DM_PAPERLENGTH : 0);
    dm->dmOrientation = s.orientation;
    dm->dmPaperSize = s.paperSize;
    dm->dmPaperWidth = s.paperWidth;
    dm->dmPaperLength = s.paperLength;
    dm->dmCopies = s.copies;
    dm->dmCollate = s.collate ? 1 : 0;
    dm->dmPrintQuality = s.quality;
    dm->dmColor = s.color;
    GlobalUnlock(mode);
    pd.hDevNames = names;
    pd.hDevMode = mode;
    return true;
}

QWidget* OwnerWidget(HWND h)
{
    auto rec = mvwin::FindWnd(h);
    return rec ? rec->outer : nullptr;
}

// The toolkit's page setup serves only system printers; the PDF printer gets this one: paper size
// and orientation. FALSE when the user cancelled.
bool RunPaperDialog(QPrinter& printer, QWidget* owner)
{
    static const QPageSize::PageSizeId sizes[] = {QPageSize::A3,         QPageSize::A4,
                                                  QPageSize::A5,         QPageSize::B4,
                                                  QPageSize::B5,         QPageSize::Letter,
                                                  QPageSize::Legal,      QPageSize::Executive,
                                                  QPageSize::Tabloid,    QPageSize::Comm10E,
                                                  QPageSize::DLE,        QPageSize::C5E,
                                                  QPageSize::EnvelopeB5, QPageSize::EnvelopeMonarch};
    QDialog dlg(owner);
    dlg.setWindowTitle(QStringLiteral("Print Setup"));
    auto* paper = new QComboBox(&dlg);
    const QPageSize current = printer.pageLayout().pageSize();
    for (QPageSize::PageSizeId id : sizes)
        paper->addItem(QPageSize::name(id), static_cast<int>(id));
    int index = paper->findData(static_cast<int>(current.id()));
    if (index < 0) {
        paper->addItem(current.name(), static_cast<int>(QPageSize::Custom));
        index = paper->count() - 1;
    }
    paper->setCurrentIndex(index);
    auto* portrait = new QRadioButton(QStringLiteral("Portrait"), &dlg);
    auto* landscape = new QRadioButton(QStringLiteral("Landscape"), &dlg);
    (printer.pageLayout().orientation() == QPageLayout::Landscape ? landscape : portrait)->setChecked(true);
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(portrait);
    orientation->addWidget(landscape);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* form = new QFormLayout(&dlg);
    form->addRow(
        QStringLiteral("Printer:"),
        new QLabel(printer.printerName().isEmpty() ? QString::fromUtf8(kPdfDevice) : printer.printerName(),
                   &dlg));
    form->addRow(QStringLiteral("Paper size:"), paper);
    form->addRow(QStringLiteral("Orientation:"), orientation);
    form->addRow(buttons);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const auto id = static_cast<QPageSize::PageSizeId>(paper->currentData().toInt());
    printer.setPageSize(id == QPageSize::Custom ? current : QPageSize(id));
    printer.setPageOrientation(landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    return true;
}

// The toolkit's page settings widget (inside its page setup dialog and the print dialog's printer
// properties) opens on the printer's own default paper whatever the printer object was given, and
// hands that paper back at OK even when the user never saw it. These put the paper asked for into
// the widget, found by the names of its parts, and keep it there until the user chooses another.
struct Paper {
    QPageSize size;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

Paper PaperOf(const QPrinter& printer)
{
    return Paper{printer.pageLayout().pageSize(), printer.pageLayout().orientation()};
}

// The paper the widget shows; nullopt when host holds no such widget.
std::optional<Paper> ShownPaper(QWidget* host)
{
    auto* combo = host->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    auto* landscape = host->findChild<QRadioButton*>(QStringLiteral("landscape"));
    auto* units = host->findChild<QComboBox*>(QStringLiteral("unitCombo"));
    auto* width = host->findChild<QDoubleSpinBox*>(QStringLiteral("pageWidth"));
    auto* height = host->findChild<QDoubleSpinBox*>(QStringLiteral("pageHeight"));
    if (!combo || !landscape || !units || !width || !height)
        return std::nullopt;
    Paper paper;
    paper.orientation = landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    paper.size = qvariant_cast<QPageSize>(combo->currentData());
    if (!paper.size.isValid()) {
        // A size of the user's own, in the boxes as the paper lies.
        QSizeF typed(width->value(), height->value());
        if (paper.orientation == QPageLayout::Landscape)
            typed.transpose();
        paper.size = QPageSize(typed, QPageSize::Unit(qvariant_cast<QPageLayout::Unit>(units->currentData())));
    }
    return paper;
}

// Makes the widget in host show the paper: its entry when the printer has one, otherwise its own
// size where the printer takes sizes of the user's own. False when host holds no such widget.
bool ShowPaper(QWidget* host, const Paper& paper)
{
    auto* combo = host->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    auto* portrait = host->findChild<QRadioButton*>(QStringLiteral("portrait"));
    auto* landscape = host->findChild<QRadioButton*>(QStringLiteral("landscape"));
    auto* units = host->findChild<QComboBox*>(QStringLiteral("unitCombo"));
    auto* width = host->findChild<QDoubleSpinBox*>(QStringLiteral("pageWidth"));
    auto* height = host->findChild<QDoubleSpinBox*>(QStringLiteral("pageHeight"));
    if (!combo || !portrait || !landscape || !units || !width || !height || !paper.size.isValid())
        return false;
    // The orientation first: a size of the user's own is typed as the paper lies.
    QRadioButton* lie = paper.orientation == QPageLayout::Landscape ? landscape : portrait;
    if (!lie->isChecked())
        lie->click();
    int entry = -1, custom = -1;
    for (int i = 0; i < combo->count() && entry < 0; ++i) {
        const QPageSize offered = qvariant_cast<QPageSize>(combo->itemData(i));
        if (!offered.isValid())
            custom = i;
        else if (offered.isEquivalentTo(paper.size))
            entry = i;
    }
    if (entry >= 0) {
        combo->setCurrentIndex(entry);
        return true;
    }
    if (custom < 0)
        return true; // the printer has no such paper: it keeps its own
    combo->setCurrentIndex(custom);
    QSizeF size = paper.size.size(QPageSize::Unit(qvariant_cast<QPageLayout::Unit>(units->currentData())));
    if (paper.orientation == QPageLayout::Landscape)
        size.transpose();
    width->setValue(size.width());
    height->setValue(size.height());
    return true;
}

// Watches a print dialog for its printer properties: each shows the paper kept when it first
// shows, and again after a cancel (which takes it back to the printer's default); an OK there
// keeps the user's choice. Properties made only when the print dialog closes were never seen:
// Settle then gives the printer the paper kept.
class PaperKeeper : public QObject {
public:
    PaperKeeper(QDialog& dialog, const Paper& paper) : m_dialog(dialog), m_paper(paper)
    {
        dialog.installEventFilter(this);
    }
    void Settle(QPrinter& printer)
    {
        for (QDialog* properties : m_dialog.findChildren<QDialog*>())
            if (ShownPaper(properties) && !m_shown.contains(properties)) {
                printer.setPageOrientation(m_paper.orientation);
                printer.setPageSize(m_paper.size);
            }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A child is not yet what it will be when it is added: it is looked at when it shows.
        if (watched == &m_dialog && event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType())
                child->installEventFilter(this);
        } else if (event->type() == QEvent::Show && watched != &m_dialog) {
            auto* properties = qobject_cast<QDialog*>(watched);
            if (properties && !m_shown.contains(properties) && ShowPaper(properties, m_paper)) {
                m_shown.insert(properties);
                QObject::connect(properties, &QDialog::finished, this, [this, properties](int result) {
                    if (result == QDialog::Accepted) {
                        if (const auto chosen = ShownPaper(properties))
                            m_paper = *chosen;
                    } else {
                        ShowPaper(properties, m_paper);
                    }
                });
                QObject::connect(properties, &QObject::destroyed, this,
                                 [this, properties] { m_shown.remove(properties); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog& m_dialog;
    Paper m_paper;
    QSet<QObject*> m_shown;
};

// The toolkit's dialog on the question's printer; FALSE when the user cancelled.
bool RunToolkitDialog(MvPrintDialogQuestion& q, const Settings& s, HWND owner)
{
    const mvwin::ModalFocus keys;
    QPrinter printer(QPrinter::HighResolution);
    if (IsPdf(s))
        printer.setOutputFormat(QPrinter::PdfFormat);
    else
        printer.setPrinterName(ToQ(s.device));
    Settings asked = s;
    asked.paperSize = q.paperSize;
    asked.paperWidth = q.paperWidth;
    asked.paperLength = q.paperLength;
    printer.setPageSize(PageSizeOf(asked));
    printer.setPageOrientation(q.orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                   : QPageLayout::Portrait);
    printer.setCopyCount(q.copies);
    printer.setCollateCopies((q.flags & PD_COLLATE) != 0);
    if (q.setupOnly && IsPdf(s)) {
        if (!RunPaperDialog(printer, OwnerWidget(owner)))
            return false;
    } else if (q.setupOnly) {
        QPageSetupDialog dlg(&printer, OwnerWidget(owner));
        ShowPaper(&dlg, PaperOf(printer));
        const int answer = dlg.exec();
        keys.Closed();
        if (answer != QDialog::Accepted)
            return false;
    } else {
        QPrintDialog dlg(&printer, OwnerWidget(owner));
        PaperKeeper keeper(dlg, PaperOf(printer));
        QAbstractPrintDialog::PrintDialogOptions options =
            QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies;
        if (!(q.flags & PD_NOSELECTION))
            options |= QAbstractPrintDialog::PrintSelection;
        if (!(q.flags & PD_NOPAGENUMS))
            options |= QAbstractPrintDialog::PrintPageRange;
        // The PDF printer prints to files only.
        if (IsPdf(s) || !(q.flags & (PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE)))
            options |= QAbstractPrintDialog::PrintToFile;
        dlg.setOptions(options);
        if (q.maxPage >= q.minPage && q.maxPage > 0)
            dlg.setMinMax(q.minPage, q.maxPage);
        if (q.fromPage && q.toPage)
            dlg.setFromTo(q.fromPage, q.toPage);
        const int answer = dlg.exec();
        keys.Closed();
        if (answer != QDialog::Accepted)
            return false;
        keeper.Settle(printer);
        q.flags &= ~(PD_SELECTION | PD_PAGENUMS | PD_PRINTTOFILE | PD_COLLATE);
        if (dlg.printRange() == QAbstractPrintDialog::Selection)
            q.flags |= PD_SELECTION;
        else if (dlg.printRange() == QAbstractPrintDialog::PageRange)
            q.flags |= PD_PAGENUMS;
        if (printer.collateCopies())
            q.flags |= PD_COLLATE;
        // A PDF file is printed to the file named in the dialog; otherwise the printer chosen.
        if (printer.outputFormat() == QPrinter::PdfFormat) {
            q.flags |= PD_PRINTTOFILE;
            q.outputPath = FromQ(printer.outputFileName());
        } else {
            q.deviceName = FromQ(printer.printerName());
        }
        q.fromPage = static_cast<WORD>(printer.fromPage());
        q.toPage = static_cast<WORD>(printer.toPage());
        q.copies = static_cast<WORD>(printer.copyCount());
    }
    Settings chosen;
    SetPaper(chosen, printer.pageLayout().pageSize());
    q.paperSize = chosen.paperSize;
    q.paperWidth = chosen.paperWidth;
    q.paperLength = chosen.paperLength;
    q.orientation =
        printer.pageLayout().orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    return true;
}

struct AppPrinter {
    HGLOBAL devMode = nullptr;
    HGLOBAL devNames = nullptr;
    ~AppPrinter() { Free(); }
    void Free()
    {
        if (devMode)
            GlobalFree(devMode);
        if (devNames)
            GlobalFree(devNames);
        devMode = devNames = nullptr;
    }
};

AppPrinter& TheAppPrinter()
{
    static AppPrinter printer;
    return printer;
}

} // namespace mvprint

MvPrintDialogQuestion* MvAsPrintDialog(MvModalQuestion& question)
{
    return question.kind == MV_MODAL_PRINTDIALOG ? static_cast<MvPrintDialogQuestion*>(&question) : nullptr;
}

IMPLEMENT_DYNAMIC(CPrintDialog, CDialog)

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
{
    MvInstallPrinterContexts();
    m_pParentWnd = pParentWnd;
    m_pd.lStructSize = sizeof m_pd;
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0);
    m_pd.nCopies = 1;
    m_pd.nFromPage = m_pd.nToPage = 1;
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = 0xFFFF;
}

BOOL CPrintDialog::GetDefaults()
{
    mvprint::Settings s;
    if (!mvprint::DefaultSettings(s))
        return FALSE;
    // The defaults come in blocks of their own, as the caller frees them.
    m_pd.hDevMode = m_pd.hDevNames = nullptr;
    return mvprint::Store(s, m_pd) ? TRUE : FALSE;
}

BOOL CPrintDialog::MvGetDefaultsOf(LPCTSTR device)
{
    if (!mvprint::PrinterExists(CString(device ? device : "")))
        return FALSE;
    mvprint::Settings s;
    if (!mvprint::SettingsOf(CString(device) == mvprint::kPdfDevice ? QPrinterInfo()
                                                                    : QPrinterInfo::printerInfo(mvprint::ToQ(device)),
                             s))
        return FALSE;
    s.isDefault = s.device == mvprint::FromQ(QPrinterInfo::defaultPrinterName());
    m_pd.hDevMode = m_pd.hDevNames = nullptr;
    return mvprint::Store(s, m_pd) ? TRUE : FALSE;
}

INT_PTR CPrintDialog::DoModal()
{
    mvwin::EnsureToolkit();
    mvprint::Settings s;
    if (!mvprint::Load(m_pd, s) && !mvprint::DefaultSettings(s))
        return IDCANCEL;
    MvPrintDialogQuestion q;
    q.kind = MV_MODAL_PRINTDIALOG;
    q.setupOnly = (m_pd.Flags & PD_PRINTSETUP) != 0;
    q.caption = q.setupOnly ? "Print Setup" : "Print";
    q.flags = m_pd.Flags;
    q.deviceName = s.device;
    q.orientation = s.orientation;
    q.paperSize = s.paperSize;
    q.paperWidth = s.paperWidth;
    q.paperLength = s.paperLength;
    q.copies = (m_pd.Flags & PD_USEDEVMODECOPIES) ? static_cast<WORD>(s.copies) : m_pd.nCopies;
    q.fromPage = m_pd.nFromPage;
    q.toPage = m_pd.nToPage;
    q.minPage = m_pd.nMinPage;
    q.maxPage = m_pd.nMaxPage;
    q.printers = MvListPrinters();

    HWND owner = m_pd.hwndOwner ? m_pd.hwndOwner : m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    int answer = IDCANCEL;
    if (!MvAskModalHook(q, &answer)) {
        mvwin::EnsureToolkit();
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            std::fprintf(stderr, "mirovel: print dialog: nobody can choose without a display\n");
            return IDCANCEL;
        }
        answer = mvprint::RunToolkitDialog(q, s, owner) ? IDOK : IDCANCEL;
    }
    if (answer != IDOK)
        return IDCANCEL;

    // Only a printer the system has, or the PDF printer, can be chosen; in setup an unknown name
    // keeps the printer it had. A print goes to the printer chosen or nowhere: one that went
    // away while the dialog was open stays chosen, and its print cannot start.
    if (!q.setupOnly && !q.deviceName.IsEmpty() && q.deviceName != mvprint::kPdfDevice &&
        !mvprint::PrinterExists(q.deviceName)) {
        s.device = s.port = q.deviceName;
        s.driver = mvprint::kSystemDriver;
        s.isDefault = FALSE;
    } else if (q.deviceName != s.device && q.deviceName == mvprint::kPdfDevice) {
        s.device = mvprint::kPdfDevice;
        s.driver = mvprint::kPdfDriver;
        s.port = mvprint::kPdfPort;
        s.isDefault = QPrinterInfo::availablePrinters().isEmpty();
    } else if (q.deviceName != s.device && !q.deviceName.IsEmpty() &&
               !QPrinterInfo::printerInfo(mvprint::ToQ(q.deviceName)).isNull()) {
        s.device = s.port = q.deviceName;
        s.driver = mvprint::kSystemDriver;
        s.isDefault = q.deviceName == mvprint::FromQ(QPrinterInfo::defaultPrinterName());
    }
    s.orientation = q.orientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // A code the toolkit does not know keeps only its own measures.
    mvprint::Settings paper = s;
    paper.paperSize = q.paperSize;
    paper.paperWidth = q.paperWidth;
    paper.paperLength = q.paperLength;
    mvprint::SetPaper(s, mvprint::PageSizeOf(paper));
    if (!q.setupOnly) {
        s.copies = static_cast<short>(q.copies ? q.copies : 1);
        s.collate = (q.flags & PD_COLLATE) != 0;
        m_pd.nCopies = q.copies ? q.copies : 1;
        m_pd.nFromPage = q.fromPage;
        m_pd.nToPage = q.toPage;
        constexpr DWORD answered = PD_SELECTION | PD_PAGENUMS | PD_PRINTTOFILE | PD_COLLATE;
        m_pd.Flags = (m_pd.Flags & ~answered) | (q.flags & answered);
        m_strOutputPath = (q.flags & PD_PRINTTOFILE) ? q.outputPath : CString();
    }
    if (!mvprint::Store(s, m_pd)) {
        std::fprintf(stderr, "mirovel: print dialog: out of memory for the printer settings\n");
        return IDCANCEL;
    }
    return IDOK;
}

LPDEVMODE CPrintDialog::GetDevMode() const
{
    return m_pd.hDevMode ? static_cast<LPDEVMODE>(GlobalLock(m_pd.hDevMode)) : nullptr;
}

CString CPrintDialog::GetDriverName() const
{
    mvprint::Settings s;
    return mvprint::Load(m_pd, s) ? s.driver : CString();
}

CString CPrintDialog::GetDeviceName() const
{
    mvprint::Settings s;
    return mvprint::Load(m_pd, s) ? s.device : CString();
}

CString CPrintDialog::GetPortName() const
{
    mvprint::Settings s;
    return mvprint::Load(m_pd, s) ? s.port : CString();
}

int CPrintDialog::GetCopies() const
{
    if (m_pd.Flags & PD_USEDEVMODECOPIES)
        if (LPDEVMODE dm = GetDevMode()) {
            const int copies = dm->dmCopies;
            GlobalUnlock(m_pd.hDevMode);
            return copies;
        }
    return m_pd.nCopies;
}

int CPrintDialog::GetFromPage() const
{
    return (m_pd.Flags & PD_PAGENUMS) ? m_pd.nFromPage : -1;
}

int CPrintDialog::GetToPage() const
{
    return (m_pd.Flags & PD_PAGENUMS) ? m_pd.nToPage : -1;
}

BOOL MvSameSheet(const DEVMODE& a, const DEVMODE& b)
{
    auto sheet = [](const DEVMODE& dm) {
        mvprint::Settings s;
        s.paperSize = dm.dmPaperSize;
        s.paperWidth = dm.dmPaperWidth;
        s.paperLength = dm.dmPaperLength;
        return mvprint::PageSizeOf(s);
    };
    const bool landscapeA = a.dmOrientation == DMORIENT_LANDSCAPE;
    const bool landscapeB = b.dmOrientation == DMORIENT_LANDSCAPE;
    return landscapeA == landscapeB && sheet(a).isEquivalentTo(sheet(b)) ? TRUE : FALSE;
}

std::vector<CString> MvListPrinters()
{
    mvwin::EnsureToolkit();
    std::vector<CString> names;
    const QString preferred = QPrinterInfo::defaultPrinterName();
    if (!preferred.isEmpty())
        names.push_back(mvprint::FromQ(preferred));
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        if (name != preferred)
            names.push_back(mvprint::FromQ(name));
    names.emplace_back(mvprint::kPdfDevice);
    return names;
}

BOOL MvPrinterExists(LPCTSTR device)
{
    return mvprint::PrinterExists(CString(device ? device : "")) ? TRUE : FALSE;
}

// ---- the application's printer ---------------------------------------------------------------

CString MvAppPrinterName()
{
    const auto& app = mvprint::TheAppPrinter();
    PRINTDLG pd{};
    pd.hDevMode = app.devMode;
    pd.hDevNames = app.devNames;
    mvprint::Settings s;
    return mvprint::Load(pd, s) ? s.device : CString();
}

BOOL MvAppGetPrinterDeviceDefaults(PRINTDLG* pd)
{
    auto& app = mvprint::TheAppPrinter();
    if (!app.devNames) {
        CPrintDialog defaults(TRUE);
        if (!defaults.GetDefaults())
            return FALSE;
        app.devMode = defaults.m_pd.hDevMode;
        app.devNames = defaults.m_pd.hDevNames;
    }
    pd->hDevMode = app.devMode;
    pd->hDevNames = app.devNames;
    return TRUE;
}

void MvAppSelectPrinter(HGLOBAL hDevNames, HGLOBAL hDevMode, BOOL bFreeOld)
{
    auto& app = mvprint::TheAppPrinter();
    if (bFreeOld) {
        if (app.devMode && app.devMode != hDevMode)
            GlobalFree(app.devMode);
        if (app.devNames && app.devNames != hDevNames)
            GlobalFree(app.devNames);
    }
    app.devMode = hDevMode;
    app.devNames = hDevNames;
}

INT_PTR MvAppDoPrintDialog(CPrintDialog* pPD)
{
    PRINTDLG current{};
    MvAppGetPrinterDeviceDefaults(&current);
    pPD->m_pd.hDevMode = current.hDevMode;
    pPD->m_pd.hDevNames = current.hDevNames;
    const INT_PTR result = pPD->DoModal();
    // The dialog may have grown the blocks; the application keeps what it hands back.
    MvAppSelectPrinter(pPD->m_pd.hDevNames, pPD->m_pd.hDevMode, FALSE);
    return result;
}
