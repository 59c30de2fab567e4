// Image lists on toolkit images, and the drag image as a small window of its own.
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QByteArray>
#include <QPixmap>

#include <map>
#include <mutex>
#include <vector>

#include "platform/base/Resource.h"
#include "platform/gdi/PicturesImpl.h"
#include "platform/gdi/QtSurface.h"
#include "platform/window/ImageListImpl.h"
#include "platform/window/WndImpl.h"

namespace mvimg {

namespace {

// Images and icons run in parallel: index i in one belongs to index i in the other. Icons may lag
// behind after an image is appended, so code that writes or erases icons by index calls SyncIcons
// first.
struct List {
    QSize size;
    UINT flags = 0;
    // CLR_NONE means no background. Any other colour is filled in behind a picture when it is
    // drawn; the stored pixels never change for it.
    COLORREF bk = CLR_NONE;
    std::vector<QImage> images;
    // The named picture each image was drawn from (none for the others), drawn at the screen's scale
    // as the theme and palette have it when it is drawn.
    std::vector<mvpic::NamedPicture> icons;
    // The object whose Create made this entry, so that FromHandle can get back to it; not owned
    // here.
    CImageList* owner = nullptr;
};

// The named pictures follow the images they were drawn from.
void SyncIcons(List& l)
{
    // Growth adds empty names at the end and shrinking cuts the end off. A removal from the middle
    // must therefore erase from both vectors itself, as Remove does.
    l.icons.resize(l.images.size());
}

// Guards the map, the handle counter and the contents of each List. It is not recursive: code
// holding it must not call ImageOf, IconOf, SizeOf or a CImageList method that locks.
std::mutex g_listMutex;
std::map<HIMAGELIST, List>& Lists()
{
    // The map is never freed, so a CImageList with static lifetime can still erase its entry while
    // the program exits.
    static auto* lists = new std::map<HIMAGELIST, List>;
    return *lists;
}
// Handles are counted up from here and are only keys, never addresses to follow. A deleted list's
// number is not given out again, so a stale handle finds nothing instead of another list.
UINT_PTR g_nextList = 0x4000;

// The caller must hold g_listMutex and use the pointer only while it does, since another thread
// may erase the entry afterwards.
List* Find(HIMAGELIST h)
{
    auto it = Lists().find(h);
    return it == Lists().end() ? nullptr : &it->second;
}

// The bitmap cut into pictures of the list's size; mask colour or mask bits give transparency.
std::vector<QImage> Cut(const List& l, const QImage& source, const QImage& mask, COLORREF maskColor,
                        bool useColor)
{
    std::vector<QImage> out;
    // The width test also keeps the loop below finite: with a width of 0, x would never advance.
    if (source.isNull() || l.size.width() <= 0)
        return out;
    QImage src = source.convertToFormat(QImage::Format_ARGB32);
    QImage msk = mask.isNull() ? QImage() : mask.convertToFormat(QImage::Format_RGB32);
    QRgb key = qRgb(GetRValue(maskColor), GetGValue(maskColor), GetBValue(maskColor));
    // Only whole cells count, from the left along the top: a source 50 wide with cells of 16 gives
    // three pictures, and the last 2 columns are dropped. Where the source is lower than a cell,
    // copy fills the rest with clear pixels.
    for (int x = 0; x + l.size.width() <= src.width(); x += l.size.width()) {
        QImage img = src.copy(x, 0, l.size.width(), l.size.height());
        for (int y = 0; y < img.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int i = 0; i < img.width(); ++i) {
                // The colour key is compared without alpha. A mask covers the whole source, so
                // cell column 3 of the picture cut at x = 16 reads mask column 19; any colour but
                // black there means clear, and pixels beyond the mask's edge are kept.
                bool clear = useColor ? (row[i] & 0xFFFFFF) == (key & 0xFFFFFF)
                                      : (!msk.isNull() && y < msk.height() && x + i < msk.width() &&
                                         (msk.pixel(x + i, y) & 0xFFFFFF) != 0);
                if (clear)
                    row[i] = 0;
            }
        }
        out.push_back(img);
    }
    return out;
}

// Appends the pictures cut from the bitmap, with the named pictures it was drawn from when cells
// and images match; the index of the first, or -1.
int AddCut(HIMAGELIST h, const QImage& source, const QImage& mask, COLORREF maskColor, bool useColor,
           const std::vector<mvpic::NamedPicture>& named = {}, int namedCell = 0)
{
    std::lock_guard<std::mutex> g(g_listMutex);
    List* l = Find(h);
    if (!l)
        return -1;
    auto pics = Cut(*l, source, mask, maskColor, useColor);
    // A source narrower than one cell gives no pictures, and the list stays as it was.
    if (pics.empty())
        return -1;
    SyncIcons(*l);
    int first = static_cast<int>(l->images.size());
    l->images.insert(l->images.end(), pics.begin(), pics.end());
    // Gives each new image an empty name first, so that the loop below can write by index and
    // images without a named picture stay unnamed.
    SyncIcons(*l);
    // Names are counted in cells of the bitmap's own width, so they fit the cut pictures only when
    // both widths agree. With 4 images present and 3 added, names 0 to 2 go to entries 4 to 6.
    if (namedCell == l->size.width())
        for (size_t i = 0; i < pics.size() && i < named.size(); ++i)
            l->icons[static_cast<size_t>(first) + i] = named[i];
    return first;
}

// The bitmap's named pictures, for AddCut.
std::vector<mvpic::NamedPicture> NamedOf(CBitmap* bitmap, int* cell)
{
    std::vector<mvpic::NamedPicture> icons;
    *cell = 0;
    // Without a bitmap the cell width stays 0, which no list has because Create refuses it, so
    // AddCut then takes no names.
    if (bitmap)
        mvpic::BitmapPictures(static_cast<HBITMAP>(bitmap->GetSafeHandle()), &icons, cell);
    return icons;
}

// The drag image.
struct Drag {
    // The picture at full strength, held apart from the list, so the list may change or go while
    // the drag runs.
    QImage image;
    QPoint hotSpot;
    // Where the hot spot is, in screen coordinates; the window's corner lies at this point less
    // hotSpot.
    QPoint screen;
    // The window whose client coordinates the drag's points are given in; null when they are
    // screen coordinates already.
    HWND lock = nullptr;
    // True from BeginDrag to EndDrag, even while the picture is hidden.
    bool active = false;
    bool shown = false;
    bool carried = false; // the toolkit's drag shows the picture at the pointer itself
    // Made by PlaceDrag when first needed and given up by EndDrag; it has no parent that would
    // delete it.
    QLabel* window = nullptr;
};
// One drag serves all lists. g_listMutex does not cover it, and since it handles a widget it
// belongs to the toolkit's GUI thread.
Drag& TheDrag()
{
    static auto* d = new Drag;
    return *d;
}

// The drag image as it shows: see-through, so what lies under it stays readable.
QImage Faded(const QImage& image)
{
    QImage faded = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&faded);
    // DestinationIn keeps the picture's colours and scales its alpha by the fill's: an opaque 255
    // becomes 160, and clear pixels stay clear. The black of the fill does not show.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.fillRect(faded.rect(), QColor(0, 0, 0, 160));
    return faded;
}

