#include <QList>
#include <QUrl>

#include <vector>

#include "platform/shell/FileOp.h"
#include "platform/window/ClipboardFilesImpl.h"

namespace mvclipfiles {

namespace {

const char* const kCopiedFiles = "x-special/gnome-copied-files";

std::vector<CString> LocalFiles(const QMimeData& md)
{
    std::vector<CString> out;
    if (!md.hasUrls())
        return out;
    for (const QUrl& url : md.urls())
        if (url.isLocalFile())
            out.emplace_back(url.toLocalFile().toUtf8().constData());
    return out;
}

} // namespace

bool PutFiles(QMimeData& md, const void* block, std::size_t size)
{
    const std::vector<CString> paths = MvReadDropFiles(block, size);
    if (paths.empty())
        return false;
    QList<QUrl> urls;
    QByteArray copied("copy");
    for (const CString& p : paths) {
        const QUrl url = QUrl::fromLocalFile(QString::fromUtf8(p.GetString()));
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

} // namespace mvclipfiles
