// The application of a control demo: reads its options, makes its window and cleans up after it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/Afx.h"

namespace imagedemo {

// An option that takes a value: its name and where the value goes.
struct Option {
    const char* name;
    const char** text = nullptr;
    UINT* number = nullptr;
};

// Wnd has BOOL Make() and void Finish().
template <class Wnd>
class CDemoApp : public CWinApp {
public:
    CDemoApp(const char* name, std::vector<Option> options) : CWinApp(name), m_options(std::move(options)) {}
    BOOL InitInstance() override
    {
        for (int i = 1; i + 1 < __argc; ++i)
            for (const Option& o : m_options)
                if (!std::strcmp(__argv[i], o.name)) {
                    ++i;
                    if (o.text)
                        *o.text = __argv[i];
                    if (o.number)
                        *o.number = static_cast<UINT>(std::atoi(__argv[i]));
                    break;
                }
        if (!m_wnd.Make()) {
            std::fprintf(stderr, "the control did not start\n");
            return FALSE;
        }
        m_pMainWnd = &m_wnd;
        m_wnd.UpdateWindow();
        return TRUE;
    }
    int ExitInstance() override
    {
        m_wnd.Finish();
        return CWinApp::ExitInstance();
    }

private:
    std::vector<Option> m_options;
    Wnd m_wnd;
};

} // namespace imagedemo
