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

// Shows a topic of a help file. Only HH_DISPLAY_TOPIC is known: dwData is null for the default
// topic or points at a topic path inside the help file ("tools.html", "/tools.html#brush").
// Returns null when the command is unknown, the help file or the topic is missing, or the topic
// lies outside the help file; otherwise a handle standing for the browser that shows the page
// (not a window of this layer).
HWND HtmlHelp(HWND hwndCaller, LPCTSTR pszFile, UINT uCommand, DWORD_PTR dwData);
