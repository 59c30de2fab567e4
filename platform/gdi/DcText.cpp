// Text output and measurement through Qt's fonts (fontconfig underneath).
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QString>

#include <cmath>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiImpl.h"

namespace {

// True only when the process's application object is a QGuiApplication. A plain QCoreApplication
// does not count, since Qt's fonts need the GUI one. The text functions test this before they
// build a font.
bool TextHaveGui()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Used as device pixels: MvLogFontToQFont does not apply its scale to this value.
constexpr int kTextDefaultHeight = 16; // cell height of a font asked for with height 0

// count is in bytes, not characters, and a negative one means the text ends at its zero byte. Null
// text gives a null string.
QString TextOf(LPCTSTR text, int count)
{
    if (!text)
        return QString();
    if (count < 0)
        count = int(std::strlen(text));
    return QString::fromUtf8(text, count);
}

} // namespace

// An application object that is already there decides the answer. If it has no GUI the result is
// FALSE, because Qt allows one application object per process and a second cannot be added.
BOOL MvEnsureGuiApplication()
{
    if (QCoreApplication::instance())
        return TextHaveGui() ? TRUE : FALSE;
    // QGuiApplication keeps references to argc and argv for as long as it lives, so these must be
    // static and not locals of the call.
    static int argc = 1;
    static char name[] = "mirovel";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    return TRUE;
}

// Turns a logical font into a Qt font whose size is in device pixels. scale is device pixels per
// logical unit, and only the height uses it.
QFont MvLogFontToQFont(const LOGFONT& lf, double scale)
{
    QFont f;
    // Without a GUI application the font database cannot be used, so the caller gets a plain
    // default font.
    if (!TextHaveGui())
        return f;
    // A name may fill all LF_FACESIZE bytes with no zero at the end, so the search for its end is
    // bounded.
    QString face = QString::fromUtf8(lf.lfFaceName, int(strnlen(lf.lfFaceName, LF_FACESIZE)));
    if (face.isEmpty())
        face = QGuiApplication::font().family();
    f.setFamily(face);
    // The low two bits hold the pitch and the rest the family: 0x31 & 3 is 1, which is
    // FIXED_PITCH.
    if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH)
        f.setStyleHint(QFont::Monospace);
    // FW_DONTCARE becomes 400 before the clamp, which would otherwise turn 0 into 100, the
    // thinnest weight.
    int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 100, 900);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfQuality == NONANTIALIASED_QUALITY)
        f.setStyleStrategy(QFont::NoAntialias);
    double h = lf.lfHeight == 0 ? kTextDefaultHeight : std::fabs(double(lf.lfHeight)) * scale;
    // Qt rejects a pixel size of 0 or less, so a height that rounds to 0 becomes 1.
    int px = std::max(1, int(std::lround(h)));
    f.setPixelSize(px);
    if (lf.lfHeight > 0 || lf.lfHeight == 0) {
        // A positive height is the cell height: shrink the character height to fit.
        QFontMetrics fm(f);
        // The first size is a trial whose measured height gives the ratio. If 20 is asked for and
        // the trial at 20 pixels measures 24, the size becomes 20 * 20 / 24, rounded to 17. A
        // negative height skips this and stays the character height.
        if (fm.height() > 0)
            f.setPixelSize(std::max(1, int(std::lround(h * px / fm.height()))));
    }
    return f;
}

QFont MvToQFont(HFONT font)
{
    auto* fo = mvgdi::LookupAs<mvgdi::FontObj>(font, OBJ_FONT);
    if (!fo)
        fo = static_cast<mvgdi::FontObj*>(mvgdi::StockObject(DEFAULT_GUI_FONT));
    return MvLogFontToQFont(fo->lf, 1.0);
}

