// The main road of the real editor on a virtual display (the staged control, a real photograph):
// open, mark strokes over and around the subject, run the cut-out, refine, compose, export the
// selection and open the exports again, and refuse a damaged file. A screenshot
// after each step lands in the build's tests/mainroad folder.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/common/DisplayRun.h"
#include "tests/modes/ModesTestSupport.h"

namespace mainroadtest {

// key=value fields of each logged step, by the step's name.
std::map<std::string, std::map<std::string, std::string>> ReadLog(const std::string& path)
{
    std::map<std::string, std::map<std::string, std::string>> steps;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string step, word;
        words >> step;
        auto& fields = steps[step];
        while (words >> word) {
            const size_t eq = word.find('=');
            if (eq != std::string::npos)
                fields[word.substr(0, eq)] = word.substr(eq + 1);
        }
    }
    return steps;
}

TEST(MainRoad, OpenMarkCutOutRefineComposeAndExportInTheRealEditor)
{
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb"}));
    const std::string out = std::string(MIROVEL_BUILD_DIR) + "/tests/mainroad";
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    const std::string home = mvtest::MakeTempDir("road");
    const std::string script = home + "/run.sh";
    ASSERT_TRUE(mvtest::WriteFile(script, "XDG_CONFIG_HOME='" + home + "/cfg' XDG_DATA_HOME='" + home +
                                              "/data' ASAN_OPTIONS=detect_leaks=0 '" MIROVEL_MAINROAD_DEMO
                                              "' --picture '" MIROVEL_TEST_DATA "/LadyBird.jpg' --out '" +
                                              out + "'\n"));
    const int status = std::system(
        (mvtest::DisplayCommand() + "sh '" + script + "' >/dev/null 2>'" + out + "/stderr.txt'").c_str());
    EXPECT_EQ(0, status);
    // Nothing was painted on a device that cannot be painted.
    const std::string errors = mvtest::ReadFile(out + "/stderr.txt");
    EXPECT_EQ(std::string::npos, errors.find("QPainter::begin")) << errors;
    auto steps = ReadLog(out + "/road.log");
    ASSERT_TRUE(steps.count("done")) << "the road did not finish";

    // At start no mode command is enabled.
    EXPECT_EQ("-1", steps["start"]["mode"]);
    for (const char* cmd : {"mark", "refine", "compose"})
        EXPECT_EQ("e0c0", steps["start"][cmd]) << cmd;
    // The photograph opened in marking mode with its bars.
    EXPECT_EQ("0", steps["open"]["mode"]);
    EXPECT_EQ("e1c1", steps["open"]["mark"]);
    EXPECT_EQ("e1c0", steps["open"]["refine"]);
    EXPECT_EQ("e0c0", steps["open"]["compose"]);
    EXPECT_EQ("2560x1600", steps["open"]["size"]);
    EXPECT_EQ("1", steps["open"]["image"]);
    EXPECT_EQ("1", steps["open"]["marker"]);
    EXPECT_EQ("0", steps["open"]["object"]);
    // Both kinds of strokes, then a selection holding the ladybird (at about 1790, 820).
    EXPECT_EQ("1", steps["strokes"]["both"]);
    // The strokes' borders on screen: red round the kept marks, green round the removed ones.
    EXPECT_GT(std::atoi(steps["markers"]["red"].c_str()), 0);
    EXPECT_GT(std::atoi(steps["markers"]["green"].c_str()), 0);
    EXPECT_EQ("1", steps["cutout"]["selection"]);
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(4, std::sscanf(steps["cutout"]["rect"].c_str(), "%d,%d,%d,%d", &l, &t, &r, &b));
    EXPECT_LT(l, 1760);
    EXPECT_GT(r, 1820);
    EXPECT_LT(t, 800);
    EXPECT_GT(b, 850);
    // and no more than the subject's neighbourhood inside the ring of background.
    EXPECT_GT(l, 1530);
    EXPECT_LT(r, 2050);
    EXPECT_GT(t, 620);
    EXPECT_LT(b, 1020);
    // Refining takes the polygon tool at 100 % or more; composing is enabled there.
    EXPECT_EQ("1", steps["refine"]["mode"]);
    EXPECT_EQ("32932", steps["refine"]["tool"]);
    EXPECT_GE(std::atof(steps["refine"]["zoom"].c_str()), 100.0);
    EXPECT_EQ("e1c0", steps["refine"]["compose"]);
    // Composing: a new page with one picture object of the selection's size, 10 units in from the
    // drawing area's corner, at 100 %; the pane hidden and back on the whole photograph, nothing to redo.
    auto& compose = steps["compose"];
    EXPECT_EQ("2", compose["mode"]);
    EXPECT_EQ("0", compose["pane"]);
    EXPECT_EQ("1", compose["object"]);
    EXPECT_EQ("1", compose["objects"]);
    EXPECT_EQ("7", compose["kind"]);
    EXPECT_EQ(std::to_string(r - l) + "x" + std::to_string(b - t), compose["objpx"]);
    EXPECT_EQ("10,10", compose["corner"]);
    EXPECT_EQ("100.0", compose["zoom"]);
    EXPECT_EQ("2560x1600", compose["panepx"]);
    EXPECT_EQ("0", compose["redo"]);
    // The mode toolbar followed at the idle pass: refining is enabled in composing mode.
    EXPECT_EQ("0", steps["bars"]["modebar-refine-disabled"]);
    // The selection exported to JPEG and PNG, each opened again at the object's size.
    for (const char* ext : {"jpg", "png"}) {
        SCOPED_TRACE(ext);
        EXPECT_GT(std::atol(steps[std::string("export-") + ext]["bytes"].c_str()), 0);
        auto& reopened = steps[std::string("reopen-") + ext];
        EXPECT_EQ("0", reopened["mode"]);
        EXPECT_EQ("1", reopened["file"]);
        // Export sizes go through page units (1/100 inch): a pixel may be lost in the rounding.
        int w = 0, h = 0;
        ASSERT_EQ(2, std::sscanf(reopened["size"].c_str(), "%dx%d", &w, &h));
        EXPECT_NEAR(r - l, w, 1);
        EXPECT_NEAR(b - t, h, 1);
    }
    // A damaged file: the control's refusal shown, page and mode kept.
    auto& damaged = steps["damaged"];
    EXPECT_EQ("1", damaged["asked"]);
    EXPECT_EQ("1", damaged["refusal"]);
    EXPECT_EQ("1", damaged["mode"]);
    EXPECT_EQ("1", damaged["page"]);
    for (const char* shot : {"01-start", "02-open", "03-strokes", "04-selection", "05-refine", "06-compose",
                             "07-export-jpg", "08-export-png", "09-reopen-jpg", "10-reopen-png", "11-damaged"})
        EXPECT_TRUE(std::filesystem::exists(out + "/" + shot + ".png")) << shot;
}

} // namespace mainroadtest
