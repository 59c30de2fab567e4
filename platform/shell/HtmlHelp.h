// The help display. A help file here is a folder of HTML pages (named like the program's help
// file, "index.html" its default topic) that the desktop's browser shows.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/window/MessageBox.h"

constexpr UINT HH_DISPLAY_TOPIC = 0x0000;

// The request the modal hook sees before the browser is asked: fileName is the help file as given,
// text the topic (empty for the default one), type the command and caption the page that will be
// shown. IDOK stands for "shown"; any other answer for a failure.
constexpr int MV_MODAL_HELPDISPLAY = 202;

// A context-help pop-up: dwData is the topic number. Its text is the line "0x<number> text" of the
// help file's "popups.txt"; a number without a line gets kNoPopupHelp. The modal hook sees kind
// MV_MODAL_HELPPOPUP with type = the topic number and text = the pop-up's text; IDOK stands for
// "shown".
constexpr UINT HH_CONTEXT_POPUP = 0x000E;
constexpr int MV_MODAL_HELPPOPUP = 205;
constexpr const char* kNoPopupHelp = "No help topic is associated with this item.";
// The pop-up text of a topic number in a help file (kNoPopupHelp without one).
CString HelpPopupText(LPCTSTR pszFile, DWORD_PTR nTopic);
HWND HelpContextPopup(HWND hwndCaller, LPCTSTR pszFile, DWORD_PTR nTopic);

// The page of a topic number: dwData is the number, looked up in the help file's "topics.txt"
// (lines "0x<number> page.html#anchor"); a number without a line shows the default topic. The
// result is HH_DISPLAY_TOPIC's for that page.
constexpr UINT HH_HELP_CONTEXT = 0x000F;
// The topic of a dialog is this base plus its template's number.
constexpr DWORD_PTR kDialogHelpBase = 0x20000;
// The page of a topic number in a help file; empty without one.
CString HelpTopicPage(LPCTSTR pszFile, DWORD_PTR nTopic);

// What the desktop's opener made of a help page it was given: posted to the caller's window once the
// opener has ended, wParam TRUE when it showed the page and FALSE when it failed (no browser found,
// the page refused).
constexpr UINT WM_MV_HELPSHOWN = 0x0398;

// Shows a topic of a help file. Only HH_DISPLAY_TOPIC is known: dwData is null for the default
// topic or points at a topic path inside the help file ("tools.html", "/tools.html#brush").
// Returns null when the command is unknown, the help file or the topic is missing, or the topic
// lies outside the help file, or nothing could be started to show it; otherwise a handle standing
// for the browser that shows the page (not a window of this layer). The desktop's opener runs on
// without the caller waiting; its end is told to the caller's window as WM_MV_HELPSHOWN.
HWND HtmlHelp(HWND hwndCaller, LPCTSTR pszFile, UINT uCommand, DWORD_PTR dwData);