// Brings the window in line with the drag's state; callers set the fields first and then call
// this.
void PlaceDrag()
{
    Drag& d = TheDrag();
    if (!d.active)
        return;
    // The picture already travels with the pointer, so a window of its own would show it twice.
    if (d.carried) {
        if (d.window)
            d.window->hide();
        return;
    }
    if (!d.window) {
        // Input passes through to the windows below, so the picture under the pointer does not
        // catch the mouse, and showing it leaves the active window as it is.
        d.window = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
        d.window->setAttribute(Qt::WA_TranslucentBackground);
        d.window->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    const QImage faded = Faded(d.image);
    d.window->setPixmap(QPixmap::fromImage(faded));
    d.window->resize(faded.size());
    // With the pointer at (300, 200) and a hot spot of (8, 8), the window's corner goes to (292,
    // 192).
    d.window->move(d.screen - d.hotSpot);
    d.window->setVisible(d.shown);
}

} // namespace

QIcon IconOf(HIMAGELIST list, int i)
{
    mvpic::NamedPicture named;
    {
        std::lock_guard<std::mutex> g(g_listMutex);
        List* l = Find(list);
        // The bound is the icons' size, not the images': after NewListOf the icons are still one
        // short, and such an image simply has no icon.
        if (!l || i < 0 || i >= static_cast<int>(l->icons.size()))
            return {};
        named = l->icons[static_cast<size_t>(i)];
    }
    // The icon is built from a copy after the lock is released, so that work does not hold up
    // other users of the lists.
    return mvpic::IconOf(named);
}

