// File, colour and folder dialogs answered through the modal hook.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLineEdit>

#include <filesystem>
#include <functional>

#include "platform/Afx.h"
#include "platform/window/FileDlgImpl.h"
#include "platform/window/WndImpl.h"
#include "tests/common/MessagePump.h"
#include "tests/common/TestSupport.h"

namespace commondlgtest {

// Answers common dialogs for as long as it lives and records which kinds were asked. The hook is
// one global slot that the destructor empties rather than restores, so keep one of these at a
// time; the lambda also holds this, so the object must stay where it was built.
struct CommonHook {
    explicit CommonHook(std::function<int(MvCommonDialogQuestion&)> answer)
    {
        MvSetModalHook([this, answer](MvModalQuestion& q) {
            MvCommonDialogQuestion* c = MvAsCommonDialog(q);
            // Other questions, such as a message box telling that a file is missing, are passed on
            // and leave no trace in kinds.
            if (!c)
                return MV_MODAL_ASK_USER;
            // Noted before the answer is worked out, so cancelled dialogs are counted too.
            kinds.push_back(c->kind);
            return answer(*c);
        });
    }
    ~CommonHook() { MvSetModalHook(nullptr); }
    std::vector<int> kinds;
};

// Pairs of a description and its patterns, parted by bars and closed by a double bar. Filter
// indices count from 1, so 2 means the Jpg entry.
const char* const kPictureFilter = "Bmp Files (*.bmp)|*.bmp|Jpg Files (*.jpg)|*.jpg;*.jpeg||";

TEST(CommonDialogTest, FileDialogGivesPathAndFilterIndex)
{
    std::string dir = mvtest::MakeTempDir("files");
    ASSERT_TRUE(mvtest::WriteFile(dir + "/photo.jpg", "x"));
    CString seenFilter, seenName;
    DWORD seenFlags = 0;
    int seenIndex = 0;
    CommonHook hook([&](MvCommonDialogQuestion& q) {
        // What the dialog put into the question is copied first, because the lines below overwrite
        // the same fields with the user's answer.
        seenFilter = q.filter;
        seenName = q.fileName;
        seenFlags = q.flags;
        seenIndex = q.filterIndex;
        q.fileName = CString(dir.c_str()) + "/photo.jpg";
        q.filterIndex = 2;
        return IDOK;
    });
    CFileDialog dlg(TRUE, "bmp", "untitled", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kPictureFilter);
    // Set before DoModal so that the question carries it; after the run the same field holds the
    // filter the user chose.
    dlg.m_ofn.nFilterIndex = 1;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(hook.kinds, std::vector<int>{MV_MODAL_FILEDIALOG});
    EXPECT_EQ(seenFilter, kPictureFilter);
    EXPECT_EQ(seenName, "untitled");
    EXPECT_EQ(seenFlags, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);
    EXPECT_EQ(seenIndex, 1);
    // All the name parts come from the one path answered: the extension is given without its dot,
    // and the title is the file name without the extension.
    EXPECT_EQ(dlg.GetPathName(), CString(dir.c_str()) + "/photo.jpg");
    EXPECT_EQ(dlg.GetFileName(), "photo.jpg");
    EXPECT_EQ(dlg.GetFileExt(), "jpg");
    EXPECT_EQ(dlg.GetFileTitle(), "photo");
    EXPECT_EQ(dlg.m_ofn.nFilterIndex, 2u);
}

TEST(CommonDialogTest, FileDialogKeepsItsFlagsPromises)
{
    std::string dir = mvtest::MakeTempDir("flags");
    struct Case {
        BOOL open;
        DWORD flags;
        std::string answer;
        INT_PTR result;
        std::string path; // expected path when accepted
    };
    // The default extension is bmp. "/out" has none and becomes "/out.bmp"; "/out.png" has one and
    // keeps it, even though the filter does not list png.
    const Case cases[] = {
        // A name without an extension gets the default one.
        {FALSE, OFN_PATHMUSTEXIST, dir + "/out", IDOK, dir + "/out.bmp"},
        {FALSE, OFN_PATHMUSTEXIST, dir + "/out.png", IDOK, dir + "/out.png"},
    };
    for (const Case& c : cases) {
        // Built anew for each case and gone at the end of the round, so the references it captures
        // cannot outlive the case.
        CommonHook hook([&](MvCommonDialogQuestion& q) {
            EXPECT_EQ(q.openFile, c.open);
            q.fileName = c.answer.c_str();
            return IDOK;
        });
        CFileDialog dlg(c.open, "bmp", nullptr, c.flags, kPictureFilter);
        EXPECT_EQ(dlg.DoModal(), c.result) << c.answer;
        if (c.result == IDOK) {
            EXPECT_EQ(dlg.GetPathName(), c.path.c_str()) << c.answer;
        }
    }
}

// The dialog never hands back what its flags forbid: it says why and stays, so that the user may
// choose again or cancel.
TEST(CommonDialogTest, AChoiceTheFlagsForbidIsToldAndTheDialogStays)
{
    const std::string dir = mvtest::MakeTempDir("refused");
    ASSERT_TRUE(mvtest::WriteFile(dir + "/there.bmp", "x"));
    struct Case {
        BOOL open;
        DWORD flags;
        std::string forbidden;
        std::string told;
        std::string then; // the next answer; empty: Cancel
    };
    const Case cases[] = {
        {TRUE, OFN_FILEMUSTEXIST, dir + "/missing.bmp",
         "The file \"" + dir + "/missing.bmp\" does not exist.\nCheck the name and try again.", ""},
        {TRUE, OFN_FILEMUSTEXIST, dir + "/missing.bmp",
         "The file \"" + dir + "/missing.bmp\" does not exist.\nCheck the name and try again.",
         dir + "/there.bmp"},
        {FALSE, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, dir + "/nofolder/out.jpg",
         "The folder \"" + dir + "/nofolder\" does not exist.\nCheck the name and try again.", ""},
        {FALSE, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, dir + "/nofolder/out.jpg",
         "The folder \"" + dir + "/nofolder\" does not exist.\nCheck the name and try again.",
         dir + "/out.jpg"},
        // A file where a folder should be is named as such, however deep the name goes on.
        {FALSE, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, dir + "/there.bmp/out.jpg",
         "\"" + dir + "/there.bmp\" is not a folder.\nCheck the name and try again.", dir + "/out.jpg"},
        {FALSE, OFN_PATHMUSTEXIST, dir + "/there.bmp/deeper/out.jpg",
         "\"" + dir + "/there.bmp\" is not a folder.\nCheck the name and try again.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forbidden + " then " + (c.then.empty() ? "Cancel" : c.then));
        std::vector<std::string> asked;
        CString caption;
        UINT type = 0;
        // Set directly rather than through CommonHook, because this test must answer the message
        // boxes as well and keep both sorts of question in one sequence.
        MvSetModalHook([&](MvModalQuestion& q) {
            if (MvCommonDialogQuestion* f = MvAsCommonDialog(q)) {
                asked.push_back("file");
                // The entry was pushed just above, so a size of 1 means the first file question.
                // After a refusal the list already holds "file" and the box, and the second file
                // question makes it 3.
                const bool first = asked.size() == 1;
                if (!first && c.then.empty())
                    return IDCANCEL;
                f->fileName = (first ? c.forbidden : c.then).c_str();
                return IDOK;
            }
            asked.push_back(std::string("box: ") + q.text.GetString());
            caption = q.caption;
            type = q.type;
            return IDOK;
        });
        CFileDialog dlg(c.open, "bmp", nullptr, c.flags, kPictureFilter);
        const INT_PTR result = dlg.DoModal();
        // Cleared before the checks, since the lambda refers to locals of this round.
        MvSetModalHook(nullptr);
        // The whole sequence is compared: a refusal without a message, a second box, or a dialog
        // that closes after the first box would each give a different list.
        EXPECT_EQ(asked, (std::vector<std::string>{"file", "box: " + c.told, "file"}));
        // The message box carries the title of the dialog that refused the name, which depends on
        // whether it opens or saves.
        EXPECT_EQ(caption, c.open ? "Open" : "Save As");
        EXPECT_EQ(type, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(result, c.then.empty() ? IDCANCEL : IDOK);
        if (!c.then.empty())
            EXPECT_EQ(dlg.GetPathName(), c.then.c_str());
        // Refusing a path in a missing folder must not create that folder as a side effect.
        EXPECT_FALSE(std::filesystem::exists(dir + "/nofolder"));
    }
}

TEST(CommonDialogTest, MultipleSelectionHandsBackOnlyFilesThatExist)
{
    std::string dir = mvtest::MakeTempDir("multi");
    ASSERT_TRUE(mvtest::WriteFile(dir + "/a.jpg", "x"));
    ASSERT_TRUE(mvtest::WriteFile(dir + "/b.jpg", "x"));
    struct Case {
        std::string second;
        INT_PTR result;
    };
    // The first file exists in both cases; one missing file among the rest is enough to have the
    // whole selection refused.
    const Case cases[] = {{dir + "/b.jpg", IDOK}, {dir + "/gone.jpg", IDCANCEL}};
    for (const Case& c : cases) {
        // Told that a file is gone, the user cancels.
        int asked = 0;
        CommonHook hook([&](MvCommonDialogQuestion& q) {
            // The first question gets the two files. If one is missing the dialog asks again, and
            // this second question is cancelled, which ends the run with IDCANCEL.
            if (asked++ > 0)
                return IDCANCEL;
            // The first selected file goes into fileName and the further ones into files.
            q.fileName = (dir + "/a.jpg").c_str();
            q.files = {CString(c.second.c_str())};
            return IDOK;
        });
        CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, kPictureFilter);
        ASSERT_EQ(dlg.DoModal(), c.result) << c.second;
        if (c.result != IDOK)
            continue;
        // GetNextPathName returns the path at pos and moves pos on. It is still set after the
        // first file and null after the second, so exactly two paths are handed back.
        POSITION pos = dlg.GetStartPosition();
        EXPECT_EQ(dlg.GetNextPathName(pos), (dir + "/a.jpg").c_str());
        ASSERT_NE(pos, nullptr);
        EXPECT_EQ(dlg.GetNextPathName(pos), c.second.c_str());
        EXPECT_EQ(pos, nullptr);
    }
}

TEST(CommonDialogTest, CancelledOrUnansweredDialogsGiveCancel)
{
    {
        CommonHook hook([](MvCommonDialogQuestion&) { return IDCANCEL; });
        CFileDialog file(TRUE);
        EXPECT_EQ(file.DoModal(), IDCANCEL);
        CColorDialog colour(RGB(1, 2, 3));
        EXPECT_EQ(colour.DoModal(), IDCANCEL);
        // A cancelled run must leave the caller's values alone: the colour stays the one given at
        // construction, and the folder string below keeps its text.
        EXPECT_EQ(colour.GetColor(), RGB(1, 2, 3));
        CString folder = "unchanged";
        EXPECT_FALSE(MvBrowseForFolder(nullptr, "Pick", "/", folder));
        EXPECT_EQ(folder, "unchanged");
        EXPECT_EQ(hook.kinds,
                  (std::vector<int>{MV_MODAL_FILEDIALOG, MV_MODAL_COLORDIALOG, MV_MODAL_FOLDERDIALOG}));
    }
    // Offscreen without a hook nobody can answer: nothing is chosen.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // The hook above went away with its block, so this dialog runs without one. The test is
        // limited to the offscreen platform because under a display a user could answer.
        CFileDialog file(FALSE, "jpg", "untitled");
        EXPECT_EQ(file.DoModal(), IDCANCEL);
    }
}

TEST(CommonDialogTest, ColourDialogGivesTheChosenColourAndCustomColours)
{
    COLORREF seen = 0;
    DWORD flags = 0;
    CommonHook hook([&](MvCommonDialogQuestion& q) {
        seen = q.color;
        flags = q.flags;
        q.color = RGB(10, 200, 30);
        // The fourth custom colour is changed along with the choice, to see that the palette
        // travels back as well.
        q.customColors[3] = RGB(1, 1, 1);
        return IDOK;
    });
    CColorDialog dlg(RGB(192, 192, 192), CC_FULLOPEN);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(seen, RGB(192, 192, 192));
    // Tests the one bit that was passed in, not the whole value, so further flags in the question
    // do no harm.
    EXPECT_TRUE(flags & CC_FULLOPEN);
    EXPECT_EQ(dlg.GetColor(), RGB(10, 200, 30));
    // Custom colours live on for the next colour dialog.
    EXPECT_EQ(CColorDialog::GetSavedCustomColors()[3], RGB(1, 1, 1));
}

TEST(CommonDialogTest, FolderPickerGivesAnExistingFolderOnly)
{
    std::string dir = mvtest::MakeTempDir("pick");
    CString answer;
    // The answer is captured by reference, so one hook serves both calls: it returns whatever the
    // string holds at that moment.
    CommonHook hook([&](MvCommonDialogQuestion& q) {
        EXPECT_EQ(q.fileName, "/start");
        q.fileName = answer;
        return IDOK;
    });
    CString chosen;
    answer = dir.c_str();
    EXPECT_TRUE(MvBrowseForFolder(nullptr, "Pick", "/start", chosen));
    EXPECT_EQ(chosen, dir.c_str());
    answer = (dir + "/gone").c_str();
    // Emptied so that the folder from the accepted call cannot be mistaken for a result of the
    // refused one.
    chosen.Empty();
    EXPECT_FALSE(MvBrowseForFolder(nullptr, "Pick", "/start", chosen));
    EXPECT_TRUE(chosen.IsEmpty());
}

// The file dialog opened on a folder holding pictures/grey.bmp, once it lists that folder.
class CommonDialogTyping : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The toolkit must be up before a test builds a dialog widget.
        mvwin::EnsureToolkit();
        m_dir = mvtest::MakeTempDir("typed");
        std::filesystem::create_directories(m_dir + "/pictures");
        ASSERT_TRUE(mvtest::WriteFile(m_dir + "/pictures/grey.bmp", "BM"));
    }
    // Prepares a dialog for a test and looks up its inner widgets. Its checks are fatal but leave
    // only this method, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    void Open(mvcdlg::CFileDialogWidget& dlg)
    {
        // A native dialog would not use the toolkit's own list and name field, which these tests
        // drive directly.
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        dlg.setFileMode(QFileDialog::ExistingFile);
        m_model = dlg.findChild<QFileSystemModel*>();
        ASSERT_NE(m_model, nullptr);
        bool loaded = false;
        // Connected before the directory is set, so that the signal cannot arrive unheard. The
        // wait below also asks for the pictures folder itself, because the signal may be for
        // another directory.
        QObject::connect(m_model, &QFileSystemModel::directoryLoaded, &dlg, [&](const QString&) { loaded = true; });
        dlg.setDirectory(QString::fromStdString(m_dir));
        ASSERT_TRUE(mvtest::PumpUntil([&] { return loaded && m_model->index(Folder()).isValid(); }));
        // These are the object names the toolkit gives its list and its name field; without them
        // the tests cannot reach either.
        m_list = dlg.findChild<QAbstractItemView*>(QStringLiteral("listView"));
        m_name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(m_list && m_name);
        QObject::connect(&dlg, &QFileDialog::filesSelected, &dlg, [this](const QStringList& f) { m_chosen = f; });
    }
    QString Folder() const { return QString::fromStdString(m_dir + "/pictures"); }
    std::string Picture() const { return m_dir + "/pictures/grey.bmp"; }

    std::string m_dir;
    // These three belong to the dialog last given to Open and are valid only while it lives; the
    // next call replaces them.
    QFileSystemModel* m_model = nullptr;
    QAbstractItemView* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QStringList m_chosen;
};

