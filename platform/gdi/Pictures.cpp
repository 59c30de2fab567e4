// Button pictures by name through the toolkit's icon theme.
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>

#include <map>
#include <mutex>
#include <vector>

#include "platform/gdi/PicturesImpl.h"
#include "platform/window/QtWindow.h"

namespace mvpic {
namespace {

// Where a theme lacks a name: a maintained theme made for drawing programs, in its light or dark
// variant after the palette's window colour.
constexpr const char* kFallbackTheme = "breeze";
constexpr const char* kFallbackThemeDark = "breeze-dark";
constexpr const char* kOwnPrefix = "mirovel-";
constexpr int kOwnDesignSize = 16; // the program's pictures are drawn on a 16-pixel grid
// The places of the fallback theme's files, the sizes drawn for small buttons first.
constexpr const char* kThemeContexts[] = {"actions", "places", "status", "apps", "devices", "mimetypes"};
constexpr int kThemeSizes[] = {16, 22, 24, 32, 48, 64};
// Opaque pixels of the mask grey would read as clear: they are nudged off it.
constexpr QRgb kMaskGrey = 0xC0C0C0u;

std::mutex g_picturesMutex;
std::map<CString, QIcon>& Kept()
{
    static auto* kept = new std::map<CString, QIcon>;
    return *kept;
}

bool DarkPalette()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

// A picture drawn from SVG text at whatever size is asked, so it is crisp at every scale: from the
// design made for that size, or the next larger one (a theme draws its small sizes anew, with more
// detail as they grow). Other states are the toolkit's rendering of it.
class SvgTextEngine : public QIconEngine {
public:
    explicit SvgTextEngine(std::map<int, QByteArray> designs) : m_designs(std::move(designs))
    {
        for (const auto& [size, svg] : m_designs)
            m_key += QString::number(qHash(svg), 16);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QString key = QStringLiteral("mirovel-svg-%1-%2x%3-%4")
                                .arg(m_key)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(static_cast<int>(mode));
        QPixmap pm;
        if (QPixmapCache::find(key, &pm))
            return pm;
        if (m_designs.empty())
            return pm;
        // The design for the size, else the smallest larger one, else the largest.
        auto design = m_designs.lower_bound(std::max(size.width(), size.height()));
        if (design == m_designs.end())
            --design;
        QByteArray svg = design->second;
        QBuffer buffer(&svg);
        QImageReader reader(&buffer, "svg");
        reader.setScaledSize(size);
        pm = QPixmap::fromImage(reader.read());
        if (mode != QIcon::Normal && !pm.isNull())
            if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
                QStyleOption option;
                option.palette = QGuiApplication::palette();
                pm = app->style()->generatedIconPixmap(mode, pm, &option);
            }
        QPixmapCache::insert(key, pm);
        return pm;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = pixmap(rect.size() * scale, mode, state);
        pm.setDevicePixelRatio(scale);
        painter->drawPixmap(rect, pm);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new SvgTextEngine(*this); }
    QString key() const override { return QStringLiteral("mirovel-svg"); }

private:
    std::map<int, QByteArray> m_designs;
    QString m_key;
};

// The folders the freedesktop icon theme standard searches, for a toolkit whose platform
// names none (an offscreen or bare X display).
QStringList ThemeFolders()
{
    QStringList folders;
    const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    if (!home.isEmpty())
        folders << home + QLatin1String("/.icons");
    QString dataHome = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (dataHome.isEmpty() && !home.isEmpty())
        dataHome = home + QLatin1String("/.local/share");
    if (!dataHome.isEmpty())
        folders << dataHome + QLatin1String("/icons");
    QString dataDirs = QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS"));
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << dir + QLatin1String("/icons");
    folders << QStringLiteral("/usr/share/pixmaps");
    return folders;
}

void SetUpTheme()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& folder : ThemeFolders())
            if (!paths.contains(folder))
                paths << folder;
        QIcon::setThemeSearchPaths(paths);
        // Used by the toolkit itself when the desktop names no theme.
        QIcon::setFallbackThemeName(QString::fromLatin1(kFallbackTheme));
    });
}

