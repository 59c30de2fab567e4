// The clipboard on the toolkit's: registered formats travel under their own name as the type,
// pictures as the toolkit's image (which other programs see as image/png and the like).
#include "platform/window/Clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdi/GdiImpl.h"
#include "platform/gdi/QtSurface.h"
#include "platform/shell/FileOp.h"
#include "platform/window/ClipboardFilesImpl.h"
#include "platform/window/ClipboardImpl.h"
#include "platform/window/Wnd.h"
#include "platform/window/WndImpl.h"

namespace mvclip {

namespace {

constexpr UINT kLastRegisteredFormat = 0xFFFF;
constexpr size_t kMaxColours = 256;

struct Names {
    std::mutex m;
    std::vector<CString> list; // format MV_FIRST_REGISTERED_FORMAT + i
};
Names& Registry()
{
    static auto* names = new Names; // used before main and until the end of the run
    return *names;
}

CString NameOf(UINT format)
{
    Names& r = Registry();
    std::lock_guard<std::mutex> g(r.m);
    if (format < MV_FIRST_REGISTERED_FORMAT || format - MV_FIRST_REGISTERED_FORMAT >= r.list.size())
        return CString();
    return r.list[format - MV_FIRST_REGISTERED_FORMAT];
}

// The clipboard type a format travels under: a registered format's name; the other standard
// formats, which no other program here knows, under a private type of their number.
CString TypeOf(UINT format)
{
    if (format >= MV_FIRST_REGISTERED_FORMAT)
        return NameOf(format);
    if (format == 0 || format == CF_BITMAP || format == CF_DIB)
        return CString();
    CString type;
    type.Format("application/x-mirovel-clipformat-%u", format);
    return type;
}

// A handle the clipboard owns: one handed to it, or one made for a reader.
struct Held {
    UINT format;
    HANDLE handle;
};

struct State {
    bool open = false;
    bool watching = false;               // told when the toolkit's clipboard changes
    bool stale = false;                  // the contents changed since the held handles were made
    const QMimeData* heldFrom = nullptr; // the contents the held handles belong to
    HWND owner = nullptr;
    std::unique_ptr<QMimeData> pending; // contents being written since EmptyClipboard
    std::vector<Held> held;
};
State& Clip()
{
    static auto* state = new State;
    return *state;
}

void FreeHandle(UINT format, HANDLE handle)
{
    if (format == CF_BITMAP)
        DeleteObject(static_cast<HGDIOBJ>(handle));
    else
        GlobalFree(handle);
}

void FreeHeld(State& s)
{
    for (Held& h : s.held)
        FreeHandle(h.format, h.handle);
    s.held.clear();
}

bool ReachesClipboard()
{
    mvwin::EnsureToolkit();
    if (!mvwin::IsGuiThread() || !QGuiApplication::clipboard())
        return false;
    State& s = Clip();
    if (!s.watching) {
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [] { Clip().stale = true; });
        s.watching = true;
    }
    return true;
}

const QMimeData* Contents(State& s)
{
    return s.pending ? s.pending.get() : QGuiApplication::clipboard()->mimeData();
}

bool IsPicture(UINT format)
{
    return format == CF_BITMAP || format == CF_DIB;
}

// The type under which other programs offer text and rich text, for drops from them; empty when
// the contents hold none.
QString DesktopTypeOf(const QMimeData& md, UINT format)
{
    static const char* const kPlain[] = {"text/plain;charset=utf-8", "text/plain"};
    static const char* const kRich[] = {"text/rtf", "text/richtext", "application/rtf"};
    if (format == CF_TEXT) {
        for (const char* t : kPlain)
            if (md.hasFormat(t))
                return t;
    } else if (format >= MV_FIRST_REGISTERED_FORMAT && NameOf(format).CompareNoCase("Rich Text Format") == 0) {
        for (const char* t : kRich)
            if (md.hasFormat(t))
                return t;
    }
    return QString();
}

// ---- packed pictures ----------------------------------------------------------------------------
// The picture of a packed block (header, colours, rows), checked against the block's size before
// anything is read; a null image when it is not a whole picture.
QImage PackedToImage(const BYTE* data, size_t size)
{
    if (!data || size < sizeof(BITMAPINFOHEADER))
        return QImage();
    BITMAPINFOHEADER h;
    std::memcpy(&h, data, sizeof h);
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size)
        return QImage();
    unsigned long long colours = h.biClrUsed;
    if (h.biBitCount <= 8 && h.biBitCount > 0 && colours == 0)
        colours = 1ull << h.biBitCount;
    unsigned long long offset = h.biSize + colours * sizeof(RGBQUAD);
    if (offset > size)
        return QImage();
    // The parser reads a whole table of the bit depth: missing entries read as black.
    std::vector<BYTE> header(data, data + offset);
    header.resize(std::max<size_t>(header.size(), h.biSize + kMaxColours * sizeof(RGBQUAD)), 0);
    return mvgdi::DibToImage(reinterpret_cast<const BITMAPINFO*>(header.data()), data + offset,
                             size - offset);
}

