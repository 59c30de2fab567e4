// The shared small file icons. Pictures come from the desktop's icon theme by the file's type
// (its MIME type's icon, then its generic icon); where the theme has none, the toolkit style's
// own file and folder pictures stand in, so every existing file shows something.
#include "platform/shell/SysImageList.h"

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QStandardPaths>
#include <QStyle>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/QtSurface.h"
#include "platform/window/WndImpl.h"

namespace mvsysicons {

constexpr int kIconSize = 16;

struct Shared {
    std::mutex mutex;
    int refs = 0;
    std::unique_ptr<CImageList> list;
    std::map<std::string, int> indexOf; // theme name and flags -> index
    std::vector<CString> names;         // index -> theme name
};

Shared& TheShared()
{
    static Shared* s = new Shared; // lives to the end: lists may ask while statics go
    return *s;
}

// Without a desktop session the toolkit searches no icon folders and names no theme: search the
// XDG data folders and take the distribution's default theme when it is there.
void EnsureTheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QStringList paths = QIcon::themeSearchPaths();
    QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& dir : dataDirs) {
        const QString icons = dir + QStringLiteral("/icons");
        if (!paths.contains(icons) && QDir(icons).exists())
            paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    const QString theme = QIcon::themeName();
    if (!theme.isEmpty() && theme != QStringLiteral("hicolor"))
        return;
    for (const QString& dir : paths)
        if (QFileInfo::exists(dir + QStringLiteral("/Adwaita/index.theme"))) {
            QIcon::setThemeName(QStringLiteral("Adwaita"));
            return;
        }
}

QStyle::StandardPixmap StandIn(const QString& name, bool open)
{
    if (name == QLatin1String("computer"))
        return QStyle::SP_ComputerIcon;
    if (name == QLatin1String("user-home"))
        return QStyle::SP_DirHomeIcon;
    if (name == QLatin1String("user-desktop"))
        return QStyle::SP_DesktopIcon;
    if (name == QLatin1String("media-optical"))
        return QStyle::SP_DriveCDIcon;
    if (name.startsWith(QLatin1String("drive-")) || name == QLatin1String("media-removable"))
        return QStyle::SP_DriveHDIcon;
    if (name.startsWith(QLatin1String("folder")) || name.startsWith(QLatin1String("user-")) ||
        name == QLatin1String("inode-directory"))
        return open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirIcon;
    return QStyle::SP_FileIcon;
}

