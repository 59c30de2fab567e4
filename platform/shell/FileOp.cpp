// The shell's file operation on the local file systems. Files are copied into unnamed files of
// the destination folder that take their name only when whole, so nothing half written is ever
// seen; a move to another file system removes its sources only after the copies reached the disk.
#include <QGuiApplication>
#include <QProgressDialog>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/base/FileSystem.h"
#include "platform/base/ReplaceFile.h"
#include "platform/shell/FileOp.h"
#include "platform/window/MessageBox.h"
#include "platform/window/WndImpl.h"

namespace mvfileop {

namespace fs = std::filesystem;

struct Mappings {
    std::vector<std::pair<CString, CString>> entries;
};

// Every string of a double-zero list, in order.
std::vector<std::string> SplitList(LPCTSTR list)
{
    std::vector<std::string> out;
    if (!list)
        return out;
    for (const char* p = list; *p; p += std::strlen(p) + 1)
        out.emplace_back(p);
    return out;
}

bool Exists(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// The same file or folder, whatever the spelling of the two paths.
bool SameEntry(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    return a.lexically_normal() == b.lexically_normal() || (Exists(b) && fs::equivalent(a, b, ec));
}

bool IsFolder(const fs::path& p)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(p, ec));
}

// "name (2).ext", "name (3).ext" … : the first name nothing holds. A folder's name has no
// extension.
fs::path UniqueName(const fs::path& wanted, bool folder)
{
    const fs::path dir = wanted.parent_path();
    const std::string name = wanted.filename().string();
    const size_t dot = folder ? std::string::npos : name.rfind('.');
    const std::string title = (dot == std::string::npos || dot == 0) ? name : name.substr(0, dot);
    const std::string ext = title.size() == name.size() ? std::string() : name.substr(dot);
    for (int n = 2;; ++n) {
        fs::path candidate = dir / (title + " (" + std::to_string(n) + ")" + ext);
        if (!Exists(candidate))
            return candidate;
    }
}

// The folder itself or a folder below it: a folder cannot go there.
bool IsSelfOrBelow(const fs::path& folder, const fs::path& dest)
{
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(folder, ec);
    const fs::path b = fs::weakly_canonical(dest, ec);
    auto ai = a.begin(), bi = b.begin();
    for (; ai != a.end(); ++ai, ++bi)
        if (bi == b.end() || *ai != *bi)
            return false;
    return true;
}

constexpr char kTrashPathKey[] = "Path=";

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~' || c == '/';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The system's words for an error number.
CString Reason(int err)
{
    return CString(std::strerror(err));
}

// A trash folder with its "files" and "info", made private when missing; why not when it
// cannot be had.
bool TrashReady(const fs::path& trash, CString& why)
{
    for (const fs::path& dir : {trash, trash / "files", trash / "info"}) {
        struct stat st {};
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            why = CString("the trash folder ") + dir.c_str() + " cannot be made (" + Reason(errno) + ")";
            return false;
        }
        if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            why = CString("the trash folder ") + dir.c_str() + " is not a folder";
            return false;
        }
    }
    for (const fs::path& dir : {trash / "files", trash / "info"})
        if (::access(dir.c_str(), W_OK | X_OK) != 0) {
            why = CString("the trash folder ") + dir.c_str() + " is not writable (" + Reason(errno) + ")";
            return false;
        }
    return true;
}

// The trash that takes src without copying: the user's own for a file on its file system, else
// the one at the top of src's volume. Empty, with the reason, when the one it belongs in cannot be
// had.
fs::path TrashFor(const fs::path& src, CString& why)
{
    struct stat at {}, home {};
    if (::lstat(src.parent_path().c_str(), &at) != 0) {
        why = CString("its folder cannot be read (") + Reason(errno) + ")";
        return fs::path();
    }
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* user = std::getenv("HOME");
    const fs::path own = data && *data ? fs::path(data) / "Trash"
                         : user && *user ? fs::path(user) / ".local/share/Trash"
                                         : fs::path();
    // The user's trash lives on the file system of the nearest folder of its path that exists.
    fs::path probe = own;
    while (probe.has_relative_path() && ::stat(probe.c_str(), &home) != 0)
        probe = probe.parent_path();
    if (!own.empty() && home.st_dev == at.st_dev)
        return TrashReady(own, why) ? own : fs::path();
    fs::path top = src.parent_path();
    for (struct stat up {}; top.has_relative_path(); top = top.parent_path())
        if (::stat(top.parent_path().c_str(), &up) != 0 || up.st_dev != at.st_dev)
            break;
    const fs::path volume = top / (".Trash-" + std::to_string(::getuid()));
    if (TrashReady(volume, why))
        return volume;
    why = CString("it is on another file system than the user's trash, and ") + why;
    return fs::path();
}

