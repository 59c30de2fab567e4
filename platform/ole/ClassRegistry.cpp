/*
 * Keeps the registrations of classes, ProgIDs and type libraries in a per-user text file of
 * [section] headings and key=value lines. Changes go through Update, which locks, loads the file
 * into nested maps, lets a callback edit them and stores the result; lookups go through Read and
 * work on their own copy. A class section is named after its CLSID and may name a ProgID, whose
 * own section points back to the CLSID, so the two must be kept in step.
 */
#include "platform/base/FileSystem.h"
#include "platform/base/ReplaceFile.h"
#include "platform/ole/ClassRegistry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/ole/Module.h"

namespace mvole_registry {

namespace fs = std::filesystem;
using Section = std::map<std::string, std::string>;
using Sections = std::map<std::string, Section>;

std::mutex g_lock; // serialises this process's read-modify-write cycles

// Uses XDG_CONFIG_HOME when it is set and not empty, then .config under HOME, then /tmp. The
// environment is consulted on each call, so the path is not cached.
fs::path RegistryFile()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path base;
    if (config && *config)
        base = config;
    else if (const char* home = std::getenv("HOME"))
        base = fs::path(home) / ".config";
    else
        base = "/tmp";
    return base / "KORVEN" / "classes.conf";
}

std::string Trim(const std::string& s)
{
    // Including the carriage return lets files with CRLF line ends load as well.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// ok becomes false when the file is there but cannot be read whole; a rewrite would then lose
// every registration it holds.
Sections Load(const fs::path& file, bool* ok = nullptr)
{
    Sections out;
    std::error_code ec;
    const bool present = fs::exists(file, ec);
    std::ifstream in(file);
    // A file that does not exist counts as a good, empty registry, so the first registration can
    // create it.
    if (ok)
        *ok = !present || in.is_open();
    std::string line, current;
    while (std::getline(in, line)) {
        line = Trim(line);
        // Comment lines are not kept in the sections, so the next rewrite drops them.
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            current = line.substr(1, line.size() - 2);
            // Creates the section even if no key follows, so an empty one survives a rewrite.
            out[current];
            continue;
        }
        // Splits at the first equals sign, so a value may contain others: "a = b=c" gives key "a"
        // and value "b=c". Lines before the first heading are ignored.
        size_t eq = line.find('=');
        if (eq == std::string::npos || current.empty())
            continue;
        out[current][Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
    // Reaching the end of the file does not set bad(); a read error does, and then the sections
    // are incomplete.
    if (ok && in.bad())
        *ok = false;
    return out;
}

// Written beside the old file and renamed over it, so that a reader never sees half a file.
bool Store(const fs::path& file, const Sections& sections)
{
    std::ostringstream text;
    for (const auto& [name, keys] : sections) {
        text << '[' << name << "]\n";
        for (const auto& [k, v] : keys)
            text << k << '=' << v << '\n';
        text << '\n';
    }
    // A full disk leaves the earlier registry as it was and no half file behind.
    const std::string bytes = text.str();
    return MvWriteFileReplacing(file.c_str(), bytes.data(), bytes.size()) != FALSE;
}

// Runs fn on the registry's sections under a lock that other processes honour too; the file
// is rewritten when fn returns true.
template <typename Fn> bool Update(Fn fn)
{
    // The mutex is not recursive and stays held while fn runs, so fn must not call Update or Read.
    std::lock_guard<std::mutex> guard(g_lock);
    fs::path file = RegistryFile();
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::path lockPath = file;
    // The lock is taken on a separate file because the registry itself is replaced by a rename: a
    // lock on the old file would not stop a process that opens the new one.
    lockPath += ".lock";
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::flock(fd, LOCK_EX);
    bool ok = true;
    // Loading must happen after the lock is taken, or a change another process stores in between
    // would be overwritten.
    Sections sections = Load(file, &ok);
    if (ok && fn(sections))
        ok = Store(file, sections);
    ::flock(fd, LOCK_UN);
    ::close(fd);
    // True means that nothing failed, not that something was written: it is also the result when
    // fn declines the rewrite.
    return ok;
}

// Takes no file lock, since a rename shows either the old file or the new one. A file that cannot
// be opened reads as empty, so lookups then report nothing registered.
Sections Read()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return Load(RegistryFile());
}

std::string GuidText(REFGUID g)
{
    char buf[GUID_STRING_CHARS + 1];
    StringFromGUID2(g, buf, sizeof buf);
    return buf;
}

std::string ClassSection(REFCLSID clsid)
{
    // The prefix keeps the three kinds of section apart in one map, whatever text a ProgID holds.
    return "CLSID " + GuidText(clsid);
}
std::string ProgIDSection(const std::string& progID)
{
    return "ProgID " + progID;
}
std::string TypeLibSection(REFGUID tlid)
{
    return "TypeLib " + GuidText(tlid);
}

// A ProgID becomes a section name: keep out what would break the file's lines.
bool ProgIDUsable(const std::string& progID)
{
    // Going through unsigned char keeps bytes from 0x80 up, as in UTF-8 text, from comparing as
    // negative and being refused as control characters.
    for (unsigned char c : progID)
        if (c < 0x20 || c == '[' || c == ']' || c == '=' || c == 0x7F)
            return false;
    return true;
}

std::string Get(const Section& s, const char* key)
{
    auto it = s.find(key);
    // Returns an empty string for a missing key, without adding it as operator[] would.
    return it == s.end() ? std::string() : it->second;
}

} // namespace mvole_registry

