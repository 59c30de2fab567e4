/*
 * Gives each exception type its descriptive text, shows that text to the user and throws the
 * exceptions. The base class copies and reports the text through the virtual GetMessageText, so a
 * derived class supplies only its wording. File and archive exceptions pick theirs from a table
 * indexed by m_cause and put the file name in front when there is one. Reports go to one
 * process-wide reporter, or to the standard error stream while none is set.
 */
#include "platform/base/Exceptions.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace mvexceptions {

// Atomic, so that a report on one thread may overlap a change of reporter on another.
std::atomic<MvErrorReporter> g_reporter{nullptr};

CString WithFile(const char* what, const CString& file)
{
    CString s;
    if (file.IsEmpty())
        s = what;
    else
        s.Format("%s: %s", file, what);
    return s;
}

} // namespace mvexceptions

void MvSetErrorReporter(MvErrorReporter reporter)
{
    // Null is allowed and sends reports back to stderr.
    mvexceptions::g_reporter = reporter;
}

CString CException::GetMessageText() const
{
    return CString("An unknown error occurred.");
}

BOOL CException::GetErrorMessage(LPTSTR buf, UINT maxChars, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (!buf || maxChars == 0)
        return FALSE;
    CString text = GetMessageText();
    // Text that does not fit is cut and still terminated; the return value stays TRUE then, as it
    // tells only whether there is a text.
    std::snprintf(buf, maxChars, "%s", text.GetString());
    return !text.IsEmpty();
}

int CException::ReportError(UINT type, UINT) const
{
    CString text = GetMessageText();
    // Loaded once, so the pointer tested is the pointer called.
    if (MvErrorReporter r = mvexceptions::g_reporter.load())
        return r(text, type);
    std::fprintf(stderr, "%s\n", text.GetString());
    return 1; // the answer of an OK button
}

CString CMemoryException::GetMessageText() const
{
    return CString("Out of memory.");
}

CString CNotSupportedException::GetMessageText() const
{
    return CString("The operation is not supported.");
}

CString CFileException::GetMessageText() const
{
    // The order must follow the enum of causes, as m_cause is the index: cause 2 is fileNotFound,
    // and with the file a.txt the result reads "a.txt: The file was not found."
    static const char* const texts[] = {
        "No error occurred.",
        "An unexpected error occurred while accessing the file.",
        "The file was not found.",
        "The path is invalid.",
        "Too many files are open.",
        "Access to the file was denied.",
        "The file handle is invalid.",
        "The current folder cannot be removed.",
        "The folder is full.",
        "The file pointer could not be moved.",
        "A hardware error occurred while accessing the file.",
        "The file is in use by another program.",
        "The file is locked by another program.",
        "The disk is full.",
        "The end of the file was reached unexpectedly.",
    };
    int n = static_cast<int>(sizeof(texts) / sizeof(texts[0]));
    // A cause outside the table falls back to the general text instead of reading past the array.
    const char* what = (m_cause >= 0 && m_cause < n) ? texts[m_cause] : texts[genericException];
    return mvexceptions::WithFile(what, m_strFileName);
}

int CFileException::OsErrorToException(LONG osError)
{
    switch (osError) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
        return accessDenied;
    case EBADF:
        return invalidFile;
    // CFile::Open reports a refused share lock as EBUSY, so it ends up here.
    case EBUSY:
        return sharingViolation;
    case EWOULDBLOCK:
        return sharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    case EIO:
        return hardIO;
    case ESPIPE:
    case EINVAL:
        return badSeek;
    default:
        return genericException;
    }
}

CString CArchiveException::GetMessageText() const
{
    // Eight texts for the eight causes: a new cause needs a text at the same place, or the general
    // text is shown.
    static const char* const texts[] = {
        "No error occurred.",
        "An unexpected error occurred while reading or writing the data.",
        "Data cannot be written to an archive opened for reading.",
        "The data ended unexpectedly; it is truncated or damaged.",
        "Data cannot be read from an archive opened for writing.",
        "The data is damaged: it refers to something that is not there.",
        "The data holds an object of an unexpected kind.",
        "The data was written by a different version of the program.",
    };
    int n = static_cast<int>(sizeof(texts) / sizeof(texts[0]));
    const char* what = (m_cause >= 0 && m_cause < n) ? texts[m_cause] : texts[genericException];
    return mvexceptions::WithFile(what, m_strFileName);
}

void AfxThrowMemoryException()
{
    throw new CMemoryException;
}
void AfxThrowNotSupportedException()
{
    throw new CNotSupportedException;
}

void AfxThrowFileException(int cause, LONG osError, LPCTSTR fileName)
{
    throw new CFileException(cause, osError, fileName);
}

void AfxThrowArchiveException(int cause, LPCTSTR fileName)
{
    throw new CArchiveException(cause, fileName);
}
