/*
 * Gathers what two information dialogs show. The dialog for several files has public fields that
 * its user fills, with TotalSizeText for the sum. The dialog for one picture is filled by Fill,
 * which must run before the window opens, since the data exchange only passes the fields to and
 * from the controls.
 */
#include "browser/FileInfoDlg.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "dibcore/DibFile.h"

namespace file_info_dlg {

CString Load(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

} // namespace file_info_dlg

void CFileInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 26036, m_nFileCount);
    DDX_Text(pDX, 26037, m_strFolder);
    DDX_Text(pDX, 26035, m_strTotal);
}

CString CFileInfoDlg::TotalSizeText(const std::vector<CString>& paths)
{
    ULONGLONG total = 0;
    for (const CString& p : paths) {
        struct stat st {};
        // A file that stat cannot reach adds nothing; the sum goes on with the others.
        if (::stat(p, &st) == 0)
            total += static_cast<ULONGLONG>(st.st_size);
    }
    return CFilePropertiesDlg::Thousands(total) + " bytes";
}

CString CFilePropertiesDlg::Thousands(ULONGLONG value)
{
    CString digits;
    digits.Format("%llu", value);
    CString out;
    const int n = digits.GetLength();
    for (int i = 0; i < n; ++i) {
        // A comma goes before a digit when the digits left, this one included, are a multiple of
        // three: for 1234567 at i = 1 and i = 4. The test of i keeps 123 from becoming ,123.
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

void CFilePropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 26036, m_strDate);
    DDX_Text(pDX, 26037, m_strPath);
    DDX_Text(pDX, 26035, m_strFileSize);
    DDX_Text(pDX, 26033, m_strHeight);
    DDX_Text(pDX, 26032, m_strWidth);
    DDX_Text(pDX, 240, m_strImageSize);
    // A file whose picture cannot be read leaves the picture's numbers empty rather than 0.
    if (m_bPicture) {
        // Local copies take part in the exchange, so the resolution fields are not changed by it.
        int x = static_cast<int>(m_nResolutionX), y = static_cast<int>(m_nResolutionY);
        DDX_Text(pDX, 26310, x);
        DDX_Text(pDX, 26311, y);
        DDX_Text(pDX, 26034, m_nBitDepth);
    } else {
        CString none;
        DDX_Text(pDX, 26310, none);
        DDX_Text(pDX, 26311, none);
        DDX_Text(pDX, 26034, none);
    }
}

BOOL CFilePropertiesDlg::Fill(const CString& path)
{
    using namespace file_info_dlg;
    std::vector<BYTE> buf(1064);
    auto* bi = reinterpret_cast<BITMAPINFO*>(buf.data());
    struct stat st {};
    if (path.IsEmpty() || ::stat(path, &st) != 0 || S_ISDIR(st.st_mode))
        return FALSE;
    // A damaged or empty file still shows what the file system knows of it.
    m_bPicture = ThReadBmpInfo(path, bi) == 0;
    if (m_bPicture)
        FillPicture(bi->bmiHeader);
    const CString bytes = Load(IDS_BYTES);
    // Links are resolved, so the path shown is that of the real file. When this fails, the path,
    // size and date fields stay as they were.
    char* full = ::realpath(path, nullptr);
    if (full && ::stat(full, &st) == 0) {
        m_strFileSize = Thousands(static_cast<ULONGLONG>(st.st_size)) + " " + bytes;
        char date[64];
        std::tm tm {};
        ::localtime_r(&st.st_mtime, &tm);
        std::strftime(date, sizeof date, "%m/%d/%y %I:%M %p", &tm);
        m_strDate = date;
        m_strPath = full;
    }
    std::free(full);
    return TRUE;
}

void CFilePropertiesDlg::FillPicture(const BITMAPINFOHEADER& h)
{
    using namespace file_info_dlg;
    // The height is negative in a bitmap stored top row first. It is widened before llabs, so even
    // the smallest 32-bit value has a positive counterpart.
    const long long width = h.biWidth, height = std::llabs(static_cast<long long>(h.biHeight));
    const CString pixels = Load(IDS_PIXELS), bytes = Load(IDS_BYTES);
    m_strWidth.Format("%lld %s", width, pixels.GetString());
    m_strHeight.Format("%lld %s", height, pixels.GetString());
    m_nBitDepth = h.biBitCount;
    // Pixels per metre become pixels per inch, rounded: 2835 * 2.54 / 100 is 72.009, and with 0.5
    // added it is cut to 72.
    m_nResolutionX = static_cast<long>(h.biXPelsPerMeter * 2.54 / 100 + 0.5);
    m_nResolutionY = static_cast<long>(h.biYPelsPerMeter * 2.54 / 100 + 0.5);
    // Rows are padded to whole 32-bit words: 101 pixels of 24 bits are 2424 bits, (2424 + 31) / 32
    // gives 76 words, so 304 bytes a row.
    const long long data = height * ((h.biBitCount * width + 31) / 32 * 4);
    // 1024 is still shown in bytes; above it the kilobytes are cut, not rounded, so 2047 shows as
    // 1.
    if (data <= 1024)
        m_strImageSize.Format("%lld %s", data, bytes.GetString());
    else
        m_strImageSize.Format("%lld K%s", data / 1024, bytes.GetString());
}