CString AfxOleRegistryPath()
{
    return CString(mvole_registry::RegistryFile().string());
}

namespace mvole_registry {

// What a control records beyond a plain server class; the other fields are written only when
// control is true.
struct ClassFacts {
    bool control = false;
    DWORD miscStatus = 0;
    UINT idBitmap = 0;
    GUID typeLib = GUID_NULL;
    WORD verMajor = 0, verMinor = 0;
};

// Writes the class section and, when a ProgID is given, the section that leads back to the class.
// Fails without touching the file when the module path is empty, the CLSID is null or the ProgID
// is unusable.
BOOL RegisterClass(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszProgID, int nRegFlags, const ClassFacts& f)
{
    CString module = AfxOleGetModulePath(hInstance);
    if (module.IsEmpty() || clsid == GUID_NULL)
        return FALSE;
    std::string progID = pszProgID ? pszProgID : "";
    if (!ProgIDUsable(progID))
        return FALSE;
    return Update([&](Sections& all) {
        Section& c = all[ClassSection(clsid)];
        // Starts afresh, so keys from an earlier registration, such as Insertable, do not linger.
        c.clear();
        c["InprocServer32"] = module.str();
        // Apartment is tested first and wins when both flags are set.
        if (nRegFlags & afxRegApartmentThreading)
            c["ThreadingModel"] = "Apartment";
        else if (nRegFlags & afxRegFreeThreading)
            c["ThreadingModel"] = "Free";
        if (!progID.empty())
            c["ProgID"] = progID;
        if (nRegFlags & afxRegInsertable)
            c["Insertable"] = "1";
        if (f.control) {
            c["MiscStatus"] = std::to_string(f.miscStatus);
            c["Control"] = "1";
            c["ToolboxBitmap32"] = module.str() + ", " + std::to_string(f.idBitmap);
            c["TypeLib"] = GuidText(f.typeLib);
            // Major 1 and minor 2 are stored as "1.2".
            c["Version"] = std::to_string(f.verMajor) + "." + std::to_string(f.verMinor);
        }
        if (!progID.empty()) {
            Section& p = all[ProgIDSection(progID)];
            // A ProgID that belonged to another class now points to this one.
            p.clear();
            p["CLSID"] = GuidText(clsid);
            if (nRegFlags & afxRegInsertable)
                p["Insertable"] = "1";
        }
        return true;
    })
               ? TRUE
               : FALSE;
}

} // namespace mvole_registry

// Gathers the control's facts for RegisterClass; the unnamed UINT is not recorded.
BOOL AfxOleRegisterControlClass(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszProgID, UINT, UINT idBitmap,
                                int nRegFlags, DWORD dwMiscStatus, REFGUID tlid, WORD wVerMajor,
                                WORD wVerMinor)
{
    mvole_registry::ClassFacts f;
    f.control = true;
    f.miscStatus = dwMiscStatus;
    f.idBitmap = idBitmap;
    f.typeLib = tlid;
    f.verMajor = wVerMajor;
    f.verMinor = wVerMinor;
    return mvole_registry::RegisterClass(hInstance, clsid, pszProgID, nRegFlags, f);
}

BOOL AfxOleRegisterServerClass(REFCLSID clsid, LPCTSTR pszProgID, HINSTANCE hInstance, int nRegFlags)
{
    return mvole_registry::RegisterClass(hInstance, clsid, pszProgID, nRegFlags,
                                         mvole_registry::ClassFacts());
}

