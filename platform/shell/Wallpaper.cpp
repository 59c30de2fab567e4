/*
 * Sets and reads the desktop wallpaper through whichever mechanism the running desktop uses: the
 * gsettings tool, the xfconf-query tool or a script sent to the Plasma shell over D-Bus.
 * SystemParametersInfo writes the registry key first and then hands path and placement to
 * ApplyDesktop; in the other direction ReadDesktopValue, registered during static initialisation,
 * answers reads of the two wallpaper values from the desktop. Both directions pick the desktop
 * with NamedDesktop and check it with Reachable before using it. Between them, placement travels
 * as a GSettings word, which the Xfce and Plasma code translates to and from its own numbers.
 * Nothing about the desktop is cached, so each call may start processes or wait on the bus.
 */
#include "platform/shell/Wallpaper.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdlib>

#include "platform/base/Registry.h"
#include "platform/window/WndImpl.h"

namespace mvwallpaper {

constexpr const char* kKeyPath = "Control Panel\\desktop";
constexpr const char* kWallpaper = "Wallpaper";
constexpr const char* kTileWallpaper = "TileWallpaper";
// Applies to each tool run and each bus call separately, so an operation made of several steps can
// take several times as long.
constexpr int kTimeoutMs = 10000;

// How the key's placements are written where each desktop keeps them.
enum class Placement { Centred, Tiled, Other };

// None stands for an unset variable as well as for a list without any known name.
enum class Desktop { None, Gnome, Cinnamon, Mate, Xfce, Plasma };

// The desktop's wallpaper settings in GSettings: the schema, the key of the picture (a URI, or a
// plain path for MATE) and the placement key with its words for centred and tiled.
struct GsettingsDesktop {
    const char* schema;
    const char* pictureKey;
    const char* darkPictureKey; // GNOME's second picture for its dark style; null elsewhere
    // Decides whether the path is converted with FileUri on writing and PathOfUri on reading, or
    // passed through as it is.
    bool pictureIsUri;
};
constexpr GsettingsDesktop kGnome{"org.gnome.desktop.background", "picture-uri", "picture-uri-dark", true};
constexpr GsettingsDesktop kCinnamon{"org.cinnamon.desktop.background", "picture-uri", nullptr, true};
constexpr GsettingsDesktop kMate{"org.mate.background", "picture-filename", nullptr, false};
constexpr const char* kOptionsKey = "picture-options";
// The placements these desktops know; "centered" and "wallpaper" are the key's "0" and "1".
const char* const kOptions[] = {"none", "wallpaper", "centered", "scaled", "stretched", "zoom", "spanned"};
// These two words are also the common form of placement for all desktops: the Xfce and Plasma
// readers return them, and ApplyDesktop and ReadDesktopValue compare against them.
constexpr const char* kCentred = "centered";
constexpr const char* kTiled = "wallpaper";

// Xfce keeps one backdrop per monitor and workspace; its image styles are numbers.
constexpr const char* kXfceChannel = "xfce4-desktop";
constexpr const char* kXfceImage = "/last-image";
// Sits beside the image property under the same backdrop, so its full name is made by swapping one
// ending for the other.
constexpr const char* kXfceStyle = "/image-style";
constexpr const char* kXfceFirstBackdrop = "/backdrop/screen0/monitor";
constexpr int kXfceCentred = 1;
constexpr int kXfceTiled = 2;

// Plasma's image wallpaper and its fill modes.
constexpr const char* kPlasmaService = "org.kde.plasmashell";
constexpr const char* kPlasmaPath = "/PlasmaShell";
constexpr const char* kPlasmaInterface = "org.kde.PlasmaShell";
constexpr int kPlasmaTiled = 3;
constexpr int kPlasmaCentred = 6;

bool NameIs(const QString& name, const char* wanted)
{
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

// The first desktop of XDG_CURRENT_DESKTOP's list whose setting is known.
Desktop NamedDesktop()
{
    const char* names = std::getenv("XDG_CURRENT_DESKTOP");
    if (!names)
        return Desktop::None;
    // The names are tried in the order listed: "ubuntu:GNOME" skips the unknown first entry and
    // gives Gnome.
    for (const QString& name : QString::fromUtf8(names).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (NameIs(name, "GNOME") || name.startsWith(QLatin1String("GNOME-"), Qt::CaseInsensitive) ||
            NameIs(name, "Unity") || NameIs(name, "Budgie"))
            return Desktop::Gnome;
        if (NameIs(name, "X-Cinnamon") || NameIs(name, "Cinnamon"))
            return Desktop::Cinnamon;
        if (NameIs(name, "MATE"))
            return Desktop::Mate;
        if (NameIs(name, "XFCE"))
            return Desktop::Xfce;
        if (NameIs(name, "KDE"))
            return Desktop::Plasma;
    }
    return Desktop::None;
}

// A null result tells the callers that the desktop is not set through GSettings, and they go on to
// test for Xfce and Plasma.
const GsettingsDesktop* GsettingsOf(Desktop d)
{
    switch (d) {
    case Desktop::Gnome:
        return &kGnome;
    case Desktop::Cinnamon:
        return &kCinnamon;
    case Desktop::Mate:
        return &kMate;
    default:
        return nullptr;
    }
}

// Runs a tool to its end and reports success only for a normal exit with code 0; a tool that
// cannot be started or overruns the time limit counts as failure. The arguments go to the program
// directly, with no shell between, so a path with spaces needs no quoting here. *out is written on
// success only, without surrounding white space.
bool Run(const char* tool, const QStringList& args, QString* out = nullptr)
{
    QProcess p;
    p.start(QString::fromUtf8(tool), args);
    if (!p.waitForFinished(kTimeoutMs)) {
        p.kill();
        // Waits for the killed process to end before the QProcess object is destroyed.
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
    // Text without an opening quote is returned unchanged. Both quote characters are accepted
    // because the tool switches to double quotes when the text holds an apostrophe.
    if (s.size() < 2 || (s.front() != QLatin1Char('\'') && s.front() != QLatin1Char('"')))
        return s;
    QString r;
    for (qsizetype i = 1; i + 1 < s.size(); ++i) {
        // The bound leaves the last character out, so a backslash just before the closing quote is
        // kept as text and does not pull that quote into the result.
        if (s[i] == QLatin1Char('\\') && i + 2 < s.size())
            ++i;
        r += s[i];
    }
    return r;
}

// Escapes in a single pass, so a backslash added here is not escaped again: it's becomes 'it\'s'.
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

QString FileUri(const QString& path)
{
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return path;
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

QString PathOfUri(const QString& s)
{
    const QUrl url(s);
    return url.isLocalFile() ? url.toLocalFile() : s;
}

// ---- GSettings desktops ----------------------------------------------------------------------

bool GetKey(const GsettingsDesktop& g, const char* key, QString& value)
{
    QString out;
    if (!Run("gsettings", {QStringLiteral("get"), QLatin1String(g.schema), QLatin1String(key)}, &out))
        return false;
    value = Unquote(out);
    return true;
}

// The tool parses the value as typed text, so it is quoted to be read as a string whatever
// characters the path holds.
bool SetKey(const GsettingsDesktop& g, const char* key, const QString& value)
{
    return Run("gsettings", {QStringLiteral("set"), QLatin1String(g.schema), QLatin1String(key), Quote(value)});
}

// Guards the placement key, which accepts a fixed set of words; any other word is not sent at all.
bool IsOption(const QString& word)
{
    for (const char* o : kOptions)
        if (word == QLatin1String(o))
            return true;
    return false;
}

bool GsettingsReachable(const GsettingsDesktop& g)
{
    // Listing the keys fails both when the tool is missing and when the schema is not installed,
    // so one call checks the two.
    return Run("gsettings", {QStringLiteral("list-keys"), QLatin1String(g.schema)});
}

bool GsettingsApply(const GsettingsDesktop& g, const QString& path, const QString& option)
{
    const QString picture = g.pictureIsUri ? FileUri(path) : path;
    bool ok = SetKey(g, g.pictureKey, picture);
    // The dark style has a picture of its own; without this write the old one would remain in use
    // there.
    if (ok && g.darkPictureKey)
        ok = SetKey(g, g.darkPictureKey, picture);
    // A word that is not an option, such as the empty one from an unset "TileWallpaper", leaves
    // the desktop's placement as it is and is not an error.
    if (ok && IsOption(option))
        ok = SetKey(g, kOptionsKey, option);
    return ok;
}

bool GsettingsRead(const GsettingsDesktop& g, QString& path, QString& option)
{
    QString picture;
    if (!GetKey(g, g.pictureKey, picture) || !GetKey(g, kOptionsKey, option))
        return false;
    path = g.pictureIsUri ? PathOfUri(picture) : picture;
    return true;
}

// ---- Xfce ------------------------------------------------------------------------------------

bool XfceReachable()
{
    // Looks for the program first to avoid a pointless start, then lists the channels to see that
    // the settings service answers.
    return !QStandardPaths::findExecutable(QStringLiteral("xfconf-query")).isEmpty() &&
           Run("xfconf-query", {QStringLiteral("-l")});
}

// The backdrops' image properties the desktop has; with none yet, one per screen of the first
// workspace, named as Xfce names its monitors.
QStringList XfceImageProperties()
{
    QStringList images;
    QString listed;
    // The listing has one property per line; only names ending in "/last-image" are kept, which
    // gives every monitor and workspace the desktop has recorded.
    if (Run("xfconf-query", {QStringLiteral("-c"), QLatin1String(kXfceChannel), QStringLiteral("-l")}, &listed))
        for (const QString& line : listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.trimmed().endsWith(QLatin1String(kXfceImage)))
                images << line.trimmed();
    if (!images.isEmpty())
        return images;
    // The screens can only be asked for once the toolkit's application object exists.
    mvwin::EnsureToolkit();
    QStringList monitors;
    for (QScreen* screen : QGuiApplication::screens())
        monitors << screen->name();
    // With no screen known, the name "0" yields /backdrop/screen0/monitor0/workspace0/last-image,
    // so the result is never empty.
    if (monitors.isEmpty())
        monitors << QStringLiteral("0");
    for (const QString& m : monitors)
        images << QLatin1String(kXfceFirstBackdrop) + m + QStringLiteral("/workspace0") + QLatin1String(kXfceImage);
    return images;
}

// The -n option creates the property when it is missing, which the names made up by
// XfceImageProperties rely on; creating needs the type, hence -t.
bool XfceSet(const QString& property, const char* type, const QString& value)
{
    return Run("xfconf-query", {QStringLiteral("-c"), QLatin1String(kXfceChannel), QStringLiteral("-p"), property,
                                QStringLiteral("-n"), QStringLiteral("-t"), QLatin1String(type), QStringLiteral("-s"),
                                value});
}

bool XfceApply(const QString& path, Placement placement)
{
    const QStringList images = XfceImageProperties();
    bool ok = !images.isEmpty();
    for (const QString& image : images) {
        // After the first failure the remaining backdrops are passed over, since ok stays false.
        ok = ok && XfceSet(image, "string", path);
        if (ok && placement != Placement::Other) {
            QString style = image;
            // ".../workspace0/last-image" is cut back to ".../workspace0" and then gets
            // "/image-style".
            style.chop(int(qstrlen(kXfceImage)));
            style += QLatin1String(kXfceStyle);
            ok = XfceSet(style, "int", QString::number(placement == Placement::Tiled ? kXfceTiled : kXfceCentred));
        }
    }
    return ok;
}

bool XfceRead(QString& path, QString& option)
{
    // The first backdrop speaks for all of them, although XfceApply writes to each.
    const QStringList images = XfceImageProperties();
    QString out;
    if (images.isEmpty() ||
        !Run("xfconf-query", {QStringLiteral("-c"), QLatin1String(kXfceChannel), QStringLiteral("-p"), images.front()},
             &path))
        return false;
    QString style = images.front();
    style.chop(int(qstrlen(kXfceImage)));
    style += QLatin1String(kXfceStyle);
    // An unreadable style is not a failure: the option is then empty, and clearing it keeps a word
    // of the caller's from being taken for the answer.
    option.clear();
    if (Run("xfconf-query", {QStringLiteral("-c"), QLatin1String(kXfceChannel), QStringLiteral("-p"), style}, &out)) {
        const int n = out.toInt();
        // Styles other than 1 and 2 are handed on as the printed number, for example "5".
        option = n == kXfceTiled ? QLatin1String(kTiled) : n == kXfceCentred ? QLatin1String(kCentred) : out;
    }
    return true;
}

// ---- KDE Plasma ------------------------------------------------------------------------------

bool PlasmaReachable()
{
    // Without a session bus there is no Plasma shell, and asking would try to start a bus.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == '\0')
        return false;
    mvwin::EnsureToolkit();
    // Asked with a time limit: a bus that went away must not hold the caller for good.
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << QLatin1String(kPlasmaService);
    // The bus itself is asked who is present, so the check does not depend on the Plasma shell
    // responding. An error or a timeout gives a reply of another type and counts as not reachable.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, kTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().front().toBool();
}

// Runs a script in the Plasma shell; its printed output in *out.
bool PlasmaScript(const QString& script, QString* out = nullptr)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kPlasmaService), QLatin1String(kPlasmaPath),
                                                       QLatin1String(kPlasmaInterface),
                                                       QStringLiteral("evaluateScript"));
    call << script;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kTimeoutMs);
    // Success means that the shell answered the call within the time limit; *out is left alone
    // otherwise.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return false;
    if (out)
        *out = reply.arguments().isEmpty() ? QString() : reply.arguments().front().toString().trimmed();
    return true;
}

