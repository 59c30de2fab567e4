/*
 * Converts between local calendar fields and the stored seconds through the C library, so the
 * results follow the time zone of the process.
 */
#include "platform/base/Time.h"

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst)
{
    std::tm t{};
    // mktime carries out-of-range fields over, so month 13 becomes January of the next year.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = dst;
    m_time = std::mktime(&t);
}

CTime CTime::GetCurrentTime()
{
    return CTime(std::time(nullptr));
}

std::tm CTime::Local() const
{
    std::tm t{};
    localtime_r(&m_time, &t);
    return t;
}

CString CTime::Format(LPCTSTR fmt) const
{
    std::tm t = Local();
    char buf[256];
    // strftime returns 0 when the text does not fit the buffer, which gives an empty string.
    size_t n = std::strftime(buf, sizeof buf, fmt ? fmt : "", &t);
    return CString(buf, static_cast<int>(n));
}
