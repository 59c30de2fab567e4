#include "platform/base/Profile.h"

#include <QByteArray>
#include <QMetaType>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/base/Folders.h"
#include "platform/base/ReplaceFile.h"

namespace mvprofile {

QString Q(LPCTSTR s)
{
    return QString::fromUtf8(s ? s : "");
}

QString Key(LPCTSTR section, LPCTSTR entry)
{
    return Q(section) + QLatin1Char('/') + Q(entry);
}

CString ConfigHome()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/')
        return CString(xdg);
    const char* home = std::getenv("HOME");
    return CString(home ? home : "") + "/.config";
}

// Opens the settings file, reading what other processes wrote since the last look.
struct Store {
    explicit Store(const CString& path) : settings(QString::fromUtf8(path.GetString()), QSettings::IniFormat)
    {
        settings.sync();
    }
    // Writes to disk at once; FALSE when the file cannot be written.
    BOOL Commit(const CString& path)
    {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path.GetString()).parent_path(), ec);
        // The toolkit replaces the file through an unnamed temporary file that reaches the disk
        // before its rename; the folder's sync makes the rename itself durable.
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return FALSE;
        MvSyncFolderOf(path);
        return TRUE;
    }
    QSettings settings;
};

// Whether the settings already hold text as the entry's value: writing it again would replace
// the whole file and wait for the disk for nothing (a new page saves every page setting).
bool Holds(QSettings& settings, const QString& key, const QString& text)
{
    if (!settings.contains(key))
        return false;
    const QVariant v = settings.value(key);
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toString() == text;
    default:
        return false; // lists and other kinds are written as given
    }
}

// The open batches by file, each with the settings its writes gather in.
struct Pending {
    int depth = 0;
    std::unique_ptr<Store> store;
};
std::mutex g_batchMutex;
std::map<std::string, Pending> g_batches;

// Applies change to the settings of path and writes them, or leaves them to the path's open batch.
// change returns false when there is nothing to write.
BOOL Write(const CString& path, const std::function<bool(QSettings&)>& change)
{
    std::lock_guard<std::mutex> lock(g_batchMutex);
    const auto batch = g_batches.find(path.GetString());
    if (batch != g_batches.end()) {
        change(batch->second.store->settings);
        return TRUE;
    }
    Store s(path);
    if (!change(s.settings))
        return TRUE;
    return s.Commit(path);
}

} // namespace mvprofile

CProfile::Batch::Batch(const CProfile& profile) : m_strPath(profile.GetPath())
{
    std::lock_guard<std::mutex> lock(mvprofile::g_batchMutex);
    mvprofile::Pending& p = mvprofile::g_batches[m_strPath.GetString()];
    if (p.depth++ == 0)
        p.store = std::make_unique<mvprofile::Store>(m_strPath);
}

CProfile::Batch::~Batch()
{
    Close();
}

BOOL CProfile::Batch::Close()
{
    if (!m_bOpen)
        return TRUE;
    m_bOpen = false;
    std::unique_ptr<mvprofile::Store> store;
    {
        std::lock_guard<std::mutex> lock(mvprofile::g_batchMutex);
        const auto it = mvprofile::g_batches.find(m_strPath.GetString());
        if (it == mvprofile::g_batches.end() || --it->second.depth > 0)
            return TRUE;
        store = std::move(it->second.store);
        mvprofile::g_batches.erase(it);
    }
    return store->Commit(m_strPath);
}

CString CProfile::RegistryPath(LPCTSTR company, LPCTSTR application)
{
    return mvprofile::ConfigHome() + "/" + company + "/" + application + ".conf";
}

CString CProfile::DefaultPath(LPCTSTR application)
{
    return MvGetWindowsFolder() + application + ".ini";
}

UINT CProfile::GetInt(LPCTSTR section, LPCTSTR entry, int def) const
{
    mvprofile::Store s(m_strPath);
    QVariant v = s.settings.value(mvprofile::Key(section, entry));
    if (!v.isValid())
        return static_cast<UINT>(def);
    bool ok = false;
    qlonglong n = v.toString().trimmed().toLongLong(&ok);
    return ok ? static_cast<UINT>(n) : static_cast<UINT>(def);
}

CString CProfile::GetString(LPCTSTR section, LPCTSTR entry, LPCTSTR def) const
{
    mvprofile::Store s(m_strPath);
    QVariant v = s.settings.value(mvprofile::Key(section, entry));
    if (!v.isValid())
        return CString(def);
    return CString(v.toString().toUtf8().toStdString());
}

BOOL CProfile::GetBinary(LPCTSTR section, LPCTSTR entry, BYTE** data, UINT* bytes) const
{
    if (!data || !bytes)
        return FALSE;
    *data = nullptr;
    *bytes = 0;
    mvprofile::Store s(m_strPath);
    QVariant v = s.settings.value(mvprofile::Key(section, entry));
    if (!v.isValid())
        return FALSE;
    QByteArray b = v.toByteArray();
    *bytes = static_cast<UINT>(b.size());
    *data = new BYTE[b.size() ? b.size() : 1];
    std::memcpy(*data, b.constData(), static_cast<size_t>(b.size()));
    return TRUE;
}

BOOL CProfile::HasEntry(LPCTSTR section, LPCTSTR entry) const
{
    mvprofile::Store s(m_strPath);
    return s.settings.contains(mvprofile::Key(section, entry));
}

BOOL CProfile::WriteInt(LPCTSTR section, LPCTSTR entry, int value) const
{
    const QString key = mvprofile::Key(section, entry);
    return mvprofile::Write(m_strPath, [&](QSettings& settings) {
        if (mvprofile::Holds(settings, key, QString::number(value)))
            return false;
        settings.setValue(key, value);
        return true;
    });
}

BOOL CProfile::WriteString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) const
{
    if (!section)
        return FALSE;
    return mvprofile::Write(m_strPath, [&](QSettings& settings) {
        if (!entry) {
            settings.remove(mvprofile::Q(section));
        } else if (!value) {
            settings.remove(mvprofile::Key(section, entry));
        } else {
            const QString key = mvprofile::Key(section, entry), text = mvprofile::Q(value);
            if (mvprofile::Holds(settings, key, text))
                return false;
            settings.setValue(key, text);
        }
        return true;
    });
}

BOOL CProfile::WriteBinary(LPCTSTR section, LPCTSTR entry, const BYTE* data, UINT bytes) const
{
    return mvprofile::Write(m_strPath, [&](QSettings& settings) {
        settings.setValue(
            mvprofile::Key(section, entry),
            QByteArray(reinterpret_cast<const char*>(data), data ? static_cast<qsizetype>(bytes) : 0));
        return true;
    });
}
