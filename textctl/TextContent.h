// The text of a text control: formatted runs and paragraph alignments, their state record, and
// their layout and drawing through the toolkit's text engine at a zoom.
#pragma once

#include <QString>
#include <QTextCharFormat>
#include <QTextDocument>

#include <memory>
#include <vector>

#include "platform/base/WinTypes.h"

class CArchive;
class QPainter;
class QTextCursor;
class QTextCharFormat;

namespace textctl {

// One stretch of text in one format.
struct TextRun {
    QString text;
    bool bold = false;
    bool italic = false;
    int sizeTenths = 0; // points × 10
    COLORREF colour = 0;
};

class TextContent {
public:
    static constexpr int kDefaultSizeTenths = 240;
    static constexpr int kMinSizeTenths = 40;
    static constexpr int kMaxSizeTenths = 4000;
    // A pixel of a page at 100 percent is 1/96 inch.
    static constexpr double kPixelsPerPoint = 96.0 / 72.0;

    TextContent();
    // A copy holds the text, not the layouts.
    TextContent(const TextContent& other);
    TextContent& operator=(const TextContent& other);

    const std::vector<TextRun>& Runs() const { return m_runs; }
    const std::vector<int>& Alignments() const { return m_align; }
    QString PlainText() const;
    bool IsEmpty() const;
    // Replaces the text by one run of the default format (tests and new texts).
    void SetPlainText(const QString& text);

    // The state record; loading refuses anything it did not write (CArchiveException).
    void Write(CArchive& ar) const;
    void Read(CArchive& ar);

    // A toolkit document of the text at a zoom (percent): fonts in pixels, no margin; with mask
    // every glyph black. Sizes in points travel along with each fragment, so ReadFrom is exact.
    std::unique_ptr<QTextDocument> MakeDocument(double zoom, bool mask) const;
    // The format of the first run at a zoom: what an empty text types in.
    QTextCharFormat FirstFormat(double zoom, bool mask) const;
    // Takes the text and formats back from a document MakeDocument made (and the user edited).
    void ReadFrom(const QTextDocument& doc);
    // Height of the text in pixels at the zoom, laid out at a width in pixels at that zoom.
    int ContentHeight(double zoom, double width) const;
    // Draws the text laid out in layout (device pixels), clipped to clip.
    void Draw(QPainter& painter, const QRectF& layout, const QRectF& clip, double zoom, bool mask) const;

    // Formatting of the whole text (the control is not being edited).
    bool AllBold() const;
    bool AllItalic() const;
    void ApplyBold(bool on);
    void ApplyItalic(bool on);
    void ApplyColour(COLORREF colour);
    // Next size up or down from the first run's size.
    void StepSize(bool larger);
    int Alignment() const { return m_align.empty() ? 0 : m_align.front(); }
    void SetAlignment(int align);

    // The character format of a size in points × 10 at a zoom; the size rides along as a property.
    static void SetSize(QTextCharFormat& fmt, int sizeTenths, double zoom);
    static int SizeOf(const QTextCharFormat& fmt);
    static int NextSize(int sizeTenths, bool larger);

private:
    void Normalise();
    void Changed();
    // The text laid out at a zoom and width, kept (one per drawing mode) until the text or the
    // layout changes: a page draws each text at every paint, twice (picture and mask).
    const QTextDocument& LaidOut(double zoom, bool mask, double width) const;

    struct Layout {
        double zoom = 0;
        double width = -1;
        std::unique_ptr<QTextDocument> doc;
    };
    mutable Layout m_layouts[2];

    std::vector<TextRun> m_runs;
    std::vector<int> m_align; // one per paragraph
};

} // namespace textctl
