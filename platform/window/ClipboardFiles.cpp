/*
 * Carries a list of files and its copy-or-move mark between global memory blocks and the toolkit's
 * transfer data. PutFiles writes the files in two forms and marks them as copied; PutDropEffect
 * can only change that mark afterwards, so files must be put first. Reading goes the other way:
 * the files come from the URLs, the mark from the first line of the copied-files list.
 */
#include <QList>
#include <QUrl>

#include <cstring>
#include <vector>

#include "platform/base/NameBytesImpl.h"
#include "platform/shell/FileOp.h"
#include "platform/window/ClipboardFilesImpl.h"

namespace mvclipfiles {

namespace {

const char* const kCopiedFiles = "x-special/gnome-copied-files";
const char* const kDropEffectName = "Preferred DropEffect";
constexpr DWORD kEffectCopy = 1;
constexpr DWORD kEffectMove = 2;

std::vector<CString> LocalFiles(const QMimeData& md)
{
    std::vector<CString> out;
    if (!md.hasUrls())
        return out;
    // URLs that are not local files are skipped, so a list of web links alone counts as no files.
    for (const QUrl& url : md.urls())
        if (url.isLocalFile())
            out.push_back(mvnamebytes::UrlPath(url));
    return out;
}

} // namespace

bool PutFiles(QMimeData& md, const void* block, std::size_t size)
{
    const std::vector<CString> paths = MvReadDropFiles(block, size);
    if (paths.empty())
        return false;
    QList<QUrl> urls;
    // The list starts as a copy, which holds unless PutDropEffect rewrites this first line.
    QByteArray copied("copy");
    for (const CString& p : paths) {
        const QUrl url = mvnamebytes::FileUrl(p.GetString());
        urls.append(url);
        copied += '\n';
        copied += url.toEncoded();
    }
    md.setUrls(urls);
    md.setData(kCopiedFiles, copied);
    return true;
}

bool HasFiles(const QMimeData& md)
{
    return !LocalFiles(md).empty();
}

HGLOBAL FilesBlock(const QMimeData& md)
{
    return MvMakeDropFiles(LocalFiles(md));
}

bool IsDropEffectFormat(const CString& name)
{
    return name.CompareNoCase(kDropEffectName) == 0;
}

bool HasDropEffect(const QMimeData& md)
{
    return md.hasFormat(kCopiedFiles);
}

HGLOBAL DropEffectBlock(const QMimeData& md)
{
    if (!md.hasFormat(kCopiedFiles))
        return nullptr;
    const QByteArray list = md.data(kCopiedFiles);
    // Any first line other than "cut" reads as a copy, the choice that leaves the source files
    // alone.
    const DWORD effect = list.left(list.indexOf('\n')).trimmed() == "cut" ? kEffectMove : kEffectCopy;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, sizeof effect);
    if (void* p = mem ? GlobalLock(mem) : nullptr) {
        std::memcpy(p, &effect, sizeof effect);
        GlobalUnlock(mem);
        return mem;
    }
    if (mem)
        GlobalFree(mem);
    return nullptr;
}

bool PutDropEffect(QMimeData& md, const void* block, std::size_t size)
{
    DWORD effect = 0;
    if (!block || size < sizeof effect || !md.hasFormat(kCopiedFiles))
        return false;
    std::memcpy(&effect, block, sizeof effect);
    QByteArray list = md.data(kCopiedFiles);
    const qsizetype end = list.indexOf('\n');
    // Only the first line is replaced, and the URIs after it stay. Move alone (2) gives "cut";
    // copy (1) or both bits (3) give "copy".
    list.replace(0, end < 0 ? list.size() : end, (effect & kEffectMove) && !(effect & kEffectCopy) ? "cut" : "copy");
    md.setData(kCopiedFiles, list);
    return true;
}

} // namespace mvclipfiles
