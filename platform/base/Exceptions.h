// The framework's exceptions. They are thrown as pointers made with new (AfxThrow…); whoever
// catches one calls Delete() on it.
#pragma once

#include "platform/base/Object.h"
#include "platform/base/String.h"

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    CException() = default;
    // Frees the exception; the catcher's duty.
    void Delete() { delete this; }
    // Copies the description into buf (at most maxChars with the terminator); FALSE when there is none.
    virtual BOOL GetErrorMessage(LPTSTR buf, UINT maxChars, UINT* helpContext = nullptr) const;
    // Shows the description to the user through the hook the window layer installs
    // (MvSetErrorReporter); returns the reporter's answer.
    virtual int ReportError(UINT type = 0, UINT messageId = 0) const;
    // The description as text.
    virtual CString GetMessageText() const;
};

// Shows an error text to the user (a message box once windows exist); returns the answer.
using MvErrorReporter = int (*)(LPCTSTR text, UINT type);
void MvSetErrorReporter(MvErrorReporter reporter);

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    CString GetMessageText() const override;
};

class CNotSupportedException : public CException {
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    CString GetMessageText() const override;
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };
    explicit CFileException(int cause = none, LONG osError = -1, LPCTSTR fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
    {
    }
    CString GetMessageText() const override;
    // The cause that fits an errno value.
    static int OsErrorToException(LONG osError);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(int cause = none, LPCTSTR fileName = nullptr)
        : m_cause(cause), m_strFileName(fileName)
    {
    }
    CString GetMessageText() const override;

    int m_cause;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, LPCTSTR fileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, LPCTSTR fileName = nullptr);
