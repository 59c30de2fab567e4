// The document thumbnailer as a file manager runs it: a saved page comes out as its export fitted
// into the requested square, and damaged or foreign files are refused inside its own time bound,
// with nothing written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dibcore/Dib.h"
#include "document/PalItem.h"
#include "platform/ole/Storage.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/TestSupport.h"
#include "tests/textctl/TextState.h"
#include "tests/view/ViewTestSupport.h"
#include "textctl/TextCommands.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kThumbnailer = MIROVEL_STAGE_BIN "/mirovel-thumbnailer";

// A copy of a document whose page stream holds other bytes, written through our own storage: a
// sound compound file with the page's streams, damaged only inside.
bool WithPage(const std::string& from, const std::string& to, const std::string& page)
{
    IStorage* root = nullptr;
    if (FAILED(StgOpenStorage(from.c_str(), nullptr, STGM_READWRITE, nullptr, 0, &root)))
        return false;
    IStream* s = nullptr;
    bool ok = SUCCEEDED(root->CreateStream("Page", STGM_READWRITE | STGM_CREATE, &s));
    ULONG written = 0;
    ok = ok && SUCCEEDED(s->Write(page.data(), static_cast<ULONG>(page.size()), &written)) && written == page.size();
    if (s)
        s->Release();
    ok = ok && SUCCEEDED(root->SetFilePath(to.c_str())) && SUCCEEDED(root->Commit(0));
    root->Release();
    return ok;
}

class Thumbnailer : public viewtest::ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        HostControlsAt100(800, 600);
        m_dir = mvtest::MakeTempDir("thumbnailer");
    }

    // The thumbnailer's exit status (-1 when it did not exit) and what it said.
    int Run(const std::string& document, const std::string& output, int size, std::string* said = nullptr)
    {
        int status = -1;
        const std::string out = mvtest::CommandOutput("'" + std::string(kThumbnailer) + "' '" + document + "' '" +
                                                      output + "' " + std::to_string(size) + " 2>&1", &status);
        if (said)
            *said = out;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A page holding a picture of two colours, a text and a rectangle, saved; its path.
    std::string SavedPage()
    {
        const std::string picture = m_dir + "/two.bmp";
        CDib dib;
        EXPECT_TRUE(dib.InitDibData(24, 240, 160, 0));
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 240; ++x) {
                const COLORREF c = x < 120 ? RGB(220, 40, 160) : RGB(30, 180, 60);
                BYTE* p = dib.RowBits(y) + static_cast<size_t>(x) * 3;
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
        EXPECT_TRUE(dib.SaveDibData(picture.c_str()));
        CPalOleObj* pObj = AddHosted(CRect(100, 150, 600, 483), CPalObj::kKindImage, "ZORBOCX.ZorbOcxCtrl.1");
        EXPECT_TRUE(pObj->GetItem()->InitImageOcx(picture.c_str(), FALSE, FALSE));
        // A text control starts the toolkit itself when it is made.
        CPalOleObj* pText = AddHosted(CRect(120, 520, 560, 590), CPalObj::kKindText, textctl::kTextProgID);
        IPersistStorage* ps = nullptr;
        EXPECT_EQ(S_OK, pText->GetItem()->m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&ps)));
        IStorage* stg = texttest::StorageWith(
            texttest::StateWriter::Record({texttest::TextRunRecord{"Saved page", 1, 240, 0x0000C0}}, {1}).bytes);
        EXPECT_EQ(S_OK, ps->Load(stg));
        stg->Release();
        ps->Release();
        AddRect(150, 600, 700, 900);
        const std::string path = m_dir + "/page.orv";
        EXPECT_TRUE(Doc().OnSaveDocument(path.c_str()));
        // What the thumbnailer draws comes from the document alone.
        fs::remove(picture);
        return path;
    }

    std::string m_dir;
};

