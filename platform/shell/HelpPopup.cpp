// Context-help pop-ups: a short text by topic number, shown at the pointer.
#include <QCursor>
#include <QGuiApplication>
#include <QString>
#include <QToolTip>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/shell/HtmlHelp.h"
#include "platform/window/WndImpl.h"

namespace mvhelppopup {

constexpr const char* kPopupFile = "popups.txt";
constexpr const char* kTopicFile = "topics.txt";

// The rest of the line "0x<number> text" of a list in the help file; false without one.
bool TopicLine(LPCTSTR pszFile, const char* list, DWORD_PTR nTopic, std::string& text)
{
    // An empty path would otherwise make the list's name relative to the current directory and
    // read a stray file there.
    if (!pszFile || !*pszFile)
        return false;
    // A list that can't be opened fails the first getline, so it ends like a list without the
    // number.
    std::ifstream in(std::filesystem::path(pszFile) / list);
    std::string line;
    while (std::getline(in, line)) {
        char* end = nullptr;
        // Base 0 reads the prefix: "0x10 Brush" gives 16 and leaves end at the space, while "010"
        // is octal 8. A line without a leading number leaves end at its start and is skipped; the
        // first match wins.
        const unsigned long n = std::strtoul(line.c_str(), &end, 0);
        if (end == line.c_str() || n != nTopic)
            continue;
        while (*end == ' ' || *end == '\t')
            ++end;
        text = end;
        // getline strips only the newline, so a CRLF file leaves a '\r' that would otherwise end
        // up in the page name.
        while (!text.empty() && (text.back() == '\r' || text.back() == ' '))
            text.pop_back();
        return true;
    }
    return false;
}

} // namespace mvhelppopup

// A line with a number but no text counts as found and gives an empty string, not kNoPopupHelp.
CString HelpPopupText(LPCTSTR pszFile, DWORD_PTR nTopic)
{
    std::string text;
    return mvhelppopup::TopicLine(pszFile, mvhelppopup::kPopupFile, nTopic, text) ? CString(text.c_str())
                                                                                  : CString(kNoPopupHelp);
}

CString HelpTopicPage(LPCTSTR pszFile, DWORD_PTR nTopic)
{
    std::string page;
    return mvhelppopup::TopicLine(pszFile, mvhelppopup::kTopicFile, nTopic, page) ? CString(page.c_str()) : CString();
}

HWND HelpContextPopup(HWND hwndCaller, LPCTSTR pszFile, DWORD_PTR nTopic)
{
    MvModalQuestion q;
    q.kind = MV_MODAL_HELPPOPUP;
    q.fileName = pszFile ? pszFile : "";
    q.type = static_cast<UINT>(nTopic);
    q.text = HelpPopupText(pszFile, nTopic);
    // Only the address matters: static storage keeps it non-null and unique after the return.
    static char popupToken;
    int answer = IDCANCEL;
    if (MvAskModalHook(q, &answer))
        return answer == IDOK ? reinterpret_cast<HWND>(&popupToken) : nullptr;
    mvwin::EnsureToolkit();
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "mirovel: no display for help pop-up 0x%lx\n", static_cast<unsigned long>(nTopic));
        return nullptr;
    }
    QToolTip::showText(QCursor::pos(), QString::fromUtf8(q.text.GetString()));
    // Null means "not shown", so without a caller the token is returned.
    return hwndCaller ? hwndCaller : reinterpret_cast<HWND>(&popupToken);
}
