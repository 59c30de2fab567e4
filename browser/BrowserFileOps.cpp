#include "browser/BrowserFileOps.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Aid.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibRegion.h"
#include "dibcore/FileDib.h"
#include "dibcore/JpegLossless.h"
#include "dibcore/PictureIo.h"
#include "platform/base/ReplaceFile.h"
#include "platform/shell/FileOp.h"

namespace browser_file_ops {

namespace fs = std::filesystem;

bool Exists(const CString& path)
{
    struct stat st {};
    return ::lstat(path, &st) == 0;
}

CString Reason(int err)
{
    return CString(std::strerror(err ? err : EIO));
}

// A folder of this process's own under the temporary folder for the intermediate pictures, so
// that two running programs never write each other's files; removed with everything in it.
class CScratchFolder {
public:
    CScratchFolder()
    {
        char base[MAX_PATH + 1] = {};
        GetTempPath(MAX_PATH, base);
        std::string pattern = std::string(base);
        if (pattern.empty())
            pattern = "/tmp/";
        if (pattern.back() != '/')
            pattern += '/';
        pattern += "mvtransform-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data()))
            m_path = buf.data();
        else
            m_err = errno;
    }
    ~CScratchFolder()
    {
        std::error_code ec;
        if (!m_path.IsEmpty())
            fs::remove_all(static_cast<const char*>(m_path), ec);
    }
    BOOL IsValid() const { return !m_path.IsEmpty(); }
    int Error() const { return m_err; }
    CString Path(const CString& name) const { return m_path + "/" + name; }

private:
    CString m_path;
    int m_err = 0;
};

// The whole file at from as the uncommitted replacement of to; FALSE with the reason.
BOOL Stage(const CString& from, const CString& to, CReplaceFile& out, CString& reason)
{
    CFile in;
    CFileException fe;
    if (!in.Open(from, CFile::modeRead, &fe)) {
        reason = Reason(fe.m_lOsError);
        return FALSE;
    }
    if (!out.OpenReplacement(to, &fe)) {
        reason = Reason(fe.m_lOsError);
        return FALSE;
    }
    try {
        std::vector<char> buf(1 << 16);
        for (UINT n; (n = in.Read(buf.data(), static_cast<UINT>(buf.size()))) > 0;)
            out.Write(buf.data(), n);
    } catch (CFileException* e) {
        reason = Reason(e->m_lOsError);
        e->Delete();
        out.Abort();
        return FALSE;
    }
    return TRUE;
}

// Puts the new picture (and the new companion when there is one) in place of target and its
// companion: both are staged whole before either takes its name.
BOOL ReplacePair(const CString& picture, const CString& region, const CString& target, CString& reason)
{
    CReplaceFile pic, rgn;
    if (!Stage(picture, target, pic, reason))
        return FALSE;
    if (!region.IsEmpty() && !Stage(region, ConRgnFileName(target), rgn, reason))
        return FALSE;
    if (!pic.Commit()) {
        reason = Reason(errno);
        return FALSE;
    }
    if (!region.IsEmpty() && !rgn.Commit()) {
        reason = Reason(errno);
        return FALSE;
    }
    return TRUE;
}

// The quality of a JPEG written from a picture that was no JPEG.
constexpr int kDefaultQuality = 75;

constexpr int kFullTurnDegrees = 360;
constexpr int kQuarterTurnDegrees = 90;

// The block-wise turn a transform is, when it is one; a chosen angle of whole quarter turns is one.
bool QuarterTurnOf(const CTransformRequest& req, JpegQuarterTurn& turn)
{
    switch (req.mode) {
    case BROWSER_MIRROR_HORZ:
        turn = jpegMirrorH;
        return true;
    case BROWSER_MIRROR_VERT:
        turn = jpegMirrorV;
        return true;
    case BROWSER_ROTATE_90:
        turn = jpegRotateRight;
        return true;
    case BROWSER_ROTATE_MINUS_90:
        turn = jpegRotateLeft;
        return true;
    case BROWSER_ROTATE_ANGLE: {
        const int degrees = ((req.angle % kFullTurnDegrees) + kFullTurnDegrees) % kFullTurnDegrees;
        if (degrees == 0 || degrees % kQuarterTurnDegrees != 0)
            return false;
        turn = degrees == 90 ? jpegRotateRight : degrees == 180 ? jpegRotateHalf : jpegRotateLeft;
        return true;
    }
    default:
        return false;
    }
}

double AngleOf(const CTransformRequest& req)
{
    return req.mode == BROWSER_ROTATE_90         ? CBrowserFileOps::QuarterTurn()
           : req.mode == BROWSER_ROTATE_MINUS_90 ? -CBrowserFileOps::QuarterTurn()
                                                 : req.angle * CBrowserFileOps::HalfTurn() / 180;
}

// Bytes into a scratch file, which the replace step then copies into place.
BOOL WriteScratch(const CString& path, const std::vector<BYTE>& bytes, CString& reason)
{
    CFile out;
    CFileException fe;
    if (!out.Open(path, CFile::modeCreate | CFile::modeWrite, &fe)) {
        reason = Reason(fe.m_lOsError);
        return FALSE;
    }
    try {
        out.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        out.Close();
    } catch (CFileException* e) {
        reason = Reason(e->m_lOsError);
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

// The picture type the file's first bytes say it is; unknown for a type without a signature (TGA).
int ContentTypeOf(const CString& path)
{
    BYTE head[128] = {};
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return DIB_TYPE_UNKNOWN;
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    return n > 0 ? dibcore_io::TypeFromContent(head, static_cast<std::size_t>(n)) : DIB_TYPE_UNKNOWN;
}

// A name of that type, for the scratch file whose extension tells the writers the format.
CString ExtensionOf(int type)
{
    switch (type) {
    case DIB_TYPE_BMP: return "bmp";
    case DIB_TYPE_GIF: return "gif";
    case DIB_TYPE_JPEG: return "jpg";
    case DIB_TYPE_PNG: return "png";
    case DIB_TYPE_ICO: return "ico";
    case DIB_TYPE_TIFF: return "tif";
    case DIB_TYPE_TGA: return "tga";
    case DIB_TYPE_PCX: return "pcx";
    default: return CString();
    }
}

// The same turn as a palette picture's turn takes it.
int PaletteTurnOf(JpegQuarterTurn turn)
{
    switch (turn) {
    case jpegRotateRight: return DIB_TURN_RIGHT;
    case jpegRotateLeft: return DIB_TURN_LEFT;
    case jpegMirrorH: return DIB_MIRROR_LEFT_RIGHT;
    case jpegMirrorV: return DIB_MIRROR_TOP_BOTTOM;
    default: return DIB_TURN_HALF;
    }
}

// A JPEG encoded anew takes the descriptions of the one it was made from.
BOOL CarryDescriptions(const CString& source, const CString& encoded, CString& reason)
{
    std::vector<BYTE> from, to;
    if (!dibcore_io::ReadWholeFile(source, from) || !dibcore_io::ReadWholeFile(encoded, to) ||
        !ThJpegCarryDescriptions(from.data(), from.size(), to)) {
        reason = "its descriptions cannot be kept";
        return FALSE;
    }
    return WriteScratch(encoded, to, reason);
}

BOOL PictureSize(const CString& path, int& w, int& h)
{
    std::vector<BYTE> info(1064);
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    if (ThReadBmpInfo(path, bi) != 0)
        return FALSE;
    w = bi->bmiHeader.biWidth;
    h = std::abs(static_cast<int>(bi->bmiHeader.biHeight));
    return TRUE;
}

} // namespace browser_file_ops

double CBrowserFileOps::QuarterTurn()
{
    return static_cast<double>(static_cast<float>(3.14159265358979323846 / 2));
}

double CBrowserFileOps::HalfTurn()
{
    return static_cast<double>(3.1415927f);
}

BOOL CBrowserFileOps::TransformPicture(const CString& source, const CString& target,
                                       const CTransformRequest& req, CString& reason, BOOL* lossFollows)
{
    using namespace browser_file_ops;
    if (lossFollows)
        *lossFollows = FALSE;
    // A type the installed library only reads cannot take the result.
    if (const int targetType = ThFindType(target); targetType != DIB_TYPE_UNKNOWN && !ThCanWriteType(targetType)) {
        reason = ThTypeLabel(targetType) + " pictures are read but not written by this system";
        return FALSE;
    }
    CScratchFolder scratch;
    if (!scratch.IsValid()) {
        reason = "no temporary folder: " + Reason(scratch.Error());
        return FALSE;
    }
    // What the file holds decides how it is read and written back; a new name's extension decides
    // the format of the file made under it.
    const int sourceType = ContentTypeOf(source);
    int targetType = ThFindType(target);
    if (target == source && sourceType != DIB_TYPE_UNKNOWN)
        targetType = sourceType;
    if (ExtensionOf(targetType).IsEmpty()) {
        reason = "its type cannot be written";
        return FALSE;
    }
    const CString converted = scratch.Path("out." + ExtensionOf(targetType));
    CDibRegion region;
    BOOL hasRegion = FALSE;
    const CString companion = ConRgnFileName(source);
    if (Exists(companion) && req.mode != BROWSER_GRAY && req.mode != BROWSER_BW) {
        if (!region.InitRgnData(companion)) {
            reason = "its region file " + CAid::GetFileName(companion) + " cannot be read";
            return FALSE;
        }
        hasRegion = TRUE;
    }
    // A JPEG rewritten as a JPEG keeps the quality and colour sampling it was made with.
    const BOOL jpegToJpeg = sourceType == DIB_TYPE_JPEG && targetType == DIB_TYPE_JPEG;
    JpegMake make;
    make.quality = kDefaultQuality;
    if (jpegToJpeg)
        ThJpegMakeOf(source, make);
    const int quality = make.quality;

    // Quarter turns and mirrors of a JPEG move its blocks without decoding them where the blocks
    // allow it, and those of a palette picture move its colour numbers; otherwise the picture goes
    // the general way.
    BOOL written = FALSE;
    JpegQuarterTurn turn = jpegRotateRight;
    const bool quarterTurn = QuarterTurnOf(req, turn);
    if (quarterTurn && jpegToJpeg) {
        std::vector<BYTE> turned;
        if (ThJpegLosslessTransform(source, turn, turned) == JPEG_LOSSLESS_DONE) {
            if (!WriteScratch(converted, turned, reason))
                return FALSE;
            written = TRUE;
        }
        // A turned picture's colour detail lies across where it lay along.
        if (turn == jpegRotateRight || turn == jpegRotateLeft)
            std::swap(make.lumaH, make.lumaV);
    } else if (quarterTurn) {
        const int paletteTurn = ThTurnPaletteFile(source, converted, PaletteTurnOf(turn));
        if (paletteTurn < 0) {
            reason = "the picture cannot be written in the format of " + CAid::GetFileName(target);
            return FALSE;
        }
        written = paletteTurn == 1;
    }
    // Every turn of a JPEG that has to encode it again is made only when the user agrees.
    const bool isTurn = req.mode == BROWSER_MIRROR_HORZ || req.mode == BROWSER_MIRROR_VERT ||
                        req.mode == BROWSER_ROTATE_90 || req.mode == BROWSER_ROTATE_MINUS_90 ||
                        req.mode == BROWSER_ROTATE_ANGLE;
    if (!written && jpegToJpeg && isTurn && req.stopBeforeLoss) {
        // Only a picture that reads is worth the question; the others fail below.
        if (int sw = 0, sh = 0; PictureSize(source, sw, sh)) {
            if (lossFollows)
                *lossFollows = TRUE;
            reason = "it cannot be turned without loss";
            return FALSE;
        }
    }

    int w = req.width, h = req.height; // the picture's size after a resize
    if (!written) {
        const CString first = scratch.Path("tmp1.bmp"), second = scratch.Path("tmp2.bmp");
        if (ThConvertFileToFile(source, first, kDefaultQuality) != 1) {
            reason = "the file " + ThWhyUnreadable(source);
            return FALSE;
        }
        BOOL ok = FALSE;
        BOOL greyOut = req.mode == BROWSER_GRAY; // written as 8-bit grey whatever the target's format
        switch (req.mode) {
        case BROWSER_MIRROR_HORZ: ok = CFileDib::MirrorH(first, second); break;
        case BROWSER_MIRROR_VERT: ok = CFileDib::MirrorV(first, second); break;
        case BROWSER_ROTATE_90:
        case BROWSER_ROTATE_MINUS_90:
        case BROWSER_ROTATE_ANGLE: ok = CFileDib::RotateFree(first, second, AngleOf(req)); break;
        case BROWSER_GRAY: ok = ThConvertTo8BitGray(first, second) == 1; break;
        case BROWSER_BW:
            ok = CFileDib::ConvertToBW(first, second);
            // JPEG holds no one-bit pictures: the result is stored as grey.
            if (ok && targetType == DIB_TYPE_JPEG)
                greyOut = TRUE;
            break;
        case BROWSER_RESIZE: {
            if (req.width <= 0 || req.height <= 0) {
                reason = "the size is not valid";
                return FALSE;
            }
            SIZE box{req.width, req.height};
            ok = req.keepRatio ? CFileDib::CreateThumbnail(first, second, box)
                               : CFileDib::Scale(first, second, req.width, req.height, 0);
            if (ok && req.keepRatio && hasRegion && !PictureSize(second, w, h)) {
                reason = "its region cannot be transformed";
                return FALSE;
            }
            break;
        }
        default:
            reason = "unknown transform";
            return FALSE;
        }
        if (!ok) {
            reason = "the picture cannot be transformed";
            return FALSE;
        }
        // A grey result stays grey in every format; JPEG holds no one-bit pictures.
        const int done = greyOut      ? (jpegToJpeg ? ThConvertTo8BitGray(second, converted, quality)
                                                    : ThConvertTo8BitGray(second, converted))
                         : jpegToJpeg ? ThConvertFileToJpeg(second, converted, make)
                                      : ThConvertFileToFile(second, converted, quality);
        if (done != 1) {
            reason = "the picture cannot be written in the format of " + CAid::GetFileName(target);
            return FALSE;
        }
        if (jpegToJpeg && !CarryDescriptions(source, converted, reason))
            return FALSE;
    }

    CString regionFile;
    if (hasRegion) {
        BOOL regionOk = TRUE;
        switch (req.mode) {
        case BROWSER_MIRROR_HORZ:
        case BROWSER_MIRROR_VERT: regionOk = region.Mirror(req.mode); break;
        case BROWSER_RESIZE: regionOk = region.Scale(w, h); break; // it keeps covering the picture
        default: regionOk = region.Rotate(AngleOf(req)); break;
        }
        regionFile = scratch.Path("region.bmp");
        if (!regionOk) {
            reason = "its region cannot be transformed";
            return FALSE;
        }
        if (!region.SaveRgnData(regionFile)) {
            reason = "its region cannot be written";
            return FALSE;
        }
    }
    if (req.beforeWrite && !req.beforeWrite()) {
        reason = "it cannot be made writable";
        return FALSE;
    }
    return ReplacePair(converted, regionFile, target, reason);
}

BOOL CBrowserFileOps::ConvertPicture(const CString& source, const CString& outFolder, const CString& format,
                                     CString& result, CString& reason)
{
    using namespace browser_file_ops;
    result = source;
    const CString wanted = CAid::CombinePath(outFolder, CAid::GetFileTitle(source) + "." + format);
    if (wanted.CompareNoCase(source) == 0)
        return TRUE; // already in that form: nothing to lose, nothing to do
    CScratchFolder scratch;
    if (!scratch.IsValid()) {
        reason = "no temporary folder: " + Reason(scratch.Error());
        return FALSE;
    }
    const CString converted = scratch.Path("out." + format);
    if (ThConvertFileToFile(source, converted, 75) != 1) {
        reason = "the picture cannot be read or written as " + format;
        return FALSE;
    }
    // Another file holding the name stays; the new picture takes a free name beside it.
    CString target = wanted;
    for (int attempt = 0; attempt < 100; ++attempt) {
        target = MvCollisionName(wanted, FALSE);
        CReplaceFile out;
        if (!Stage(converted, target, out, reason))
            return FALSE;
        if (out.Commit(CReplaceFile::newNameOnly))
            break;
        if (errno != EEXIST) {
            reason = Reason(errno);
            return FALSE;
        }
    }
    const CString oldCompanion = ConRgnFileName(source);
    if (Exists(oldCompanion)) {
        if (!MvCopyFileWhole(oldCompanion, ConRgnFileName(target), CReplaceFile::replaceTarget, TRUE)) {
            reason = "its region file cannot be copied: " + Reason(errno);
            ::unlink(target);
            return FALSE;
        }
        ::unlink(oldCompanion);
    }
    ::unlink(source);
    MvSyncFolderOf(source);
    result = target;
    return TRUE;
}

CString CBrowserFileOps::BatchName(const CString& prefix, int number, int digits)
{
    return prefix + CAid::FormatNumberPadded(number, digits);
}

int CBrowserFileOps::BatchRename(const std::vector<CString>& paths, const CString& prefix, int start, int digits,
                                 CString& failed, CString& reason)
{
    using namespace browser_file_ops;
    int done = 0;
    for (const CString& old : paths) {
        const CString ext = CAid::GetFileExt(old);
        const CString name = BatchName(prefix, start + done, digits) + (ext.IsEmpty() ? CString() : "." + ext);
        const CString folder = CAid::GetFolder(old);
        if (CAid::GetFileName(old) != name && !RenameInFolder(folder, CAid::GetFileName(old), name, reason)) {
            failed = old;
            return done;
        }
        ++done;
    }
    return done;
}

CString CBrowserFileOps::TypedName(const CString& typed)
{
    CString name = typed;
    name.Trim();
    return name;
}

BOOL CBrowserFileOps::RenameInFolder(const CString& folder, const CString& oldName, const CString& newName,
                                     CString& reason)
{
    using namespace browser_file_ops;
    if (newName.IsEmpty() || newName.Find('/') >= 0 || newName == "." || newName == "..") {
        reason = "the name is not valid";
        return FALSE;
    }
    if (newName == oldName)
        return TRUE; // nothing changes, and the name is not taken by another file
    const CString from = CAid::CombinePath(folder, oldName), to = CAid::CombinePath(folder, newName);
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0) {
        const int err = errno;
        // The name is taken by a folder or by a file: the message says which.
        reason = err == EEXIST ? CString(IsFolder(to) ? "a folder" : "a file") + " with the name " + newName +
                                     " exists already"
                               : Reason(err);
        return FALSE;
    }
    const CString oldCompanion = ConRgnFileName(from);
    if (Exists(oldCompanion) &&
        ::renameat2(AT_FDCWD, oldCompanion, AT_FDCWD, ConRgnFileName(to), RENAME_NOREPLACE) != 0) {
        const int err = errno;
        ::renameat2(AT_FDCWD, to, AT_FDCWD, from, RENAME_NOREPLACE); // never part picture and region
        reason = "its region file cannot follow: " + Reason(err);
        return FALSE;
    }
    MvSyncFolderOf(to);
    return TRUE;
}

BOOL CBrowserFileOps::IsReadOnlyTarget(const CString& path)
{
    struct stat st {};
    if (::stat(path, &st) != 0)
        return FALSE;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path, W_OK) != 0;
}

