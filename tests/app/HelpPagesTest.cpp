// The help pages against the program they describe: every menu path, button name and key a page
// names is the program's own as its menus, dialogs and accelerators show them; every accelerator is
// in the key table; every dialog has a page that F1 reaches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Afx.h"
#include "platform/shell/HtmlHelp.h"

namespace helppagestest {

namespace fs = std::filesystem;

using ResourceEntry = const MvResourceTable* (*)();

const std::string kHelpDir = std::string(MIROVEL_STAGE_BIN) + "/vantrel.chm";
constexpr UINT kMainMenu = 2128;

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A text as a user reads it: no '&' of an access key ("&&" is one '&'), no shortcut after a tab,
// no colon at the end.
std::string Shown(const CString& raw)
{
    std::string s = raw.GetString();
    s = s.substr(0, s.find('\t'));
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size() && s[i + 1] == '&')
            out += s[++i];
        else if (s[i] != '&')
            out += s[i];
    }
    while (!out.empty() && (out.back() == ':' || out.back() == ' '))
        out.pop_back();
    return out;
}

std::string Unescaped(std::string s)
{
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"&gt;", ">"}, {"&lt;", "<"}, {"&nbsp;", " "}, {"&amp;", "&"}}) {
        for (size_t at; (at = s.find(from)) != std::string::npos;)
            s.replace(at, from.size(), to);
    }
    return s;
}

// What the pages name: the text of each element of a kind, with its page.
struct Named {
    std::string page;
    std::string text;
};
std::vector<Named> NamedIn(const std::map<std::string, std::string>& pages, const std::string& pattern)
{
    std::vector<Named> all;
    const std::regex re(pattern);
    for (const auto& [name, html] : pages)
        for (std::sregex_iterator it(html.begin(), html.end(), re), end; it != end; ++it)
            all.push_back({name, Unescaped((*it)[1].str())});
    return all;
}

// The name of an accelerator's key as the menus write keys ("Ctrl+Shift+S", "Ctrl+=", "F11").
std::string KeyName(const ACCEL& a)
{
    std::string s;
    if (a.fVirt & FCONTROL)
        s += "Ctrl+";
    if (a.fVirt & FSHIFT)
        s += "Shift+";
    if (a.fVirt & FALT)
        s += "Alt+";
    if (!(a.fVirt & FVIRTKEY) || (a.key >= '0' && a.key <= '9') || (a.key >= 'A' && a.key <= 'Z'))
        return s + static_cast<char>(a.key);
    switch (a.key) {
    case VK_OEM_PLUS:
        return s + "=";
    case VK_ADD:
        return s + "+";
    case VK_SUBTRACT:
        return s + "-";
    default:
        break;
    }
    if (a.key >= VK_F1 && a.key <= VK_F1 + 23)
        return s + "F" + std::to_string(a.key - VK_F1 + 1);
    return s + "?" + std::to_string(a.key);
}

class HelpPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* module : {"vantrel.dll", "Image.dll"}) {
            HINSTANCE h = LoadLibrary((std::string(MIROVEL_STAGE_BIN) + "/" + module).c_str());
            ASSERT_NE(h, nullptr) << module;
            m_modules.push_back(h);
            auto entry = reinterpret_cast<ResourceEntry>(GetProcAddress(h, MV_RESOURCE_ENTRY));
            ASSERT_NE(entry, nullptr) << module;
            m_tables.push_back(entry());
        }
        for (const auto& f : fs::directory_iterator(kHelpDir))
            if (f.path().extension() == ".html")
                m_pages[f.path().filename().string()] = ReadAll(f.path());
        ASSERT_GE(m_pages.size(), 10u) << "the help is a guide of several pages in " << kHelpDir;
    }
    void TearDown() override
    {
        for (HINSTANCE h : m_modules)
            FreeLibrary(h);
    }

    std::vector<HINSTANCE> m_modules;
    std::vector<const MvResourceTable*> m_tables;
    std::map<std::string, std::string> m_pages;
};

void AddMenuTexts(const std::vector<MvMenuItem>& items, std::set<std::string>& texts, std::set<std::string>& keys)
{
    for (const MvMenuItem& item : items) {
        texts.insert(Shown(item.text));
        const std::string raw = item.text.GetString();
        if (const size_t tab = raw.find('\t'); tab != std::string::npos)
            keys.insert(raw.substr(tab + 1));
        AddMenuTexts(item.items, texts, keys);
    }
}

