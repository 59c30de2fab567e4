/*
 * Keeps a formatted text as a list of runs plus one alignment per paragraph, and converts it to
 * and from archive records and Qt documents. Two rules hold between calls: there is at least one
 * run, if only an empty one that carries the format, and there is one alignment more than there
 * are newlines. Edits end in Changed, directly or through Normalise, which drops the cached
 * layouts. Drawing and measuring share those layouts through LaidOut, which rebuilds them on
 * demand. MakeDocument and ReadFrom are the two halves of a round trip through an editable
 * document.
 */
#include "textctl/TextContent.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>

#include <algorithm>
#include <cmath>

#include "platform/base/Archive.h"

namespace textctl_content {

constexpr DWORD kStateMagic = 0x3158544B; // "KTX1"
constexpr BYTE kBoldBit = 0x01;
constexpr BYTE kItalicBit = 0x02;
constexpr BYTE kKnownBits = kBoldBit | kItalicBit;
// The low three bytes hold the colour. Read refuses a value with the top byte set, and ApplyColour
// clears it.
constexpr COLORREF kColourMask = 0x00FFFFFF;
// The smallest record of a run (flags, size, colour, length) and of an alignment.
constexpr ULONGLONG kRunRecordBytes = 1 + 2 + 4 + 4;
constexpr int kAlignCount = 3;
// Sizes the larger and smaller commands step through, in points × 10.
constexpr int kSizeSteps[] = {40,  60,  80,  90,  100, 110, 120, 140, 160, 180, 200, 240, 280, 320,
                              360, 400, 480, 560, 640, 720, 800, 960, 1200, 1440, 2000, 2880, 4000};
// Where a fragment keeps its size in points × 10.
constexpr int kSizeProperty = QTextFormat::UserProperty + 1;

[[noreturn]] void Refuse()
{
    AfxThrowArchiveException(CArchiveException::badSchema);
}

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace textctl_content

namespace textctl {

// Goes through SetPlainText so that a new object already has its one run and one alignment.
TextContent::TextContent()
{
    SetPlainText(QString());
}

// Cached layouts are not copied; the new object builds its own when it first draws or measures.
TextContent::TextContent(const TextContent& other) : m_runs(other.m_runs), m_align(other.m_align) {}

TextContent& TextContent::operator=(const TextContent& other)
{
    // Assigning an object to itself skips the work and keeps its layouts.
    if (this != &other) {
        m_runs = other.m_runs;
        m_align = other.m_align;
        Changed();
    }
    return *this;
}

void TextContent::Changed()
{
    for (Layout& l : m_layouts)
        l.doc.reset();
}

// Keeps one document for colour and one for the mask, so alternating between the two does not
// rebuild either. The reference is good only until the content changes or the same slot is asked
// for another zoom or width.
const QTextDocument& TextContent::LaidOut(double zoom, bool mask, double width) const
{
    Layout& l = m_layouts[mask ? 1 : 0];
    if (!l.doc || l.zoom != zoom || l.width != width) {
        l.doc = MakeDocument(zoom, mask);
        l.doc->setTextWidth(width);
        l.zoom = zoom;
        l.width = width;
    }
    return *l.doc;
}

QString TextContent::PlainText() const
{
    QString s;
    for (const TextRun& r : m_runs)
        s += r.text;
    return s;
}

bool TextContent::IsEmpty() const
{
    return std::all_of(m_runs.begin(), m_runs.end(), [](const TextRun& r) { return r.text.isEmpty(); });
}

void TextContent::SetPlainText(const QString& text)
{
    // The new text takes the format of the old first run; only a fresh object falls back to the
    // defaults.
    const TextRun base = m_runs.empty() ? TextRun{QString(), false, false, kDefaultSizeTenths, 0} : m_runs.front();
    m_runs.assign(1, base);
    m_runs.front().text = text;
    m_align.assign(static_cast<size_t>(text.count(QLatin1Char('\n'))) + 1, Alignment());
    Changed();
}

void TextContent::Normalise()
{
    // Neighbours of one format become one run; a text always keeps one run for its format.
    std::vector<TextRun> merged;
    for (const TextRun& r : m_runs) {
        if (!merged.empty()) {
            TextRun& last = merged.back();
            if (last.bold == r.bold && last.italic == r.italic && last.sizeTenths == r.sizeTenths &&
                last.colour == r.colour) {
                last.text += r.text;
                continue;
            }
            // Only the first run can be empty here, and it gives way to the run that follows it.
            if (last.text.isEmpty()) {
                last = r;
                continue;
            }
        }
        // Dropping empty runs lets their neighbours meet: bold "a", plain "" and bold "b" end as
        // the single bold run "ab".
        if (r.text.isEmpty() && !merged.empty())
            continue;
        merged.push_back(r);
    }
    if (merged.empty())
        merged.push_back(TextRun{QString(), false, false, kDefaultSizeTenths, 0});
    m_runs = std::move(merged);
    Changed();
    // Counted after the runs are in place, since PlainText reads them. Surplus alignments are cut
    // off, and added paragraphs take the last one's alignment.
    const size_t paragraphs = static_cast<size_t>(PlainText().count(QLatin1Char('\n'))) + 1;
    m_align.resize(paragraphs, m_align.empty() ? 0 : m_align.back());
}

// ---- state record ---------------------------------------------------------------------------------

void TextContent::Write(CArchive& ar) const
{
    ar << static_cast<UINT>(textctl_content::kStateMagic);
    ar << static_cast<UINT>(m_runs.size());
    for (const TextRun& r : m_runs) {
        const QByteArray utf8 = r.text.toUtf8();
        const BYTE flags = (r.bold ? textctl_content::kBoldBit : 0) | (r.italic ? textctl_content::kItalicBit : 0);
        ar << flags << static_cast<WORD>(r.sizeTenths) << static_cast<UINT>(r.colour);
        // The length counts UTF-8 bytes, not characters: a run holding "é" stores 2 and takes 11 +
        // 2 bytes. Field order and widths must match Read.
        ar << static_cast<UINT>(utf8.size());
        ar.Write(utf8.constData(), static_cast<UINT>(utf8.size()));
    }
    ar << static_cast<UINT>(m_align.size());
    for (int a : m_align)
        ar << static_cast<BYTE>(a);
}

void TextContent::Read(CArchive& ar)
{
    namespace tc = textctl_content;
    UINT magic = 0, count = 0;
    ar >> magic >> count;
    if (magic != tc::kStateMagic)
        tc::Refuse();
    // Every count is checked against the bytes that are there before anything is allocated.
    if (count == 0 || count > ar.GetBytesLeft() / tc::kRunRecordBytes)
        tc::Refuse();
    // The record is gathered in locals and moved into the members only at the end, so a refused or
    // truncated one leaves the current content untouched.
    std::vector<TextRun> runs;
    runs.reserve(count);
    for (UINT i = 0; i < count; ++i) {
        BYTE flags = 0;
        WORD size = 0;
        UINT colour = 0, bytes = 0;
        ar >> flags >> size >> colour >> bytes;
        if ((flags & ~tc::kKnownBits) || size < kMinSizeTenths || size > kMaxSizeTenths ||
            (colour & ~tc::kColourMask) || bytes > ar.GetBytesLeft())
            tc::Refuse();
        // The length was checked against the bytes left just above, so a false one cannot cause a
        // huge allocation.
        QByteArray utf8(static_cast<qsizetype>(bytes), Qt::Uninitialized);
        if (ar.Read(utf8.data(), bytes) != bytes)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        // Stateless makes a sequence cut off at the end of the run count as an error instead of
        // waiting for more input. Decoding happens on conversion to QString, so hasError means
        // something only after the next line.
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decode(utf8);
        if (decode.hasError() || text.contains(QChar(0)))
            tc::Refuse();
        runs.push_back(TextRun{text, (flags & tc::kBoldBit) != 0, (flags & tc::kItalicBit) != 0, size, colour});
    }
    UINT paragraphs = 0;
    ar >> paragraphs;
    QString all;
    for (const TextRun& r : runs)
        all += r.text;
    // Enforces one alignment more than newlines, and one byte left for each, before the list is
    // allocated.
    if (paragraphs != static_cast<UINT>(all.count(QLatin1Char('\n'))) + 1 || paragraphs > ar.GetBytesLeft())
        tc::Refuse();
    std::vector<int> align(paragraphs);
    for (int& a : align) {
        BYTE b = 0;
        ar >> b;
        if (b >= tc::kAlignCount)
            tc::Refuse();
        a = b;
    }
    m_runs = std::move(runs);
    m_align = std::move(align);
    Normalise();
}

// ---- toolkit documents ----------------------------------------------------------------------------

void TextContent::SetSize(QTextCharFormat& fmt, int sizeTenths, double zoom)
{
    // The exact size travels as a property because the font holds only rounded, zoomed pixels.
    // SizeOf reads it back, so editing at some zoom does not alter the stored size.
    fmt.setProperty(textctl_content::kSizeProperty, sizeTenths);
    const double px = sizeTenths / 10.0 * kPixelsPerPoint * zoom / 100.0;
    QFont font = fmt.font();
    // Never below 1, since Qt does not accept a pixel size of 0, which small text at a low zoom
    // would round to.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    fmt.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
}

// A format without a usable size, such as one not made by SetSize, counts as the default size.
int TextContent::SizeOf(const QTextCharFormat& fmt)
{
    const int size = fmt.intProperty(textctl_content::kSizeProperty);
    return size >= kMinSizeTenths && size <= kMaxSizeTenths ? size : kDefaultSizeTenths;
}

// Moves to the nearest step strictly beyond the size, so sizes between steps work too: 115 goes up
// to 120 or down to 110. Past the ends of the table the limits apply.
int TextContent::NextSize(int sizeTenths, bool larger)
{
    const auto& steps = textctl_content::kSizeSteps;
    if (larger) {
        for (int s : steps)
            if (s > sizeTenths)
                return s;
        return kMaxSizeTenths;
    }
    for (auto it = std::rbegin(steps); it != std::rend(steps); ++it)
        if (*it < sizeTenths)
            return *it;
    return kMinSizeTenths;
}

namespace content_detail {
QTextCharFormat FormatOf(const TextRun& r, double zoom, bool mask)
{
    QTextCharFormat fmt;
    fmt.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
    fmt.setFontItalic(r.italic);
    TextContent::SetSize(fmt, r.sizeTenths, zoom);
    fmt.setForeground(mask ? QColor(Qt::black) : textctl_content::ToQColor(r.colour));
    return fmt;
}
} // namespace content_detail

// Relies on there being at least one run.
QTextCharFormat TextContent::FirstFormat(double zoom, bool mask) const
{
    return content_detail::FormatOf(m_runs.front(), zoom, mask);
}

std::unique_ptr<QTextDocument> TextContent::MakeDocument(double zoom, bool mask) const
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentMargin(0);
    // Off while the text is built, so that a user's undo cannot take the initial content away; it
    // is switched on again at the end.
    doc->setUndoRedoEnabled(false);
    const QTextCharFormat first = FirstFormat(zoom, mask);
    doc->setDefaultFont(first.font());
    QTextCursor cursor(doc.get());
    for (const TextRun& r : m_runs)
        cursor.insertText(r.text, content_detail::FormatOf(r, zoom, mask));
    // An empty text still types in its format.
    if (IsEmpty()) {
        QTextCursor start(doc.get());
        start.setBlockCharFormat(first);
    }
    int i = 0;
    // insertText has made a block of each newline, so blocks and alignments run in step.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next(), ++i) {
        QTextCursor bc(b);
        QTextBlockFormat bf = b.blockFormat();
        const int a = i < static_cast<int>(m_align.size()) ? m_align[static_cast<size_t>(i)] : Alignment();
        bf.setAlignment(a == 1 ? Qt::AlignHCenter : a == 2 ? Qt::AlignRight : Qt::AlignLeft);
        bc.setBlockFormat(bf);
    }
    doc->setUndoRedoEnabled(true);
    return doc;
}