// The whole path of an item, also of a folder named with a trailing '/'.
fs::path WholePath(const fs::path& given, std::error_code& ec)
{
    fs::path item = fs::absolute(given, ec).lexically_normal();
    return item.filename().empty() ? item.parent_path() : item;
}

// The freedesktop trash, done here because the toolkit's takes a name as text (losing bytes that
// are not UTF-8) and writes the entry's path plain (cut at a newline). The entry reserves a free
// name first, its path percent-encoded; then the file takes the same name among the files.
// False with the reason when the item did not go.
bool MoveToTrash(const fs::path& given, CString& why)
{
    std::error_code ec;
    const fs::path src = WholePath(given, ec);
    if (ec || src.filename().empty()) {
        why = "it has no name of its own";
        return false;
    }
    // The item leaves its folder: that needs the folder writable, whatever trash takes it.
    if (::access(src.parent_path().c_str(), W_OK | X_OK) != 0) {
        why = CString("its folder ") + src.parent_path().c_str() + " is not writable (" + Reason(errno) + ")";
        return false;
    }
    const fs::path trash = TrashFor(src, why);
    if (trash.empty())
        return false;
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string info = std::string("[Trash Info]\n") + kTrashPathKey +
                             MvEncodeTrashPath(src.c_str()).GetString() + "\nDeletionDate=" + date + "\n";
    const std::string name = src.filename().string();
    const CString notWritten =
        CString("the trash's record cannot be written in ") + (trash / "info").c_str() + " (";
    for (int n = 1; n < 10000; ++n) {
        const std::string entry = n == 1 ? name : name + "." + std::to_string(n);
        const fs::path infoFile = trash / "info" / (entry + ".trashinfo");
        CReplaceFile out;
        if (!out.OpenReplacement(infoFile.c_str())) {
            why = notWritten + Reason(errno) + ")";
            return false;
        }
        try {
            out.Write(info.data(), static_cast<UINT>(info.size()));
        } catch (CFileException* e) {
            e->Delete();
            why = notWritten + Reason(errno ? errno : EIO) + ")";
            return false;
        }
        if (!out.Commit(CReplaceFile::newNameOnly)) {
            if (errno == EEXIST)
                continue;
            why = notWritten + Reason(errno) + ")";
            return false;
        }
        const fs::path inTrash = trash / "files" / entry;
        if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, inTrash.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        const int err = errno;
        fs::remove(infoFile, ec);
        if (err != EEXIST) {
            why = err == EXDEV ? CString("the trash is on another file system")
                               : CString("it cannot be moved into ") + (trash / "files").c_str() + " (" +
                                     Reason(err) + ")";
            return false;
        }
    }
    why = "the trash holds too many items of that name";
    return false;
}

// Removes path and all below it that can go. What stays is listed with its reason: the deepest
// parts that could not be removed, not the folders kept only because something stays in them.
bool RemoveTree(const fs::path& path, std::vector<std::pair<fs::path, int>>& left)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return true;
        left.emplace_back(path, errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        std::error_code ec;
        bool all = true;
        fs::directory_iterator it(path, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec))
            all = RemoveTree(it->path(), left) && all;
        if (ec) {
            left.emplace_back(path, ec.value()); // what could not be listed stays in it
            return false;
        }
        if (!all)
            return false;
        if (::rmdir(path.c_str()) != 0) {
            left.emplace_back(path, errno);
            return false;
        }
        return true;
    }
    if (::unlink(path.c_str()) != 0) {
        left.emplace_back(path, errno);
        return false;
    }
    return true;
}