TEST_F(HelpPages, EveryMenuPathButtonAndKeyTheyNameIsTheProgramsOwn)
{
    // The main menu's paths.
    const MvMenuResource* main = MvFindMenu(m_modules[0], kMainMenu);
    ASSERT_NE(main, nullptr);
    const auto paths = NamedIn(m_pages, R"(<span class="menu">(.*?)</span>)");
    ASSERT_GT(paths.size(), 50u);
    for (const Named& n : paths) {
        const std::vector<MvMenuItem>* level = &main->items;
        const MvMenuItem* found = nullptr;
        std::string rest = n.text;
        std::string walked;
        while (!rest.empty()) {
            const size_t sep = rest.find(" > ");
            const std::string part = rest.substr(0, sep);
            rest = sep == std::string::npos ? std::string() : rest.substr(sep + 3);
            found = nullptr;
            for (const MvMenuItem& item : *level)
                if (!item.IsSeparator() && Shown(item.text) == part)
                    found = &item;
            if (!found) {
                ADD_FAILURE() << n.page << " names \"" << n.text << "\": no \"" << part << "\" in "
                              << (walked.empty() ? "the menu bar" : walked);
                break;
            }
            walked += (walked.empty() ? "" : " > ") + part;
            level = &found->items;
        }
    }

    // Buttons, fields, dialogs, toolbar buttons and the items of every menu (context menus too).
    std::set<std::string> ui, keys;
    for (const MvResourceTable* t : m_tables) {
        for (const auto& [id, dlg] : t->dialogs) {
            ui.insert(Shown(dlg.caption));
            for (const MvDialogControl& c : dlg.controls)
                ui.insert(Shown(c.text));
        }
        for (const auto& [id, menu] : t->menus)
            AddMenuTexts(menu.items, ui, keys);
        // A toolbar button's name is its prompt's second line.
        for (const auto& [id, text] : t->strings) {
            const std::string s = text.GetString();
            if (const size_t nl = s.find('\n'); nl != std::string::npos && s.find('\n', nl + 1) == std::string::npos)
                ui.insert(s.substr(nl + 1));
        }
    }
    // The colour popup's two buttons take their texts at run time.
    for (UINT id : {24500u, 24501u}) {
        const CString* text = MvFindString(m_modules[0], id);
        ASSERT_NE(text, nullptr) << id;
        ui.insert(Shown(*text));
    }
    const auto names = NamedIn(m_pages, R"(<span class="ui">(.*?)</span>)");
    ASSERT_GT(names.size(), 30u);
    for (const Named& n : names)
        EXPECT_TRUE(ui.count(n.text)) << n.page << " names \"" << n.text << "\", which no dialog, menu or button shows";

    // Keys: the accelerators, the keys the menus show, and those the program's code reads (the page
    // view's, the dialogs', the folder tree's and the colour popup's).
    for (const MvResourceTable* t : m_tables)
        for (const auto& [id, table] : t->accelerators)
            for (const ACCEL& a : table.entries)
                keys.insert(KeyName(a));
    for (const char* k : {"Shift", "Tab", "Left", "Right", "Up", "Down", "Enter", "Escape", "Space", "Backspace",
                          "F1", "Alt", "Ctrl+Shift+Z"})
        keys.insert(k);
    const auto named = NamedIn(m_pages, R"(<kbd>(.*?)</kbd>)");
    ASSERT_GT(named.size(), 30u);
    for (const Named& n : named)
        EXPECT_TRUE(keys.count(n.text)) << n.page << " names the key \"" << n.text << "\", which the program has not";
}

TEST_F(HelpPages, EveryAcceleratorIsInTheKeyTable)
{
    ASSERT_TRUE(m_pages.count("keys.html"));
    const std::string& html = m_pages["keys.html"];
    const size_t from = html.find("<table class=\"keys\">");
    ASSERT_NE(from, std::string::npos) << "keys.html has no key table";
    const std::map<std::string, std::string> table{{"keys.html", html.substr(from, html.find("</table>", from) - from)}};
    std::set<std::string> listed;
    for (const Named& n : NamedIn(table, R"(<kbd>(.*?)</kbd>)"))
        listed.insert(n.text);
    size_t count = 0;
    for (const MvResourceTable* t : m_tables)
        for (const auto& [id, accel] : t->accelerators)
            for (const ACCEL& a : accel.entries) {
                ++count;
                EXPECT_TRUE(listed.count(KeyName(a))) << KeyName(a) << " (command " << a.cmd << ") is not in the key table";
            }
    EXPECT_GT(count, 5u);
}

TEST_F(HelpPages, EveryDialogHasAPageThatF1Reaches)
{
    for (const MvResourceTable* t : m_tables)
        for (const auto& [id, dlg] : t->dialogs) {
            if (dlg.caption.IsEmpty())
                continue; // a page or strip inside another dialog, or a pane
            const CString page = HelpTopicPage(kHelpDir.c_str(), kDialogHelpBase + id);
            EXPECT_FALSE(page.IsEmpty()) << "the dialog \"" << dlg.caption.GetString() << "\" (" << id << ") has no page";
            if (!page.IsEmpty()) {
                const std::string file = std::string(page.GetString()).substr(0, std::string(page.GetString()).find('#'));
                EXPECT_TRUE(m_pages.count(file)) << dlg.caption.GetString() << " -> " << page.GetString();
            }
        }
    // A number without a line has no page.
    EXPECT_TRUE(HelpTopicPage(kHelpDir.c_str(), kDialogHelpBase + 0xFFFF).IsEmpty());
}

} // namespace helppagestest
