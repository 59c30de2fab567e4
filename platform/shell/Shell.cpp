// Opening addresses, files and help pages with the desktop's handlers; the modal hook sees each
// request first, so tests watch them without a desktop.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdio>
#include <filesystem>

#include "platform/base/NameBytesImpl.h"
#include "platform/shell/HtmlHelp.h"
#include "platform/shell/ShellExec.h"
#include "platform/window/WndImpl.h"

namespace mvshell {

constexpr const char* kDefaultTopic = "index.html";

QString ToQ(const CString& s)
{
    return QString::fromUtf8(s.GetString());
}

// The hook answers first; without one only a real display can show anything. True when that
// settled the request, *shown telling how.
bool SettledBeforeDesktop(MvModalQuestion& q, bool* shown)
{
    int answer = IDCANCEL;
    if (MvAskModalHook(q, &answer)) {
        *shown = answer == IDOK;
        return true;
    }
    mvwin::EnsureToolkit();
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "mirovel: no display to show %s\n", q.fileName.GetString());
        *shown = false;
        return true;
    }
    return false;
}

bool OpenOnDesktop(MvModalQuestion& q, const QUrl& url)
{
    if (bool shown = false; SettledBeforeDesktop(q, &shown))
        return shown;
    // A local file goes to the desktop's own opener first: the toolkit finds no launcher outside a
    // known desktop. It says at once when nothing takes the file; one still busy after a while has
    // handed it to a program that stays open, and is left running.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (url.isLocalFile() && !opener.isEmpty()) {
        constexpr int kAnswerMs = 8000;
        auto* run = new QProcess;
        run->start(opener, {url.toString(QUrl::FullyEncoded)});
        if (run->waitForStarted() && !run->waitForFinished(kAnswerMs)) {
            QObject::connect(run, &QProcess::finished, run, &QObject::deleteLater);
            return true;
        }
        const bool opened = run->exitStatus() == QProcess::NormalExit && run->exitCode() == 0;
        delete run;
        if (opened)
            return true;
    }
    return QDesktopServices::openUrl(url);
}

// A help page goes to the desktop's opener and the caller goes on at once: the opener may take
// long (a browser started anew keeps it waiting), and only its end tells whether anything showed
// the page. That end comes to the caller's window as a posted WM_MV_HELPSHOWN.
bool ShowHelpOnDesktop(MvModalQuestion& q, const QUrl& url, HWND caller)
{
    if (bool shown = false; SettledBeforeDesktop(q, &shown))
        return shown;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    // Owned by the application: one still running when the program ends goes with it.
    auto* run = new QProcess(qApp);
    run->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(run, &QProcess::finished, run, [run, caller](int code, QProcess::ExitStatus status) {
        const BOOL shown = status == QProcess::NormalExit && code == 0;
        // A caller gone meanwhile is not told.
        if (caller)
            ::PostMessage(caller, WM_MV_HELPSHOWN, static_cast<WPARAM>(shown), 0);
        run->deleteLater();
    });
    run->start(opener, {url.toString(QUrl::FullyEncoded)});
    if (!run->waitForStarted()) {
        std::fprintf(stderr, "mirovel: %s could not be started\n", qPrintable(opener));
        delete run;
        return false;
    }
    return true;
}

// An address names its scheme ("http:", "mailto:"); a name without one is a file.
bool IsAddress(const QString& target, QUrl& url)
{
    if (target.startsWith(QLatin1Char('/')))
        return false;
    url = QUrl(target, QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1;
}

} // namespace mvshell

HINSTANCE ShellExecute(HWND, LPCTSTR lpVerb, LPCTSTR lpFile, LPCTSTR lpParameters, LPCTSTR lpDirectory, INT)
{
    namespace fs = std::filesystem;
    auto result = [](INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); };
    const CString verb = lpVerb ? lpVerb : "";
    if (!verb.IsEmpty() && verb.CompareNoCase("open") != 0)
        return result(SE_ERR_NOASSOC);
    const CString target = lpFile ? lpFile : "";
    if (target.IsEmpty())
        return result(SE_ERR_FNF);

    MvModalQuestion q;
    q.kind = MV_MODAL_SHELLOPEN;
    q.caption = "open";
    q.text = lpParameters ? lpParameters : "";
    QUrl url;
    if (mvshell::IsAddress(mvshell::ToQ(target), url) && !url.isLocalFile()) {
        q.fileName = target;
    } else {
        fs::path p = url.isLocalFile() ? fs::path(mvnamebytes::UrlPath(url).GetString())
                                       : fs::path(target.GetString());
        if (p.is_relative() && lpDirectory && *lpDirectory)
            p = fs::path(lpDirectory) / p;
        std::error_code ec;
        p = fs::absolute(p, ec).lexically_normal();
        if (ec || !fs::exists(p, ec))
            return result(SE_ERR_FNF);
        q.fileName = p.string().c_str();
        url = mvnamebytes::FileUrl(q.fileName);
    }
    return result(mvshell::OpenOnDesktop(q, url) ? MV_SHELL_OPENED : SE_ERR_NOASSOC);
}

