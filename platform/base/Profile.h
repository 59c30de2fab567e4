// The profile: an application's settings by section and entry, kept in an INI file that stands in
// for the registry. An application with a registry key (company) keeps its settings in
// $XDG_CONFIG_HOME/<company>/<application>.conf; a module without one in <application>.ini in
// the Windows folder (see Folders.h). Every write reaches the file before it returns, so other
// processes that share the settings see it.
#pragma once

#include "platform/base/String.h"

class CProfile {
public:
    // The settings of an application under a company key.
    static CString RegistryPath(LPCTSTR company, LPCTSTR application);
    // The default settings of a module that sets no company key.
    static CString DefaultPath(LPCTSTR application);

    CProfile() = default;
    explicit CProfile(const CString& path) : m_strPath(path) {}
    const CString& GetPath() const { return m_strPath; }
    void SetPath(const CString& path) { m_strPath = path; }

    // The stored number, or def when the entry is missing or not a number.
    UINT GetInt(LPCTSTR section, LPCTSTR entry, int def) const;
    CString GetString(LPCTSTR section, LPCTSTR entry, LPCTSTR def = nullptr) const;
    // A copy made with new[] that the caller deletes with delete[]; FALSE (and null) when missing.
    BOOL GetBinary(LPCTSTR section, LPCTSTR entry, BYTE** data, UINT* bytes) const;
    BOOL HasEntry(LPCTSTR section, LPCTSTR entry) const;

    // FALSE when the settings cannot be written.
    BOOL WriteInt(LPCTSTR section, LPCTSTR entry, int value) const;
    // A null value removes the entry; a null entry removes the whole section.
    BOOL WriteString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) const;
    BOOL WriteBinary(LPCTSTR section, LPCTSTR entry, const BYTE* data, UINT bytes) const;

    // While a batch of a profile's file is open, writes to that file are gathered and reach it
    // together, with one wait for the disk, when the outermost batch closes (a group of settings
    // saved at once). Reads see the gathered values. Writes report success at once; Close says
    // whether the file took them.
    class Batch {
    public:
        explicit Batch(const CProfile& profile);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        BOOL Close();

    private:
        CString m_strPath;
        bool m_bOpen = true;
    };

private:
    CString m_strPath;
};