namespace {

// Uses the context's vertical scale, so all measuring with this font is in device pixels, and
// results for callers must be divided back.
QFont TextFontOf(const MvDc* d)
{
    auto* fo = d->st.font.as<mvgdi::FontObj>();
    if (!fo)
        fo = static_cast<mvgdi::FontObj*>(mvgdi::StockObject(SYSTEM_FONT));
    return MvLogFontToQFont(fo->lf, d->ScaleY());
}

// Draws one line with its top-left cell corner at device (x, y).
void TextDrawLine(MvDc* d, mvgdi::Drawing& dr, const QFont& font, const QString& s, int x, int y, int width,
                  const QRect* clip)
{
    QFontMetrics fm(font);
    QRect cell(x, y, std::max(width, 0), fm.height());
    QRegion area = dr.Region();
    if (clip)
        area &= QRegion(*clip);
    if (area.isEmpty())
        return;
    QPainter p(dr.Image());
    // The shift to the image's origin comes before the clip, as Qt reads clip regions through the
    // current transform. Both area and the text position are in device coordinates.
    p.translate(dr.Origin());
    p.setClipRegion(area);
    if (d->st.bkMode == OPAQUE && !cell.isEmpty())
        p.fillRect(cell, MvToQColor(d->st.bkColor));
    p.setFont(font);
    p.setPen(MvToQColor(d->st.textColor));
    // Qt places text by its baseline, so the ascent is added to the top of the cell.
    p.drawText(QPoint(x, y + fm.ascent()), s);
    p.end();
    // Glyphs may reach outside their cell, as slanted ones do, so their bounds are joined to the
    // cell before the changed area is reported.
    QRect touched =
        cell.united(fm.boundingRect(s).translated(x, y + fm.ascent())).intersected(area.boundingRect());
    dr.Touched(touched);
}

// Drops each ampersand that has a character after it and keeps that character unexamined: "&File"
// gives "File", "A&&B" gives "A&B", and a last "&" stays.
QString TextStripPrefix(const QString& s, bool noPrefix)
{
    if (noPrefix)
        return s;
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
            ++i;
        }
        out += s[i];
    }
    return out;
}

} // namespace

BOOL CDC::TextOut(int x, int y, LPCTSTR text, int count)
{
    MvDc* d = Impl();
    if (!d || !text)
        return FALSE;
    std::string copy(text, count < 0 ? std::strlen(text) : size_t(count));
    // Recording comes before the GUI test, so a metafile can take text without any fonts. The copy
    // owns its bytes, as the caller's buffer may be gone at replay.
    if (mvgdi::Record(d, [x, y, copy](CDC& t) { t.TextOut(x, y, copy.c_str(), int(copy.size())); }))
        return TRUE;
    if (!TextHaveGui())
        return FALSE;
    QString s = TextOf(text, count);
    QFont font = TextFontOf(d);
    QFontMetrics fm(font);
    int w = fm.horizontalAdvance(s);
    UINT align = d->st.textAlign;
    QPoint at = (align & TA_UPDATECP) ? d->ToDevice(d->st.cur.x(), d->st.cur.y()) : d->ToDevice(x, y);
    int left = at.x(), top = at.y();
    // TA_CENTER (6) contains the bit of TA_RIGHT (2), so it is compared whole and first.
    // TA_BASELINE (24) and TA_BOTTOM (8) need the same order below.
    if ((align & TA_CENTER) == TA_CENTER)
        left -= w / 2;
    else if (align & TA_RIGHT)
        left -= w;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top -= fm.ascent();
    else if (align & TA_BOTTOM)
        top -= fm.height();
    // The current position moves to the far end of the text, even if nothing can be drawn. From
    // device x 100 with width 40, left-aligned text moves it to 140 and right-aligned text to 60;
    // centred text leaves it.
    if (align & TA_UPDATECP) {
        QPoint next = d->ToLogical(((align & TA_CENTER) == TA_CENTER) ? at.x()
                                   : (align & TA_RIGHT)               ? left
                                                                      : left + w,
                                   at.y());
        if ((align & TA_CENTER) != TA_CENTER)
            d->st.cur.setX(next.x());
    }
    mvgdi::Drawing dr(d);
    if (dr.Ok())
        TextDrawLine(d, dr, font, s, left, top, w, nullptr);
    return TRUE;
}

CSize CDC::GetTextExtent(LPCTSTR text, int count) const
{
    MvDc* d = Impl();
    if (!d || !text || !TextHaveGui())
        return CSize{0, 0};
    QFont font = TextFontOf(d);
    QFontMetrics fm(font);
    int w = fm.horizontalAdvance(TextOf(text, count)), h = fm.height();
    // Device pixels back to logical units.
    double sx = d->ScaleX(), sy = d->ScaleY();
    // A scale that is not positive counts as 1, which avoids dividing by zero. A width of 150
    // pixels at scale 1.5 gives 100.
    return CSize{int(std::lround(w / (sx > 0 ? sx : 1))), int(std::lround(h / (sy > 0 ? sy : 1)))};
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC tm) const
{
    MvDc* d = Impl();
    if (!d || !tm || !TextHaveGui())
        return FALSE;
    QFont font = TextFontOf(d);
    QFontMetrics fm(font);
    double sy = d->ScaleY() > 0 ? d->ScaleY() : 1;
    auto lg = [sy](int v) { return LONG(std::lround(v / sy)); };
    // Fields not set below, such as tmOverhang and tmCharSet, stay zero.
    std::memset(tm, 0, sizeof(TEXTMETRIC));
    tm->tmHeight = lg(fm.height());
    tm->tmAscent = lg(fm.ascent());
    tm->tmDescent = lg(fm.descent());
    // The part of the cell above the font's nominal size: a 24 pixel cell at pixel size 20 leaves
    // 4.
    tm->tmInternalLeading = lg(std::max(0, fm.height() - font.pixelSize()));
    tm->tmExternalLeading = lg(std::max(0, fm.leading()));
    tm->tmAveCharWidth = lg(fm.averageCharWidth());
    tm->tmMaxCharWidth = lg(fm.maxWidth());
    tm->tmWeight = font.weight();
    tm->tmItalic = font.italic() ? 1 : 0;
    tm->tmUnderlined = font.underline() ? 1 : 0;
    tm->tmStruckOut = font.strikeOut() ? 1 : 0;
    tm->tmFirstChar = ' ';
    tm->tmLastChar = '~';
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = GetDeviceCaps(LOGPIXELSY);
    return TRUE;
}

