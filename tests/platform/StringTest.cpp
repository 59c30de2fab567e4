/*
 * Pins down how CString treats ordinary and out-of-range arguments, mostly through tables of a
 * result and its expected value. The editing and buffer tests are chains instead: each step works
 * on the text the step before left, so inserting or moving one changes what the later ones expect.
 * Return values are checked along with the text, because they differ in meaning between
 * operations, being a count of changes for some and the new length for others.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/String.h"

TEST(CString, SubstringsClampOutOfRangeArguments)
{
    // Twelve characters, with b at index 5 and j at index 9, which gives the Mid results below. A
    // negative start counts as 0 without shortening the count, so Mid(-3, 2) is the first two
    // characters.
    const CString s("C:\\a\\b.c.jpg");
    struct Case {
        const char* what;
        CString got;
        const char* expected;
    } cases[] = {
        {"Left 4", s.Left(4), "C:\\a"},
        {"Left beyond end", s.Left(99), "C:\\a\\b.c.jpg"},
        {"Left negative", s.Left(-1), ""},
        {"Right 3", s.Right(3), "jpg"},
        {"Right beyond", s.Right(50), "C:\\a\\b.c.jpg"},
        {"Right negative", s.Right(-2), ""},
        {"Mid from 5", s.Mid(5), "b.c.jpg"},
        {"Mid 5,3", s.Mid(5, 3), "b.c"},
        {"Mid past end", s.Mid(40, 3), ""},
        {"Mid negative start", s.Mid(-3, 2), "C:"},
        {"Mid count past end", s.Mid(9, 100), "jpg"},
        {"SpanIncluding", CString("123abc").SpanIncluding("0123456789"), "123"},
        {"SpanExcluding", CString("name;rest").SpanExcluding(";,"), "name"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.got, c.expected) << c.what;
}

TEST(CString, SearchesReturnPositionsOrMinusOne)
{
    // The separators are at 3 and 7 and the last character is at 10, so 10 is the last start that
    // can find anything and 11 gives -1. FindOneOf("gd") gives 4, the d, because the earliest
    // place in the text counts and not the order of the set.
    const CString s("bmp;dib;gif");
    struct Case {
        const char* what;
        int got;
        int expected;
    } cases[] = {
        {"Find char", s.Find(';'), 3},
        {"Find char from", s.Find(';', 4), 7},
        {"Find char at last start", s.Find('f', 10), 10},
        {"Find char start past end", s.Find(';', 11), -1},
        {"Find missing char", s.Find('x'), -1},
        {"Find text", s.Find("dib"), 4},
        {"Find text from after", s.Find("bmp", 1), -1},
        {"Find text negative start", s.Find("bmp", -5), 0},
        {"Find empty text", s.Find(""), 0},
        {"ReverseFind", s.ReverseFind(';'), 7},
        {"ReverseFind missing", s.ReverseFind('\\'), -1},
        {"FindOneOf", s.FindOneOf("gd"), 4},
        {"FindOneOf none", s.FindOneOf("xyz"), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(CString, EditingOperations)
{
    CString s("a.b.a.b");
    // Replace and Remove return how many matches they changed.
    EXPECT_EQ(s.Replace(".", "::"), 3);
    EXPECT_STREQ(s, "a::b::a::b");
    EXPECT_EQ(s.Replace("a::b", "x"), 2);
    EXPECT_STREQ(s, "x::x");
    // An empty search text matches nothing; the string stays as it was.
    EXPECT_EQ(s.Replace("", "y"), 0);
    EXPECT_EQ(s.Replace('x', 'z'), 2);
    EXPECT_STREQ(s, "z::z");
    EXPECT_EQ(s.Remove(':'), 2);
    EXPECT_STREQ(s, "zz");
    // Insert and Delete return the new length, here 2 + 2 = 4.
    EXPECT_EQ(s.Insert(1, "--"), 4);
    EXPECT_EQ(s.Insert(99, '!'), 5); // past the end appends
    EXPECT_STREQ(s, "z--z!");
    EXPECT_EQ(s.Delete(1, 2), 3);
    EXPECT_STREQ(s, "zz!");
    // A count past the end is cut to what is there: only the '!' at index 2 goes.
    EXPECT_EQ(s.Delete(2, 50), 2);
    // A start past the end removes nothing and still returns the length.
    EXPECT_EQ(s.Delete(9), 2);
    EXPECT_STREQ(s, "zz");

    // Overlapping matches are replaced left to right without rescanning the replacement.
    CString t("aaaa");
    // The pairs at 0 and 2 are replaced; rescanning would have shrunk the text further to a single
    // a.
    EXPECT_EQ(t.Replace("aa", "a"), 2);
    EXPECT_STREQ(t, "aa");
}

TEST(CString, CaseAndTrimTouchOnlyAscii)
{
    // "Ä" in UTF-8 is two bytes that case conversion must leave alone.
    CString s(" \tPhoto \xC3\x84.JPG\r\n");
    s.Trim();
    EXPECT_STREQ(s, "Photo \xC3\x84.JPG");
    CString lower(s);
    lower.MakeLower();
    EXPECT_STREQ(lower, "photo \xC3\x84.jpg");
    lower.MakeUpper();
    EXPECT_STREQ(lower, "PHOTO \xC3\x84.JPG");

    // The operation takes its string by value, so the in-place trimming leaves the row's input
    // intact for the failure message.
    struct Case {
        CString in;
        CString (*op)(CString);
        const char* expected;
    } cases[] = {
        {"xxabcxx", [](CString v) { return CString(v.TrimLeft('x')); }, "abcxx"},
        {"xxabcxx", [](CString v) { return CString(v.TrimRight('x')); }, "xxabc"},
        {"\\dir\\\\", [](CString v) { return CString(v.TrimRight("\\/")); }, "\\dir"},
        {"   ", [](CString v) { return CString(v.Trim()); }, ""},
        {"abc", [](CString v) { return CString(v.MakeReverse()); }, "cba"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.op(c.in), c.expected) << c.in.GetString();
}

TEST(CString, Comparisons)
{
    // The results are compared as exactly -1, 0 or 1, so any other negative or positive number
    // would fail. '[' is 91, below 'a' at 97 but above 'A' at 65, so folding to upper case would
    // turn the last row's second result into 1.
    struct Case {
        const char* a;
        const char* b;
        int compare;
        int noCase;
    } cases[] = {
        {"abc", "abc", 0, 0}, {"ABC", "abc", -1, 0}, {"APH", "aph", -1, 0}, {"ab", "abc", -1, -1},
        {"b", "A", 1, 1},     {"", "", 0, 0},        {"[", "a", -1, -1}, // '[' sorts before letters once the
                                                                         // letters are folded to lower case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CString(c.a).Compare(c.b), c.compare) << c.a << " vs " << c.b;
        EXPECT_EQ(CString(c.a).CompareNoCase(c.b), c.noCase) << c.a << " vs " << c.b;
    }
    EXPECT_TRUE(CString("a") == "a");
    EXPECT_TRUE("a" == CString("a"));
    EXPECT_TRUE(CString("a") != CString("b"));
    EXPECT_TRUE(CString("a") < CString("b"));
}

TEST(CString, FormatAcceptsStringsAndNumbers)
{
    CString name("Trip");
    CString s;
    // The CString goes to %s as it is, with no cast or GetString call.
    s.Format("%s%d", name, 1000000000);
    EXPECT_STREQ(s, "Trip1000000000");
    s.Format("%02d|%09d|%.2f|%c", 7, 1234, 2.5, 'x');
    EXPECT_STREQ(s, "07|000001234|2.50|x");
    s.AppendFormat(" %s", "end");
    EXPECT_STREQ(s, "07|000001234|2.50|x end");

    // Longer than any fixed first guess.
    CString big;
    big.Format("%s", CString('q', 5000));
    EXPECT_EQ(big.GetLength(), 5000);
}

TEST(CString, BufferAccess)
{
    CString s("abc");
    char* p = s.GetBuffer(10);
    std::strcpy(p, "hello");
    // Without an argument the new length is taken from the terminator strcpy wrote. The call is
    // needed after writing through the pointer, or the length would not follow the text.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_STREQ(s, "hello");

    // A request for 0 keeps the present text, so a terminator at index 2 cuts "hello" to "he".
    p = s.GetBuffer(0);
    p[2] = 0;
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "he");

    p = s.GetBufferSetLength(4);
    std::memcpy(p, "wxyz", 4);
    // memcpy wrote no terminator, so the length is given; 3 of the 4 characters are kept.
    s.ReleaseBuffer(3);
    EXPECT_STREQ(s, "wxy");
}

TEST(CString, ConcatenationAndCopies)
{
    CString a("dir");
    // The chain starts with a CString, so each + joins text; a literal plus a character would be
    // pointer arithmetic.
    CString b = a + '\\' + "file" + CString(".bmp");
    EXPECT_STREQ(b, "dir\\file.bmp");
    CString c = b;
    c += "x";
    EXPECT_STREQ(b, "dir\\file.bmp"); // copies are independent
    EXPECT_STREQ(c, "dir\\file.bmpx");
    // The cast selects the const char* constructor, for which null means an empty string.
    CString n(static_cast<const char*>(nullptr));
    EXPECT_TRUE(n.IsEmpty());
    c.Empty();
    EXPECT_EQ(c.GetLength(), 0);
    EXPECT_EQ(CString('-', 3), "---");
    EXPECT_EQ(CString("abcdef", 3), "abc");
}
