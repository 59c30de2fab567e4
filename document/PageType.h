// The paper and desktop settings of the document, kept in the profile sections "Paper" and
// "Desktop", with the pictures the view last built for them.
#pragma once

#include "dibcore/FillEffect.h"
#include "platform/Afx.h"

class CDib;

class CPageType : public CObject {
    DECLARE_SERIAL(CPageType)
public:
    static constexpr int kTwipsPerInch = 1440;
    static constexpr int kUnitsPerInch = 100;
    static constexpr double kTwipsPerMM = 56.69;

    CPageType();
    ~CPageType() override;
    CPageType(const CPageType&) = delete;
    CPageType& operator=(const CPageType&) = delete;

    void LoadProfile();
    // The paper's and the desktop's sizes, orientation and margins the user chose, as a new page starts.
    void LoadSizesProfile();
    // bExtent: the page's extent too; without it only the look (a document's extent is its own).
    void SaveProfile(BOOL bExtent = TRUE);
    void FreeCache();
    // The unprintable margins of a printer, in page units.
    CRect GetPrintableArea(CDC* pDC);
    // The same from the sheet and its offsets in twips and the printable size in millimetres.
    static CRect MarginsFromTwips(CSize physicalTwips, CSize offsetTwips, int horzMM, int vertMM);

    // The settings that decide where the objects stand on the page and what an export holds. A
    // document carries them, so that it opens on the page it was saved on.
    struct Extent {
        short nOrientation = 1, nPaperType = 9;
        int nPaperWidth = 0, nPaperHeight = 0;
        short nMarginLeft = 0, nMarginTop = 0, nMarginRight = 0, nMarginBottom = 0;
        int nDesktopWidth = 0, nDesktopHeight = 0;
        BOOL bShowPaper = FALSE;
        bool operator==(const Extent&) const = default;
    };
    // Largest paper or desktop side a document may name, page units (a picture's largest side
    // and its margin fit many times over).
    static constexpr int kMaxExtentSide = 1000000;
    Extent GetExtent() const;
    void SetExtent(const Extent& extent);
    // A versioned record: readers skip what a later version adds after the fields they know.
    static void WriteExtent(CArchive& ar, const Extent& extent);
    // FALSE, extent untouched, when the record is not one this reader knows or names a page that
    // cannot be (a side of no extent or past the largest).
    static BOOL ReadExtent(CArchive& ar, Extent& extent);

public:
    short m_nOrientation;
    short m_nPaperType;
    int m_nPaperWidth;
    int m_nPaperHeight;
    short m_nMarginLeft, m_nMarginTop, m_nMarginRight, m_nMarginBottom;
    CDib* m_pPaperDib;
    int m_nPaperContent;
    _FillEffect m_paperEffect;
    COLORREF m_crPaper;
    CString m_strPaperImage;
    CDib* m_pFrameDib;
    CDib* m_pFrameAlpha;
    BOOL m_bShowPaperFrame;
    CString m_strPaperFrame;
    int m_nDesktopWidth;
    int m_nDesktopHeight;
    CDib* m_pDesktopDib;
    int m_nDesktopContent;
    COLORREF m_crDesktop;
    CString m_strDesktopImage;
    int m_nPaperStretch;
    int m_nDesktopStretch;
    BOOL m_bShowPaper;
};