int CDC::DrawText(LPCTSTR text, int count, LPRECT rect, UINT format)
{
    MvDc* d = Impl();
    if (!d || !text || !rect)
        return 0;
    // DT_CALCRECT only measures, so it is not recorded and is answered at once, even in a
    // recording context.
    if (!(format & DT_CALCRECT)) {
        std::string copy(text, count < 0 ? std::strlen(text) : size_t(count));
        RECT rc = *rect;
        if (mvgdi::Record(d, [copy, rc, format](CDC& t) {
                RECT r = rc;
                t.DrawText(copy.c_str(), int(copy.size()), &r, format);
            }))
            return 1;
    }
    if (!TextHaveGui())
        return 0;
    QFont font = TextFontOf(d);
    QFontMetrics fm(font);
    QString all = TextStripPrefix(TextOf(text, count), (format & DT_NOPREFIX) != 0);
    QPoint a = d->ToDevice(rect->left, rect->top), b = d->ToDevice(rect->right, rect->bottom);
    // The corners are sorted because a mapping may flip an axis. QRect's second corner is
    // inclusive, hence the -1: edges 10 and 110 give right() 109 and width 100.
    QRect box(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
              QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
    // Lines: split at line breaks unless single-line, then wrap at words.
    QStringList lines;
    if (format & DT_SINGLELINE)
        lines << QString(all)
                     .replace(QLatin1Char('\r'), QLatin1Char(' '))
                     .replace(QLatin1Char('\n'), QLatin1Char(' '));
    else
        lines = all.split(QLatin1Char('\n'));
    QStringList out;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Words are added greedily until the next one would pass the box width. A single word
        // wider than the box is kept whole on its own line.
        if (!(format & DT_WORDBREAK) || fm.horizontalAdvance(line) <= box.width()) {
            out << line;
            continue;
        }
        QString cur;
        for (const QString& word : line.split(QLatin1Char(' '))) {
            QString trial = cur.isEmpty() ? word : cur + QLatin1Char(' ') + word;
            if (!cur.isEmpty() && fm.horizontalAdvance(trial) > box.width()) {
                out << cur;
                cur = word;
            } else {
                cur = trial;
            }
        }
        out << cur;
    }
    int lineH = fm.height();
    // Empty text still splits into one empty line, so it measures one line high.
    int totalH = lineH * int(out.size());
    // The height drawn, in logical units, is what DrawText gives back.
    const int logicalH = int(std::lround(totalH / (d->ScaleY() > 0 ? d->ScaleY() : 1)));
    int maxW = 0;
    for (const QString& l : out)
        maxW = std::max(maxW, fm.horizontalAdvance(l));
    if (format & DT_CALCRECT) {
        QPoint br = d->ToLogical(box.left() + maxW, box.top() + totalH);
        rect->right = br.x();
        rect->bottom = br.y();
        return logicalH;
    }
    int top = box.top();
    // Vertical placement applies to single lines only. With top 10, height 50 and a 20 pixel line,
    // DT_VCENTER starts at 25.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = box.top() + (box.height() - lineH) / 2;
        else if (format & DT_BOTTOM)
            top = box.bottom() + 1 - lineH;
    }
    mvgdi::Drawing dr(d);
    if (!dr.Ok())
        return logicalH;
    const QRect* clip = (format & DT_NOCLIP) ? nullptr : &box;
    for (int i = 0; i < out.size(); ++i) {
        QString l = out[i];
        if ((format & DT_END_ELLIPSIS) && fm.horizontalAdvance(l) > box.width())
            l = fm.elidedText(l, Qt::ElideRight, box.width());
        // Measured again, since the ellipsis may have changed the line and alignment needs the
        // width drawn.
        int w = fm.horizontalAdvance(l);
        int left = box.left();
        if (format & DT_CENTER)
            left = box.left() + (box.width() - w) / 2;
        else if (format & DT_RIGHT)
            left = box.right() + 1 - w;
        TextDrawLine(d, dr, font, l, left, top + i * lineH, w, clip);
    }
    return logicalH;
}
