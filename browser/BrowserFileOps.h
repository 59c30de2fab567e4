// The file work behind the browser panel's commands, on paths: picture transforms written back
// with their region companions, format conversion, numbered renaming and single renames. Every
// step is checked; a failure leaves the files as they were and says which file and why.
#pragma once

#include <functional>
#include <vector>

#include "platform/Afx.h"
#include "platform/ole/DataObject.h"

// Modes of a transform.
constexpr int BROWSER_MIRROR_HORZ = 0;
constexpr int BROWSER_MIRROR_VERT = 1;
constexpr int BROWSER_ROTATE_90 = 2;
constexpr int BROWSER_ROTATE_MINUS_90 = 3;
constexpr int BROWSER_ROTATE_ANGLE = 4;
constexpr int BROWSER_GRAY = 5;
constexpr int BROWSER_BW = 6;
constexpr int BROWSER_RESIZE = 7;

struct CTransformRequest {
    int mode = BROWSER_MIRROR_HORZ;
    int angle = 0; // degrees, BROWSER_ROTATE_ANGLE
    int width = 0; // BROWSER_RESIZE
    int height = 0;
    BOOL keepRatio = FALSE; // fitted into width x height instead of scaled to it
    // A turn or mirror of a JPEG that only decoding and encoding again can do is not made: the
    // caller asks the user first.
    BOOL stopBeforeLoss = FALSE;
    // Called once the new picture is ready, just before it takes the target's place; FALSE stops
    // the transform with nothing written (the read-only target made writable only then).
    std::function<BOOL()> beforeWrite;
};

class CBrowserFileOps {
public:
    // Quarter turn and half turn as the single-precision constants, widened.
    static double QuarterTurn();
    static double HalfTurn();

    // Transforms the picture at source and writes it (and, when source has one, its transformed
    // region companion) to target, whose extension gives the format. Both files are replaced
    // together only once both new files are complete; on failure target and its companion stay
    // byte for byte as they were and reason says why.
    // A quarter turn or mirror of a JPEG into a JPEG moves its coded blocks and loses nothing;
    // where its blocks do not allow that, the picture is encoded again with the quality and colour
    // sampling it had. With request.stopBeforeLoss such a turn is not made: FALSE with lossFollows
    // set and the files as they were.
    static BOOL TransformPicture(const CString& source, const CString& target,
                                 const CTransformRequest& request, CString& reason,
                                 BOOL* lossFollows = nullptr);

    // Converts source into outFolder as its title + "." + format. A file already in that form (the
    // same path) is left as it is; a different file holding the name is kept and the new picture
    // takes the collision name. The source and its companion go once the new file is complete,
    // the companion following to the new name. result is the new path (source when left).
    static BOOL ConvertPicture(const CString& source, const CString& outFolder, const CString& format,
                               CString& result, CString& reason);

    // The name without extension that number gets in a batch rename.
    static CString BatchName(const CString& prefix, int number, int digits);
    // Renames each path to prefix + number + its own extension in order, numbers from start, each
    // companion with its picture. Stops at the first name that cannot be given (failed gets the
    // file, reason why); a picture whose companion cannot follow gets its old name back. Returns
    // how many were renamed.
    static int BatchRename(const std::vector<CString>& paths, const CString& prefix, int start, int digits,
                           CString& failed, CString& reason);

    // Renames a file or folder within its folder, never onto an existing name; the companion
    // follows. The same name is no rename: TRUE, nothing done. FALSE with the reason when the
    // name could not be given.
    static BOOL RenameInFolder(const CString& folder, const CString& oldName, const CString& newName,
                               CString& reason);
    // A name as typed over a label: the spaces a user cannot see at either end are not kept.
    static CString TypedName(const CString& typed);

    // Copies or moves the files into folder (each companion with its picture, a new name on a
    // collision). A folder that is no longer there takes nothing: FALSE, nothing written, and
    // reason says so; otherwise TRUE whatever the shell operation reported itself.
    static BOOL CopyIntoFolder(const CStringList& paths, const CString& folder, BOOL move, CString& reason);
    // The folder exists (as a folder, or a link to one).
    static BOOL IsFolder(const CString& path);
    // Why the path, which was a folder, takes no files now.
    static CString FolderGoneReason(const CString& folder);
    // The message for files not copied or moved into a folder, and why.
    static CString NotIntoFolderText(const CString& folder, BOOL move, const CString& reason);

    // Replaces the clipboard's contents by the file list (for owner's window), marked to be
    // moved by the paste when cut; FALSE when the clipboard cannot be opened or refuses it.
    static BOOL PutFilesOnClipboard(CWnd* owner, const CStringList& paths, BOOL cut = FALSE);
    // The data object's files were cut (a paste moves them).
    static BOOL ClipboardFilesAreCut(COleDataObject* pDataObject);
    // The files a data object carries as a dropped-file block; FALSE when it carries none.
    static BOOL ReadDroppedFiles(COleDataObject* pDataObject, CStringList& paths);

    // The target exists and cannot be written (read-only, or refused by the system).
    static BOOL IsReadOnlyTarget(const CString& path);
    // A free name beside path in the form "title (2).ext", "title (3).ext", ...
    static CString CollisionName(const CString& path);
};
