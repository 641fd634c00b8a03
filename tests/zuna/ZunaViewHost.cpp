/*
 * Drives an instrument view the way its user would and reads the outcome back as pixels or as
 * saved parameter values. Calls to the engine and its view go through one opcode function. A view
 * needs a live engine and parent window first, and the engine must outlive it, since the
 * destructor still unregisters there. Input and ticks pump the message loop before returning, so a
 * picture taken next shows the settled state.
 */
#include "ZunaViewHost.h"

#include <kx/WindowPresenter.h>
#include <kx/WindowTestAPI.h>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace zunatest {

namespace {

const wchar_t kParentClass[] = L"ZunaViewTestParent";

void registerParentClass()
{
    // The static runs the registration once per process, because a second RegisterClassW under the
    // same name would fail; later calls check the stored result again.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kParentClass;
        return RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
}

}  // namespace

int32_t zunaCall(intptr_t handle, int32_t opcode, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4)
{
    ZunaOpcodeProc entry = zunaEntry();
    return entry != nullptr ? entry(handle, opcode, a1, a2, a3, a4, 0, 0, 0.0f) : -1;
}

std::string instrumentDescription()
{
    const char* folder = std::getenv("KX_DATA_DIR");
    EXPECT_NE(folder, nullptr);
    return std::string(folder != nullptr ? folder : ".") + "/ZunaSetup.xml";
}

ParentWindow::ParentWindow(int width, int height)
{
    registerParentClass();
    _hwnd = CreateWindowExW(0, kParentClass, L"Zuna view test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width,
                            height, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(_hwnd, nullptr);
}

ParentWindow::~ParentWindow()
{
    destroy();
}

void ParentWindow::destroy()
{
    // Clearing the handle makes a repeat call do nothing, so the destructor is harmless after a
    // test has destroyed the window itself.
    if (_hwnd != nullptr) {
        EXPECT_TRUE(DestroyWindow(_hwnd));
        _hwnd = nullptr;
    }
}

ViewHost::ViewHost(ZunaHost& engine, ParentWindow& parent, const std::string& description)
    : _engine(engine), _parent(parent.hwnd())
{
    // No view exists yet, so the handle is 0 and the new one comes back through _view. The checks
    // are EXPECT because ASSERT cannot return from a constructor.
    EXPECT_EQ(zunaCall(0, KSE_VIEW_CREATE, reinterpret_cast<intptr_t>(description.c_str()),
                       reinterpret_cast<intptr_t>(&_view), engine.handle(), 0),
              KSE_RESULT_OK);
    EXPECT_NE(_view, 0);
    EXPECT_EQ(zunaCall(_view, KSE_VIEW_ATTACH, reinterpret_cast<intptr_t>(parent.hwnd())), KSE_RESULT_OK);
    EXPECT_EQ(zunaCall(engine.handle(), KSE_VIEW_REGISTER, _view), KSE_RESULT_OK);
    EXPECT_TRUE(kxRunUntilIdle(5000));
}

ViewHost::~ViewHost()
{
    if (_view != 0) {
        // Unregister while the view handle is still valid; destroying comes last.
        zunaCall(_engine.handle(), KSE_VIEW_UNREGISTER, _view);
        EXPECT_EQ(zunaCall(_view, KSE_VIEW_DESTROY), KSE_RESULT_OK);
    }
}

HWND ViewHost::window() const
{
    // _parent is a copied handle, so after the parent is destroyed GetWindow fails and gives null.
    return GetWindow(_parent, GW_CHILD);
}

void ViewHost::tick()
{
    EXPECT_EQ(zunaCall(_view, KSE_VIEW_IDLE), KSE_RESULT_OK);
    EXPECT_TRUE(kxRunUntilIdle(5000));
}

PngImage ViewHost::picture(const std::string& name) const
{
    const std::string path = testFilePath(name);
    EXPECT_TRUE(kxWriteWindowPng(window(), path.c_str())) << path;
    PngImage png;
    EXPECT_TRUE(png.load(path)) << path;
    return png;
}

void ViewHost::wheel(int x, int y, int notches)
{
    EXPECT_TRUE(kxInjectMouseWheel(window(), x, y, notches * WHEEL_DELTA));
    EXPECT_TRUE(kxRunUntilIdle(5000));
}

void ViewHost::drag(int x, int y, int dx, int dy)
{
    const HWND hwnd = window();
    EXPECT_TRUE(kxInjectMouseButton(hwnd, x, y, KX_MOUSE_LEFT, TRUE));
    // Through a point halfway, as a hand moves: the value follows the pointer.
    EXPECT_TRUE(kxInjectMouseMove(hwnd, x + dx / 2, y + dy / 2));
    // Halving truncates (-25 / 2 is -12), but this move lands on the exact end point, where the
    // button is then released.
    EXPECT_TRUE(kxInjectMouseMove(hwnd, x + dx, y + dy));
    EXPECT_TRUE(kxInjectMouseButton(hwnd, x + dx, y + dy, KX_MOUSE_LEFT, FALSE));
    EXPECT_TRUE(kxRunUntilIdle(5000));
}

float ViewHost::saved(korvex::Zuna::Preset::Param param) const
{
    const std::vector<uint8_t> chunk = _engine.saveChunk();
    // Stays -1 when the chunk has an unexpected size.
    float value = -1.0f;
    if (chunk.size() == korvex::Zuna::Preset::kChunkSize) {
        // Values are packed 4-byte floats after the header: index 2 starts 8 bytes in.
        std::memcpy(&value, chunk.data() + korvex::Zuna::Preset::kHeaderSize + 4 * param, 4);
    }
    return value;
}

int countNear(const PngImage& png, const RECT& area, COLORREF colour, int tolerance)
{
    int n = 0;
    // Right and bottom are exclusive: {600, 14, 740, 27} covers 140 * 13 = 1820 pixels.
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const COLORREF p = png.at(x, y);
            if (std::abs(GetRValue(p) - GetRValue(colour)) <= tolerance &&
                std::abs(GetGValue(p) - GetGValue(colour)) <= tolerance &&
                std::abs(GetBValue(p) - GetBValue(colour)) <= tolerance) {
                ++n;
            }
        }
    }
    return n;
}

int countDifferent(const PngImage& a, const PngImage& b, const RECT& area, int tolerance)
{
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const COLORREF p = a.at(x, y);
            const COLORREF q = b.at(x, y);
            // One channel beyond the tolerance is enough, and tolerance 0 counts every colour
            // mismatch.
            if (std::abs(GetRValue(p) - GetRValue(q)) > tolerance || std::abs(GetGValue(p) - GetGValue(q)) > tolerance ||
                std::abs(GetBValue(p) - GetBValue(q)) > tolerance) {
                ++n;
            }
        }
    }
    return n;
}

}  // namespace zunatest
