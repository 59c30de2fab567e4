// Shared pieces of the dialog tests.
#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <functional>
#include <vector>

#include "platform/Afx.h"
#include "platform/window/CtrlImpl.h"
#include "tests/common/ResourceScope.h"

namespace mvdlgtest {

// Makes the test resource module the one resources come from.
class ResourceModule : public mvtest::ResourceScope {
public:
    ResourceModule() : mvtest::ResourceScope(MIROVEL_BUILD_DIR "/tests/TestRes.dll") {}
};

// Records the questions the layer asks and answers them.
struct HookScope {
    explicit HookScope(std::function<int(MvModalQuestion&)> answer)
    {
        MvSetModalHook([this, answer](MvModalQuestion& q) {
            asked.push_back(q.text);
            return answer(q);
        });
    }
    ~HookScope() { MvSetModalHook(nullptr); }
    std::vector<CString> asked;
};

// Runs a dialog's script once, from its first idle moment inside the modal loop.
template <class D> void RunScriptOnce(std::function<void(D&)>& script, D& dlg)
{
    if (!script)
        return;
    auto run = std::move(script);
    script = nullptr;
    run(dlg);
}

inline QWidget* WidgetOf(CWnd* w)
{
    auto c = mvctl::Find(w->GetSafeHwnd());
    return c ? c->widget.data() : nullptr;
}

inline void Click(CWnd* dlg, int id)
{
    dlg->GetDlgItem(id)->SendMessage(BM_CLICK);
}

inline CString Text(CWnd* dlg, int id)
{
    CString s;
    dlg->GetDlgItem(id)->GetWindowText(s);
    return s;
}

// The dialog as shown: a grab of the screen under a display, else of the widgets themselves.
inline QImage Shown(CWnd* w)
{
    auto rec = mvwin::FindWnd(w->GetSafeHwnd());
    if (!rec || !rec->outer)
        return {};
    QApplication::processEvents();
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            QRect g = rec->outer->frameGeometry();
            return s->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
        }
    return rec->outer->grab().toImage();
}

} // namespace mvdlgtest
