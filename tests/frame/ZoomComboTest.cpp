// The zoom picker, driven by real key presses in its field and real choices from its list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/ComboToolBar.h"
#include "tests/frame/FrameTestSupport.h"

namespace {

using frametest::CZoomTarget;

// Drives a zoom picker on a tool bar through its Qt widget and checks three results: what it
// sends, what its field shows and what its list holds. SetUp builds the frame, the bar and a
// receiving window, then a test calls MakePicker, which creates the picker and fills in combo. Key
// presses, list signals or SetZoom then act on the picker. The receiver collects sent zooms in
// target.zooms, while FieldText and Entries read the picker back.
class ZoomComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = frametest::MakeDockFrame();
        ASSERT_NE(frame, nullptr);
        bar = new CComboToolBar;
        ASSERT_TRUE(
            bar->CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0), 59410));
        // In an MFC button array a zero stands for a separator, so this bar has four real buttons
        // and one gap.
        const UINT ids[] = {33992, 33993, 0, 10000, 2101};
        bar->SetButtons(ids, 5);
        ASSERT_TRUE(target.CreateTop());
    }
    // The frame goes first and takes its child windows with it; the bar object is the fixture's
    // own and is deleted afterwards. Draining the queue last keeps leftover messages from running
    // into the next test.
    void TearDown() override
    {
        if (frame->m_hWnd)
            frame->DestroyWindow();
        delete bar;
        target.DestroyWindow();
        frametest::DrainMessages();
    }
    // Must run before combo, Enter, FieldText or Entries are used. With withTarget false the
    // picker has no window to report to, though target itself still exists.
    void MakePicker(int kind, bool withTarget = true)
    {
        ASSERT_TRUE(bar->AddComboBox(4, kind));
        if (withTarget)
            bar->m_wndZoom.SetTargetWnd(&target);
        combo = frametest::ComboWidget(&bar->m_wndZoom);
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(combo->lineEdit(), nullptr);
    }
    CString FieldText()
    {
        CString s;
        bar->m_wndZoom.GetWindowText(s);
        return s;
    }
    std::vector<CString> Entries()
    {
        std::vector<CString> out;
        for (int i = 0; i < bar->m_wndZoom.GetCount(); ++i) {
            CString s;
            bar->m_wndZoom.GetLBText(i, s);
            out.push_back(s);
        }
        return out;
    }
    // Replaces the field's text by single key presses, so the picker's key filter sees each
    // character, then presses Return. An empty string leaves the field empty and still presses
    // Return.
    void Enter(const QString& typed)
    {
        combo->lineEdit()->clear();
        frametest::TypeText(combo->lineEdit(), typed);
        frametest::PressKey(combo->lineEdit(), Qt::Key_Return, "\r");
    }

    CFrameWnd* frame = nullptr;
    CComboToolBar* bar = nullptr;
    CZoomTarget target;
    // Null until MakePicker has run; the fixture never deletes it.
    QComboBox* combo = nullptr;
};

TEST_F(ZoomComboTest, ANewPickerShowsFitWithTheFixedEntriesOfItsKind)
{
    MakePicker(CZoomCombo::kFullList);
    EXPECT_EQ(FieldText(), CString(" Fit"));
    EXPECT_EQ(bar->m_wndZoom.GetCurSel(), 0);
    std::vector<CString> full = {" Fit", " 25%", " 33%", " 50%", " 66%", " 75%",
                                 "100%", "150%", "200%", "300%", "400%"};
    EXPECT_EQ(Entries(), full);
    EXPECT_EQ(bar->m_wndZoom.m_nFixedCount, 11);
    // "Fit" carries -1 as its item data, the other entries their percentage. The cast is needed
    // because item data is unsigned, and -1 would read back as a huge number.
    EXPECT_EQ(static_cast<LONG_PTR>(bar->m_wndZoom.GetItemData(0)), -1);
    EXPECT_EQ(bar->m_wndZoom.GetItemData(1), 25u);
}

TEST_F(ZoomComboTest, TheShortListHasSixEntries)
{
    MakePicker(CZoomCombo::kShortList);
    EXPECT_EQ(Entries(), (std::vector<CString>{" Fit", "100%", "150%", "200%", "300%", "400%"}));
    EXPECT_EQ(bar->m_wndZoom.m_nFixedCount, 6);
}