// A text as a script's string literal.
QString ScriptString(const QString& s)
{
    QString r = QStringLiteral("\"");
    for (QChar c : s) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            r += QLatin1Char('\\');
        // A raw line break would end the string literal in the script, so it is written as the two
        // characters \n.
        if (c == QLatin1Char('\n'))
            r += QStringLiteral("\\n");
        else
            r += c;
    }
    return r + QLatin1Char('"');
}

bool PlasmaApply(const QString& path, Placement placement)
{
    // The order within the loop matters: the plugin is chosen, then its configuration group, and
    // writeConfig acts on the group selected last. The loop body stays open at the end of this
    // piece.
    QString script = QStringLiteral("var all = desktops();\n"
                                    "for (var i = 0; i < all.length; i++) {\n"
                                    "  var d = all[i];\n"
                                    "  d.wallpaperPlugin = \"org.kde.image\";\n"
                                    "  d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
                                    "  d.writeConfig(\"Image\", %1);\n")
                         .arg(ScriptString(FileUri(path)));
    // Added before the closing brace so that FillMode is written for every desktop, in the same
    // group as the image. Its .arg() works on this piece alone and does not search the inserted
    // path for place markers.
    if (placement != Placement::Other)
        script += QStringLiteral("  d.writeConfig(\"FillMode\", %1);\n")
                      .arg(placement == Placement::Tiled ? kPlasmaTiled : kPlasmaCentred);
    script += QStringLiteral("}\n");
    return PlasmaScript(script);
}

