// Exporting into a folder the user may not write: run as an unprivileged user in a child (folder
// permissions do not bind root), the file error names the target and the folder keeps what it had.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/common/TestSupport.h"
#include "tests/view/ViewTestSupport.h"

namespace {

namespace fs = std::filesystem;
using viewtest::ViewFixture;

constexpr uid_t kNobody = 65534;
constexpr int kChildOk = 0;
constexpr int kChildNoIdentity = 2;
constexpr int kChildExported = 3;
constexpr int kChildWrongMessage = 4;

std::set<std::string> Names(const std::string& dir)
{
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.insert(e.path().filename().string());
    return out;
}

// Lets another user pass through every folder down to dir (reading stays as it was).
void OpenThePathTo(const fs::path& dir)
{
    for (fs::path p = dir; !p.empty() && p != p.root_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
}

class ExportReadOnly : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        HostControlsAt100(800, 600);
        CPageType& pt = Doc().m_pageType;
        pt.m_nPaperWidth = 850;
        pt.m_nPaperHeight = 1100;
        pt.m_bShowPaper = TRUE;
        pt.m_nPaperContent = 0;
        pt.m_crPaper = RGB(255, 255, 255);
        pt.FreeCache();
    }
    void TearDown() override
    {
        MvSetModalHook(nullptr);
        ViewFixture::TearDown();
    }
};

TEST_F(ExportReadOnly, AFolderTheUserMayNotWriteGetsTheFileErrorAndKeepsItsFiles)
{
    AddRect(100, 100, 400, 300);
    const std::string dir = mvtest::MakeTempDir("export-ro");
    const std::string earlier = dir + "/page.png";
    ASSERT_TRUE(mvtest::WriteFile(earlier, "the user's earlier file"));
    // The unprivileged user's own temporary folder, where side files go.
    const std::string tmp = mvtest::MakeTempDir("export-ro-tmp");
    fs::permissions(tmp, fs::perms::all | fs::perms::sticky_bit);
    OpenThePathTo(dir);
    OpenThePathTo(tmp);
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);

    const int rc = mvtest::RunInChild([&] {
        ::setenv("TMPDIR", tmp.c_str(), 1);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            return kChildNoIdentity;
        if (::access(dir.c_str(), W_OK) == 0)
            return kChildNoIdentity; // permissions would not bind
        for (const std::string& target : {earlier, dir + "/new.jpg", dir + "/new.bmp"}) {
            std::vector<CString> messages;
            MvSetModalHook([&](MvModalQuestion& q) {
                messages.push_back(q.text);
                return IDOK;
            });
            if (View().ExportPageToFile(target.c_str(), 100.0f, CRect(0, 0, 850, 1100), nullptr))
                return kChildExported;
            if (messages.size() != 1 || messages[0].Find(target.c_str()) < 0)
                return kChildWrongMessage;
        }
        MvSetModalHook(nullptr);
        return kChildOk;
    });
    EXPECT_EQ(kChildOk, rc);
    EXPECT_EQ(std::set<std::string>{"page.png"}, Names(dir));
    EXPECT_EQ("the user's earlier file", mvtest::ReadFile(earlier));
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
}

} // namespace
