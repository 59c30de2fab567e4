// File type names as the desktop gives them: the shared MIME database's name of the type that a
// file's name gives, read here straight from the database's own type files, and the extension
// with " File" only for a type the database does not know.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "app/Aid.h"

namespace filetypenametest {

// The untranslated comment of a MIME type from the shared database's file for it.
std::string DatabaseComment(const std::string& mimeType)
{
    std::ifstream in("/usr/share/mime/" + mimeType + ".xml");
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    const std::string s = text.str();
    return std::regex_search(s, m, std::regex("<comment>([^<]*)</comment>")) ? m[1].str() : std::string();
}

TEST(FileTypeName, KnownTypesHaveTheDatabasesName)
{
    struct Case {
        const char* path;
        const char* mimeType;
    };
    const Case cases[] = {
        {".jpg", "image/jpeg"},     {"/photos/Holiday.JPEG", "image/jpeg"},
        {"/a/b.png", "image/png"},  {"/a.d/scan.bmp", "image/bmp"},
        {"/a/b.gif", "image/gif"},  {"/a/b.pcx", "image/vnd.zbrush.pcx"},
        {"/a/b.txt", "text/plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string expected = DatabaseComment(c.mimeType);
        ASSERT_FALSE(expected.empty()) << "the shared MIME database has no " << c.mimeType;
        EXPECT_EQ(expected, std::string(CAid::GetFileTypeName(c.path)));
    }
    EXPECT_STREQ("JPEG image", CAid::GetFileTypeName(".jpg"));
}

TEST(FileTypeName, UnknownTypesAreNamedAfterTheirExtension)
{
    EXPECT_STREQ("ZQ9 File", CAid::GetFileTypeName("/a/b.zq9"));
    EXPECT_STREQ("QQXZ File", CAid::GetFileTypeName("/a.d/name.qqxz"));
    EXPECT_STREQ("File", CAid::GetFileTypeName("/a.zq9/plain"));
    EXPECT_STREQ("File", CAid::GetFileTypeName(""));
}

} // namespace filetypenametest