// A new block holding the picture as a packed bottom-up 24-bit one; null without memory.
HGLOBAL ImageToPacked(const QImage& source)
{
    QImage img = source.convertToFormat(QImage::Format_RGB32);
    if (img.isNull())
        return nullptr;
    DWORD w = DWORD(img.width()), hgt = DWORD(img.height());
    size_t stride = WIDTHBYTES(w * 24);
    size_t bytes = sizeof(BITMAPINFOHEADER) + stride * hgt;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* out = static_cast<BYTE*>(GlobalLock(mem));
    if (!out) {
        GlobalFree(mem);
        return nullptr;
    }
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = LONG(w);
    h.biHeight = LONG(hgt);
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(stride * hgt);
    std::memcpy(out, &h, sizeof h);
    BYTE* rows = out + sizeof h;
    for (DWORD y = 0; y < hgt; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(img.constScanLine(int(hgt - 1 - y)));
        BYTE* row = rows + y * stride;
        for (DWORD x = 0; x < w; ++x) {
            row[x * 3] = BYTE(qBlue(in[x]));
            row[x * 3 + 1] = BYTE(qGreen(in[x]));
            row[x * 3 + 2] = BYTE(qRed(in[x]));
        }
    }
    GlobalUnlock(mem);
    return mem;
}

HGLOBAL BytesToBlock(const QByteArray& bytes)
{
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size_t(bytes.size()));
    void* p = GlobalLock(mem);
    if (!p) {
        GlobalFree(mem);
        return nullptr;
    }
    std::memcpy(p, bytes.constData(), size_t(bytes.size()));
    GlobalUnlock(mem);
    return mem;
}

} // namespace

bool HasFormatIn(const QMimeData& md, UINT format, bool desktopForms)
{
    if (IsPicture(format))
        return md.hasImage();
    if (format == CF_HDROP)
        return mvclipfiles::HasFiles(md);
    if (mvclipfiles::IsDropEffectFormat(NameOf(format)))
        return mvclipfiles::HasDropEffect(md);
    CString name = TypeOf(format);
    if (!name.IsEmpty() && md.hasFormat(QString::fromUtf8(name.GetString())))
        return true;
    return desktopForms && !DesktopTypeOf(md, format).isEmpty();
}

HANDLE HandleFrom(const QMimeData& md, UINT format, bool desktopForms)
{
    if (IsPicture(format)) {
        if (!md.hasImage())
            return nullptr;
        QImage img = qvariant_cast<QImage>(md.imageData());
        if (img.isNull())
            return nullptr;
        return format == CF_BITMAP ? static_cast<HANDLE>(MvCreateBitmap(img)) : ImageToPacked(img);
    }
    if (format == CF_HDROP)
        return mvclipfiles::FilesBlock(md);
    if (mvclipfiles::IsDropEffectFormat(NameOf(format)))
        return mvclipfiles::DropEffectBlock(md);
    CString name = TypeOf(format);
    QString type = QString::fromUtf8(name.GetString());
    if (name.IsEmpty())
        return nullptr;
    if (md.hasFormat(type))
        return BytesToBlock(md.data(type));
    if (!desktopForms)
        return nullptr;
    const QString desktop = DesktopTypeOf(md, format);
    if (desktop.isEmpty())
        return nullptr;
    QByteArray bytes = md.data(desktop);
    if (format == CF_TEXT)
        bytes.append('\0'); // a text block ends in a zero
    return BytesToBlock(bytes);
}

bool PutBlock(QMimeData& md, UINT format, HGLOBAL hMem)
{
    const auto* p = static_cast<const BYTE*>(GlobalLock(hMem));
    if (!p)
        return false;
    size_t size = GlobalSize(hMem);
    bool taken = false;
    if (format == CF_DIB) {
        QImage img = PackedToImage(p, size);
        if ((taken = !img.isNull()))
            md.setImageData(img);
    } else if (format == CF_HDROP) {
        taken = mvclipfiles::PutFiles(md, p, size);
    } else if (mvclipfiles::IsDropEffectFormat(NameOf(format))) {
        taken = mvclipfiles::PutDropEffect(md, p, size);
    } else if (CString name = TypeOf(format); !name.IsEmpty()) {
        md.setData(QString::fromUtf8(name.GetString()),
                   QByteArray(reinterpret_cast<const char*>(p), qsizetype(size)));
        taken = true;
    }
    GlobalUnlock(hMem);
    return taken;
}

} // namespace mvclip

