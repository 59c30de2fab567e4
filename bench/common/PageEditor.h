// What the page benchmarks share: settings and files in a folder of their own, and an editor
// made of a frame, a page view and its document with an A4-like page, without the main frame.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dibcore/Dib.h"
#include "document/PalDoc.h"
#include "document/PalPaper.h"
#include "view/PalView.h"

namespace benchpage {

// The benchmark's own settings, data and temporary folder, made once.
inline std::filesystem::path Folder(const char* name)
{
    static const std::filesystem::path dir = [name] {
        const auto d = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(d);
        setenv("XDG_CONFIG_HOME", d.c_str(), 1);
        setenv("XDG_DATA_HOME", d.c_str(), 1);
        setenv("TMPDIR", d.c_str(), 1);
        if (!std::getenv("DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return d;
    }();
    return dir;
}

inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct PageEditor {
    CWinApp app;
    CPalDoc* doc = nullptr;
    CFrameWnd* frame = nullptr;
    CPalView* view = nullptr;
    CRect page;

    explicit PageEditor(const CRect& rectPage) : page(rectPage)
    {
        doc = new CPalDoc;
        doc->m_bAutoDelete = FALSE;
        doc->OnNewDocument();
        CPageType& pt = doc->m_pageType;
        pt.m_bShowPaper = TRUE;
        pt.m_bShowPaperFrame = FALSE;
        pt.m_nPaperContent = 0;
        pt.m_nDesktopContent = 0;
        pt.m_nPaperWidth = page.Width();
        pt.m_nPaperHeight = page.Height();
        pt.m_nDesktopWidth = page.Width() + 173;
        pt.m_nDesktopHeight = page.Height() + 131;
        doc->m_pCurPaper->m_rectPage = page;
        frame = new CFrameWnd;
        frame->Create(nullptr, "bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 800));
        app.m_pMainWnd = frame;
        CCreateContext ctx;
        ctx.m_pCurrentDoc = doc;
        view = new CPalView;
        view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 700), frame, 1, &ctx);
        frame->SetActiveView(view);
        view->SetZoom(100.0f, FALSE, CRect(-1, -1, -1, -1));
    }
    ~PageEditor()
    {
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        doc->DeleteContents();
        delete doc;
    }
    PageEditor(const PageEditor&) = delete;
    PageEditor& operator=(const PageEditor&) = delete;

    // One rendering of the whole page at a zoom: the reference the page's outputs are held to.
    double RenderWhole(float zoom)
    {
        view->SaveViewGeometry();
        view->m_fZoom = zoom;
        view->m_ptPageOrigin = CPoint(0, 0);
        CRect px = page;
        view->PageToClient(px);
        const auto start = std::chrono::steady_clock::now();
        CDib* pDib = view->RenderPageToDib(CRect(0, 0, px.Width(), px.Height()), nullptr);
        const double s = SecondsSince(start);
        delete pDib;
        view->RestoreViewGeometry();
        return s;
    }
    double Export(const std::filesystem::path& path, float zoom)
    {
        const auto start = std::chrono::steady_clock::now();
        view->ExportPageToFile(path.c_str(), zoom, page, nullptr);
        return SecondsSince(start);
    }
};

} // namespace benchpage