bool PlasmaRead(QString& path, QString& option)
{
    QString out;
    if (!PlasmaScript(QStringLiteral("var d = desktops()[0];\n"
                                     "d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
                                     "print(d.readConfig(\"FillMode\") + \"\\n\" + d.readConfig(\"Image\"));\n"),
                      &out))
        return false;
    // The fill mode is printed first because it holds no line break, so the first one separates
    // the two values. With no picture set, the output "6\n" arrives trimmed as "6": there is no
    // break, the path is empty and left(-1) still gives the whole text as the mode.
    const qsizetype cut = out.indexOf(QLatin1Char('\n'));
    const int mode = out.left(cut).toInt();
    path = cut < 0 ? QString() : PathOfUri(out.mid(cut + 1).trimmed());
    option = mode == kPlasmaTiled ? QLatin1String(kTiled) : mode == kPlasmaCentred ? QLatin1String(kCentred) : out.left(cut);
    return true;
}

// ---- the desktop named -----------------------------------------------------------------------

bool Reachable(Desktop d)
{
    if (const GsettingsDesktop* g = GsettingsOf(d))
        return GsettingsReachable(*g);
    if (d == Desktop::Xfce)
        return XfceReachable();
    if (d == Desktop::Plasma)
        return PlasmaReachable();
    return false;
}