// Gives a null image for an unknown list or index, which callers use as their validity test. The
// result shares pixels until one side is written, so later changes to the list do not reach it.
QImage ImageOf(HIMAGELIST list, int i)
{
    std::lock_guard<std::mutex> g(g_listMutex);
    List* l = Find(list);
    if (!l || i < 0 || i >= static_cast<int>(l->images.size()))
        return {};
    return l->images[static_cast<size_t>(i)];
}

QSize SizeOf(HIMAGELIST list)
{
    std::lock_guard<std::mutex> g(g_listMutex);
    List* l = Find(list);
    return l ? l->size : QSize();
}

// The caller owns the new list, whose cell is exactly the image's size; null when the image is
// null.
CImageList* NewListOf(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    auto* list = new CImageList;
    if (!list->Create(image.width(), image.height(), ILC_COLOR32 | ILC_MASK, 1, 0)) {
        delete list;
        return nullptr;
    }
    // Locked only now, because Create takes the same mutex itself.
    std::lock_guard<std::mutex> g(g_listMutex);
    Find(list->m_hImageList)->images.push_back(image.convertToFormat(QImage::Format_ARGB32));
    return list;
}

namespace {
// Draws a picture of the list's size, and shows the named one it came from at the screen's scale.
BOOL DrawShown(CDC* pDC, POINT pt, const QImage& shown, const QIcon& named, QIcon::Mode mode)
{
    POINT device = pt;
    // DrawIcon takes the logical point, while the sharp picture is placed in device pixels, so
    // both are needed.
    pDC->LPtoDP(&device);
    const QRect rect(QPoint(device.x, device.y), shown.size());
    // Must be read before DrawIcon paints there, or it would already contain the picture.
    const QImage under = named.isNull() ? QImage() : mvwin::ImageUnder(pDC->GetSafeHdc(), rect);
    HICON icon = MvCreateIcon(shown);
    BOOL ok = pDC->DrawIcon(pt, icon);
    DestroyIcon(icon);
    if (ok && !named.isNull())
        mvwin::AddSharpPicture(pDC->GetSafeHdc(), rect, named, mode, under);
    return ok;
}
} // namespace

BOOL DrawButtonPicture(CImageList* list, CDC* pDC, int i, POINT pt, bool enabled)
{
    if (!list || !pDC)
        return FALSE;
    const QImage img = ImageOf(list->GetSafeHandle(), i);
    if (img.isNull())
        return FALSE;
    const QIcon named = IconOf(list->GetSafeHandle(), i);
    const QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
    QImage shown = img;
    // An enabled picture without a name skips this and is drawn from the list's own pixels.
    if (!enabled || !named.isNull()) {
        // The toolkit draws the picture in the state's look, at the list's size.
        const QIcon source = named.isNull() ? QIcon(QPixmap::fromImage(img)) : named;
        // The ratio of 1.0 keeps the result in the list's pixels. An icon may give a smaller
        // picture than asked for, hence the centring below: 12 wide in a cell of 16 starts at 2.
        const QImage pic = source.pixmap(img.size(), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
        shown = QImage(img.size(), QImage::Format_ARGB32);
        // A new QImage has undefined contents, so it must be cleared before a smaller picture is
        // drawn into it.
        shown.fill(Qt::transparent);
        QPainter p(&shown);
        p.drawImage((img.width() - pic.width()) / 2, (img.height() - pic.height()) / 2, pic);
    }
    return DrawShown(pDC, pt, shown, named, mode);
}

bool TakeDragPixmap(QImage* image, QPoint* hotSpot)
{
    Drag& d = TheDrag();
    if (!d.active)
        return false;
    *image = Faded(d.image);
    *hotSpot = d.hotSpot;
    // Set before PlaceDrag, which then hides the drag's own window.
    d.carried = true;
    PlaceDrag();
    return true;
}

void ReturnDragPixmap()
{
    // Shown again by the next move, if the drag image is still wanted then.
    TheDrag().carried = false;
}

} // namespace mvimg

