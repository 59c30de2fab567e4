// The object and picture commands as the user gives them, on a page of two pictures, a rectangle,
// an ellipse and a line: each is one undo step that gives back the page before it exactly, redo
// gives back the page after it exactly, and the older steps stay as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/BlendDlg.h"
#include "dialogs/EffectGalleryDlg.h"
#include "dialogs/FrameDlg.h"
#include "dibcore/Blend.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "document/PalEllipse.h"
#include "document/PalItem.h"
#include "document/PalLine.h"
#include "document/PalOleObj.h"
#include "document/PalRect.h"
#include "document/PalUndo.h"
#include "frame/MainFrm.h"
#include "imagectl/RotateAngleDlg.h"
#include "tests/common/MessagePump.h"
#include "tests/common/TestSupport.h"
#include "tests/view/ViewTestSupport.h"

namespace undo_commands_test {

using viewtest::ObjectsOf;
using viewtest::Press;
using viewtest::ViewFixture;

constexpr UINT kEffectGallery = 32963;


// A digest of a picture's size and pixels, so that two states compare by their pixels.
std::string Digest(const CDib* dib)
{
    if (!dib || !dib->IsValid())
        return "none";
    std::uint64_t h = 1469598103934665603ULL;
    const size_t bytes = static_cast<size_t>(dib->GetLineBytes()) * static_cast<size_t>(dib->GetImgHeight());
    for (size_t i = 0; i < bytes; ++i)
        h = (h ^ dib->m_pBits[i]) * 1099511628211ULL;
    std::ostringstream out;
    out << dib->GetImgWidth() << 'x' << dib->GetImgHeight() << ':' << std::hex << h;
    return out.str();
}

class UndoCommands : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        HostControlsAt100(900, 700);
        m_dir = mvtest::MakeTempDir("undocmds");
        MvSetModalHook([](MvModalQuestion&) { return IDOK; });
    }
    void TearDown() override
    {
        MvSetModalHook(nullptr);
        ViewFixture::TearDown();
    }

    // A picture of w x h pixels with a diagonal ramp, so that effects and frames change its pixels.
    std::string RampPicture(const std::string& name, int w, int h)
    {
        const std::string path = m_dir + "/" + name;
        CDib dib;
        EXPECT_TRUE(dib.InitDibData(24, w, h, 0));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                BYTE* p = dib.m_pBits + static_cast<size_t>(y) * dib.GetLineBytes() + static_cast<size_t>(x) * 3;
                p[0] = static_cast<BYTE>(x * 255 / w);
                p[1] = static_cast<BYTE>(y * 255 / h);
                p[2] = static_cast<BYTE>((x + y) * 127 / (w + h));
            }
        EXPECT_TRUE(dib.SaveDibData(path.c_str()));
        return path;
    }
    // A red frame with a transparent middle (its alpha companion).
    std::string FramePicture() { return viewtest::WriteHollowFrame(m_dir + "/frame.bmp"); }
    CPalOleObj* AddPicture(const std::string& name, int x, int y, int w, int h)
    {
        const std::string path = RampPicture(name, w, h);
        EXPECT_TRUE(View().InsertImageFile(path.c_str(), FALSE, FALSE, x, y, TRUE, TRUE));
        return dynamic_cast<CPalOleObj*>(static_cast<CObject*>(View().m_selection.GetHead()));
    }
    template <class T>
    T* AddShape(int l, int t, int r, int b)
    {
        auto* p = new T(l, t, &Paper());
        p->SetStartRect(l, t);
        p->SetRect(l, t, r, b);
        Paper().AddObject(p, FALSE);
        return p;
    }
    void SelectOnly(std::initializer_list<CPalObj*> objs)
    {
        View().DeselectAllBut(nullptr, TRUE);
        for (CPalObj* p : objs)
            View().SelectPalObj(p, TRUE, TRUE);
    }
    bool TurnByDialog(const char* typed)
    {
        return AnswerDialog<CRotateAngleDlg>(ID_OBJECT_ROTATE_ANGLE, [typed](CRotateAngleDlg& d) {
            d.SetDlgItemText(CRotateAngleDlg::kAngleEdit, typed);
            Press(d, IDOK);
        });
    }

    // What the user sees of the page, object by object, bottom first: geometry (children of
    // groups included) and, for pictures, their pixels and blend.
    std::string State()
    {
        std::ostringstream out;
        out << std::setprecision(12);
        for (CPalObj* p : ObjectsOf(Paper()))
            Describe(out, p, 0);
        return out.str();
    }
    static void Describe(std::ostringstream& out, CPalObj* p, int depth)
    {
        const CRect& r = p->m_rect;
        out << depth << " k" << p->GetKind() << ' ' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom
            << " a" << std::round(p->m_dAngle * 1e9) / 1e9 << " f" << p->m_bFlipH << p->m_bFlipV;
        if (p->GetKind() == CPalObj::kKindLine) {
            const auto* line = static_cast<CPalLine*>(p);
            out << " p" << line->m_ptFirst.x << ',' << line->m_ptFirst.y;
        }
        if (auto* ole = dynamic_cast<CPalOleObj*>(p); ole && ole->GetItem() && p->GetKind() == CPalObj::kKindImage) {
            CPalItem* item = ole->GetItem();
            out << " pic " << Digest(item->GetDibPointer());
            if (const auto* blend = reinterpret_cast<const CBlend*>(item->GetBlend()))
                out << " blend " << blend->m_nAlpha << ' ' << blend->m_rect.left << ',' << blend->m_rect.top << ','
                    << blend->m_rect.right << ',' << blend->m_rect.bottom << ' ' << Digest(blend->m_pMask);
        }
        if (p->IsGroup()) {
            const CRect f = p->GetGroupRect();
            out << " g" << f.left << ',' << f.top << ',' << f.right << ',' << f.bottom << '\n';
            for (POSITION pos = p->m_pChildren->GetHeadPosition(); pos;)
                Describe(out, static_cast<CPalObj*>(p->m_pChildren->GetNext(pos)), depth + 1);
            return;
        }
        out << '\n';
    }
    std::vector<CPalUndo*> Records()
    {
        std::vector<CPalUndo*> v;
        for (int i = 0; i < Doc().GetUndoCount(); ++i)
            v.push_back(Doc().GetUndoRecord(i));
        return v;
    }

    std::string m_dir;
};