// The desktop's own picture path and placement word ("wallpaper" tiled, "centered" centred).
bool ReadDesktop(Desktop d, QString& path, QString& option)
{
    if (const GsettingsDesktop* g = GsettingsOf(d))
        return GsettingsRead(*g, path, option);
    if (d == Desktop::Xfce)
        return XfceRead(path, option);
    if (d == Desktop::Plasma)
        return PlasmaRead(path, option);
    return false;
}

bool ApplyDesktop(Desktop d, const QString& path, const QString& option)
{
    // Only Xfce and Plasma use this reduced form. The GSettings desktops get the word itself, as
    // they know more placements, such as "zoom".
    const Placement placement = option == QLatin1String(kTiled)     ? Placement::Tiled
                                : option == QLatin1String(kCentred) ? Placement::Centred
                                                                    : Placement::Other;
    if (const GsettingsDesktop* g = GsettingsOf(d))
        return GsettingsApply(*g, path, option);
    if (d == Desktop::Xfce)
        return XfceApply(path, placement);
    if (d == Desktop::Plasma)
        return PlasmaApply(path, placement);
    return false;
}

// The key's wallpaper values as the desktop has them: the picture's path (a URI that is no local
// file stays a URI) and "1"/"0" for tiled/centred, any other placement as the desktop's own word.
BOOL ReadDesktopValue(const CString& keyPath, const CString& valueName, CString& value)
{
    // The key is compared first because the second test may start a process or wait on the bus;
    // reads of other keys cost no more than the comparison. FALSE means that the desktop has no
    // answer for this value.
    if (keyPath.CompareNoCase(kKeyPath) != 0 || !MvDesktopKeepsWallpaper())
        return FALSE;
    const bool wantPath = valueName.CompareNoCase(kWallpaper) == 0;
    if (!wantPath && valueName.CompareNoCase(kTileWallpaper) != 0)
        return FALSE;
    QString path, option;
    if (!ReadDesktop(NamedDesktop(), path, option))
        return FALSE;
    if (wantPath)
        value = CString(path.toUtf8().toStdString());
    else
        value = option == QLatin1String(kTiled)     ? CString("1")
                : option == QLatin1String(kCentred) ? CString("0")
                                                    : CString(option.toUtf8().toStdString());
    return TRUE;
}

