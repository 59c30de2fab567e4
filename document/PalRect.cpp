/*
 * Leaves construction and archiving to CPalObj and adds just the name "Rectangle" to each new
 * object.
 */
#include "document/PalRect.h"

IMPLEMENT_SERIAL(CPalRect, CPalObj, 0)

CPalRect::CPalRect()
{
    m_strName = "Rectangle";
}

CPalRect::CPalRect(int x, int y, CPalPaper* pPaper) : CPalObj(x, y, pPaper)
{
    m_strName = "Rectangle";
}

void CPalRect::Serialize(CArchive& ar)
{
    CPalObj::Serialize(ar);
}