QImage Small(const QIcon& icon)
{
    return icon.isNull() ? QImage()
                         : icon.pixmap(kIconSize, kIconSize).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The picture of the first name the theme knows (the style's stand-in for the first name when
// none), with the link arrow when asked. name receives what was used.
QImage Picture(const QStringList& names, UINT flags, QString& used)
{
    mvwin::EnsureToolkit();
    EnsureTheme();
    QImage img;
    for (const QString& n : names) {
        if (n.isEmpty())
            continue;
        img = Small(QIcon::fromTheme(n));
        if (!img.isNull()) {
            used = n;
            break;
        }
    }
    if (img.isNull() && !names.isEmpty()) {
        const bool open = (flags & SHGFI_OPENICON) != 0;
        auto sp = StandIn(names.front(), open);
        img = Small(QApplication::style()->standardIcon(sp));
        used = QStringLiteral("style:%1").arg(static_cast<int>(sp));
    }
    if (img.isNull())
        return img;
    img = img.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (flags & SHGFI_LINKOVERLAY) {
        QImage arrow = Small(QIcon::fromTheme(QStringLiteral("emblem-symbolic-link")));
        if (arrow.isNull())
            arrow = Small(QApplication::style()->standardIcon(QStyle::SP_FileLinkIcon));
        QPainter p(&img);
        p.drawImage(QRect(0, kIconSize / 2, kIconSize / 2, kIconSize / 2), arrow);
    }
    return img;
}

int IndexOf(const QStringList& names, UINT flags)
{
    Shared& s = TheShared();
    std::lock_guard<std::mutex> g(s.mutex);
    if (!s.list)
        return -1;
    // The names asked for decide; the theme is looked up once per kind.
    const std::string asked =
        names.join(QLatin1Char('|')).toStdString() + "#" + std::to_string(flags & (SHGFI_OPENICON | SHGFI_LINKOVERLAY));
    if (auto it = s.indexOf.find(asked); it != s.indexOf.end())
        return it->second;
    QString used;
    const QImage img = Picture(names, flags, used);
    int index = -1;
    if (!img.isNull()) {
        HICON icon = MvCreateIcon(img);
        index = s.list->Add(icon);
        DestroyIcon(icon);
    }
    if (index >= 0) {
        if (static_cast<int>(s.names.size()) <= index)
            s.names.resize(static_cast<size_t>(index) + 1);
        s.names[static_cast<size_t>(index)] = used.toUtf8().constData();
    }
    s.indexOf[asked] = index;
    return index;
}

} // namespace mvsysicons

CSysImageList::CSysImageList()
{
    mvsysicons::Shared& s = mvsysicons::TheShared();
    std::lock_guard<std::mutex> g(s.mutex);
    if (s.refs++ == 0) {
        s.list = std::make_unique<CImageList>();
        s.list->Create(mvsysicons::kIconSize, mvsysicons::kIconSize, ILC_COLOR32 | ILC_MASK, 0, 16);
    }
}

CSysImageList::~CSysImageList()
{
    mvsysicons::Shared& s = mvsysicons::TheShared();
    std::lock_guard<std::mutex> g(s.mutex);
    if (--s.refs == 0) {
        s.list.reset();
        s.indexOf.clear();
        s.names.clear();
    }
}

CImageList* CSysImageList::GetList()
{
    mvsysicons::Shared& s = mvsysicons::TheShared();
    std::lock_guard<std::mutex> g(s.mutex);
    return s.list.get();
}

int CSysImageList::GetRefCount()
{
    mvsysicons::Shared& s = mvsysicons::TheShared();
    std::lock_guard<std::mutex> g(s.mutex);
    return s.refs;
}

int CSysImageList::GetIconIndex(const CString& path, UINT flags)
{
    struct stat st {};
    if (path.IsEmpty() || ::stat(path.GetString(), &st) != 0)
        return -1;
    QStringList names;
    if (S_ISDIR(st.st_mode)) {
        if (flags & SHGFI_OPENICON)
            names << QStringLiteral("folder-open");
        names << QStringLiteral("folder");
    } else {
        static QMimeDatabase db;
        const QMimeType type = db.mimeTypeForFile(QString::fromUtf8(path.GetString()));
        names << type.iconName() << type.genericIconName();
        names << (type.inherits(QStringLiteral("text/plain")) ? QStringLiteral("text-x-generic")
                                                               : QStringLiteral("application-x-generic"));
    }
    return mvsysicons::IndexOf(names, flags);
}

int CSysImageList::GetNamedIconIndex(const CString& name, UINT flags)
{
    QStringList names{QString::fromUtf8(name.GetString())};
    if (flags & SHGFI_OPENICON)
        names << QStringLiteral("folder-open");
    names << QStringLiteral("folder");
    return mvsysicons::IndexOf(names, flags);
}

CString CSysImageList::GetIconName(int index)
{
    mvsysicons::Shared& s = mvsysicons::TheShared();
    std::lock_guard<std::mutex> g(s.mutex);
    return index >= 0 && index < static_cast<int>(s.names.size()) ? s.names[static_cast<size_t>(index)] : CString();
}

BOOL CSysImageList::CopyIcon(int sysIndex, CImageList& to, int toIndex)
{
    CImageList* shared = GetList();
    HICON icon = shared && sysIndex >= 0 && toIndex >= 0 ? shared->ExtractIcon(sysIndex) : nullptr;
    if (!icon)
        return FALSE;
    if (toIndex >= to.GetImageCount())
        to.SetImageCount(static_cast<UINT>(toIndex) + 1);
    const BOOL placed = to.Replace(toIndex, icon) >= 0;
    DestroyIcon(icon);
    return placed;
}

DWORD_PTR SHGetFileInfo(LPCTSTR pszPath, DWORD /*dwFileAttributes*/, SHFILEINFO* psfi, UINT cbFileInfo,
                        UINT uFlags)
{
    if (!pszPath || !psfi || cbFileInfo < sizeof(SHFILEINFO) || !(uFlags & SHGFI_TYPENAME))
        return 0;
    *psfi = SHFILEINFO{};
    static const QMimeDatabase db;
    // By name only, as the desktop names types in file lists; the default type has no name. A
    // name that starts with its dot (".jpg") is all extension.
    QString name = QFileInfo(QString::fromUtf8(pszPath)).fileName();
    if (name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('x'));
    const QMimeType type = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    if (type.isValid() && !type.isDefault()) {
        const QByteArray name = type.comment().toUtf8();
        // A name too long for the field is cut before a whole character.
        size_t n = std::min(static_cast<size_t>(name.size()), sizeof psfi->szTypeName - 1);
        while (n > 0 && n < static_cast<size_t>(name.size()) &&
               (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
            --n;
        std::memcpy(psfi->szTypeName, name.constData(), n);
        psfi->szTypeName[n] = '\0';
    }
    return 1;
}
