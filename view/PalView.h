// The page view: for now the scrolling view of the document that the frame shows; drawing the
// page, zoom and the tools join it later.
#pragma once

#include "platform/Afx.h"

class CPalDoc;

class CPalView : public CScrollView {
    DECLARE_DYNCREATE(CPalView)
public:
    CPalView();
    ~CPalView() override;

    CPalDoc* GetDocument() const;
    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;

protected:
    DECLARE_MESSAGE_MAP()
};
