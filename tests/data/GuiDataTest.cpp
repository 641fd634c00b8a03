// The GUI folder of the data installation as the build leaves it: the controller
// configuration view's description and the button pictures of the recorder and player
// panels, read back from KX_DATA_DIR.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string guiFolder()
{
    const char* data = std::getenv("KX_DATA_DIR");
    return data != nullptr ? std::string(data) + "/GUI" : std::string();
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Checks that every element is closed in order and every attribute value is quoted; ""
// when the text is well formed, else what is wrong. Comments, the declaration and
// self-closing elements are understood; that is all the description files use.
std::string wellFormedness(const std::string& xml)
{
    std::vector<std::string> open;
    size_t at = 0;
    int roots = 0;
    while ((at = xml.find('<', at)) != std::string::npos) {
        if (xml.compare(at, 4, "<!--") == 0) {
            const size_t end = xml.find("-->", at + 4);
            if (end == std::string::npos)
                return "unclosed comment";
            at = end + 3;
            continue;
        }
        const size_t end = xml.find('>', at);
        if (end == std::string::npos)
            return "unclosed tag at " + std::to_string(at);
        const std::string tag = xml.substr(at + 1, end - at - 1);
        at = end + 1;
        if (!tag.empty() && tag.front() == '?')
            continue;
        if (!tag.empty() && tag.front() == '/') {
            if (open.empty() || open.back() != tag.substr(1))
                return "unexpected </" + tag.substr(1) + ">";
            open.pop_back();
            continue;
        }
        static const std::regex element(R"(^([A-Za-z][\w.-]*)(\s+[A-Za-z][\w.-]*\s*=\s*"[^"<]*")*\s*(/?)$)");
        std::smatch parts;
        if (!std::regex_match(tag, parts, element))
            return "malformed tag <" + tag + ">";
        if (open.empty())
            ++roots;
        if (parts[3].length() == 0)
            open.push_back(parts[1]);
    }
    if (!open.empty())
        return "unclosed <" + open.back() + ">";
    return roots == 1 ? "" : "not exactly one root element";
}

std::vector<std::string> attributeValues(const std::string& xml, const std::string& name)
{
    const std::regex attribute("\\s" + name + "=\"([^\"]*)\"");
    std::vector<std::string> values;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), attribute); it != std::sregex_iterator(); ++it)
        values.push_back((*it)[1]);
    return values;
}

TEST(ZefConfigurationDescription, IsWellFormedAndBindsEveryControllerParameterAndCommand)
{
    const std::string xml = readFile(guiFolder() + "/ZefConfiguration.xml");
    ASSERT_FALSE(xml.empty()) << guiFolder();
    EXPECT_EQ(wellFormedness(xml), "");
    EXPECT_NE(xml.find("<view name=\"ZefConfiguration\""), std::string::npos);

    // The model's numbers: the sensor set-up, the controller set-up, the two blocks'
    // reset requests and the firmware version; nothing else exists in the model.
    std::set<int> expected = {15, 47, 48};
    for (int n = 0; n <= 5; ++n)
        expected.insert(n);
    for (int n = 32; n <= 42; ++n)
        expected.insert(n);
    std::map<int, int> bound;
    for (const std::string& value : attributeValues(xml, "param")) {
        ASSERT_TRUE(std::regex_match(value, std::regex("[0-9]+"))) << "param=\"" << value << "\"";
        ++bound[std::stoi(value)];
    }
    std::set<int> numbers;
    for (const auto& [number, count] : bound) {
        numbers.insert(number);
        EXPECT_EQ(count, 1) << "parameter " << number << " has one control";
    }
    EXPECT_EQ(numbers, expected);

    const std::vector<std::string> commands = attributeValues(xml, "command");
    EXPECT_EQ(std::multiset<std::string>(commands.begin(), commands.end()),
              (std::multiset<std::string>{"load:sen", "save:sen", "load:per", "save:per", "load:con", "save:con"}));
}

TEST(ZefConfigurationDescription, ChecksItsOwnWellFormedness)
{
    EXPECT_EQ(wellFormedness("<?xml version=\"1.0\"?><!-- a > b --><v a=\"1\"><k b=\"2\"/></v>"), "");
    EXPECT_NE(wellFormedness("<v><k></v>"), "");
    EXPECT_NE(wellFormedness("<v a=1/>"), "");
    EXPECT_NE(wellFormedness("<v/><w/>"), "");
    EXPECT_NE(wellFormedness("<v>"), "");
}

struct Pixel {
    uint8_t alpha;
    uint8_t red;
};

class GuiPicture : public ::testing::TestWithParam<const char*> {};

// Every button picture decodes as a 22 by 22 picture with alpha: transparent at its
// corners (the button's face shows around the glyph), opaque inside.
TEST_P(GuiPicture, IsA22By22PictureWithATransparentGround)
{
    const std::string path = guiFolder() + "/" + GetParam();
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS) << path;
    EXPECT_EQ(cairo_image_surface_get_format(surface), CAIRO_FORMAT_ARGB32);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    EXPECT_EQ(width, 22);
    EXPECT_EQ(height, 22);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* bytes = cairo_image_surface_get_data(surface);
    auto pixel = [&](int x, int y) {
        const uint32_t argb = *reinterpret_cast<const uint32_t*>(bytes + y * stride + x * 4);
        return Pixel{static_cast<uint8_t>(argb >> 24), static_cast<uint8_t>(argb >> 16)};
    };
    int opaque = 0;
    int clear = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t alpha = pixel(x, y).alpha;
            opaque += alpha == 255;
            clear += alpha == 0;
        }
    for (const auto& [x, y] : {std::pair{0, 0}, {21, 0}, {0, 21}, {21, 21}})
        EXPECT_EQ(pixel(x, y).alpha, 0) << "corner " << x << "," << y;
    EXPECT_EQ(pixel(11, 11).alpha, 255) << "the glyph covers the centre";
    EXPECT_GT(opaque, 40);
    EXPECT_GT(clear, 100);
    cairo_surface_destroy(surface);
}

INSTANTIATE_TEST_SUITE_P(Buttons, GuiPicture,
                         ::testing::Values("media-record22.png", "media-playback-stop22.png", "media-eject22.png",
                                           "media-playback-start22.png", "media-skip-backward22.png"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Five different glyphs: no two files hold the same picture, and only the record button
// is red.
TEST(GuiPictures, AreFiveDifferentPicturesAndOnlyRecordIsRed)
{
    const char* names[] = {"media-record22.png", "media-playback-stop22.png", "media-eject22.png",
                           "media-playback-start22.png", "media-skip-backward22.png"};
    std::set<std::string> contents;
    for (const char* name : names) {
        const std::string path = guiFolder() + "/" + name;
        contents.insert(readFile(path));
        cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS) << path;
        const uint8_t* centre = cairo_image_surface_get_data(surface) +
                                11 * cairo_image_surface_get_stride(surface) + 11 * 4;
        const uint32_t argb = *reinterpret_cast<const uint32_t*>(centre);
        const int red = (argb >> 16) & 0xff;
        const int green = (argb >> 8) & 0xff;
        EXPECT_EQ(red > green + 80, std::string(name) == "media-record22.png") << name;
        cairo_surface_destroy(surface);
    }
    EXPECT_EQ(contents.size(), std::size(names));
}

}  // namespace
