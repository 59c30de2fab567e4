// The rectangle of the page: the base object with its own kind and name.
#pragma once

#include "document/PalObj.h"

class CPalRect : public CPalObj {
    DECLARE_SERIAL(CPalRect)
public:
    CPalRect();
    CPalRect(int x, int y, CPalPaper* pPaper);

    void Serialize(CArchive& ar) override;
    int GetKind() const override { return kKindRect; }
};