TEST_F(ZoomComboTest, TypedZoomsAreSentClampedAndShown)
{
    MakePicker(CZoomCombo::kFullList);
    // Text that is not a zoom gives way to the zoom the target reported last.
    struct Case {
        const char* typed;
        int sent; // -1: nothing
        // Null skips the check of the field.
        const char* shown;
    } cases[] = {
        {"150", 150, "150%"}, {"150%", 150, "150%"}, {"5", 10, " 10%"},   {"1e3", 400, "400%"},
        {"-20", 10, " 10%"},  {"Fit", 0, nullptr},   {"", 0, nullptr},    {"fit", -1, " 75%"},
        {"FIT", -1, " 75%"},  {"abc", -1, " 75%"},   {"nan", -1, " 75%"}, {"1e999", -1, " 75%"},
        {"inf", -1, " 75%"},  {"10%%", -1, " 75%"},
    };
    for (const Case& c : cases) {
        target.zooms.clear();
        // Makes 75 the last reported zoom. The second value differs from it, so the field says "
        // 75%" and not " Fit". Enter then clears the field, so finding " 75%" again shows that the
        // rejected text was replaced.
        if (c.sent < 0)
            bar->m_wndZoom.SetZoom(75, 50, TRUE);
        Enter(c.typed);
        if (c.sent < 0)
            EXPECT_TRUE(target.zooms.empty()) << c.typed;
        else
            EXPECT_EQ(target.zooms, (std::vector<WPARAM>{static_cast<WPARAM>(c.sent)})) << c.typed;
        if (c.shown)
            EXPECT_EQ(FieldText(), CString(c.shown)) << c.typed;
    }
}

TEST_F(ZoomComboTest, APointCannotBeTypedNorDeleteUsedButAPastedFractionRoundsUp)
{
    MakePicker(CZoomCombo::kFullList);
    QLineEdit* field = combo->lineEdit();
    field->clear();
    frametest::TypeText(field, "12.5");
    EXPECT_EQ(field->text(), QString("125"));
    field->setCursorPosition(0);
    frametest::PressKey(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), QString("125"));

    // Setting the text directly goes past the key filter, as pasting does. 12.5 becomes 13, and
    // the new entry lands at index 11, right behind the eleven fixed ones.
    field->setText("12.5%");
    frametest::PressKey(field, Qt::Key_Return, "\r");
    EXPECT_EQ(target.zooms, (std::vector<WPARAM>{13}));
    EXPECT_EQ(FieldText(), CString(" 13%"));
    EXPECT_EQ(Entries().at(11), CString(" 13%"));
    EXPECT_EQ(bar->m_wndZoom.GetItemData(11), 13u);
}

TEST_F(ZoomComboTest, TypedEntriesFollowTheFixedOnesNewestFirstAndAtMostThree)
{
    MakePicker(CZoomCombo::kFullList);
    // After 130 the added entries are 130, 120, 110; 140 goes in front and pushes out 110. The
    // second 120 finds its entry and leaves the order alone, giving 11 + 3 = 14 entries.
    for (const char* typed : {"110", "120", "130", "140", "120"})
        Enter(typed);
    std::vector<CString> all = Entries();
    ASSERT_EQ(all.size(), 14u);
    EXPECT_EQ(all[11], CString("140%"));
    EXPECT_EQ(all[12], CString("130%"));
    EXPECT_EQ(all[13], CString("120%")) << "an entry already there is not added again";
    // A fixed value adds nothing.
    Enter("150");
    EXPECT_EQ(Entries().size(), 14u);
}

TEST_F(ZoomComboTest, AnAutoRepeatedEnterDoesNothing)
{
    MakePicker(CZoomCombo::kFullList);
    combo->lineEdit()->setText("200");
    // The last argument marks the key press as an auto-repeat. 200 is a valid zoom, so the silence
    // is due to the repeat and not to the text.
    frametest::PressKey(combo->lineEdit(), Qt::Key_Return, "\r", true);
    EXPECT_TRUE(target.zooms.empty());
}

TEST_F(ZoomComboTest, AMouseChoiceAppliesAtOnceAndGivesTheTargetTheFocus)
{
    MakePicker(CZoomCombo::kFullList);
    combo->setCurrentIndex(3);
    // In Qt setCurrentIndex does not emit activated, which stands for a user's choice, so the test
    // emits it by hand.
    emit combo->activated(3);
    EXPECT_EQ(target.zooms, (std::vector<WPARAM>{50}));
    EXPECT_EQ(CWnd::GetFocus(), &target);
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_EQ(target.zooms, (std::vector<WPARAM>{50, 0}));
    EXPECT_EQ(FieldText(), CString(" Fit"));
}