// The folders of the fallback theme, light or dark, where the toolkit searches themes: for each
// place and context in the order searched, its size folders that are there. Found once, so that a
// name is looked for only in folders that exist.
struct ThemeFolder {
    QString path; // base/theme/context/
    std::vector<int> sizes;
};
const std::vector<ThemeFolder>& FallbackFolders(bool dark)
{
    static std::vector<ThemeFolder> folders[2];
    static std::once_flag once[2];
    std::call_once(once[dark ? 1 : 0], [dark] {
        const QString theme = QString::fromLatin1(dark ? kFallbackThemeDark : kFallbackTheme);
        for (const QString& base : QIcon::themeSearchPaths()) {
            if (!QFileInfo(base + QLatin1Char('/') + theme).isDir())
                continue;
            for (const char* context : kThemeContexts) {
                ThemeFolder folder{QStringLiteral("%1/%2/%3/").arg(base, theme, QLatin1String(context)), {}};
                for (int size : kThemeSizes)
                    if (QFileInfo(folder.path + QString::number(size)).isDir())
                        folder.sizes.push_back(size);
                if (!folder.sizes.empty())
                    folders[dark ? 1 : 0].push_back(std::move(folder));
            }
        }
    });
    return folders[dark ? 1 : 0];
}

// The fallback theme's designs of a name, from the first of its folders that has the name.
QIcon FromFallbackTheme(const QString& name)
{
    for (const ThemeFolder& folder : FallbackFolders(DarkPalette())) {
        std::map<int, QByteArray> designs;
        for (int size : folder.sizes) {
            QFile file(folder.path + QString::number(size) + QLatin1Char('/') + name + QLatin1String(".svg"));
            if (file.open(QIODevice::ReadOnly))
                designs[size] = file.readAll();
        }
        if (!designs.empty())
            return QIcon(new SvgTextEngine(std::move(designs)));
    }
    return QIcon();
}

QIcon LookUp(const CString& name, HINSTANCE module)
{
    SetUpTheme();
    const QString qname = QString::fromUtf8(name.GetString());
    if (qname.startsWith(QLatin1String(kOwnPrefix))) {
        if (QIcon::hasThemeIcon(qname))
            return QIcon::fromTheme(qname);
        MvDataResource file;
        if (!MvFindModuleFile(module, name + ".svg", &file))
            return QIcon();
        std::map<int, QByteArray> design;
        design[kOwnDesignSize] = QByteArray(reinterpret_cast<const char*>(file.data), static_cast<qsizetype>(file.size));
        return QIcon(new SvgTextEngine(std::move(design)));
    }
    // The desktop's own theme first. The fallback theme's files are drawn from their SVG at each
    // size asked: the toolkit would scale the pixels of its fixed-size folders.
    const QString theme = QIcon::themeName();
    if (!theme.isEmpty() && !theme.startsWith(QLatin1String(kFallbackTheme)) && theme != QLatin1String("hicolor") &&
        QIcon::hasThemeIcon(qname))
        return QIcon::fromTheme(qname);
    const QIcon fallback = FromFallbackTheme(qname);
    return fallback.isNull() ? QIcon::fromTheme(qname) : fallback;
}

} // namespace

QIcon Named(const CString& name, HINSTANCE module)
{
    std::lock_guard<std::mutex> g(g_picturesMutex);
    auto it = Kept().find(name);
    if (it == Kept().end())
        it = Kept().emplace(name, LookUp(name, module)).first;
    return it->second;
}

bool HaveToolkit()
{
    MvEnsureToolkit();
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

void Forget()
{
    std::lock_guard<std::mutex> g(g_picturesMutex);
    Kept().clear();
}

QIcon IconOf(const NamedPicture& picture)
{
    return picture.name.IsEmpty() ? QIcon() : Named(picture.name, picture.module);
}

QImage StripImage(const MvPictureStrip& strip, HINSTANCE module)
{
    const int cell = strip.cellSize;
    if (cell <= 0 || strip.names.empty())
        return QImage();
    QImage image(cell * static_cast<int>(strip.names.size()), cell, QImage::Format_ARGB32);
    image.fill(QColor(0xC0, 0xC0, 0xC0, 0));
    for (size_t i = 0; i < strip.names.size(); ++i) {
        const QIcon icon = Named(strip.names[i], module);
        if (icon.isNull())
            continue;
        const QImage pic = icon.pixmap(QSize(cell, cell), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        const int x0 = static_cast<int>(i) * cell + (cell - pic.width()) / 2, y0 = (cell - pic.height()) / 2;
        for (int y = 0; y < pic.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(pic.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y0 + y));
            for (int x = 0; x < pic.width(); ++x) {
                if (qAlpha(in[x]) == 0)
                    continue;
                QRgb c = in[x];
                if ((c & 0xFFFFFFu) == kMaskGrey)
                    c = qRgba(0xC1, 0xC1, 0xC1, qAlpha(c));
                out[x0 + x] = c;
            }
        }
    }
    return image;
}

} // namespace mvpic
