// Making thumbnail cells: the cache folder of a browsed folder, the cell picture (the empty frame
// with the thumbnail drawn 1:1 inside it) and a thumbnail made from its picture file. Everything
// here works on plain pixel buffers, so the panel's worker thread uses it without window objects.
#pragma once

#include <memory>
#include <vector>

#include "browser/ThumbRecord.h"

constexpr COLORREF kThumbBackground = 0xFF00FF; // the thumbnail images' mask colour

// A cell: a 24-bit bottom-up picture of the panel's cell size at the stride ThumbRecord::Stride.
struct ThumbCell {
    int width = 0;
    int height = 0;
    std::vector<BYTE> rows;
};

// A record made from a decoded picture and not yet written: decoding may run on several threads
// while the records are written from one.
struct ThumbRecordToKeep {
    CString path;
    ThumbStamp stamp;
    std::unique_ptr<ThumbRecord> record; // null when there is nothing to write
};

class CThumbMaker {
public:
    // cell: the cell size; box: the largest thumbnail (never above 98 x 98); frame: the empty
    // cell as a 24-bit bottom-up picture of the cell size (black when it holds too few bytes);
    // cacheRoot: the "ThumDB" folder (GetDefaultCacheRoot for the program's own).
    CThumbMaker(CSize cell, CSize box, std::vector<BYTE> frame, const CString& cacheRoot);

    CSize GetCellSize() const { return m_cell; }
    CSize GetThumbBox() const { return m_box; }

    // The installation folder: the parent of the running program's folder, with its '/'. Only
    // ever read: it may be read-only and is shared by every user.
    static CString GetInstallFolder();
    // The user's cache folder + "ThumDB".
    static CString GetDefaultCacheRoot();
    // The cache folder of a browsed folder: the cache root + "/" + the folder's key, both folders
    // made when missing. The path is returned even when they cannot be made; every record write
    // then fails and the thumbnails are still shown.
    CString GetThumbCacheFolder(const CString& folder) const;
    // The record of a picture in a cache folder: cache + "/" + name + "tb".
    static CString GetRecordPath(const CString& cache, const CString& name);

    // The cell of a w x h picture (rows at ThumbRecord::Stride(w), bottom-up): the frame with the
    // picture at x = (cx - 5 - w) / 2 + 2, y = (cy - 5 - h) / 2 + 2 from the top, clipped to the
    // cell.
    void MakeCellBitmap(ThumbCell& cell, const BYTE* rows, int w, int h) const;
    // Decodes the picture fitted into the box on the mask colour, writes its record into cache
    // (stamped with the picture's last-write time, taken before the decode) and builds its cell.
    // FALSE when the picture cannot be read; a record that cannot be written is no failure.
    BOOL MakeThumbnail(const CString& path, const CString& cache, ThumbCell& cell) const;
    // The cell from the picture's record when one matches its last-write time, else made anew as
    // MakeThumbnail does. FALSE when neither gives a picture.
    BOOL LoadOrMakeCell(const CString& path, const CString& cache, ThumbCell& cell) const;
    // As LoadOrMakeCell, with the record of a decoded picture handed back in keep rather than
    // written; safe to call on several threads at once.
    BOOL LoadOrDecodeCell(const CString& path, const CString& cache, ThumbCell& cell, ThumbRecordToKeep& keep) const;
    // Writes a record handed back by LoadOrDecodeCell; nothing when it holds none.
    static void KeepRecord(const ThumbRecordToKeep& keep);

private:
    BOOL DecodeThumbnail(const CString& path, const CString& cache, ThumbCell& cell, ThumbRecordToKeep& keep) const;

    CSize m_cell;
    CSize m_box;
    std::vector<BYTE> m_frame;
    CString m_cacheRoot;
};