class Operation {
public:
    Operation(SHFILEOPSTRUCT& op, MvCompanionName companion)
        : m_op(op), m_flags(op.fFlags), m_companion(companion)
    {
    }
    ~Operation();
    int Run();

private:
    // An item's outcome: done, skipped by the user's answer, failed (the others go on), or the
    // operation stops.
    enum Step { done, skipped, failed, stop };

    // status is the source's (not followed), read by the caller.
    Step CopyOrMove(const fs::path& src, fs::file_status status, fs::path dest, bool move);
    Step Delete(const fs::path& src);
    Step Rename(const fs::path& src, const fs::path& dest);
    // The companion of the item done last, to the companion name of its final path.
    Step Companion(const fs::path& item, const fs::path& finalItem, UINT func);
    // Puts the item done last back as it was, after its companion could not follow.
    // replaced: the item took the place of a file, which is gone already.
    void TakeBack(const fs::path& item, const fs::path& finalItem, UINT func, bool replaced);
    // Copies a file or a whole folder to dest, which nothing holds (or, replace, a file holds).
    bool CopyTree(const fs::path& src, fs::file_status status, const fs::path& dest, bool replace,
                  std::vector<fs::path>& made);
    bool CopyOneFile(const fs::path& src, const fs::path& dest, bool replace);
    // Makes the copies durable and removes the sources whose copies are whole.
    bool FinishMoves();

    bool Progress(const fs::path& item, const fs::path& dest);
    int Ask(const CString& text, UINT type);
    // why, when given, says what went wrong in place of the system's words for err.
    Step Error(const CString& text, int err, const CString& why = CString());
    // One message at the end for every item that was not done, with its reason.
    void ReportFailures();
    CString Title() const;

    SHFILEOPSTRUCT& m_op;
    FILEOP_FLAGS m_flags;
    MvCompanionName m_companion;
    bool m_replaced = false; // the last item done took the place of a file
    // Companions that went with their items, by source: an item of the list among them is done.
    std::unordered_map<std::string, std::string> m_carried;
    int m_result = 0;
    std::vector<CString> m_failures; // what went wrong, with the system's reason
    std::unique_ptr<Mappings> m_map = std::make_unique<Mappings>();
    std::vector<fs::path> m_moved;   // sources copied to another file system, to remove
    std::vector<fs::path> m_written; // folders where files were written, synced before a move ends
    std::unique_ptr<QProgressDialog> m_progress;
};

Operation::~Operation() = default;

CString Operation::Title() const
{
    if (m_op.lpszProgressTitle && *m_op.lpszProgressTitle)
        return m_op.lpszProgressTitle;
    switch (m_op.wFunc) {
    case FO_MOVE:
        return "Moving";
    case FO_COPY:
        return "Copying";
    case FO_DELETE:
        return "Deleting";
    default:
        return "Renaming";
    }
}

// The progress window: the hook sees each item first; on a real display a dialog with Cancel.
bool Operation::Progress(const fs::path& item, const fs::path& dest)
{
    if (m_flags & FOF_SILENT)
        return true;
    MvModalQuestion q;
    q.kind = MV_MODAL_FILEOPPROGRESS;
    q.caption = Title();
    q.fileName = item.string().c_str();
    q.text = dest.string().c_str();
    int answer = IDOK;
    if (MvAskModalHook(q, &answer))
        return answer != IDCANCEL;
    mvwin::EnsureToolkit();
    if (QGuiApplication::platformName() == QLatin1String("offscreen") || !mvwin::IsGuiThread())
        return true;
    if (!m_progress) {
        m_progress = std::make_unique<QProgressDialog>();
        m_progress->setWindowTitle(QString::fromUtf8(q.caption.GetString()));
        m_progress->setRange(0, 0);
        m_progress->setMinimumDuration(500);
    }
    m_progress->setLabelText(QString::fromUtf8(q.fileName.GetString()));
    m_progress->setValue(0);
    QCoreApplication::processEvents();
    return !m_progress->wasCanceled();
}

int Operation::Ask(const CString& text, UINT type)
{
    return MessageBox(m_op.hwnd, text, Title(), type);
}

Operation::Step Operation::Error(const CString& text, int err, const CString& why)
{
    if (m_result == 0)
        m_result = err ? err : EIO;
    // A caller that shows no errors learns of the first one and handles it itself.
    if (m_flags & FOF_NOERRORUI)
        return stop;
    if (!why.IsEmpty())
        m_failures.push_back(text + (why[0] == '\n' ? "" : ": ") + why);
    else
        m_failures.push_back(err ? text + ": " + std::strerror(err) : text);
    return failed;
}