// Registers the reader during static initialisation; the comma expression drops the call's result
// and makes the constant true.
const bool kSourceInstalled = (MvSetDesktopValueSource(&ReadDesktopValue), true);

} // namespace mvwallpaper

BOOL MvDesktopKeepsWallpaper()
{
    (void)mvwallpaper::kSourceInstalled;
    const mvwallpaper::Desktop d = mvwallpaper::NamedDesktop();
    // Being named is not enough: the environment may name a desktop whose tools or shell are not
    // there, and then only the key is used.
    return d != mvwallpaper::Desktop::None && mvwallpaper::Reachable(d);
}

BOOL SystemParametersInfo(UINT uiAction, UINT /*uiParam*/, LPVOID pvParam, UINT fWinIni)
{
    using namespace mvwallpaper;
    if (uiAction != SPI_SETDESKWALLPAPER)
        return FALSE;
    // A null pvParam is taken as the empty path, that is, no wallpaper.
    const CString path(pvParam ? static_cast<const char*>(pvParam) : "");
    CString section;
    const CProfile key = MvRegistryProfile(kKeyPath, section);
    // The key is written before the desktop is touched, so a failed write leaves the desktop
    // unchanged. Of the flags, only SPIF_UPDATEINIFILE is looked at.
    if ((fWinIni & SPIF_UPDATEINIFILE) && !key.WriteString(section, kWallpaper, path))
        return FALSE;
    if (!MvDesktopKeepsWallpaper())
        return TRUE;

    // The placement as the key holds it now, not as the desktop still has it.
    const QString tile = QString::fromUtf8(key.GetString(section, kTileWallpaper).GetString());
    // The reverse of ReadDesktopValue: "1" and "0" turn into the two shared words, and a desktop's
    // own word such as "zoom" passes through unchanged. On Xfce and Plasma such a word becomes
    // Placement::Other, which leaves their style alone.
    const QString option = tile == QLatin1String("1")   ? QLatin1String(kTiled)
                           : tile == QLatin1String("0") ? QLatin1String(kCentred)
                                                        : tile;
    return ApplyDesktop(NamedDesktop(), QString::fromUtf8(path.GetString()), option) ? TRUE : FALSE;
}
