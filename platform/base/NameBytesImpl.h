// File names are bytes, not text: a name need not be valid UTF-8, and the toolkit's string type
// would turn every stray byte into a replacement character. A "file:" address carries the bytes
// percent-encoded; text that is edited keeps each stray byte as an unpaired surrogate of its own
// (U+DC80..U+DCFF, which no valid UTF-8 yields), so an edit that leaves it alone gives it back.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "platform/base/String.h"

namespace mvnamebytes {

// The "file:" address of an absolute path, every byte kept.
inline QUrl FileUrl(const char* path)
{
    const QByteArray bytes(path ? path : "");
    return QUrl::fromEncoded(QByteArray("file://") + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

// The path a local "file:" address names, byte for byte; empty for any other address.
inline CString UrlPath(const QUrl& url)
{
    if (!url.isLocalFile())
        return CString();
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return CString(bytes.constData(), static_cast<int>(bytes.size()));
}

// The length of the valid UTF-8 sequence at p (n bytes left) and its code point; 0 when none.
inline int Utf8Sequence(const unsigned char* p, qsizetype n, char32_t& cp)
{
    const unsigned char b = p[0];
    const int len = b < 0x80             ? 1
                    : (b & 0xE0) == 0xC0 ? 2
                    : (b & 0xF0) == 0xE0 ? 3
                    : (b & 0xF8) == 0xF0 ? 4
                                         : 0;
    if (len == 0 || len > n)
        return 0;
    cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0; // overlong, beyond Unicode, or a surrogate
    return len;
}

// Text of a name for editing: valid UTF-8 as it reads, each other byte as U+DC00 + the byte.
inline QString EditText(const char* s, qsizetype n)
{
    QString out;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    for (qsizetype i = 0; i < n;) {
        char32_t cp = 0;
        const int len = Utf8Sequence(p + i, n - i, cp);
        if (len == 0) {
            out += QChar(static_cast<char16_t>(0xDC00 + p[i]));
            ++i;
            continue;
        }
        out += QString::fromUcs4(&cp, 1);
        i += len;
    }
    return out;
}

// The bytes of edited text: UTF-8, with each kept stray byte given back as it was.
inline QByteArray EditBytes(const QString& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0xDC80 && u <= 0xDCFF) {
            out += static_cast<char>(u - 0xDC00);
            continue;
        }
        const bool pair = QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        out += (pair ? text.mid(i, 2) : QString(QChar(u))).toUtf8();
        i += pair ? 1 : 0;
    }
    return out;
}

} // namespace mvnamebytes