void Operation::ReportFailures()
{
    if (m_failures.empty())
        return;
    constexpr size_t kListed = 12;
    CString text = m_failures.size() == 1 ? CString() : CString("These items were not done:\n\n");
    for (size_t i = 0; i < m_failures.size() && i < kListed; ++i)
        text += m_failures[i] + "\n";
    if (m_failures.size() > kListed) {
        CString more;
        more.Format("... and %d more.\n", static_cast<int>(m_failures.size() - kListed));
        text += more;
    }
    text.TrimRight('\n');
    Ask(text, MB_OK | MB_ICONSTOP);
}

// A file that replaces another reaches the disk first; a new copy leaves its source as it was,
// and a move syncs its copies at once before it removes the sources (FinishMoves).
bool Operation::CopyOneFile(const fs::path& src, const fs::path& dest, bool replace)
{
    return MvCopyFileWhole(src.c_str(), dest.c_str(), replace ? CReplaceFile::replaceTarget : CReplaceFile::newNameOnly,
                           replace) != FALSE;
}

bool Operation::CopyTree(const fs::path& src, fs::file_status st, const fs::path& dest, bool replace,
                         std::vector<fs::path>& made)
{
    std::error_code ec;
    if (fs::is_symlink(st)) {
        fs::copy_symlink(src, dest, ec);
        return !ec;
    }
    if (!fs::is_directory(st)) {
        if (!CopyOneFile(src, dest, replace))
            return false;
        m_written.push_back(dest.parent_path());
        return true;
    }
    if (!fs::create_directory(dest, src, ec))
        return false;
    made.push_back(dest);
    m_written.push_back(dest.parent_path());
    for (fs::directory_iterator it(src, ec), end; !ec && it != end; it.increment(ec)) {
        std::vector<fs::path> below; // removed as part of dest
        const fs::file_status status = it->symlink_status(ec);
        if (ec || !CopyTree(it->path(), status, dest / it->path().filename(), false, below))
            return false;
    }
    return !ec;
}

Operation::Step Operation::CopyOrMove(const fs::path& src, fs::file_status status, fs::path dest, bool move)
{
    std::error_code ec;
    if (!fs::exists(status))
        return Error(CString("Cannot find ") + src.string().c_str(), ENOENT);
    const bool folder = fs::is_directory(status);
    if (move && SameEntry(src, dest)) {
        m_map->entries.emplace_back(src.string().c_str(), dest.string().c_str());
        return done; // into the folder it is in: nothing changes
    }
    bool replace = false;
    m_replaced = false;
    if (Exists(dest)) {
        if (m_flags & FOF_RENAMEONCOLLISION) {
            dest = UniqueName(dest, folder);
        } else if (folder || IsFolder(dest)) {
            return Error(CString("Cannot replace ") + dest.string().c_str(), EEXIST);
        } else {
            if (!(m_flags & FOF_NOCONFIRMATION)) {
                const int answer = Ask(CString("The destination already holds ") +
                                           dest.filename().string().c_str() + ".\n\nReplace it?",
                                       MB_YESNOCANCEL | MB_ICONQUESTION);
                if (answer == IDNO)
                    return skipped;
                if (answer != IDYES) {
                    m_op.fAnyOperationsAborted = TRUE;
                    m_result = ERROR_CANCELLED;
                    return stop;
                }
            }
            replace = true;
            m_replaced = true;
        }
    }
    // Checked on the final name: a copy of a folder beside itself is fine.
    if (folder && IsSelfOrBelow(src, dest))
        return Error(CString("The folder ") + src.string().c_str() + " cannot go into itself.", EINVAL);
    if (!Progress(src, dest)) {
        m_op.fAnyOperationsAborted = TRUE;
        m_result = ERROR_CANCELLED;
        return stop;
    }
    if (move) {
        int rc = replace ? ::rename(src.c_str(), dest.c_str())
                         : ::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS) && !replace && !Exists(dest))
            rc = ::rename(src.c_str(), dest.c_str()); // a file system without the no-replace rename
        if (rc == 0) {
            m_written.push_back(dest.parent_path());
            m_map->entries.emplace_back(src.string().c_str(), dest.string().c_str());
            return done;
        }
        if (errno != EXDEV)
            return Error(CString("Cannot move ") + src.string().c_str(), errno);
    }
    std::vector<fs::path> made;
    if (!CopyTree(src, status, dest, replace, made)) {
        const int err = errno;
        // Nothing half copied stays behind; the source is untouched.
        if (!made.empty())
            fs::remove_all(made.front(), ec);
        return Error(CString(move ? "Cannot move " : "Cannot copy ") + src.string().c_str(), err);
    }
    if (move)
        m_moved.push_back(src);
    m_map->entries.emplace_back(src.string().c_str(), dest.string().c_str());
    return done;
}