// Succeeds even when the class was not registered, as long as the file could be rewritten.
BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCTSTR pszProgID)
{
    using namespace mvole_registry;
    return Update([&](Sections& all) {
        all.erase(ClassSection(clsid));
        if (pszProgID && *pszProgID) {
            auto it = all.find(ProgIDSection(pszProgID));
            // The ProgID may since have been registered for another class; its section then stays.
            if (it != all.end() && Get(it->second, "CLSID") == GuidText(clsid))
                all.erase(it);
        }
        return true;
    })
               ? TRUE
               : FALSE;
}

BOOL AfxOleRegisterTypeLib(HINSTANCE hInstance, REFGUID tlid, WORD wVerMajor, WORD wVerMinor)
{
    using namespace mvole_registry;
    CString module = AfxOleGetModulePath(hInstance);
    if (module.IsEmpty() || tlid == GUID_NULL)
        return FALSE;
    return Update([&](Sections& all) {
        // The section is keyed by the GUID alone, so registering a second version replaces the
        // first.
        Section& t = all[TypeLibSection(tlid)];
        t.clear();
        t["Version"] = std::to_string(wVerMajor) + "." + std::to_string(wVerMinor);
        t["Module"] = module.str();
        return true;
    })
               ? TRUE
               : FALSE;
}

BOOL AfxOleUnregisterTypeLib(REFGUID tlid, WORD, WORD, DWORD)
{
    using namespace mvole_registry;
    // Update also returns true when nothing was erased, so the callback reports separately whether
    // the library was there. Version, language and system arguments do not narrow the search.
    bool found = false;
    bool written = Update([&](Sections& all) {
        found = all.erase(TypeLibSection(tlid)) > 0;
        return found;
    });
    return found && written ? TRUE : FALSE;
}

// A null pReg only asks whether the class is registered. Missing keys come out as empty strings, 0
// or false, as for a server class without control facts.
BOOL AfxOleGetClassRegistration(REFCLSID clsid, COleClassRegistration* pReg)
{
    using namespace mvole_registry;
    Sections all = Read();
    auto it = all.find(ClassSection(clsid));
    if (it == all.end())
        return FALSE;
    const Section& s = it->second;
    if (pReg) {
        COleClassRegistration r;
        r.clsid = clsid;
        r.strProgID = Get(s, "ProgID");
        r.strModulePath = Get(s, "InprocServer32");
        r.strThreadingModel = Get(s, "ThreadingModel");
        r.dwMiscStatus = static_cast<DWORD>(std::strtoul(Get(s, "MiscStatus").c_str(), nullptr, 10));
        r.bControl = Get(s, "Control") == "1";
        r.bInsertable = Get(s, "Insertable") == "1";
        std::string tl = Get(s, "TypeLib");
        // A TypeLib value that does not parse leaves GUID_NULL rather than failing the lookup.
        if (FAILED(CLSIDFromString(tl.c_str(), &r.typeLib)))
            r.typeLib = GUID_NULL;
        r.strTypeLibVersion = Get(s, "Version");
        *pReg = r;
    }
    return TRUE;
}

// Looks only at the ProgID section and does not check that the class section exists. The result is
// parsed into a local first, so *lpclsid is unchanged on failure.
HRESULT CLSIDFromProgID(LPCTSTR lpszProgID, LPCLSID lpclsid)
{
    using namespace mvole_registry;
    if (!lpszProgID || !lpclsid)
        return E_INVALIDARG;
    Sections all = Read();
    auto it = all.find(ProgIDSection(lpszProgID));
    if (it == all.end())
        return CO_E_CLASSSTRING;
    CLSID clsid;
    if (FAILED(CLSIDFromString(Get(it->second, "CLSID").c_str(), &clsid)))
        return CO_E_CLASSSTRING;
    *lpclsid = clsid;
    return S_OK;
}

// The unnamed DWORD is ignored, so one status serves every value of it. A class registered without
// a status gives S_OK and 0.
HRESULT OleRegGetMiscStatus(REFCLSID clsid, DWORD, DWORD* pdwStatus)
{
    if (!pdwStatus)
        return E_INVALIDARG;
    COleClassRegistration reg;
    if (!AfxOleGetClassRegistration(clsid, &reg))
        return REGDB_E_CLASSNOTREG;
    *pdwStatus = reg.dwMiscStatus;
    return S_OK;
}
