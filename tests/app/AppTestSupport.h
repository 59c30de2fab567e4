// An editor application object for tests: its installation is a folder of the test's own whose
// bin/ holds the built resource module; clock, free space and the low-disk warning are injected;
// modal questions are answered from a script and recorded.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "app/PalApp.h"
#include "platform/Afx.h"

namespace apptest {

class TestApp : public CPalApp {
public:
    // installFolder: the installation; its bin/ is the executable folder.
    explicit TestApp(const std::string& installFolder);
    ~TestApp() override;

    CString FindExecutableFolder() override { return m_strTestExeFolder; }
    CTime GetNow() override { return m_now; }
    BOOL GetSystemDriveFreeBytes(double& freeBytes) override
    {
        freeBytes = m_freeBytes;
        return m_bFreeKnown;
    }
    BOOL RunDiskSpaceDialog(int nFreeKB, int nLimitKB) override
    {
        m_dialogs.push_back({nFreeKB, nLimitKB});
        return m_bTickDoNotShow;
    }

    // Start-up with the file named on the command line (vantrel <file>); the arguments go with it.
    BOOL InitInstanceWithFile(const std::string& file);
    // Executable folder, profile key and resource module as start-up makes them.
    void SetUpWithoutWindows();
    void CloseMainWindow();

    CString m_strTestExeFolder;
    CTime m_now;
    double m_freeBytes = 1e12;
    BOOL m_bFreeKnown = TRUE;
    BOOL m_bTickDoNotShow = FALSE;
    struct Shown {
        int freeKB;
        int limitKB;
    };
    std::vector<Shown> m_dialogs;
};

// A folder laid out as an installation: <root>/bin/ holding the resource module (optional).
std::string MakeInstallation(bool withResourceModule = true);

// Records every modal question and answers them in order (message boxes with a button ID, file
// dialogs with IDOK and a path, or IDCANCEL); unanswered questions get IDCANCEL.
class ModalScript {
public:
    ModalScript();
    ~ModalScript();
    void Answer(int id, const CString& path = CString()) { m_answers.push_back({id, path}); }
    // Common-dialog fields are filled for file dialogs only.
    std::vector<MvCommonDialogQuestion> m_asked;

private:
    struct Reply {
        int id;
        CString path;
    };
    std::deque<Reply> m_answers;
};

// The settings file of the editor; removed so that each test starts with an empty registry.
std::string ProfilePath();
void ClearProfile();

} // namespace apptest