UINT RegisterClipboardFormat(LPCTSTR lpszFormat)
{
    if (!lpszFormat || !*lpszFormat)
        return 0;
    mvclip::Names& r = mvclip::Registry();
    std::lock_guard<std::mutex> g(r.m);
    for (size_t i = 0; i < r.list.size(); ++i)
        if (r.list[i].CompareNoCase(lpszFormat) == 0)
            return MV_FIRST_REGISTERED_FORMAT + UINT(i);
    if (MV_FIRST_REGISTERED_FORMAT + r.list.size() > mvclip::kLastRegisteredFormat)
        return 0;
    r.list.emplace_back(lpszFormat);
    return MV_FIRST_REGISTERED_FORMAT + UINT(r.list.size() - 1);
}

int GetClipboardFormatName(UINT format, LPTSTR lpszFormatName, int cchMaxCount)
{
    CString name = mvclip::NameOf(format);
    if (name.IsEmpty() || !lpszFormatName || cchMaxCount <= 0)
        return 0;
    int n = std::min(name.GetLength(), cchMaxCount - 1);
    std::memcpy(lpszFormatName, name.GetString(), size_t(n));
    lpszFormatName[n] = '\0';
    return n;
}

BOOL OpenClipboard(HWND hWndNewOwner)
{
    mvclip::State& s = mvclip::Clip();
    if (s.open || !mvclip::ReachesClipboard())
        return FALSE;
    // Handles stay valid while the contents do; once they changed they are let go. Another
    // program taking the clipboard shows at once as other contents, before the toolkit says so.
    if (s.stale || QGuiApplication::clipboard()->mimeData() != s.heldFrom) {
        mvclip::FreeHeld(s);
        s.stale = false;
    }
    s.open = true;
    s.owner = hWndNewOwner;
    return TRUE;
}

BOOL CloseClipboard()
{
    mvclip::State& s = mvclip::Clip();
    if (!s.open)
        return FALSE;
    s.open = false;
    s.owner = nullptr;
    if (s.pending)
        QGuiApplication::clipboard()->setMimeData(s.pending.release());
    return TRUE;
}

BOOL EmptyClipboard()
{
    mvclip::State& s = mvclip::Clip();
    if (!s.open)
        return FALSE;
    mvclip::FreeHeld(s);
    s.pending = std::make_unique<QMimeData>();
    s.heldFrom = s.pending.get();
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    mvclip::State& s = mvclip::Clip();
    if (!mvclip::ReachesClipboard())
        return FALSE;
    const QMimeData* md = mvclip::Contents(s);
    return md && mvclip::HasFormatIn(*md, format, false);
}

HANDLE GetClipboardData(UINT format)
{
    mvclip::State& s = mvclip::Clip();
    if (!s.open)
        return nullptr;
    for (const mvclip::Held& h : s.held)
        if (h.format == format)
            return h.handle;
    const QMimeData* md = mvclip::Contents(s);
    if (!md)
        return nullptr;
    HANDLE made = mvclip::HandleFrom(*md, format, false);
    if (made) {
        s.held.push_back({format, made});
        s.heldFrom = md;
    }
    return made;
}

HANDLE SetClipboardData(UINT format, HANDLE hMem)
{
    mvclip::State& s = mvclip::Clip();
    if (!s.open || !s.pending || !hMem)
        return nullptr;
    if (format == CF_BITMAP) {
        QImage img = MvBitmapImage(static_cast<HBITMAP>(hMem));
        if (img.isNull())
            return nullptr;
        s.pending->setImageData(img.copy());
    } else {
        if (!mvclip::PutBlock(*s.pending, format, hMem))
            return nullptr;
    }
    // A second handle for the same format replaces the first.
    for (auto it = s.held.begin(); it != s.held.end(); ++it)
        if (it->format == format) {
            mvclip::Held old = *it;
            s.held.erase(it);
            if (old.handle != hMem)
                mvclip::FreeHandle(format, old.handle);
            break;
        }
    s.held.push_back({format, hMem});
    return hMem;
}

BOOL MvClipboardReachable()
{
    return mvclip::ReachesClipboard();
}

BOOL CWnd::OpenClipboard()
{
    return ::OpenClipboard(m_hWnd);
}