// A path typed whole into the name field opens that file, though the list still has selected a
// folder the path passed through (the list follows the typing only while the field has the
// keyboard). A name typed alone keeps the toolkit's way: a selected folder is entered.
TEST_F(CommonDialogTyping, APathTypedWholeIsOpenedWhateverTheListSelected)
{
    const struct {
        const char* what;
        std::string typed;
        bool accepted;
    } cases[] = {{"a whole path", Picture(), true}, {"a name alone", "grey.bmp", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mvcdlg::CFileDialogWidget dlg;
        ASSERT_NO_FATAL_FAILURE(Open(dlg));
        // The text goes in first and the folder is selected afterwards, so that accept() finds the
        // two in disagreement.
        m_name->setText(QString::fromStdString(c.typed));
        const QModelIndex folder = m_model->index(Folder());
        // A selection model takes indexes of its own view's model, so the row is looked up in the
        // file system model and the index is then built from the list's model and root.
        m_list->selectionModel()->select(m_list->model()->index(folder.row(), 0, m_list->rootIndex()),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ASSERT_FALSE(m_list->selectionModel()->selectedRows().isEmpty());
        // Cleared so that the files seen below can only come from this accept().
        m_chosen.clear();
        dlg.accept();
        // The bare name is not accepted although the dialog was told to: it steps into the
        // selected folder and stays open, which the directory check shows.
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
        if (c.accepted)
            EXPECT_EQ(m_chosen.join('|').toStdString(), c.typed);
        else
            EXPECT_EQ(dlg.directory().absolutePath(), Folder());
    }
}

// Keys can reach the name field while its window is not active (a busy machine activates the
// dialog late, or takes it back for a moment). The list then selects what the typed path names
// without taking it off again, and writes the selected file's bare name over the path. What was
// typed stays in the field, and Enter opens it.
TEST_F(CommonDialogTyping, APathTypedWhileTheFieldLacksTheKeyboardStaysAndOpens)
{
    mvcdlg::CFileDialogWidget dlg;
    ASSERT_NO_FATAL_FAILURE(Open(dlg));
    dlg.show();
    // Showing the dialog may give the name field the keyboard; the case under test needs it
    // without.
    m_name->clearFocus();
    ASSERT_FALSE(m_name->hasFocus());
    const QString path = QString::fromStdString(Picture());
    for (const QChar ch : path) {
        // The key code is 0 and the text carries the character, which is what the field inserts.
        // Sending goes straight to the widget whether or not it has the focus, and leaves the
        // event on the stack.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(m_name, &press);
    }
    EXPECT_EQ(m_name->text().toStdString(), Picture());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(m_name, &enter);
    EXPECT_EQ(dlg.result(), QDialog::Accepted) << "the dialog is in " << dlg.directory().absolutePath().toStdString();
    EXPECT_EQ(m_chosen.join('|').toStdString(), Picture());
}

TEST(CommonDialogTest, OtherQuestionsAreNotCommonDialogs)
{
    // Carrying the kind of a file dialog is not enough to be one: a plain question still gives
    // null, so callers must test the result before using it.
    MvModalQuestion plain;
    plain.kind = MV_MODAL_FILEDIALOG;
    EXPECT_EQ(MvAsCommonDialog(plain), nullptr);
}

} // namespace commondlgtest
