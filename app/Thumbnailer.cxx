// The file managers' thumbnailer of ".orv" documents: mirovel-thumbnailer <document> <output> <size>
// writes the document's page, as Export draws it, fitted into a square of size pixels, as a PNG.
// A file manager runs it on whatever file carries the type, so it trusts nothing: the work runs in
// a child process bounded in memory, processor and wall-clock time, without a display, with folders
// of its own (settings, class registry, temporary pictures) that the parent removes however the
// child ended. Nothing of the user's is read or written but the two files named.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "app/PalApp.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/ImageCodec.h"
#include "document/PalDoc.h"
#include "platform/window/MessageBox.h"
#include "view/PalView.h"

namespace mvthumb {

// What the sanitizers of a checked build reserve does not fit an address-space limit, and their
// checks slow the work several times over.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCheckedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCheckedBuild = true;
#else
constexpr bool kCheckedBuild = false;
#endif
#else
constexpr bool kCheckedBuild = false;
#endif

constexpr rlim_t kAddressSpaceBytes = rlim_t(1536) << 20;
constexpr rlim_t kCpuSeconds = kCheckedBuild ? 10 : 2;
constexpr unsigned kWallSeconds = kCheckedBuild ? 60 : 10;
constexpr long long kMaxDocumentBytes = 1LL << 30;
constexpr int kMinSize = 8;
constexpr int kMaxSize = 1024;
// The page is drawn at 100 percent unless that is larger than this on a side.
constexpr int kMaxPageSide = 4096;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

struct Request {
    std::string document;
    std::string output;
    int size = 0;
    std::string work; // the child's own folder
};

Request g_request;

void Say(const std::string& text)
{
    std::fprintf(stderr, "mirovel-thumbnailer: %s\n", text.c_str());
}

// A regular file of a size worth reading; a pipe or a device would block or never end.
bool Readable(const std::string& path)
{
    struct stat st {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxDocumentBytes;
    ::close(fd);
    return ok;
}

void Limit(int resource, rlim_t soft, rlim_t hard)
{
    struct rlimit r {soft, hard};
    ::setrlimit(resource, &r);
}

// The child: bounded, without a display, in its own folders.
void PrepareChild(const Request& r)
{
    if (!kCheckedBuild)
        Limit(RLIMIT_AS, kAddressSpaceBytes, kAddressSpaceBytes);
    Limit(RLIMIT_CPU, kCpuSeconds, kCpuSeconds + 1);
    Limit(RLIMIT_CORE, 0, 0);
    ::alarm(kWallSeconds);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TMPDIR", r.work.c_str(), 1);
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        const std::string folder = r.work + "/" + v;
        ::mkdir(folder.c_str(), 0700);
        ::setenv(v, folder.c_str(), 1);
    }
    // The controls and the toolkit take no plug-ins or settings from the session.
    ::unsetenv("QT_PLUGIN_PATH");
    ::unsetenv("QT_STYLE_OVERRIDE");
    ::unsetenv("MIROVEL_STATE_FILE");
}

} // namespace mvthumb

class CThumbnailerApp : public CPalApp {
public:
    // Before the toolkit starts: the document is read whole, its page and the controls' states,
    // so a damaged one is refused without the cost of the rest.
    bool ReadDocument(const char* exe)
    {
        using namespace mvthumb;
        // No question waits for an answer: each is a reason to give up.
        MvSetModalHook([](MvModalQuestion& q) {
            Say(std::string(q.text.GetString()));
            return IDCANCEL;
        });
        m_pszExeName = exe;
        if (!AfxOleInit())
            return false;
        m_strExeFolder = FindExecutableFolder();
        if (!LoadResourceLibrary())
            return false;
        AfxEnableControlContainer();
        RegisterOwnControls();
        SetRegistryKey("KORVEN");

        m_doc = std::make_unique<CPalDoc>();
        m_doc->m_bAutoDelete = FALSE;
        if (!m_doc->OnNewDocument())
            return false;
        const char* path = g_request.document.c_str();
        if (const UINT failure = m_doc->ReadPageDocument(path, m_objects, m_root, m_extent)) {
            Say(std::string(path) + " : " + CPalDoc::ReadFailureText(failure).GetString());
            return false;
        }
        return true;
    }