TEST_F(Thumbnailer, ThePngIsThePagesExportFittedIntoTheSize)
{
    const std::string document = SavedPage();
    const CSize paper = Doc().GetPaperSize();
    const std::string page = m_dir + "/export.bmp";
    ASSERT_TRUE(View().ExportPageToFile(page.c_str(), 100.0f, CRect(0, 0, paper.cx, paper.cy), nullptr));

    for (const int size : {256, 128, 40}) {
        SCOPED_TRACE(size);
        CDib expected;
        ASSERT_EQ(1, expected.InitDibData(page.c_str()));
        ASSERT_TRUE(expected.CreateThumbail(SIZE{size, size}));
        const std::string png = m_dir + "/thumb" + std::to_string(size) + ".png";
        std::string said;
        ASSERT_EQ(0, Run(document, png, size, &said)) << said;
        CDib got;
        ASSERT_EQ(1, got.InitDibData(png.c_str()));
        ASSERT_EQ(got.GetImgWidth(), expected.GetImgWidth());
        ASSERT_EQ(got.GetImgHeight(), expected.GetImgHeight());
        EXPECT_EQ(std::max(got.GetImgWidth(), got.GetImgHeight()), size);
        int differing = 0, pictured = 0;
        for (int y = 0; y < got.GetImgHeight(); ++y)
            for (int x = 0; x < got.GetImgWidth(); ++x) {
                const RGBQUAD a = got.GetPixelQuad(x, y), b = expected.GetPixelQuad(x, y);
                if (std::abs(a.rgbRed - b.rgbRed) > 2 || std::abs(a.rgbGreen - b.rgbGreen) > 2 ||
                    std::abs(a.rgbBlue - b.rgbBlue) > 2)
                    ++differing;
                if (std::abs(a.rgbRed - 220) < 12 && std::abs(a.rgbGreen - 40) < 12 && std::abs(a.rgbBlue - 160) < 12)
                    ++pictured;
            }
        EXPECT_EQ(differing, 0);
        // The picture of the document is on it, not an empty page.
        EXPECT_GT(pictured, got.GetImgWidth() * got.GetImgHeight() / 50);
    }
}

TEST_F(Thumbnailer, DamagedAndForeignFilesAreRefusedWithNothingWritten)
{
    const std::string document = SavedPage();
    const std::string bytes = mvtest::ReadFile(document);
    ASSERT_GT(bytes.size(), 4096u);
    std::string badDirectory = bytes;
    // The first sector of the directory moved far past the end of the file.
    badDirectory.replace(0x30, 4, std::string("\xF0\xFF\xFF\x7F", 4));
    std::string garbage(bytes.substr(0, 512));
    for (int i = 0; i < 20000; ++i)
        garbage += static_cast<char>((i * 7919) & 0xFF);
    const std::string badPage = m_dir + "/badpage.orv";
    // An object count of four thousand million, then noise.
    ASSERT_TRUE(WithPage(document, badPage, std::string("\xFF\xFF\xFF\xFF\xFF\xFF", 6) + garbage.substr(512, 4000)));
    const std::string fifo = m_dir + "/pipe.orv";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const std::string folder = m_dir + "/folder.orv";
    fs::create_directory(folder);
    const struct {
        const char* what;
        std::string path;
        std::string bytes; // written to path when not empty
    } cases[] = {
        {"cut in half", m_dir + "/half.orv", bytes.substr(0, bytes.size() / 2)},
        {"directory sector out of the file", m_dir + "/dir.orv", badDirectory},
        {"a compound header over noise", m_dir + "/noise.orv", garbage},
        {"page stream of noise in a sound compound file", badPage, std::string()},
        {"a picture named as a document", m_dir + "/picture.orv", mvtest::ReadFile(MIROVEL_TEST_DATA "/Garden.jpg")},
        {"empty", m_dir + "/empty.orv", std::string()},
        {"a pipe", fifo, std::string()},
        {"a folder", folder, std::string()},
        {"missing", m_dir + "/missing.orv", std::string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.bytes.empty() || std::string(c.what) == "empty") {
            ASSERT_TRUE(mvtest::WriteFile(c.path, c.bytes));
        }
        const std::string png = m_dir + "/refused.png";
        std::string said;
        EXPECT_EQ(1, Run(c.path, png, 256, &said)) << said;
        // Refused by reading, not cut off by its processor or clock bound.
        EXPECT_EQ(said.find("took too long"), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(png));
    }
    // Its own folders are gone whatever happened.
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        EXPECT_EQ(entry.path().filename().string().rfind("mirovel-thumb-", 0), std::string::npos) << entry.path();
}

TEST_F(Thumbnailer, ABadSizeOrMissingArgumentIsAUsageError)
{
    const std::string document = SavedPage();
    const std::string png = m_dir + "/usage.png";
    for (const char* size : {"0", "-5", "abc", "100000", "12x"}) {
        SCOPED_TRACE(size);
        int status = -1;
        mvtest::CommandOutput("'" + std::string(kThumbnailer) + "' '" + document + "' '" + png + "' '" + size + "' 2>&1",
                              &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    }
    int status = -1;
    mvtest::CommandOutput("'" + std::string(kThumbnailer) + "' '" + document + "' 2>&1", &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    EXPECT_FALSE(fs::exists(png));
}

} // namespace