CImageList::~CImageList()
{
    DeleteImageList();
}

CImageList* CImageList::FromHandle(HIMAGELIST h)
{
    std::lock_guard<std::mutex> g(mvimg::g_listMutex);
    mvimg::List* l = mvimg::Find(h);
    return l ? l->owner : nullptr;
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int)
{
    // An object that already has a list must delete it first; otherwise its old entry would stay
    // in the map with no one to erase it.
    if (m_hImageList || cx <= 0 || cy <= 0)
        return FALSE;
    std::lock_guard<std::mutex> g(mvimg::g_listMutex);
    auto h = reinterpret_cast<HIMAGELIST>(mvimg::g_nextList++);
    mvimg::List& l = mvimg::Lists()[h];
    l.size = QSize(cx, cy);
    l.flags = nFlags;
    l.owner = this;
    // The initial count only reserves room; the list still starts with no images.
    l.images.reserve(static_cast<size_t>(mv_max(0, nInitial)));
    m_hImageList = h;
    return TRUE;
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    CBitmap bmp;
    if (!bmp.LoadBitmap(nBitmapID))
        return FALSE;
    QImage img = MvBitmapImage(static_cast<HBITMAP>(bmp.GetSafeHandle()));
    if (img.isNull() || !Create(cx, img.height(), ILC_COLOR24 | ILC_MASK, 0, nGrow))
        return FALSE;
    // A bitmap narrower than one cell still makes a valid, empty list: at 10 wide with cx 16, Add
    // returns -1 but the result is TRUE.
    return Add(&bmp, crMask) >= 0 || img.width() < cx;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    std::lock_guard<std::mutex> g(mvimg::g_listMutex);
    mvimg::Lists().erase(m_hImageList);
    // Cleared so that a second call returns FALSE and Create may be used again.
    m_hImageList = nullptr;
    return TRUE;
}

int CImageList::GetImageCount() const
{
    std::lock_guard<std::mutex> g(mvimg::g_listMutex);
    mvimg::List* l = mvimg::Find(GetSafeHandle());
    return l ? static_cast<int>(l->images.size()) : 0;
}