TEST_F(ZoomComboTest, BrowsingWithTheArrowsSendsNothingUntilEnter)
{
    MakePicker(CZoomCombo::kFullList);
    combo->lineEdit()->setFocus();
    frametest::PressKey(combo->lineEdit(), Qt::Key_Down);
    frametest::PressKey(combo->lineEdit(), Qt::Key_Down);
    EXPECT_TRUE(target.zooms.empty());
    // Two steps down from "Fit" at index 0 reach index 2, the 33% entry that Return then sends.
    EXPECT_EQ(bar->m_wndZoom.GetCurSel(), 2);
    frametest::PressKey(combo->lineEdit(), Qt::Key_Return, "\r");
    EXPECT_EQ(target.zooms, (std::vector<WPARAM>{33}));
}

TEST_F(ZoomComboTest, SetZoomShowsWholePercentsAndFitOnlyWithATarget)
{
    MakePicker(CZoomCombo::kFullList);
    CZoomCombo& zoom = bar->m_wndZoom;
    zoom.SetZoom(37.9f, 80.0f, TRUE);
    EXPECT_EQ(FieldText(), CString(" 37%"));
    // A marker text: 37.9 and 37.2 both cut down to 37, so the second SetZoom must leave the "x"
    // alone. Reported zooms are cut down, unlike typed ones, which are rounded up.
    zoom.SetWindowText("x");
    zoom.SetZoom(37.2f, 80.0f, TRUE);
    EXPECT_EQ(FieldText(), CString("x")) << "the same whole percentage changes nothing";
    zoom.SetZoom(80.0f, 80.0f, TRUE);
    EXPECT_EQ(FieldText(), CString(" Fit"));
    // A view that stops fitting at the same percentage says its number; fitted again, "Fit".
    zoom.SetZoom(80.0f, 0.0f, TRUE);
    EXPECT_EQ(FieldText(), CString(" 80%"));
    zoom.SetZoom(80.0f, 80.0f, TRUE);
    EXPECT_EQ(FieldText(), CString(" Fit"));
    zoom.SetZoom(120.0f, 80.0f, FALSE);
    EXPECT_EQ(FieldText(), CString(" Fit")) << "not shown when asked not to";
    EXPECT_EQ(zoom.m_nPercent, 120);
    zoom.SetTargetWnd(nullptr);
    // Zoom and fitting zoom are equal, which would read " Fit" with a target; without one the
    // number stays.
    zoom.SetZoom(60.0f, 60.0f, TRUE);
    EXPECT_EQ(FieldText(), CString(" 60%"));
}

TEST_F(ZoomComboTest, WithoutATargetNothingIsSent)
{
    MakePicker(CZoomCombo::kFullList, false);
    Enter("150");
    combo->setCurrentIndex(4);
    emit combo->activated(4);
    EXPECT_TRUE(target.zooms.empty());
    EXPECT_EQ(FieldText(), CString(" 66%"));
}

// A fraction is rounded up and the result held to 10 .. 400, so 99.01 gives 100 and 400.5 gives
// 400. Hexadecimal and exponent forms count as numbers. An empty string fails here, although
// Return in an empty field sends 0.
TEST(ZoomParseTest, ParsePercentHoldsFiniteNumbersToTheRange)
{
    struct Case {
        const char* text;
        BOOL ok;
        int percent;
    } cases[] = {{"150", TRUE, 150},   {"150%", TRUE, 150}, {"99.01", TRUE, 100}, {"9.5", TRUE, 10},
                 {"400.5", TRUE, 400}, {"+42", TRUE, 42},   {"4e1", TRUE, 40},    {"1e-5", TRUE, 10},
                 {"nan", FALSE, 0},    {"-inf", FALSE, 0},  {"1e999", FALSE, 0},  {"12a", FALSE, 0},
                 {"%", FALSE, 0},      {"0x20", TRUE, 32},  {"", FALSE, 0}};
    for (const Case& c : cases) {
        int p = 0;
        EXPECT_EQ(CZoomCombo::ParsePercent(c.text, &p), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(p, c.percent) << c.text;
    }
}

} // namespace