struct Objects {
    CPalOleObj* picture1;
    CPalOleObj* picture2;
    CPalObj* rect;
    CPalObj* ellipse;
    CPalObj* line;
};

TEST_F(UndoCommands, EachCommandIsOneStepThatUndoAndRedoGiveBackExactly)
{
    struct Case {
        const char* what;
        // Run after the page is laid out; may record steps of its own, which the step must keep.
        std::function<void(Objects&)> setup;
        std::function<void(Objects&)> step;
    };
    const std::string frame = FramePicture();
    auto command = [this](UINT id) { return [this, id](Objects&) { Command(id); }; };
    auto selectRect = [this](Objects& o) { SelectOnly({o.rect}); };
    // The reported history: a turn of the rectangle, taken back, before the step.
    auto turnedBack = [this](Objects& o) {
        SelectOnly({o.rect});
        ASSERT_TRUE(TurnByDialog("30"));
        Doc().OnEditUndo();
    };
    auto three = [this](Objects& o) { SelectOnly({o.rect, o.ellipse, o.line}); };
    auto blended = [this](Objects& o) {
        // A mask that hides the left half, given as the blend dialog would.
        ASSERT_TRUE(viewtest::GiveHalfMask(o.picture1, 640, 480, 200));
        SelectOnly({o.picture1});
    };
    const Case cases[] = {
        {"group after an undone turn",
         [&](Objects& o) {
             turnedBack(o);
             SelectOnly({o.rect, o.line});
         },
         command(ID_OBJECT_GROUP)},
        {"ungroup of a turned group",
         [&](Objects& o) {
             SelectOnly({o.rect, o.line});
             Command(ID_OBJECT_GROUP);
             ASSERT_TRUE(TurnByDialog("20"));
         },
         command(ID_OBJECT_UNGROUP)},
        {"rotate by angle", selectRect, [&](Objects&) { ASSERT_TRUE(TurnByDialog("30")); }},
        {"rotate by angle after an undone turn", turnedBack, [&](Objects&) { ASSERT_TRUE(TurnByDialog("45")); }},
        {"rotate +1", turnedBack, command(ID_ROTATE_PLUS_1)},
        {"rotate -1", selectRect, command(ID_ROTATE_MINUS_1)},
        {"rotate left", selectRect, command(ID_OBJECT_ROTATE_LEFT)},
        {"rotate right", selectRect, command(ID_OBJECT_ROTATE_RIGHT)},
        {"flip horizontally", selectRect, command(ID_OBJECT_FLIP_HORZ)},
        {"flip vertically", [&](Objects& o) { SelectOnly({o.line}); }, command(ID_OBJECT_FLIP_VERT)},
        {"flip a picture", [&](Objects& o) { SelectOnly({o.picture2}); }, command(ID_OBJECT_FLIP_HORZ)},
        {"align left", three, command(ID_ALIGN_LEFT)},
        {"align right", three, command(ID_ALIGN_RIGHT)},
        {"align top", three, command(ID_ALIGN_TOP)},
        {"align bottom", three, command(ID_ALIGN_BOTTOM)},
        {"space horizontally", three, command(ID_SPACE_HORZ)},
        {"space vertically", three, command(ID_SPACE_VERT)},
        {"abut horizontally", three, command(ID_ABUT_HORZ)},
        {"abut vertically", three, command(ID_ABUT_VERT)},
        {"same width", three, command(ID_SAME_WIDTH)},
        {"same height", three, command(ID_SAME_HEIGHT)},
        {"same size", three, command(ID_SAME_SIZE)},
        {"shrink", selectRect, command(ID_OBJECT_SHRINK)},
        {"grow", selectRect, command(ID_OBJECT_GROW)},
        {"nudge left", selectRect, command(ID_NUDGE_LEFT)},
        {"nudge right", selectRect, command(ID_NUDGE_RIGHT)},
        {"nudge up", selectRect, command(ID_NUDGE_UP)},
        {"nudge down", selectRect, command(ID_NUDGE_DOWN)},
        {"bring to front", selectRect, command(ID_OBJECT_BRING_TO_FRONT)},
        {"send to back", [&](Objects& o) { SelectOnly({o.line}); }, command(ID_OBJECT_SEND_TO_BACK)},
        {"bring forward", selectRect, command(ID_OBJECT_BRING_FORWARD)},
        {"send backward", [&](Objects& o) { SelectOnly({o.line}); }, command(ID_OBJECT_SEND_BACKWARD)},
        {"blend", [&](Objects& o) { SelectOnly({o.picture1}); },
         [&](Objects&) {
             ASSERT_TRUE(AnswerDialog<CBlendDlg>(ID_PICTURE_BLEND, [](CBlendDlg& d) {
                 d.m_nOpacity = 120;
                 Press(d, IDOK);
             }));
         }},
        {"transparency clear", blended, command(ID_PICTURE_ALPHA_CLEAR)},
        {"frame picture", [&](Objects& o) { SelectOnly({o.picture2}); },
         [&](Objects&) {
             ASSERT_TRUE(AnswerDialog<CFrameDlg>(ID_PICTURE_FRAME_MERGE, [&](CFrameDlg& d) {
                 d.SetFrameFile(frame.c_str());
                 Press(d, IDOK);
             }));
         }},
        {"an effect", [&](Objects& o) { SelectOnly({o.picture2}); },
         [&](Objects&) {
             ASSERT_TRUE(AnswerDialog<CEffectGalleryDlg>(kEffectGallery, [](CEffectGalleryDlg& d) {
                 d.ApplyVariant(1);
                 Press(d, IDOK);
             }, AfxGetMainWnd()));
         }},
    };
    // A lambda per case: a failed assertion ends its case, not the table.
    auto runCase = [&](const Case& c) {
        SCOPED_TRACE(c.what);
        Doc().ClearUndo();
        View().DeselectAllBut(nullptr, TRUE);
        while (!Paper().m_objects.IsEmpty())
            delete Paper().m_objects.RemoveHead();
        // The page of the report; the ellipse is added as an undo step of its own.
        Objects o{};
        // Places and sizes whose pixels do not round back to the same page units.
        o.picture1 = AddPicture("one.bmp", 187, 171, 640, 480);
        o.picture2 = AddPicture("two.bmp", 903, 121, 91, 69);
        ASSERT_TRUE(o.picture1 && o.picture2);
        o.rect = AddShape<CPalRect>(120, 400, 260, 480);
        o.line = AddShape<CPalLine>(300, 420, 420, 520);
        o.ellipse = new CPalEllipse(500, 380, &Paper());
        o.ellipse->SetRect(500, 380, 600, 460);
        Paper().AddObject(o.ellipse, TRUE);
        ASSERT_NO_FATAL_FAILURE(c.setup(o));

        const std::string before = State();
        const std::vector<CPalUndo*> older = Records();
        const int position = Doc().m_nUndoPos;
        ASSERT_NO_FATAL_FAILURE(c.step(o));
        const std::string after = State();
        ASSERT_NE(before, after) << "the step changed nothing";
        // One new record on top of the older ones, which are the same records as before. Undone
        // records of the setup are dropped by the new step, as every new step does.
        const std::vector<CPalUndo*> now = Records();
        ASSERT_EQ(now.size(), older.size() - static_cast<size_t>(position) + 1);
        EXPECT_TRUE(std::equal(now.begin() + 1, now.end(), older.begin() + position));
        ASSERT_EQ(Doc().m_nUndoPos, 0);

        Doc().OnEditUndo();
        EXPECT_EQ(State(), before) << "after undo";
        Doc().OnEditRedo();
        EXPECT_EQ(State(), after) << "after redo";
        Doc().OnEditUndo();
        EXPECT_EQ(State(), before) << "after the second undo";
        EXPECT_EQ(Doc().m_nUndoPos, 1);
        EXPECT_EQ(Records(), now) << "no record was added or dropped by undo and redo";
    };
    for (const Case& c : cases)
        runCase(c);
}

} // namespace undo_commands_test