Operation::Step Operation::Delete(const fs::path& src)
{
    if (!Exists(src))
        return Error(CString("Cannot find ") + src.string().c_str(), ENOENT);
    if (!Progress(src, fs::path())) {
        m_op.fAnyOperationsAborted = TRUE;
        m_result = ERROR_CANCELLED;
        return stop;
    }
    std::error_code ec;
    if (m_flags & FOF_ALLOWUNDO) {
        CString why;
        if (MoveToTrash(src, why)) {
            m_map->entries.emplace_back(src.string().c_str(), CString());
            return done;
        }
        // Only a yes deletes what cannot be undone.
        if (m_flags & FOF_NOCONFIRMATION)
            return Error(CString("Cannot move ") + src.string().c_str() + " to the trash", EPERM, why);
        const int answer = Ask(CString(src.filename().string().c_str()) +
                                   " cannot be moved to the trash: " + why + ".\n\nDelete it for good?",
                               MB_YESNOCANCEL | MB_ICONWARNING);
        if (answer == IDNO)
            return skipped;
        if (answer != IDYES) {
            m_op.fAnyOperationsAborted = TRUE;
            m_result = ERROR_CANCELLED;
            return stop;
        }
    }
    // An item whose folder keeps it is left whole, its contents too.
    if (::access(WholePath(src, ec).parent_path().c_str(), W_OK | X_OK) != 0)
        return Error(CString("Cannot delete ") + src.string().c_str(), errno);
    std::vector<std::pair<fs::path, int>> left;
    if (!RemoveTree(src, left)) {
        if (left.size() == 1 && left[0].first == src)
            return Error(CString("Cannot delete ") + src.string().c_str(), left[0].second);
        // What went stays gone; the message names each part left and why.
        constexpr size_t kNamed = 8;
        CString parts;
        for (size_t i = 0; i < left.size() && i < kNamed; ++i)
            parts += CString("\n") + left[i].first.string().c_str() + ": " + Reason(left[i].second);
        if (left.size() > kNamed) {
            CString more;
            more.Format("\n... and %d more", static_cast<int>(left.size() - kNamed));
            parts += more;
        }
        return Error(CString("Cannot delete all of ") + src.string().c_str() + "; left:", left[0].second,
                     parts);
    }
    m_written.push_back(src.parent_path());
    m_map->entries.emplace_back(src.string().c_str(), CString());
    return done;
}

Operation::Step Operation::Rename(const fs::path& src, const fs::path& dest)
{
    if (!Exists(src))
        return Error(CString("Cannot find ") + src.string().c_str(), ENOENT);
    const bool same = SameEntry(src, dest);
    if (Exists(dest) && !same)
        return Error(CString("Cannot rename ") + src.filename().string().c_str() + ": " +
                         dest.filename().string().c_str() + " already exists.",
                     EEXIST);
    if (!same && ::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE) != 0)
        return Error(CString("Cannot rename ") + src.filename().string().c_str(), errno);
    m_written.push_back(dest.parent_path());
    m_map->entries.emplace_back(src.string().c_str(), dest.string().c_str());
    return done;
}

