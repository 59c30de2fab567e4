// Common dialogs on the toolkit's file, colour and folder dialogs, answerable by the modal hook.
#include <QColorDialog>
#include <QFileDialog>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeView>
#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/gdi/QtSurface.h"
#include "platform/shell/Volumes.h"
#include "platform/window/CommonDlg.h"
#include "platform/window/CtrlImpl.h"
#include "platform/window/FileDlgImpl.h"

namespace mvcdlg {

namespace {

// The question that AskHook is putting to the modal hook on this thread, null at other times. A
// dialog fills an MvCommonDialogQuestion, the hook sees it as an MvModalQuestion, and
// MvAsCommonDialog uses this pointer to get back to the full type.
thread_local MvCommonDialogQuestion* t_current = nullptr;

// Puts the earlier question back when the scope ends, on an exception too. If a hook opens a
// second common dialog while it answers the first, the first is current again once the second is
// done.
struct Current {
    explicit Current(MvCommonDialogQuestion* q) : saved(t_current) { t_current = q; }
    ~Current() { t_current = saved; }
    MvCommonDialogQuestion* saved;
};

} // namespace

// False means that no hook took the question, and callers then turn to the toolkit's dialog. The
// hook writes its choice into q itself, so q must not be a throwaway copy.
bool AskHook(MvCommonDialogQuestion& q, int* answer)
{
    Current cur(&q);
    return MvAskModalHook(q, answer);
}

// A typed path that starts at the root or the home folder is meant to stand alone, so rows still
// selected in the list are dropped before the toolkit collects the choice. The children are found
// by the object names Qt's own file dialog gives them; if one is absent, the step is skipped.
void CFileDialogWidget::accept()
{
    const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString typed = name ? name->text().trimmed() : QString();
    if (typed.startsWith(QLatin1Char('/')) || typed.startsWith(QLatin1Char('~')))
        if (auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView")); list && list->selectionModel())
            list->selectionModel()->clearSelection();
    QFileDialog::accept();
}

void CFileDialogWidget::done(int result)
{
    // Returning without calling the base keeps the dialog open, which is how a refused choice lets
    // the user try again. Only acceptance is put to the callback; cancelling goes straight
    // through.
    if (result == QDialog::Accepted && accepting && !accepting())
        return;
    QFileDialog::done(result);
}

void CFileDialogWidget::showEvent(QShowEvent* e)
{
    QFileDialog::showEvent(e);
    auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // A dialog can be shown more than once, and a second pair of connections would run the
    // handlers twice. If the name field is not found, m_watching stays false and the next show
    // tries again.
    if (m_watching || !name)
        return;
    m_watching = true;
    // A key's edit is told before the change it makes; whatever the toolkit does about that change
    // (the list following the text, and the list writing its names back) comes in between.
    connect(name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_edited = text;
        m_editing = true;
    });
    connect(name, &QLineEdit::textChanged, this, [this, name](const QString& text) {
        // Traced: typing "re" sets m_edited; the list selects report.txt and writes that into the
        // field, whose nested signal carries "report.txt" and is ignored here. Then the signal for
        // "re" arrives while the field shows report.txt, and that mismatch is what gets repaired.
        if (!m_editing || text != m_edited)
            return;
        // Cleared before the field is written below, because setText sends textChanged with the
        // same text again and would otherwise come back into the repair.
        m_editing = false;
        if (name->text() == m_edited)
            return;
        // The typed text was written over: the list's selection followed the typing, so it is
        // taken off, and the field shows again what was typed. The dialog sees that text (its Open
        // button follows it) while the list does not write back.
        auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView"));
        if (!list || !list->selectionModel())
            return;
        // Done before the signals are blocked, so that the views and the dialog learn of the
        // deselection. The block then covers just the setText, and the field's own signal still
        // gets out.
        list->selectionModel()->clearSelection();
        const QSignalBlocker quiet(list->selectionModel());
        name->setText(m_edited);
    });
}

bool ToolkitCanAsk()
{
    // Must come first: the platform name is known only once the application object exists. Qt's
    // offscreen platform shows nothing, so a dialog there would wait for an answer that nobody can
    // give.
    mvwin::EnsureToolkit();
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

// Null when there is no owner or its window is not known; the dialog then opens without a parent.
QWidget* OwnerWidget(CWnd* owner)
{
    auto rec = mvwin::FindWnd(owner ? owner->GetSafeHwnd() : nullptr);
    return rec ? rec->outer : nullptr;
}

// Turns pairs of description and patterns into Qt's form. "Text (*.txt)|*.txt|All|*.*||" gives
// "Text (*.txt)" and "All (*.*)": the first already ends in its patterns, the second gets them
// added. An empty description ends the list, and a description without patterns after it is
// dropped. Entry i of the result belongs to filter index i + 1.
QStringList NameFilters(const CString& filter)
{
    QStringList parts = QString::fromUtf8(filter.GetString()).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString pats = parts[i + 1];
        pats.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that already shows its patterns is taken as it stands.
        if (parts[i].endsWith(QStringLiteral("(%1)").arg(pats)))
            out << parts[i];
        else
            out << QStringLiteral("%1 (%2)").arg(parts[i], pats);
    }
    return out;
}

CString FilterExtension(const CString& filter, int index)
{
    QStringList parts = QString::fromUtf8(filter.GetString()).split(QLatin1Char('|'));
    // Filter indexes count from 1, and patterns sit at the odd places of the split string: index 1
    // reads part 1, index 2 reads part 3.
    int at = (index - 1) * 2 + 1;
    if (index < 1 || at >= parts.size() || parts[at - 1].isEmpty())
        return CString();
    QString first = parts[at].section(QLatin1Char(';'), 0, 0).trimmed();
    if (!first.startsWith(QLatin1String("*.")))
        return CString();
    // Only the first pattern counts, and only if it names a fixed extension: "*.jpg;*.jpeg" gives
    // jpg, while "*.*" leaves "*" and gives none.
    QString ext = first.mid(2);
    if (ext.isEmpty() || ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?')))
        return CString();
    return mvctl::FromQ(ext);
}

// The extension a name without one gets: that of the chosen type, else the default one; only
// when the caller gave a default extension.
CString DefaultExtension(const MvCommonDialogQuestion& q, int filterIndex)
{
    if (q.defExt.IsEmpty())
        return CString();
    // With a default of txt, a chosen type of *.csv gives csv and *.* falls back to txt.
    CString ext = FilterExtension(q.filter, filterIndex);
    return ext.IsEmpty() ? q.defExt : ext;
}

CString Caption(const MvCommonDialogQuestion& q)
{
    // Titled by what it does, never by the program's name.
    return !q.caption.IsEmpty() ? q.caption : CString(q.openFile ? "Open" : "Save As");
}

// False means there was nothing to say; the hook loop in CFileDialog::DoModal then cancels instead
// of asking again.
bool SayRefused(const MvCommonDialogQuestion& q, const CString& refusal, QWidget* over)
{
    if (refusal.IsEmpty())
        return false;
    MvModalQuestion box;
    box.kind = MV_MODAL_MESSAGEBOX;
    box.text = refusal;
    box.caption = Caption(q);
    box.type = MB_OK | MB_ICONEXCLAMATION;
    // With a widget given, the box opens over it; otherwise the innermost modal window becomes its
    // owner.
    if (!over)
        box.owner = mvwin::InnermostModalWindow();
    mvwin::AskMessageBox(box, over);
    return true;
}

void Configure(QFileDialog& dlg, const MvCommonDialogQuestion& q)
{
    dlg.setWindowTitle(QString::fromUtf8(Caption(q).GetString()));
    // The detail columns (size, type, date) as wide as what they show; the name takes the rest.
    if (auto* tree = dlg.findChild<QTreeView*>()) {
        QHeaderView* header = tree->header();
        // Qt stretches the last column by default, which would compete with the name column for
        // the spare width. The mode for all columns has to be set before that of column 0, or it
        // would overwrite it.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    dlg.setAcceptMode(q.openFile ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Saving accepts any name. For opening, multiple selection is tested first, so it brings Qt's
    // existing-files mode with it even when OFN_FILEMUSTEXIST is not set.
    dlg.setFileMode(!q.openFile                        ? QFileDialog::AnyFile
                    : (q.flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                    : (q.flags & OFN_FILEMUSTEXIST)    ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !(q.flags & OFN_OVERWRITEPROMPT));
    QStringList filters = NameFilters(q.filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // The index counts from 1, and one out of range leaves the toolkit's own preselection.
        if (q.filterIndex >= 1 && q.filterIndex <= filters.size())
            dlg.selectNameFilter(filters[q.filterIndex - 1]);
    }
    // The folder is set before the file: a relative name is then taken in that folder, and a full
    // path can still move the dialog to its own.
    if (!q.initialDir.IsEmpty())
        dlg.setDirectory(QString::fromUtf8(q.initialDir.GetString()));
    if (!q.fileName.IsEmpty())
        dlg.selectFile(QString::fromUtf8(q.fileName.GetString()));
    // The suffix follows the chosen type.
    auto suffixFor = [q, filters](int index) {
        return QString::fromUtf8(DefaultExtension(q, index).GetString());
    };
    dlg.setDefaultSuffix(suffixFor(q.filterIndex));
    QFileDialog* d = &dlg;
    // The slot runs after this function has returned, so the filters and the question are held as
    // copies. A type not in the list gives -1 + 1 = 0, for which DefaultExtension falls back to
    // the caller's extension.
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [d, filters, suffixFor](const QString& f) {
        d->setDefaultSuffix(suffixFor(static_cast<int>(filters.indexOf(f)) + 1));
    });
}

bool TakeChoice(const QFileDialog& dlg, MvCommonDialogQuestion& q)
{
    QStringList chosen = dlg.selectedFiles();
    if (chosen.isEmpty())
        return false;
    q.fileName = mvctl::FromQ(chosen.front());
    // The question may still hold names from an earlier answer, which must not be mixed with the
    // new ones. The first name goes to fileName and only the rest go here.
    q.files.clear();
    for (int i = 1; i < chosen.size(); ++i)
        q.files.push_back(mvctl::FromQ(chosen[i]));
    // Found by comparing text, so of two identical filters the first is reported, and without
    // filters the index is 0.
    q.filterIndex = static_cast<int>(NameFilters(q.filter).indexOf(dlg.selectedNameFilter())) + 1;
    return true;
}

} // namespace mvcdlg

CString MvFileDialogStartFolder(LPCTSTR lpszRemembered, LPCTSTR lpszNotThis)
{
    namespace fs = std::filesystem;
    // The calls that take ec report failure by returning false and do not throw, so an unreadable
    // or missing path just moves on to the next choice.
    std::error_code ec;
    CString remembered = lpszRemembered ? lpszRemembered : "";
    // A remembered file stands for its folder; a path that is gone stands for none.
    if (!remembered.IsEmpty() && fs::is_regular_file(remembered.GetString(), ec))
        remembered = fs::path(remembered.GetString()).parent_path().c_str();
    const CString notThis = lpszNotThis ? lpszNotThis : "";
    // Compares the folders themselves, not their spelling, so a link to lpszNotThis also counts. A
    // remembered file has already been reduced to its folder by now.
    const bool standsForNone = !remembered.IsEmpty() && !notThis.IsEmpty() &&
                               fs::equivalent(remembered.GetString(), notThis.GetString(), ec);
    if (!remembered.IsEmpty() && fs::is_directory(remembered.GetString(), ec) && !standsForNone)
        return remembered;
    // The first of pictures, documents and home that exists wins. If none does, the result is
    // empty and Configure leaves the toolkit's folder alone.
    for (const CString& user :
         {MvGetUserFolder("PICTURES", "Pictures"), MvGetUserFolder("DOCUMENTS", "Documents"), MvGetHomeFolder()})
        if (!user.IsEmpty() && fs::is_directory(user.GetString(), ec))
            return user;
    return CString();
}

MvCommonDialogQuestion* MvAsCommonDialog(MvModalQuestion& question)
{
    // Compares addresses, so only the very object now being asked is recognised. A message box
    // raised meanwhile is another object and gives null, as does a call with no question current.
    return &question == static_cast<MvModalQuestion*>(mvcdlg::t_current) ? mvcdlg::t_current : nullptr;
}

// ---- files -------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog), m_strFilter(lpszFilter ? lpszFilter : ""),
      m_strDefExt(lpszDefExt ? lpszDefExt : ""), m_strFileName(lpszFileName ? lpszFileName : "")
{
    m_pParentWnd = pParentWnd;
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = dwFlags;
    m_ofn.nFilterIndex = 1;
    // Points into m_strDefExt, so it is valid only while that string is unchanged.
    m_ofn.lpstrDefExt = m_strDefExt.IsEmpty() ? nullptr : m_strDefExt.GetString();
}

// Flags, start folder, title and filter index are read from m_ofn now, so a caller may set them
// between construction and DoModal. Name, filter and default extension come from the members.
MvCommonDialogQuestion CFileDialog::MakeQuestion() const
{
    MvCommonDialogQuestion q;
    q.kind = MV_MODAL_FILEDIALOG;
    q.openFile = m_bOpenFileDialog;
    q.fileName = m_strFileName;
    q.filter = m_strFilter;
    q.flags = m_ofn.Flags;
    q.defExt = m_strDefExt;
    q.initialDir = MvFileDialogStartFolder(m_ofn.lpstrInitialDir);
    q.caption = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "";
    q.filterIndex = m_ofn.nFilterIndex ? static_cast<int>(m_ofn.nFilterIndex) : 1;
    return q;
}

// Templates or hooks with OFN_EXPLORER go to a runner of their own. Otherwise the modal hook is
// asked first and the toolkit's dialog is opened only if no hook answers; on both of these ways
// CompleteChoice must pass before TakeChoice stores the result.
INT_PTR CFileDialog::DoModal()
{
    if ((m_ofn.Flags & OFN_EXPLORER) && (m_ofn.Flags & (OFN_ENABLEHOOK | OFN_ENABLETEMPLATE)))
        return MvRunFileDialogWithChild(*this);
    MvCommonDialogQuestion q = MakeQuestion();
    // A choice the flags forbid is told, and the dialog stays: the hook is asked again.
    for (int refusals = 0; refusals < mvcdlg::kMaxRefusals; ++refusals) {
        // Starts each round as cancelled, so a hook that takes the question without setting an
        // answer cancels. After a refusal q still holds the refused name, with any extension added
        // to it.
        int answer = IDCANCEL;
        if (!mvcdlg::AskHook(q, &answer))
            break;
        if (answer != IDOK)
            return IDCANCEL;
        CString refusal;
        if (CompleteChoice(q, refusal)) {
            TakeChoice(q);
            return IDOK;
        }
        if (!mvcdlg::SayRefused(q, refusal, nullptr))
            return IDCANCEL;
        // Stops a hook that gives the same forbidden answer again and again; without a limit this
        // loop would not end.
        if (refusals + 1 == mvcdlg::kMaxRefusals) {
            std::fprintf(stderr, "mirovel: file dialog: %d refused answers\n", mvcdlg::kMaxRefusals);
            return IDCANCEL;
        }
    }
    if (!mvcdlg::ToolkitCanAsk())
        return IDCANCEL; // nobody can choose
    mvcdlg::CFileDialogWidget dlg(mvcdlg::OwnerWidget(m_pParentWnd));
    mvcdlg::Configure(dlg, q);
    // Called from CFileDialogWidget::done while the dialog is still open. It works on a copy, so a
    // refused choice leaves q as it was, and q receives the name only after its extension and
    // checks are complete.
    dlg.accepting = [&] {
        MvCommonDialogQuestion chosen = q;
        CString refusal;
        if (!mvcdlg::TakeChoice(dlg, chosen))
            return false;
        if (!CompleteChoice(chosen, refusal)) {
            mvcdlg::SayRefused(chosen, refusal, &dlg);
            return false;
        }
        q = chosen;
        return true;
    };
    if (mvwin::ExecServingMessages(dlg) != QDialog::Accepted)
        return IDCANCEL;
    TakeChoice(q);
    return IDOK;
}

// Finishes the name in q and tests it against the flags. FALSE with an empty refusal means no name
// was given; otherwise refusal holds the text to show.
BOOL CFileDialog::CompleteChoice(MvCommonDialogQuestion& q, CString& refusal) const
{
    namespace fs = std::filesystem;
    if (q.fileName.IsEmpty())
        return FALSE;
    // A name without an extension gets that of the chosen type, or the default one.
    fs::path p(q.fileName.GetString());
    CString ext = mvcdlg::DefaultExtension(q, q.filterIndex);
    // With the extension txt, "report" becomes "report.txt" and "report.csv" stays. Only the first
    // name is completed, not those in q.files.
    if (!ext.IsEmpty() && !p.has_extension())
        q.fileName += CString(".") + ext;
    // Built again because the checks below must see the name with its extension.
    p = fs::path(q.fileName.GetString());
    // The dialog never hands back a name its flags forbid.
    std::error_code ec;
    if ((q.flags & OFN_PATHMUSTEXIST) && p.has_parent_path() && !fs::is_directory(p.parent_path(), ec)) {
        // The nearest part of the name that is there tells which: a file where a folder should be,
        // or a folder that is missing.
        fs::path there = p.parent_path();
        // For /a/b/c/x.txt where /a/b is a file, the walk goes from /a/b/c to /a/b and stops, and
        // the message names /a/b as no folder. The last test ends the walk at the root, whose
        // parent is itself.
        while (!fs::exists(there, ec) && there.has_parent_path() && there != there.parent_path())
            there = there.parent_path();
        if (fs::exists(there, ec) && !fs::is_directory(there, ec))
            refusal.Format("\"%s\" is not a folder.\nCheck the name and try again.", there.c_str());
        else
            refusal.Format("The folder \"%s\" does not exist.\nCheck the name and try again.",
                           p.parent_path().c_str());
        return FALSE;
    }
    if (m_bOpenFileDialog && (q.flags & OFN_FILEMUSTEXIST)) {
        // With multiple selection the first name and the others are tested alike, and the first
        // missing one refuses the whole choice.
        std::vector<CString> all{q.fileName};
        all.insert(all.end(), q.files.begin(), q.files.end());
        for (const CString& f : all)
            if (!fs::exists(fs::path(f.GetString()), ec)) {
                refusal.Format("The file \"%s\" does not exist.\nCheck the name and try again.",
                               f.GetString());
                return FALSE;
            }
    }
    return TRUE;
}

void CFileDialog::TakeChoice(const MvCommonDialogQuestion& q)
{
    m_strFileName = q.fileName;
    m_files = q.files;
    // A choice made without filters comes with index 0, which is raised to 1, the lowest index the
    // structure uses here.
    m_ofn.nFilterIndex = static_cast<DWORD>(mv_max(1, q.filterIndex));
}

CString CFileDialog::GetPathName() const
{
    return m_strFileName;
}
CString CFileDialog::GetFileName() const
{
    return CString(std::filesystem::path(m_strFileName.GetString()).filename().string().c_str());
}
CString CFileDialog::GetFileExt() const
{
    std::string e = std::filesystem::path(m_strFileName.GetString()).extension().string();
    // Skips the dot: "a.tar.gz" gives "gz", while GetFileTitle gives "a.tar".
    return CString(e.empty() ? "" : e.c_str() + 1);
}
CString CFileDialog::GetFileTitle() const
{
    return CString(std::filesystem::path(m_strFileName.GetString()).stem().string().c_str());
}
CString CFileDialog::GetFolderPath() const
{
    return CString(std::filesystem::path(m_strFileName.GetString()).parent_path().string().c_str());
}
POSITION CFileDialog::GetStartPosition() const
{
    // A position is the index of the name plus 1, cast to a pointer, because null has to mean that
    // there are no more names.
    return m_strFileName.IsEmpty() ? nullptr : reinterpret_cast<POSITION>(static_cast<UINT_PTR>(1));
}
CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    // With two names in m_files the positions run 1, 2, 3, null: 1 gives m_strFileName, 2 and 3
    // give m_files[0] and m_files[1]. A null position wraps to a huge index, which gives an empty
    // string and stays null.
    size_t i = reinterpret_cast<UINT_PTR>(pos) - 1;
    CString out = i == 0 ? m_strFileName : (i - 1 < m_files.size() ? m_files[i - 1] : CString());
    pos = i < m_files.size() ? reinterpret_cast<POSITION>(static_cast<UINT_PTR>(i + 2)) : nullptr;
    return out;
}

// ---- colours -----------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : m_color(clrInit)
{
    m_pParentWnd = pParentWnd;
    m_cc.Flags = dwFlags | CC_RGBINIT;
    m_cc.rgbResult = clrInit;
    // Points at the shared array by default. A caller may set its own before DoModal, but it must
    // have 16 entries, as the loops there read and write that many.
    m_cc.lpCustColors = GetSavedCustomColors();
}

COLORREF* CColorDialog::GetSavedCustomColors()
{
    // One array for the whole process, so custom colours picked in one dialog are offered by the
    // next. It starts out all white.
    static COLORREF colors[16] = {
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
    return colors;
}

INT_PTR CColorDialog::DoModal()
{
    MvCommonDialogQuestion q;
    q.kind = MV_MODAL_COLORDIALOG;
    q.flags = m_cc.Flags;
    q.color = m_cc.rgbResult;
    // The hook gets the array itself, so what it changes there stays even if it then cancels. The
    // toolkit's way writes the array only after acceptance.
    q.customColors = m_cc.lpCustColors;
    int answer = IDCANCEL;
    if (!mvcdlg::AskHook(q, &answer)) {
        if (!mvcdlg::ToolkitCanAsk())
            return IDCANCEL;
        QColorDialog dlg(MvToQColor(q.color), mvcdlg::OwnerWidget(m_pParentWnd));
        // Qt keeps custom colours per program and not per dialog, so they are loaded before the
        // dialog runs and read back afterwards.
        if (q.customColors)
            for (int i = 0; i < 16; ++i)
                QColorDialog::setCustomColor(i, MvToQColor(q.customColors[i]));
        if (mvwin::ExecServingMessages(dlg) != QDialog::Accepted)
            return IDCANCEL;
        q.color = MvFromQColor(dlg.currentColor());
        if (q.customColors)
            for (int i = 0; i < 16; ++i)
                q.customColors[i] = MvFromQColor(QColorDialog::customColor(i));
        answer = IDOK;
    }
    if (answer != IDOK)
        return IDCANCEL;
    // Keeps the three colour bytes and clears the top one: 0x02FF8000 becomes 0x00FF8000. Both
    // members are set, so the structure and the object report the same colour.
    m_color = m_cc.rgbResult = q.color & 0x00FFFFFF;
    return IDOK;
}