HWND HtmlHelp(HWND hwnd, LPCTSTR pszFile, UINT uCommand, DWORD_PTR dwData)
{
    namespace fs = std::filesystem;
    if (uCommand == HH_CONTEXT_POPUP)
        return HelpContextPopup(hwnd, pszFile, dwData);
    if (uCommand == HH_HELP_CONTEXT) {
        const CString page = HelpTopicPage(pszFile, dwData);
        return HtmlHelp(hwnd, pszFile, HH_DISPLAY_TOPIC,
                        page.IsEmpty() ? 0 : reinterpret_cast<DWORD_PTR>(page.GetString()));
    }
    if (uCommand != HH_DISPLAY_TOPIC || !pszFile || !*pszFile)
        return nullptr;
    std::error_code ec;
    const fs::path help(pszFile);
    if (!fs::is_directory(help, ec)) {
        std::fprintf(stderr, "mirovel: help file %s is missing\n", pszFile);
        return nullptr;
    }
    const CString topic = dwData ? reinterpret_cast<LPCTSTR>(dwData) : "";
    CString page = topic, fragment;
    if (int hash = page.Find('#'); hash >= 0) {
        fragment = page.Mid(hash + 1);
        page = page.Left(hash);
    }
    page.TrimLeft('/');
    if (page.IsEmpty())
        page = mvshell::kDefaultTopic;
    // A topic names a page inside the help file, never a way out of it.
    const fs::path rel = fs::path(page.GetString()).lexically_normal();
    if (rel.is_absolute() || rel.empty() || *rel.begin() == "..")
        return nullptr;
    const fs::path file = help / rel;
    if (!fs::is_regular_file(file, ec)) {
        std::fprintf(stderr, "mirovel: help topic %s is missing\n", file.c_str());
        return nullptr;
    }
    QUrl url = mvnamebytes::FileUrl(file.c_str());
    if (!fragment.IsEmpty())
        url.setFragment(mvshell::ToQ(fragment));

    MvModalQuestion q;
    q.kind = MV_MODAL_HELPDISPLAY;
    q.fileName = pszFile;
    q.text = topic;
    q.type = uCommand;
    q.caption = file.string().c_str();
    if (!fragment.IsEmpty())
        q.caption += CString("#") + fragment;
    // The browser's window is none of ours: a handle of its own stands for it.
    static char browserToken;
    return mvshell::ShowHelpOnDesktop(q, url, hwnd) ? reinterpret_cast<HWND>(&browserToken) : nullptr;
}

BOOL MvShowItemProperties(HWND, LPCTSTR path)
{
    namespace fs = std::filesystem;
    if (!path || !*path)
        return FALSE;
    std::error_code ec;
    const fs::path p = fs::absolute(fs::path(path), ec).lexically_normal();
    if (ec || !fs::exists(p, ec))
        return FALSE;
    MvModalQuestion q;
    q.kind = MV_MODAL_SHELLOPEN;
    q.caption = "properties";
    q.fileName = p.string().c_str();
    int answer = IDCANCEL;
    if (MvAskModalHook(q, &answer))
        return answer == IDOK;
    mvwin::EnsureToolkit();
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    if (!names)
        return FALSE;
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    if (!names->isServiceRegistered(service).value() && !names->activatableServiceNames().value().contains(service))
        return FALSE;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       service, QStringLiteral("ShowItemProperties"));
    // The window is the file manager's: no answer is waited for.
    call << QStringList{mvnamebytes::FileUrl(q.fileName).toString(QUrl::FullyEncoded)} << QString();
    return bus.send(call) ? TRUE : FALSE;
}

BOOL MvStartProgram(LPCTSTR program, LPCTSTR argument)
{
    if (!program || !*program)
        return FALSE;
    return QProcess::startDetached(mvshell::ToQ(CString(program)), {mvshell::ToQ(CString(argument ? argument : ""))})
               ? TRUE
               : FALSE;
}
