// The message-box stand-in: the default button, the test's answer and the text on
// standard error.
#include <windows.h>
#include <kx/TestHooks.h>

#include <gtest/gtest.h>

#include <string>

#include "StandardErrorCapture.h"

namespace {

TEST(MessageBox, AnswersItsDefaultButton)
{
    kxSetMessageBoxAnswer(0);
    struct Case {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK | MB_TASKMODAL | MB_SETFOREGROUND, IDOK},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON4, IDABORT},   // no fourth button: the first
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageBoxW(nullptr, L"text", L"caption", c.type), c.answer) << c.type;
    EXPECT_EQ(MessageBoxW(nullptr, L"text", L"caption", 0xF), 0);
}

TEST(MessageBox, TestChoosesTheAnswerAmongTheBoxsButtons)
{
    kxSetMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"Really?", L"Question", MB_YESNO | 0x12000), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"Note", L"Info", MB_OK), IDOK);   // IDNO is no button of it
    kxSetMessageBoxAnswer(0);
    EXPECT_EQ(MessageBoxW(nullptr, L"Really?", L"Question", MB_YESNO), IDYES);
}

TEST(MessageBox, WritesCaptionAndTextToStandardErrorAndRecordsThem)
{
    kxSetMessageBoxAnswer(0);
    int before = kxGetMessageBoxCount();
    std::string written;
    {
        StandardErrorCapture capture;
        MessageBoxA(nullptr, "Cannot find engine installation, please re-install", "Ovak Zef USB \xC3\xA9", MB_OK);
        written = capture.text();
    }
    EXPECT_NE(written.find("Ovak Zef USB \xC3\xA9"), std::string::npos) << written;
    EXPECT_NE(written.find("Cannot find engine installation, please re-install"), std::string::npos);
    EXPECT_EQ(kxGetMessageBoxCount(), before + 1);
    wchar_t caption[64], text[16];
    UINT type = 99;
    ASSERT_TRUE(kxGetLastMessageBox(caption, 64, text, 16, &type));
    EXPECT_STREQ(caption, L"Ovak Zef USB \u00e9");
    EXPECT_STREQ(text, L"Cannot find eng");   // cut to the buffer
    EXPECT_EQ(type, MB_OK);
}

} // namespace