// Expects a document made without the mask: a mask document has black text, and that black would
// be stored as the colour.
void TextContent::ReadFrom(const QTextDocument& doc)
{
    std::vector<TextRun> runs;
    std::vector<int> align;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // The newline joins the last run of the paragraph before. Paragraphs "ab", "" and "c" in
        // one format give "ab\n", "\n" and "c", which Normalise merges into "ab\n\nc" with three
        // alignments.
        if (b != doc.begin() && !runs.empty())
            runs.back().text += QLatin1Char('\n');
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        align.push_back(a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : 0);
        bool any = false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid())
                continue;
            const QTextCharFormat fmt = f.charFormat();
            const QColor c = fmt.foreground().color();
            runs.push_back(TextRun{f.text(), fmt.fontWeight() >= QFont::Bold, fmt.fontItalic(), SizeOf(fmt),
                                   static_cast<COLORREF>(RGB(c.red(), c.green(), c.blue()))});
            any = true;
        }
        if (!any) {
            // An empty paragraph keeps the format it types in.
            const QTextCharFormat fmt = b.charFormat();
            const QColor c = fmt.foreground().color();
            runs.push_back(TextRun{QString(), fmt.fontWeight() >= QFont::Bold, fmt.fontItalic(), SizeOf(fmt),
                                   static_cast<COLORREF>(RGB(c.red(), c.green(), c.blue()))});
        }
    }
    m_runs = std::move(runs);
    m_align = std::move(align);
    Normalise();
}

