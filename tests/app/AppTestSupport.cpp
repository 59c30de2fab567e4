/*
 * Drives the editor application under test without a user. MakeInstallation lays out a folder,
 * TestApp starts from it, either fully with a file argument or without windows, and a ModalScript
 * living alongside answers the dialogs through one process-wide hook.
 */
#include "tests/app/AppTestSupport.h"

#include <cstdio>
#include <filesystem>

#include "tests/common/TestSupport.h"

namespace apptest {

TestApp::TestApp(const std::string& installFolder) : m_strTestExeFolder((installFolder + "/bin/").c_str())
{
    m_now = CTime(2026, 3, 14, 10, 20, 0);
}

BOOL TestApp::InitInstanceWithFile(const std::string& file)
{
    // argv points into these local strings, so the globals are valid only during InitInstance and
    // are cleared before returning.
    std::string self = "vantrel", named = file;
    char* argv[] = {self.data(), named.data(), nullptr};
    __argc = 2;
    __argv = argv;
    const BOOL started = InitInstance();
    __argc = 0;
    __argv = nullptr;
    return started;
}

TestApp::~TestApp()
{
    CloseMainWindow();
}

void TestApp::SetUpWithoutWindows()
{
    m_strExeFolder = FindExecutableFolder();
    LoadResourceLibrary();
    SetRegistryKey("KORVEN");
}

void TestApp::CloseMainWindow()
{
    if (m_pMainWnd && m_pMainWnd->m_hWnd) {
        // The document is dropped unsaved; the frame deletes itself with its window.
        for (POSITION pos = GetFirstDocTemplatePosition(); pos;)
            if (CDocTemplate* t = GetNextDocTemplate(pos))
                for (POSITION d = t->GetFirstDocPosition(); d;)
                    t->GetNextDoc(d)->SetModifiedFlag(FALSE);
        m_pMainWnd->DestroyWindow();
    }
    // Cleared so that the destructor does nothing after an explicit close.
    m_pMainWnd = nullptr;
}

std::string MakeInstallation(bool withResourceModule)
{
    const std::string root = mvtest::MakeTempDir("install");
    std::filesystem::create_directories(root + "/bin");
    if (withResourceModule)
        std::filesystem::create_symlink(std::string(MIROVEL_STAGE_BIN) + "/vantrel.dll",
                                        root + "/bin/vantrel.dll");
    return root;
}

ModalScript::ModalScript()
{
    // The hook captures this, so the script must stay in place until its destructor removes the
    // hook.
    MvSetModalHook([this](MvModalQuestion& q) {
        MvCommonDialogQuestion record;
        if (MvCommonDialogQuestion* common = MvAsCommonDialog(q))
            record = *common;
        else
            static_cast<MvModalQuestion&>(record) = q;
        // Recorded before the reply is applied: fileName keeps the name the dialog offered, such
        // as "untitled", not the scripted path.
        m_asked.push_back(record);
        if (m_answers.empty())
            return IDCANCEL;
        Reply r = m_answers.front();
        m_answers.pop_front();
        if (q.kind == MV_MODAL_FILEDIALOG && r.id == IDOK)
            q.fileName = r.path;
        return r.id;
    });
}

ModalScript::~ModalScript()
{
    // Sets no hook rather than restoring an earlier one, so an outer script stops answering once
    // an inner one ends.
    MvSetModalHook(nullptr);
}

std::string ProfilePath()
{
    return CProfile::RegistryPath("KORVEN", "Mirovel").GetString();
}

void ClearProfile()
{
    // A profile that does not exist is no error here; remove just returns false.
    std::filesystem::remove(ProfilePath());
}

} // namespace apptest
