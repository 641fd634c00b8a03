#include "RegistryFile.h"

#include "posix/Utf8Codec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace korvex::platform {

namespace {

const char kEndLine[] = "; end of registry";

void appendUtf8(std::string& out, char32_t c)
{
    char bytes[4];
    out.append(bytes, Utf8Codec::encode(c, bytes));
}

void appendHexEscape(std::string& out, const char* prefix, char32_t c)
{
    char buffer[24];
    snprintf(buffer, sizeof buffer, "%su{%X}", prefix, static_cast<unsigned>(c));
    out += buffer;
}

std::string quoted(const std::wstring& text)
{
    std::string out = "\"";
    for (wchar_t w : text) {
        char32_t c = static_cast<char32_t>(w);
        switch (c) {
        case U'\\': out += "\\\\"; break;
        case U'"': out += "\\\""; break;
        case U'\n': out += "\\n"; break;
        case U'\r': out += "\\r"; break;
        case U'\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F || !Utf8Codec::isScalarValue(c))
                appendHexEscape(out, "\\", c);
            else
                appendUtf8(out, c);
        }
    }
    out += "\"";
    return out;
}

std::string sectionName(const std::wstring& name)
{
    std::string out;
    for (wchar_t w : name) {
        char32_t c = static_cast<char32_t>(w);
        if (c == U'%' || c < 0x20 || c == 0x7F || !Utf8Codec::isScalarValue(c))
            appendHexEscape(out, "%", c);
        else
            appendUtf8(out, c);
    }
    return out;
}

// Parses "{hex}" at text[i] (i after the "u"); returns false when malformed.
bool parseBraceHex(const std::string& text, size_t& i, char32_t& value)
{
    if (i >= text.size() || text[i] != '{')
        return false;
    size_t close = text.find('}', i);
    if (close == std::string::npos || close == i + 1 || close - i > 9)
        return false;
    char* end = nullptr;
    unsigned long v = strtoul(text.c_str() + i + 1, &end, 16);
    if (end != text.c_str() + close)
        return false;
    value = static_cast<char32_t>(v);
    i = close + 1;
    return true;
}

// Decodes UTF-8 text[i..end) into wide characters.
void decodeRun(const std::string& text, size_t begin, size_t end, std::wstring& out)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    while (begin < end) {
        char32_t c;
        bool valid;
        begin += Utf8Codec::decode(bytes + begin, end - begin, &c, &valid);
        out.push_back(static_cast<wchar_t>(c));
    }
}

// Parses a quoted text starting at text[i] == '"'; i ends after the closing quote.
bool parseQuoted(const std::string& text, size_t& i, std::wstring& out)
{
    if (i >= text.size() || text[i] != '"')
        return false;
    ++i;
    size_t run = i;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"') {
            decodeRun(text, run, i, out);
            ++i;
            return true;
        }
        if (c != '\\') {
            ++i;
            continue;
        }
        decodeRun(text, run, i, out);
        if (i + 1 >= text.size())
            return false;
        char e = text[i + 1];
        i += 2;
        switch (e) {
        case '\\': out.push_back(L'\\'); break;
        case '"': out.push_back(L'"'); break;
        case 'n': out.push_back(L'\n'); break;
        case 'r': out.push_back(L'\r'); break;
        case 't': out.push_back(L'\t'); break;
        case 'u': {
            char32_t value;
            if (!parseBraceHex(text, i, value))
                return false;
            out.push_back(static_cast<wchar_t>(value));
            break;
        }
        default: return false;
        }
        run = i;
    }
    return false;
}

bool parseSection(const std::string& line, std::vector<std::wstring>& path)
{
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return false;
    std::string body = line.substr(1, line.size() - 2);
    path.clear();
    if (body.empty())
        return true;   // the scope's root
    std::wstring part;
    size_t run = 0, i = 0;
    while (i <= body.size()) {
        if (i == body.size() || body[i] == '\\') {
            decodeRun(body, run, i, part);
            if (part.empty())
                return false;
            path.push_back(part);
            part.clear();
            ++i;
            run = i;
            continue;
        }
        if (body[i] == '%') {
            decodeRun(body, run, i, part);
            i += 1;
            if (i >= body.size() || body[i] != 'u')
                return false;
            ++i;
            char32_t value;
            if (!parseBraceHex(body, i, value))
                return false;
            part.push_back(static_cast<wchar_t>(value));
            run = i;
            continue;
        }
        ++i;
    }
    return true;
}

std::vector<uint8_t> stringData(const std::wstring& text)
{
    std::vector<uint8_t> data((text.size() + 1) * sizeof(wchar_t), 0);
    std::memcpy(data.data(), text.data(), text.size() * sizeof(wchar_t));
    return data;
}

// A string value that the readable form gives back exactly: whole characters, one
// terminating null and no other.
bool isPlainString(const RegistryValue& v, std::wstring& text)
{
    if (v.data.size() < sizeof(wchar_t) || v.data.size() % sizeof(wchar_t))
        return false;
    size_t count = v.data.size() / sizeof(wchar_t);
    std::wstring units(count, L'\0');
    std::memcpy(units.data(), v.data.data(), v.data.size());
    if (units.back() != L'\0' || units.find(L'\0') != count - 1)
        return false;
    text = units.substr(0, count - 1);
    return true;
}

