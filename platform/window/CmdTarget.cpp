// Message-map lookup, command routing through one target, and CCmdUI on menu items.
#include "platform/window/CmdTarget.h"

#include <QCursor>
#include <QGuiApplication>

#include "platform/window/Menu.h"
#include "platform/window/Wnd.h"

// Looks up handlers in message maps, calls them, and brings menu items up to date by the same
// route. MvUpdateMenuItems walks a popup with one CCmdUI, whose DoUpdate sends it through OnCmdMsg
// to the update handler; the handler calls back into Enable, SetCheck, SetRadio or SetText, which
// act on a menu item or, without a menu, on a window. The wait-cursor calls are separate and share
// one depth counter, so each begin needs its end.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root map holds only the terminating entry and has no base, so a search up the chain ends
    // here.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

// Searches the map itself before its base maps, so the entry of a derived class wins, and within a
// map the first match wins. Commands and notifications match on code and an ID range, reflected
// messages on code without an ID, other messages on their number alone.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    bool command = message == WM_COMMAND || message == WM_NOTIFY;
    bool reflected = message >= WM_REFLECT_BASE && message < MV_MSG_REGISTERED;
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nMessage; ++e) {
            if (command) {
                if (e->nMessage == message && e->nCode == code && id >= e->nID && id <= e->nLastID)
                    return e;
            } else if (reflected) {
                if (e->nMessage == message && e->nCode == code)
                    return e;
            } else if (e->nMessage == MV_MSG_REGISTERED) {
                // A registered message gets its number at run time, so the entry points to the
                // variable holding it. The test for 0 keeps a variable that is still unset from
                // matching message 0.
                if (e->pnMessage && *e->pnMessage == message && message != 0)
                    return e;
            } else if (e->nMessage == message && e->nMessage != WM_COMMAND && e->nMessage != WM_NOTIFY) {
                return e;
            }
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    UINT message = WM_COMMAND;
    UINT code;
    if (nCode == CN_UPDATE_COMMAND_UI) {
        code = static_cast<UINT>(CN_UPDATE_COMMAND_UI);
    } else if (HIWORD(static_cast<DWORD>(nCode)) == WM_NOTIFY) {
        message = WM_NOTIFY;
        // The low word is a signed 16-bit code and is widened with its sign to match the map's
        // entry: 0xFFFE becomes -2, stored as 0xFFFFFFFE.
        code = static_cast<UINT>(static_cast<int>(static_cast<SHORT>(LOWORD(static_cast<DWORD>(nCode)))));
    } else {
        code = static_cast<UINT>(nCode);
    }
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), message, code, nID);
    if (!e)
        return FALSE;
    // With pHandlerInfo the call is only a question: it names the target and runs no handler.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        return TRUE;
    }
    MvMsgCall call;
    call.message = message;
    call.nID = nID;
    call.pExtra = pExtra;
    if (nCode == CN_UPDATE_COMMAND_UI) {
        auto* ui = static_cast<CCmdUI*>(pExtra);
        // Cleared first, so that the command counts as handled unless the handler itself sets the
        // flag again to pass it on.
        ui->m_bContinueRouting = FALSE;
        e->pfn(this, call);
        return !ui->m_bContinueRouting;
    }
    return e->pfn(this, call);
}

namespace {
int g_waitCursorDepth = 0;
}

void CCmdTarget::BeginWaitCursor()
{
    // Only the outermost call pushes a cursor, as the toolkit keeps a stack of overrides; nested
    // calls just count. Without an application object nothing is counted either.
    if (QGuiApplication::instance() && g_waitCursorDepth++ == 0)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void CCmdTarget::EndWaitCursor()
{
    // The depth test comes before the decrement, so a surplus call cannot take the count below 0
    // or pop a cursor set elsewhere.
    if (QGuiApplication::instance() && g_waitCursorDepth > 0 && --g_waitCursorDepth == 0)
        QGuiApplication::restoreOverrideCursor();
}

void CCmdTarget::RestoreWaitCursor()
{
    if (QGuiApplication::instance() && g_waitCursorDepth > 0)
        QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
}

// ---- CCmdUI -------------------------------------------------------------------------------------

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu) {
        if (m_pSubMenu)
            return; // the item that opens a submenu stays usable
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther) {
        m_pOther->EnableWindow(bOn);
    }
    // Tells DoUpdate that the handler has decided, so its own enabling by handler is left out.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu) {
        if (m_pSubMenu)
            return;
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther) {
        constexpr UINT kSetCheck = 0x00F1; // the button control's set-check message
        m_pOther->SendMessage(kSetCheck, static_cast<WPARAM>(nCheck), 0);
    }
}

void CCmdUI::SetRadio(BOOL bOn)
{
    // In a menu a bullet, not a tick: the item is one of a set of choices.
    if (m_pMenu && !m_pSubMenu) {
        // The range is this one item; to clear the bullet, the item to check is given as -1, which
        // lies outside it.
        m_pMenu->CheckMenuRadioItem(m_nIndex, m_nIndex, bOn ? m_nIndex : static_cast<UINT>(-1), MF_BYPOSITION);
        return;
    }
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR text)
{
    if (m_pMenu) {
        if (m_pSubMenu)
            return;
        // ModifyMenu sets the item's state anew, so greying and tick are read first and passed
        // back in with the text.
        UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
    } else if (m_pOther) {
        m_pOther->SetWindowText(text);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler)
{
    if (m_nID == 0 || !pTarget)
        return TRUE;
    m_bEnableChanged = FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // An item whose update handler did not touch enabling, or that has none, is enabled exactly
    // when some handler takes its command. The query passes info, so the command is not carried
    // out.
    if (bDisableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info{nullptr};
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, nullptr, &info));
    }
    return handled;
}

void MvUpdateMenuItems(CCmdTarget* pTarget, CMenu* pPopupMenu, BOOL bDisableIfNoHandler)
{
    if (!pTarget || !pPopupMenu)
        return;
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    state.m_nIndexMax = pPopupMenu->GetMenuItemCount();
    // The index is the field itself because the CCmdUI methods address the menu item by it.
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID == 0)
            continue; // separator
        if (state.m_nID == static_cast<UINT>(-1)) {
            // An item opening a submenu follows the submenu's first command.
            CMenu* sub = pPopupMenu->GetSubMenu(static_cast<int>(state.m_nIndex));
            // Skipped when the submenu starts with a separator or with another submenu, as there
            // is no command to follow.
            if (!sub || (state.m_nID = sub->GetMenuItemID(0)) == 0 || state.m_nID == static_cast<UINT>(-1))
                continue;
            state.m_pSubMenu = sub;
            // The missing-handler rule is off here: Enable ignores items that open a submenu.
            state.DoUpdate(pTarget, FALSE);
        } else {
            state.m_pSubMenu = nullptr;
            constexpr UINT kFirstSystemCommand = 0xF000;
            // System command IDs, from 0xF000 up, are not greyed for want of a handler in the
            // message maps.
            state.DoUpdate(pTarget, bDisableIfNoHandler && state.m_nID < kFirstSystemCommand);
        }
        // The handler may have added or taken items (the recent-file list).
        UINT count = pPopupMenu->GetMenuItemCount();
        if (count != state.m_nIndexMax) {
            // Steps over items the handler added: if item 3 grows into four, the count rises by 3,
            // the index becomes 6 and the loop goes on at 7.
            if (count > state.m_nIndexMax)
                state.m_nIndex += count - state.m_nIndexMax;
            else
                state.m_nIndex -= mv_min(state.m_nIndex + 1, state.m_nIndexMax - count) - 1;
            state.m_nIndexMax = count;
        }
    }
}
