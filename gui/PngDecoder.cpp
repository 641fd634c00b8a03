#include "gui/PngDecoder.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstring>

namespace korvex::PngDecoder {

namespace {

// Everything the decode needs after the library's error return: it lives in the
// caller's frame, so a jump back into decodeInto finds it intact.
struct DecodeState {
    PngStream* stream = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    HBITMAP bitmap = nullptr;
    unsigned char* bits = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
};

void readCallback(png_structp png, png_bytep out, size_t length)
{
    PngStream* stream = static_cast<PngStream*>(png_get_io_ptr(png));
    if (length == 0)
        return;
    // position never exceeds size, so the room left cannot wrap.
    if (stream == nullptr || length > stream->size - stream->position)
        png_error(png, "PNG data ends before the picture does");
    std::memcpy(out, stream->data + stream->position, length);
    stream->position += static_cast<uint32_t>(length);
}

bool pictureSizeAllowed(png_uint_32 width, png_uint_32 height)
{
    if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX)
        return false;
    return uint64_t(width) * uint64_t(height) * 4u <= kMaxPictureBytes;
}

HBITMAP createBottomUpSection(png_uint_32 width, png_uint_32 height, unsigned char** bits)
{
    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (bitmap == nullptr || memory == nullptr) {
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        return nullptr;
    }
    *bits = static_cast<unsigned char*>(memory);
    return bitmap;
}

// The library leaves a decoder error by jumping back to the setjmp below, past every
// frame in between: nothing here (or in what it calls of ours) has a destructor, and
// whatever must outlive the jump is kept in *state.
void decodeInto(DecodeState* state)
{
    if (setjmp(png_jmpbuf(state->png)))
        return;

    png_structp png = state->png;
    png_infop info = state->info;
    png_set_read_fn(png, state->stream, readCallback);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (!pictureSizeAllowed(width, height))
        return;

    state->bitmap = createBottomUpSection(width, height, &state->bits);
    if (state->bitmap == nullptr)
        return;
    state->width = width;
    state->height = height;

    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    else
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (bitDepth == 16) {
        png_set_swap(png);
        png_set_strip_16(png);
    }
    png_set_bgr(png);
    // An interlaced file arrives in passes, each filling in more pixels of the same
    // rows: reading every row once per pass gives the whole picture.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const size_t stride = size_t(width) * 4u;
    // Every colour type ends as four 8-bit channels; the rows below are that wide.
    if (png_get_rowbytes(png, info) != stride)
        png_error(png, "unexpected decoded row layout");
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            // The first PNG row is the top one: the last in bottom-up memory.
            png_bytep row = state->bits + size_t(height - 1 - y) * stride;
            png_read_rows(png, &row, nullptr, 1);
        }
    }
    png_read_end(png, nullptr);
}

void premultiply(unsigned char* bits, size_t pixels)
{
    for (size_t i = 0; i < pixels; ++i, bits += 4) {
        const unsigned alpha = bits[3];
        if (alpha == 0) {
            bits[0] = bits[1] = bits[2] = 0;
            continue;
        }
        bits[0] = static_cast<unsigned char>(bits[0] * alpha / 256u);
        bits[1] = static_cast<unsigned char>(bits[1] * alpha / 256u);
        bits[2] = static_cast<unsigned char>(bits[2] * alpha / 256u);
    }
}

struct FileDescriptor {
    int fd;
    ~FileDescriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

}  // namespace

bool decode(PngStream& stream, PngPicture& picture)
{
    picture = PngPicture();
    DecodeState state;
    state.stream = &stream;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (state.png == nullptr)
        return false;
    state.info = png_create_info_struct(state.png);
    if (state.info != nullptr)
        decodeInto(&state);
    png_destroy_read_struct(&state.png, state.info != nullptr ? &state.info : nullptr, nullptr);
    if (state.bitmap == nullptr)
        return false;

    // Also after a decoder error: the rows decoded so far, the rest still zero.
    premultiply(state.bits, size_t(state.width) * state.height);
    picture.bitmap = state.bitmap;
    picture.width = static_cast<int>(state.width);
    picture.height = static_cast<int>(state.height);
    return true;
}

bool readFile(const std::string& path, std::vector<unsigned char>& data)
{
    data.clear();
    // Not blocking: opening a named pipe would otherwise wait for a writer before the
    // file's type could be examined.
    FileDescriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0)
        return false;
    // A folder opens for reading too, and its "length" is not a file's.
    struct stat status;
    if (fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const off_t length = lseek(file.fd, 0, SEEK_END);
    if (length < 0 || uint64_t(length) > kMaxFileBytes || lseek(file.fd, 0, SEEK_SET) != 0)
        return false;
    data.resize(size_t(length));
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t got = read(file.fd, data.data() + done, data.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            data.clear();
            return false;
        }
        done += size_t(got);
    }
    return true;
}

PngStream streamOver(const std::vector<unsigned char>& data)
{
    PngStream stream;
    stream.size = static_cast<uint32_t>(data.size());
    stream.data = data.data();
    return stream;
}

}  // namespace korvex::PngDecoder