std::string valueData(const RegistryValue& v)
{
    std::wstring text;
    char buffer[32];
    if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ) && isPlainString(v, text))
        return (v.type == REG_EXPAND_SZ ? "expand:" : "") + quoted(text);
    if (v.type == REG_DWORD && v.data.size() == 4) {
        uint32_t value;
        std::memcpy(&value, v.data.data(), 4);
        snprintf(buffer, sizeof buffer, "dword:%08x", value);
        return buffer;
    }
    if (v.type == REG_QWORD && v.data.size() == 8) {
        uint64_t value;
        std::memcpy(&value, v.data.data(), 8);
        snprintf(buffer, sizeof buffer, "qword:%016llx", static_cast<unsigned long long>(value));
        return buffer;
    }
    snprintf(buffer, sizeof buffer, "hex(%u):", static_cast<unsigned>(v.type));
    std::string out = buffer;
    for (size_t i = 0; i < v.data.size(); ++i) {
        snprintf(buffer, sizeof buffer, i ? ",%02x" : "%02x", v.data[i]);
        out += buffer;
    }
    return out;
}

bool parseHexNumber(const std::string& text, size_t digits, uint64_t& value)
{
    if (text.size() != digits)
        return false;
    char* end = nullptr;
    value = strtoull(text.c_str(), &end, 16);
    return end == text.c_str() + text.size();
}

bool parseValueData(const std::string& text, DWORD& type, std::vector<uint8_t>& data)
{
    std::wstring s;
    size_t i = 0;
    if (!text.empty() && text[0] == '"') {
        type = REG_SZ;
        if (!parseQuoted(text, i, s) || i != text.size())
            return false;
        data = stringData(s);
        return true;
    }
    if (text.compare(0, 7, "expand:") == 0) {
        type = REG_EXPAND_SZ;
        i = 7;
        if (!parseQuoted(text, i, s) || i != text.size())
            return false;
        data = stringData(s);
        return true;
    }
    uint64_t number;
    if (text.compare(0, 6, "dword:") == 0) {
        if (!parseHexNumber(text.substr(6), 8, number))
            return false;
        type = REG_DWORD;
        uint32_t v = static_cast<uint32_t>(number);
        data.assign(reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
        return true;
    }
    if (text.compare(0, 6, "qword:") == 0) {
        if (!parseHexNumber(text.substr(6), 16, number))
            return false;
        type = REG_QWORD;
        data.assign(reinterpret_cast<uint8_t*>(&number), reinterpret_cast<uint8_t*>(&number) + 8);
        return true;
    }
    if (text.compare(0, 4, "hex(") == 0) {
        size_t close = text.find("):", 4);
        if (close == std::string::npos || close == 4)
            return false;
        char* end = nullptr;
        unsigned long t = strtoul(text.c_str() + 4, &end, 10);
        if (end != text.c_str() + close)
            return false;
        type = static_cast<DWORD>(t);
        data.clear();
        std::string bytes = text.substr(close + 2);
        for (size_t p = 0; p < bytes.size();) {
            if (p + 2 > bytes.size())
                return false;
            uint64_t b;
            if (!parseHexNumber(bytes.substr(p, 2), 2, b))
                return false;
            data.push_back(static_cast<uint8_t>(b));
            p += 2;
            if (p < bytes.size()) {
                if (bytes[p] != ',')
                    return false;
                ++p;
                if (p == bytes.size())
                    return false;
            }
        }
        return true;
    }
    return false;
}

void writeKey(const RegistryKey& key, const std::string& path, std::string& out)
{
    bool isRoot = path.empty() && key.name().empty();
    if (!isRoot || !key.values().empty()) {
        out += "\n[" + path + "]\n";
        for (const RegistryValue& v : key.values())
            out += (v.name.empty() ? std::string("@") : quoted(v.name)) + "=" + valueData(v) + "\n";
    }
    for (size_t i = 0; i < key.childCount(); ++i) {
        const RegistryKey* child = key.childAt(i);
        writeKey(*child, path.empty() ? sectionName(child->name()) : path + "\\" + sectionName(child->name()), out);
    }
}

} // namespace

std::string RegistryFile::write(const RegistryKey& root, const char* scopeName)
{
    std::string out = "; Korvex registry, ";
    out += scopeName;
    out += ". One [section] per key; values as \"name\"=data.\n"
           "; Rewritten whole by every change: edit it only while no program uses it.\n";
    writeKey(root, std::string(), out);
    out += "\n";
    out += kEndLine;
    out += "\n";
    return out;
}

bool RegistryFile::read(const std::string& text, RegistryKey& root)
{
    bool clean = true, ended = false;
    RegistryKey* current = &root;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == kEndLine) {
            ended = true;
            continue;
        }
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        ended = false;   // anything after the end line means the file goes on
        if (line[0] == '[') {
            std::vector<std::wstring> path;
            if (!parseSection(line, path)) {
                clean = false;
                current = nullptr;   // its values have no key to go to
                continue;
            }
            current = &root;
            for (const std::wstring& part : path)
                current = current->addChild(part);
            continue;
        }
        std::wstring name;
        size_t i = 0;
        if (line[0] == '@') {
            i = 1;
        } else if (!parseQuoted(line, i, name)) {
            clean = false;
            continue;
        }
        DWORD type;
        std::vector<uint8_t> data;
        if (!current || i >= line.size() || line[i] != '=' || !parseValueData(line.substr(i + 1), type, data)) {
            clean = false;
            continue;
        }
        current->setValue(name, type, data.data(), data.size());
    }
    return clean && ended;
}

} // namespace korvex::platform
