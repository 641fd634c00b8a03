// How the presenter is chosen: run the demo program with different environments and
// read what it reports. The choice is made once per process, hence the subprocesses.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PngImage.h"

namespace {

struct DemoRun {
    int status = -1;
    std::string output;   // standard output and standard error together
};

DemoRun runDemo(const std::string& environment, const std::string& png)
{
    const char* demo = std::getenv("KX_WINDOW_DEMO");
    DemoRun r;
    if (demo == nullptr) {
        return r;
    }
    const std::string cmd = "env " + environment + " '" + demo + "' --png '" + png + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) {
        return r;
    }
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), buffer.size(), p) != nullptr) {
        r.output += buffer.data();
    }
    r.status = pclose(p);
    return r;
}

}  // namespace

TEST(PresenterChoice, FollowsDisplayAndSaysWhyWhenItFallsBack)
{
    struct Case {
        const char* environment;
        const char* presenter;
        const char* message;   // expected on standard error, or empty
    };
    const Case cases[] = {
        {"-u DISPLAY -u KX_PRESENTER", "headless", ""},
        {"-u KX_PRESENTER DISPLAY=", "headless", ""},
        {"-u KX_PRESENTER DISPLAY=:4711", "headless", "cannot open the X display \":4711\""},
        {"DISPLAY=:4711 KX_PRESENTER=headless", "headless", ""},
        {"-u DISPLAY KX_PRESENTER=x11", "headless", "the x11 presenter cannot run"},
        {"-u DISPLAY KX_PRESENTER=fancy", "headless", "unknown presenter \"fancy\""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string png = testFilePath("choice" + std::to_string(n++) + ".png");
        const DemoRun r = runDemo(c.environment, png);
        EXPECT_EQ(r.status, 0) << c.environment << "\n" << r.output;
        EXPECT_NE(r.output.find(std::string("presenter: ") + c.presenter), std::string::npos)
            << c.environment << "\n" << r.output;
        if (c.message[0] != 0) {
            EXPECT_NE(r.output.find(c.message), std::string::npos) << c.environment << "\n" << r.output;
        } else {
            EXPECT_EQ(r.output.find("window system:"), std::string::npos) << c.environment << "\n" << r.output;
        }
        PngImage image;
        EXPECT_TRUE(image.load(png)) << c.environment;
        EXPECT_EQ(image.width(), 400);
    }
}
