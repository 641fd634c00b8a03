#include "gui/FileSelectRequest.h"

#include <algorithm>

namespace korvex {

bool copyTextWhole(wchar_t* buffer, size_t size, const std::wstring& text)
{
    if (buffer == nullptr || size == 0)
        return false;
    if (text.size() >= size) {
        buffer[0] = 0;
        return false;
    }
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return true;
}

void copyTextCut(wchar_t* buffer, size_t size, const std::wstring& text)
{
    if (buffer == nullptr || size == 0)
        return;
    const size_t n = std::min(text.size(), size - 1);
    text.copy(buffer, n);
    buffer[n] = 0;
}

namespace {

template <size_t size>
void copyField(wchar_t (&field)[size], const wchar_t* text)
{
    // Up to the first null; a text longer than the field leaves it empty.
    copyTextWhole(field, size, text != nullptr ? std::wstring(text) : std::wstring());
}

}  // namespace

FileType::FileType(const wchar_t* description, const wchar_t* typeCode, const wchar_t* extension,
                   const wchar_t* secondExtension, const wchar_t* mimeType, const wchar_t* secondMimeType)
{
    copyField(this->description, description);
    copyField(this->typeCode, typeCode);
    copyField(this->extension, extension);
    copyField(this->secondExtension, secondExtension);
    copyField(this->mimeType, mimeType);
    copyField(this->secondMimeType, secondMimeType);
}

}  // namespace korvex