    BOOL InitInstance() override { std::_Exit(Render() ? 0 : mvthumb::kFailed); }

private:
    // A page view in a plain frame shows the page read: the main window's bars and panes are not
    // made.
    bool Render()
    {
        using namespace mvthumb;
        const Request& r = g_request;
        CPalDoc* pDoc = m_doc.get();
        auto* pFrame = new CFrameWnd;
        if (!pFrame->Create(nullptr, "page", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)))
            return false;
        m_pMainWnd = pFrame;
        CCreateContext ctx;
        ctx.m_pCurrentDoc = pDoc;
        auto* pView = new CPalView;
        if (!pView->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), pFrame, 1, &ctx))
            return false;
        pFrame->SetActiveView(pView);
        pDoc->ShowReadPage(m_objects, m_root, m_extent);
        m_root = nullptr;
        const CSize paper = pDoc->GetPaperSize();
        const CRect rect(0, 0, paper.cx, paper.cy);
        const CSize at100 = CPalView::ExportPixelRect(rect, 100.0f).Size();
        const int side = std::max(at100.cx, at100.cy);
        const float zoom = side > kMaxPageSide ? std::max(10.0f, 100.0f * kMaxPageSide / side) : 100.0f;
        const std::string page = r.work + "/page.bmp";
        if (!pView->ExportPageToFile(page.c_str(), zoom, rect, nullptr))
            return false;
        CDib thumb;
        const SIZE box{r.size, r.size};
        if (thumb.InitDibData(page.c_str()) != 1 || !thumb.CreateThumbail(box))
            return false;
        const std::string fitted = r.work + "/thumb.bmp";
        if (!thumb.SaveDibData(fitted.c_str()))
            return false;
        CImageCodec out(fitted.c_str(), DIB_TYPE_BMP);
        return out.IsValid() && out.Save(r.output.c_str(), DIB_TYPE_PNG);
    }

    std::unique_ptr<CPalDoc> m_doc;
    CObList m_objects;
    IStorage* m_root = nullptr;
    std::optional<CPageType::Extent> m_extent;
};

CThumbnailerApp theApp;

int main(int argc, char** argv)
{
    using namespace mvthumb;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <document> <output.png> <size>\n", argc > 0 ? argv[0] : "mirovel-thumbnailer");
        return kUsage;
    }
    Request& r = g_request;
    r.document = argv[1];
    r.output = argv[2];
    char* end = nullptr;
    const long size = std::strtol(argv[3], &end, 10);
    if (!end || *end || size < kMinSize || size > kMaxSize) {
        Say("the size is a number of pixels from " + std::to_string(kMinSize) + " to " + std::to_string(kMaxSize));
        return kUsage;
    }
    r.size = static_cast<int>(size);
    if (!Readable(r.document)) {
        Say("not a document it reads: " + r.document);
        return kFailed;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/mirovel-thumb-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        Say("no temporary folder");
        return kFailed;
    }
    r.work = pattern;

    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        PrepareChild(r);
        if (!theApp.ReadDocument(argv[0]))
            std::_Exit(kFailed);
        char* only[] = {argv[0], nullptr};
        std::_Exit(AfxWinMain(1, only));
    }
    int status = 0;
    bool done = false;
    if (child > 0)
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    done = child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (child > 0 && WIFSIGNALED(status))
        Say(WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGALRM ? "took too long" : "stopped by a fault");
    std::error_code ec;
    std::filesystem::remove_all(r.work, ec);
    return done ? 0 : kFailed;
}