int TextContent::ContentHeight(double zoom, double width) const
{
    // Uses the colour layout, which Draw can then reuse at the same zoom and width. The lower
    // bound keeps out negative widths, which Qt takes as no wrapping, and a fraction of a pixel
    // counts as a whole one.
    return static_cast<int>(std::ceil(LaidOut(zoom, false, std::max(1.0, width)).size().height()));
}

void TextContent::Draw(QPainter& painter, const QRectF& layout, const QRectF& clip, double zoom, bool mask) const
{
    if (layout.width() <= 0 || clip.isEmpty())
        return;
    const QTextDocument& doc = LaidOut(zoom, mask, layout.width());
    painter.save();
    // Intersecting respects a clip the painter already has.
    painter.setClipRect(clip, Qt::IntersectClip);
    painter.translate(layout.topLeft());
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    // The painter's origin has moved to the layout's corner, so the clip moves too: with the
    // layout at (10, 20), a clip at (10, 50) becomes (0, 30).
    ctx.clip = clip.translated(-layout.topLeft());
    doc.documentLayout()->draw(&painter, ctx);
    painter.restore();
}

// ---- whole-text formatting ------------------------------------------------------------------------

bool TextContent::AllBold() const
{
    // As a run is always present, an empty text answers with the format it would type in.
    return std::all_of(m_runs.begin(), m_runs.end(), [](const TextRun& r) { return r.bold; });
}
bool TextContent::AllItalic() const
{
    return std::all_of(m_runs.begin(), m_runs.end(), [](const TextRun& r) { return r.italic; });
}
void TextContent::ApplyBold(bool on)
{
    for (TextRun& r : m_runs)
        r.bold = on;
    // Runs that differed only in weight are now equal and get merged.
    Normalise();
}
void TextContent::ApplyItalic(bool on)
{
    for (TextRun& r : m_runs)
        r.italic = on;
    Normalise();
}
void TextContent::ApplyColour(COLORREF colour)
{
    for (TextRun& r : m_runs)
        r.colour = colour & textctl_content::kColourMask;
    Normalise();
}
void TextContent::StepSize(bool larger)
{
    // Each run steps from its own size, so mixed sizes stay mixed: 100 and 140 become 110 and 160.
    for (TextRun& r : m_runs)
        r.sizeTenths = NextSize(r.sizeTenths, larger);
    Normalise();
}
void TextContent::SetAlignment(int align)
{
    // Out-of-range values are clamped, 5 to 2 and -1 to 0, so Read accepts what Write stores. The
    // runs stay as they are, so Changed is enough.
    std::fill(m_align.begin(), m_align.end(), std::clamp(align, 0, textctl_content::kAlignCount - 1));
    Changed();
}

} // namespace textctl