BOOL CImageList::SetImageCount(UINT uNewCount)
{
    std::lock_guard<std::mutex> g(mvimg::g_listMutex);
    mvimg::List* l = mvimg::Find(m_hImageList);
    if (!l)
        return FALSE;
    QImage blank(l->size, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    // Shrinking drops images from the end; growing from 3 to 5 adds clear pictures at 3 and 4.
    l->images.resize(uNewCount, blank);
    mvimg::SyncIcons(*l);
    return TRUE;
}

BOOL CImageList::GetImageSize(SIZE* size) const
{
    QSize s = mvimg::SizeOf(GetSafeHandle());
    if (!size || s.isEmpty())
        return FALSE;
    *size = SIZE{s.width(), s.height()};
    return TRUE;
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
    if (!pbmImage)
        return -1;
    QImage src = MvBitmapImage(static_cast<HBITMAP>(pbmImage->GetSafeHandle()));
    QImage mask = pbmMask ? MvBitmapImage(static_cast<HBITMAP>(pbmMask->GetSafeHandle())) : QImage();
    int cell = 0;
    const std::vector<mvpic::NamedPicture> named = mvimg::NamedOf(pbmImage, &cell);
    // The colour is unused here; without a mask, no pixel is made clear.
    return mvimg::AddCut(m_hImageList, src, mask, 0, false, named, cell);
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    if (!pbmImage)
        return -1;
    QImage src = MvBitmapImage(static_cast<HBITMAP>(pbmImage->GetSafeHandle()));
    int cell = 0;
    const std::vector<mvpic::NamedPicture> named = mvimg::NamedOf(pbmImage, &cell);
    // CLR_NONE switches the colour key off, and the bitmap's pixels are then taken as they are.
    return mvimg::AddCut(m_hImageList, src, QImage(), crMask, crMask != CLR_NONE, named, cell);
}

int CImageList::Add(HICON hIcon)
{
    return Replace(-1, hIcon);
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask)
{
    if (!pbmImage)
        return FALSE;
    QImage src = MvBitmapImage(static_cast<HBITMAP>(pbmImage->GetSafeHandle()));
    QImage mask = pbmMask ? MvBitmapImage(static_cast<HBITMAP>(pbmMask->GetSafeHandle())) : QImage();
    std::lock_guard<std::mutex> g(mvimg::g_listMutex);
    mvimg::List* l = mvimg::Find(m_hImageList);
    if (!l || nImage < 0 || nImage >= static_cast<int>(l->images.size()))
        return FALSE;
    // Only the first cell of the bitmap is used, however wide it is.
    auto pics = mvimg::Cut(*l, src, mask, 0, false);
    if (pics.empty())
        return FALSE;
    mvimg::SyncIcons(*l);
    l->images[static_cast<size_t>(nImage)] = pics.front();
    // The old name must go, or DrawIndirect would go on drawing the former picture.
    l->icons[static_cast<size_t>(nImage)] = mvpic::NamedPicture();
    return TRUE;
}

int CImageList::Replace(int nImage, HICON hIcon)
{
    QImage icon = MvIconImage(hIcon);
    if (icon.isNull())
        return -1;
    std::lock_guard<std::mutex> g(mvimg::g_listMutex);
    mvimg::List* l = mvimg::Find(m_hImageList);
    // Only the upper bound is refused, since a negative index means append.
    if (!l || nImage >= static_cast<int>(l->images.size()))
        return -1;
    // Stretched to the cell without keeping proportions, so the new image has the list's size.
    QImage img = icon.convertToFormat(QImage::Format_ARGB32)
                     .scaled(l->size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    mvimg::SyncIcons(*l);
    if (nImage < 0) {
        l->images.push_back(img);
        mvimg::SyncIcons(*l);
        return static_cast<int>(l->images.size()) - 1;
    }
    l->images[static_cast<size_t>(nImage)] = img;
    l->icons[static_cast<size_t>(nImage)] = mvpic::NamedPicture();
    return nImage;
}

BOOL CImageList::Remove(int nImage)
{
    std::lock_guard<std::mutex> g(mvimg::g_listMutex);
    mvimg::List* l = mvimg::Find(m_hImageList);
    if (!l)
        return FALSE;
    // Needed before the erase below: icons may be shorter than images, and erasing past their end
    // is undefined.
    mvimg::SyncIcons(*l);
    if (nImage == -1) {
        l->images.clear();
        l->icons.clear();
        return TRUE;
    }
    if (nImage < 0 || nImage >= static_cast<int>(l->images.size()))
        return FALSE;
    // Later images move down by one: after removing 1, the former 2 is found at 1.
    l->images.erase(l->images.begin() + nImage);
    l->icons.erase(l->icons.begin() + nImage);
    return TRUE;
}

BOOL CImageList::Copy(int iDst, int iSrc, UINT uFlags)
{
    std::lock_guard<std::mutex> g(mvimg::g_listMutex);
    mvimg::List* l = mvimg::Find(m_hImageList);
    int n = l ? static_cast<int>(l->images.size()) : 0;
    if (!l || iDst < 0 || iSrc < 0 || iDst >= n || iSrc >= n)
        return FALSE;
    mvimg::SyncIcons(*l);
    if (uFlags & ILCF_SWAP) {
        std::swap(l->images[static_cast<size_t>(iDst)], l->images[static_cast<size_t>(iSrc)]);
        std::swap(l->icons[static_cast<size_t>(iDst)], l->icons[static_cast<size_t>(iSrc)]);
    } else {
        l->images[static_cast<size_t>(iDst)] = l->images[static_cast<size_t>(iSrc)];
        l->icons[static_cast<size_t>(iDst)] = l->icons[static_cast<size_t>(iSrc)];
    }
    return TRUE;
}

HICON CImageList::ExtractIcon(int nImage)
{
    QImage img = mvimg::ImageOf(m_hImageList, nImage);
    return img.isNull() ? nullptr : MvCreateIcon(img);
}

COLORREF CImageList::SetBkColor(COLORREF cr)
{
    std::lock_guard<std::mutex> g(mvimg::g_listMutex);
    mvimg::List* l = mvimg::Find(m_hImageList);
    if (!l)
        return CLR_NONE;
    // A result of CLR_NONE can mean either no earlier colour or no list.
    COLORREF old = l->bk;
    l->bk = cr;
    return old;
}

COLORREF CImageList::GetBkColor() const
{
    std::lock_guard<std::mutex> g(mvimg::g_listMutex);
    mvimg::List* l = mvimg::Find(GetSafeHandle());
    return l ? l->bk : CLR_NONE;
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    SIZE all{0, 0};
    if (!GetImageSize(&all))
        return FALSE;
    return DrawIndirect(pDC, nImage, pt, all, POINT{0, 0}, nStyle, SRCCOPY, CLR_DEFAULT, CLR_DEFAULT);
}

// The raster operation and the foreground colour are ignored.
BOOL CImageList::DrawIndirect(CDC* pDC, int nImage, POINT pt, SIZE sz, POINT ptOrigin, UINT nStyle, DWORD,
                              COLORREF rgbBack, COLORREF)
{
    QImage img = mvimg::ImageOf(m_hImageList, nImage);
    if (!pDC || img.isNull() || sz.cx <= 0 || sz.cy <= 0)
        return FALSE;
    // A whole named picture drawn plainly shows at the screen's scale.
    const bool whole = ptOrigin.x == 0 && ptOrigin.y == 0 && sz.cx == img.width() && sz.cy == img.height();
    // The short way fills no background and blends nothing, so it is taken only when neither is
    // wanted: the background is none, directly or by the list's default, or ILD_TRANSPARENT
    // suppresses it.
    if (whole && !(nStyle & (ILD_BLEND25 | ILD_BLEND50)) &&
        (rgbBack == CLR_NONE || (rgbBack == CLR_DEFAULT && GetBkColor() == CLR_NONE) || (nStyle & ILD_TRANSPARENT)))
        if (const QIcon named = mvimg::IconOf(m_hImageList, nImage); !named.isNull())
            return mvimg::DrawButtonPicture(this, pDC, nImage, pt, true);
    // An origin of (4, 4) with a size of 8 by 8 takes the middle of a 16 by 16 picture; any part
    // reaching outside it comes out clear.
    img = img.copy(ptOrigin.x, ptOrigin.y, sz.cx, sz.cy);
    // CLR_DEFAULT: the list's own background colour; CLR_NONE: none.
    COLORREF bk = rgbBack == CLR_DEFAULT ? GetBkColor() : rgbBack;
    // A list with a background colour draws it where its pictures are clear, unless asked not to.
    if (bk != CLR_NONE && !(nStyle & ILD_TRANSPARENT)) {
        QImage under(img.size(), QImage::Format_ARGB32);
        under.fill(MvToQColor(bk));
        QPainter p(&under);
        p.drawImage(0, 0, img);
        img = under;
    }
    if (nStyle & (ILD_BLEND25 | ILD_BLEND50)) {
        QPainter p(&img);
        // SourceAtop keeps the picture's alpha, so clear pixels get no tint. Alpha 128 of 255
        // blends about half, 64 about a quarter, and ILD_BLEND50 wins when both flags are set.
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.fillRect(img.rect(), QColor(0, 0, 128, (nStyle & ILD_BLEND50) ? 128 : 64));
    }
    HICON icon = MvCreateIcon(img);
    BOOL ok = pDC->DrawIcon(pt, icon);
    DestroyIcon(icon);
    return ok;
}

// ---- the drag image ------------------------------------------------------------------------------
BOOL CImageList::BeginDrag(int nImage, CPoint ptHotSpot)
{
    QImage img = mvimg::ImageOf(m_hImageList, nImage);
    if (img.isNull())
        return FALSE;
    mvimg::Drag& d = mvimg::TheDrag();
    d.image = img;
    d.hotSpot = QPoint(ptHotSpot.x, ptHotSpot.y);
    d.active = true;
    d.shown = d.carried = false;
    return TRUE;
}

void CImageList::EndDrag()
{
    mvimg::Drag& d = mvimg::TheDrag();
    d.active = d.shown = d.carried = false;
    d.lock = nullptr;
    if (d.window) {
        d.window->hide();
        // Hidden at once but deleted from the event loop, so events under way for the window can
        // finish. The pointer is cleared so that the next drag makes a new one.
        d.window->deleteLater();
        d.window = nullptr;
    }
}

BOOL CImageList::DragEnter(CWnd* pWndLock, CPoint point)
{
    mvimg::Drag& d = mvimg::TheDrag();
    if (!d.active)
        return FALSE;
    // Kept for DragMove, whose points are converted through the same window.
    d.lock = pWndLock ? pWndLock->GetSafeHwnd() : nullptr;
    POINT p = point;
    // Converts in place: with the client area at (100, 50) on the screen, (20, 30) becomes (120,
    // 80).
    if (d.lock)
        ::ClientToScreen(d.lock, &p);
    d.screen = QPoint(p.x, p.y);
    d.shown = true;
    mvimg::PlaceDrag();
    return TRUE;
}

BOOL CImageList::DragMove(CPoint pt)
{
    mvimg::Drag& d = mvimg::TheDrag();
    if (!d.active)
        return FALSE;
    POINT p = pt;
    if (d.lock)
        ::ClientToScreen(d.lock, &p);
    d.screen = QPoint(p.x, p.y);
    // A hidden picture is moved too, so it appears in the right place when shown again.
    mvimg::PlaceDrag();
    return TRUE;
}

BOOL CImageList::DragLeave(CWnd*)
{
    mvimg::Drag& d = mvimg::TheDrag();
    if (!d.active)
        return FALSE;
    // The drag stays active and keeps its lock window and position, so DragShowNolock can bring
    // the picture back.
    d.shown = false;
    mvimg::PlaceDrag();
    return TRUE;
}

BOOL CImageList::DragShowNolock(BOOL bShow)
{
    mvimg::Drag& d = mvimg::TheDrag();
    if (!d.active)
        return FALSE;
    d.shown = bShow != FALSE;
    mvimg::PlaceDrag();
    return TRUE;
}

BOOL CImageList::MvDragState(POINT* screenPos, BOOL* shown)
{
    mvimg::Drag& d = mvimg::TheDrag();
    // Either pointer may be null. The position is the last one recorded, even after the drag has
    // ended.
    if (screenPos)
        *screenPos = POINT{d.screen.x(), d.screen.y()};
    if (shown)
        *shown = d.active && d.shown;
    return d.active;
}

HICON LoadIcon(HINSTANCE hInstance, LPCTSTR lpIconName)
{
    // Only numeric resource ids are served; a name given as text gets null.
    if (!hInstance || !IS_INTRESOURCE(lpIconName))
        return nullptr;
    const UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpIconName));
    static std::mutex mutex;
    // Each icon is loaded once and its handle shared by all later callers, so a caller must not
    // destroy it: the map would go on handing it out.
    static auto* loaded = new std::map<std::pair<HINSTANCE, UINT>, HICON>;
    // Held through the whole load, so two threads asking for the same icon cannot both create it.
    std::lock_guard<std::mutex> g(mutex);
    if (auto it = loaded->find({hInstance, id}); it != loaded->end())
        return it->second;
    MvDataResource res;
    if (!MvFindIcon(hInstance, id, &res))
        return nullptr;
    mvwin::EnsureToolkit(); // the icon reader is a toolkit plug-in
    // fromRawData does not copy, so the resource's bytes must stay in place until the image is
    // decoded; the image then has its own pixels.
    const QImage img = QImage::fromData(
        QByteArray::fromRawData(reinterpret_cast<const char*>(res.data), static_cast<qsizetype>(res.size)), "ICO");
    HICON icon = img.isNull() ? nullptr : MvCreateIcon(img);
    // Failures are not remembered, so the next call tries again.
    if (icon)
        (*loaded)[{hInstance, id}] = icon;
    return icon;
}