CString CBrowserFileOps::CollisionName(const CString& path)
{
    return MvCollisionName(path, FALSE);
}

BOOL CBrowserFileOps::IsFolder(const CString& path)
{
    struct stat st {};
    return !path.IsEmpty() && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

BOOL CBrowserFileOps::CopyIntoFolder(const CStringList& paths, const CString& folder, BOOL move, CString& reason)
{
    // The shell operation would give a single file the gone folder's name, or make the folder
    // again for several: neither is what the user asked for.
    if (!IsFolder(folder)) {
        reason = FolderGoneReason(folder);
        return FALSE;
    }
    CAid::ShellFileOpList(paths, folder, move ? FO_MOVE : FO_COPY, FOF_ALLOWUNDO);
    return TRUE;
}

CString CBrowserFileOps::FolderGoneReason(const CString& folder)
{
    struct stat st {};
    return ::lstat(folder, &st) == 0 ? CString("it is no longer a folder")
                                      : CString("the folder is gone (moved, renamed or deleted)");
}

CString CBrowserFileOps::NotIntoFolderText(const CString& folder, BOOL move, const CString& reason)
{
    return CString(move ? "Nothing was moved into " : "Nothing was copied into ") + folder + ": " + reason + ".";
}

namespace browser_file_ops_impl {
// The clipboard format that tells a paste to move the files (a DWORD of drop effects).
UINT DropEffectFormat()
{
    static const UINT format = ::RegisterClipboardFormat("Preferred DropEffect");
    return format;
}
} // namespace browser_file_ops_impl

BOOL CBrowserFileOps::PutFilesOnClipboard(CWnd* owner, const CStringList& paths, BOOL cut)
{
    if (paths.IsEmpty() || !owner || !owner->OpenClipboard())
        return FALSE;
    owner->BeginWaitCursor();
    ::EmptyClipboard();
    const HGLOBAL block = CAid::MakeDropFiles(paths);
    BOOL ok = block && ::SetClipboardData(CF_HDROP, block) != nullptr;
    if (block && !ok)
        GlobalFree(block);
    if (ok) {
        const DWORD effect = cut ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
        HGLOBAL mark = GlobalAlloc(GMEM_MOVEABLE, sizeof effect);
        if (void* p = mark ? GlobalLock(mark) : nullptr) {
            std::memcpy(p, &effect, sizeof effect);
            GlobalUnlock(mark);
        }
        if (!mark || !::SetClipboardData(browser_file_ops_impl::DropEffectFormat(), mark)) {
            if (mark)
                GlobalFree(mark);
            ok = !cut; // cut files without the mark would be copied
        }
    }
    ::CloseClipboard();
    owner->EndWaitCursor();
    return ok;
}

BOOL CBrowserFileOps::ClipboardFilesAreCut(COleDataObject* pDataObject)
{
    const UINT format = browser_file_ops_impl::DropEffectFormat();
    if (!pDataObject || !pDataObject->IsDataAvailable(static_cast<CLIPFORMAT>(format)))
        return FALSE;
    const HGLOBAL block = pDataObject->GetGlobalData(static_cast<CLIPFORMAT>(format));
    if (!block)
        return FALSE;
    DWORD effect = 0;
    if (const void* p = GlobalLock(block); p && GlobalSize(block) >= sizeof effect)
        std::memcpy(&effect, p, sizeof effect);
    GlobalUnlock(block);
    GlobalFree(block);
    return (effect & DROPEFFECT_MOVE) && !(effect & DROPEFFECT_COPY);
}

BOOL CBrowserFileOps::ReadDroppedFiles(COleDataObject* pDataObject, CStringList& paths)
{
    paths.RemoveAll();
    if (!pDataObject || !pDataObject->IsDataAvailable(CF_HDROP))
        return FALSE;
    const HGLOBAL block = pDataObject->GetGlobalData(CF_HDROP);
    if (!block)
        return FALSE;
    const void* p = GlobalLock(block);
    const std::vector<CString> files = MvReadDropFiles(p, p ? GlobalSize(block) : 0);
    GlobalUnlock(block);
    GlobalFree(block);
    for (const CString& f : files)
        paths.AddTail(f);
    return !paths.IsEmpty();
}