Operation::Step Operation::Companion(const fs::path& item, const fs::path& finalItem, UINT func)
{
    const fs::path src(m_companion(item.c_str()).GetString());
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(src, ec);
    if (!fs::exists(status))
        return done; // the item has none
    const fs::path dest =
        func == FO_DELETE ? fs::path() : fs::path(m_companion(finalItem.c_str()).GetString());
    const FILEOP_FLAGS itemFlags = m_flags;
    m_flags = static_cast<FILEOP_FLAGS>((m_flags | FOF_SILENT | FOF_NOCONFIRMATION) & ~FOF_RENAMEONCOLLISION);
    const size_t mapped = m_map->entries.size();
    Step s = done;
    if (func == FO_DELETE)
        s = Delete(src);
    else
        s = CopyOrMove(src, status, dest, func != FO_COPY); // a renamed companion replaces a stray one
    m_flags = itemFlags;
    if (s == done)
        m_carried.emplace(src.string(), m_map->entries.back().second.GetString());
    m_map->entries.resize(mapped);
    return s;
}

void Operation::TakeBack(const fs::path& item, const fs::path& finalItem, UINT func, bool replaced)
{
    // A deleted item cannot come back, and what an item replaced is gone already: such an item
    // stays where it went, and the message tells what stayed.
    if (func == FO_DELETE || replaced || SameEntry(item, finalItem))
        return;
    std::error_code ec;
    const bool copied = func == FO_COPY || (func == FO_MOVE && !m_moved.empty() && m_moved.back() == item);
    if (copied) {
        fs::remove_all(finalItem, ec);
        if (ec)
            return;
        if (func == FO_MOVE)
            m_moved.pop_back(); // copied to another file system: the source stays
    } else if (::renameat2(AT_FDCWD, finalItem.c_str(), AT_FDCWD, item.c_str(), RENAME_NOREPLACE) != 0) {
        return;
    }
    m_map->entries.pop_back();
}

bool Operation::FinishMoves()
{
    // A copy beside its source risks nothing; a source goes only after one sync per file system
    // written to has put its copy on disk.
    if (m_moved.empty())
        return true;
    std::vector<dev_t> synced;
    for (const fs::path& dir : m_written) {
        struct stat st {};
        if (::stat(dir.c_str(), &st) != 0)
            continue;
        bool seen = false;
        for (dev_t d : synced)
            seen = seen || d == st.st_dev;
        if (seen)
            continue;
        synced.push_back(st.st_dev);
        int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            const bool ok = ::syncfs(fd) == 0;
            ::close(fd);
            if (!ok && !m_moved.empty())
                return false; // the copies may not be on disk: the sources stay
        }
    }
    for (const fs::path& src : m_moved) {
        std::error_code ec;
        fs::remove_all(src, ec);
    }
    return true;
}

int Operation::Run()
{
    m_op.fAnyOperationsAborted = FALSE;
    const std::vector<std::string> from = SplitList(m_op.pFrom);
    const std::vector<std::string> to = SplitList(m_op.pTo);
    const UINT func = m_op.wFunc;
    if (from.empty() || func < FO_MOVE || func > FO_RENAME)
        return EINVAL;
    if (func != FO_DELETE && to.empty())
        return EINVAL;
    const bool multiDest = (m_flags & FOF_MULTIDESTFILES) && to.size() == from.size();

    if (func == FO_DELETE && !(m_flags & FOF_NOCONFIRMATION)) {
        CString what = from.size() == 1 ? CString(fs::path(from[0]).filename().string().c_str()) : CString();
        if (from.size() != 1)
            what.Format("these %d items", static_cast<int>(from.size()));
        const CString text = (m_flags & FOF_ALLOWUNDO) ? CString("Move ") + what + " to the trash?"
                                                       : CString("Delete ") + what + " for good?";
        if (Ask(text, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            m_op.fAnyOperationsAborted = TRUE;
            return ERROR_CANCELLED;
        }
    }

    // Several sources to a name that nothing holds: that name becomes their folder.
    fs::path folder;
    if ((func == FO_COPY || func == FO_MOVE) && !multiDest) {
        folder = fs::path(to[0]);
        std::error_code ec;
        const bool isFolder = fs::is_directory(folder, ec); // a link to a folder is one too
        const bool into = isFolder || from.size() > 1;
        if (into && !isFolder) {
            fs::create_directories(folder, ec);
            if (ec) {
                Error(CString("Cannot create ") + to[0].c_str(), ec.value());
                ReportFailures();
                return m_result;
            }
        }
        if (!into)
            folder.clear();
    }

    for (size_t i = 0; i < from.size(); ++i) {
        const fs::path src(from[i]);
        if (const auto carried = m_carried.find(from[i]); carried != m_carried.end()) {
            m_map->entries.emplace_back(from[i].c_str(), carried->second.c_str());
            continue; // went with its picture
        }
        fs::path dest;
        if (func != FO_DELETE)
            dest = multiDest ? fs::path(to[i]) : !folder.empty() ? folder / src.filename() : fs::path(to[0]);
        Step s = done;
        switch (func) {
        case FO_DELETE:
            s = Delete(src);
            break;
        case FO_RENAME:
            m_replaced = false;
            s = Rename(src, dest);
            break;
        default: {
            std::error_code ec;
            s = CopyOrMove(src, fs::symlink_status(src, ec), dest, func == FO_MOVE);
            break;
        }
        }
        if (s == done && m_companion) {
            // The mapping just made holds the item's final path.
            const fs::path finalItem(m_map->entries.back().second.GetString());
            const bool replaced = m_replaced;
            if (const Step c = Companion(src, finalItem, func); c == stop || c == failed) {
                TakeBack(src, finalItem, func, replaced);
                s = c;
            }
        }
        if (s == stop)
            break;
    }
    if (!FinishMoves() && m_result == 0)
        m_result = EIO;
    if (m_progress)
        m_progress->reset();
    ReportFailures();
    if (m_flags & FOF_WANTMAPPINGHANDLE)
        m_op.hNameMappings = m_map.release();
    return m_result;
}

} // namespace mvfileop

