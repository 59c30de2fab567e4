#include "platform/shell/Wallpaper.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdlib>

#include "platform/base/Registry.h"

namespace mvwallpaper {

constexpr const char* kKeyPath = "Control Panel\\desktop";
constexpr const char* kWallpaper = "Wallpaper";
constexpr const char* kTileWallpaper = "TileWallpaper";
constexpr const char* kSchema = "org.gnome.desktop.background";
constexpr int kTimeoutMs = 10000;
// The placements the desktop knows; "centered" and "wallpaper" are the key's "0" and "1".
const char* const kOptions[] = {"none", "wallpaper", "centered", "scaled", "stretched", "zoom", "spanned"};
constexpr const char* kCentred = "centered";
constexpr const char* kTiled = "wallpaper";

// GNOME itself and the desktops that keep its background settings.
bool DesktopNamesGnome()
{
    const char* names = std::getenv("XDG_CURRENT_DESKTOP");
    if (!names)
        return false;
    for (const QString& name : QString::fromUtf8(names).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (name.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0 ||
            name.startsWith(QLatin1String("GNOME-"), Qt::CaseInsensitive) ||
            name.compare(QLatin1String("Unity"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool RunGsettings(const QStringList& args, QString* out = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("gsettings"), args);
    if (!p.waitForFinished(kTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return true;
}

// A string as the settings tool prints it ('text' with \' and \\ escapes) and back.
QString Unquote(const QString& s)
{
    if (s.size() < 2 || (s.front() != QLatin1Char('\'') && s.front() != QLatin1Char('"')))
        return s;
    QString r;
    for (qsizetype i = 1; i + 1 < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\') && i + 2 < s.size())
            ++i;
        r += s[i];
    }
    return r;
}

QString Quote(const QString& s)
{
    QString r = QStringLiteral("'");
    for (QChar c : s) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('\\'))
            r += QLatin1Char('\\');
        r += c;
    }
    return r + QLatin1Char('\'');
}

bool GetKey(const char* key, QString& value)
{
    QString out;
    if (!RunGsettings({QStringLiteral("get"), QLatin1String(kSchema), QLatin1String(key)}, &out))
        return false;
    value = Unquote(out);
    return true;
}

bool SetKey(const char* key, const QString& value)
{
    return RunGsettings({QStringLiteral("set"), QLatin1String(kSchema), QLatin1String(key), Quote(value)});
}

bool IsOption(const QString& word)
{
    for (const char* o : kOptions)
        if (word == QLatin1String(o))
            return true;
    return false;
}

// The key's wallpaper values as the desktop has them: the picture's path (a URI that is no local
// file stays a URI) and "1"/"0" for tiled/centred, any other placement as the desktop's own word.
BOOL ReadDesktopValue(const CString& keyPath, const CString& valueName, CString& value)
{
    if (keyPath.CompareNoCase(kKeyPath) != 0 || !MvDesktopKeepsWallpaper())
        return FALSE;
    QString s;
    if (valueName.CompareNoCase(kWallpaper) == 0) {
        if (!GetKey("picture-uri", s))
            return FALSE;
        const QUrl url(s);
        value = CString((url.isLocalFile() ? url.toLocalFile() : s).toUtf8().toStdString());
        return TRUE;
    }
    if (valueName.CompareNoCase(kTileWallpaper) == 0) {
        if (!GetKey("picture-options", s))
            return FALSE;
        value = s == QLatin1String(kTiled) ? CString("1")
                : s == QLatin1String(kCentred) ? CString("0")
                                               : CString(s.toUtf8().toStdString());
        return TRUE;
    }
    return FALSE;
}

const bool kSourceInstalled = (MvSetDesktopValueSource(&ReadDesktopValue), true);

} // namespace mvwallpaper

BOOL MvDesktopKeepsWallpaper()
{
    (void)mvwallpaper::kSourceInstalled;
    return mvwallpaper::DesktopNamesGnome() &&
           mvwallpaper::RunGsettings({QStringLiteral("list-keys"), QLatin1String(mvwallpaper::kSchema)});
}

BOOL SystemParametersInfo(UINT uiAction, UINT /*uiParam*/, LPVOID pvParam, UINT fWinIni)
{
    using namespace mvwallpaper;
    if (uiAction != SPI_SETDESKWALLPAPER)
        return FALSE;
    const CString path(pvParam ? static_cast<const char*>(pvParam) : "");
    CString section;
    const CProfile key = MvRegistryProfile(kKeyPath, section);
    if ((fWinIni & SPIF_UPDATEINIFILE) && !key.WriteString(section, kWallpaper, path))
        return FALSE;
    if (!MvDesktopKeepsWallpaper())
        return TRUE;

    // The placement as the key holds it now, not as the desktop still has it.
    const QString tile = QString::fromUtf8(key.GetString(section, kTileWallpaper).GetString());
    const QString option = tile == QLatin1String("1") ? QLatin1String(kTiled)
                           : tile == QLatin1String("0") ? QLatin1String(kCentred)
                                                        : tile;
    const QString p = QString::fromUtf8(path.GetString());
    QString uri;
    if (!p.isEmpty())
        uri = p.startsWith(QLatin1Char('/')) ? QString::fromUtf8(QUrl::fromLocalFile(p).toEncoded()) : p;
    bool ok = SetKey("picture-uri", uri) && SetKey("picture-uri-dark", uri);
    if (ok && IsOption(option))
        ok = SetKey("picture-options", option);
    return ok;
}
