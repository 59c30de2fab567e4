#include "platform/base/Profile.h"

#include <QByteArray>
#include <QMetaType>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <cstdlib>
#include <cstring>
#include <filesystem>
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
    // Whether the file already holds text as the entry's value: writing it again would replace
    // the whole file and wait for the disk for nothing (a new page saves every page setting).
    bool Holds(const QString& key, const QString& text)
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
    QSettings settings;
};

} // namespace mvprofile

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
    mvprofile::Store s(m_strPath);
    if (s.Holds(mvprofile::Key(section, entry), QString::number(value)))
        return TRUE;
    s.settings.setValue(mvprofile::Key(section, entry), value);
    return s.Commit(m_strPath);
}

BOOL CProfile::WriteString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) const
{
    if (!section)
        return FALSE;
    mvprofile::Store s(m_strPath);
    if (!entry)
        s.settings.remove(mvprofile::Q(section));
    else if (!value)
        s.settings.remove(mvprofile::Key(section, entry));
    else if (s.Holds(mvprofile::Key(section, entry), mvprofile::Q(value)))
        return TRUE;
    else
        s.settings.setValue(mvprofile::Key(section, entry), mvprofile::Q(value));
    return s.Commit(m_strPath);
}

BOOL CProfile::WriteBinary(LPCTSTR section, LPCTSTR entry, const BYTE* data, UINT bytes) const
{
    mvprofile::Store s(m_strPath);
    s.settings.setValue(mvprofile::Key(section, entry), QByteArray(reinterpret_cast<const char*>(data),
                                                                   data ? static_cast<qsizetype>(bytes) : 0));
    return s.Commit(m_strPath);
}
