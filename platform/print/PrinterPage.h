// Internal to platform/print: a printer surface that draws each page into a picture of the
// application's printer's sheet at 300 pixels per inch; the PDF printer and the print preview
// take their pages from it.
#pragma once

#include <QImage>
#include <QPageLayout>

#include "platform/gdi/QtSurface.h"

class MvPrinterPageSurface : public MvSurface {
public:
    static constexpr int kDotsPerInch = 300;
    explicit MvPrinterPageSurface(const QPageLayout& layout);

protected:
    // A new white page while a document is open and no page is; SP_ERROR otherwise.
    int BeginPage(bool docOpen)
    {
        if (!docOpen || m_inPage)
            return SP_ERROR;
        m_page.fill(Qt::white);
        m_inPage = true;
        return 1;
    }
    // Ends the page under way; false when there was none.
    bool FinishPage()
    {
        const bool was = m_inPage;
        m_inPage = false;
        return was;
    }

    QPageLayout m_layout;
    QImage m_page;
    bool m_inPage = false;
};

// The application's printer's sheet, A4 upright without one.
QPageLayout MvAppPrinterLayout();