int SHFileOperation(LPSHFILEOPSTRUCT lpFileOp)
{
    return MvFileOperation(lpFileOp, nullptr);
}

int MvFileOperation(LPSHFILEOPSTRUCT lpFileOp, MvCompanionName companion)
{
    if (!lpFileOp)
        return EINVAL;
    lpFileOp->hNameMappings = nullptr;
    mvfileop::Operation op(*lpFileOp, companion);
    return op.Run();
}

UINT MvGetNameMappingCount(HANDLE hNameMappings)
{
    auto* m = static_cast<mvfileop::Mappings*>(hNameMappings);
    return m ? static_cast<UINT>(m->entries.size()) : 0;
}

BOOL MvGetNameMapping(HANDLE hNameMappings, UINT index, CString& from, CString& to)
{
    auto* m = static_cast<mvfileop::Mappings*>(hNameMappings);
    if (!m || index >= m->entries.size())
        return FALSE;
    from = m->entries[index].first;
    to = m->entries[index].second;
    return TRUE;
}

void SHFreeNameMappings(HANDLE hNameMappings)
{
    delete static_cast<mvfileop::Mappings*>(hNameMappings);
}

CString MvCollisionName(LPCTSTR path, BOOL folder)
{
    if (!path || !*path)
        return CString();
    const std::filesystem::path wanted(path);
    if (!mvfileop::Exists(wanted))
        return CString(path);
    return CString(mvfileop::UniqueName(wanted, folder != FALSE).string().c_str());
}

CString MvEncodeTrashPath(LPCTSTR path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char* p = path ? path : ""; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (mvfileop::IsUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return CString(out.c_str());
}

CString MvDecodeTrashPath(LPCTSTR value)
{
    const std::string in(value ? value : "");
    // An encoded path holds only unreserved characters and '%' followed by two hex digits; what
    // holds anything else was written plain.
    for (size_t i = 0; i < in.size(); ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c == '%' && (i + 2 >= in.size() || mvfileop::HexValue(in[i + 1]) < 0 || mvfileop::HexValue(in[i + 2]) < 0))
            return CString(in.c_str());
        if (c != '%' && !mvfileop::IsUnreserved(c))
            return CString(in.c_str());
    }
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%') {
            out += static_cast<char>(mvfileop::HexValue(in[i + 1]) * 16 + mvfileop::HexValue(in[i + 2]));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return CString(out.c_str());
}

CString MvReadTrashInfoPath(LPCTSTR infoFile)
{
    std::ifstream in(infoFile ? infoFile : "", std::ios::binary);
    const size_t keyLength = std::strlen(mvfileop::kTrashPathKey);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, keyLength, mvfileop::kTrashPathKey) == 0)
            return MvDecodeTrashPath(line.c_str() + keyLength);
    }
    return CString();
}
